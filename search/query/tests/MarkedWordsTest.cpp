#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/text/TypedTextFind.h"
#include "foundation/text/WordRule.h"
#include "search/build/ItemIndexBuild.h"
#include "search/client/SearchClient.h"
#include "search/query/QueryRefusal.h"
#include "search/query/SearchTree.h"
#include "search/tests/support/IndexSequence.h"
#include "search/tests/support/TestContentSource.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/tests/support/ContainerBuilder.h"

// Words that hold marks (amounts, percentages, dates, times, hyphens, apostrophes, e-mail
// addresses, section and paragraph signs, exhibit, case, telephone and form numbers) are found
// when typed as they stand, bare and quoted, on the line they stand on: in a transcript, in the
// OCR text of a scanned exhibit and in a native document.

namespace {

// Two pages of a deposition as the court reporter's file holds them (Windows-1252).
const std::vector<std::vector<std::string>> kDeposition = {
    {
        "IN THE SUPERIOR COURT, CASE NO. CV-2023-0417",
        "DEPOSITION OF MARGARET O'BRIEN-HALE",
        "Q.  Ms. O'Brien-Hale, did you fill in the Form W-2 yourself?",
        "A.  I don't remember.  I'm not sure I did.",
        "Q.  Exhibit 12-A shows a wire of $39,347.20 on 04/10/2023.",
        "A.  It went out at 3:10 p.m. from the AT&T building.",
        "Q.  At the well-known rate of 3.5% under \xA7 1983?",
    },
    {
        "A.  Paragraph \xB6 14 says 35% of the fee, that's all.",
        "Q.  Your e-mail is mohale@hale-law.com, and your phone (555) 123-4567?",
        "A.  Yes.  The fee was $1,500.00, not 39,347.",
        "Q.  You didn't sign it again on 04/11/2023?",
        "A.  No.  Ask Mr. O'Brien, he signed at 9:45 a.m.",
    },
};

// A page written with a word processor: curly apostrophes (\222) and en dashes (\226) inside
// words, a word in curly single quotes (\221 \222), and beside them words written with the
// keyboard's marks.
const std::vector<std::vector<std::string>> kWordProcessed = {
    {
        "Q.  Did Ms. O\222Brien sign the lease on pages 10\22612?",
        "A.  I don\222t know.  Mr. O'Neil-Hart signed pages 14-16.",
        "Q.  The \221lease\222 is dated 3\2265 May, isn\222t it?",
    },
};

// The lines a query finds, as "page:line" blank-separated in reading order; a line holding
// several hits counts once. "#23" and the like for a failed search.
struct Case {
    const char* typed;
    const char* lines;
    // what a native document or an OCR text finds instead, where its index cannot tell the words
    // apart (it keeps no marks, or cuts words at them): null when the same
    const char* ocrLines = nullptr;
    const char* documentLines = nullptr;
    // only the quoted form is asked
    bool quotedOnly = false;
};

// Each class of marked word, bare and quoted. A time with "p.m." or a telephone number is two
// words: bare, either finds the line; quoted, the pair.
const std::vector<Case>& markedCases() {
    static const std::vector<Case> cases = {
        {"$39,347.20", "1:5"},
        {"39,347.20", "1:5"},
        // the native document cuts 39,347.20 into 39 347 20
        {"39,347", "2:3", nullptr, "1:5 2:3"},
        // the OCR text keeps 35 of both 3.5% and 35%
        {"3.5%", "1:7", "1:7 2:1"},
        {"35%", "2:1", "1:7 2:1"},
        {"04/10/2023", "1:5"},
        {"04/11/2023", "2:4"},
        {"3:10 p.m.", "1:6"},
        {"9:45 a.m.", "2:5"},
        {"well-known", "1:7"},
        {"O'Brien-Hale", "1:2 1:3"},
        {"O'Brien", "2:5"},
        {"don't", "1:4"},
        {"I'm", "1:4"},
        {"didn't", "2:4"},
        {"mohale@hale-law.com", "2:2"},
        {"\xA7 1983", "1:7"},
        {"\xB6 14", "2:1"},
        {"12-A", "1:5"},
        {"CV-2023-0417", "1:1"},
        {"(555) 123-4567", "2:2"},
        {"W-2", "1:3"},
        {"AT&T", "1:6"},
        {"$1,500.00", "2:3"},
        {"I don't remember", "1:4"},
        {"a wire of $39,347.20 on 04/10/2023", "1:5", nullptr, nullptr, true},
        {"Ms. O'Brien-Hale, did you", "1:3", nullptr, nullptr, true},
    };
    return cases;
}

// Words of the word-processed page typed with the keyboard's marks or with a word processor's.
struct WordProcessedCase {
    const char* typed;
    // the lines found, in a transcript's index and in a native document's
    const char* lines;
    // what an index of the native document written before a word processor's marks joined words
    // finds, where it differs: it cut a word where such a mark stood (and joined it where the
    // keyboard's did), so the word is found there typed with the word processor's marks, as it
    // was then; null when the same
    const char* earlierDocumentLines = nullptr;
    bool quotedOnly = false;
};

const std::vector<WordProcessedCase>& wordProcessedCases() {
    static const std::vector<WordProcessedCase> cases = {
        {"O'Brien", "1:1", ""},
        {"O\222Brien", "1:1"},
        {"o'br!", "1:1", ""},
        {"o\222br!", "1:1"},
        {"don't", "1:2", ""},
        {"don\222t", "1:2"},
        {"I don't know", "1:2", "", true},
        {"I don\222t know", "1:2", nullptr, true},
        {"isn't", "1:3", ""},
        {"10-12", "1:1", ""},
        {"10\22612", "1:1"},
        {"pages 10-12", "1:1", "", true},
        {"pages 10\22612", "1:1", nullptr, true},
        {"3-5", "1:3", ""},
        // the keyboard's marks in the text, a word processor's typed
        {"O\222Neil-Hart", "1:2"},
        {"14\22616", "1:2"},
        // a word in curly single quotes is found typed bare
        {"lease", "1:1 1:3"},
    };
    return cases;
}

// What plain words, operators, wildcards and noise words found before words kept their marks.
const std::vector<Case>& plainCases() {
    static const std::vector<Case> cases = {
        {"fee", "2:1 2:3"},
        {"fee & rate", "1:7 2:1 2:3"},
        {"fee & absent", ""},
        {"fee % rate", ""},
        {"fee % absent", "2:1 2:3"},
        {"wire /3 exhibit", "1:5"},
        {"exhibit +4 wire", "1:5"},
        // as an OCR text's index answered it before
        {"wire +4 exhibit", "", "1:5"},
        {"sign!", "2:4 2:5"},
        {"remem*er", "1:4"},
        {"(fee & rate) building", "1:6 1:7 2:1 2:3"},
        {"again", "2:4"},
        {"agai!", ""},
        {"\"not sure\"", "1:4"},
        {"fee &", "#23"},
    };
    return cases;
}

std::string quotedForm(const std::string& typed) {
    return "\"" + typed + "\"";
}

using Locate = std::string (*)(const SResultSetRow&);

enum class Form { Transcript, Ocr, Document };

// The places of hits in reading order as "page:line" blank-separated, a line once however many
// of its hits follow each other.
class FoundLines {
public:
    void Add(const std::string& place) {
        if (place == m_last) return;
        m_lines += (m_lines.empty() ? "" : " ") + place;
        m_last = place;
    }
    const std::string& Lines() const { return m_lines; }

private:
    std::string m_lines;
    std::string m_last;
};

std::string found(CSearchVX& client, const std::string& query, Locate locate) {
    TLookupTable<SResultSetRow> resultSet;
    const ESCResult result = client.Search(query, &resultSet, nullptr, 0, nullptr, 0);
    if (result != ESCR_SUCCESS) return "#" + std::to_string(result);
    FoundLines lines;
    for (const SResultSetRow* row = resultSet.First(); row; row = resultSet.Next()) lines.Add(locate(*row));
    return lines.Lines();
}

void expectTable(CSearchVX& client, const std::vector<Case>& cases, Locate locate, Form form, bool withQuotes) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const char* expected = form == Form::Ocr && c.ocrLines             ? c.ocrLines
                               : form == Form::Document && c.documentLines ? c.documentLines
                                                                           : c.lines;
        if (!c.quotedOnly) {
            EXPECT_EQ(found(client, c.typed, locate), expected);
        }
        if (withQuotes || c.quotedOnly) {
            EXPECT_EQ(found(client, quotedForm(c.typed), locate), expected) << "quoted";
        }
    }
}

