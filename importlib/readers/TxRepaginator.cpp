/*
 * Copies a transcript page by page into a new file and, inside a chosen page range, can rewrap the
 * text to a width and lay it out on pages of a new length. RepaginateFile opens the source and
 * hands it to Repaginate, which fixes the range, learns the question and answer indents and feeds
 * lines through AddLine. Rewrap gathers words in m_carry and returns finished lines;
 * AppendOutputLine collects them in m_lines, which WritePage turns into one page. Both stores
 * outlive a source page, so they are cleared before a run and emptied after the last page of the
 * range.
 */
#include "importlib/readers/TxRepaginator.h"

#include <algorithm>

#include "foundation/files/XErrHandler.h"
#include "importlib/readers/PageLimit.h"
#include "importlib/readers/WizardUtility.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace {

// Line ends do not count as blanks here: Rewrap relies on an inner line feed surviving so that it
// can keep such a text whole.
bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// A tab counts as one position, so indents are numbers of characters, not of printed columns.
int leadingBlanks(const std::string& text) {
    int count = 0;
    while (count < static_cast<int>(text.size()) && isSpace(text[static_cast<std::size_t>(count)])) ++count;
    return count;
}

// Empty, or only blanks and line ends.
bool isBlankLine(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return isSpace(c) || c == '\r' || c == '\n'; });
}

// Splits a text into words: a word ends at a blank, or after a hyphen that is not its first
// character.
std::vector<std::string> splitWords(const std::string& text) {
    // "well-known" gives "well-" and "known", so a line may break after the hyphen; "-5" and a
    // lone "-" stay whole because a leading hyphen ends nothing.
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (isSpace(c)) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
            continue;
        }
        word.push_back(c);
        if (c == '-' && word.size() > 1) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// Releases a page of the transcript when the scope ends.
struct PageHold {
    // A null page is allowed and releases nothing. The lines and texts read from the page are
    // references into it, so the hold must last until they have been used. Copying a hold would
    // release the page twice.
    CTXFile& file;
    CTranscriptPage* page;
    ~PageHold() {
        if (page != nullptr) file.ReleasePage(page);
    }
};

}  // namespace

CTxRepaginator::CTxRepaginator() = default;
CTxRepaginator::~CTxRepaginator() = default;

// The start flag is required: a line flagged only as question or answer text yields 0. If both
// kinds are set, question wins.
int CTxRepaginator::KindsOf(int lineFlags) {
    if ((lineFlags & TXLINE_QA_START) == 0) return 0;
    if ((lineFlags & TXLINE_QUESTION) != 0) return kQuestionStart;
    if ((lineFlags & TXLINE_ANSWER) != 0) return kAnswerStart;
    return 0;
}

// An indent of -1 means not learned yet; Rewrap then falls back on the indent of the line itself.
// This has to run before LearnIndents, which tests for that value.
void CTxRepaginator::ResetIndents() {
    m_nQuestionIndent = m_nAnswerIndent = m_nQuestionContIndent = m_nAnswerContIndent = -1;
    m_bParaQuestion = m_bParaAnswer = m_bSpecialStart = false;
    m_nLastIndent = 0;
    m_nNextLineIndent = 0;
    m_carry.clear();
    m_bCarryHasWord = false;
    m_bCarryEndsHyphen = false;
}

bool CTxRepaginator::RepaginateFile(const char* source, const char* target, SRepaginationOptions& options,
                                    int* pagesWritten, const RepaginatePasswordPrompt& prompt) {
    const std::string path = source != nullptr ? source : "";
    std::string password;
    // An unset prompt counts as a refusal. Returning here is harmless because no session is open
    // and no target has been created yet.
    if (CTXSessionMgr::IsFileEncrypted(path.c_str())) {
        if (!prompt || !prompt(path, password)) {
            XErrSetError("TXR_CANCELLED", "The transcript's password was not given.");
            return false;
        }
    }
    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    CTXFile* file = sessions->OpenSession(path.c_str(), password.c_str());
    // A transcript body as a reader wrote it has no aux data or trailer yet: it is read through
    // a finished copy beside the target.
    std::string finished;
    // The second attempt is made only without a password, and needs a target name to derive the
    // copy's name from.
    if (file == nullptr && password.empty() && target != nullptr && *target != '\0') {
        finished = std::string(target) + ".rd";
        if (MakeFinishedCopy(path, finished)) file = sessions->OpenSession(finished.c_str(), "");
    }
    bool ok = false;
    if (file == nullptr) {
        XErrSetError("TXR_OPENERR", ("Could not open the transcript " + path + ".").c_str());
    } else {
        ok = Repaginate(*file, target, options, pagesWritten);
        sessions->CloseSession(file);
    }
    // The session is closed before this point, so the copy is no longer in use. The name is set
    // even when making the copy failed, so a partial one is removed too.
    if (!finished.empty()) sessions->DeleteTxFile(finished.c_str(), nullptr);
    return ok;
}

