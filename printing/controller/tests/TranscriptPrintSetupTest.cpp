// Transcript print setups printed on the controller's road through the virtual PDF printer and
// read back with poppler: for each setup, where the time stamps, labels, line numbers and text of
// a line land beside each other and beside the frame, and which pages carry them.
#include <gtest/gtest.h>
#include <poppler-qt6.h>

#include <cstdio>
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
#include "printing/controller/PrintController.h"
#include "printing/controller/tests/PdfWords.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ThemeVX.h"
#include "printstyles/TxPS.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;
namespace print = plat::ui::print;
namespace mb = plat::msgbox;
using namespace pdfwords;

namespace {

constexpr const char* kGuid = "0A1B2C3D-0000-4000-8000-00000000C0DE";
constexpr int kPages = 4;
constexpr int kLines = 25;
// Each page's lines start with its own word, so that a line tells its page.
const char* const kPageWords[kPages] = {"Alpha", "Bravo", "Charlie", "Delta"};
// The line whose label is a speaker's name instead of a time: the longest label of the transcript.
constexpr int kNamedLine = 7;
constexpr const char* kNamedLabel = "VIDEOGRAPHER";
// The lines looked at on each page: the first, a second, a tenth and the last.
constexpr int kCheckedLines[] = {1, 2, 10, kLines};

// The time stamp of a line: one per page and line, so that a stamp tells its line.
std::string stampOf(int page, int line) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:07", 9 + page, line);
    return text;
}

std::string labelOf(int page, int line) {
    return line == kNamedLine ? kNamedLabel : stampOf(page, line);
}

// A printed line: the words of its row.
struct Row {
    const Word* text = nullptr;    // the page word the text starts with
    const Word* number = nullptr;  // the line number
    const Word* label = nullptr;   // the line's time stamp or label
};

Row rowOf(const std::vector<Word>& words, int page, int line) {
    Row row;
    // A condensed sheet has a row of each page at about the same height: the line's own row is
    // the one its page word starts.
    for (const Word& anchor : words) {
        if (anchor.text != "L" + std::to_string(line)) continue;
        const Word* text = onRowOf(words, anchor, kPageWords[page]);
        if (!text || text->next != "spoke") continue;
        row.text = text;
        // The nearest number and label left of the text (a neighbouring cell has its own).
        for (const Word& w : words) {
            if (!sameRow(w, anchor) || w.box.right() > text->box.left()) continue;
            if (w.text == std::to_string(line) && (!row.number || w.box.left() > row.number->box.left()))
                row.number = &w;
            if (w.text == labelOf(page, line) && (!row.label || w.box.left() > row.label->box.left()))
                row.label = &w;
        }
        if (!row.label) row.label = onRowOf(words, anchor, labelOf(page, line));  // right of the text
        break;
    }
    return row;
}

bool anyStamp(const std::vector<Word>& words, int page) {
    for (int line = 1; line <= kLines; ++line)
        if (findWord(words, labelOf(page, line))) return true;
    return false;
}

// What one printed PDF gives the checks: its pages' words and the frame's sides.
struct Printed {
    int marginQuestions = 0;  // times the print asked to adjust the margins
    double width = 0;         // of the paper, points
    std::vector<std::vector<Word>> pages;
    std::vector<std::vector<int>> lines;  // vertical lines of each page
};

class TranscriptPrintSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        CPrintEngine::RecordPdfPrinterName();
        print::setDefaultPrinter("");  // no system printer: the PDF printer is the default
        CTXAuxData aux;
        aux.m_strTxTitle = "Setup deposition";
        ASSERT_TRUE(GuidFromString(kGuid, aux.m_guidTx));
        std::vector<TestPage> pages = TestPages(kPages, kLines);
        for (std::size_t p = 0; p < pages.size(); ++p)
            for (TestLine& line : pages[p].lines) {
                line.text = std::string(kPageWords[p]) + " spoke L" + std::to_string(line.number);
                line.label = labelOf(static_cast<int>(p), line.number);
            }
        const std::string path = WriteTestTranscriptPages("setups.ptx", pages, aux, 1);
        ASSERT_FALSE(path.empty());
        CPubBundleTranscript record;
        record.m_strGUID = kGuid;
        record.m_strTitle = "Setup deposition";
        record.m_strLocatorPath = path;
        record.m_strLocatorType = "ABSOLUTE";
        std::string folder;
        ASSERT_TRUE(CBundleManager::GetInstance()->NewBundle(folder));
        ASSERT_TRUE(CBundleManager::GetInstance()->GetCurrentBundle()->AddTranscript(record));
        ASSERT_TRUE(controller.Initialize());
        CThemeVX* theme = CThemeManager::GetThemeMgr(0)->GetNoTheme();
        ASSERT_NE(theme, nullptr);
        full = dynamic_cast<CTxPS*>(theme->GetPS(1));
        condensed = dynamic_cast<CTxPS*>(theme->GetPS(2));
        ASSERT_TRUE(full && condensed);
        margins[0] = full->m_nLeftMargin;
        margins[1] = full->m_nRightMargin;
    }
    void TearDown() override {
        controller.DeInitialize();
        CBundleManager::DestroyInstance();
        SetPrintTheme(nullptr);
        CThemeManager::DestroyThemeMgr(false);
        SetKvoSettingsKey("");
    }

    // The setups as every row starts from: time stamps left of the line numbers inside the
    // frame, line numbers on every page, one font everywhere.
    void baseline(CTxPS& s) const {
        s.m_nLeftMargin = margins[0];
        s.m_nRightMargin = margins[1];
        s.m_nTimeStampMode = 0;
        s.m_nMarginTimeStamps = 0;
        s.m_nMarginLineNums = 0;
        s.m_nFirstPageLineNumber = 0;
        s.m_nLastPagesLineNumber = 0;
        s.m_nStartAlternate = 0;
        s.m_nEndAlternate = 0;
        s.m_nStartFullSized = -1;
        s.m_nEndFullSized = -1;
    }

    // Prints the transcript full size or condensed with the print dialog accepted, the file
    // named in "Save As PDF" and the offer to view it declined; the PDF read back.
    // A margin question is answered Yes when `adjustMargins` is set, else No.
    Printed print(const std::string& name, bool condensedPrint, bool adjustMargins = false) {
        const std::string pdf = (testsupport::makeTempDir("setups") / (name + ".pdf")).string();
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
        if (adjustMargins) driver.answerNextMessageBox(mb::IDYES);
        driver.answerNextMessageBox(mb::IDNO);
        const std::size_t boxesBefore = driver.messageBoxes().size();
        EXPECT_TRUE(controller.Print(id, 0, condensedPrint, false, nullptr));
        Printed printed;
        for (std::size_t i = boxesBefore; i < driver.messageBoxes().size(); ++i)
            if (driver.messageBoxes()[i].text.rfind("The margins need to be adjusted", 0) == 0)
                ++printed.marginQuestions;
        auto document = Poppler::Document::load(QString::fromStdString(pdf));
        EXPECT_NE(document, nullptr) << "no PDF at " << pdf;
        if (!document) return printed;
        for (int i = 0; i < document->numPages(); ++i) {
            std::unique_ptr<Poppler::Page> page = document->page(i);
            printed.width = page->pageSizeF().width();
            printed.pages.push_back(wordsOf(*page));
            printed.lines.push_back(verticalLines(*page));
        }
        return printed;
    }

    print::PrintTestDriver printers;
    ui::TestDriver driver;
    cui::CPrintController controller;
    const CContentId id{CContentId::kindTranscript, kGuid};
    CTxPS* full = nullptr;
    CTxPS* condensed = nullptr;
    int margins[2] = {};  // the full-size setup's own left and right margins
};

// One full-size setup: what it changes, and what each checked line of each page must show.
struct FullSizeCase {
    const char* name;
    // The columns need more than the margin: the print asks to adjust it, and is answered Yes.
    bool widensMargin;
    std::function<void(CTxPS&)> apply;
    // Checks one line of one page; `left` and `right` are the frame's sides, `paper` the paper's width
    // (points).
    std::function<void(const std::vector<Word>& words, int page, const Row& row, double left, double right,
                       double paper)>
        check;
};