// A transcript row cites its page (counted from 1) and line.
std::string transcriptPlace(const SResultSetRow& row) {
    return std::to_string((row.point >> 16) + 1) + ":" + std::to_string((row.point >> 8) & 0xFF);
}

std::string transcriptBytes(const std::vector<std::vector<std::string>>& text = kDeposition) {
    std::vector<txtest::PageRecord> pages;
    for (const auto& lines : text) {
        txtest::PageRecord page;
        for (const std::string& text : lines)
            page.lines.push_back({static_cast<int>(page.lines.size() + 1), text, ""});
        pages.push_back(page);
    }
    return txtest::buildTranscript(pages);
}

// The OCR text of the deposition scanned: one OCR word per blank-separated run, on a row 10
// units high per line (the line is the row's top / 10), the text in UTF-8.
std::string ocrBytes() {
    const auto utf8 = [](const std::string& cp1252) {
        std::string out;
        for (unsigned char c : cp1252) {
            if (c < 0x80) {
                out += c == '&' ? std::string("&amp;") : std::string(1, static_cast<char>(c));
            } else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    };
    std::string xml = "<Document>";
    for (const auto& lines : kDeposition) {
        xml += "<Page>";
        for (std::size_t line = 0; line < lines.size(); ++line) {
            const std::string& text = lines[line];
            const int top = static_cast<int>(line + 1) * 10;
            int x = 0;
            for (std::size_t at = 0; (at = text.find_first_not_of(' ', at)) != std::string::npos;) {
                const std::size_t end = std::min(text.find(' ', at), text.size());
                xml += "<Word X1=\"" + std::to_string(x) + "\" Y1=\"" + std::to_string(top) + "\" X2=\"" +
                       std::to_string(x + 40) + "\" Y2=\"" + std::to_string(top + 8) + "\">" +
                       utf8(text.substr(at, end - at)) + "</Word>";
                x += 50;
                at = end;
            }
        }
        xml += "</Page>";
    }
    return xml + "</Document>";
}

std::string ocrPlace(const SResultSetRow& row) {
    return std::to_string(row.page) + ":" + std::to_string((row.point >> 16) / 10);
}

// A native document row: its page and its line on the page (counted from 1).
std::string documentPlace(const SResultSetRow& row) {
    return std::to_string(row.page) + ":" + std::to_string((row.secondPoint & 0xFFFF) + 1);
}

std::vector<std::string> documentPages(const std::vector<std::vector<std::string>>& text = kDeposition) {
    std::vector<std::string> pages;
    for (const auto& lines : text) {
        std::string page;
        for (const std::string& text : lines) page += text + "\n";
        pages.push_back(page);
    }
    return pages;
}

std::shared_ptr<CSearchVX> indexOf(const std::string& name, const std::string& bytes, NDocumentsTbl::EDocType type) {
    const auto base = testsupport::makeTempDir(name);
    const std::string path = (base / ("content-" + name)).string();
    testsupport::writeFile(path, bytes);
    std::shared_ptr<CSearchVX> client;
    EXPECT_EQ(searchtest::openItemIndex(base.string(), (base / "item").string() + "/", path, type, client),
              ESCR_SUCCESS);
    return client;
}

// A transcript's index and a native document's of the same pages.
struct PageIndexes {
    std::shared_ptr<CSearchVX> transcript;
    std::shared_ptr<CSearchVX> document;
};

PageIndexes indexesOf(const std::string& name, const std::vector<std::vector<std::string>>& pages) {
    PageIndexes indexes;
    indexes.transcript = indexOf(name + "-transcript", transcriptBytes(pages), NDocumentsTbl::eTranscript);
    searchtest::ScopedContentSource source(searchtest::nativeDocumentFromPages(documentPages(pages)));
    indexes.document = indexOf(name + "-document", "x", NDocumentsTbl::eNativeDocument);
    return indexes;
}

// The index folder kept under tests/data, copied where the client may take its lock, opened as
// the viewer opens an item's index.
std::shared_ptr<CSearchVX> keptIndex(const std::string& name, NDocumentsTbl::EDocType type) {
    const auto base = testsupport::makeTempDir("kept-" + name);
    const std::filesystem::path item = base / "item";
    std::filesystem::copy(std::filesystem::path(SEARCH_QUERY_TEST_DATA) / name, item,
                          std::filesystem::copy_options::recursive);
    std::shared_ptr<CSearchVX> client;
    EXPECT_EQ(OpenItemIndex(item.string() + "/", type, searchtest::builtinNoiseWords(), client), ESCR_SUCCESS);
    return client;
}

}  // namespace