// Both ends are zero-based and inclusive: 10 pages with 2 ignored at the start and 1 at the end
// give 2 to 8. If more pages are ignored than exist, last falls below first and no page is in
// range.
void CTxRepaginator::GetPageRange(SRepaginationOptions& options, CTXFile& transcript, int& first, int& last) {
    const int count = transcript.GetPageCount();
    if (options.rangeMode == 0) {
        first = 0;
        last = count - 1;
        return;
    }
    if (options.rangeMode == 2) {
        std::uint16_t leading = 0;
        std::uint16_t trailing = 0;
        // The counts found are written back to the caller's options; when the transcript cannot
        // tell, the counts already there are used.
        if (transcript.GetUnnumberedPageCounts(leading, trailing)) {
            options.startIgnore = leading;
            options.endIgnore = trailing;
        }
    }
    first = options.startIgnore;
    last = count - 1 - options.endIgnore;
}

// Learns a continuation indent when the lines directly after two successive question starts (or
// answer starts) agree. Following lines at 5, 0 and 0 teach a question continuation of 0 at the
// third. A page that cannot be had is skipped, since the indents are only a guide to the layout.
void CTxRepaginator::LearnIndents(CTXFile& transcript, int first, int last) {
    bool previousQuestion = false;
    bool previousAnswer = false;
    int afterQuestion = -1;
    int afterAnswer = -1;
    for (int index = std::max(first, 0); index <= last; ++index) {
        PageHold hold{transcript, transcript.GetPage(static_cast<unsigned>(index))};
        if (hold.page == nullptr) continue;
        // For pages 0 to 9 the midpoint is 4, so pages 0 to 3 are the first half. There, answers
        // are left alone until the question continuation is known; from page 4 on they are studied
        // regardless.
        const bool firstHalf = index < (first + last) / 2;
        for (CNumberedLine* line = hold.page->GetFirstLine(); line != nullptr; line = line->GetNext()) {
            const std::string& text = line->GetText();
            const int indent = leadingBlanks(text);
            const int kinds = KindsOf(line->GetFlags());
            const bool question = (kinds & kQuestionStart) != 0;
            const bool answer = (kinds & kAnswerStart) != 0;
            bool answerStep = true;
            if (m_nQuestionContIndent < 0) {
                bool taught = false;
                if (previousQuestion && !question) {
                    if (indent == afterQuestion) {
                        m_nQuestionContIndent = indent;
                        taught = true;
                    } else {
                        afterQuestion = indent;
                    }
                }
                if (!taught) answerStep = !firstHalf;
            }
            bool skipPage = false;
            if (answerStep && previousAnswer && !answer) {
                const bool startsBlank = !text.empty() && isSpace(text[0]);
                if (startsBlank && indent == afterAnswer) {
                    m_nAnswerContIndent = indent;
                    skipPage = true;
                } else {
                    // An unindented line stores 0, which can never match later, because a match
                    // needs a leading blank and so an indent of at least 1.
                    afterAnswer = startsBlank ? indent : 0;
                }
            }
            if (!skipPage) {
                // Later starts overwrite earlier ones, so the indent of the last start examined is
                // the one Rewrap uses.
                if (question) m_nQuestionIndent = indent;
                if (answer && !text.empty() && isSpace(text[0]) && !(firstHalf && m_nQuestionContIndent < 0))
                    m_nAnswerIndent = indent;
            }
            previousQuestion = question;
            previousAnswer = answer;
            if (skipPage) break;
        }
        if (m_nQuestionContIndent >= 0 && m_nAnswerContIndent >= 0) break;
    }
}

void CTxRepaginator::StartCarryLine(int indent) {
    m_carry.assign(static_cast<std::size_t>(std::max(indent, 0)), ' ');
    m_bCarryHasWord = false;
    m_bCarryEndsHyphen = false;
}

