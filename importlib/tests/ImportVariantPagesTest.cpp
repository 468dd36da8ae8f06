/*
 * Checks wizard pages for security, saving and transcript properties, plus the theme combo box, by
 * operating real controls and reading back what the code stores. A test wizard receives one page
 * through a callback. Inputs and settings are put in place first, then the wizard is created, so
 * that the page picks them up on entry. Tests then click or type, call the page's exit method
 * directly and compare the import record's aux data, the wizard's fields and the saved settings.
 * The theme manager is shared by a whole test, so the theme fixtures build it in SetUp and destroy
 * it in TearDown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "importlib/wizard/TZTxImportWiz.h"
#include "importlib/wizard/variants/TXPropsPage.h"
#include "importlib/wizard/variants/TXSCXSavePage.h"
#include "importlib/wizard/variants/TXSCXSecurityPage.h"
#include "importlib/wizard/variants/ThemeComboBox.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/DateEdit.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;
using impora::CTXSCXSecurityPage;

namespace {

// A wizard whose pages the test chooses.
class PageWizard : public impora::CTZTxImportWiz {
public:
    explicit PageWizard(ITxWizardCallbacks* host = nullptr)
        : CTZTxImportWiz(nullptr, host, nullptr, nullptr, nullptr, 0, "Viewer", 1, 0,
                         "SOFTWARE\\Tessaly\\Variant Tests", nullptr) {}
    // Called from AddPages, so it has to be set before the wizard builds its pages. While it is
    // empty the wizard gets none.
    std::function<void(PageWizard&)> pages;
    std::string saveDir;
    void AddPages(std::list<std::string>*) override {
        if (pages) pages(*this);
    }
    std::string GetSaveDir() override { return saveDir; }
};

// A host answering the validation from a script and replacing an edited theme.
struct HostDouble : ITxWizardCallbacks {
    // Handed back unchanged by ValidateTranscript. The save page leaves on 0 and 1, stays silently
    // on 2, and stays with a message on other values such as 3 or 7.
    int validation = 0;
    // File names in the order they were asked about, including those the host then refused.
    std::vector<std::string> validated;
    int editResult = 0;
    // Replacement theme, passed on only while editResult is 1. It may be null, and the double does
    // not own it.
    CThemeVX* edited = nullptr;
    CThemeVX* editAsked = nullptr;
    bool ConfirmUpdate(plat::ui::Window*, const char*, CTXAuxData*) override { return true; }
    int ImportFinished(plat::ui::Window*, std::vector<CTxImportData>&) override { return 1; }
    int UpdateFinished(plat::ui::Window*, std::vector<CTxImportData>&) override { return 1; }
    int ValidateTranscript(plat::ui::Window*, CTxImportData& record) override {
        validated.push_back(record.m_sFileName);
        return validation;
    }
    int AuxDataReader(plat::ui::Window*, const char*, const char*, CTXAuxData&) override { return 0; }
    int EditTheme(plat::ui::Window*, CThemeVX*& theme) override {
        // The parameter is a reference to the caller's pointer, so the theme asked about has to be
        // recorded before the next line can overwrite it.
        editAsked = theme;
        if (editResult == 1) theme = edited;
        return editResult;
    }
    uicore::IProgress* GetProgress() override { return nullptr; }
};

// Holds a wizard with one import record and the security page. Tests fill the settings and the aux
// data before show(), because the page reads them when it comes up; later changes to them would
// not reach the controls.
class SecurityPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        wizard = std::make_unique<PageWizard>();
        // aux() takes front() of this vector, which is undefined on an empty one, so the record
        // has to exist before a test touches the aux data.
        wizard->m_ImportData.emplace_back();
        page = std::make_shared<CTXSCXSecurityPage>();
        // The callback captures the fixture. TearDown destroys the wizard while the fixture is
        // still alive, so the capture cannot dangle.
        wizard->pages = [this](PageWizard& w) { w.AddPage(page); };
    }
    void TearDown() override { wizard.reset(); }
    // Builds the page list, creates the windows and lets pending events run so that the controls
    // have settled. A failed ASSERT here returns from show() alone; the calling test goes on.
    void show() {
        wizard->ReplacePages(nullptr);
        ASSERT_TRUE(wizard->create());
        ui::processEvents();
    }
    CTXAuxData& aux() { return wizard->m_ImportData.front().GetAuxData(); }
    ui::Button button(int id) { return ui::Button(page->control(id)); }
    ui::Edit edit(int id) { return ui::Edit(page->control(id)); }
    // Reads a saved setting back through the page. Using -1 as the default keeps a value that was
    // never written apart from a stored 0 or 1.
    long setting(const char* name) {
        long value = -1;
        page->ReadLong(name, value, -1);
        return value;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const ui::MessageBoxRequest& box : driver.messageBoxes()) texts.push_back(box.text);
        return texts;
    }

    // Declared before the wizard and the page, so it is constructed ahead of them and destroyed
    // after them.
    ui::TestDriver driver;
    std::unique_ptr<PageWizard> wizard;
    std::shared_ptr<CTXSCXSecurityPage> page;
};

// With m_bBinaryInput set, the status bits and the header decide what the controls show. Settings
// and transcript disagree on purpose, so a value taken from the wrong source fails the test.
TEST_F(SecurityPageTest, AContainerInputShowsItsOwnStatusAndPassword) {
    // The settings say the opposite of the transcript: a container input ignores them.
    page->WriteInt("TxVersion", 0);
    page->WriteInt("Sealed", 0);
    page->WriteInt("Encrypt", 0);
    wizard->m_bBinaryInput = 1;
    aux().m_dwStatus = CTXAuxData::kStatusDraft | CTXAuxData::kStatusSealed;
    aux().m_header.m_bEncrypted = 1;
    aux().m_header.m_strPassword = "Secret";
    show();
    EXPECT_EQ(button(CTXSCXSecurityPage::kIdDraft).checked(), 1);
    EXPECT_EQ(button(CTXSCXSecurityPage::kIdFinal).checked(), 0);
    // The draft watermark box follows the draft choice; on a final copy it is disabled.
    EXPECT_TRUE(page->control(CTXSCXSecurityPage::kIdDraftWatermark).isEnabled());
    EXPECT_EQ(button(CTXSCXSecurityPage::kIdSealed).checked(), 1);
    EXPECT_EQ(button(CTXSCXSecurityPage::kIdPasswordCheck).checked(), 1);
    // The stored "Secret" appears in capitals, because the box holds upper case however the text
    // arrives.
    EXPECT_EQ(edit(CTXSCXSecurityPage::kIdPassword).text(), "SECRET");
    EXPECT_TRUE(page->control(CTXSCXSecurityPage::kIdPassword).isEnabled());
    // All pages; the custom watermark's controls wait for their check box.
    EXPECT_EQ(button(CTXSCXSecurityPage::kIdAllPages).checked(), 1);
    EXPECT_FALSE(page->control(CTXSCXSecurityPage::kIdWatermarkText).isEnabled());
    EXPECT_FALSE(page->control(CTXSCXSecurityPage::kIdWatermarkPages).isEnabled());
}

// Without m_bBinaryInput the settings win over the header. Encrypt ticks the check box, but the
// password itself starts empty, since the header's one is not taken over.
TEST_F(SecurityPageTest, AnotherInputTakesTheSettings) {
    page->WriteInt("TxVersion", 1);
    page->WriteInt("Sealed", 1);
    page->WriteInt("DraftWatermark", 1);
    page->WriteInt("Encrypt", 1);
    aux().m_header.m_bEncrypted = 1;
    aux().m_header.m_strPassword = "IGNORED";
    show();
    EXPECT_EQ(button(CTXSCXSecurityPage::kIdDraft).checked(), 1);
    // The draft and sealed choices from the settings are already in the aux data once the page is
    // shown, before the user leaves it.
    EXPECT_TRUE(aux().IsDraft());
    EXPECT_EQ(button(CTXSCXSecurityPage::kIdSealed).checked(), 1);
    EXPECT_NE(aux().m_dwStatus & CTXAuxData::kStatusSealed, 0u);
    EXPECT_EQ(button(CTXSCXSecurityPage::kIdDraftWatermark).checked(), 1);
    EXPECT_EQ(button(CTXSCXSecurityPage::kIdPasswordCheck).checked(), 1);
    EXPECT_EQ(edit(CTXSCXSecurityPage::kIdPassword).text(), "");
}

TEST_F(SecurityPageTest, ThePasswordBoxKeepsSixteenUpperCaseCharacters) {
    show();
    button(CTXSCXSecurityPage::kIdPasswordCheck).click();
    ASSERT_TRUE(page->control(CTXSCXSecurityPage::kIdPassword).isEnabled());
    // These are exactly sixteen letters, a to p, so the box is full without a beep. The "q" typed
    // afterwards is the seventeenth: it is dropped and causes the single beep.
    edit(CTXSCXSecurityPage::kIdPassword).typeText("abcdefghijklmnop");
    EXPECT_EQ(edit(CTXSCXSecurityPage::kIdPassword).text(), "ABCDEFGHIJKLMNOP");
    EXPECT_TRUE(driver.beeps().empty());
    edit(CTXSCXSecurityPage::kIdPassword).typeText("q");
    EXPECT_EQ(edit(CTXSCXSecurityPage::kIdPassword).text(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(driver.beeps(), std::vector<unsigned>{plat::msgbox::MB_ICONINFORMATION});
    // Unchecking empties the box and disables it.
    button(CTXSCXSecurityPage::kIdPasswordCheck).click();
    EXPECT_EQ(edit(CTXSCXSecurityPage::kIdPassword).text(), "");
    EXPECT_FALSE(page->control(CTXSCXSecurityPage::kIdPassword).isEnabled());
}

// Compares screenshots instead of text, because text() returns the password in clear.
TEST_F(SecurityPageTest, ThePasswordIsHiddenOnTheScreen) {
    show();
    button(CTXSCXSecurityPage::kIdPasswordCheck).click();
    const plat::gfx::Rect r = page->control(CTXSCXSecurityPage::kIdPassword).rect();
    auto pixels = [&](const std::string& text) {
        edit(CTXSCXSecurityPage::kIdPassword).setText(text);
        // The new text has to be painted before the page is grabbed, or the shot would still show
        // the previous one.
        ui::processEvents();
        const plat::gfx::Image shot = page->grab().copy(r.left, r.top, r.width(), r.height());
        std::vector<std::uint32_t> out;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) out.push_back(shot.pixel(x, y));
        return out;
    };
    const auto empty = pixels("");
    const auto ws = pixels("WWWWWWWW");
    const auto is = pixels("IIIIIIII");
    EXPECT_NE(ws, empty);  // something is drawn for each character
    EXPECT_EQ(ws, is);     // but not the characters themselves
}

// A refused password keeps the user on the page, shows one message and puts the focus back into
// the box. Three spaces count as a password with a space at its ends, not as a missing one.
TEST_F(SecurityPageTest, LeavingRefusesAMissingOrSpacedPassword) {
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"", "Please enter a password before continuing."},
        {"   ", "The password must not begin or end in a space."},
        {" AB", "The password must not begin or end in a space."},
        {"AB ", "The password must not begin or end in a space."},
    };
    show();
    button(CTXSCXSecurityPage::kIdPasswordCheck).click();
    // An earlier password is put in the list to show that refused attempts neither replace nor
    // extend it.
    wizard->AddTranscriptPassword("EARLIER");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit(CTXSCXSecurityPage::kIdPassword).setText(c.typed);
        // The driver collects boxes over the whole loop, so each case is measured against the
        // count just before it.
        const std::size_t before = driver.messageBoxes().size();
        EXPECT_FALSE(page->OnNextExit());
        ASSERT_EQ(driver.messageBoxes().size(), before + 1);
        EXPECT_EQ(driver.messageBoxes().back().text, c.message);
        EXPECT_TRUE(page->control(CTXSCXSecurityPage::kIdPassword).hasFocus());
    }
    EXPECT_EQ(wizard->m_Passwords, std::vector<std::string>{"EARLIER"});
}

// On a successful exit the new password ends up in the aux header, the import record and the
// wizard's list, where it takes the place of both earlier entries.
TEST_F(SecurityPageTest, APasswordReplacesTheWizardsList) {
    wizard->AddTranscriptPassword("FIRST");
    wizard->AddTranscriptPassword("SECOND");
    show();
    button(CTXSCXSecurityPage::kIdPasswordCheck).click();
    // A space inside the password is allowed; the check concerns the first and last character.
    edit(CTXSCXSecurityPage::kIdPassword).typeText("my pass");
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_TRUE(driver.messageBoxes().empty());
    EXPECT_EQ(aux().m_header.m_bEncrypted, 1);
    EXPECT_EQ(aux().m_header.m_strPassword, "MY PASS");
    EXPECT_EQ(wizard->m_ImportData.front().m_sPassword, "MY PASS");
    EXPECT_EQ(wizard->m_Passwords, std::vector<std::string>{"MY PASS"});
    EXPECT_EQ(setting("Encrypt"), 1);
}

TEST_F(SecurityPageTest, NoPasswordKeepsTheWizardsList) {
    // Makes the page open with the password box ticked, so the single click below turns it off.
    page->WriteInt("Encrypt", 1);
    wizard->AddTranscriptPassword("EARLIER");
    show();
    // Entered before the click to prove that text left from an abandoned choice is discarded and
    // does not reach the record.
    edit(CTXSCXSecurityPage::kIdPassword).setText("TYPED");
    button(CTXSCXSecurityPage::kIdPasswordCheck).click();  // unchecks
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_EQ(edit(CTXSCXSecurityPage::kIdPassword).text(), "");
    EXPECT_EQ(aux().m_header.m_bEncrypted, 0);
    EXPECT_EQ(wizard->m_ImportData.front().m_sPassword, "");
    // Leaving without a password clears the header's flag and the record's password, yet passwords
    // gathered earlier stay in the list.
    EXPECT_EQ(wizard->m_Passwords, std::vector<std::string>{"EARLIER"});
    EXPECT_EQ(setting("Encrypt"), 0);
}

// Leaving the page must set and clear just the bits its controls stand for and carry the others
// over. A plain assignment to the status word would lose the signed bit.
TEST_F(SecurityPageTest, StatusBitsChangeOnlyTheirOwn) {
    wizard->m_bBinaryInput = 1;
    // Neither the signed bit nor the high bit belongs to a control on this page, so both have to
    // be present after each exit below.
    aux().m_dwStatus = CTXAuxData::kStatusSealed | CTXAuxData::kStatusSigned | 0x80000000u;
    show();
    button(CTXSCXSecurityPage::kIdDraft).click();
    EXPECT_TRUE(page->control(CTXSCXSecurityPage::kIdDraftWatermark).isEnabled());
    button(CTXSCXSecurityPage::kIdCustomWatermark).click();
    EXPECT_TRUE(page->control(CTXSCXSecurityPage::kIdWatermarkText).isEnabled());
    // The page list needs two choices: the custom watermark and then the selected pages. The first
    // alone enables just the text.
    EXPECT_FALSE(page->control(CTXSCXSecurityPage::kIdWatermarkPages).isEnabled());
    edit(CTXSCXSecurityPage::kIdWatermarkText).typeText("CONFIDENTIAL");
    button(CTXSCXSecurityPage::kIdSelectedPages).click();
    EXPECT_TRUE(page->control(CTXSCXSecurityPage::kIdWatermarkPages).isEnabled());
    // Letters are ignored in the page list.
    edit(CTXSCXSecurityPage::kIdWatermarkPages).typeText("1-5, 9x;a");
    // The "x", the semicolon and the "a" are dropped, while digits, hyphen, comma and space are
    // kept, which turns "1-5, 9x;a" into "1-5, 9".
    EXPECT_EQ(edit(CTXSCXSecurityPage::kIdWatermarkPages).text(), "1-5, 9");
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_EQ(aux().m_dwStatus, CTXAuxData::kStatusDraft | CTXAuxData::kStatusSealed |
                                    CTXAuxData::kStatusSigned | 0x80000000u |
                                    CTXSCXSecurityPage::kStatusCustomWatermark);
    EXPECT_TRUE(aux().HasCustomWatermark());
    EXPECT_EQ(aux().GetWatermarkText(), "CONFIDENTIAL");
    EXPECT_EQ(aux().GetWatermarkPageText(), "1-5, 9");
    // A container does not read these settings, but leaving the page writes them all the same.
    // TxVersion is 1 for a draft and 0 for a final copy.
    EXPECT_EQ(setting("TxVersion"), 1);
    EXPECT_EQ(setting("Sealed"), 1);

    // Back to a final, unsealed copy with the watermark on all pages, then without it.
    button(CTXSCXSecurityPage::kIdFinal).click();
    // The box was ticked from the sealed bit, so this click clears it.
    button(CTXSCXSecurityPage::kIdSealed).click();
    button(CTXSCXSecurityPage::kIdAllPages).click();
    ASSERT_TRUE(page->OnNextExit());
    // An empty page text stands for all pages. The earlier list is dropped even though the
    // watermark itself stays on.
    EXPECT_EQ(aux().GetWatermarkPageText(), "");
    EXPECT_EQ(aux().m_dwStatus,
              CTXAuxData::kStatusSigned | 0x80000000u | CTXSCXSecurityPage::kStatusCustomWatermark);
    button(CTXSCXSecurityPage::kIdCustomWatermark).click();
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_FALSE(aux().HasCustomWatermark());
    EXPECT_EQ(aux().m_dwStatus, CTXAuxData::kStatusSigned | 0x80000000u);
    EXPECT_EQ(setting("TxVersion"), 0);
    EXPECT_EQ(setting("Sealed"), 0);
}

TEST_F(SecurityPageTest, TheDraftWatermarkChoiceIsRememberedOnAFinalCopy) {
    show();
    ASSERT_EQ(button(CTXSCXSecurityPage::kIdFinal).checked(), 1);
    EXPECT_FALSE(page->control(CTXSCXSecurityPage::kIdDraftWatermark).isEnabled());
    // The control is disabled on a final copy, so its mark is set directly instead of by a click.
    button(CTXSCXSecurityPage::kIdDraftWatermark).setCheck(1);
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_FALSE(aux().IsDraft());
    // The choice is saved apart from the status, so it is there again when the user next picks a
    // draft.
    EXPECT_EQ(setting("DraftWatermark"), 1);
}

// A theme manager holding Alpha, Beta and the company theme Acme besides "[No Theme]".
class ThemeFixture : public ::testing::Test {
protected:
    // Fetches the manager and adds the themes. TearDown destroys the manager, so themes and the
    // company key of one test do not leak into the next.
    void SetUp() override {
        ui::ensureApplication();
        manager = CThemeManager::GetThemeMgr(0);
        ASSERT_NE(manager, nullptr);
        alpha = manager->GetOrCreateTheme("Alpha", "11111111-0000-0000-0000-000000000001");
        beta = manager->GetOrCreateTheme("Beta", "11111111-0000-0000-0000-000000000002");
        acme = manager->GetOrCreateTheme("Acme", "11111111-0000-0000-0000-000000000003");
        // Name and identifier have to match the theme created above, since this pair is what marks
        // it as the company theme.
        manager->SetCompanyThemeKey("Acme", "11111111-0000-0000-0000-000000000003");
    }
    void TearDown() override { CThemeManager::DestroyThemeMgr(false); }

    CThemeManager* manager = nullptr;
    CThemeVX* alpha = nullptr;
    CThemeVX* beta = nullptr;
    CThemeVX* acme = nullptr;
};

// Gives each check a fresh theme box attached to a real combo box, because the box works on an
// existing control.
class ThemeComboBoxTest : public ThemeFixture {
protected:
    // Runs the check on a theme box in a dialog.
    void withBox(const std::function<void(impora::CThemeComboBox&)>& check) {
        ui::DialogTemplate t;
        t.width = 160;
        t.height = 60;
        t.controls = {{1465, ui::ControlKind::ComboBox, "", 7, 7, 140, 80,
                       ui::style::kComboDropDown | ui::style::kComboSort | ui::style::kTabStop}};
        ui::Dialog dlg(t, nullptr);
        // The callback has to be registered before doModal, which does not return until the dialog
        // closes. The check runs inside the open dialog.
        driver.onNextDialog([&](ui::Dialog& d) {
            impora::CThemeComboBox box;
            box.Attach(d.item<ui::ComboBox>(1465));
            check(box);
            // Returning a result ends the modal loop, so withBox comes back once the check is
            // done.
            return ui::IDCANCEL;
        });
        dlg.doModal();
    }
    static std::vector<std::string> entries(impora::CThemeComboBox& box) {
        std::vector<std::string> out;
        for (int i = 0; i < box.Combo().count(); ++i) out.push_back(box.Combo().itemText(i));
        return out;
    }
    ui::TestDriver driver;
};

TEST_F(ThemeComboBoxTest, FillBracketsTheCompanyThemeAndSelectsTheGivenOne) {
    withBox([&](impora::CThemeComboBox& box) {
        // The theme passed to Fill becomes the selection, while the list itself comes from the
        // manager.
        box.Fill(beta, manager);
        const std::vector<std::string> names = entries(box);
        EXPECT_NE(std::find(names.begin(), names.end(), "[Acme]"), names.end());
        // The bracketed entry replaces the plain one; the company theme must not be listed twice.
        EXPECT_EQ(std::find(names.begin(), names.end(), "Acme"), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), "Alpha"), names.end());
        EXPECT_EQ(box.Combo().text(), "Beta");
        EXPECT_EQ(box.GetSelectedTheme(), beta);
        // The company theme given is shown bracketed and found again by its plain name.
        box.Fill(acme, manager);
        EXPECT_EQ(box.Combo().text(), "[Acme]");
        EXPECT_EQ(box.GetSelectedTheme(), acme);
        // A prefix in another letter case selects the first entry it begins.
        box.SelectTheme("alp");
        EXPECT_EQ(box.Combo().itemText(box.Combo().curSel()), "Alpha");
        EXPECT_EQ(box.GetSelectedTheme(), alpha);
    });
}

TEST_F(ThemeComboBoxTest, AMissingNameKeepsWhatWasShownElseTheCompanyTheme) {
    withBox([&](impora::CThemeComboBox& box) {
        // No theme is given, so there is no earlier choice to keep. "Gone" is not in the list and
        // the selection falls to "[Acme]".
        box.Fill(nullptr, manager);
        box.SelectTheme("Gone");
        EXPECT_EQ(box.m_strSelected, "[Acme]");
        EXPECT_EQ(box.Combo().text(), "[Acme]");
        box.SelectTheme("Beta");
        // An empty name counts as missing too. Beta was chosen just before, so it stays instead of
        // giving way to the company theme.
        box.SelectTheme("");
        EXPECT_EQ(box.m_strSelected, "Beta");
        EXPECT_EQ(box.GetSelectedTheme(), beta);
    });
    // A new dialog brings a new box, so neither the manager nor the selection of the first one is
    // carried over.
    withBox([&](impora::CThemeComboBox& box) {
        // Without a manager the name itself is kept, and no theme is found.
        box.SelectTheme("Loose");
        EXPECT_EQ(box.m_strSelected, "Loose");
        EXPECT_EQ(box.GetSelectedTheme(), nullptr);
    });
}

// Without a company theme of the user's, the built-in "[No Theme]" is the company theme: it keeps
// the brackets of its name, and no second pair.
class NoCompanyThemeComboBoxTest : public ThemeComboBoxTest {
protected:
    // Does not call the base SetUp, which would make Acme the company theme. Alpha and acme
    // therefore stay null in this fixture; the inherited TearDown still destroys the manager.
    void SetUp() override {
        ui::ensureApplication();
        manager = CThemeManager::GetThemeMgr(0);
        ASSERT_NE(manager, nullptr);
        beta = manager->GetOrCreateTheme("Beta", "11111111-0000-0000-0000-000000000002");
    }
};

TEST_F(NoCompanyThemeComboBoxTest, TheBuiltInNoThemeKeepsItsOwnBracketsOnly) {
    withBox([&](impora::CThemeComboBox& box) {
        box.Fill(manager->GetCompanyTheme(), manager);
        const std::vector<std::string> names = entries(box);
        EXPECT_NE(std::find(names.begin(), names.end(), "[No Theme]"), names.end());
        // A doubled opening bracket would show that the company theme's marking was added to a
        // name that already has it.
        for (const std::string& name : names) EXPECT_EQ(name.find("[["), std::string::npos) << name;
        EXPECT_EQ(box.Combo().text(), "[No Theme]");
        EXPECT_EQ(box.GetSelectedTheme(), manager->GetCompanyTheme());
        // A name the list does not hold falls back to the company theme, as shown in the list.
        box.m_strSelected.clear();
        // With the remembered name emptied there is nothing to keep, which forces the fallback to
        // the company theme.
        box.SelectTheme("Gone");
        EXPECT_EQ(box.m_strSelected, "[No Theme]");
    });
}

TEST_F(ThemeComboBoxTest, RefusedCharactersOnlyBeep) {
    withBox([&](impora::CThemeComboBox& box) {
        // The slash and the question mark are refused with one beep apiece. The ampersand passes,
        // as theme names may contain it.
        box.Combo().typeText("a/b?c&d");
        EXPECT_EQ(box.Combo().text(), "abc&d");
        EXPECT_EQ(driver.beeps().size(), 2u);
    });
}

// The second argument says whether an ampersand is allowed. It changes nothing for the other
// characters tried here.
TEST(NameCharacters, RefusedAndMadeSafe) {
    for (const char c : std::string("!\"#*/:<>?\\|\x01\x1f"))
        EXPECT_TRUE(impora::IsRefusedNameChar(c, true)) << int(c);
    // Backspace has to pass or the user could not delete while typing. The byte E9 is negative
    // where char is signed, so a plain comparison with the space character would wrongly refuse it
    // as a control character.
    for (const char c : std::string("aZ09 -_.,;'()\b\xe9"))
        EXPECT_FALSE(impora::IsRefusedNameChar(c, false)) << int(c);
    EXPECT_TRUE(impora::IsRefusedNameChar('&', false));
    EXPECT_FALSE(impora::IsRefusedNameChar('&', true));

    EXPECT_EQ(impora::MakeFileNameSafe("A/B: test", false), "A_B_ test");
    // Each refused character becomes one underscore and runs are not merged: tab and quote give
    // two, and the eight characters after the "x" give eight.
    EXPECT_EQ(impora::MakeFileNameSafe("Smith & Co\t\"x\"|?*<>#!", false), "Smith _ Co__x________");
    EXPECT_EQ(impora::MakeFileNameSafe("Smith & Co \xe9", true), "Smith & Co \xe9");
}