TEST(MarkedWords, TranscriptFindsEachTypedAsItStands) {
    const auto client = indexOf("marked-transcript", transcriptBytes(), NDocumentsTbl::eTranscript);
    ASSERT_TRUE(client);
    expectTable(*client, markedCases(), transcriptPlace, Form::Transcript, true);
    expectTable(*client, plainCases(), transcriptPlace, Form::Transcript, false);
}

TEST(MarkedWords, OcrExhibitFindsEachTypedAsItStands) {
    const auto client = indexOf("marked-ocr", ocrBytes(), NDocumentsTbl::eOcrImage);
    ASSERT_TRUE(client);
    expectTable(*client, markedCases(), ocrPlace, Form::Ocr, true);
    expectTable(*client, plainCases(), ocrPlace, Form::Ocr, false);
}

TEST(MarkedWords, NativeDocumentFindsEachTypedAsItStands) {
    searchtest::ScopedContentSource source(searchtest::nativeDocumentFromPages(documentPages()));
    const auto client = indexOf("marked-document", "x", NDocumentsTbl::eNativeDocument);
    ASSERT_TRUE(client);
    expectTable(*client, markedCases(), documentPlace, Form::Document, true);
    expectTable(*client, plainCases(), documentPlace, Form::Document, false);
}

// The files of an index folder by their names relative to it, lock files left out.
static std::map<std::string, std::string> indexFiles(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() != ".mtx")
            files[std::filesystem::relative(entry.path(), folder).generic_string()] =
                testsupport::readFile(entry.path());
    return files;
}