// A carry holding only its indent is dropped and yields nothing, so a paragraph change right after
// a completed line adds no stray blank line.
std::optional<std::string> CTxRepaginator::FlushCarry() {
    if (!m_bCarryHasWord) {
        m_carry.clear();
        return std::nullopt;
    }
    std::string line = std::move(m_carry);
    m_carry.clear();
    m_bCarryHasWord = false;
    m_bCarryEndsHyphen = false;
    return line;
}

// Returns only the lines completed by this input; the unfinished rest stays in the carry for the
// next call, so the result may be empty. The caller must flush the carry after the last line.
std::vector<std::string> CTxRepaginator::Rewrap(int width, const std::string& rawText, int kinds) {
    width = std::max(width, 1);
    std::vector<std::string> done;
    auto complete = [&] {
        if (std::optional<std::string> line = FlushCarry()) done.push_back(std::move(*line));
    };

    std::string text = rawText;
    while (!text.empty() && (isSpace(text.back()) || text.back() == '\r')) text.pop_back();
    const int indent = leadingBlanks(text);
    const bool question = (kinds & kQuestionStart) != 0;
    const bool answer = (kinds & kAnswerStart) != 0;
    const bool lineFeed = text.find('\n') != std::string::npos;

    // A blank line ends the paragraph and stays as a line of its own.
    if (text.empty()) {
        complete();
        done.emplace_back();
        m_bParaQuestion = m_bParaAnswer = m_bSpecialStart = false;
        // With the indent back at 0 and the paragraph flags off, the line after a blank one cannot
        // pass as a continuation and opens a new paragraph.
        m_nLastIndent = 0;
        return done;
    }

    bool continuation = false;
    bool newParagraph = false;
    // A start or a line feed breaks the paragraph whatever the indent. Otherwise a deeper line is
    // joined only if it sits at the learned continuation indent: a question at 0 with continuation
    // 5 takes in a line at 5, but not one at 8.
    if (question || answer || lineFeed) {
        m_bParaQuestion = m_bParaAnswer = false;
        newParagraph = true;
    } else if (indent > m_nLastIndent && ((m_bParaQuestion && indent == m_nQuestionContIndent) ||
                                          (m_bParaAnswer && indent == m_nAnswerContIndent))) {
        continuation = true;
    }
    // A smaller indent opens a paragraph except after a question or answer start, whose wrapped
    // lines often fall back to the margin: a question at 10 followed by a line at 0 is joined.
    if (!continuation && (indent > m_nLastIndent || (indent < m_nLastIndent && !m_bSpecialStart)))
        newParagraph = true;
    // With no words carried there is nothing to join, so a line that is not a continuation must
    // open its own paragraph and set the indents afresh.
    if (!m_bCarryHasWord) newParagraph = newParagraph || !continuation;

    if (newParagraph) {
        complete();
        m_bParaQuestion = question;
        m_bParaAnswer = answer;
        m_bSpecialStart = question || answer;
        // The first output line takes the start indent and the wrapped ones m_nNextLineIndent;
        // learned values replace the line's own indent, which evens out uneven input.
        int first = indent;
        if (question && m_nQuestionIndent >= 0) first = m_nQuestionIndent;
        if (answer && m_nAnswerIndent >= 0) first = m_nAnswerIndent;
        m_nNextLineIndent = indent;
        if (question && m_nQuestionContIndent >= 0) m_nNextLineIndent = m_nQuestionContIndent;
        if (answer && m_nAnswerContIndent >= 0) m_nNextLineIndent = m_nAnswerContIndent;
        // Such a text is passed on whole, whatever its width, and nothing is carried from it.
        if (lineFeed) {
            done.push_back(text);
            m_nLastIndent = indent;
            return done;
        }
        StartCarryLine(first);
    }

    for (const std::string& word : splitWords(text)) {
        const bool lone = word == "-";
        // No blank follows a carried hyphen, so "well-" at the end of one input line and "known"
        // on the next become "well-known".
        std::size_t separator = (m_bCarryHasWord && !m_bCarryEndsHyphen) ? 1 : 0;
        // With width 20 and "    the witness" carried (15 characters), "answered" would make 15 +
        // 1 + 8 = 24, so the carry is completed and the word opens the next line. "said" makes
        // exactly 20, fits, and completes the line below.
        if (m_bCarryHasWord && m_carry.size() + separator + word.size() > static_cast<std::size_t>(width)) {
            complete();
            StartCarryLine(m_nNextLineIndent);
            separator = 0;
        }
        m_carry.append(separator, ' ');
        m_carry += word;
        m_bCarryHasWord = true;
        // A lone "-" is a dash, not a word break, so the word after it still gets its blank.
        m_bCarryEndsHyphen = !lone && word.back() == '-';
        // A word too long for the width stands alone on its line.
        if (m_carry.size() >= static_cast<std::size_t>(width)) {
            complete();
            StartCarryLine(m_nNextLineIndent);
        }
    }
    m_nLastIndent = indent;
    return done;
}

