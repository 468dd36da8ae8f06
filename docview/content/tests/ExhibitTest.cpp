#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "docview/ViewerTech.h"
#include "docview/ViewerTechInfoCreators.h"
#include "docview/content/DocumentWordSource.h"
#include "docview/content/VTWordInfoSAXParser.h"
#include "docview/content/ViewerTechContentIndexer.h"
#include "docview/content/tests/ContentTestSupport.h"
#include "images/exhibits/PEXFile.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "platform/docview/Docview.h"
#include "search/ESCResult.h"
#include "search/indexers/ContentWordSource.h"
#include "search/indexers/ViewerTechFileIndexer.h"

namespace {

namespace fs = std::filesystem;

// Three pages of plain text; each page ends with a form feed.
const char* const kDocument =
    "Counsel for the plaintiff, Ms. Rowe, opened.\n"
    "The witness was sworn; see Exhibit 4.\n"
    "\f"
    "Second page: cross-examination began at 10:15.\n"
    "Objection, sustained.\n"
    "\f"
    "Third page, the last one.\n";

// The document as the view reads it: its text by offset and the page of an offset.
class View {
public:
    explicit View(const std::string& path) { EXPECT_EQ(plat::docview::openDocument(path, m_handle), 0u); }
    ~View() { plat::docview::closeDocument(m_handle); }
    std::string Text(std::uint32_t offset, std::uint32_t count) const {
        std::string text;
        EXPECT_EQ(plat::docview::readText(m_handle, offset, count, text), 0u);
        return text;
    }
    int Page(std::uint32_t offset) const {
        int page = -1;
        EXPECT_EQ(plat::docview::pageOfOffset(m_handle, offset, page), 0u);
        return page + 1;
    }

private:
    plat::docview::Handle m_handle = 0;
};

struct Word {
    std::string text;
    unsigned page;
    unsigned position;
    unsigned lineInPage;
};

std::vector<Word> allWords(CViewerTechContentIndexer& indexer) {
    std::vector<Word> words;
    std::string text;
    std::uint16_t page = 0;
    std::uint32_t position = 0;
    std::uint8_t line = 0;
    while (indexer.GetNextWord(text, page, position, line)) words.push_back({text, page, position, line});
    return words;
}

class DocumentExhibit : public ::testing::Test {
protected:
    // Made first: the log of the whole test, set up included.
    contenttest::LogCapture log;

    void SetUp() override {
        ASSERT_TRUE(ViewerTechInit());
        dir = testsupport::makeTempDir("exhibit");
        document = (dir / "memo.txt").string();
        testsupport::writeFile(document, kDocument);
        pageInfo = CViewerTechPageInfoCreator(false).CreateTmpPageInfo(document);
        wordOffsets = CViewerTechWordInfoCreator(false).CreateTmpWordOffsetXml(document);
    }
    void TearDown() override {
        fs::remove(pageInfo);
        fs::remove(wordOffsets);
        ViewerTechDeInit();
    }

    // A text exhibit of the document with the side files given (an empty path leaves one out).
    std::string MakeExhibit(const std::string& name, const std::string& ocrSource,
                            const std::string& pageMLSource, const std::string& documentSource = {}) {
        CPexAuxData record;
        record.m_bIsImage = false;
        CAddFilePEX doc;
        doc.m_strFileName = "memo.txt";
        doc.m_strSource = documentSource.empty() ? document : documentSource;
        CAddFilePEX ocr;
        ocr.m_strSource = ocrSource;
        CAddFilePEX pageML;
        pageML.m_strSource = pageMLSource;
        const std::string path = (dir / name).string();
        CWriterPEX writer;
        EXPECT_TRUE(writer.WritePEX(path.c_str(), &record, &doc, ocrSource.empty() ? nullptr : &ocr, nullptr,
                                    pageMLSource.empty() ? nullptr : &pageML));
        return path;
    }

