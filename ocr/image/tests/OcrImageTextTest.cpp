#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "foundation/text/TypedTextFind.h"
#include "images/engine/ImageLibrary.h"
#include "images/engine/OcrText.h"
#include "images/engine/TzImageFIImpl.h"
#include "images/engine/tests/support/ImageFixtures.h"
#include "images/exhibits/ExhibitFiles.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/PexExhibitFiles.h"
#include "images/exhibits/WriterPEX.h"
#ifdef OCR_IMAGE_TESTS_WITH_UI
#include "images/ui/ImageDoc.h"
#include "images/ui/PubImageView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "shell/kit/dialogs/ContentFindDlg.h"
#include "shell/kit/dialogs/tests/FindDialogAnswer.h"
#endif
#include "ocr/OCRXmlWriter.h"
#include "ocr/image/OcrImageText.h"
#include "ocr/tests/OcrTestSupport.h"
#include "platform/fs/FileSystem.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace ocrtest;

// Hits printed in failures (found by argument lookup, so outside the unnamed namespace).
static std::ostream& operator<<(std::ostream& out, const SOcrTextHit& h) {
    return out << h.page << ":" << h.left << "," << h.top << "-" << h.right << "," << h.bottom;
}

namespace {

class OcrImageTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        RegisterPexExhibitFiles();
        RegisterOcrTextForImages();
    }
    void TearDown() override {
        RegisterImageOcrText(nullptr);
        RegisterExhibitFiles(nullptr);
        SetKvoSettingsKey("");
    }

    // A two-page image exhibit whose OCR file, made by our writer, carries words on both pages.
    std::string exhibitWithOcr(const std::filesystem::path& dir, CPexAuxData& record) {
        return exhibitOf(dir, record,
                         {page(0, {word(10, 10, 60, 40, "first"), word(70, 10, 120, 40, "page")}),
                          page(1, {word(10, 100, 60, 130, "Second"), word(70, 100, 120, 130, "words"),
                                   punc(121, 100, 125, 130, "."), cr(), word(10, 300, 60, 330, "below")})});
    }
    // An image exhibit of one scanned page for each OCR page, its OCR file made by our writer.
    std::string exhibitOf(const std::filesystem::path& dir, CPexAuxData& record, const OcrPageList& pages) {
        const std::string ocr = (dir / "ocr.xml").string();
        EXPECT_TRUE(WriteOcrXml(ocr, "g", pages, false));
        std::vector<std::string> images;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            images.push_back((dir / ("page" + std::to_string(i) + ".tif")).string());
            EXPECT_TRUE(imgtest::writeGreyTiff(images.back(), 1));
        }
        CPexAuxData::NewGUID(record.m_strGUID);
        record.m_strName = "Scan";
        const std::string target = (dir / "scan.pex").string();
        EXPECT_EQ(CPEXFileFactory::ConstructImagePEXFile(target, &images, &record, 1, &ocr), 0);
        return target;
    }
};

// A scanned letter and invoice as recognition reports them: one line of words a line, a mark
// that ends a word as an element of its own ("|," after the word it follows). Each character is
// 20 pixels wide, each word followed by a 20-pixel gap; line n of a page stands at y = 100 + 60n,
// 40 pixels high.
const std::vector<std::vector<std::vector<std::string>>>& ScannedLetter() {
    static const std::vector<std::vector<std::vector<std::string>>> pages = {
        {
            {"Re:", "Vesey", "v.", "O'Brien", "Freight", "Lines,", "Case", "No", "|.", "CV-2023-0417"},
            {"Dear", "Mr", "|.", "O'Brien", "|,"},
            {"Your", "letter", "dated", "04/10/2023", "reached", "us", "April", "10", "|,", "2023", "|."},
            {"We", "don't", "dispute", "delivery", "of", "the", "twenty-six"},
            {"kilos", "|;", "write", "to", "jvesey@example.com", "|."},
        },
        {
            {"INVOICE", "12-A", "Amount", "due", "|:", "$39,347.20", "plus", "3.5%", "interest"},
            {"Balance", "139,347.20", "|;", "Dont", "pay", "twice", "|."},
            {"Under", "\xA7", "1983", "and", "\xB6", "12", "|,", "see", "Form", "W-9", "|."},
        },
        {
            {"Call", "(555)", "867-5309", "before", "3:10", "p.m", "|."},
            {"Signed", "at", "3:10", "p.m", "|.", "by", "Mr", "|.", "O'Brien", "|."},
        },
    };
    return pages;
}