// Adds a scripted host and the save page to the themes. The host answers validation and theme
// editing, so a test sets its fields before the step that asks it.
class SavePageTest : public ThemeFixture {
protected:
    void SetUp() override {
        // The themes come first and go last: TearDown destroys the wizard, which may still point
        // at a theme, before the manager.
        ThemeFixture::SetUp();
        wizard = std::make_unique<PageWizard>(&host);
        wizard->saveDir = "/home/user/Transcripts";
        wizard->m_ImportData.emplace_back();
        wizard->m_strInputTitle = "Deposition";
        page = std::make_shared<impora::CTXSCXSavePage>();
        wizard->pages = [this](PageWizard& w) { w.AddPage(page); };
    }
    void TearDown() override {
        wizard.reset();
        ThemeFixture::TearDown();
    }
    // Type 1 is a container and sets the binary flag with it, so that the two fields agree. The
    // tests use 5 for another kind of input.
    void show(int type) {
        wizard->m_nImportFileType = type;
        wizard->m_bBinaryInput = type == 1 ? 1 : 0;
        wizard->ReplacePages(nullptr);
        ASSERT_TRUE(wizard->create());
        ui::processEvents();
    }
    ui::Edit name() { return ui::Edit(page->control(impora::CTXSCXSavePage::kIdFileName)); }
    CTXAuxData& aux() { return wizard->m_ImportData.front().GetAuxData(); }

