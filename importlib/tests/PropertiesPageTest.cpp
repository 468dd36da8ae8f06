/*
 * Drives the properties page inside a real wizard sheet, from the aux data that fills its controls
 * to the values it stores back on leaving. The fixture gives the wizard one import record. A test
 * prepares that record, calls show() to enter the page over it, works the controls, and then reads
 * the controls, the message boxes or the record. Changes to the aux data have to come before
 * show(), because the page takes them in on entry.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "importlib/api/PtfData.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "importlib/wizard/pages/TzTxPropsPage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/DateEdit.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;
using P = impora::CTzTxPropertiesPage;

namespace {

// Fixed names for the page's lists. Two keys hold a whole name, one with commas and one with
// spaces, so that both ways of splitting have something to work on, and "smith" and "Smith" differ
// in case alone.
struct NameCache : ICharacterCache {
    std::map<std::string, long> GetWitnessLastNames() override {
        return {{"Doe, John, Jr.", 1}, {"smith", 2}};
    }
    std::map<std::string, long> GetWitnessFirstNames() override { return {{"John Q Public", 3}}; }
    std::map<std::string, long> GetAttorneyFirstNames() override { return {{"Ann", 4}}; }
    std::map<std::string, long> GetAttorneyLastNames() override { return {{"Smith", 5}}; }
    void LogLine(const char*) override {}
};

class PropertiesPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        wizard = std::make_unique<impora::CTZTxImportWiz>(nullptr, nullptr, nullptr, &cache, nullptr, 0,
                                                          "Viewer", 1, 0, "", nullptr);
        // The file name without its extension, "Jones Deposition", is the title expected where the
        // aux data has just "Transcript".
        wizard->m_strInputFile = "/cases/Jones Deposition.txt";
        wizard->m_nImportFileType = 5;
        wizard->m_ImportData.emplace_back();
    }
    void TearDown() override { wizard->endDialog(ui::IDCANCEL); }
    CTXAuxData& aux() { return wizard->m_ImportData.front().GetAuxData(); }
    // The sheet showing the page, entered forward over the aux data as it is now.
    P& show() {
        // Each call builds a new page, so state such as m_bTitleTyped doesn't carry over from an
        // earlier entry.
        wizard->RemoveAllPages(true);
        page = std::make_shared<P>(&cache, nullptr, 0, false, 0, comments);
        wizard->AddPage(page);
        EXPECT_TRUE(wizard->create());
        wizard->show();
        wizard->setActivePage(page.get());
        ui::processEvents();
        return *page;
    }
    std::string text(int id) { return page->control(id).text(); }
    // Selects an entry and then sends the selection-change command itself, so that the page's
    // handler runs as it does for a user's choice.
    void choose(int id, int index) {
        page->item<ui::ComboBox>(id).setCurSel(index);
        page->routeCommand(id, ui::notify::kSelChange);
    }

    // Declared before the wizard and the page, which are given its address, so it is destroyed
    // after them.
    NameCache cache;
    bool comments = false;
    std::unique_ptr<impora::CTZTxImportWiz> wizard;
    std::shared_ptr<P> page;
    ui::TestDriver driver;
};

}  // namespace

TEST_F(PropertiesPageTest, FillingTakesTitleAndNamesFromTheAuxData) {
    struct Case {
        const char* title;
        const char* last;
        const char* first;
        const char *wantLast, *wantFirst, *wantTitle;
    };
    // The match with "Transcript" is case-sensitive, so "TRANSCRIPT" stays the title and, having
    // no comma, gives no names. A last name already present stops the split, so "Roe, Ann" leaves
    // "Kept" alone and the first name empty.
    const Case cases[] = {
        // "Transcript" exactly is replaced by the input's title, which then gives the last name.
        {"Transcript", "", "", "Jones Deposition", "", "Jones Deposition"},
        {"TRANSCRIPT", "", "", "", "", "TRANSCRIPT"},
        // A last name, a comma and a first name fill both boxes.
        {"Doe, John", "", "", "Doe", "John", "Doe, John"},
        {"Roe, Ann", "Kept", "", "Kept", "", "Roe, Ann"},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        aux().m_strTxTitle = c.title;
        aux().m_strWitnessLast = c.last;
        aux().m_strWitnessFirst = c.first;
        show();
        EXPECT_EQ(text(P::kIdLastName), c.wantLast);
        EXPECT_EQ(text(P::kIdFirstName), c.wantFirst);
        EXPECT_EQ(text(P::kIdTitle), c.wantTitle);
        // Ends this sheet so that the next case can create it again over its own aux data.
        wizard->endDialog(ui::IDCANCEL);
    }
}

TEST_F(PropertiesPageTest, TitleIsComposedUntilTypedAndTypeChoosesTheNameBoxes) {
    aux().m_strWitnessLast = "Lee";
    aux().m_strWitnessFirst = "Ann";
    aux().m_strVolume = "3";
    aux().m_dwTxType = 1;
    aux().m_strTxTitle.clear();
    show();
    EXPECT_EQ(text(P::kIdTitle), "Lee, Ann - Vol. 3");
    EXPECT_GT(ui::DateEdit(page->control(P::kIdDate)).date().year, 2000);  // today for no date
    // Court Transcript: no name boxes, the title from the volume alone.
    choose(P::kIdType, 2);
    EXPECT_EQ(text(P::kIdTitle), "Vol. 3");
    for (const int id : {P::kIdLastName, P::kIdFirstName, P::kIdAttorney})
        EXPECT_FALSE(page->control(id).isEnabled());
    choose(P::kIdType, 1);  // Expert
    EXPECT_TRUE(page->control(P::kIdLastName).isEnabled());
    // A typed title stays until it is emptied and left.
    page->control(P::kIdTitle).typeText("X");
    // Once this flag is set, a change of volume no longer rebuilds the title.
    EXPECT_TRUE(page->m_bTitleTyped);
    page->control(P::kIdVolume).setText("4");
    EXPECT_NE(text(P::kIdTitle), "Lee, Ann - Vol. 4");
    page->control(P::kIdTitle).setText("");
    // The title is rebuilt when the focus leaves an empty box, and it takes the values of that
    // moment, so the volume is now 4 and not the 3 it began with.
    page->routeCommand(P::kIdTitle, ui::notify::kEditKillFocus);
    EXPECT_EQ(text(P::kIdTitle), "Lee, Ann - Vol. 4");
}

TEST_F(PropertiesPageTest, ChosenNamesAreSplitIntoTheEmptyBox) {
    show();
    page->control(P::kIdLastName).setText("");
    page->control(P::kIdFirstName).setText("");
    // The first-name list: "Ann", "John Q Public" (sorted without case).
    ui::ComboBox first = page->item<ui::ComboBox>(P::kIdFirstName);
    // One name comes from the witnesses and one from the attorneys: the list joins both first-name
    // maps.
    ASSERT_EQ(first.count(), 2);
    first.setCurSel(1);
    // False means the name was chosen in the first-name box. There the last space divides it, so
    // "John Q Public" gives "John Q" and "Public".
    page->SplitName(false);
    EXPECT_EQ(text(P::kIdFirstName), "John Q");
    EXPECT_EQ(text(P::kIdLastName), "Public");

    // From the last-name box with an empty first name: pieces after the first joined by commas.
    page->control(P::kIdLastName).setText("");
    page->control(P::kIdFirstName).setText("");
    ui::ComboBox last = page->item<ui::ComboBox>(P::kIdLastName);
    ASSERT_EQ(last.count(), 3);  // "Doe, John, Jr.", "smith", "Smith": duplicates kept
    last.setCurSel(0);
    // True means the last-name box, where the first comma divides the name.
    page->SplitName(true);
    EXPECT_EQ(text(P::kIdLastName), "Doe");
    EXPECT_EQ(text(P::kIdFirstName), "John, Jr.");
    // A first name already there is kept.
    page->control(P::kIdFirstName).setText("Jack");
    last.setCurSel(0);
    page->SplitName(true);
    EXPECT_EQ(text(P::kIdFirstName), "Jack");
    // The attorney list takes in all four maps: 2 + 1 + 1 + 1.
    EXPECT_EQ(page->item<ui::ComboBox>(P::kIdAttorney).count(), 5);
}

TEST_F(PropertiesPageTest, ASignedTranscriptBecomesADraftOnlyWhenTheUserSaysYes) {
    aux().m_dwStatus = CTXAuxData::kStatusSigned;
    aux().m_strWitnessLast = "Lee";
    show();
    EXPECT_EQ(page->item<ui::ComboBox>(P::kIdStatus).curSel(), 1);
    // The answer is queued first because the box opens and closes inside choose().
    driver.answerNextMessageBox(ui::IDNO);
    choose(P::kIdStatus, 0);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text,
              "This is an electronically signed transcript. Are you sure you want to make it a draft?");
    // Entry 1 is the signed status. After No the page puts the selection back, although the user
    // had already moved it to 0.
    EXPECT_EQ(page->item<ui::ComboBox>(P::kIdStatus).curSel(), 1);
    driver.answerNextMessageBox(ui::IDYES);
    choose(P::kIdStatus, 0);
    EXPECT_EQ(page->item<ui::ComboBox>(P::kIdStatus).curSel(), 0);
}

TEST_F(PropertiesPageTest, LeavingChecksThenStoresIntoTheAuxDataAndTheNamedRecord) {
    aux().m_strWitnessLast = "Lee";
    aux().m_dwStatus = 0x200;  // for the defendant
    show();
    page->control(P::kIdLastName).setText("");
    // The checks run before anything is stored, and a failed one keeps the user on the page. The
    // last name is checked before the title.
    EXPECT_FALSE(page->OnNextExit());
    EXPECT_EQ(driver.messageBoxes().back().text, "Please enter a witness last name.");
    // With this type the name check is passed over, so the empty title is the next thing to stop
    // the exit.
    choose(P::kIdType, 3);  // Other: no name needed
    page->control(P::kIdTitle).setText("");
    EXPECT_FALSE(page->OnNextExit());
    EXPECT_EQ(driver.messageBoxes().back().text, "Please enter a name for this transcript.");

    choose(P::kIdType, 1);  // Expert
    page->control(P::kIdLastName).setText("Lee");
    page->control(P::kIdFirstName).setText("Ann");
    page->control(P::kIdTitle).setText(std::string(300, 't'));
    page->control(P::kIdAttorney).setText("Smith");
    choose(P::kIdFor, 0);
    choose(P::kIdStatus, 0);
    ASSERT_TRUE(ui::DateEdit(page->control(P::kIdDate)).setDate({2024, 3, 9}));
    ASSERT_TRUE(page->OnNextExit());
    const CTXAuxData& a = aux();
    // The stored type is not the list index: entry 1 is stored as 3.
    EXPECT_EQ(a.m_dwTxType, 3u);
    EXPECT_EQ(a.m_strTxTitle.size(), 127u);  // the box's limit
    EXPECT_EQ(a.m_strWitness, "Lee, Ann");
    EXPECT_EQ(a.m_strInterviewer, "Smith");
    // The mask picks out the three bits of interest. Bit 0x200 was set on entry, so storing has to
    // clear the old side as well as set the new one.
    EXPECT_EQ(a.m_dwStatus & 0x301u, 0x101u);  // plaintiff, draft; defendant cleared
    // The year is in the high word, the month in the next byte and the day in the lowest, here
    // 0x07E80309.
    EXPECT_EQ(a.m_dwTxDate, 2024u * 65536 + 3 * 256 + 9);
    EXPECT_EQ(a.m_wTxCode, 0xFFFF);
    EXPECT_EQ(wizard->m_ImportData.front().m_sTitle, a.m_strTxTitle);

    // A package input names its second record.
    wizard->m_nImportFileType = 0;
    wizard->m_ImportData.emplace_back();
    wizard->m_ImportData[1].m_pAuxData = wizard->m_ImportData[0].m_pAuxData;
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_EQ(wizard->m_ImportData[1].m_sTitle, a.m_strTxTitle);
}

TEST_F(PropertiesPageTest, LongDocumentNotesAreCutAtTheBufferNotDropped) {
    CTxImportData& record = wizard->m_ImportData.front();
    record.m_pPtfData = new CPtfData();
    for (const int size : {2000, 2000, 1000})
        record.m_pPtfData->m_DocLevelNotes.emplace_back(std::string(static_cast<std::size_t>(size), 'n'), "",
                                                        0.0, 1, 0.0, 1);
    record.m_pPtfData->m_DocLevelNotes[1].m_sText[0] = 'S';
    const std::string notes = P::JoinNotes(record);
    // The notes add up to 5000 characters. The first gives 2000 and the second 1999 of its 2000;
    // the third is lost entirely.
    ASSERT_EQ(notes.size(), 3999u);
    // The second note starts right at 2000, so no separator is put between notes.
    EXPECT_EQ(notes[2000], 'S');
    // Notes that fit are joined whole.
    record.m_pPtfData->m_DocLevelNotes.pop_back();
    record.m_pPtfData->m_DocLevelNotes[1].m_sText.resize(10);
    EXPECT_EQ(P::JoinNotes(record).size(), 2010u);

    // With comments the page shows them when the aux notes are empty.
    comments = true;
    aux().m_strWitnessLast = "Lee";
    show();
    EXPECT_EQ(text(P::kIdNotes).size(), 2010u);
    EXPECT_EQ(text(P::kIdNotesLabel), "Comment:");
    ASSERT_TRUE(page->OnNextExit());
    // The joined notes were shown from the import record, and leaving the page copies them into
    // the aux data.
    EXPECT_EQ(aux().m_strDocLevelNote.size(), 2010u);
}