    // A copy of a side file as another engine would write it: no generator, offsets moved on.
    // With the generator kept, a stale file of our own.
    std::string Foreign(const std::string& path, const std::string& name, bool keepGenerator = false) {
        std::string xml = testsupport::readFile(path);
        if (!keepGenerator) xml = std::regex_replace(xml, std::regex(" generator=\"[^\"]*\""), "");
        std::string out;
        const std::regex number("(offset|startoffset|endoffset)=\"([0-9]+)\"");
        auto last = xml.cbegin();
        for (std::sregex_iterator it(xml.begin(), xml.end(), number), end; it != end; ++it) {
            out.append(last, (*it)[0].first);
            out += (*it)[1].str() + "=\"" + std::to_string(std::stoul((*it)[2].str()) + 1000) + "\"";
            last = (*it)[0].second;
        }
        out.append(last, xml.cend());
        const std::string target = (dir / name).string();
        testsupport::writeFile(target, out);
        return target;
    }

    // Every word is the view's text at its position, on the view's page, in reading order.
    void ExpectWordsOfTheView(const std::vector<Word>& words) {
        View view(document);
        ASSERT_EQ(words.size(), 28u);
        std::uint32_t previous = 0;
        for (const Word& w : words) {
            SCOPED_TRACE(w.text);
            EXPECT_EQ(view.Text(w.position, static_cast<std::uint32_t>(w.text.size())), w.text);
            EXPECT_EQ(view.Page(w.position), static_cast<int>(w.page));
            EXPECT_GE(w.position, previous);
            previous = w.position;
        }
        EXPECT_EQ(words.front().text, "Counsel");
        EXPECT_EQ(words[5].text, "Rowe");
        EXPECT_EQ(words.back().text, "one");
        EXPECT_EQ(words.back().page, 3u);
    }

    fs::path dir;
    std::string document;
    std::string pageInfo;
    std::string wordOffsets;
};

TEST_F(DocumentExhibit, SideFilesReadBackMatchTheView) {
    CViewerTechLines lines;
    lines.m_PageInfo.Load(pageInfo, false);
    ASSERT_TRUE(lines.m_WordInfo.Open(wordOffsets, false));
    ASSERT_TRUE(lines.ParseParagraphs(lines.m_PageInfo.m_firstOffset, lines.m_PageInfo.m_lastOffset));
    EXPECT_EQ(lines.m_PageInfo.GetPageCount(), 3);
    View view(document);
    std::size_t withText = 0;
    for (const ParagraphLine& line : lines.m_ParagraphLines) {
        SCOPED_TRACE(line.start);
        std::string text;
        lines.m_WordInfo.GetText(line.start, line.end + 1, text, 0, false, false);
        if (line.text != "\n") {
            ++withText;
            EXPECT_EQ(text, line.text);
            EXPECT_EQ(view.Text(line.start, line.end + 1 - line.start), text);
        }
        for (std::uint32_t offset = line.start; offset <= line.end; ++offset)
            EXPECT_EQ(lines.m_PageInfo.GetPage(offset), view.Page(offset)) << offset;
    }
    EXPECT_EQ(withText, 5u);
    EXPECT_EQ(lines.m_PageStarts.size(), 4u);
}

TEST_F(DocumentExhibit, IndexerYieldsEachWordOnceWithItsPageAndPosition) {
    const std::string exhibit = MakeExhibit("ours.pex", wordOffsets, pageInfo);
    CViewerTechContentIndexer indexer;
    ASSERT_TRUE(indexer.Open(exhibit, false));
    EXPECT_EQ(indexer.GetNumPages(), 3);
    const std::vector<Word> words = allWords(indexer);
    ExpectWordsOfTheView(words);
    // "see Exhibit 4." is on the second text line of page 1, after the line of the first one's break.
    EXPECT_EQ(words[11].text, "see");
    EXPECT_EQ(words[11].lineInPage, 2u);
}

TEST_F(DocumentExhibit, ForeignSideFilesAreMadeAgain) {
    const std::string exhibit =
        MakeExhibit("foreign.pex", Foreign(wordOffsets, "OCR.xml"), Foreign(pageInfo, "PAGEML.xml"));
    CViewerTechContentIndexer indexer;
    // Nothing else holds the document-viewing layer: the exports take their own reference.
    ViewerTechDeInit();
    ASSERT_EQ(ViewerTechStartCount(), 0);
    const bool opened = indexer.Open(exhibit, false);
    EXPECT_EQ(ViewerTechStartCount(), 0);
    ASSERT_TRUE(ViewerTechInit());
    ASSERT_TRUE(opened);
    ExpectWordsOfTheView(allWords(indexer));
}

TEST_F(DocumentExhibit, ForeignSideFilesAreReadWhenTheyCannotBeMadeAgain) {
    // The exhibit's document is no format the layer reads: its own side files are used.
    const std::string odd = (dir / "odd.bin").string();
    testsupport::writeFile(odd, std::string("\x01\x02\x03\x00\x04", 5));
    const std::string exhibit =
        MakeExhibit("kept.pex", Foreign(wordOffsets, "OCR.xml"), Foreign(pageInfo, "PAGEML.xml"), odd);
    CViewerTechContentIndexer indexer;
    ASSERT_TRUE(indexer.Open(exhibit, false));
    const std::vector<Word> words = allWords(indexer);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.front().text, "Counsel");
    EXPECT_EQ(words.front().position, 1000u);
    EXPECT_NE(log.text().find("were not written by this system and could not be made again"),
              std::string::npos);
}

