// Transcripts and word indexes printed on the controller's road through the virtual PDF printer
// (the only printer here, so the default), read back with poppler: the words, their boxes in
// points and the page furniture beside them.
#include <gtest/gtest.h>
#include <poppler-qt6.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/ContentId.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleTranscript.h"
#include "display/tests/TestTranscript.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/text/GuidText.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/print/PrintTestDriver.h"
#include "platform/ui/print/Printers.h"
#include "printing/PrintEngine.h"
#include "printing/PrintSetups.h"
#include "printing/RtfPrintHandler.h"
#include "printing/controller/PrintController.h"
#include "printing/controller/tests/PdfWords.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ThemeVX.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;
namespace print = plat::ui::print;
namespace mb = plat::msgbox;
using namespace pdfwords;

namespace {

constexpr const char* kGuid = "0A1B2C3D-0000-4000-8000-00000000BEEF";
// The transcript's pages are numbered from here, so that a page index and a page number differ.
constexpr int kFirstNumber = 10;
// Each page's lines start with its own word, so that a line tells its page.
const char* const kPageWords[] = {"Alpha", "Bravo", "Charlie", "Delta"};
// A line as wide as a transcript line gets: pushed right by blanks, it ends in the right column.
const std::string kCaseLine = std::string(36, ' ') + "Case No. CV-2023-0417";

class TranscriptPdfOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        CPrintEngine::RecordPdfPrinterName();
        print::setDefaultPrinter("");  // no system printer: the PDF printer is the default
        ASSERT_EQ(print::defaultPrinter(), print::pdfPrinterName());
        CTXAuxData aux;
        aux.m_strTxTitle = "Smith deposition";
        ASSERT_TRUE(GuidFromString(kGuid, aux.m_guidTx));
        // The header profile the transcript is written with, its page-header code included.
        CThemeVX* theme = CThemeManager::GetThemeMgr(0)->GetNoTheme();
        ASSERT_NE(theme, nullptr);
        theme->GetHdrFtr().SetLine(0, "Smith v. Jones", "<PAGEHDR[1]>", "");
        std::vector<TestPage> pages = TestPages(4, 25);
        for (std::size_t p = 0; p < pages.size(); ++p)
            for (TestLine& line : pages[p].lines) {
                line.text = std::string(kPageWords[p]) + " line " + std::to_string(line.number);
                // Speaker labels on the later pages: their column comes before the text of every page.
                if (p > 0 && line.number % 5 == 0) line.label = "THE VIDEOGRAPHER";
            }
        pages[0].lines[4].text = kCaseLine;
        pages[2].lines[3].text = "Plaintiff arrived";
        path = WriteTestTranscriptPages("pdfout.ptx", pages, aux, kFirstNumber);
        ASSERT_FALSE(path.empty());
        CPubBundleTranscript record;
        record.m_strGUID = kGuid;
        record.m_strTitle = "Smith deposition";
        record.m_strLocatorPath = path;
        record.m_strLocatorType = "ABSOLUTE";
        std::string folder;
        ASSERT_TRUE(CBundleManager::GetInstance()->NewBundle(folder));
        ASSERT_TRUE(CBundleManager::GetInstance()->GetCurrentBundle()->AddTranscript(record));
        ASSERT_TRUE(controller.Initialize());
    }
    void TearDown() override {
        controller.DeInitialize();
        CBundleManager::DestroyInstance();
        SetPrintTheme(nullptr);
        CThemeManager::DestroyThemeMgr(false);
        SetKvoSettingsKey("");
    }

    // Runs the print with the print dialog accepted (the default printer), the file named in
    // "Save As PDF" and the offer to view it declined; the PDF written.
    std::unique_ptr<Poppler::Document> printed(const std::string& name, const std::function<bool()>& run) {
        const std::string pdf = (testsupport::makeTempDir("pdfout") / (name + ".pdf")).string();
        driver.onNextDialog([](ui::Dialog& d) {
            d.control(ui::IDOK).click();
            return -1;
        });
        driver.onNextDialog([pdf](ui::Dialog& d) {
            auto& save = static_cast<ui::FileDialog&>(d);
            save.setTypedName(pdf);
            save.accept();
            return -1;
        });
        driver.answerNextMessageBox(mb::IDNO);
        EXPECT_TRUE(run());
        auto document = Poppler::Document::load(QString::fromStdString(pdf));
        EXPECT_NE(document, nullptr) << "no PDF at " << pdf;
        return document;
    }

    print::PrintTestDriver printers;
    ui::TestDriver driver;
    std::string path;
    cui::CPrintController controller;
    const CContentId id{CContentId::kindTranscript, kGuid};
};