// The OCR pages of the scanned letter, and the box of each of its elements.
struct LetterLayout {
    OcrPageList pages;
    // [page][line][element]
    std::vector<std::vector<std::vector<OcrRect>>> boxes;
};

LetterLayout LayOutLetter() {
    LetterLayout out;
    int number = 0;
    for (const auto& lines : ScannedLetter()) {
        auto p = page(number++, {});
        out.boxes.emplace_back();
        for (std::size_t l = 0; l < lines.size(); ++l) {
            out.boxes.back().emplace_back();
            int x = 100;
            const int y = 100 + 60 * static_cast<int>(l);
            for (const std::string& token : lines[l]) {
                const bool mark = token[0] == '|';
                const std::string text = mark ? token.substr(1) : token;
                if (mark) x -= 20;  // right after the word before it
                const OcrRect box{x, y, x + 20 * static_cast<int>(text.size()), y + 40};
                p->elements.push_back(mark ? punc(box.left, box.top, box.right, box.bottom, text)
                                           : word(box.left, box.top, box.right, box.bottom, text));
                out.boxes.back().back().push_back(box);
                x = box.right + 20;
            }
            p->elements.push_back(cr());
        }
        out.pages.push_back(p);
    }
    return out;
}

TEST_F(OcrImageTextTest, RegisteredTextAnswersFromTheExhibitsOcrFile) {
    const auto dir = testsupport::makeTempDir("pex");
    CPexAuxData record;
    const std::string exhibit = exhibitWithOcr(dir, record);
    const auto ocrText = GetImageOcrText();
    ASSERT_NE(ocrText, nullptr);
    const auto extracted = GetExhibitFiles()->ExtractOcrFile(exhibit);
    ASSERT_NE(extracted, nullptr);
    const std::string path = extracted->GetPath();

    EXPECT_EQ(ocrText->GetTextInRect(path, record.m_strGUID, 1, 0, 90, 200, 140), "[Image] Second words.");
    EXPECT_EQ(ocrText->GetTextInRect(path, record.m_strGUID, 1, 65, 90, 200, 140), "[Image] words.");
    EXPECT_EQ(ocrText->GetTextInRect(path, record.m_strGUID, 0, 0, 0, 200, 50), "[Image] first page");
    EXPECT_EQ(ocrText->GetTextInRect(path, record.m_strGUID, 2, 0, 0, 200, 500), "[Image]");
    EXPECT_EQ(ocrText->GetTextInRect((dir / "missing.xml").string(), record.m_strGUID, 1, 0, 90, 200, 140),
              "[Image]");

    const std::string rtf = (dir / "scan.rtf").string();
    ASSERT_TRUE(ocrText->CreateRtfFile(path, record.m_strGUID, rtf));
    EXPECT_EQ(testsupport::readFile(rtf),
              "{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1033\\deflangfe1033 "
              "first page\r\nSecond words. below\r\n}");
    EXPECT_FALSE(ocrText->CreateRtfFile((dir / "missing.xml").string(), record.m_strGUID, rtf + "2"));
}