// The word rule's character tables are made once for the process, however many rules the
// indexers, the query scanner, the word wheel's typed text and Find make on the way.
TEST(MarkedWords, WordRuleTablesAreMadeOncePerProcess) {
    const auto [transcript, document] = indexesOf("tables", kWordProcessed);
    ASSERT_TRUE(transcript && document);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(found(*transcript, "o'brien OR \"pages 10-12\" OR lea!", transcriptPlace), "1:1 1:3");
        EXPECT_EQ(found(*document, "o\222brien OR \"pages 10-12\" OR lea!", documentPlace), "1:1 1:3");
        CSearchTermList nodes;
        EXPECT_EQ(SearchQuery::ParseTerms("don't & know", nodes), ESCR_SUCCESS);
        EXPECT_EQ(SearchQuery::IndexWordOf("O\222Neil", SearchQuery::EWordForm::Transcript), "O'Neil");
        EXPECT_EQ(CTypedTextFinder("pages 10-12").FindAll(kWordProcessed[0][0]).size(), 1u);
    }
    EXPECT_EQ(CWordRule::TablesMade(), 1u);
}

// Pieces of a native document that put every character of Windows-1252 before, between and after
// letters and digits, alone, in runs drawn at random and past the length of a piece the indexer
// reads: what decides where the indexer's words begin and end and what they hold.
static searchtest::NativeDocument everyCharacterDocument() {
    std::vector<std::string> pieces;
    for (unsigned b = 1; b < 256; ++b) {
        const std::string c(1, static_cast<char>(b));
        for (const std::string& piece :
             {"a" + c + "b", c + "ab", "ab" + c, c, "1" + c + "2", "x" + c + c + "y"})
            pieces.push_back(piece);
    }
    std::mt19937 random(1252);
    const std::string joiners = "-'/&\x91\x92\x93\x94\x96";
    for (int i = 0; i < 400; ++i) {
        std::string piece(random() % 24, ' ');
        for (char& c : piece) {
            const unsigned draw = static_cast<unsigned>(random() % 4);
            c = draw == 0   ? static_cast<char>(1 + random() % 255)
                : draw == 1 ? joiners[random() % joiners.size()]
                            : "aZ9\xE9\xC9\x88\x8A\xFF"
                              "0q"[random() % 10];
        }
        pieces.push_back(piece);
    }
    std::string longPiece;
    while (longPiece.size() < 300) longPiece += "word-";
    pieces.push_back(longPiece);
    pieces.push_back(std::string(255, 'k') + "-" + "tail");
    pieces.push_back(std::string(256, 'm') + "n");
    searchtest::NativeDocument document;
    document.pageCount = 3;
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto page = static_cast<std::uint16_t>(1 + i * 3 / pieces.size());
        document.words.push_back({pieces[i], page, offset, static_cast<std::uint8_t>(i % 40)});
        offset += static_cast<std::uint32_t>(pieces[i].size() + 1);
    }
    return document;
}

