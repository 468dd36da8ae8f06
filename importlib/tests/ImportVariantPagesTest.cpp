#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "importlib/wizard/TXSCXSecurityPage.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;
using impora::CTXSCXSecurityPage;

namespace {

// A wizard whose pages the test chooses.
class PageWizard : public impora::CTZTxImportWiz {
public:
    PageWizard()
        : CTZTxImportWiz(nullptr, nullptr, nullptr, nullptr, nullptr, 0, "Viewer", 1, 0,
                         "SOFTWARE\\Tessaly\\Variant Tests", nullptr) {}
    std::function<void(PageWizard&)> pages;
    void AddPages(std::list<std::string>*) override {
        if (pages) pages(*this);
    }
};

class SecurityPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        wizard = std::make_unique<PageWizard>();
        wizard->m_ImportData.emplace_back();
        page = std::make_shared<CTXSCXSecurityPage>();
        wizard->pages = [this](PageWizard& w) { w.AddPage(page); };
    }
    void TearDown() override { wizard.reset(); }
    void show() {
        wizard->ReplacePages(nullptr);
        ASSERT_TRUE(wizard->create());
        ui::processEvents();
    }
    CTXAuxData& aux() { return wizard->m_ImportData.front().GetAuxData(); }
    ui::Button button(int id) { return ui::Button(page->control(id)); }
    ui::Edit edit(int id) { return ui::Edit(page->control(id)); }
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

    ui::TestDriver driver;
    std::unique_ptr<PageWizard> wizard;
    std::shared_ptr<CTXSCXSecurityPage> page;
};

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
    EXPECT_TRUE(page->control(CTXSCXSecurityPage::kIdDraftWatermark).isEnabled());
    EXPECT_EQ(button(CTXSCXSecurityPage::kIdSealed).checked(), 1);
    EXPECT_EQ(button(CTXSCXSecurityPage::kIdPasswordCheck).checked(), 1);
    EXPECT_EQ(edit(CTXSCXSecurityPage::kIdPassword).text(), "SECRET");
    EXPECT_TRUE(page->control(CTXSCXSecurityPage::kIdPassword).isEnabled());
    // All pages; the custom watermark's controls wait for their check box.
    EXPECT_EQ(button(CTXSCXSecurityPage::kIdAllPages).checked(), 1);
    EXPECT_FALSE(page->control(CTXSCXSecurityPage::kIdWatermarkText).isEnabled());
    EXPECT_FALSE(page->control(CTXSCXSecurityPage::kIdWatermarkPages).isEnabled());
}

TEST_F(SecurityPageTest, AnotherInputTakesTheSettings) {
    page->WriteInt("TxVersion", 1);
    page->WriteInt("Sealed", 1);
    page->WriteInt("DraftWatermark", 1);
    page->WriteInt("Encrypt", 1);
    aux().m_header.m_bEncrypted = 1;
    aux().m_header.m_strPassword = "IGNORED";
    show();
    EXPECT_EQ(button(CTXSCXSecurityPage::kIdDraft).checked(), 1);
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

TEST_F(SecurityPageTest, ThePasswordIsHiddenOnTheScreen) {
    show();
    button(CTXSCXSecurityPage::kIdPasswordCheck).click();
    const plat::gfx::Rect r = page->control(CTXSCXSecurityPage::kIdPassword).rect();
    auto pixels = [&](const std::string& text) {
        edit(CTXSCXSecurityPage::kIdPassword).setText(text);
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
    wizard->AddTranscriptPassword("EARLIER");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit(CTXSCXSecurityPage::kIdPassword).setText(c.typed);
        const std::size_t before = driver.messageBoxes().size();
        EXPECT_FALSE(page->OnNextExit());
        ASSERT_EQ(driver.messageBoxes().size(), before + 1);
        EXPECT_EQ(driver.messageBoxes().back().text, c.message);
        EXPECT_TRUE(page->control(CTXSCXSecurityPage::kIdPassword).hasFocus());
    }
    EXPECT_EQ(wizard->m_Passwords, std::vector<std::string>{"EARLIER"});
}

TEST_F(SecurityPageTest, APasswordReplacesTheWizardsList) {
    wizard->AddTranscriptPassword("FIRST");
    wizard->AddTranscriptPassword("SECOND");
    show();
    button(CTXSCXSecurityPage::kIdPasswordCheck).click();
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
    page->WriteInt("Encrypt", 1);
    wizard->AddTranscriptPassword("EARLIER");
    show();
    edit(CTXSCXSecurityPage::kIdPassword).setText("TYPED");
    button(CTXSCXSecurityPage::kIdPasswordCheck).click();  // unchecks
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_EQ(edit(CTXSCXSecurityPage::kIdPassword).text(), "");
    EXPECT_EQ(aux().m_header.m_bEncrypted, 0);
    EXPECT_EQ(wizard->m_ImportData.front().m_sPassword, "");
    EXPECT_EQ(wizard->m_Passwords, std::vector<std::string>{"EARLIER"});
    EXPECT_EQ(setting("Encrypt"), 0);
}

TEST_F(SecurityPageTest, StatusBitsChangeOnlyTheirOwn) {
    wizard->m_bBinaryInput = 1;
    aux().m_dwStatus = CTXAuxData::kStatusSealed | CTXAuxData::kStatusSigned | 0x80000000u;
    show();
    button(CTXSCXSecurityPage::kIdDraft).click();
    EXPECT_TRUE(page->control(CTXSCXSecurityPage::kIdDraftWatermark).isEnabled());
    button(CTXSCXSecurityPage::kIdCustomWatermark).click();
    EXPECT_TRUE(page->control(CTXSCXSecurityPage::kIdWatermarkText).isEnabled());
    EXPECT_FALSE(page->control(CTXSCXSecurityPage::kIdWatermarkPages).isEnabled());
    edit(CTXSCXSecurityPage::kIdWatermarkText).typeText("CONFIDENTIAL");
    button(CTXSCXSecurityPage::kIdSelectedPages).click();
    EXPECT_TRUE(page->control(CTXSCXSecurityPage::kIdWatermarkPages).isEnabled());
    // Letters are ignored in the page list.
    edit(CTXSCXSecurityPage::kIdWatermarkPages).typeText("1-5, 9x;a");
    EXPECT_EQ(edit(CTXSCXSecurityPage::kIdWatermarkPages).text(), "1-5, 9");
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_EQ(aux().m_dwStatus, CTXAuxData::kStatusDraft | CTXAuxData::kStatusSealed |
                                    CTXAuxData::kStatusSigned | 0x80000000u |
                                    CTXSCXSecurityPage::kStatusCustomWatermark);
    EXPECT_TRUE(aux().HasCustomWatermark());
    EXPECT_EQ(aux().GetWatermarkText(), "CONFIDENTIAL");
    EXPECT_EQ(aux().GetWatermarkPageText(), "1-5, 9");
    EXPECT_EQ(setting("TxVersion"), 1);
    EXPECT_EQ(setting("Sealed"), 1);

    // Back to a final, unsealed copy with the watermark on all pages, then without it.
    button(CTXSCXSecurityPage::kIdFinal).click();
    button(CTXSCXSecurityPage::kIdSealed).click();
    button(CTXSCXSecurityPage::kIdAllPages).click();
    ASSERT_TRUE(page->OnNextExit());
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
    button(CTXSCXSecurityPage::kIdDraftWatermark).setCheck(1);
    ASSERT_TRUE(page->OnNextExit());
    EXPECT_FALSE(aux().IsDraft());
    EXPECT_EQ(setting("DraftWatermark"), 1);
}

}  // namespace