// A package whose page information names its pages by printed numbers ("5" and "6" for the
// first two) and whose text starts before the first page's body: the text before it is read on
// the first page, every word with its page's ordinal (the lookup took the name "5" for an
// ordinal, and the open threw).
TEST_F(DocumentExhibit, PagesNamedByPrintedNumbersAreReadWithTheirOrdinals) {
    const std::string odd = (dir / "odd.bin").string();
    testsupport::writeFile(odd, std::string("\x01\x02\x03\x00\x04", 5));
    const std::string pages = (dir / "PAGEML.xml").string();
    testsupport::writeFile(pages,
                           "<pageml><page ordinal=\"1\" name=\"5\"><body><run startoffset=\"10\" "
                           "endoffset=\"40\"/></body></page><page ordinal=\"2\" name=\"6\"><body><run "
                           "startoffset=\"41\" endoffset=\"80\"/></body></page></pageml>");
    const std::string words = (dir / "OCR.xml").string();
    testsupport::writeFile(words, contenttest::wordOffsetXml({{0, "Before the first page runs on into it"},
                                                              {41, "second page words"}}));
    CViewerTechContentIndexer indexer;
    ASSERT_TRUE(indexer.Open(MakeExhibit("named.pex", words, pages, odd), false));
    const std::vector<Word> read = allWords(indexer);
    ASSERT_EQ(read.size(), 11u);
    EXPECT_EQ(read.front().text, "Before");
    EXPECT_EQ(read.front().page, 1u);
    EXPECT_EQ(read[7].text, "it");
    EXPECT_EQ(read[7].page, 1u);
    EXPECT_EQ(read.back().text, "words");
    EXPECT_EQ(read.back().page, 2u);
}