// A native document's index is written byte for byte as the kept index of the same document: what
// decides where its words begin and end and what they hold does not change unseen.
TEST(MarkedWords, NativeDocumentIndexIsWrittenAsBefore) {
    searchtest::ScopedContentSource source(everyCharacterDocument());
    const auto fresh = indexOf("every-character-document", "x", NDocumentsTbl::eNativeDocument);
    ASSERT_TRUE(fresh);
    std::string root;
    fresh->GetRootFolder(root);
    const auto kept = std::filesystem::path(SEARCH_QUERY_TEST_DATA) / "every-character-document-index";
    EXPECT_EQ(indexFiles(root), indexFiles(kept));
}

// Indexes written before queries kept the marks inside words (a transcript's and an OCR text's,
// as the viewer built them and as bundles carry them) answer the same.
TEST(MarkedWords, IndexesBuiltEarlierAnswerTheSame) {
    // What the indexers write now is what they wrote then: the kept indexes are the deposition's.
    for (const auto& [name, bytes, type] :
         {std::tuple{"deposition-transcript-index", transcriptBytes(), NDocumentsTbl::eTranscript},
          std::tuple{"deposition-ocr-index", ocrBytes(), NDocumentsTbl::eOcrImage}}) {
        SCOPED_TRACE(name);
        const auto fresh = indexOf(std::string("fresh-") + name, bytes, type);
        ASSERT_TRUE(fresh);
        std::string root;
        fresh->GetRootFolder(root);
        EXPECT_EQ(indexFiles(root), indexFiles(std::filesystem::path(SEARCH_QUERY_TEST_DATA) / name));
    }

    const auto transcript = keptIndex("deposition-transcript-index", NDocumentsTbl::eTranscript);
    ASSERT_TRUE(transcript);
    expectTable(*transcript, markedCases(), transcriptPlace, Form::Transcript, true);
    expectTable(*transcript, plainCases(), transcriptPlace, Form::Transcript, false);
    const auto ocr = keptIndex("deposition-ocr-index", NDocumentsTbl::eOcrImage);
    ASSERT_TRUE(ocr);
    expectTable(*ocr, markedCases(), ocrPlace, Form::Ocr, true);
    expectTable(*ocr, plainCases(), ocrPlace, Form::Ocr, false);
}

// The indexes of the word-processed page.
enum class WordProcessedIndex { Transcript, Document, EarlierTranscript, EarlierDocument };

// The word-processed page's words, bare and quoted, in the index `client` of the page.
void expectWordProcessed(CSearchVX& client, Locate locate, WordProcessedIndex index) {
    for (const WordProcessedCase& c : wordProcessedCases()) {
        SCOPED_TRACE(c.typed);
        const char* expected = index == WordProcessedIndex::EarlierDocument && c.earlierDocumentLines
                                   ? c.earlierDocumentLines
                                   : c.lines;
        if (!c.quotedOnly) {
            EXPECT_EQ(found(client, c.typed, locate), expected);
        }
        EXPECT_EQ(found(client, quotedForm(c.typed), locate), expected) << "quoted";
    }
}

// A transcript or an exhibit written with a word processor holds «O’Brien», «don’t» and «pages
// 10–12»: typed from a keyboard they are found, and typed with the word processor's marks they
// find the words written with the keyboard's.
TEST(MarkedWords, AWordProcessorsMarksAndTheKeyboardsFindEachOther) {
    const auto [transcript, document] = indexesOf("wordprocessed", kWordProcessed);
    ASSERT_TRUE(transcript && document);
    expectWordProcessed(*transcript, transcriptPlace, WordProcessedIndex::Transcript);
    expectWordProcessed(*document, documentPlace, WordProcessedIndex::Document);
}