#ifdef OCR_IMAGE_TESTS_WITH_UI
// The image document of the viewer opens a package with the data folder its OCR file was extracted to.
TEST_F(OcrImageTextTest, AnOpenedPackageCopiesTheOcrTextOfItsPages) {
    const auto dir = testsupport::makeTempDir("doc");
    CPexAuxData record;
    const std::string exhibit = exhibitWithOcr(dir, record);
    // The image library's plug-ins read portable exhibits.
    StartImageLibrary();
    std::string ocrPath;
    {
        CPubImageDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(exhibit));
        const auto image = doc.GetImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetOcrTextInRect(0, 0, 200, 50), "[Image] first page");
        ASSERT_TRUE(image->SetNewPage(1));
        EXPECT_EQ(image->GetOcrTextInRect(0, 90, 200, 140), "[Image] Second words.");
        ocrPath = static_cast<CTzImageFIImpl&>(*image).GetOcrFilePath();
        EXPECT_TRUE(plat::fs::exists(ocrPath));
        // Opening another file gives the extracted folder up.
        const std::string tif = (dir / "plain.tif").string();
        ASSERT_TRUE(imgtest::writeGreyTiff(tif, 1));
        ASSERT_TRUE(doc.OnOpenDocument(tif));
        EXPECT_FALSE(plat::fs::exists(ocrPath));
        ASSERT_TRUE(doc.OnOpenDocument(exhibit));
        ocrPath = static_cast<CTzImageFIImpl&>(*doc.GetImage()).GetOcrFilePath();
        EXPECT_TRUE(plat::fs::exists(ocrPath));
    }
    EXPECT_FALSE(plat::fs::exists(ocrPath)) << "removed with the document";
    ReleaseImageLibrary();
}

#endif

