/*
 * Drives the wizard's structure page, its list with the tip window, and the section dialog, from
 * an import record's structure items to the rows and texts on screen. The fixture builds records
 * from short entry tables, enters the page in a real wizard sheet, and can generate a small
 * transcript for the tests that need its lines. User actions are played by calling handlers or
 * moving a simulated mouse. Answers to message boxes and dialogs are queued on the driver
 * beforehand, since those run inside the call that opens them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "importlib/readers/WizardUtility.h"
#include "importlib/tests/support/TextTranscriptGen.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "importlib/wizard/pages/TOCEntry.h"
#include "importlib/wizard/pages/TXStructurePage.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/window/InputDriver.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/frame/WindowHelpers.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;
namespace fs = std::filesystem;
using impora::CStructureList;
using impora::CTOCEntry;
using impora::CTXStructurePage;

namespace {

struct Entry {
    const char* name;
    int kind;
    int page, line;
    int deletedAsRead = 0;
};

class StructurePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        dir = testsupport::makeTempDir("txstruct");
        wizard = std::make_unique<impora::CTZTxImportWiz>(nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                                          "Viewer", 1, 0, "", nullptr);
    }
    // A test may already have let go of the wizard, hence the check. The sessions are closed last,
    // after the wizard is gone, because the utility is shared by the whole process and would carry
    // them into the next test.
    void TearDown() override {
        if (wizard) wizard->endDialog(ui::IDCANCEL);
        wizard.reset();
        CWizardUtility::GetWizardUtility()->CloseAllSessions();
    }

    // The first record's aux data with these entries.
    CTXAuxData& recordWith(const std::vector<Entry>& entries) {
        wizard->m_ImportData.emplace_back();
        CTXAuxData& aux = wizard->m_ImportData.front().GetAuxData();
        for (const Entry& e : entries) {
            auto item = std::make_unique<SStructureItem>();
            item->m_strItemName = e.name;
            item->m_wThird = static_cast<std::uint16_t>(e.kind);
            item->m_wFirst = static_cast<std::uint16_t>(e.page);
            item->m_wSecond = static_cast<std::uint16_t>(e.line);
            // Both flags are set together, as for an entry that was already deleted in the input.
            // The second flag is what later tells it from a deletion made by the user.
            item->m_bDeleted = item->m_bDeletedAsRead = e.deletedAsRead;
            // Items keep the order of the table, so a test can use an entry's place in it as the
            // index into m_ppItems.
            aux.m_structItems.Add(std::move(item));
        }
        return aux;
    }
    // The sheet showing the structure page, entered forward.
    CTXStructurePage& show() {
        wizard->RemoveAllPages(true);
        page = std::make_shared<CTXStructurePage>();
        wizard->AddPage(page);
        EXPECT_TRUE(wizard->create());
        wizard->show();
        wizard->setActivePage(page.get());
        ui::processEvents();
        EXPECT_EQ(wizard->activePage(), page.get());
        return *page;
    }
    // The list's visible texts. Deleted entries have no row, so a row number can differ from the
    // item's index.
    std::vector<std::string> rows() {
        std::vector<std::string> texts;
        for (int i = 0; i < page->List().count(); ++i) texts.push_back(page->List().itemText(i));
        return texts;
    }
    bool enabled(int id) { return page->control(id).isEnabled(); }
    // A generated text of three pages numbered from `first`, read through the wizard: the
    // reader's body, which has no trailer yet.
    std::string readText(int first) {
        importtest::TextTranscriptLayout layout;
        layout.firstPage = first;
        const fs::path text = dir / "t.txt";
        importtest::WriteTextTranscript(text, layout);
        CTxImportData r;
        r.m_sInputFile = text.string();
        // The record is in the wizard just for the read and is removed again, so the list of
        // records is as it was before.
        wizard->m_ImportData.push_back(r);
        // Must agree with the first page that was written into the text.
        wizard->m_nFirstPage = first;
        wizard->m_nLinesPerPage = 25;
        bool notify = true;
        EXPECT_EQ(wizard->ReadOneTranscript(wizard->m_ImportData.back(), notify, false), 1);
        wizard->m_ImportData.pop_back();
        // This is the path of the body file, not its text.
        return wizard->m_strRawTranscript;
    }
    // A finished transcript of three pages numbered from `first`.
    std::string container(int first) {
        readText(first);
        const std::string path = (dir / "t.ptx").string();
        CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
        CTXAuxData aux;
        // Makes the finished file out of the body that readText() has just left in the wizard, so
        // the two calls have to come in this order.
        EXPECT_TRUE(raw.FinalizeTranscript(wizard->m_strRawTranscript.c_str(), path.c_str(), {}, aux));
        return path;
    }

    fs::path dir;
    std::unique_ptr<impora::CTZTxImportWiz> wizard;
    std::shared_ptr<CTXStructurePage> page;
    ui::TestDriver driver;
};

}  // namespace

TEST_F(StructurePageTest, DeleteAndRestoreAllFollowTheSelectionAndTheFlagsAsRead) {
    using P = CTXStructurePage;
    CTXAuxData& aux = recordWith({{"SMITH", 1, 0, 3},
                                  {"Direct by Ms. Lee", 2, 0, 9},
                                  {"Gone when read", 3, 1, 1, 1},
                                  {"MORNING SESSION", 3, 1, 4},
                                  {"Other entry", 6, 2, 2}});
    show();
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"SMITH", "Direct by Ms. Lee", "MORNING SESSION", "Other entry"}));
    EXPECT_TRUE(enabled(P::kIdRestoreAll));  // one entry was deleted as read
    EXPECT_FALSE(enabled(P::kIdDelete));
    EXPECT_FALSE(enabled(P::kIdProperties));

    // The last row: removed at once, the new last row selected.
    page->List().setCurSel(3);
    // The selection was set from code, so the buttons are brought up to date by hand.
    page->UpdateButtons();
    EXPECT_TRUE(enabled(P::kIdDelete));
    page->OnDelete();
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(page->List().curSel(), 2);
    // Row 3 is item 4, because item 2 was deleted as read and has no row.
    EXPECT_EQ(aux.m_structItems.m_ppItems[4]->m_bDeleted, 1);
    EXPECT_TRUE(driver.messageBoxes().empty());

    // A witness asks first; No keeps it.
    page->List().setCurSel(0);
    driver.answerNextMessageBox(ui::IDNO);
    page->OnDelete();
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes().back().text, "Are you sure you want to remove this witness?");
    EXPECT_EQ(rows().size(), 3u);
    driver.answerNextMessageBox(ui::IDYES);
    page->OnDelete();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Direct by Ms. Lee", "MORNING SESSION"}));
    // After the removal of row 0 the selection keeps its index and so falls on the row that moved
    // up.
    EXPECT_EQ(page->List().curSel(), 0);

    // Restore All brings back the user's deletions, not the one deleted as read.
    page->OnRestoreAll();
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"SMITH", "Direct by Ms. Lee", "MORNING SESSION", "Other entry"}));
    // The button goes off once the user's deletions are undone, even though item 2 is still marked
    // deleted.
    EXPECT_FALSE(enabled(P::kIdRestoreAll));
    EXPECT_EQ(aux.m_structItems.m_ppItems[2]->m_bDeleted, 1);

    // Deleting rows down to none leaves no selection and the buttons off.
    for (int i = 0; i < 4; ++i) {
        page->List().setCurSel(0);
        // An answer is queued in each round, whether or not that row asks.
        driver.answerNextMessageBox(ui::IDYES);
        page->OnDelete();
    }
    EXPECT_EQ(page->List().count(), 0);
    EXPECT_EQ(page->List().curSel(), -1);
    EXPECT_FALSE(enabled(P::kIdDelete));
    EXPECT_FALSE(enabled(P::kIdProperties));
    // The edits are the record's: the import hands them on.
    EXPECT_EQ(page->AuxData().get(), &wizard->m_ImportData.front().GetAuxData());
}

TEST_F(StructurePageTest, NoEntriesSayWhyAndHideRestoreAll) {
    recordWith({});
    show();
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes().back().text, "No transcript sections were found in this transcript.");
    // With no entries the button is hidden, not just disabled.
    EXPECT_FALSE(page->control(CTXStructurePage::kIdRestoreAll).isVisible());
    EXPECT_EQ(page->List().count(), 0);
}

TEST_F(StructurePageTest, RowsShowTheKindsPictureExaminationsIndented) {
    recordWith({{"Witness", 1, 0, 1}, {"Exam", 2, 0, 2}, {"Heading", 3, 0, 3}, {"Other", 6, 0, 4}});
    show();
    CStructureList& list = page->List();
    const int h = list.itemHeight();
    EXPECT_GE(h, 14);
    const gfx::Image shot = list.grab();
    // The pictures' centres: a witness at x 2, an examination 18 pixels further right.
    const auto centre = [&](int row, int indent) { return shot.pixel(indent + 2 + 7, row * h + 1 + 5); };
    EXPECT_EQ(centre(0, 0), gfx::rgb(0, 0, 192));
    EXPECT_EQ(centre(1, 18), gfx::rgb(0, 128, 0));
    // Nothing of the picture may be at the place it would have without the indent.
    EXPECT_NE(centre(1, 0), gfx::rgb(0, 128, 0));
    // Kinds 3 and 6 share the picture of any other kind.
    EXPECT_EQ(centre(2, 0), gfx::rgb(96, 96, 96));
    EXPECT_EQ(centre(3, 0), gfx::rgb(96, 96, 96));
    // The purple key is never drawn.
    EXPECT_NE(shot.pixel(2 + 1, h + 1), gfx::rgb(128, 0, 128));
    EXPECT_GT(list.horizontalExtent(), 18 + 20);
}

TEST_F(StructurePageTest, TipShowsNineLinesAcrossThePageEdgeAndStaysInTheWorkArea) {
    // Made before the record is added, because reading the text passes through the wizard's list
    // of records.
    const std::string path = container(12);
    recordWith({{"JONES", 1, 1, 2}});
    show();
    // Wizard and list are both pointed at the finished file, so that the tip has lines to read.
    wizard->m_strRawTranscript = path;
    page->List().SetTranscriptPath(path);
    // The mouse on the first row asks for the tip there.
    const gfx::Point onRow = page->List().clientToScreen({30, 3});
    // Takes screen coordinates, so the point inside the row is converted first.
    page->List().OnTipRequest(onRow.x, onRow.y);
    ASSERT_NE(page->List().Tip(), nullptr);
    ASSERT_TRUE(page->List().Tip()->IsTipShown());
    const std::vector<CStructureList::TipLine> lines = page->List().ContextLines();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_NE(lines[4].text.find("Page 13 line 2 "), std::string::npos);
    EXPECT_TRUE(lines[4].bold);
    EXPECT_FALSE(lines[5].bold);
    EXPECT_NE(lines[0].text.find("Page 12"), std::string::npos);  // from the page before
    EXPECT_NE(lines[8].text.find("Page 13 line 6 "), std::string::npos);

    // A tip past the work area's right and bottom edges moves inside it.
    gfx::Rect work;
    GetWorkAreaRect(work);
    ui::Window tip;
    // 200 by 100 pixels, with 150 of them past the right edge and 60 past the bottom.
    ASSERT_TRUE(tip.create(ui::WindowKind::Popup,
                           {work.right - 50, work.bottom - 40, work.right + 150, work.bottom + 60}));
    page->List().PlaceTip(tip);
    const gfx::Rect placed = tip.windowRect();
    EXPECT_LE(placed.right, work.right);
    // The tip is moved, not shrunk, and ends 2 pixels above the bottom of the work area.
    EXPECT_EQ(placed.bottom, work.bottom - 2);
    EXPECT_EQ(placed.width(), 200);
    EXPECT_EQ(placed.height(), 100);
}

TEST_F(StructurePageTest, SectionDialogOffersTheKindsShowsThePlaceAndStoresOnOkOnly) {
    const std::string path = container(12);
    std::string title = "Cross by Mr. Hale", meta = "Hale";
    std::uint16_t kind = 2;
    int document = 7;
    std::int16_t action = 4;
    SPubExhibItems none;
    const CTranscriptRange place(CTranscriptPoint(0, 5, 0), CTranscriptPoint(0, 5, 255));

    std::vector<std::string> kinds;
    // Runs while doModal() is open and stands in for the user; what it returns is the dialog's
    // result.
    driver.onNextDialog([&](ui::Dialog& d) {
        const ui::ComboBox list = d.item<ui::ComboBox>(CTOCEntry::kIdKind);
        for (int i = 0; i < list.count(); ++i) kinds.push_back(list.itemText(i));
        // Kind 2 is the second entry of the list, at index 1.
        EXPECT_EQ(list.itemText(list.curSel()), "Examination");
        EXPECT_EQ(d.item<ui::ComboBox>(CTOCEntry::kIdAction)
                      .itemText(d.item<ui::ComboBox>(CTOCEntry::kIdAction).curSel()),
                  "Refused");
        EXPECT_EQ(d.control(CTOCEntry::kIdPlace).text(), "Page 12 Line 5");
        EXPECT_EQ(d.control(CTOCEntry::kIdName).text(), "Hale.ptx");
        // An examination has a second text but no action, so one box is enabled and the other
        // isn't, although an action was passed in.
        EXPECT_TRUE(d.control(CTOCEntry::kIdMeta).isEnabled());
        EXPECT_FALSE(d.control(CTOCEntry::kIdAction).isEnabled());
        // Typed and then cancelled: the caller's strings and numbers, passed by pointer, must keep
        // their values.
        d.setItemText(CTOCEntry::kIdTitle, "Changed but cancelled");
        return ui::IDCANCEL;
    });
    {
        CTOCEntry dlg(&title, &meta, place, &kind, &document, &action, &none, path, "Hale.ptx", nullptr,
                      false, false);
        EXPECT_EQ(dlg.doModal(), ui::IDCANCEL);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"Witness", "Examination", "Heading", "Objection", "Other"}));
    EXPECT_EQ(title, "Cross by Mr. Hale");
    EXPECT_EQ(action, 4);

    // OK: a heading whose title is cut at 254 characters; action and document become 0. A
    // heading has no second text.
    driver.onNextDialog([&](ui::Dialog& d) {
        ui::ComboBox list = d.item<ui::ComboBox>(CTOCEntry::kIdKind);
        list.setCurSel(2);
        // Selecting from code is followed by the rule that turns boxes on and off for the chosen
        // kind.
        static_cast<CTOCEntry&>(d).ApplyKindRule();
        EXPECT_FALSE(d.control(CTOCEntry::kIdMeta).isEnabled());
        d.setItemText(CTOCEntry::kIdTitle, std::string(300, 'x'));
        // Sends the OK command first, which stores the values through the caller's pointers.
        d.routeCommand(ui::IDOK);
        return ui::IDOK;
    });
    {
        CTOCEntry dlg(&title, &meta, place, &kind, &document, &action, &none, path, "Hale.ptx", nullptr,
                      false, false);
        EXPECT_EQ(dlg.doModal(), ui::IDOK);
    }
    EXPECT_EQ(title, std::string(254, 'x'));
    // List index 2 is stored as kind 3.
    EXPECT_EQ(kind, 3);
    // A heading carries neither an action nor a document, so the 4 and the 7 passed in are
    // replaced.
    EXPECT_EQ(action, 0);
    EXPECT_EQ(document, 0);

    // With exhibits the kind is offered; an entry without an action shows "Reserved".
    SPubExhibItems exhibits;
    exhibits.m_items.push_back({"Exhibit 1", 0, 1});
    // The handler appends, so the names from the first dialog are removed.
    kinds.clear();
    driver.onNextDialog([&](ui::Dialog& d) {
        const ui::ComboBox list = d.item<ui::ComboBox>(CTOCEntry::kIdKind);
        for (int i = 0; i < list.count(); ++i) kinds.push_back(list.itemText(i));
        // The OK above left the action at 0, so this check depends on the earlier part of the
        // test.
        EXPECT_EQ(d.item<ui::ComboBox>(CTOCEntry::kIdAction).curSel(), 2);
        return ui::IDCANCEL;
    });
    {
        // The second text may be null.
        CTOCEntry dlg(&title, nullptr, place, &kind, &document, &action, &exhibits, path, "", nullptr, false,
                      false);
        dlg.doModal();
    }
    EXPECT_EQ(kinds.size(), 6u);
    // "Exhibit" goes in before "Objection", so the kinds after it have a different list index
    // depending on whether there are exhibits.
    EXPECT_EQ(kinds[3], "Exhibit");
}

TEST_F(StructurePageTest, PropertiesEditTheEntryAndShowItsNewTitleInPlace) {
    recordWith({{"SMITH", 1, 0, 3}, {"Direct", 2, 0, 9}, {"Recess", 3, 1, 1}});
    show();
    page->List().setCurSel(1);
    driver.onNextDialog([](ui::Dialog& d) {
        d.setItemText(CTOCEntry::kIdTitle, "Direct by Ms. Lee");
        d.routeCommand(ui::IDOK);
        return ui::IDOK;
    });
    page->OnProperties();
    // The row's text changes without a rebuild of the order, and the row stays selected.
    EXPECT_EQ(rows(), (std::vector<std::string>{"SMITH", "Direct by Ms. Lee", "Recess"}));
    EXPECT_EQ(page->List().curSel(), 1);
    EXPECT_EQ(wizard->m_ImportData.front().GetAuxData().m_structItems.m_ppItems[1]->m_strItemName,
              "Direct by Ms. Lee");
    // New is not offered: it only logs.
    EXPECT_FALSE(page->control(CTXStructurePage::kIdNew).isVisible());
}

TEST_F(StructurePageTest, TheMainWizardsPagesComeInOrderWithTheStructurePageOnlyWhenSectionsAreSearched) {
    using impora::CPageTypes;
    const auto order = [&] {
        std::vector<int> ids;
        for (int i = 0; i < wizard->pageCount(); ++i)
            ids.push_back(dynamic_cast<impora::CTXWizPage&>(*wizard->page(i)).GetPageId());
        return ids;
    };
    wizard->ReplacePages(nullptr);
    const std::vector<int> without{
        CPageTypes::eOpenPage,      CPageTypes::eLayoutPage, CPageTypes::eAdvancedPage1,
        CPageTypes::eAdvancedPage2, CPageTypes::eLengthPage, CPageTypes::eRepaginatePage,
        CPageTypes::eLengthPage2,   CPageTypes::ePropsPage,  CPageTypes::eSummaryPage};
    EXPECT_EQ(order(), without);
    wizard->SetStructure(true);
    // The pages are built by this call, so the structure setting has to be made before it.
    wizard->ReplacePages(nullptr);
    std::vector<int> with = without;
    // Index 5 lies after the first length page and before the repaginate page.
    with.insert(with.begin() + 5, CPageTypes::eStructurePage);
    EXPECT_EQ(order(), with);
}

TEST_F(StructurePageTest, TheMouseOverARowTakesTheCaptureAndARestShowsTheTipUntilItLeaves) {
    recordWith({{"SMITH", 1, 0, 3}, {"Direct", 2, 0, 9}});
    show();
    CStructureList& list = page->List();
    list.itemHeight();  // the first measurement makes the tip object
    ASSERT_NE(list.Tip(), nullptr);
    ui::InputDriver input;
    // The point is 3 pixels into the second row.
    input.moveTo(list, {30, list.itemHeight() + 3});
    // While the list has the capture it still gets mouse moves outside its window, and that is how
    // it learns that the mouse has left.
    EXPECT_TRUE(list.hasCapture());
    // Fires the rest timer directly instead of waiting for it.
    list.fireTimer(CTipUI::kRestTimer);
    ASSERT_TRUE(list.Tip()->IsTipShown());
    // The tip lies right of the row, with the kind's title even without an open transcript.
    const gfx::Rect row = list.itemRect(1);
    EXPECT_EQ(list.Tip()->TipWindow()->windowRect().left, list.clientToScreen({row.right, row.top}).x + 2);
    // Leaving the list hides the tip and gives the capture back.
    input.moveTo(list, {30, list.clientRect().bottom + 40});
    EXPECT_FALSE(list.Tip()->IsTipShown());
    EXPECT_FALSE(list.hasCapture());
}

TEST_F(StructurePageTest, ATextInputsTipsAndSectionDialogReadAFinishedCopyKeptWhileThePageShows) {
    const std::string body = readText(12);
    ASSERT_FALSE(body.empty());
    recordWith({{"SMITH", 1, 0, 3}, {"Direct by Ms. Lee", 2, 1, 2}, {"Recess", 3, 2, 20}});
    show();
    const std::string copy = page->TranscriptPath();
    // On entry the page finished the body into a file of its own, which the tips and the dialog
    // can open.
    ASSERT_NE(copy, body);
    ASSERT_TRUE(fs::exists(copy));
    CStructureList& list = page->List();
    const int h = list.itemHeight();

    struct Case {
        int row;
        const char* entryLine;  // the bold middle line
        const char* firstLine;
        const char* lastLine;
        const char* place;
    };
    const Case cases[] = {
        {1, "Page 13 line 2 ", "Page 12", "Page 13 line 6 ", "Page 13 Line 2"},
        {2, "Page 14 line 20 ", "Page 14 line 16 ", "Page 14 line 24 ", "Page 14 Line 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const gfx::Point onRow = list.clientToScreen({30, c.row * h + 3});
        list.OnTipRequest(onRow.x, onRow.y);
        ASSERT_TRUE(list.Tip() != nullptr && list.Tip()->IsTipShown());
        const std::vector<CStructureList::TipLine> lines = list.ContextLines();
        ASSERT_EQ(lines.size(), 9u);
        EXPECT_NE(lines[4].text.find(c.entryLine), std::string::npos) << lines[4].text;
        EXPECT_TRUE(lines[4].bold);
        EXPECT_FALSE(lines[3].bold);
        EXPECT_NE(lines[0].text.find(c.firstLine), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[8].text.find(c.lastLine), std::string::npos) << lines[8].text;
        // Hidden before the dialog opens, so that the next case starts without a tip.
        list.Tip()->HideTip();

        std::string place;
        driver.onNextDialog([&](ui::Dialog& d) {
            place = d.control(CTOCEntry::kIdPlace).text();
            // Cancelling keeps the record unchanged for the next case.
            return ui::IDCANCEL;
        });
        list.setCurSel(c.row);
        page->OnProperties();
        EXPECT_EQ(place, c.place);
        // The same copy serves every tip and dialog while the page shows.
        EXPECT_EQ(page->TranscriptPath(), copy);
    }

    // Leaving either way deletes the copy (never the body); entering again makes a new one,
    // which the wizard's end deletes.
    EXPECT_TRUE(page->OnNextExit());
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(body));
    // Entry and exit are called directly, without moving the sheet to another page.
    page->OnNextEntry();
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_TRUE(page->OnBackExit());
    EXPECT_FALSE(fs::exists(copy));
    page->OnNextEntry();
    ASSERT_TRUE(fs::exists(copy));
    wizard->endDialog(ui::IDCANCEL);
    wizard.reset();
    // The fixture holds the page as well as the wizard does, so both are let go before the file is
    // checked.
    page.reset();
    EXPECT_FALSE(fs::exists(copy));
}