    ui::TestDriver driver;
    // The wizard gets a bare pointer to this host. Declaring it before the wizard keeps it alive
    // longer.
    HostDouble host;
    std::unique_ptr<PageWizard> wizard;
    std::shared_ptr<impora::CTXSCXSavePage> page;
};

TEST_F(SavePageTest, ProposesTheInputsTitleAndKeepsTheExtensionPtx) {
    show(5);
    EXPECT_EQ(name().text(), "Deposition.ptx");
    EXPECT_EQ(page->control(impora::CTXSCXSavePage::kIdFolder).text(), "/home/user/Transcripts");
    // An extension in another letter case is kept as typed, and a foreign one is replaced. A name
    // ending in a backslash is a folder and gets none, and the dot in "v1.2\Jones" belongs to the
    // folder, so ".ptx" is appended. An empty name stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Smith.PTX", "Smith.PTX"},         {"Out\\", "Out\\"},
        {"brief.doc", "brief.ptx"},         {"Jones", "Jones.ptx"},
        {"v1.2\\Jones", "v1.2\\Jones.ptx"}, {"", ""},
    };
    for (const auto& [typed, expected] : cases) {
        name().setText(typed);
        page->NormalizeFileName();
        EXPECT_EQ(name().text(), expected) << typed;
    }
}

