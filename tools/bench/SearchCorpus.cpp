/*
 * Generates reproducible deposition transcripts and an OCR document for search benchmarks, stores
 * them on disk and converts the transcript text through WriteTranscriptFile. A seed starts an
 * integer random stream that draws words from one vocabulary shared by the whole process;
 * DepositionWriter lays them out as pages of lines, and TranscriptText adds line numbers and page
 * breaks. ParseTranscriptText reverses that and rejects text that breaks the layout.
 * WriteSearchCorpus has to run before ConvertCorpusTranscripts, which reads the p1 and p3 folders
 * it fills. Changing a word table, a range or the order of draws changes the generated corpus.
 */
#include "tools/bench/SearchCorpus.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "foundation/files/FileText.h"
#include "tools/bench/BenchSupport.h"

namespace bench {
namespace {

// Integer-only pseudo-random numbers (splitmix64): the same sequence on every platform, unlike
// the standard distributions. The seed is mixed first: the raw state only steps by a constant,
// so nearby seeds would otherwise give the same sequence shifted by a few draws.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) { m_state = next(); }
    // Relies on unsigned arithmetic wrapping modulo 2^64. Only the addition changes the state; the
    // shifts and multiplications scramble a copy of it.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number from 0 to n - 1.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(((next() >> 32) * n) >> 32); }
    // Uses up one draw whatever the outcome, so the stream stays in step. percent(6) is true for
    // the draws 0 to 5; 0 is never true and 100 always is.
    bool percent(std::uint32_t p) { return below(100) < p; }
    // The array length is part of the draw, so adding an entry to a table changes which entries
    // later picks return, not just how often the new one appears.
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(N)];
    }

private:
    std::uint64_t m_state;
};

// Seeds of the separate streams of one corpus.
std::uint64_t streamSeed(std::uint64_t seed, std::uint64_t stream) {
    // Wraps modulo 2^64 by design. WriteSearchCorpus uses streams 1 up to the transcript count,
    // then 1000 and 2000, so the streams have different numbers as long as there are fewer than
    // 1000 transcripts.
    return seed * 0x100000001B3ull + stream * 0x9E3779B97F4A7C15ull;
}

// Common English and deposition words, roughly by frequency.
constexpr std::string_view kCommonWords =
    "the of and to a in that is was i it for you on he be with as by at have are this not but "
    "had his they from she which or we an there her were one do been all their has would will "
    "what if can when so no said who more about up them some could him into its then two out "
    "time like only my did other me your now over just may these new also people any know very "
    "see first well after should than where back how get most way down our made got work too "
    "many those go being because good much through each day same take own yes sir okay right "
    "correct remember recall think question answer witness counsel objection form foundation "
    "exhibit deposition record court plaintiff defendant attorney testimony sworn page line "
    "document case company report office meeting contract signed accident vehicle medical records "
    "doctor hospital injury pain treatment employer employee manager supervisor insurance policy "
    "claim payment check amount money dollars invoice letter email phone call conversation "
    "notes file date morning afternoon evening night week month year years today yesterday "
    "before during prior later again never always sometimes often usually mr ms mrs dr street "
    "road avenue building floor room door car truck driver passenger intersection light signal "
    "speed brake lane traffic police officer ticket photograph photographs picture scene damage "
    "repair estimate bill statement agreement terms section paragraph copy original signature "
    "sign initial draft version review reviewed read wrote sent received asked told says stated "
    "explained described testified understand understood mean meant believe believed saw seen "
    "heard felt looked went came left stopped started happened occurred called drove walked "
    "worked paid owed agreed refused neck shoulder knee leg arm hand head surgery therapy therapist "
    "physician nurse clinic emergency ambulance prescription medication appointment visit diagnosis "
    "condition symptoms please sorry thank mark marked identification strike withdraw rephrase "
    "repeat clarify approximately exactly maybe perhaps probably certainly generally specifically "
    "particular different several few whole entire part half full complete another house home "
    "family wife husband son daughter mother father brother sister friend neighbor business "
    "owner partner customer client vendor supplier contractor project job position title duties "
    "responsibilities training experience school college degree license second third last next "
    "following previous number total cost price value loss profit income salary wages hours "
    "overtime schedule shift start end beginning middle true false accurate inaccurate incomplete "
    "similar knew tell telling ask asking look looking seeing going come coming taking give "
    "gave given make making getting put keep kept let say saying talk talked talking here why "
    "something anything nothing everything someone anyone everyone place point thing things "
    "while still even though around against under between without within upon both either neither "
    "such whether however actually really little long great old big small large high low early "
    "late young best better worse worst less least enough quite rather information period event "
    "events incident issue issues problem problems matter matters reason reasons fact facts "
    "purpose result results process procedure practice standard rule rules law laws judge jury "
    "trial hearing motion order notice complaint lawsuit damages settlement firm deposed oath "
    "transcript reporter video camera area side front rear north south east west corner parking "
    "lot store warehouse dock ramp forklift crate shipment delivery load truckload pallet inventory "
    "warehouseman show shown showed handed handing bring brought carry carried hold held find "
    "found lose lost move moved turn turned ";