TEST_F(TranscriptPrintSetupTest, FullSizeSetupsPlaceStampsNumbersAndTextWhereTheySay) {
    using Words = std::vector<Word>;
    // Numbers inside the frame, before the text.
    const auto numbersInside = [](const Row& r, double left) {
        ASSERT_TRUE(r.number && r.text);
        EXPECT_GT(r.number->box.left(), left) << "inside the frame";
        EXPECT_LT(r.number->box.right(), r.text->box.left());
    };
    const FullSizeCase cases[] = {
        {"stamps off", false, [](CTxPS& s) { s.m_nTimeStampMode = -1; },
         [&](const Words& words, int page, const Row& r, double left, double, double) {
             numbersInside(r, left);
             EXPECT_FALSE(anyStamp(words, page)) << "no stamp on the page";
         }},
        {"stamps left", false, [](CTxPS&) {},
         [&](const Words&, int, const Row& r, double left, double, double) {
             numbersInside(r, left);
             ASSERT_TRUE(r.label);
             EXPECT_GT(r.label->box.left(), left) << "inside the frame";
             EXPECT_LT(r.label->box.right(), r.number->box.left());
         }},
        {"stamps right", false, [](CTxPS& s) { s.m_nTimeStampMode = 1; },
         [&](const Words&, int, const Row& r, double left, double right, double) {
             numbersInside(r, left);
             ASSERT_TRUE(r.label);
             EXPECT_GT(r.label->box.left(), r.text->box.right() + 100) << "in the right column";
             EXPECT_LT(r.label->box.right(), right) << "inside the frame";
         }},
        {"stamps right in the margin", true,
         [](CTxPS& s) {
             s.m_nTimeStampMode = 1;
             s.m_nMarginTimeStamps = 1;
         },
         [&](const Words&, int, const Row& r, double left, double right, double paper) {
             numbersInside(r, left);
             ASSERT_TRUE(r.label);
             EXPECT_GT(r.label->box.left(), right) << "right of the frame";
             EXPECT_LT(r.label->box.right(), paper) << "on the paper";
         }},
        {"stamps left in the margin", true, [](CTxPS& s) { s.m_nMarginTimeStamps = 1; },
         [&](const Words&, int, const Row& r, double left, double, double) {
             numbersInside(r, left);
             ASSERT_TRUE(r.label);
             EXPECT_LT(r.label->box.right(), left) << "left of the frame";
             EXPECT_GT(r.label->box.left(), 0) << "on the paper";
         }},
        {"line numbers in the margin", false,
         [](CTxPS& s) {
             s.m_nTimeStampMode = -1;
             s.m_nMarginLineNums = 1;
         },
         [](const Words&, int, const Row& r, double left, double, double) {
             ASSERT_TRUE(r.number && r.text);
             EXPECT_LT(r.number->box.right(), left) << "left of the frame";
             EXPECT_GT(r.text->box.left(), left);
         }},
        {"line numbers and stamps in the margin", true,
         [](CTxPS& s) {
             s.m_nMarginLineNums = 1;
             s.m_nMarginTimeStamps = 1;
         },
         [](const Words&, int, const Row& r, double left, double, double) {
             ASSERT_TRUE(r.label && r.number && r.text);
             EXPECT_GT(r.label->box.left(), 0) << "on the paper";
             EXPECT_LT(r.label->box.right(), r.number->box.left());
             EXPECT_LT(r.number->box.right(), left) << "left of the frame";
             EXPECT_GT(r.text->box.left(), left);
         }},
        {"line numbers in the margin, stamps left", false, [](CTxPS& s) { s.m_nMarginLineNums = 1; },
         [](const Words&, int, const Row& r, double left, double, double) {
             ASSERT_TRUE(r.label && r.number && r.text);
             EXPECT_LT(r.number->box.right(), left) << "left of the frame";
             EXPECT_GT(r.label->box.left(), left) << "inside the frame";
             EXPECT_LT(r.label->box.right(), r.text->box.left());
         }},
        {"line numbers in the margin, stamps right", false,
         [](CTxPS& s) {
             s.m_nMarginLineNums = 1;
             s.m_nTimeStampMode = 1;
         },
         [](const Words&, int, const Row& r, double left, double right, double) {
             ASSERT_TRUE(r.label && r.number && r.text);
             EXPECT_LT(r.number->box.right(), left) << "left of the frame";
             EXPECT_GT(r.label->box.left(), r.text->box.right() + 100) << "in the right column";
             EXPECT_LT(r.label->box.right(), right) << "inside the frame";
         }},
        {"line numbers in the margin, stamps right in the margin", true,
         [](CTxPS& s) {
             s.m_nMarginLineNums = 1;
             s.m_nTimeStampMode = 1;
             s.m_nMarginTimeStamps = 1;
         },
         [](const Words&, int, const Row& r, double left, double right, double paper) {
             ASSERT_TRUE(r.label && r.number && r.text);
             EXPECT_LT(r.number->box.right(), left) << "left of the frame";
             EXPECT_GT(r.label->box.left(), right) << "right of the frame";
             EXPECT_LT(r.label->box.right(), paper) << "on the paper";
         }},
        {"line-number page range", false,
         [](CTxPS& s) {
             s.m_nTimeStampMode = -1;
             s.m_nFirstPageLineNumber = 1;  // from the second page
             s.m_nLastPagesLineNumber = 1;  // to the last page but one
         },
         [](const Words&, int page, const Row& r, double, double, double) {
             ASSERT_TRUE(r.text);
             EXPECT_EQ(r.number != nullptr, page == 1 || page == 2) << "numbered only inside the range";
         }},
        {"labels", false, [](CTxPS&) {},
         [](const Words& words, int page, const Row& r, double, double, double) {
             // The label column is as wide as the longest label: every line's text starts
             // right of the named line's label, on every page.
             const Row named = rowOf(words, page, kNamedLine);
             ASSERT_TRUE(named.label && named.text && r.label && r.text);
             EXPECT_NEAR(r.label->box.right(), named.label->box.right(), 1.5) << "right-aligned labels";
             EXPECT_LT(named.label->box.right(), r.text->box.left());
             EXPECT_NEAR(r.text->box.left(), named.text->box.left(), 0.5);
         }},
    };
    for (const FullSizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        baseline(*full);
        c.apply(*full);
        const Printed printed = print(c.name, false, c.widensMargin);
        EXPECT_EQ(printed.marginQuestions, c.widensMargin ? 1 : 0);
        ASSERT_EQ(printed.pages.size(), static_cast<std::size_t>(kPages));
        for (int page = 0; page < kPages; ++page) {
            SCOPED_TRACE(kPageWords[page]);
            const std::vector<int>& lines = printed.lines[static_cast<std::size_t>(page)];
            ASSERT_GE(lines.size(), 2u) << "the frame's sides";
            for (int line : kCheckedLines) {
                SCOPED_TRACE("line " + std::to_string(line));
                const std::vector<Word>& words = printed.pages[static_cast<std::size_t>(page)];
                c.check(words, page, rowOf(words, page, line), lines.front(), lines.back(), printed.width);
            }
        }
    }
}