TEST_F(SavePageTest, TheHostsValidationDecides) {
    struct Case {
        int answer;
        bool leaves;
        bool message;
    };
    // Answer 2 blocks without a message from the page, unlike 3 and 7. An answer the page does not
    // know therefore blocks as well.
    const Case cases[] = {
        {0, true, false}, {1, true, false}, {2, false, false}, {3, false, true}, {7, false, true}};
    show(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        host.validation = c.answer;
        name().setText("Smith, John.doc");
        const std::size_t boxes = driver.messageBoxes().size();
        EXPECT_EQ(page->OnNextExit(), c.leaves);
        // The host is asked about the corrected name: "Smith, John.doc" has already become "Smith,
        // John.ptx" by then.
        EXPECT_EQ(host.validated.back(), "Smith, John.ptx");
        EXPECT_EQ(driver.messageBoxes().size(), boxes + (c.message ? 1 : 0));
        if (c.message) {
            EXPECT_EQ(driver.messageBoxes().back().text,
                      "The transcript cannot be saved with this filename: \"Smith, John.ptx\"");
        }
        if (c.leaves) {
            // The wizard's save name is in lower case, while the record keeps the letter case that
            // was typed.
            EXPECT_EQ(wizard->m_strSaveFile, "smith, john.ptx");
            EXPECT_EQ(wizard->m_ImportData.front().m_sFileName, "Smith, John.ptx");
        } else {
            EXPECT_TRUE(name().hasFocus());
            // The whole name is selected so that typing replaces it; "Smith, John.ptx" has 15
            // characters.
            EXPECT_EQ(name().getSel(), std::make_pair(0, 15));
        }
        // Emptied so that a later accepted case cannot pass on the value left by an earlier one.
        wizard->m_strSaveFile.clear();
    }
}