// Onset, vowel and coda together make one syllable. These three tables and the surname endings
// feed the vocabulary, so editing one changes the invented words behind the ranks and with them
// every document.
constexpr const char* kOnsets[] = {"b",  "c",  "d",  "f",  "g",  "h",  "j",  "k",  "l",  "m",
                                   "n",  "p",  "r",  "s",  "t",  "v",  "w",  "z",  "br", "cr",
                                   "dr", "fl", "gr", "pl", "st", "tr", "sh", "ch", "th", "sk"};
constexpr const char* kVowels[] = {"a", "e", "i", "o", "u", "ai", "ea", "ou", "y", "ie"};
// A repeated entry is a weight: the first one fills 6 of the 16 slots, so it is drawn 37.5 percent
// of the time against 6.25 percent for each of the others.
constexpr const char* kCodas[] = {"",  "",  "",  "",  "",   "",   "n",  "r",
                                  "l", "s", "t", "m", "nd", "st", "rk", "x"};
constexpr const char* kSurnameEndings[] = {"son",   "ley",   "ton", "well", "ford", "by",
                                           "man",   "er",    "ard", "wick", "more", "dale",
                                           "field", "worth", "ock", "ett",  "ing",  "ham"};
constexpr const char* kFirstNames[] = {"Alden",   "Brisa",  "Corwin", "Delphine", "Ewan",     "Fenna",
                                       "Garrick", "Hollis", "Ilsa",   "Jorund",   "Kestrel",  "Linnea",
                                       "Marek",   "Nerys",  "Orrin",  "Petra",    "Rosamund", "Soren",
                                       "Tamsin",  "Ulric",  "Verity", "Wendell"};
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};

// The sentences that make the query pairs of the query benchmark occur together.
constexpr const char* kPairSentences[] = {
    "Q. When was the contract signed?",
    "A. The contract was signed in my office.",
    "Q. Who signed the contract for the company?",
    "A. The accident happened when the vehicle turned left.",
    "Q. Was anyone else in the vehicle at the time of the accident?",
    "Q. Did the accident damage the vehicle?",
    "Q. Have you reviewed the medical records from that visit?",
    "A. I gave the medical records to my attorney.",
};
// These are written in one piece after the speaker label, without wrapping. Label and remark
// together must fit the line width, or ParseTranscriptText rejects the page.
constexpr const char* kColloquy[] = {"Objection, form.",    "Objection, foundation.",
                                     "Asked and answered.", "Let's go off the record.",
                                     "Back on the record.", "Could you read that back, please?",
                                     "Move to strike."};

// The generator's draws are made one statement at a time: the order in which the operands of
// one expression are evaluated is left to the compiler, and the corpus must not depend on it.
std::string syllable(Random& rng) {
    std::string text = rng.pick(kOnsets);
    text += rng.pick(kVowels);
    text += rng.pick(kCodas);
    return text;
}