// An OCR file of a few kilobytes whose one entity of 100,000 characters stands in 100 words
// gives neither a page text nor an RTF of megabytes: the read ends at the first over-long word,
// which is not kept.
TEST_F(OcrImageTextTest, AnExpandingEntityMakesNoGiantPageTextOrRtf) {
    const auto dir = testsupport::makeTempDir("entity");
    std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE OCRDocument [<!ENTITY big \"" +
                      std::string(100000, 'e') +
                      "\">]>\n<OCRDocument><Page PageNum=\"0\">"
                      "<Word X1=\"10\" Y1=\"10\" X2=\"60\" Y2=\"40\">kept</Word>";
    for (int i = 0; i < 100; ++i) xml += "<Word X1=\"70\" Y1=\"10\" X2=\"120\" Y2=\"40\">&big;</Word>";
    xml += "</Page></OCRDocument>";
    const std::string path = (dir / "ocr.xml").string();
    testsupport::writeFile(path, xml);
    const auto ocrText = GetImageOcrText();
    ASSERT_NE(ocrText, nullptr);
    EXPECT_EQ(ocrText->GetTextInRect(path, "g", 0, 0, 0, 200, 50), "[Image] kept");
    const std::string rtf = (dir / "ocr.rtf").string();
    ocrText->CreateRtfFile(path, "g", rtf);
    std::error_code missing;
    const auto size = std::filesystem::file_size(rtf, missing);
    EXPECT_LT(missing ? 0 : size, 1024u);
}

// The hit over the elements of one line from the first standing as `first` (its nth time) to the
// next standing as `last`, marks written with their "|".
SOcrTextHit On(const LetterLayout& layout, int page, int line, const std::string& first,
               const std::string& last = "", int nth = 1) {
    const auto& tokens = ScannedLetter()[static_cast<std::size_t>(page)][static_cast<std::size_t>(line)];
    auto from = tokens.begin();
    for (int i = 0; i < nth; ++i) from = std::find(i == 0 ? tokens.begin() : from + 1, tokens.end(), first);
    const auto to = last.empty() ? from : std::find(from, tokens.end(), last);
    EXPECT_TRUE(from != tokens.end() && to != tokens.end()) << first << " .. " << last;
    if (from == tokens.end() || to == tokens.end()) return {};
    const auto& boxes = layout.boxes[static_cast<std::size_t>(page)][static_cast<std::size_t>(line)];
    OcrRect box = boxes[static_cast<std::size_t>(from - tokens.begin())];
    box = UnionOcrRect(box, boxes[static_cast<std::size_t>(to - tokens.begin())]);
    return {page, box.left, box.top, box.right, box.bottom};
}

TEST_F(OcrImageTextTest, FindsTheTypedTextWhereItStandsInTheOcrWords) {
    const auto dir = testsupport::makeTempDir("find");
    const LetterLayout layout = LayOutLetter();
    CPexAuxData record;
    const std::string exhibit = exhibitOf(dir, record, layout.pages);
    const auto extracted = GetExhibitFiles()->ExtractOcrFile(exhibit);
    ASSERT_NE(extracted, nullptr);
    std::vector<SOcrPageText> pages;
    ASSERT_TRUE(GetImageOcrText()->GetPageTexts(extracted->GetPath(), record.m_strGUID, pages));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1].text.substr(0, pages[1].text.find("Balance")),
              "INVOICE 12-A Amount due: $39,347.20 plus 3.5% interest\r\n ");

    const auto at = [&](int page, int line, const std::string& first, const std::string& last = "", int nth = 1) {
        return On(layout, page, line, first, last, nth);
    };
    const struct {
        const char* typed;
        std::vector<SOcrTextHit> hits;
    } cases[] = {
        // Case, exhibit, telephone and form numbers; a part of one is no hit.
        {"CV-2023-0417", {at(0, 0, "CV-2023-0417")}},
        {"Case No. CV-2023-0417", {at(0, 0, "Case", "CV-2023-0417")}},
        {"2023-0417", {}},
        {"Invoice 12-A", {at(1, 0, "INVOICE", "12-A")}},
        {"(555) 867-5309", {at(2, 0, "(555)", "867-5309")}},
        {"form W-9.", {at(1, 2, "Form", "|.")}},
        // Amounts with and without the dollar sign; "139,347.20" is another amount.
        {"$39,347.20", {at(1, 0, "$39,347.20")}},
        {"39,347.20", {at(1, 0, "$39,347.20")}},
        {"347.20", {}},
        {"3.5%", {at(1, 0, "3.5%")}},
        // Dates and times: "10" only where it stands alone, never inside 04/10/2023 or 3:10.
        {"04/10/2023", {at(0, 2, "04/10/2023")}},
        {"10", {at(0, 2, "10")}},
        {"April 10, 2023.", {at(0, 2, "April", "|.")}},
        {"3:10 p.m.", {at(2, 0, "3:10", "|."), at(2, 1, "3:10", "|.")}},
        {"\"3:10 p.m.\"", {at(2, 0, "3:10", "|."), at(2, 1, "3:10", "|.")}},
        // A hyphenated word, and a text running over a line's end: one box on each line.
        {"twenty-six", {at(0, 3, "twenty-six")}},
        {"the twenty-six kilos;", {at(0, 3, "the", "twenty-six"), at(0, 4, "kilos", "|;")}},
        {"six kilos", {}},
        // Apostrophes, straight or curly; "Dont" is another word.
        {"O'Brien", {at(0, 0, "O'Brien"), at(0, 1, "O'Brien"), at(2, 1, "O'Brien")}},
        {"Mr. O\x92" "Brien,", {at(0, 1, "Mr", "|,")}},
        {"don't", {at(0, 3, "don't")}},
        {"dont", {at(1, 1, "Dont")}},
        // E-mail address, section and paragraph marks.
        {"jvesey@example.com", {at(0, 4, "jvesey@example.com")}},
        {"\xA7 1983", {at(1, 2, "\xA7", "1983")}},
        {"\xB6 12", {at(1, 2, "\xB6", "12")}},
        {"walrus", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindTypedTextInOcr(pages, CTypedTextFinder(c.typed)), c.hits) << c.typed;

    // A file that cannot be read gives no pages.
    EXPECT_FALSE(GetImageOcrText()->GetPageTexts((dir / "missing.xml").string(), "g", pages));
    EXPECT_TRUE(pages.empty());
}