// Full size and condensed: every word, the right-aligned page numbers and the longest line
// among them, keeps off the frame's right side, and on a condensed sheet off the line between
// the columns when it belongs to the left column.
TEST_F(TranscriptPdfOutputTest, TextAndPageNumbersStayInsideTheFrameAndTheirColumn) {
    constexpr double kGap = 3;  // points of paper between a word and a line it must not touch
    const struct {
        const char* name;
        bool condensed;
        int pages;
    } cases[] = {{"full", false, 4}, {"condensed", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pdf = printed(c.name, [&] { return controller.Print(id, 0, c.condensed, false, nullptr); });
        ASSERT_NE(pdf, nullptr);
        ASSERT_EQ(pdf->numPages(), c.pages);
        std::unique_ptr<Poppler::Page> page = pdf->page(0);
        const std::vector<Word> words = wordsOf(*page);
        const std::vector<int> lines = verticalLines(*page);
        ASSERT_EQ(lines.size(), c.condensed ? 3u : 2u) << "the frame's sides and the column line";
        const double middle = lines[1];
        for (const Word& w : words) {
            if (w.text.rfind("Pages", 0) == 0 || w.box.top() > 720) continue;  // the sheet footer
            EXPECT_LT(w.box.right() + kGap, lines.back()) << w.text;
            if (c.condensed && w.box.center().x() < middle) {
                EXPECT_LT(w.box.right() + kGap, middle) << w.text;
            }
        }
        const Word* cv = findWord(words, "CV-2023-0417");
        ASSERT_NE(cv, nullptr);
        const Word* number = findWord(words, "Page", std::to_string(kFirstNumber));
        ASSERT_NE(number, nullptr) << "the first page's number";
    }
}

// A condensed sheet: one text size in its four cells, and each cell's page number above its
// first line.
TEST_F(TranscriptPdfOutputTest, CondensedCellsShareTheirTextSizeAndKeepTheNumberOffTheFirstLine) {
    auto pdf = printed("condensed", [&] { return controller.Print(id, 0, true, false, nullptr); });
    ASSERT_NE(pdf, nullptr);
    const std::vector<Word> words = wordsOf(*pdf->page(0));
    double lowest = 1e9, highest = 0;
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(kPageWords[p]);
        for (const Word& w : words) {
            if (w.text != kPageWords[p]) continue;
            lowest = std::min(lowest, w.box.height());
            highest = std::max(highest, w.box.height());
        }
        const Word* first = topmost(words, kPageWords[p]);
        const Word* number = findWord(words, "Page", std::to_string(kFirstNumber + p));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(number, nullptr);
        EXPECT_LE(number->box.bottom(), first->box.top());
        EXPECT_LT(first->box.top() - number->box.bottom(), number->box.height()) << "right below it";
    }
    EXPECT_LT(highest - lowest, 0.5) << "one text size on the sheet";
}