TEST_F(SavePageTest, WithoutAHostThePageNeverBlocks) {
    // Uses its own wizard and page, because the fixture's wizard was built with a host.
    PageWizard alone;
    alone.m_ImportData.emplace_back();
    auto own = std::make_shared<impora::CTXSCXSavePage>();
    alone.pages = [&](PageWizard& w) { w.AddPage(own); };
    alone.ReplacePages(nullptr);
    ASSERT_TRUE(alone.create());
    ui::Edit(own->control(impora::CTXSCXSavePage::kIdFileName)).setText("Any");
    // With nobody to validate the name, the exit succeeds, and the name is still completed and put
    // in lower case.
    EXPECT_TRUE(own->OnNextExit());
    EXPECT_EQ(alone.m_strSaveFile, "any.ptx");
}

TEST_F(SavePageTest, AnotherInputAlwaysTakesTheThemeInTheBox) {
    // Set before the page is shown, since this theme becomes the first selection in the box.
    wizard->m_pImportTheme = alpha;
    show(5);
    EXPECT_FALSE(page->control(impora::kIdThemeEmbedded).isVisible());
    EXPECT_FALSE(page->control(impora::kIdThemeChosen).isVisible());
    EXPECT_TRUE(page->control(impora::CTXSCXSavePage::kIdThemeLabel).isVisible());
    EXPECT_EQ(page->ThemeBox().Combo().text(), "Alpha");
    page->ThemeBox().SelectTheme("Beta");
    ASSERT_TRUE(page->OnNextExit());
    // The theme in the box goes to three places on exit: the aux data, the wizard and the
    // manager's current theme.
    EXPECT_EQ(aux().GetTheme(), beta);
    EXPECT_EQ(wizard->m_pImportTheme, beta);
    EXPECT_EQ(manager->GetCurrentTheme(), beta);
}