// Changes an ASCII lower-case first letter only and ignores the locale. An item that starts with a
// digit or a dollar sign, such as an amount at the start of a sentence, comes back as it was.
std::string capitalised(std::string word) {
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The 20,000 words by rank with the cumulative Zipf weights (1/rank) for drawing them. The
// vocabulary has its own fixed seed, so a rank names the same word whatever the corpus seed.
class Vocabulary {
public:
    Vocabulary() {
        // Holds each accepted word with its first letter in lower case, common and invented alike,
        // so no two ranks differ only by a capital.
        std::unordered_set<std::string> taken;
        std::istringstream common{std::string(kCommonWords)};
        // The order of the list gives the ranks. A word listed twice keeps its first rank and
        // takes up no second one, which is why the count is read from m_words afterwards.
        for (std::string word; common >> word;)
            if (taken.insert(word).second) m_words.push_back(word);
        m_commonCount = static_cast<int>(m_words.size());
        Random rng(0x5EA5C0DEull);
        const int rest = kVocabularySize - m_commonCount;
        // Each pass adds exactly one word, so the total comes to kVocabularySize. The integer
        // quotients step up kSurnameCount times over the loop, provided that count is not above
        // rest. With 2 surnames in 5 places the quotients run 0, 0, 0, 1, 1, 2, so places 2 and 4,
        // counted from 0, become surnames.
        for (int i = 0; i < rest; ++i) {
            // Surnames spread evenly among the invented words.
            const bool surname = (i + 1) * kSurnameCount / rest > i * kSurnameCount / rest;
            // A rejected word is drawn again for the same place. The draws it used are not given
            // back, so the acceptance rules below also shape every word that follows.
            for (;;) {
                std::string word = syllable(rng);
                if (surname) {
                    word += rng.pick(kSurnameEndings);
                    word = capitalised(word);
                } else {
                    word += syllable(rng);
                    if (rng.percent(40)) word += syllable(rng);
                }
                // Surnames run from 4 to 11 letters by construction, one syllable plus an ending,
                // and so pass this test. It drops short two- and three-syllable words, and
                // three-syllable ones that grow beyond 14 letters.
                if (word.size() < 4 || word.size() > 14) continue;
                std::string folded = word;
                // Folding the first letter is enough, because the syllables and endings are lower
                // case throughout.
                folded[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(folded[0])));
                if (!taken.insert(folded).second) continue;
                m_words.push_back(std::move(word));
                if (surname) m_surnames.push_back(m_words.size() - 1);
                break;
            }
        }
        std::uint64_t total = 0;
        for (std::size_t rank = 1; rank <= m_words.size(); ++rank) {
            // Integer weights keep the table identical on every platform, where floating-point
            // sums might round differently. Rank 1 weighs 2^40, rank 2 half of that, rank 3 a
            // third rounded down. For 20,000 words the sum is about 10.5 times 2^40, far below the
            // 64-bit limit.
            total += (std::uint64_t{1} << 40) / rank;
            m_cumulative.push_back(total);
        }
    }

    // Ranks start at 1 and are not checked here; CorpusWord clamps them before calling.
    const std::string& word(int rank) const { return m_words[static_cast<std::size_t>(rank - 1)]; }
    int commonCount() const { return m_commonCount; }
    const std::string& draw(Random& rng) const {
        const std::uint64_t at = rng.next() % m_cumulative.back();
        // Finds the first cumulative weight greater than the draw, so each rank owns the half-open
        // range up to its own total. Draws 0 to 2^40 - 1 give rank 1, and 2^40 itself already
        // gives rank 2. Since the draw is below the last total, a match is always found.
        const auto found = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), at);
        return m_words[static_cast<std::size_t>(found - m_cumulative.begin())];
    }
    // Surnames are drawn evenly here, whatever their rank. The same words can also turn up through
    // draw(), by Zipf weight.
    const std::string& surname(Random& rng) const {
        return m_words[m_surnames[rng.below(static_cast<std::uint32_t>(m_surnames.size()))]];
    }