// Indexes written before a word processor's marks were read as the keyboard's keep answering:
// a transcript's held «O’Brien» as its text had it, and the word is found typed either way; a
// native document's cut it into «o» and «brien», and the word typed as it stands there is found.
TEST(MarkedWords, IndexesWrittenBeforeAWordProcessorsMarksWereReadSoKeepAnswering) {
    const auto transcript = keptIndex("wordprocessed-transcript-index", NDocumentsTbl::eTranscript);
    ASSERT_TRUE(transcript);
    expectWordProcessed(*transcript, transcriptPlace, WordProcessedIndex::EarlierTranscript);
    const auto document = keptIndex("wordprocessed-document-index", NDocumentsTbl::eNativeDocument);
    ASSERT_TRUE(document);
    expectWordProcessed(*document, documentPlace, WordProcessedIndex::EarlierDocument);
}

// A page with apostrophes at the edges of words, straight and curly (\222), quotations in the
// keyboard's double quotes and in a word processor's (\223 \224), and words that hold a mark
// where a wildcard may be typed after it.
const std::vector<std::vector<std::string>> kEdgeMarks = {{
    "Q.  Were the witnesses' statements taken on two weeks' notice?",
    "A.  The witnesses\222 statements came on two weeks\222 notice.",
    "Q.  How many witnesses were there?",
    "A.  Three.  The first said \223I don\222t know\224 and left.",
    "Q.  And the second said \"I don't know\" too?",
    "A.  She said I don't know who he was.",
    "Q.  Did you know him?",
    "A.  Mary O\222Brien kept the file_list, the file_name and 100% of a copy.",
}};

// Each case as typed, and the lines found ("#23" for a query refused).
struct EdgeCase {
    const char* typed;
    // in a transcript's index
    const char* transcriptLines;
    // in a native document's, whose words keep no marks
    const char* documentLines;
    // in a transcript's index written before an apostrophe at a word's edge was read alike
    // straight and curly: it held a word ending in a curly one without it
    const char* earlierTranscriptLines;
};

const std::vector<EdgeCase>& edgeCases() {
    static const std::vector<EdgeCase> cases = {
        {"witnesses'", "1:1 1:2", "1:1 1:2 1:3", "1:1"},
        {"witnesses\222", "1:1 1:2", "1:1 1:2 1:3", "1:1"},
        {"witnesses", "1:1 1:2 1:3", "1:1 1:2 1:3", "1:1 1:2 1:3"},
        {"\"two weeks' notice\"", "1:1 1:2", "1:1 1:2", "1:1"},
        {"\"two weeks\222 notice\"", "1:1 1:2", "1:1 1:2", "1:1"},
        {"\223two weeks' notice\224", "1:1 1:2", "1:1 1:2", "1:1"},
        {"\223I don\222t know\224", "1:4 1:5 1:6", "1:4 1:5 1:6", "1:4 1:5 1:6"},
        {"\223I don't know\224", "1:4 1:5 1:6", "1:4 1:5 1:6", "1:4 1:5 1:6"},
        {"\"I don\222t know\"", "1:4 1:5 1:6", "1:4 1:5 1:6", "1:4 1:5 1:6"},
        // a mark typed before a wildcard is the term's, as typed, where the index keeps marks;
        // a native document's words are sought by the letters and digits typed before it
        {"file_!", "1:8", "1:8", "1:8"},
        {"100%!", "1:8", "1:8", "1:8"},
        {"file_*", "", "", ""},
        {"a%!", "", "", ""},
        {"mary_!", "", "1:8", ""},
        {"o\222!", "1:8", "1:8", "1:8"},
        {"o'!", "1:8", "1:8", "1:8"},
    };
    return cases;
}