// m_nLineNumber is the number the next line will get: with 25 lines a page, the page is full once
// it reaches 26.
bool CTxRepaginator::PageFull() const {
    return m_bPaging && m_nLineNumber > m_nLinesPerPage;
}

bool CTxRepaginator::WritePage() {
    if (static_cast<std::size_t>(m_nPagesWritten) >= kMaxTranscriptPages) {
        XErrSetError(kTooManyPagesErrorName,
                     ("The repaginated transcript cannot be written: " + TooManyPagesReason() + ".").c_str());
        return false;
    }
    ++m_nPagesWritten;
    CTranscriptPage page(static_cast<std::uint32_t>(m_nPageNumber), m_nPageFlags, std::move(m_lines),
                         m_header, m_footer);
    m_lines.clear();
    m_nLineNumber = 1;
    ++m_nPageNumber;
    if (!m_pWriter->WriteLump(page)) {
        XErrSetError("TXR_WRITEERR", "Could not write a page of the repaginated transcript.");
        return false;
    }
    return true;
}

// The first line of a page in range decides what goes above it. When paging, blank lines at the
// top are dropped, so a page is never opened by them; a heading or empty first line added here
// takes a line number and counts towards the page length.
bool CTxRepaginator::AppendOutputLine(std::string text, const char* label) {
    if (m_bInRange && m_lines.empty()) {
        if (m_bPaging) {
            if (isBlankLine(text)) return true;
            if (m_heading && m_bAddHeading) {
                m_lines.push_back(
                    std::make_unique<CNumberedLine>(m_nLineNumber++, m_heading->first, m_heading->second));
            }
        }
        if (m_bBlankLineOne)
            m_lines.push_back(std::make_unique<CNumberedLine>(m_nLineNumber++, std::string(), std::nullopt));
    }
    std::optional<std::string> labelText;
    if (label != nullptr && *label != '\0') labelText = label;
    m_lines.push_back(
        std::make_unique<CNumberedLine>(m_nLineNumber++, std::move(text), std::move(labelText)));
    if (m_bInRange && PageFull()) return WritePage();
    return true;
}

bool CTxRepaginator::AddLine(bool rewrap, int width, int kinds, const std::string& text, const char* label) {
    if (!rewrap) return AppendOutputLine(text, label);
    // A label waits until a line is completed, since its text may still be in the carry. The first
    // waiting label wins, and it goes to the first line completed, not to the later ones.
    if (m_pendingLabel.empty() && label != nullptr) m_pendingLabel = label;
    for (std::string& line : Rewrap(width, text, kinds)) {
        const std::string lineLabel = std::move(m_pendingLabel);
        m_pendingLabel.clear();
        if (!AppendOutputLine(std::move(line), lineLabel.c_str())) return false;
    }
    return true;
}