TEST_F(SavePageTest, AContainerKeepsItsEmbeddedThemeOrTakesTheChosenOne) {
    // The embedded theme has to be in the aux data before the page is shown, as the page then
    // starts on the embedded choice.
    aux().SetTheme(beta);
    show(1);
    EXPECT_TRUE(page->control(impora::kIdThemeEmbedded).isVisible());
    EXPECT_EQ(ui::Button(page->control(impora::kIdThemeEmbedded)).checked(), 1);
    EXPECT_FALSE(page->control(impora::kIdThemeBox).isEnabled());
    // Changes the disabled box from code to prove that its selection is ignored while the embedded
    // theme is chosen.
    page->ThemeBox().SelectTheme("Alpha");
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_EQ(aux().GetTheme(), beta);
    EXPECT_EQ(wizard->m_pImportTheme, beta);

    // Choosing the other option enables the box, and from then on its selection counts.
    page->control(impora::kIdThemeChosen).click();
    EXPECT_TRUE(page->control(impora::kIdThemeBox).isEnabled());
    page->ThemeBox().SelectTheme("Alpha");
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_EQ(aux().GetTheme(), alpha);
    EXPECT_EQ(manager->GetCurrentTheme(), alpha);
}

TEST_F(SavePageTest, AnEditedThemeIsShownInTheBox) {
    show(5);
    page->ThemeBox().SelectTheme("Alpha");
    host.editResult = 1;
    host.edited = beta;
    page->control(impora::kIdEditTheme).click();
    // The host is handed the theme selected in the box, and the one it returns is selected
    // afterwards.
    EXPECT_EQ(host.editAsked, alpha);
    EXPECT_EQ(page->ThemeBox().Combo().text(), "Beta");
    host.edited = nullptr;  // a host answering 1 without a theme changes nothing
    page->control(impora::kIdEditTheme).click();
    EXPECT_EQ(page->ThemeBox().Combo().text(), "Beta");
}

using impora::CTXPropsPage;

// Sets up the properties page with one record and no host. Its defaults come from the input's file
// name, the transcript type and the date, so show() takes these together.
class PropsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        wizard = std::make_unique<PageWizard>();
        wizard->m_ImportData.emplace_back();
        page = std::make_shared<CTXPropsPage>();
        wizard->pages = [this](PageWizard& w) { w.AddPage(page); };
    }
    void TearDown() override { wizard.reset(); }
    // Shows the page for an input with aux data of that type and date.
    void show(const std::string& input, std::uint32_t type, std::uint32_t date) {
        // The name and the aux data have to be in place before create(), because the page derives
        // its defaults on entry.
        wizard->m_strInputFile = "/cases/" + input;
        aux().m_dwTxType = type;
        aux().m_dwTxDate = date;
        wizard->ReplacePages(nullptr);
        ASSERT_TRUE(wizard->create());
        ui::processEvents();
    }
    CTXAuxData& aux() { return wizard->m_ImportData.front().GetAuxData(); }
    ui::Control box(int id) { return page->control(id); }
    std::string title() { return box(CTXPropsPage::kIdTitle).text(); }

    ui::TestDriver driver;
    std::unique_ptr<PageWizard> wizard;
    std::shared_ptr<CTXPropsPage> page;
};