// Apostrophes at a word's edge are found typed straight or curly, and the word typed bare finds
// them too; a quotation pasted in a word processor's double quotes is a phrase, and a wildcard
// typed after a mark applies to the term as typed, or to the letters and digits before the mark
// where the index keeps no marks: in a transcript's index, in a native document's, and in a
// transcript's index written before. A wildcard with nothing before it is refused, saying why.
TEST(MarkedWords, EdgeApostrophesCurlyQuotesAndMarksBeforeWildcards) {
    const auto [transcript, document] = indexesOf("edge", kEdgeMarks);
    ASSERT_TRUE(transcript && document);
    const auto earlier = keptIndex("edgemarks-transcript-index", NDocumentsTbl::eTranscript);
    ASSERT_TRUE(earlier);
    for (const EdgeCase& c : edgeCases()) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(found(*transcript, c.typed, transcriptPlace), c.transcriptLines);
        EXPECT_EQ(found(*document, c.typed, documentPlace), c.documentLines) << "native document";
        EXPECT_EQ(found(*earlier, c.typed, transcriptPlace), c.earlierTranscriptLines) << "written before";
    }
    // What the refusal of a wildcard with no letter or digit before it tells.
    EXPECT_EQ(found(*document, "_!", documentPlace), "#23");
    EXPECT_EQ(dynamic_cast<CSearchClient&>(*document).GetSearchRefusal(),
              QueryRefusalMessage(EQueryRefusal::WildcardWithoutText, 0));
}

// Words with quotes, apostrophes and closing punctuation at their edges as a word processor writes
// them (page 1) and as a keyboard does (page 2), words joined by a closed-up dash and words that a
// mark inside keeps whole (page 3).
const std::vector<std::vector<std::string>> kQuotedAndDashed = {
    {
        "She said \221I signed the lease\222 and left?",
        "Was the \221lease\222 void from the start?",
        "The lease was void.",
        "It was in the plaintiffs\222 letter.",
        "The plaintiffs were paid.",
        "Were the Joneses\222 witnesses\222 statements taken?",
        "\221Certainly,\222 he said, \221on two weeks\222 notice.\222",
    },
    {
        "She said 'I signed the lease' and left?",
        "Was the 'lease' void from the start?",
        "The lease was void.",
        "It was in the plaintiffs' letter.",
        "The plaintiffs were paid.",
        "Were the Joneses' witnesses' statements taken?",
        "'Certainly,' he said, 'on two weeks' notice.'",
    },
    {
        "I went\227I mean, I left.",
        "I went--I mean, I stayed.",
        "He said \221no\222\227later he left the \221room\222\227quickly.",
        "He said 'no'--later he left the 'room'--quickly.",
        "The plaintiffs\222\227and the defendants\222\227counsel agreed.",
        "Ms. O\222Brien and Mr. O'Brien don't play rock 'n' roll.",
        "See pages 10\22612 of the well-known 3-5 list.",
    },
};

// What is typed, and the lines found: in a transcript's index, in a native document's (whose
// words keep no marks), by Edit > Find (the text as it stands, else the word-index search when
// the text is a query only the index answers), and in a transcript's index written before closing
// marks and dashes ended words (kept under tests/data); null where the same as the transcript's.
struct EdgeWordCase {
    const char* typed;
    const char* transcript;
    const char* document = nullptr;
    const char* find = nullptr;
    const char* earlier = nullptr;
};