TEST_F(DocumentExhibit, PositionsBeyondTheDocumentFailTheOpenWhileReading) {
    // Our own word-offset file (generator kept, so it is read as it is) with paragraphs added that
    // name positions beyond the document: cutting them would make billions of lines, and padding
    // up to them would fill memory before any later check.
    CViewerTechPageInfo pages;
    pages.Load(pageInfo, false);
    const std::uint64_t limit = std::uint64_t(pages.m_lastOffset) + CViewerTechLines::kGapAllowance;
    const std::string justBeyond = std::to_string(limit + 1);
    struct Case {
        const char* name;
        std::string added;
        std::string offset;   // the offset the refusal names
        bool bySize = false;  // refused for padding beyond what the file's size allows
    };
    const Case cases[] = {
        {"a paragraph far beyond", "<p offset=\"4000000000\">x</p>", "4000000000"},
        {"a negative paragraph offset", "<p offset=\"-5\">x</p>", "4294967291"},
        {"padding to the greatest int", "<p offset=\"0\">a<offset value=\"2147483647\"/></p>", "2147483647"},
        // Under the reader's own ceiling, beyond what the page information allows.
        {"a paragraph just beyond the pages", "<p offset=\"" + justBeyond + "\">x</p>", justBeyond},
        {"padding just beyond the pages", "<p offset=\"0\">a<offset value=\"" + justBeyond + "\"/></p>",
         justBeyond},
        // Within the document, but far beyond the 16 positions per byte (and 64 Ki) of padding
        // that a file of a few hundred bytes may stand for.
        {"padding beyond the file's allowance", "<p offset=\"0\">a<offset value=\"1000000\"/></p>", "999999",
         true},
        // Each padding fits the file's allowance; the second brings their total beyond it.
        {"paddings that add up",
         "<p offset=\"0\">a<offset value=\"40001\"/></p><p offset=\"0\">a<offset value=\"40001\"/></p>",
         "80000", true},
    };
    std::vector<std::size_t> sizes;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string xml = testsupport::readFile(wordOffsets);
        const auto close = xml.find("</doc_content>");
        ASSERT_NE(close, std::string::npos);
        xml.insert(close, c.added);
        sizes.push_back(xml.size());
        const std::string forged = (dir / ("forged" + std::to_string(++index) + ".xml")).string();
        testsupport::writeFile(forged, xml);
        const std::string exhibit = MakeExhibit("forged" + std::to_string(index) + ".pex", forged, pageInfo);
        CViewerTechContentIndexer indexer;
        EXPECT_FALSE(indexer.Open(exhibit, false));
        EXPECT_TRUE(indexer.m_Lines.m_ParagraphLines.empty());
        EXPECT_FALSE(indexer.m_Lines.m_WordInfo.m_bOpen);
        EXPECT_TRUE(indexer.m_Lines.m_WordInfo.m_Paragraphs.empty());
        std::string text;
        std::uint16_t page = 0;
        std::uint32_t position = 0;
        std::uint8_t line = 0;
        EXPECT_FALSE(indexer.GetNextWord(text, page, position, line));
    }
    // The same exhibit with its own file still reads.
    CViewerTechContentIndexer indexer;
    ASSERT_TRUE(indexer.Open(MakeExhibit("ours.pex", wordOffsets, pageInfo), false));
    ExpectWordsOfTheView(allWords(indexer));
    // Each refusal is logged with the file and the offset, and the file is not read again
    // through the DOM.
    const std::string logged = log.text();
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const std::string why = c.bySize ? "its padding reaches " + c.offset + " positions, beyond the " +
                                               std::to_string(CVTWordInfoSAXParser::fillForFile(sizes[k])) +
                                               " that its " + std::to_string(sizes[k]) + " bytes allow"
                                         : "it names offset " + c.offset +
                                               ", beyond the document's limit of " + std::to_string(limit);
        EXPECT_TRUE(std::regex_search(
            logged, std::regex(R"(The word-offset file /\S+/OCR\.xml is refused: )" + why + R"(\.)")));
    }
    EXPECT_EQ(logged.find("unable to use SAX parser"), std::string::npos);
}