TEST_F(PropsPageTest, AWitnessTitleIsComposedFromTheNamesAndVolume) {
    // The date packs the year above bit 16, the month above bit 8 and the day below, so this is 7
    // March 2024. The part of the file name before the comma becomes the last name.
    show("Doe, Jane.txt", 1, 2024 * 65536 + 3 * 256 + 7);
    EXPECT_EQ(box(CTXPropsPage::kIdLastName).text(), "Doe");
    EXPECT_EQ(title(), "Doe");
    box(CTXPropsPage::kIdLastName).setText("SMITH");
    box(CTXPropsPage::kIdFirstName).typeText("JOHN");
    box(CTXPropsPage::kIdVolume).setText("2");
    // The title follows the fields as last name, comma, first name and then the volume.
    EXPECT_EQ(title(), "SMITH, JOHN - Vol. 2");
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_EQ(aux().m_strTxTitle, "SMITH, JOHN - Vol. 2");
    // The stored witness has the first name in front, the reverse of the title's order.
    EXPECT_EQ(aux().m_strWitness, "JOHN SMITH");
    EXPECT_EQ(aux().m_strVolume, "2");
    EXPECT_EQ(aux().m_dwTxDate, 2024u * 65536 + 3 * 256 + 7);
    // 0xFFFF means that the transcript has no time. Zero would not do, since it packs as midnight.
    EXPECT_EQ(aux().m_wTxCode, 0xFFFF);
}