const std::vector<EdgeWordCase>& edgeWordCases() {
    static const std::vector<EdgeWordCase> cases = {
        {"lease", "1:1 1:2 1:3 2:1 2:2 2:3"},
        {"lease\222", "1:1 1:2 2:1 2:2", "1:1 1:2 1:3 2:1 2:2 2:3"},
        {"plaintiffs", "1:4 1:5 2:4 2:5 3:5"},
        {"plaintiffs'", "1:4 2:4 3:5", "1:4 1:5 2:4 2:5 3:5", nullptr, "1:4 2:4"},
        {"witnesses", "1:6 2:6"},
        {"witnesses\222", "1:6 2:6"},
        {"Joneses", "1:6 2:6"},
        {"notice", "1:7 2:7"},
        {"certainly", "1:7 2:7"},
        {"\"signed the lease\"", "1:1 2:1"},
        {"\"two weeks notice\"", "1:7 2:7"},
        {"\"two weeks' notice\"", "1:7 2:7"},
        {"lease /2 void", "1:2 1:3 2:2 2:3"},
        // a dash between two words: each is found; typed as it stands the pair is, and Find finds
        // the dash as typed
        {"went", "3:1 3:2"},
        {"went\227I", "3:1 3:2", nullptr, "3:1", "3:1"},
        {"went--I", "3:1 3:2", nullptr, "3:2", "3:2"},
        {"later", "3:3 3:4", nullptr, nullptr, ""},
        {"room", "3:3 3:4"},
        {"quickly", "3:3 3:4", nullptr, nullptr, ""},
        {"defendants", "3:5"},
        {"counsel", "3:5", nullptr, nullptr, ""},
        // words a mark inside keeps whole
        {"O'Brien", "3:6"},
        {"O\222Brien", "3:6"},
        {"Brien", ""},
        {"don't", "3:6"},
        {"\"rock 'n' roll\"", "3:6"},
        {"10-12", "3:7"},
        {"10\22612", "3:7"},
        {"well-known", "3:7"},
        {"known", ""},
        {"3-5", "3:7"},
        // a wildcard meets what each word it stands for meets typed bare: * one character, ! any
        // ending
        {"lea*e", "1:1 1:2 1:3 2:1 2:2 2:3"},
        {"plaintiff*", "1:4 1:5 2:4 2:5 3:5"},
        {"r*om", "3:3 3:4"},
        {"n*tice", "1:7 2:7"},
        {"certainl*", "1:7 2:7"},
        {"wen*", "3:1 3:2"},
        {"plaintiff!", "1:4 1:5 2:4 2:5 3:5"},
        // what a * stands for before such a tail ends where the word rule ends a word: «went—I»
        // and «notice.’» hold no word one character longer than «went» and «notice», whatever
        // an index written before holds of them; «no» is a noise word whatever follows it
        {"went*", ""},
        {"notice*", ""},
        {"plaintiffs*", "1:4 2:4 3:5", ""},
        {"n*", "3:6", ""},
    };
    return cases;
}

// The lines Edit > Find lands on: the typed text where it stands in the transcript's lines, else,
// for a query only the word index answers, what the index finds.
std::string foundByFind(CSearchVX& index, const std::vector<std::vector<std::string>>& pages,
                        const std::string& typed) {
    std::string all;
    std::vector<std::pair<std::size_t, std::string>> starts;
    for (std::size_t page = 0; page < pages.size(); ++page)
        for (std::size_t line = 0; line < pages[page].size(); ++line) {
            starts.emplace_back(all.size(), std::to_string(page + 1) + ":" + std::to_string(line + 1));
            all += pages[page][line] + "\n";
        }
    const std::vector<CTypedTextFinder::Span> hits = CTypedTextFinder(typed).FindAll(all);
    if (hits.empty()) return IsWordIndexQuery(typed) ? found(index, typed, transcriptPlace) : "";
    FoundLines lines;
    for (const CTypedTextFinder::Span& hit : hits)
        lines.Add(std::prev(std::upper_bound(starts.begin(), starts.end(),
                                             std::make_pair(hit.start, std::string("~"))))
                      ->second);
    return lines.Lines();
}

// A word typed bare finds it whatever quotes, apostrophes and closing punctuation stand at its
// edges, straight or curly, and so does a wildcard that stands for it; typed with the apostrophe it
// finds the apostrophe's forms; phrases and proximity take such words as plain ones; a closed-up
// em dash or two hyphens part two words, a single hyphen or en dash and an apostrophe inside keep
// one: in a transcript's index, a native document's, Edit > Find, and a transcript's index written
// before, which misses only the words after a dash.
TEST(MarkedWords, AWordIsFoundWhateverQuotesAndDashesStandAtItsEdges) {
    const auto [transcript, document] = indexesOf("edgewords", kQuotedAndDashed);
    ASSERT_TRUE(transcript && document);
    const auto earlier = keptIndex("quotes-transcript-index", NDocumentsTbl::eTranscript);
    ASSERT_TRUE(earlier);
    for (const EdgeWordCase& c : edgeWordCases()) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(found(*transcript, c.typed, transcriptPlace), c.transcript);
        EXPECT_EQ(found(*document, c.typed, documentPlace), c.document ? c.document : c.transcript)
            << "native document";
        EXPECT_EQ(foundByFind(*transcript, kQuotedAndDashed, c.typed), c.find ? c.find : c.transcript)
            << "Find";
        EXPECT_EQ(found(*earlier, c.typed, transcriptPlace), c.earlier ? c.earlier : c.transcript)
            << "written before";
    }
}