bool CTxRepaginator::Repaginate(CTXFile& transcript, const char* target, SRepaginationOptions& options,
                                int* pagesWritten) {
    CTXWriteFile writer;
    if (target == nullptr || !writer.Create(target)) {
        XErrSetError("TXR_CREATEERR", "Could not create the repaginated transcript.");
        return false;
    }
    // The writer is local, so the pointer is valid only during this call and is cleared before
    // returning.
    m_pWriter = &writer;
    int first = 0;
    int last = -1;
    GetPageRange(options, transcript, first, last);
    ResetIndents();
    const bool rewrap = options.rewrap != 0;
    const int width = std::max(options.rewrapWidth, 1);
    if (rewrap) LearnIndents(transcript, first, last);

    const int pageCount = transcript.GetPageCount();
    // A first page number of 0 means continuing from the transcript's own first page; the number
    // found is stored in the caller's options.
    if (options.firstPageNumber == 0 && pageCount > 0)
        options.firstPageNumber = static_cast<int>(transcript.GetPageNumber(0));
    m_nPageNumber = options.firstPageNumber;
    m_nLineNumber = 1;
    m_nPagesWritten = 0;
    m_lines.clear();
    m_heading.reset();
    m_pendingLabel.clear();
    // Only the low byte counts, and at least one line is kept: 256 gives 0 and is raised to 1.
    m_nLinesPerPage = std::max<int>(static_cast<int>(options.linesPerPage & 0xFF), 1);
    const bool repaginate = options.repaginate != 0;
    const bool discard = options.discardLineOne != 0;
    const bool firstIsText = options.firstLineIsText != 0;
    // If the first line is not text, it is either dropped or, when repaginating, repeated at the
    // top of new pages. If it is text it flows with the rest, and the discard option then puts an
    // empty line above it.
    m_bAddHeading = !discard && !firstIsText;
    m_bBlankLineOne = discard && firstIsText;

    bool ok = true;
    // Completes the carried text and writes what is left of the reworked pages.
    auto flushRange = [&] {
        if (rewrap) {
            if (std::optional<std::string> line = FlushCarry()) {
                std::string label = std::move(m_pendingLabel);
                m_pendingLabel.clear();
                ok = ok && AppendOutputLine(std::move(*line), label.c_str());
            }
        }
    };

    for (int index = 0; ok && index < pageCount; ++index) {
        PageHold hold{transcript, transcript.GetPage(static_cast<unsigned>(index))};
        if (hold.page == nullptr) {
            XErrSetError("TXR_READERR", "Could not read a page of the transcript.");
            ok = false;
            break;
        }
        const bool inRange = index >= first && index <= last;
        m_bInRange = inRange;
        m_bPaging = repaginate && inRange;
        // A new page can hold lines from several source pages; it gets the header and footer of
        // the source page being read when it is written.
        m_header = hold.page->GetHeader();
        m_footer = hold.page->GetFooter();
        // Flags describe one source page, so a page laid out anew, which may mix several, starts
        // with none.
        m_nPageFlags = (!inRange || !repaginate) ? hold.page->GetPageFlags() : 0;
        // Otherwise the number simply runs on from the first page number, as WritePage raises it.
        if (!options.renumberPages && !repaginate)
            m_nPageNumber = static_cast<int>(hold.page->GetPageNumber());
        bool firstLine = true;
        for (CNumberedLine* line = hold.page->GetFirstLine(); ok && line != nullptr; line = line->GetNext()) {
            const std::string& text = line->GetText();
            if (!inRange) {
                ok = AppendOutputLine(text, line->GetLabel());
                continue;
            }
            if (firstLine) {
                firstLine = false;
                if (!firstIsText) {
                    if (discard) continue;
                    if (repaginate) {
                        // Replaced at each source page in range, so a new page shows the heading
                        // of the source page that supplies its first line.
                        m_heading.emplace(text, line->GetLabel() != nullptr
                                                    ? std::optional<std::string>(line->GetLabel())
                                                    : std::nullopt);
                        continue;
                    }
                }
            }
            ok = AddLine(rewrap, width, KindsOf(line->GetFlags()), text, line->GetLabel());
        }
        if (!ok) break;
        // This has to come before the page is written, or the last carried words would miss the
        // range. The flushed line may itself fill and write the page, hence the test for remaining
        // lines below.
        if (inRange && index == last) flushRange();
        // Pages that keep their layout are written one for one, even without lines; when
        // repaginating, a partly filled page stays open for the next source page.
        if (ok && (!inRange || !repaginate)) {
            ok = WritePage();
        } else if (ok && index == last && !m_lines.empty()) {
            ok = WritePage();
        }
    }
    // An empty range leaves nothing open; a range past the pages has its carry flushed here.
    if (ok && !m_lines.empty()) ok = WritePage();
    m_pWriter = nullptr;
    // Closing happens after a failure too, but its error is recorded only if nothing failed
    // before, so the first cause is kept.
    const bool closed = writer.Close();
    if (ok && !closed) XErrSetError("TXR_WRITEERR", "Could not close the repaginated transcript.");
    if (pagesWritten != nullptr) *pagesWritten = m_nPageNumber - options.firstPageNumber;
    return ok && closed;
}
