/*
 * Runs the bundle properties dialog modally against a prepared bundle: once read-only, once edited
 * and accepted, once edited and cancelled. The function queued with onNextDialog runs inside
 * doModal, plays the user and ends by clicking a button that closes the dialog, so it must be
 * queued before doModal is called. What the dialog left behind is then checked in the bundle, in
 * the dialog object and in the stored entry lists. Those lists sit under a settings key of the
 * tests' own and are dropped before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle/model/PubBundle.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/settings/StringRegList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "shell/app/BundlePropertiesDlg.h"

namespace ui = plat::ui;

namespace {

constexpr const char* kTestSettings = "SOFTWARE\\Tessaly\\BundlePropertiesTest";
// Cleanup goes by these names, so a list that the dialog stores under another name would carry its
// entries over into the next test.
const char* const kLists[] = {"BundlePropType", "BundlePropPlaintiff", "BundlePropDefendant",
                              "BundlePropClient"};

// Reads through a fresh list object, so the result is what was really stored and not something the
// dialog holds in memory.
std::vector<std::string> stored(const char* list) {
    std::vector<std::string> out;
    CStringRegList(list, 15).LoadEntries(out);
    return out;
}

class BundlePropertiesDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        // Comes before dropLists, which deletes under whatever settings key is in force; TearDown
        // keeps to the same rule by dropping the lists before it changes the key.
        SetKvoSettingsKey(kTestSettings);
        dropLists();
        CPubBundleCaseDescriptor descriptor;
        descriptor.m_strPlaintiff = "Smith";
        descriptor.m_strDefendant = "Jones";
        // Differs from "Smith v. Jones" in case alone and must still count as the automatic title.
        descriptor.m_strCaption = "smith v. jones";
        descriptor.m_strNumber = "24-117";
        // Not one of the built-in case types, so the dialog has to add it to the choices itself.
        descriptor.m_strType = "Maritime Salvage";
        bundle.SetCaseDescriptor(descriptor);
        CPubBundleClient client;
        client.m_strName = "Harbour Mutual";
        client.m_strReference = "HM-9";
        bundle.SetClient(client);
        // Clears any mark left by the setup, so that IsDirty later tells what the dialog did.
        bundle.SetDirty(false);
    }
    void TearDown() override {
        dropLists();
        SetKvoSettingsKey("");
    }
    static void dropLists() {
        for (const char* list : kLists) {
            CStringRegList regList(list, 15);
            regList.DeleteKeyTree(regList.OpenAppKey(), list);
        }
    }
    CPubBundle bundle;
};

}  // namespace

TEST_F(BundlePropertiesDlgTest, ReadOnlyShowsTheCaseKeepsTheAutomaticTitleAndCloseSavesNothing) {
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        EXPECT_EQ(d.text(), "Bundle Properties (Read-Only)");
        EXPECT_EQ(d.itemText(CBundlePropertiesDlg::kPlaintiff), "Smith");
        EXPECT_EQ(d.itemText(CBundlePropertiesDlg::kDefendant), "Jones");
        EXPECT_EQ(d.itemText(CBundlePropertiesDlg::kCaseTitle), "smith v. jones");
        EXPECT_EQ(d.itemText(CBundlePropertiesDlg::kClient), "Harbour Mutual");
        EXPECT_EQ(d.itemText(CBundlePropertiesDlg::kCaseType), "Maritime Salvage");
        ui::ComboBox types = d.item<ui::ComboBox>(CBundlePropertiesDlg::kCaseType);
        EXPECT_EQ(types.itemText(0), "Discrimination");
        // The built-in types fill indexes 0 to 14 and the bundle's own type follows at 15.
        EXPECT_EQ(types.itemText(14), "Wrongful Termination");
        EXPECT_EQ(types.itemText(15), "Maritime Salvage");
        for (int id : {1, 2, CBundlePropertiesDlg::kDisplayCoverPage})
            EXPECT_FALSE(d.control(id).isVisible()) << id;
        for (int id : {CBundlePropertiesDlg::kPlaintiff, CBundlePropertiesDlg::kCaseTitle})
            EXPECT_FALSE(d.control(id).isEnabled()) << id;
        ui::Control close = d.control(CBundlePropertiesDlg::kClose);
        EXPECT_TRUE(close.isVisible());
        EXPECT_TRUE(close.isEnabled());
        close.click();
        return -1;
    });
    // SetReadOnly is not called here, so the test also fixes read-only as the default.
    CBundlePropertiesDlg dialog(&bundle, nullptr);
    EXPECT_EQ(dialog.doModal(), ui::IDCANCEL);
    EXPECT_TRUE(dialog.IsAutomaticTitle());
    EXPECT_FALSE(bundle.IsDirty());
    // The bundle's unknown type is stored even though nothing was saved, while the plaintiff list
    // stays empty.
    EXPECT_EQ(stored("BundlePropType"), std::vector<std::string>{"Maritime Salvage"});
    EXPECT_TRUE(stored("BundlePropPlaintiff").empty());
}

TEST_F(BundlePropertiesDlgTest, ReadWriteFollowsThePartiesInTheTitleAndSavesIntoTheBundle) {
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        ui::Control plaintiff = d.control(CBundlePropertiesDlg::kPlaintiff);
        plaintiff.setText("");
        plaintiff.setFocus();
        // The name is typed key by key into the emptied field, and the title has to follow it. The
        // new title takes "Jones" from the defendant field, so the old lower-case spelling is
        // gone.
        plaintiff.typeText("Brown");
        EXPECT_EQ(d.itemText(CBundlePropertiesDlg::kCaseTitle), "Brown v. Jones");
        d.control(CBundlePropertiesDlg::kMatterNumber).setText("24-118");
        d.control(1).click();
        return -1;
    });
    CBundlePropertiesDlg dialog(&bundle, nullptr);
    dialog.SetReadOnly(false);
    EXPECT_EQ(dialog.doModal(), ui::IDOK);
    EXPECT_TRUE(bundle.IsDirty());
    EXPECT_EQ(bundle.GetCaseDescriptor().m_strPlaintiff, "Brown");
    EXPECT_EQ(bundle.GetCaseDescriptor().m_strCaption, "Brown v. Jones");
    EXPECT_EQ(bundle.GetCaseDescriptor().m_strNumber, "24-118");
    EXPECT_EQ(bundle.GetClient().m_strName, "Harbour Mutual");
    EXPECT_EQ(stored("BundlePropPlaintiff"), std::vector<std::string>{"Brown"});
    // Accepting stores the client as well, although that field was not edited.
    EXPECT_EQ(stored("BundlePropClient"), std::vector<std::string>{"Harbour Mutual"});

    // A title of its own switches the automatic title off.
    CPubBundleCaseDescriptor own = bundle.GetCaseDescriptor();
    // The parties are now Brown and Jones, so this caption no longer matches the title built from
    // them.
    own.m_strCaption = "In re Brown";
    bundle.SetCaseDescriptor(own);
    driver.onNextDialog([](ui::Dialog& d) {
        d.control(CBundlePropertiesDlg::kDefendant).setText("Green");
        d.control(CBundlePropertiesDlg::kDefendant).typeText("e");
        // An automatic title would have become "Brown v. Greene" after this typing.
        EXPECT_EQ(d.itemText(CBundlePropertiesDlg::kCaseTitle), "In re Brown");
        d.control(2).click();
        return -1;
    });
    CBundlePropertiesDlg second(&bundle, nullptr);
    second.SetReadOnly(false);
    EXPECT_EQ(second.doModal(), ui::IDCANCEL);
    EXPECT_FALSE(second.IsAutomaticTitle());
}