// Pages of 13, 25, 23 and 13 lines print alike: one text size, one left edge and one place for
// each line on every page, numbered or not, full size and in the four cells of a condensed sheet. Short
// lines print in the setup's 13 points; one line too long for them makes every page smaller,
// not only its own.
TEST_F(TranscriptPdfOutputTest, PagesOfAnyLineCountPrintInOneSizeAtOnePlace) {
    constexpr const char* kOtherGuid = "0A1B2C3D-0000-4000-8000-00000000F00D";
    const int kLines[] = {13, 25, 23, 13};
    const std::string kLong =
        "Q. Did you see the water on the bay before you stepped onto the ramp that night?";
    const struct {
        const char* name;
        bool condensed;
        bool longLine;
    } cases[] = {{"full-short", false, false}, {"full-long", false, true}, {"condensed", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTXAuxData aux;
        aux.m_strTxTitle = "Alike deposition";
        ASSERT_TRUE(GuidFromString(kOtherGuid, aux.m_guidTx));
        std::vector<TestPage> pages(4);
        for (int p = 0; p < 4; ++p)
            for (int n = 1; n <= kLines[p]; ++n)
                pages[p].lines.push_back({n, std::string(kPageWords[p]) + " said " + std::to_string(n), ""});
        if (c.longLine) pages[1].lines[6].text = std::string(kPageWords[1]) + " " + kLong;
        // A full-size print's first page a title page without a number: its lines where those
        // of the numbered pages are.
        if (!c.condensed) pages[0].flags = 1;
        CPubBundleTranscript record;
        record.m_strGUID = kOtherGuid;
        record.m_strTitle = aux.m_strTxTitle;
        record.m_strLocatorPath = WriteTestTranscriptPages(std::string(c.name) + ".ptx", pages, aux, 1);
        record.m_strLocatorType = "ABSOLUTE";
        ASSERT_FALSE(record.m_strLocatorPath.empty());
        CPubBundle* bundle = CBundleManager::GetInstance()->GetCurrentBundle();
        const CContentId other{CContentId::kindTranscript, kOtherGuid};
        bundle->RemoveTranscript(other);
        ASSERT_TRUE(bundle->AddTranscript(record));
        auto pdf = printed(c.name, [&] { return controller.Print(other, 0, c.condensed, false, nullptr); });
        ASSERT_NE(pdf, nullptr);
        ASSERT_EQ(pdf->numPages(), c.condensed ? 1 : 4);

        struct Cell {
            double height = 0;        // text size
            double left = 0;          // text's left edge from its column's left line
            std::vector<double> top;  // each line's top, from the first line's
            double firstTop = 0;
            double points = 0;  // the size of the fixed face whose letters are 0.6 of it wide
        };
        std::vector<Cell> cells;
        for (int p = 0; p < 4; ++p) {
            SCOPED_TRACE(kPageWords[p]);
            std::unique_ptr<Poppler::Page> page = pdf->page(c.condensed ? 0 : p);
            const std::vector<Word> words = wordsOf(*page);
            const std::vector<int> lines = verticalLines(*page);
            ASSERT_GE(lines.size(), 2u);
            std::vector<const Word*> starts;
            for (const Word& w : words)
                if (w.text == kPageWords[p]) starts.push_back(&w);
            ASSERT_EQ(static_cast<int>(starts.size()), kLines[p]);
            std::sort(starts.begin(), starts.end(),
                      [](const Word* a, const Word* b) { return a->box.top() < b->box.top(); });
            const double x = starts.front()->box.left();
            double column = lines.front();
            for (int line : lines)
                if (line < x) column = line;
            Cell cell;
            cell.height = starts.front()->box.height();
            cell.left = x - column;
            cell.firstTop = starts.front()->box.top();
            cell.points = starts.front()->box.width() / std::strlen(kPageWords[p]) / 0.6;
            for (const Word* w : starts) {
                EXPECT_NEAR(w->box.height(), cell.height, 0.05) << "one size on the page";
                EXPECT_NEAR(w->box.left(), x, 0.5) << "one left edge on the page";
                cell.top.push_back(w->box.top() - cell.firstTop);
            }
            cells.push_back(cell);
        }
        for (std::size_t i = 1; i < cells.size(); ++i) {
            SCOPED_TRACE(kPageWords[i]);
            EXPECT_NEAR(cells[i].height, cells[0].height, 0.05) << "the first page's text size";
            EXPECT_NEAR(cells[i].left, cells[0].left, 0.5) << "the first page's left edge";
            for (std::size_t n = 0; n < 13; ++n)
                EXPECT_NEAR(cells[i].top[n], cells[0].top[n], 0.5) << "line " << n + 1 << " in its place";
            if (!c.condensed) {
                EXPECT_NEAR(cells[i].firstTop, cells[0].firstTop, 0.5) << "the first line in its place";
            }
        }
        if (c.condensed) {
            EXPECT_NEAR(cells[2].firstTop - cells[0].firstTop, cells[3].firstTop - cells[1].firstTop, 0.5)
                << "the lower row as far below the upper in both columns";
            EXPECT_NEAR(cells[0].firstTop, cells[1].firstTop, 0.5) << "the upper row's cells side by side";
        } else if (!c.longLine) {
            EXPECT_NEAR(cells[0].points, 13, 0.1) << "the setup's size";
        } else {
            EXPECT_LT(cells[0].points, 12.5) << "smaller, for the long line";
        }
    }
}

// The word index: the profile's page-header codes print as the (empty) page header, the rest of
// the header as it is, and each reference cites the page's printed number.
TEST_F(TranscriptPdfOutputTest, WordIndexCitesPrintedPageNumbersUnderItsHeader) {
    auto pdf = printed("index", [&] { return controller.PrintWordIndex(id, nullptr); });
    ASSERT_NE(pdf, nullptr);
    ASSERT_GE(pdf->numPages(), 1);
    const std::vector<Word> words = wordsOf(*pdf->page(0));
    for (const Word& w : words) EXPECT_EQ(w.text.find("PAGEHDR"), std::string::npos) << w.text;
    EXPECT_NE(findWord(words, "Smith", "v."), nullptr) << "the header's own text";
    const struct {
        const char* word;
        std::string cited;
    } cases[] = {{"Plaintiff", "12:4"}, {"Case", "10:5"}, {"Bravo", "11:1,2,3,4"}, {"Delta", "13:1,2,3,4"}};
    for (const auto& c : cases) {
        const Word* entry = findWord(words, c.word);
        ASSERT_NE(entry, nullptr) << c.word;
        const Word* cited = rightOf(words, *entry);
        ASSERT_NE(cited, nullptr) << c.word;
        EXPECT_EQ(cited->text, c.cited) << c.word;
    }
}

// The cover page made for printing from aux data as a transcript stores it: the text the
// handler prints holds the transcript's values in place of the field tags.
TEST_F(TranscriptPdfOutputTest, CoverPagePrintsTheValuesOfItsFieldTags) {
    constexpr int kCoverPage = 7;
    CTXAuxData aux;
    aux.SetTheme(CThemeManager::GetThemeMgr(0)->GetNoTheme());
    aux.m_strCaseName = "Smith v. Jones";
    aux.m_strWitness = "Avery Smith";
    aux.m_coverPageRTF.Set("{\\rtf1\\ansi {\\b <CASENAME>}\\par Deposition of <WITNESS>\\par}");
    const auto handler = controller.GetRTFPrintHandler(aux, kCoverPage);
    ASSERT_NE(handler, nullptr);
    const std::string& printedText = aux.m_coverPageRTF.text;
    EXPECT_EQ(printedText.find("<CASENAME>"), std::string::npos) << printedText;
    EXPECT_EQ(printedText.find("<WITNESS>"), std::string::npos) << printedText;
    EXPECT_NE(printedText.find("{\\b Smith v. Jones}"), std::string::npos) << printedText;
    EXPECT_NE(printedText.find("Deposition of Avery Smith"), std::string::npos) << printedText;
}

}  // namespace