private:
    // Index i holds the word of rank i + 1, and m_cumulative runs parallel to it. Both are filled
    // in the constructor and do not change afterwards.
    std::vector<std::string> m_words;
    // Positions in m_words rather than pointers, because that vector still grows and reallocates
    // while the surnames are being collected.
    std::vector<std::size_t> m_surnames;
    std::vector<std::uint64_t> m_cumulative;
    int m_commonCount = 0;
};

const Vocabulary& vocabulary() {
    // Built on first use, once per process, and kept until exit, so the references that callers
    // hold stay valid. The language makes this initialisation thread-safe.
    static const Vocabulary words;
    return words;
}

// Writes a deposition line by line: every utterance starts a line and wraps at the line width.
class DepositionWriter {
public:
    // The line count must be a multiple of kCorpusLinesPerPage, because pages() cuts the lines
    // into full pages without checking for a shorter last one.
    DepositionWriter(std::uint64_t seed, std::size_t lineCount)
        : m_rng(seed), m_words(vocabulary()), m_lineCount(lineCount) {
        // The cast is drawn once, before any line is written, so the caption, the swearing-in and
        // the speaker labels all use the same names.
        m_witness = m_words.surname(m_rng);
        m_witnessFirst = m_rng.pick(kFirstNames);
        m_examiner = m_words.surname(m_rng);
        m_defender = m_words.surname(m_rng);
    }

    std::vector<PageLines> pages() {
        // The caption pads itself with blank lines to a page boundary, so the testimony starts at
        // the top of a page.
        caption();
        body();
        // The last utterance may wrap past the requested length, and the opening lines of the
        // testimony are written even when the caption has filled the document. Cutting here brings
        // the count back to exactly m_lineCount.
        m_lines.resize(m_lineCount);
        std::vector<PageLines> result;
        for (std::size_t at = 0; at < m_lines.size(); at += kCorpusLinesPerPage)
            result.emplace_back(m_lines.begin() + static_cast<std::ptrdiff_t>(at),
                                m_lines.begin() + static_cast<std::ptrdiff_t>(at + kCorpusLinesPerPage));
        return result;
    }

private:
    void line(std::string text) { m_lines.push_back(std::move(text)); }

    std::string date() {
        std::string text = m_rng.pick(kMonths);
        // Days stop at 28 so that every month and year gives a valid date. The years run from 2015
        // to 2024.
        text += " " + std::to_string(1 + m_rng.below(28));
        text += ", " + std::to_string(2015 + m_rng.below(10));
        return text;
    }
    std::string time() {
        char text[16];
        // Hours run from 1 to 12 and minutes are padded to two digits, giving for instance 9:05
        // a.m.
        const unsigned hour = 1 + m_rng.below(12);
        const unsigned minute = m_rng.below(60);
        std::snprintf(text, sizeof text, "%u:%02u", hour, minute);
        return std::string(text) + (m_rng.percent(50) ? " a.m." : " p.m.");
    }
    std::string amount() {
        char text[32];
        // Half the amounts have a thousands separator and cents, from $1,000.00 to $99,999.99. The
        // other half are whole multiples of five from $5 to $1000, so both written forms occur in
        // the text.
        if (m_rng.percent(50)) {
            const unsigned thousands = 1 + m_rng.below(99);
            const unsigned units = m_rng.below(1000);
            const unsigned cents = m_rng.below(100);
            std::snprintf(text, sizeof text, "$%u,%03u.%02u", thousands, units, cents);
        } else
            std::snprintf(text, sizeof text, "$%u", 5 * (1 + m_rng.below(200)));
        return text;
    }
    std::string person() {
        std::string text = m_rng.percent(50) ? "Mr. " : "Ms. ";
        return text + m_words.surname(m_rng);
    }
    std::string fullName() {
        std::string text = m_rng.pick(kFirstNames);
        return text + " " + m_words.surname(m_rng);
    }

