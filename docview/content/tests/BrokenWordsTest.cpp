#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "docview/ViewerTech.h"
#include "docview/ViewerTechInfoCreators.h"
#include "docview/content/DocumentWordSource.h"
#include "docview/content/ViewerTechContentIndexer.h"
#include "foundation/text/TypedTextFind.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "platform/convert/Convert.h"
#include "platform/docview/Docview.h"
#include "search/ESCResult.h"
#include "search/indexers/ViewerTechFileIndexer.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
namespace dv = plat::docview;

// Paragraphs of prose in which lines end after the hyphen of «cross-examination», «well-known»
// and «follow-up» and at the soft hyphen of «exami(soft hyphen)nation»: the paragraphs' texts,
// the soft hyphen written as `softHyphen`, and their words as a reader reads them.
struct Prose {
    std::vector<std::string> paragraphs;
    std::vector<std::string> words;
};

Prose prose(const std::string& softHyphen) {
    static const char* const kWords[] = {"the",      "witness", "was",     "asked",    "about",  "the",
                                         "contract", "and",     "its",     "terms",    "during", "the",
                                         "hearing",  "before",  "counsel", "objected", "to"};
    constexpr std::size_t kCount = std::size(kWords);
    Prose made;
    for (std::size_t p = 0; p < 6; ++p) {
        std::string text;
        const auto add = [&](const std::string& written, const std::string& read) {
            text += (text.empty() ? "" : " ") + written;
            made.words.push_back(read);
        };
        for (std::size_t i = 0; i < 80; ++i) {
            add(kWords[(i * 7 + p * 3) % kCount], kWords[(i * 7 + p * 3) % kCount]);
            if (i % 9 == 4) add("cross-examination", "cross-examination");
            if (i % 13 == 6) add("exami" + softHyphen + "nation", "examination");
            if (i % 31 == 10) add("well-known", "well-known");
            if (i % 29 == 20) add("follow-up", "follow-up");
        }
        made.paragraphs.push_back(text);
    }
    return made;
}

// HTML laid out by our layout, in a cell 220 pixels wide.
std::string writeHtml(const fs::path& dir) {
    std::string html = "<html><body><table width=\"220\"><tr><td>";
    for (const std::string& paragraph : prose("&shy;").paragraphs) html += "<p>" + paragraph + "</p>";
    const std::string path = (dir / "prose.html").string();
    testsupport::writeFile(path, html + "</td></tr></table></body></html>");
    return path;
}

// The same prose as a PDF written by LibreOffice from a text document of a column two inches
// wide; empty when LibreOffice is not installed.
std::string writeOfficePdf(const fs::path& dir) {
    plat::convert::Options options;
    options.program = plat::convert::findOfficeProgram({});
    if (options.program.empty()) return {};
    std::string body;
    for (const std::string& paragraph : prose("\xC2\xAD").paragraphs)
        body += "<text:p text:style-name=\"P1\">" + paragraph + "</text:p>";
    const std::string fodt =
        R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
        R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" )"
        R"(office:mimetype="application/vnd.oasis.opendocument.text"><office:automatic-styles>)"
        R"(<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="3in" )"
        R"(fo:page-height="11in" fo:margin-left="0.5in" fo:margin-right="0.5in" fo:margin-top="0.5in" )"
        R"(fo:margin-bottom="0.5in"/></style:page-layout><style:style style:name="P1" )"
        R"(style:family="paragraph"><style:text-properties fo:font-size="11pt" )"
        R"(style:font-name="Liberation Serif"/></style:style></office:automatic-styles><office:master-styles>)"
        R"(<style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>)"
        R"(<office:body><office:text>)" +
        body + "</office:text></office:body></office:document>\n";
    const std::string source = (dir / "prose.fodt").string();
    testsupport::writeFile(source, fodt);
    std::string produced, details;
    EXPECT_EQ(plat::convert::convert(options, source, dir.string(), "pdf", produced, details,
                                     [](const std::string&) {}),
              plat::convert::Result::Ok)
        << details;
    return produced;
}

// A text exhibit of the document with the side files our document view makes of it.
std::string makeExhibit(const fs::path& dir, const std::string& document) {
    CPexAuxData record;
    record.m_bIsImage = false;
    CAddFilePEX native;
    native.m_strFileName = fs::path(document).filename().string();
    native.m_strSource = document;
    CAddFilePEX ocr;
    ocr.m_strSource = CViewerTechWordInfoCreator(false).CreateTmpWordOffsetXml(document);
    CAddFilePEX pageML;
    pageML.m_strSource = CViewerTechPageInfoCreator(false).CreateTmpPageInfo(document);
    const std::string path = (dir / (native.m_strFileName + ".pex")).string();
    EXPECT_TRUE(CWriterPEX().WritePEX(path.c_str(), &record, &native, &ocr, nullptr, &pageML));
    fs::remove(ocr.m_strSource);
    fs::remove(pageML.m_strSource);
    return path;
}

using Span = std::pair<std::uint32_t, std::uint32_t>;