// The condensed cells are drawn in the condensed setup's own face: the stored "Times New Roman"
// gives a serif face in the PDF, "Courier New" leaves no serif face in it at all (page numbers
// and headers use fixed faces of their own).
TEST_F(TranscriptPdfOutputTest, CondensedTextIsDrawnInTheCondensedSetupsFace) {
    const auto isSerif = [](const std::string& name) {
        return name.find("Serif") != std::string::npos || name.find("Times") != std::string::npos ||
               name.find("Roman") != std::string::npos;
    };
    const struct {
        const char* face;
        bool serif;
    } cases[] = {{"Times New Roman", true}, {"Courier New", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        CThemeVX* theme = CThemeManager::GetThemeMgr(0)->GetNoTheme();
        ASSERT_NE(theme, nullptr);
        theme->GetCondensedPS().m_strCondensedFont = c.face;
        auto pdf = printed("face", [&] { return controller.Print(id, 0, true, false, nullptr); });
        ASSERT_NE(pdf, nullptr);
        bool serif = false;
        std::string names;
        for (const Poppler::FontInfo& font : pdf->fonts()) {
            const std::string name = font.name().toStdString();
            names += name + " ";
            serif = serif || isSerif(name);
        }
        EXPECT_EQ(serif, c.serif) << names;
    }
}