#ifdef OCR_IMAGE_TESTS_WITH_UI
// Edit > Find in the viewer's image view over an opened package: the typed text is found in the
// OCR text, its words shaded on their pages, Find Next and Find Previous go from place to
// place; a text that is not there is not found, and a query goes to the word index.
TEST_F(OcrImageTextTest, ImageViewFindShadesThePlacesOfTheTypedText) {
    namespace ui = plat::ui;
    ui::ensureApplication();
    const auto dir = testsupport::makeTempDir("view");
    const LetterLayout layout = LayOutLetter();
    CPexAuxData record;
    const std::string exhibit = exhibitOf(dir, record, layout.pages);
    StartImageLibrary();
    {
        CPubImageDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(exhibit));
        ui::Window window;
        window.create(ui::WindowKind::TopLevel, plat::gfx::Rect{0, 0, 400, 300}, "Image");
        CViewerImageView view;
        view.setParent(&window);
        ASSERT_TRUE(view.create(ui::WindowKind::Child, plat::gfx::Rect{0, 0, 400, 300}));
        view.SetDocument(&doc);
        view.OnInitialUpdate();
        window.show();
        ui::TestDriver driver;
        const auto find = [&](const char* text) {
            answerFindWith(driver, text);
            view.OnEditFind();
        };
        // The shaded rectangles of a page, as hits.
        const auto shaded = [&](int page) {
            std::vector<SOcrTextHit> out;
            for (const auto& h : doc.GetImage()->GetPageHilites(page).GetHilites())
                out.push_back({page, static_cast<int>(h->m_rect.X), static_cast<int>(h->m_rect.Y),
                               static_cast<int>(h->m_rect.X + h->m_rect.Width),
                               static_cast<int>(h->m_rect.Y + h->m_rect.Height)});
            return out;
        };

        find("Mr. O'Brien");
        EXPECT_TRUE(driver.messageBoxes().empty());
        ASSERT_NE(view.GetResults(), nullptr);
        ASSERT_EQ(view.GetResults()->size(), 2u);
        EXPECT_EQ(view.GetLastFindTerm(), "Mr. O'Brien");
        EXPECT_EQ(doc.GetImage()->GetPage(), 0);
        EXPECT_EQ(shaded(0), (std::vector<SOcrTextHit>{On(layout, 0, 1, "Mr", "O'Brien")}));
        EXPECT_EQ(shaded(2), (std::vector<SOcrTextHit>{On(layout, 2, 1, "Mr", "O'Brien")}));
        EXPECT_TRUE(shaded(1).empty());
        ui::sendCommand(view, CViewerImageView::ID_FIND_NEXT);
        EXPECT_EQ(view.GetCurrentHit(), 1);
        EXPECT_EQ(doc.GetImage()->GetPage(), 2);
        EXPECT_EQ(view.FindNextHit(), -1);
        ui::sendCommand(view, CViewerImageView::ID_FIND_PREV);
        EXPECT_EQ(view.GetCurrentHit(), 0);
        EXPECT_EQ(doc.GetImage()->GetPage(), 0);

        // "10" stands alone once; 04/10/2023 and 3:10 hold no hit.
        find("10");
        ASSERT_NE(view.GetResults(), nullptr);
        EXPECT_EQ(view.GetResults()->size(), 1u);
        EXPECT_EQ(shaded(0), (std::vector<SOcrTextHit>{On(layout, 0, 2, "10")}));
        EXPECT_TRUE(shaded(2).empty());

        find("0417");
        ASSERT_EQ(driver.messageBoxes().size(), 1u);
        EXPECT_EQ(driver.messageBoxes().back().text, "Finished searching the document. The search term was not found.");
        EXPECT_EQ(view.GetResults(), nullptr);
        EXPECT_TRUE(shaded(0).empty());

        // A query with an operator is the word index's: this view has none.
        find("kilos AND invoice");
        ASSERT_EQ(driver.messageBoxes().size(), 2u);
        EXPECT_EQ(driver.messageBoxes().back().text, "Error performing find in document");

        // The OCR text read is kept only while its file stays as it was.
        const std::string ocrPath = static_cast<CTzImageFIImpl&>(*doc.GetImage()).GetOcrFilePath();
        ASSERT_TRUE(WriteOcrXml(ocrPath, "g", {page(0, {word(10, 10, 90, 40, "walrus")})}, false));
        find("walrus");
        EXPECT_EQ(driver.messageBoxes().size(), 2u);
        ASSERT_NE(view.GetResults(), nullptr);
        EXPECT_EQ(shaded(0), (std::vector<SOcrTextHit>{{0, 10, 10, 90, 40}}));
    }
    ReleaseImageLibrary();
}
#endif

TEST_F(OcrImageTextTest, RegisteringNullWithdrawsTheText) {
    EXPECT_NE(GetImageOcrText(), nullptr);
    RegisterImageOcrText(nullptr);
    EXPECT_EQ(GetImageOcrText(), nullptr);
}

}  // namespace