    // The caption page: court, parties, case number, witness, date, place and appearances.
    void caption() {
        const std::string plaintiff = fullName();
        line("UNITED STATES DISTRICT COURT");
        line("FOR THE DISTRICT OF " + upper(m_words.surname(m_rng)));
        line("");
        line(plaintiff + ",");
        line("Plaintiff,");
        char number[48];
        const unsigned year = 2015 + m_rng.below(10);
        const unsigned serial = m_rng.below(100000);
        std::snprintf(number, sizeof number, "v.                  Case No. CV-%u-%05u", year, serial);
        line(number);
        // The first partner gets a statement of its own, so that its draw surely comes before the
        // second one. The firm and street names below follow the same pattern.
        const std::string firstPartner = m_words.surname(m_rng);
        line(firstPartner + " " + m_words.surname(m_rng) + " Holdings, Inc.,");
        line("Defendant.");
        line("");
        line("DEPOSITION OF " + upper(m_witnessFirst + " " + m_witness));
        line("");
        const std::string weekday = m_rng.pick(kWeekdays);
        // The weekday and the date are independent draws, so they need not agree with the
        // calendar.
        line(weekday + ", " + date());
        line(time());
        line("");
        const std::string firstFirm = m_words.surname(m_rng);
        line("Taken at the offices of " + firstFirm + " & " + m_words.surname(m_rng) + " LLP");
        const unsigned street = 10 + m_rng.below(990);
        const std::string streetName = m_words.surname(m_rng);
        line(std::to_string(street) + " " + streetName + " Street, Suite " +
             std::to_string(100 + m_rng.below(900)));
        line("");
        const std::string reporter = fullName();
        line("Reported by: " + reporter + ", CSR No. " + std::to_string(1000 + m_rng.below(9000)));
        line("");
        line("APPEARANCES:");
        line("For the Plaintiff: " + std::string(m_rng.pick(kFirstNames)) + " " + m_examiner + ", Esq.");
        line("For the Defendant: " + std::string(m_rng.pick(kFirstNames)) + " " + m_defender + ", Esq.");
        line("Also present: " + fullName() + ", videographer");
        while (m_lines.size() % kCorpusLinesPerPage != 0) line("");
    }

    // Words by Zipf weight with a name, date, time, amount or exhibit now and then.
    std::vector<std::string> sentence(std::uint32_t minWords, std::uint32_t maxWords) {
        std::vector<std::string> words;
        // Both limits are included: sentence(3, 16) adds a draw from 0 to 13 to 3.
        const std::uint32_t count = minWords + m_rng.below(maxWords - minWords + 1);
        for (std::uint32_t i = 0; i < count; ++i) {
            // About 6 items in 100 are special, split evenly over five kinds, so each kind makes
            // up roughly 1.2 percent of the items.
            if (m_rng.percent(6)) {
                switch (m_rng.below(5)) {
                    case 0:
                        words.push_back(person());
                        break;
                    case 1:
                        words.push_back(date());
                        break;
                    case 2:
                        words.push_back(time());
                        break;
                    case 3:
                        words.push_back(amount());
                        break;
                    default:
                        words.push_back("Exhibit " + std::to_string(1 + m_rng.below(400)));
                        break;
                }
            } else {
                words.push_back(m_words.draw(m_rng));
            }
        }
        words.front() = capitalised(words.front());
        return words;
    }

    // One utterance from a fresh line after its prefix, wrapped at the line width.
    void say(const std::string& prefix, const std::vector<std::string>& words, const char* end) {
        std::string text = prefix;
        for (std::size_t i = 0; i < words.size(); ++i) {
            // The closing mark is joined to the last item before the length is measured, so it
            // cannot push a line over the width or end up alone on the next one.
            const std::string word = i + 1 == words.size() ? words[i] + end : words[i];
            // The extra 1 is the space before the word: 50 characters and a 5-letter word need a
            // width of at least 56. The test for empty text lets an item wider than the line stand
            // alone instead of writing a blank line before it.
            if (!text.empty() && text.size() + 1 + word.size() > static_cast<std::size_t>(kCorpusLineWidth)) {
                line(std::move(text));
                // A moved-from string has an unspecified value, so it has to be cleared before it
                // is used again.
                text.clear();
            }
            text += text.empty() ? word : " " + word;
        }
        line(std::move(text));
    }

