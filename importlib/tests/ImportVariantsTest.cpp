/*
 * Checks three product variants of the transcript import wizard, and then single pages of the
 * transcript manager's one, on real windows that a TestDriver answers. A test fills the wizard's
 * m_ImportData, calls ReplacePages to build the pages, then create and processEvents to show them,
 * and afterwards reads the page's controls, the fake host's records and the logged progress calls.
 * The theme manager and the settings root are shared by the whole process: constructing a wizard
 * sets the root, and its end destroys the manager. A wizard built after another has ended
 * therefore needs a manager fetched anew, and the fixture resets both between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/process/Progress.h"
#include "foundation/settings/KvoSettings.h"
#include "importlib/wizard/ImportDialogs.h"
#include "importlib/wizard/designations/DesignationsWiz.h"
#include "importlib/wizard/variants/QXMMultiSummaryPage.h"
#include "importlib/wizard/variants/TXSCXSavePage.h"
#include "importlib/wizard/variants/ThemePage.h"
#include "importlib/wizard/variants/VariantOpenPages.h"
#include "importlib/wizard/variants/VariantWizards.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ThemeVX.h"
#include "shell/kit/controls/SignatureWarningDlg.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/tests/support/ContainerBuilder.h"
#include "wizardlib/tests/LabelFit.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;
using impora::CPageTypes;

namespace {

// A progress that records what it was told and answers "cancelled" from a given step on.
struct RecordingProgress : uicore::IProgress {
    // Kept in order of arrival, because tests look entries up by index. Create, Hide, Step and
    // SetPos add nothing, so they do not shift the indexes.
    std::vector<std::string> calls;
    int cancelAtStep = 0;  // 0: never
    // Stays 0 while cancelAtStep is 0, since the short circuit in Step then skips the increment.
    int steps = 0;
    void Create() override {}
    void Show() override { calls.push_back("show"); }
    void Hide() override {}
    void Begin(const char* caption, int range) override {
        calls.push_back(std::string("begin ") + caption + " " + std::to_string(range));
    }
    // With cancelAtStep 3 the answers are true, true, false: steps becomes 1, 2, 3, and 3 < 3
    // fails. Later calls stay false until steps is reset.
    bool Step(int) override { return cancelAtStep == 0 || ++steps < cancelAtStep; }
    bool SetPos(int) override { return true; }
    void SetMessage(const char* text) override { calls.push_back(std::string("message ") + text); }
    void SetDetail(const char* text) override { calls.push_back(std::string("detail ") + text); }
};

// A host that reads aux data with its own theme manager, as the transcript manager does.
struct ThemeHost : ITxWizardCallbacks {
    // Not owned, and dereferenced by AuxDataReader, so it has to point at a living manager before
    // a wizard reads through this host.
    CThemeManager* themes = nullptr;
    // Null unless a test sets it; GetProgress passes it on as it is.
    RecordingProgress* progress = nullptr;
    // A copy taken when the import finishes, in the order of the wizard's records, so a test can
    // compare it by index with its inputs.
    std::vector<CTxImportData> received;
    std::vector<std::string> auxReads;
    bool ConfirmUpdate(plat::ui::Window*, const char*, CTXAuxData*) override { return true; }
    int ImportFinished(plat::ui::Window*, std::vector<CTxImportData>& records) override {
        received = records;
        return 1;
    }
    int UpdateFinished(plat::ui::Window*, std::vector<CTxImportData>&) override { return 1; }
    int ValidateTranscript(plat::ui::Window*, CTxImportData&) override { return 0; }
    int AuxDataReader(plat::ui::Window*, const char* path, const char* password, CTXAuxData& aux) override {
        // Logged before the read, so an attempt that fails is counted as well.
        auxReads.push_back(path);
        return txtest::readAuxData(path, password, *themes, aux);
    }
    int EditTheme(plat::ui::Window*, CThemeVX*&) override { return 0; }
    uicore::IProgress* GetProgress() override { return progress; }
};

// A transcript container of two one-line pages whose aux data names a theme (none: the
// built-in one).
std::string writeContainer(const fs::path& dir, const std::string& name, const std::string& themeName = {},
                           const std::string& themeGuid = {}) {
    CTXAuxData aux;
    const std::string ptx =
        txtest::writeTwoLineTranscript(dir, name, *CThemeManager::GetThemeMgr(0), aux, themeName, themeGuid);
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // After a failed write the caller goes on with the empty path.
    EXPECT_FALSE(ptx.empty());
    return ptx;
}

// Treats the path as text only, so the file need not exist: "/in/Smith Depo.ptx" gives the file
// name "Smith Depo.ptx". The other fields keep their defaults.
CTxImportData recordOf(const std::string& path) {
    CTxImportData record;
    record.m_sInputFile = path;
    record.m_sFileName = fs::path(path).filename().string();
    return record;
}

// The transcript manager's wizard with the pages a test names.
class ScxMgrPages : public impora::CScxMgrTxImportWiz {
public:
    ScxMgrPages(ITxWizardCallbacks* host, CThemeManager* themes)
        : CScxMgrTxImportWiz(nullptr, host, "/saved/here", 0, themes) {}
    // Set this before ReplacePages, which is the call that makes the wizard ask for its pages.
    std::function<void(ScxMgrPages&)> pages;
    // Does not call the base version, so the variant's regular page sequence is left out and the
    // wizard holds just what the callback adds.
    void AddPages(std::list<std::string>*) override {
        if (pages) pages(*this);
    }
};

class VariantFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        dir = testsupport::makeTempDir("variants");
        themes = CThemeManager::GetThemeMgr(0);
        // The host must read with the same manager that the wizards get; otherwise themes found in
        // a container would not show up in the counts the tests take from it.
        host.themes = themes;
    }
    void TearDown() override {
        // The manager and the settings root outlive the fixture object. Without these two calls,
        // themes added by one test and the root chosen by its wizards would carry over into the
        // next.
        CThemeManager::DestroyThemeMgr(false);
        SetKvoSettingsKey("");
    }
    // In this program the host's theme manager and the library's own are one object (both are
    // linked in), and the end of every wizard destroys the library's: a wizard made after another
    // has ended gets the manager afresh, as does the host.
    CThemeManager* Themes() {
        themes = CThemeManager::GetThemeMgr(0);
        host.themes = themes;
        return themes;
    }

    ui::TestDriver driver;
    fs::path dir;
    CThemeManager* themes = nullptr;
    ThemeHost host;
};

// --- the three variants ---------------------------------------------------------------------

std::vector<int> pageIds(impora::CTXImportWizard& wizard) {
    std::vector<int> ids;
    // The result of the cast is used directly, so every page of the wizard has to be a
    // CTZWizardPage.
    for (int i = 0; i < wizard.pageCount(); ++i)
        ids.push_back(dynamic_cast<CTZWizardPage*>(wizard.page(i))->GetPageId());
    return ids;
}

TEST_F(VariantFixture, EachVariantFixesItsProductRootModePagesAndTypes) {
    // Files of every family the filters judge; typing goes by name for all of them.
    for (const char* name : {"case.mdb", "exhibits.tvx", "a.ptf", "b.trn", "c.ptz", "d.txt", "e.pts"})
        testsupport::writeFile(dir / name, "x\n");
    const std::string container = writeContainer(dir, "one");
    struct Case {
        // A factory and not a finished wizard, because construction changes the settings root and
        // the end of a wizard destroys the theme manager. The wizards of this table must exist one
        // at a time.
        std::function<std::unique_ptr<impora::CTZTxImportWiz>()> make;
        const char* product;
        const char* root;
        int mode;
        std::vector<int> pages;
        // True when .mdb, .tvx, .ptf, .trn and .ptz files get a type, false when TxFileType
        // answers -1 for them.
        bool takesAll;
        // The page that the open page leads to when more than one record is selected.
        int nextForSeveral;
    };
    // The run of pages the variants have in common, in wizard order. The structure page is absent
    // here and inserted further down.
    const std::vector<int> txPages = {CPageTypes::eLayoutPage,     CPageTypes::eAdvancedPage1,
                                      CPageTypes::eAdvancedPage2,  CPageTypes::eLengthPage,
                                      CPageTypes::eRepaginatePage, CPageTypes::eLengthPage2};
    // Takes head by value so that it can be extended and returned. The transcript manager's list
    // becomes 2 + 6 + 4 = 12 pages, the other two lists 1 + 6 + 2 = 9.
    auto with = [&](std::vector<int> head, std::vector<int> tail) {
        head.insert(head.end(), txPages.begin(), txPages.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const Case cases[] = {
        {[&] { return std::make_unique<impora::CPubTxImportWiz>(nullptr, &host, 2, 0); },
         "Mardane Scrivex Bundle Viewer", "SOFTWARE\\Tessaly\\Orvik Zevudezir", 2,
         with({CPageTypes::eOpenPage}, {CPageTypes::ePropsPage, CPageTypes::eSummaryPage}), true,
         CPageTypes::eSummaryPage},
        {[&] { return std::make_unique<impora::CVlmTxImportWiz>(nullptr, &host, 0); },
         "Mardane Scrivex Vellamy", "SOFTWARE\\Mardane\\Vellamy", 1,
         with({CPageTypes::eOpenPage}, {CPageTypes::ePropsPage, CPageTypes::eSummaryPage}), false,
         CPageTypes::eSummaryPage},
        {[&] { return std::make_unique<impora::CScxMgrTxImportWiz>(nullptr, &host, "/x", 0, Themes()); },
         "Mardane Scrivex Bundle Viewer", "Software\\Mardane\\Mardane Scrivex 8.0", 1,
         with({CPageTypes::eOpenPage, CPageTypes::eThemePage},
              {CPageTypes::ePropsPage, CPageTypes::eSecurityPage, CPageTypes::eSavePage,
               CPageTypes::eSummaryPage}),
         false, CPageTypes::eThemePage},
    };
    for (const Case& c : cases) {
        // Two of the cases carry the same product name, so the root is added to tell them apart in
        // a failure.
        SCOPED_TRACE(c.product + std::string(" ") + c.root);
        std::unique_ptr<impora::CTZTxImportWiz> wizard = c.make();
        EXPECT_EQ(wizard->m_strProductName, c.product);
        // The root is global and belongs to the wizard built last, so it has to be read before the
        // next case constructs its own.
        EXPECT_EQ(GetKvoSettingsKey(), c.root);
        EXPECT_EQ(wizard->GetMode(), c.mode);
        wizard->ReplacePages(nullptr);
        EXPECT_EQ(pageIds(*wizard), c.pages);
        // The structure page follows the length page only while sections are searched.
        wizard->m_bStructure = 1;
        wizard->ReplacePages(nullptr);
        // insert places the new element before the given position, hence the + 1 after the length
        // page. In a nine-page list the length page has index 4, so the structure page gets 5 and
        // the list grows to ten.
        std::vector<int> withStructure = c.pages;
        withStructure.insert(
            std::find(withStructure.begin(), withStructure.end(), CPageTypes::eLengthPage) + 1,
            CPageTypes::eStructurePage);
        EXPECT_EQ(pageIds(*wizard), withStructure);
        // Only the flag goes back. The pages are not rebuilt, so the checks below run on a wizard
        // that still holds the structure page.
        wizard->m_bStructure = 0;
        // Sanction databases only for the bundle viewer; the other families it shares with the
        // main wizard, the other two refuse them.
        EXPECT_EQ(wizard->TxFileType((dir / "case.mdb").string().c_str()),
                  c.takesAll ? CTxImportData::eTxSanction : -1);
        for (const char* name : {"exhibits.tvx", "a.ptf", "b.trn", "c.ptz"}) {
            SCOPED_TRACE(name);
            // Compares with -1 alone: this settles whether the variant accepts the file, not which
            // type it gives it.
            EXPECT_EQ(wizard->TxFileType((dir / name).string().c_str()) != -1, c.takesAll);
        }
        EXPECT_EQ(wizard->TxFileType((dir / "d.txt").string().c_str()), CTxImportData::eTxAscii);
        EXPECT_EQ(wizard->TxFileType((dir / "e.pts").string().c_str()), CTxImportData::eTxPts);
        EXPECT_EQ(wizard->TxFileType(container.c_str()), CTxImportData::eTxBinary);
        // Several inputs: the summary, or the transcript manager's theme page.
        wizard->m_ImportData = {recordOf(container), recordOf(container)};
        wizard->m_nImportFileType = CTxImportData::eTxBinary;
        auto* open = dynamic_cast<impora::CTzTxOpenPage*>(wizard->FindPage(CPageTypes::eOpenPage).get());
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->GetNextPageId(), c.nextForSeveral);
        // The same page object now answers with the properties page, so the choice follows the
        // current number of records and is not fixed when the page is built.
        wizard->m_ImportData.resize(1);
        EXPECT_EQ(open->GetNextPageId(), CPageTypes::ePropsPage);
    }
}

// Each text of the unsigned-transcript notice is shown whole: its label is as tall as the text
// needs in its font, the labels do not overlap, and the button stays inside the dialog below them.
void expectEveryLineShown(ui::Dialog& dialog) {
    // One pixel is enough: the device context is used for measuring, and kCalcRect keeps drawText
    // from painting.
    plat::gfx::Image scratch(1, 1);
    plat::gfx::DC dc(scratch);
    // Starting at 0 also requires that the first label does not begin above the top of the dialog.
    int previousBottom = 0;
    // Relies on the four text labels having consecutive ids from kFirstText on, in order from top
    // to bottom.
    for (int id = CSignatureWarningDlg::kFirstText; id < CSignatureWarningDlg::kFirstText + 4; ++id) {
        const ui::Control label = dialog.control(id);
        const plat::gfx::Rect place = label.rect();
        dc.selectFont(label.font());
        // The width is fixed to that of the label and the height starts at 0; drawText then
        // extends the height to what the wrapped text takes. A label 50 high whose text needs 48
        // passes, one whose text needs 52 fails. kNoPrefix makes an ampersand count as an ordinary
        // character.
        plat::gfx::Rect needed{0, 0, place.width(), 0};
        dc.drawText(label.text(), needed,
                    plat::gfx::dt::kWordBreak | plat::gfx::dt::kCalcRect | plat::gfx::dt::kNoPrefix);
        EXPECT_GE(place.height(), needed.height()) << label.text();
        EXPECT_GE(place.top, previousBottom) << label.text();
        previousBottom = place.bottom;
    }
    const plat::gfx::Rect button = dialog.control(ui::IDOK).rect();
    EXPECT_GE(button.top, previousBottom);
    EXPECT_LE(button.bottom, dialog.clientRect().bottom);
}

TEST_F(VariantFixture, OnlyTheBundleViewerWarnsAboutUnsignedTranscriptsAndRemovedPasswords) {
    // One entry for each notice that opened, holding that notice's replacement texts, so both
    // rounds can be compared afterwards.
    std::vector<std::vector<std::string>> shown;
    impora::CPubTxImportWiz pub(nullptr, &host, 1, 0);
    for (const bool notifyBefore : {false, true}) {
        // Has to be registered before ComplainAboutNoSig, which opens the dialog and returns once
        // it is closed. Each registration serves one dialog, so it is repeated in each round.
        driver.onNextDialog([&](ui::Dialog& dialog) {
            auto* warning = dynamic_cast<CSignatureWarningDlg*>(&dialog);
            EXPECT_NE(warning, nullptr);
            // The lambda returns a value, so the check above cannot be an ASSERT; a dialog of
            // another class gets past it and must not be dereferenced here.
            if (warning != nullptr)
                shown.emplace_back(std::begin(warning->m_strReplacement),
                                   std::end(warning->m_strReplacement));
            expectEveryLineShown(dialog);
            return ui::IDOK;
        });
        // Passed by reference and false afterwards in both rounds. The notice opens even when the
        // flag was false beforehand, which is why two entries are expected below.
        bool notify = notifyBefore;
        pub.ComplainAboutNoSig(notify);
        EXPECT_FALSE(notify);
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(shown[0][0],
              "This transcript has not been signed electronically. Orvik Zevudezir cannot verify the "
              "authenticity of unsigned transcripts. ");
    EXPECT_EQ(shown[0][3], "To learn more about Mardane Scrivex Signatures please ");
    // Each paragraph ends its sentences; none runs into the next.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shown[0][i].find_last_not_of(' '), shown[0][i].rfind('.')) << shown[0][i];
    pub.WarnPasswordsNotPermitted();
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text,
              "Password protection is removed from transcripts included in a bundle.");
    EXPECT_EQ(driver.messageBoxes()[0].flags, static_cast<unsigned>(plat::msgbox::MB_OK));

    impora::CVlmTxImportWiz vlm(nullptr, &host, 0);
    // Declared last and so destroyed first, while the manager it was given still exists; the ends
    // of the other two wizards come after that.
    impora::CScxMgrTxImportWiz scx(nullptr, &host, "/x", 0, themes);
    for (impora::CTZTxImportWiz* quiet : std::initializer_list<impora::CTZTxImportWiz*>{&vlm, &scx}) {
        bool notify = true;
        quiet->ComplainAboutNoSig(notify);
        EXPECT_FALSE(notify);
        quiet->WarnPasswordsNotPermitted();
    }
    // These are running totals: two notices and one box, all from the bundle viewer. Unchanged
    // totals show that the other two wizards opened nothing.
    EXPECT_EQ(driver.dialogCaptions().size(), 2u);
    EXPECT_EQ(driver.messageBoxes().size(), 1u);
}

TEST_F(VariantFixture, AuxDataComesFromTheHostFirst) {
    const std::string container =
        writeContainer(dir, "first", "Alpha", "11111111-2222-3333-4444-555555555555");
    impora::CVlmTxImportWiz withHost(nullptr, &host, 0);
    CTXAuxData aux;
    EXPECT_EQ(withHost.ReadAuxData(container.c_str(), "", aux), 1);
    EXPECT_EQ(host.auxReads, std::vector<std::string>{container});
    EXPECT_EQ(aux.m_strTxTitle, "first");
    // Without a host the wizard has to read the aux data by itself, and the same container must
    // give the same title.
    impora::CPubTxImportWiz alone(nullptr, nullptr, 1, 0);
    CTXAuxData own;
    EXPECT_EQ(alone.ReadAuxData(container.c_str(), "", own), 1);
    EXPECT_EQ(own.m_strTxTitle, "first");
    EXPECT_EQ(alone.ReadAuxData((dir / "missing.ptx").string().c_str(), "", own), 0);
    // Still the one read made for the first wizard, so neither read of the wizard without a host
    // went through this one.
    EXPECT_EQ(host.auxReads.size(), 1u);
}

// The wizard settings section below the current root.
struct WizardSection : CKvoSettings {
    const char* GetSectionKey() override { return "ImportWiz"; }
};

TEST_F(VariantFixture, TheTranscriptManagerKeepsItsImportThemeByName) {
    struct Case {
        const char* stored;  // null: nothing stored
        bool found;
        const char* writtenBack;
    };
    // "blue" finds the theme regardless of case and is written back in the theme's own spelling. A
    // name that matches no theme stays as it was stored, and where nothing was stored nothing is
    // written.
    const Case cases[] = {{"blue", true, "Blue"}, {"Unknown", false, "Unknown"}, {nullptr, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // In this one process the host's manager is the library's own, which each wizard's
        // end destroys: every case starts from a new one.
        CThemeManager* manager = CThemeManager::GetThemeMgr(0);
        std::string name = "Blue";
        manager->AddTheme(name, CThemeManager::CreateTheme("Blue", ""));
        // Needed before the section is touched: the wizard that would otherwise set the root does
        // not exist yet.
        SetKvoSettingsKey(impora::kScxMgrSettingsRoot);
        WizardSection section;
        // Clears what the case before left behind. Without it the last case would still find
        // "Unknown" and not an absent name.
        section.DeleteSection();
        if (c.stored != nullptr) section.WriteString("Import Theme Name", c.stored);
        section.WriteString("Import Theme Version", "7");
        std::string dirText = "/saved/here";
        {
            impora::CScxMgrTxImportWiz wizard(nullptr, &host, dirText, 0, manager);
            EXPECT_EQ(wizard.m_pImportTheme, c.found ? manager->GetTheme("Blue") : nullptr);
            EXPECT_EQ(wizard.GetThemeMgr(), manager);
            EXPECT_EQ(wizard.GetSaveDir(), "/saved/here");
        }
        // Read after the block, so that anything the wizard writes up to and including its end is
        // covered. The manager pointer is no longer valid at this point.
        std::string after;
        // The default stands for an absent entry, which is how the case with nothing stored is
        // recognised.
        section.ReadString("Import Theme Name", after, "(none)", 255);
        EXPECT_EQ(after, c.writtenBack ? c.writtenBack : "(none)");
    }
}

TEST_F(VariantFixture, TheTranscriptManagerKeepsPasswordsAndBuildsSummaryLinesFromTheRecord) {
    // The transcript manager's wizard ends first, while the manager it was given still lives.
    impora::CPubTxImportWiz pub(nullptr, &host, 1, 0);
    impora::CScxMgrTxImportWiz scx(nullptr, &host, "/x", 0, themes);
    CTxImportData record = recordOf("/in/Smith Depo.ptx");
    record.m_sPassword = "SECRET";
    // The same record gives its password in one variant and an empty string in the other, so the
    // variant decides and the record is left as it is.
    EXPECT_EQ(scx.PasswordForAuxData(record), "SECRET");
    EXPECT_EQ(pub.PasswordForAuxData(record), "");
    scx.SetSaveFile("/tmp/~txi1", record);
    EXPECT_EQ(record.m_sPreparedFile, "/tmp/~txi1");
    record.m_nFirstPage = 3;
    record.m_nPages = 12;
    record.m_nLinesPerPage = 25;
    // The identical record is refused the second time. Moving the first page from 3 to 4 is enough
    // to make it a new line, which leaves two entries.
    EXPECT_TRUE(scx.AddMultiSummaryEntry(record));
    EXPECT_FALSE(scx.AddMultiSummaryEntry(record));
    record.m_nFirstPage = 4;
    EXPECT_TRUE(scx.AddMultiSummaryEntry(record));
    ASSERT_EQ(scx.m_MultiSummary.size(), 2u);
    // The title is the input's file name without its extension, while the path below is that of
    // the prepared file.
    EXPECT_EQ(scx.m_MultiSummary[1].m_sTitle, "Smith Depo");
    EXPECT_EQ(scx.m_MultiSummary[1].m_sPath, "/tmp/~txi1");
    EXPECT_EQ(scx.m_MultiSummary[1].m_nFirstPage, 4);
    EXPECT_EQ(scx.m_MultiSummary[1].m_nPages, 12);
    // The line would differ from the stored ones by its page count, so it is the count of 0 that
    // gets it refused and not a repetition.
    record.m_nPages = 0;
    EXPECT_FALSE(scx.AddMultiSummaryEntry(record));
}

// --- the transcript manager's input page ---------------------------------------------------

TEST_F(VariantFixture, TheTranscriptManagersInputPageOffersNoUpdatesAndNoWarning) {
    auto page = std::make_shared<impora::CScxMgrOpenPage>(1, false, nullptr);
    ScxMgrPages wizard(&host, themes);
    wizard.pages = [&](ScxMgrPages& w) { w.AddPage(page); };
    wizard.ReplacePages(nullptr);
    ASSERT_TRUE(wizard.create());
    ui::processEvents();
    EXPECT_EQ(page->GetFilterString(), impora::kScxMgrOpenFilter);
    // Both start at 1 to tell a field that is reset from one that is left alone:
    // SetDefaultsForType turns the text replacement to 0 and keeps the exhibit links at 1.
    page->m_nExhibitLinks = 1;
    page->m_bReplaceText = 1;
    page->SetDefaultsForType();
    EXPECT_EQ(page->m_bReplaceText, 0);
    EXPECT_EQ(page->m_nAnnotations, -1);
    EXPECT_EQ(page->m_nSummary, -1);
    EXPECT_EQ(page->m_nDesignations, -1);
    EXPECT_EQ(page->m_nExhibitLinks, 1);
    for (const int id : {1498, 1460, 1499, 1500, 1501, 1504, 1505, 1506, 1510, 1511, 1512}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(page->control(id).isVisible());
    }
    EXPECT_FALSE(wizard.control(ui::kIdWizBack).isEnabled());
    bool notify = true;
    // Called on the page and not on the wizard: it must clear the flag in the same way without
    // opening a dialog.
    page->ComplainAboutNoSig(notify);
    EXPECT_FALSE(notify);
    EXPECT_TRUE(driver.dialogCaptions().empty());
}

// --- the theme page ------------------------------------------------------------------------

class ThemePageTest : public VariantFixture {
protected:
    void SetUp() override {
        // Has to come first, since it fetches the manager that the wizard below is built with.
        VariantFixture::SetUp();
        host.progress = &progress;
        wizard = std::make_unique<ScxMgrPages>(&host, themes);
        page = std::make_shared<impora::CThemePage>();
        wizard->pages = [this](ScxMgrPages& w) { w.AddPage(page); };
    }
    void TearDown() override {
        // The wizard must end before the base class destroys the theme manager, because it holds a
        // pointer to it.
        wizard.reset();
        VariantFixture::TearDown();
    }
    void show(const std::vector<std::string>& inputs, int type = CTxImportData::eTxBinary) {
        // The records have to be in place before the window is created: the page reads the
        // containers as it is shown, so the effects are there when this helper returns.
        for (const std::string& input : inputs) wizard->m_ImportData.push_back(recordOf(input));
        wizard->m_nImportFileType = type;
        wizard->ReplacePages(nullptr);
        ASSERT_TRUE(wizard->create());
        ui::processEvents();
    }
    std::string line() { return page->control(impora::CThemePage::kIdNewThemes).text(); }
    ui::Button radio(int id) { return ui::Button(page->control(id)); }

    RecordingProgress progress;
    std::unique_ptr<ScxMgrPages> wizard;
    std::shared_ptr<impora::CThemePage> page;
};

TEST_F(ThemePageTest, SeveralContainersAreReadAndTheirNewThemesCounted) {
    show({writeContainer(dir, "one", "Alpha", "11111111-0000-0000-0000-000000000001"),
          writeContainer(dir, "two", "Beta", "22222222-0000-0000-0000-000000000002"),
          writeContainer(dir, "three", "alpha", "11111111-0000-0000-0000-000000000001")});
    EXPECT_EQ(host.auxReads.size(), 3u);
    // Three containers but two themes: "alpha" carries the GUID of "Alpha" and counts as the same
    // one.
    EXPECT_EQ(page->m_nNewThemes, 2);
    EXPECT_EQ(themes->GetNewThemeCount(), 2);
    EXPECT_EQ(line(), "There are 2 new themes in the selected transcripts");
    // Entry 0 is the start with the number of files as its range, entry 1 the message. The details
    // follow file by file, which puts the second file at index 3.
    EXPECT_EQ(progress.calls.front(), "begin Import Transcripts 3");
    EXPECT_EQ(progress.calls[1], "message Reading transcript");
    EXPECT_EQ(progress.calls[3], "detail two.ptx");
    // The box lists the known themes only; the radio buttons show for containers.
    EXPECT_EQ(page->ThemeBox().Combo().count(), static_cast<int>(themes->GetThemeNames().size()));
    EXPECT_TRUE(radio(impora::kIdThemeEmbedded).isVisible());
}

TEST_F(ThemePageTest, KeepingTheEmbeddedThemesMakesThemKnown) {
    show({writeContainer(dir, "one", "Alpha", "11111111-0000-0000-0000-000000000001"),
          writeContainer(dir, "two", "Beta", "22222222-0000-0000-0000-000000000002")});
    radio(impora::kIdThemeEmbedded).click();
    // Choosing the embedded themes switches the box off, as no single theme is to be picked then.
    ASSERT_FALSE(page->control(impora::kIdThemeBox).isEnabled());
    CThemeVX* importTheme = wizard->m_pImportTheme;
    ASSERT_TRUE(page->OnNextExit());
    // A count of 0 alone would also fit themes that were thrown away. The lookups by name below
    // show that they have been taken over.
    EXPECT_EQ(themes->GetNewThemeCount(), 0);
    CThemeVX* alpha = themes->GetTheme("Alpha");
    CThemeVX* beta = themes->GetTheme("Beta");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    // Each transcript keeps its own theme; the import theme is not touched.
    EXPECT_EQ(wizard->m_ImportData[0].GetAuxData().GetTheme(), alpha);
    EXPECT_EQ(wizard->m_ImportData[1].GetAuxData().GetTheme(), beta);
    EXPECT_EQ(wizard->m_pImportTheme, importTheme);
    // Counted from the end, because the entries from reading the containers come first. The
    // assignment adds four: "show", the message, and two more, as many as there are transcripts.
    EXPECT_EQ(progress.calls[progress.calls.size() - 4], "show");
    EXPECT_EQ(progress.calls[progress.calls.size() - 3], "message Assigning Themes");
    // -1 as start value and default keeps an absent setting apart from a stored 0, which is the
    // value expected for FindStructure.
    long binary = -1, structure = -1;
    page->ReadLong("BinaryMode", binary, -1);
    page->ReadLong("FindStructure", structure, -1);
    EXPECT_EQ(binary, 1);
    EXPECT_EQ(structure, 0);
}

TEST_F(ThemePageTest, ApplyingOneThemeDiscardsTheNewOnesEvenWhenCancelled) {
    std::string blueName = "Blue";
    // Added before the containers are read, so Blue is already known and the count of new themes
    // below is 3 and not 4.
    themes->AddTheme(blueName, CThemeManager::CreateTheme("Blue", ""));
    CThemeVX* blue = themes->GetTheme("Blue");
    show({writeContainer(dir, "one", "Alpha", "11111111-0000-0000-0000-000000000001"),
          writeContainer(dir, "two", "Beta", "22222222-0000-0000-0000-000000000002"),
          writeContainer(dir, "three", "Gamma", "33333333-0000-0000-0000-000000000003")});
    ASSERT_EQ(themes->GetNewThemeCount(), 3);
    radio(impora::kIdThemeChosen).click();
    page->ThemeBox().SelectTheme("Blue");
    // The user cancels the assignment after the first transcript.
    progress.steps = 0;
    // The first Step answers true, the second and later ones false. It is set only now, so that
    // the reading in show runs to its end.
    progress.cancelAtStep = 2;
    // A cancel does not keep the user on the page: the exit still succeeds, and all three records
    // end up with Blue although Step began to answer false at the second call.
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_EQ(themes->GetNewThemeCount(), 0);
    EXPECT_EQ(themes->GetTheme("Alpha"), nullptr);
    EXPECT_EQ(wizard->m_pImportTheme, blue);
    EXPECT_EQ(themes->GetCurrentTheme(), blue);
    // No transcript keeps a deleted theme.
    for (CTxImportData& record : wizard->m_ImportData) EXPECT_EQ(record.GetAuxData().GetTheme(), blue);
}

TEST_F(ThemePageTest, OneInputIsNotReadAndOtherInputsHideTheChoice) {
    const std::string text = (dir / "plain.txt").string();
    testsupport::writeFile(text, "Q. Hello?\n");
    show({text}, CTxImportData::eTxAscii);
    EXPECT_TRUE(host.auxReads.empty());
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_EQ(line(), "");
    EXPECT_FALSE(radio(impora::kIdThemeEmbedded).isVisible());
    EXPECT_FALSE(radio(impora::kIdThemeChosen).isVisible());
    EXPECT_TRUE(page->control(impora::kIdThemeBox).isEnabled());
    // Remembered to show that leaving the page without a choice keeps the import theme and gives
    // the record no theme of its own.
    CThemeVX* before = wizard->m_pImportTheme;
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_EQ(wizard->m_pImportTheme, before);
    EXPECT_EQ(wizard->m_ImportData[0].GetAuxData().GetTheme(), nullptr);
}

TEST_F(ThemePageTest, OneNewThemeIsNamedInTheSingularAndACancelStopsTheReading) {
    // Set before show, where the reading takes place. Two steps pass and the third is refused, so
    // the third container is not opened and Beta stays unknown. The two that were read share
    // Alpha, which makes the count 1.
    progress.cancelAtStep = 3;
    show({writeContainer(dir, "one", "Alpha", "11111111-0000-0000-0000-000000000001"),
          writeContainer(dir, "two", "Alpha", "11111111-0000-0000-0000-000000000001"),
          writeContainer(dir, "three", "Beta", "22222222-0000-0000-0000-000000000002")});
    EXPECT_EQ(host.auxReads.size(), 2u);
    EXPECT_EQ(line(), "There is 1 new theme in the selected transcripts");
}

// --- the transcript manager's summary page -------------------------------------------------

// Counts the saves and reads of the summary page's run.
class CountingScx : public ScxMgrPages {
public:
    using ScxMgrPages::ScxMgrPages;
    std::vector<std::string> saved;
    int reads = 0;
    int SaveTranscript(CTxImportData& record) override {
        saved.push_back(record.m_sFileName);
        // Fails for this one name, which lets a test mix a failed save with successful ones.
        return record.m_sFileName != "bad.ptx";
    }
    // The comma operator counts the call and then returns 1. The test expects the count to stay 0,
    // so a page that read a transcript again would be noticed.
    int ReadOneTranscript(CTxImportData&, bool&, bool) override { return ++reads, 1; }
};

TEST_F(VariantFixture, TheTranscriptManagersSummaryOnlySavesWhatWasRead) {
    RecordingProgress progress;
    host.progress = &progress;
    struct Case {
        int type;
        std::vector<std::string> inputs;
        std::vector<std::string> saved;
        const char* message;  // of the progress; null: none
    };
    // The rows differ in what is saved: a record that already has an error is skipped, and the
    // first record of a package, the package itself, is not saved. The progress is used for
    // several containers or .ptf files, but not for a package or a single input.
    const Case cases[] = {
        {CTxImportData::eTxBinary,
         {"a.ptx", "bad.ptx", "read-failed.ptx"},
         {"a.ptx", "bad.ptx"},
         "Saving transcript"},
        {CTxImportData::eTxPtf, {"a.ptf", "b.ptf"}, {"a.ptf", "b.ptf"}, "Reading transcript"},
        {CTxImportData::eTxTvxPackage, {"pkg.tvx", "inner.txt"}, {"inner.txt"}, nullptr},
        {CTxImportData::eTxTvxPackage, {"pkg.tvx"}, {}, nullptr},
        {CTxImportData::eTxAscii, {"one.txt"}, {"one.txt"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs.front());
        // The progress and the host serve all the cases, so entries of the previous one must go
        // before the indexes and sizes below are checked.
        progress.calls.clear();
        host.received.clear();
        CountingScx wizard(&host, Themes());
        auto page = std::make_shared<impora::CQXMMultiSummaryPage>(false);
        EXPECT_EQ(page->m_nReserved, 0);
        wizard.pages = [&](ScxMgrPages& w) { w.AddPage(page); };
        for (const std::string& input : c.inputs) wizard.m_ImportData.push_back(recordOf("/in/" + input));
        // Only the first row has three inputs. Its last record is marked as failed before the page
        // runs, as a read that went wrong would leave it.
        if (wizard.m_ImportData.size() == 3) wizard.m_ImportData[2].m_sError = "Error parsing input file.";
        wizard.m_nImportFileType = c.type;
        wizard.ReplacePages(nullptr);
        ASSERT_TRUE(wizard.create());
        ui::processEvents();
        // The page does its work while it is being shown, so the saves are complete once the
        // events have been processed.
        EXPECT_EQ(wizard.saved, c.saved);
        EXPECT_EQ(wizard.reads, 0);
        // The host receives a record for each input, including those that failed or were not
        // saved.
        ASSERT_EQ(host.received.size(), c.inputs.size());
        if (c.message != nullptr) {
            ASSERT_GE(progress.calls.size(), 2u);
            EXPECT_EQ(progress.calls[1], std::string("message ") + c.message);
        } else {
            EXPECT_TRUE(progress.calls.empty());
        }
        if (c.inputs.size() == 3) {
            // A failed save writes its message into the record, an earlier error is kept, and the
            // record that was saved stays without one.
            EXPECT_EQ(host.received[1].m_sError, "Error saving output transcript.");
            EXPECT_EQ(host.received[2].m_sError, "Error parsing input file.");
            EXPECT_EQ(host.received[0].m_sError, "");
        }
        // The pages callback refers to the local page, which is destroyed before the wizard, so
        // the window is taken down while both still exist.
        wizard.destroy();
    }
}

// Every label of the import wizards' templates shows its whole text in its own font.
TEST_F(VariantFixture, EveryLabelOfTheImportWizardsHoldsItsText) {
    EnsureImportResources();
    // The wizards register their pages' templates when they make their pages.
    {
        impora::CTZTxImportWiz main(nullptr, &host, nullptr, nullptr, nullptr, 0, "Viewer", 2, 0, "",
                                    nullptr);
        // Switched on so that the structure page is made too and its template gets registered.
        main.m_bStructure = 1;
        main.ReplacePages(nullptr);
    }
    {
        impora::CPubTxImportWiz pub(nullptr, &host, 2, 0);
        pub.ReplacePages(nullptr);
    }
    {
        impora::CVlmTxImportWiz vlm(nullptr, &host, 0);
        vlm.ReplacePages(nullptr);
    }
    {
        // The wizards above have ended and taken the manager with them, so this one needs a new
        // one.
        impora::CScxMgrTxImportWiz scx(nullptr, &host, "/x", 0, Themes());
        scx.ReplacePages(nullptr);
    }
    for (const bool annotations : {true, false}) {
        impora::CDesignationsWiz designations(nullptr, nullptr, annotations);
        designations.ReplacePages(nullptr);
    }
    std::vector<int> ids;
    // Tries each id from 1 to 65535 and keeps those with a registered template, so a newly added
    // page is covered without being listed here.
    for (int id = 1; id < 65536; ++id)
        if (ui::res::findDialog(id) != nullptr) ids.push_back(id);
    // With no ids the check below would pass without having looked at a single label.
    ASSERT_FALSE(ids.empty());
    // Compared with an empty list and not just counted, so a failure prints the labels that are
    // cut off.
    EXPECT_EQ(labelfit::clippedLabels(ids), std::vector<std::string>{});
}

}  // namespace