// Pages outside the alternate range print in the alternate font at its size; those inside keep
// the full-size font.
TEST_F(TranscriptPrintSetupTest, PagesOutsideTheAlternateRangePrintInTheAlternateFont) {
    baseline(*full);
    full->m_nTimeStampMode = -1;
    full->m_nFullSizedPitch = 13;
    full->m_nAlternatePitch = 8;
    full->m_nStartAlternate = 1;
    full->m_nEndAlternate = 1;
    const Printed printed = print("alternate", false);
    ASSERT_EQ(printed.pages.size(), static_cast<std::size_t>(kPages));
    double heights[kPages] = {};
    for (int page = 0; page < kPages; ++page) {
        const Row row = rowOf(printed.pages[static_cast<std::size_t>(page)], page, 2);
        ASSERT_TRUE(row.text) << kPageWords[page];
        heights[page] = row.text->box.height();
    }
    EXPECT_NEAR(heights[1], heights[2], 0.1);
    for (int page : {0, kPages - 1}) {
        SCOPED_TRACE(kPageWords[page]);
        EXPECT_NEAR(heights[page] / heights[1], 8.0 / 13.0, 0.06) << "the alternate size";
    }
}

// A condensed 2x2 sheet: the four pages across and then down, each with its stamps and line
// numbers left of its text and inside its own column.
TEST_F(TranscriptPrintSetupTest, CondensedTwoByTwoPlacesPagesAcrossThenDownWithTheirColumns) {
    baseline(*condensed);
    condensed->m_nTranscriptColumns = 2;
    condensed->m_nTranscriptRows = 2;
    condensed->m_nPageLayoutOrder = 1;
    const Printed printed = print("condensed", true);
    ASSERT_EQ(printed.pages.size(), 1u);
    const std::vector<Word>& words = printed.pages[0];
    const std::vector<int>& lines = printed.lines[0];
    ASSERT_EQ(lines.size(), 3u) << "the frame's sides and the column line";
    const double middle = lines[1];
    double top[kPages] = {};
    for (int page = 0; page < kPages; ++page) {
        SCOPED_TRACE(kPageWords[page]);
        const bool leftColumn = page % 2 == 0;
        for (int line : kCheckedLines) {
            SCOPED_TRACE("line " + std::to_string(line));
            const Row row = rowOf(words, page, line);
            ASSERT_TRUE(row.text && row.number && row.label);
            EXPECT_LT(row.label->box.right(), row.number->box.left());
            EXPECT_LT(row.number->box.right(), row.text->box.left());
            const double cellLeft = leftColumn ? lines.front() : middle;
            const double cellRight = leftColumn ? middle : lines.back();
            EXPECT_GT(row.label->box.left(), cellLeft);
            EXPECT_LT(row.text->box.right(), cellRight);
            if (line == 1) top[page] = row.text->box.top();
        }
    }
    EXPECT_NEAR(top[0], top[1], 0.5) << "the first two pages share the top row";
    EXPECT_NEAR(top[2], top[3], 0.5);
    EXPECT_GT(top[2], top[0] + 200) << "the last two pages below them";
}

}  // namespace