TEST_F(PropsPageTest, TheCaseNameComesFromThePartiesAndSplitsBack) {
    show("Hearing.txt", 2, 2024 * 65536 + 3 * 256 + 7);
    EXPECT_FALSE(box(CTXPropsPage::kIdLastName).isEnabled());
    EXPECT_EQ(box(CTXPropsPage::kIdCaseName).text(), "Hearing");
    ui::ComboBox(box(CTXPropsPage::kIdPlaintiff)).setText("Acme Corp.");
    ui::ComboBox(box(CTXPropsPage::kIdDefendant)).setText("Jones");
    // The case name is composed first, because the title for this type is taken from it.
    page->ComposeCaseName();
    page->ComposeTitle();
    EXPECT_EQ(box(CTXPropsPage::kIdCaseName).text(), "Acme Corp. v. Jones");
    EXPECT_EQ(title(), "Acme Corp. v. Jones");

    struct Case {
        const char* caseName;
        const char* plaintiff;
        const char* defendant;
    };
    // The separator is "v" or "vs" in either letter case, with or without a period, and extra
    // spaces around it are swallowed. Without a separator both parties are emptied, so nothing is
    // left over from the case before.
    const Case cases[] = {
        {"Acme vs. Jones", "Acme", "Jones"},
        {"Acme  VS Jones Inc", "Acme", "Jones Inc"},
        {"Ohio v.   Brown", "Ohio", "Brown"},
        {"Ohio V Brown", "Ohio", "Brown"},
        {"In re Estate", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        ui::ComboBox combo(box(CTXPropsPage::kIdCaseName));
        // Drops the list selection first, so that the box holds free text and not a chosen entry.
        combo.setCurSel(-1);
        combo.setText(c.caseName);
        page->SplitCaseName();
        EXPECT_EQ(box(CTXPropsPage::kIdPlaintiff).text(), c.plaintiff);
        EXPECT_EQ(box(CTXPropsPage::kIdDefendant).text(), c.defendant);
    }
    // A party the user chose is kept.
    page->m_bPlaintiffTyped = 1;
    ui::ComboBox(box(CTXPropsPage::kIdPlaintiff)).setText("Chosen");
    ui::ComboBox(box(CTXPropsPage::kIdCaseName)).setText("Acme vs. Jones");
    page->SplitCaseName();
    EXPECT_EQ(box(CTXPropsPage::kIdPlaintiff).text(), "Chosen");
    // The flag protects the plaintiff alone; the defendant still follows the case name.
    EXPECT_EQ(box(CTXPropsPage::kIdDefendant).text(), "Jones");
}

// For type 4 the parties are emptied on exit even when the boxes hold text, while the case name
// derived from the file is kept.
TEST_F(PropsPageTest, TheTypeOtherDropsTheParties) {
    show("Hearing.txt", 4, 2024 * 65536 + 3 * 256 + 7);
    ui::ComboBox(box(CTXPropsPage::kIdPlaintiff)).setText("Acme");
    ui::ComboBox(box(CTXPropsPage::kIdDefendant)).setText("Jones");
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_EQ(aux().m_dwTxType, 4u);
    EXPECT_EQ(aux().m_strPlaintiff, "");
    EXPECT_EQ(aux().m_strDefendant, "");
    EXPECT_EQ(aux().m_strCaseName, "Hearing");
}

TEST_F(PropsPageTest, TitlesAreStoredSafeAndWhole) {
    show("Doe.txt", 1, 2024 * 65536 + 3 * 256 + 7);
    box(CTXPropsPage::kIdTitle).setText("A/B: test");
    ASSERT_TRUE(page->OnNextExit());
    // Unsafe characters are replaced when the title is stored, one underscore for each: the slash
    // and the colon here.
    EXPECT_EQ(aux().m_strTxTitle, "A_B_ test");
    // A title of 255 characters has to come through uncut.
    const std::string longTitle(255, 'T');
    box(CTXPropsPage::kIdTitle).setText(longTitle);
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_EQ(aux().m_strTxTitle, longTitle);
}

TEST_F(PropsPageTest, MissingFieldsKeepTheUserOnThePage) {
    struct Case {
        std::uint32_t type;
        int cleared;
        const char* message;
        int focus;
    };
    // The field that must be filled depends on the type: the case name for 2 and 4, the last name
    // for 3. For type 1 the title is tested.
    const Case cases[] = {
        {2, CTXPropsPage::kIdCaseName, "Please enter the case or matter name.", CTXPropsPage::kIdCaseName},
        {4, CTXPropsPage::kIdCaseName, "Please enter the case or matter name.", CTXPropsPage::kIdCaseName},
        {3, CTXPropsPage::kIdLastName, "Please enter the witness' last name.", CTXPropsPage::kIdLastName},
        {1, CTXPropsPage::kIdTitle,
         "Please enter a title for this transcript.\r\nHint: Use the deponent name for a deposition "
         "transcript.",
         CTXPropsPage::kIdTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case needs a new wizard and page, since derived defaults and the typed flag would
        // otherwise carry over. The extra TearDown is harmless, because resetting an empty pointer
        // does nothing.
        SetUp();
        show("Doe.txt", c.type, 2024 * 65536 + 3 * 256 + 7);
        box(c.cleared).setText("");
        // Marks the empty title as the user's own; otherwise the page could compose it again from
        // the last name and the message would not appear.
        if (c.cleared == CTXPropsPage::kIdTitle) page->m_bTitleTyped = 1;
        const std::size_t before = driver.messageBoxes().size();
        EXPECT_FALSE(page->OnNextExit());
        ASSERT_EQ(driver.messageBoxes().size(), before + 1);
        EXPECT_EQ(driver.messageBoxes().back().text, c.message);
        EXPECT_TRUE(box(c.focus).hasFocus());
        TearDown();
    }
}

TEST_F(PropsPageTest, ATranscriptWithoutADateKeepsNone) {
    show("Doe.txt", 1, 0);
    // Date 0 derives no defaults.
    EXPECT_EQ(box(CTXPropsPage::kIdLastName).text(), "");
    EXPECT_TRUE(ui::DateEdit(box(CTXPropsPage::kIdDate)).isNone());
    // Without a date nothing is filled in from the file name, so the test enters the required
    // fields itself.
    box(CTXPropsPage::kIdLastName).setText("Doe");
    box(CTXPropsPage::kIdTitle).setText("Doe");
    ASSERT_TRUE(page->OnNextExit());
    // An empty date box is stored as 0, not as today's date.
    EXPECT_EQ(aux().m_dwTxDate, 0u);
    // A date the user sets is stored.
    ASSERT_TRUE(ui::DateEdit(box(CTXPropsPage::kIdDate)).setDate({2023, 11, 2}));
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_EQ(aux().m_dwTxDate, 2023u * 65536 + 11 * 256 + 2);
}

TEST_F(PropsPageTest, AContainersTimeIsShownAndKept) {
    wizard->m_nImportFileType = 1;
    // The time packs the hour above bit 8 and the minute below: 14 * 256 + 30 = 3614 is 14:30.
    aux().m_wTxCode = 14 * 256 + 30;
    show("Doe.txt", 1, 2024 * 65536 + 3 * 256 + 7);
    EXPECT_EQ(ui::Button(box(CTXPropsPage::kIdTimeCheck)).checked(), 1);
    EXPECT_TRUE(box(CTXPropsPage::kIdTime).isEnabled());
    EXPECT_EQ(ui::DateEdit(box(CTXPropsPage::kIdTime)).time(), (ui::DateEdit::Time{14, 30}));
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_EQ(aux().m_wTxCode, 14 * 256 + 30);
    // Clearing the check box disables the time, and the next exit stores 0xFFFF in place of 14:30.
    box(CTXPropsPage::kIdTimeCheck).click();
    EXPECT_FALSE(box(CTXPropsPage::kIdTime).isEnabled());
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_EQ(aux().m_wTxCode, 0xFFFF);
}

TEST_F(PropsPageTest, WideningThePageSpreadsTheColumns) {
    show("Doe.txt", 1, 2024 * 65536 + 3 * 256 + 7);
    auto rect = [&](int id) { return box(id).rect(); };
    const int ids[] = {CTXPropsPage::kIdExpert, CTXPropsPage::kIdCourt,    CTXPropsPage::kIdOther,
                       CTXPropsPage::kIdTitle,  CTXPropsPage::kIdLastName, CTXPropsPage::kIdFirstName,
                       CTXPropsPage::kIdVolume};
    std::map<int, plat::gfx::Rect> before;
    // Taken before the resize, because the checks below compare shifts and not absolute positions.
    for (const int id : ids) before[id] = rect(id);
    const plat::gfx::Rect client = page->clientRect();
    page->moveWindow({0, 0, client.width() + 300, client.height()});
    ui::processEvents();
    // Allows two pixels for rounding when the extra width is divided between the columns.
    auto near = [](int actual, int expected) { return std::abs(actual - expected) <= 2; };
    // The 300 extra pixels shift the type buttons by 33, 67 and 100 percent: 99, 201 and 300.
    EXPECT_TRUE(near(rect(CTXPropsPage::kIdExpert).left - before[CTXPropsPage::kIdExpert].left, 99));
    EXPECT_TRUE(near(rect(CTXPropsPage::kIdCourt).left - before[CTXPropsPage::kIdCourt].left, 201));
    EXPECT_TRUE(near(rect(CTXPropsPage::kIdOther).left - before[CTXPropsPage::kIdOther].left, 300));
    EXPECT_TRUE(near(rect(CTXPropsPage::kIdTitle).width() - before[CTXPropsPage::kIdTitle].width(), 300));
    EXPECT_TRUE(
        near(rect(CTXPropsPage::kIdLastName).width() - before[CTXPropsPage::kIdLastName].width(), 150));
    // The left edge moves by 150 and the right by 300, so the first name widens by 150, just as
    // the last name does. The volume moves with the column and keeps its width.
    EXPECT_TRUE(near(rect(CTXPropsPage::kIdFirstName).left - before[CTXPropsPage::kIdFirstName].left, 150));
    EXPECT_TRUE(near(rect(CTXPropsPage::kIdFirstName).right - before[CTXPropsPage::kIdFirstName].right, 300));
    EXPECT_TRUE(near(rect(CTXPropsPage::kIdVolume).left - before[CTXPropsPage::kIdVolume].left, 150));
    EXPECT_EQ(rect(CTXPropsPage::kIdVolume).width(), before[CTXPropsPage::kIdVolume].width());
}

TEST_F(PropsPageTest, DefaultsAreDerivedOncePerDateUntilReset) {
    show("Doe, Jane.txt", 1, 2024 * 65536 + 3 * 256 + 7);
    ASSERT_EQ(box(CTXPropsPage::kIdLastName).text(), "Doe");
    box(CTXPropsPage::kIdTitle).setText("Typed");
    // Entering again for the same date keeps what the user typed.
    wizard->m_strInputFile = "/cases/Roe.txt";
    // The file name has changed but the date has not, so the page treats its defaults as already
    // derived and leaves the fields alone.
    page->OnNextEntry();
    EXPECT_EQ(title(), "Typed");
    // A new selection derives them afresh.
    page->ResetDerivedDefaults();
    page->OnNextEntry();
    EXPECT_EQ(box(CTXPropsPage::kIdLastName).text(), "Roe");
    // The reset also gives up the title the user typed, so a new input does not inherit it.
    EXPECT_EQ(title(), "Roe");
}

}  // namespace