    void body() {
        line(upper(m_witnessFirst + " " + m_witness) + ", having been first");
        line("duly sworn, was examined and testified as follows:");
        line("EXAMINATION");
        line("BY MR. " + upper(m_examiner) + ":");
        // One draw picks what comes next: 40 percent questions, 40 percent answers, 8 percent
        // remarks by a speaker, 2 percent exhibit or recess notes, 5 percent fixed pair sentences
        // and 5 percent longer statements. The limits below are cumulative, so changing one share
        // moves the limits after it.
        while (m_lines.size() < m_lineCount) {
            const std::uint32_t kind = m_rng.below(100);
            if (kind < 40) {
                say("Q.", sentence(3, 16), "?");
            } else if (kind < 80) {
                say("A.", sentence(1, 18), ".");
            } else if (kind < 88) {
                // The second draw happens only when the first fails, which gives 60 percent to the
                // defending attorney and 20 percent each to the witness and the examiner.
                const std::string speaker = m_rng.percent(60)   ? "MR. " + upper(m_defender) + ":"
                                            : m_rng.percent(50) ? "THE WITNESS:"
                                                                : "MR. " + upper(m_examiner) + ":";
                if (m_rng.percent(50))
                    line(speaker + " " + m_rng.pick(kColloquy));
                else
                    say(speaker, sentence(4, 14), ".");
                if (m_rng.percent(15)) line("");
            } else if (kind < 90) {
                if (m_rng.percent(50)) {
                    line("(Exhibit " + std::to_string(1 + m_rng.below(400)) +
                         " was marked for identification.)");
                } else {
                    const std::string from = time();
                    line("(Recess taken from " + from + " to " + time() + ")");
                }
                line("");
            } else if (kind < 95) {
                // Written unwrapped, so the words of a pair stay on one line. The longest of these
                // sentences has 62 characters and must fit kCorpusLineWidth for the text to parse
                // again.
                line(m_rng.pick(kPairSentences));
            } else {
                const char* const mark = m_rng.percent(50) ? "Q." : "A.";
                say(mark, sentence(6, 22), ".");
            }
        }
    }

    Random m_rng;
    // Refers to the shared vocabulary, which lives until the process ends, so writers need no copy
    // of the word list.
    const Vocabulary& m_words;
    std::size_t m_lineCount;
    std::vector<std::string> m_lines;
    std::string m_witness;
    std::string m_witnessFirst;
    std::string m_examiner;
    std::string m_defender;
};

bool writeFile(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
    std::error_code ec;
    // The error code is not looked at, because a folder that could not be made shows up as a
    // failed open below.
    std::filesystem::create_directories(path.parent_path(), ec);
    // Binary mode keeps line ends as a single newline on every platform, so the same seed gives
    // the same bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing comes before the check because buffered data may reach the disk only now; a full
    // disk could otherwise go unnoticed.
    out.close();
    if (!out) error = "cannot write " + path.string();
    return static_cast<bool>(out);
}

// The result is read from the error text, so callers must pass in an empty string; an old message
// would make a good read look like a failure.
bool readFile(const std::filesystem::path& path, std::string& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) error = "cannot read " + path.string();
    return error.empty();
}

// The ".txt" files of a corpus subfolder, by name.
std::vector<std::filesystem::path> textFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list rather than an error. The extension test
    // is case-sensitive.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes the files come in the same order on
    // each run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

const std::string& CorpusWord(int rank) {
    // Ranks outside the vocabulary go to the nearest end: 0 gives the most frequent word, and
    // anything above kVocabularySize gives the last one.
    return vocabulary().word(std::clamp(rank, 1, kVocabularySize));
}