TEST_F(DocumentExhibit, MissingMembersAndImageExhibits) {
    const std::string noOcr = MakeExhibit("no-ocr.pex", "", pageInfo);
    CViewerTechContentIndexer indexer;
    EXPECT_FALSE(indexer.Open(noOcr, false));
    std::string text;
    std::uint16_t page = 0;
    std::uint32_t position = 0;
    std::uint8_t line = 0;
    EXPECT_FALSE(indexer.GetNextWord(text, page, position, line));
    EXPECT_EQ(indexer.GetNumPages(), 0);
    EXPECT_FALSE(indexer.Open((dir / "absent.pex").string(), false));

    // A word-offset member that does not read (and cannot be made again from the document).
    const std::string odd = (dir / "odd.bin").string();
    testsupport::writeFile(odd, std::string("\x01\x02\x03\x00\x04", 5));
    const std::string brokenOcr = (dir / "broken.xml").string();
    testsupport::writeFile(brokenOcr, "<searchml><p offset=\"0\">unclosed");
    const std::string broken = MakeExhibit("broken.pex", brokenOcr, pageInfo, odd);
    EXPECT_FALSE(indexer.Open(broken, false));
    EXPECT_FALSE(indexer.m_Lines.m_PageInfo.IsLoaded());

    // An image exhibit's exception passes through.
    testsupport::writeFile(dir / "page.tif", "not really an image");
    const std::vector<std::string> images{(dir / "page.tif").string()};
    CPexAuxData record;
    const std::string image = (dir / "image.pex").string();
    ASSERT_EQ(CPEXFileFactory::ConstructImagePEXFile(image, &images, &record, 1, nullptr), 0);
    try {
        indexer.Open(image, false);
        ADD_FAILURE() << "no exception";
    } catch (CVXException* e) {
        EXPECT_EQ(e->GetType(), 1);
        EXPECT_NE(e->GetError().find("did not contain a valid text file"), std::string::npos);
        delete e;
    }
    const std::string logged = log.text();
    EXPECT_NE(logged.find("Unable to open the PEX file " + noOcr + "."), std::string::npos);
    EXPECT_NE(logged.find("Unable to open the PEX file " + broken + "."), std::string::npos);
    // The word-offset file is named by its extracted path.
    EXPECT_TRUE(std::regex_search(logged, std::regex(R"(Unable to open /\S+/OCR\.xml\.)")));
}

TEST_F(DocumentExhibit, RegisteredSourceFeedsTheWordIndex) {
    RegisterDocumentWordSource();
    View view(document);
    // A build that keeps the exhibit's side files, and one that asks for new ones (here over
    // stale side files of our own, whose offsets would be wrong).
    struct Case {
        const char* name;
        std::string exhibit;
        bool newSideFiles;
    };
    const Case cases[] = {
        {"own side files", MakeExhibit("indexed.pex", wordOffsets, pageInfo), false},
        {"new side files",
         MakeExhibit("renewed.pex", Foreign(wordOffsets, "OCR.xml", true),
                     Foreign(pageInfo, "PAGEML.xml", true)),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CViewerTechFileIndexer indexer(false);
        indexer.SetSecondOpenFlag(c.newSideFiles);
        ASSERT_EQ(indexer.IndexTextPieces(nullptr, c.exhibit), ESCR_SUCCESS);
        EXPECT_EQ(indexer.GetItemCount(), 3u);
        // The word index folds case; "sustained" is on page 2, "last" on page 3.
        std::map<std::string, std::vector<CWordLocator>> found;
        for (const auto& [word, locators] : *indexer.GetWords()) found[word.text] = locators;
        for (const char* wanted : {"counsel", "sustained", "last"}) {
            SCOPED_TRACE(wanted);
            ASSERT_EQ(found[wanted].size(), 1u);
            const CWordLocator& at = found[wanted][0];
            std::string text = view.Text(at.location, static_cast<std::uint32_t>(std::strlen(wanted)));
            for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_EQ(text, wanted);
            EXPECT_EQ(static_cast<int>(at.page), view.Page(at.location));
        }
        EXPECT_EQ(found["sustained"][0].page, 2);
        EXPECT_EQ(found["last"][0].page, 3);
    }
    RegisterContentWordSource({});
}

}  // namespace