// The document as the view shows it: its text and the boxes of its words.
class View {
public:
    explicit View(const std::string& path) {
        EXPECT_EQ(dv::openDocument(path, m_handle), dv::kOk) << dv::errorDetails();
        std::uint32_t length = 0;
        dv::textLength(m_handle, length);
        dv::readText(m_handle, 0, length, m_text);
        int pages = 0;
        dv::pageCount(m_handle, pages);
        for (int page = 0; page < pages; ++page) {
            std::vector<dv::WordRect> words;
            dv::pageWords(m_handle, page, words);
            for (const dv::WordRect& word : words) m_boxes.push_back({page, word});
        }
    }
    ~View() { dv::closeDocument(m_handle); }
    const std::string& Text() const { return m_text; }
    // The lines (page and top) of the boxes whose characters a span of the text covers.
    std::set<std::pair<int, double>> LinesOf(const Span& span) const {
        std::set<std::pair<int, double>> lines;
        for (const auto& [page, box] : m_boxes)
            if (box.start < span.second && box.start + box.length > span.first) lines.insert({page, box.top});
        return lines;
    }

private:
    dv::Handle m_handle = 0;
    std::string m_text;
    std::vector<std::pair<int, dv::WordRect>> m_boxes;
};

// The exhibit of a document holding the prose: its words read back are the prose's, the word
// index holds each hyphenated word whole, the view's find meets it as typed, and each hit (the word
// information's word at the index's place, and the find's stretch) is the same stretch, which
// covers the pieces on both lines where a line ends inside the word.
// With `wholeInText`, each word is whole in the view's text itself (its pieces one word there).
void expectWordsReadWhole(const fs::path& dir, const std::string& document, bool wholeInText) {
    const std::string exhibit = makeExhibit(dir, document);
    const View view(document);
    const std::vector<std::string> expected = prose({}).words;
    if (wholeInText) {
        std::vector<std::string> inText;
        std::istringstream text(view.Text());
        for (std::string w; text >> w;) inText.push_back(w);
        EXPECT_EQ(inText, expected);
    }

    CViewerTechContentIndexer reader;
    ASSERT_TRUE(reader.Open(exhibit, false));
    std::vector<std::string> words;
    std::string word;
    std::uint16_t page = 0;
    std::uint32_t position = 0;
    std::uint8_t line = 0;
    // A PDF tells no soft hyphen from a hyphen at a line's end: a word is read with the hyphens it
    // shows, which the word index holds it without.
    const auto letters = [](std::string text) {
        std::erase_if(text, [](char c) { return c == '-'; });
        return text;
    };
    std::vector<std::string> expectedLetters;
    for (const std::string& w : expected) expectedLetters.push_back(letters(w));
    while (reader.GetNextWord(word, page, position, line)) words.push_back(letters(word));
    EXPECT_EQ(words, expectedLetters);

    CViewerTechFileIndexer indexer(false);
    ASSERT_EQ(indexer.IndexTextPieces(nullptr, exhibit), ESCR_SUCCESS);
    std::map<std::string, std::vector<std::uint32_t>> places;
    for (const auto& [indexWord, locators] : *indexer.GetWords())
        for (const CWordLocator& at : locators) places[indexWord.text].push_back(at.location);
    for (const char* piece : {"cross", "exami", "nation", "well", "follow"})
        EXPECT_EQ(places.count(piece), 0u) << piece;

    // The typed word, the index's word, and whether a line must end inside it somewhere.
    const std::tuple<std::string, std::string, bool> terms[] = {
        {"cross-examination", "crossexamination", true},
        {"examination", "examination", true},
        {"well-known", "wellknown", false},
        {"follow-up", "followup", false}};
    for (const auto& [typed, indexWord, broken] : terms) {
        SCOPED_TRACE(typed);
        ASSERT_EQ(places[indexWord].size(), std::size_t(std::count(expected.begin(), expected.end(), typed)));
        std::vector<Span> hits;
        for (const std::uint32_t at : places[indexWord]) {
            std::string whole;
            hits.push_back({at, reader.m_Lines.m_WordInfo.GetWordEnd(at, whole)});
            EXPECT_EQ(letters(whole), letters(typed));
        }
        std::vector<Span> found;
        const CTypedTextFinder finder(typed, CTypedTextFinder::ELineEndHyphens::JoinWords);
        for (const CTypedTextFinder::Span& hit : finder.FindAll(view.Text()))
            found.push_back({std::uint32_t(hit.start), std::uint32_t(hit.end)});
        EXPECT_EQ(found, hits);
        const std::size_t acrossLines = std::size_t(std::count_if(
            hits.begin(), hits.end(), [&](const Span& hit) { return view.LinesOf(hit).size() == 2; }));
        EXPECT_GE(acrossLines, broken ? 1u : 0u) << "no line of the document ends inside the word";
    }
}

class BrokenWords : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ViewerTechInit());
        RegisterDocumentWordSource();
        dir = testsupport::makeTempDir("broken-words");
    }
    void TearDown() override { ViewerTechDeInit(); }
    fs::path dir;
};

}  // namespace

// Broken after its hyphen by our layout: the pieces are one word of the text the view reads, as
// the pieces of a word cut at a column's edge are.
TEST_F(BrokenWords, HtmlLaidOutByUs) {
    expectWordsReadWhole(dir, writeHtml(dir), true);
}

// Broken after its hyphen in a PDF written by another program: the text keeps its lines, and the
// word is read whole where it is indexed, looked up and found.
TEST_F(BrokenWords, PdfWrittenByLibreOffice) {
    const std::string pdf = writeOfficePdf(dir);
    if (pdf.empty()) GTEST_SKIP() << "LibreOffice is not installed: install libreoffice-writer-nogui";
    expectWordsReadWhole(dir, pdf, false);
}