// Ranks from 1 to this count are real English words; the ranks above it are invented ones.
int CommonWordCount() {
    return vocabulary().commonCount();
}

// A page count below 1 is raised to 1. The length affects only where writing stops, so for the
// same seed a longer document starts with the very pages of a shorter one.
std::vector<PageLines> DepositionPages(int pageCount, std::uint64_t seed) {
    return DepositionWriter(seed, static_cast<std::size_t>(std::max(pageCount, 1)) * kCorpusLinesPerPage)
        .pages();
}

std::string TranscriptText(const std::vector<PageLines>& pages) {
    std::string text;
    char number[8];
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // The form feed stands between pages, right before the first line number of the next one,
        // which is where ParseTranscriptText looks for it.
        if (p != 0) text += '\f';
        for (std::size_t k = 0; k < pages[p].size(); ++k) {
            std::snprintf(number, sizeof number, "%2d  ", static_cast<int>(k + 1));
            text += number;
            text += pages[p][k];
            text += '\n';
        }
    }
    return text;
}

// Expects the layout that TranscriptText writes, but also takes CRLF line ends and a last line
// without a newline. On failure the error names the page and line, and pages still holds what was
// read up to there.
bool ParseTranscriptText(const std::string& text, std::vector<PageLines>& pages, std::string& error) {
    pages.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        const bool newPage = text[at] == '\f';
        at += newPage ? 1 : 0;
        if (at == text.size()) break;  // a form feed that ends the text starts no page
        // The first row opens a page with or without a form feed, so a leading form feed adds no
        // blank page.
        if (newPage || pages.empty()) pages.emplace_back();
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view row(text.data() + at, end - at);
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        // Moves past the newline before the row is checked; row is a view into text and stays
        // valid. If the last line has no newline, this ends one past the size, and the loop stops.
        at = end + 1;
        PageLines& page = pages.back();
        // The number must be the next one on its page: after 8 lines it is a space and 9, after 9
        // lines it is 10. The comparison covers two characters, so a page can hold at most 99
        // lines.
        const std::string expected = (page.size() < 9 ? " " : "") + std::to_string(page.size() + 1);
        // A row of just the two-digit number counts as a blank line, which keeps text readable
        // after an editor has stripped trailing spaces. A number followed by a single space is
        // refused, and so is a row with nothing on it.
        if (row.substr(0, 2) != expected || (row.size() > 2 && row.substr(2, 2) != "  ") ||
            row.size() > 4 + static_cast<std::size_t>(kCorpusLineWidth)) {
            error = "page " + std::to_string(pages.size()) + ", line " + std::to_string(page.size() + 1) +
                    ": not \"NN  text\" with numbers in order and at most " +
                    std::to_string(kCorpusLineWidth) + " characters";
            return false;
        }
        page.emplace_back(row.size() > 4 ? row.substr(4) : std::string_view());
    }
    // Reached with no pages when the text is empty or holds nothing but one form feed.
    if (pages.empty()) error = "no lines";
    return !pages.empty();
}

std::string OcrDocumentXml(int pageCount, std::uint64_t seed) {
    Random rng(seed);
    const Vocabulary& words = vocabulary();
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document>\n";
    // Kept outside the page and line loops, so a sentence runs on across line and page ends.
    bool sentenceStart = true;
    char box[96];
    for (int page = 0; page < pageCount; ++page) {
        xml += "<Page>\n";
        for (int row = 0; row < kOcrLinesPerPage; ++row) {
            xml += "<Line>";
            unsigned x = 150;
            const unsigned y = 180 + static_cast<unsigned>(row) * 110;
            for (int k = 0; k < kOcrWordsPerLine; ++k) {
                std::string word = words.draw(rng);
                if (sentenceStart) word = capitalised(word);
                // Decides whether this word ends its sentence, and the flag then capitalises the
                // next word. At 8 percent, sentences average 12.5 words.
                sentenceStart = rng.percent(8);
                if (sentenceStart) word += '.';
                // The box allows 22 units per character, counting the full stop. A three-letter
                // word at 150 ends at 216, and the next one starts 16 further on, at 232.
                const unsigned width = 22 * static_cast<unsigned>(word.size());
                std::snprintf(box, sizeof box, "<Word X1=\"%u\" Y1=\"%u\" X2=\"%u\" Y2=\"%u\">", x, y,
                              x + width, y + 44);
                xml += box;
                // Needs no XML escaping, because vocabulary words consist of letters and only a
                // full stop is ever added.
                xml += word;
                xml += "</Word>";
                x += width + 16;
            }
            xml += "</Line>\n";
        }
        xml += "</Page>\n";
    }
    xml += "</Document>\n";
    return xml;
}

// Writes p1/T001.txt and onwards, p3/P3.txt and ocr/OCR.xml, replacing files of the same name. It
// stops at the first failure and leaves the files already written in place.
bool WriteSearchCorpus(const std::string& folder, const CorpusShape& shape, std::uint64_t seed,
                       std::string& error) {
    namespace fs = std::filesystem;
    char name[16];
    for (int t = 1; t <= shape.transcripts; ++t) {
        std::snprintf(name, sizeof name, "T%03d.txt", t);
        if (!writeFile(fs::path(folder) / "p1" / name,
                       TranscriptText(DepositionPages(shape.transcriptPages,
                                                      streamSeed(seed, static_cast<unsigned>(t)))),
                       error))
            return false;
    }
    return writeFile(fs::path(folder) / "p3" / "P3.txt",
                     TranscriptText(DepositionPages(shape.longPages, streamSeed(seed, 1000))), error) &&
           writeFile(fs::path(folder) / "ocr" / "OCR.xml",
                     OcrDocumentXml(shape.ocrPages, streamSeed(seed, 2000)), error);
}

// Converts each .txt file found in p1 and p3, whatever its name, so T001.txt becomes T001.ptx in
// the same subfolder of the target. The error string must be empty on entry, because readFile
// judges success by it.
bool ConvertCorpusTranscripts(const std::string& corpusFolder, const std::string& ptxFolder,
                              CThemeManager& themes, std::string& error) {
    namespace fs = std::filesystem;
    for (const char* sub : {"p1", "p3"}) {
        std::error_code ec;
        fs::create_directories(fs::path(ptxFolder) / sub, ec);
        for (const fs::path& file : textFiles(fs::path(corpusFolder) / sub)) {
            std::string text;
            std::vector<PageLines> pages;
            if (!readFile(file, text, error)) return false;
            if (!ParseTranscriptText(text, pages, error)) {
                // The parser knows only page and line, so the file name is added here.
                error = file.string() + ": " + error;
                return false;
            }
            const fs::path target = fs::path(ptxFolder) / sub / file.stem().concat(".ptx");
            if (!WriteTranscriptFile(target.string(), pages, file.stem().string(), themes)) {
                error = "the transcript writer failed on " + target.string();
                return false;
            }
        }
    }
    return true;
}

bool EnsureCorpusTranscript(const std::string& ptx, const std::string& textPath, CThemeManager& themes,
                            const char* program) {
    // An existing file is accepted without comparing it with the text; it has to be deleted to be
    // built again.
    if (std::filesystem::exists(ptx)) return true;
    std::string text;
    std::string error;
    std::vector<PageLines> pages;
    if (textPath.empty() || !ReadWholeFile(textPath, text) || !ParseTranscriptText(text, pages, error)) {
        std::fprintf(stderr, "%s: no transcript text to write %s from %s\n", program, ptx.c_str(),
                     error.c_str());
        return false;
    }
    std::filesystem::create_directories(std::filesystem::path(ptx).parent_path());
    // The transcript is written under a temporary name and renamed once complete. An interrupted
    // run therefore leaves no half-written file under the final name, which the existence check
    // above would accept next time.
    const std::string partial = ptx + ".partial";
    if (!WriteTranscriptFile(partial, pages, "P3", themes)) return false;
    std::filesystem::rename(partial, ptx);
    return true;
}

}  // namespace bench
