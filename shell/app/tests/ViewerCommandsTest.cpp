/*
 * Checks the viewer's menu table, the rules that enable its commands, and three commands that end
 * in a dialog or a desktop call. The menu and rule tests work on plain values and need no window.
 * The others set the settings key and start the application first, then catch the outcome through
 * a hook: a TestDriver handler for a dialog, or a replaced desktop opener for an address. Because
 * the key and the manager singletons outlive a test, those tests destroy the managers they used
 * and reset the key as their last steps.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/BundleCoverPageXMLFile.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestDriver.h"
#include "printing/options/CoverPagePreviewDlg.h"
#include "printstyles/ThemeManager.h"
#include "shell/app/ViewerAboutBoxDlg.h"
#include "shell/app/ViewerBars.h"
#include "shell/app/ViewerCommandRules.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/app/ViewerResources.h"
#include "shell/kit/help/HtmlHelp.h"
#include "tools/testsupport/TestEnvironment.h"

namespace ui = plat::ui;

namespace {

// The menu as lines "path|id|text" ("path|-" for a separator), in order.
void flatten(const ui::Menu& menu, const std::string& path, std::vector<std::string>& out) {
    // Depth first, so a pop-up's entries stand where the pop-up itself would and the pop-up gets
    // no line of its own. The path grows by the raw text and ">", as in "&File>" and then
    // "&File>Save &As>".
    for (const ui::MenuItem& item : menu.items) {
        if (item.popup) {
            flatten(*item.popup, path + item.text + ">", out);
        } else if (item.separator) {
            out.push_back(path + "|-");
        } else {
            out.push_back(path + "|" + std::to_string(item.id) + "|" + item.text);
        }
    }
}

// Every item and pop-up under `menu` has its own access key: one letter after a single "&",
// not shared with another entry of the same pop-up.
void expectAccessKeys(const ui::Menu& menu, const std::string& path) {
    // One set for each call, so a letter may recur in different pop-ups: "&Full-sized..." is used
    // under both Transcript and Document.
    std::set<char> used;
    for (const ui::MenuItem& item : menu.items) {
        if (item.separator) continue;
        const std::string where = path + item.text;
        std::vector<char> keys;
        // Stopping one short of the end keeps the look at the next character in range; an
        // ampersand at the very end names no key.
        for (std::size_t i = 0; i + 1 < item.text.size(); ++i) {
            if (item.text[i] != '&') continue;
            // A doubled ampersand stands for a literal one and gives no key. Upper case makes "&a"
            // and "&A" count as the same letter.
            if (item.text[i + 1] != '&') keys.push_back(static_cast<char>(std::toupper(item.text[i + 1])));
            // Steps over the character after the ampersand, so the second half of "&&" is not
            // taken as the start of a key.
            ++i;
        }
        // Has to be fatal, since the next check reads keys[0]. It leaves only this call; the
        // callers carry on with their other entries.
        ASSERT_EQ(keys.size(), 1u) << where;
        // The insert fails when the letter is already taken. In the Bundle pop-up "&Scrivex
        // Bundle..." has S, which is why "Summation S&BF..." uses B.
        EXPECT_TRUE(used.insert(keys[0]).second) << where << " shares its key";
        if (item.popup) expectAccessKeys(*item.popup, where + ">");
    }
}

}  // namespace

TEST(ViewerMenu, HoldsEveryCommandOfMenu129InItsPlace) {
    std::vector<std::string> lines;
    flatten(BuildViewerMenu(), "", lines);
    // Compared by position, so moving an entry, changing its id or rewording it, including the
    // shortcut after the tab, needs the same change here. A separator shows only its pop-up's
    // path.
    const std::vector<std::string> expected = {
        "&File>|32869|&Open\tCtrl+O",
        "&File>Save &As>&Bundle>|32877|&Scrivex Bundle...",
        "&File>Save &As>&Bundle>|-",
        "&File>Save &As>&Bundle>|32879|&Zevudezir 4 Bundle...",
        "&File>Save &As>&Bundle>|32880|&Tessaly 10 TVX...",
        "&File>Save &As>&Bundle>|-",
        "&File>Save &As>&Bundle>|32875|Summation S&BF...",
        "&File>Save &As>&Bundle>|-",
        "&File>Save &As>&Bundle>|32876|Sanction &MDB...",
        "&File>Save &As>&Transcript>|33017|&Scrivex...",
        "&File>Save &As>&Transcript>|-",
        "&File>Save &As>&Transcript>|33018|&ASCII...",
        "&File>Save &As>&Transcript>|33019|&RTF...",
        "&File>Save &As>&Transcript>|33020|&XML...",
        "&File>Save &As>&Transcript>|33037|&PTF...",
        "&File>Save &As>&Transcript>|-",
        "&File>Save &As>&Transcript>|33058|Summation S&BF...",
        "&File>Save &As>&Transcript>|-",
        "&File>Save &As>&Transcript>|33059|Sanction &MDB...",
        "&File>Save &As>&Document>|33021|&PEX Document...",
        "&File>Save &As>&Document>|-",
        "&File>Save &As>&Document>|33022|&Native File...",
        "&File>Save &As>&Document>|33023|&Image File...",
        "&File>|-",
        "&File>Page Set&up>&Transcript>|32790|&Full-sized...",
        "&File>Page Set&up>&Transcript>|32791|&Condensed...",
        "&File>Page Set&up>&Transcript>|-",
        "&File>Page Set&up>&Transcript>|32792|&Word Index...",
        "&File>Page Set&up>&Transcript>|-",
        "&File>Page Set&up>&Transcript>|33070|Co&ver Page...",
        "&File>Page Set&up>&Transcript>|33071|&Errata Sheet...",
        "&File>Page Set&up>&Transcript>|33085|Witness Cer&tificate...",
        "&File>Page Set&up>&Document>|32979|&Full-sized...",
        "&File>Page Set&up>&Document>|32980|&Condensed...",
        "&File>Print Pre&view>&Transcript>|32793|&Full-sized...",
        "&File>Print Pre&view>&Transcript>|32814|&Condensed...",
        "&File>Print Pre&view>&Transcript>|-",
        "&File>Print Pre&view>&Transcript>|32815|&Word Index...",
        "&File>Print Pre&view>&Transcript>|-",
        "&File>Print Pre&view>&Transcript>|33068|Co&ver Page...",
        "&File>Print Pre&view>&Transcript>|33069|&Errata Sheet...",
        "&File>Print Pre&view>&Transcript>|33086|Witness Cer&tificate...",
        "&File>Print Pre&view>&Document>|32975|&Full-sized...",
        "&File>Print Pre&view>&Document>|32976|&Condensed...",
        "&File>&Print>&Transcript>|32816|&Full-sized...",
        "&File>&Print>&Transcript>|32797|&Condensed...",
        "&File>&Print>&Transcript>|-",
        "&File>&Print>&Transcript>|32798|&Word Index...",
        "&File>&Print>&Transcript>|-",
        "&File>&Print>&Transcript>|33062|Co&ver Page...",
        "&File>&Print>&Transcript>|33063|&Errata Sheet...",
        "&File>&Print>&Transcript>|33087|Witness Cer&tificate...",
        "&File>&Print>&Document>|32977|&Full-sized...",
        "&File>&Print>&Document>|32978|&Condensed...",
        "&File>|-",
        "&File>|32870|P&roperties...",
        "&File>|-",
        "&File>|57665|E&xit",
        "Edit>|57634|&Copy\tCtrl+C",
        "Edit>|-",
        "Edit>|32946|&Find...\tCtrl+F",
        "Edit>|32931|Find &Next\tF3",
        "Edit>|32930|Find &Previous\tShift+F3",
        "Edit>|-",
        "Edit>|32844|&Go to...\tCtrl+G",
        "Edit>|-",
        "Edit>|32845|P&roperties...\tAlt+Enter",
        "View>|33024|&Word Index",
        "View>|33025|&Video Player",
        "View>|-",
        "View>|32846|&Bundle Cover Page...",
        "View>|33055|&Transcript Cover Page...",
        "View>|32847|&Errata Sheet...",
        "View>|32848|&Signature...",
        "View>|33088|Witness &Certificate...",
        "View>|-",
        "View>&Zoom>|33026|Zoom &In",
        "View>&Zoom>|33027|Zoom &Out",
        "View>&Zoom>|-",
        "View>&Zoom>|33028|Zoom &Custom",
        "View>Zoom &Image>|1434|&Best Fit",
        "View>Zoom &Image>|1433|Fit to &Width",
        "View>Zoom &Image>|-",
        "View>Zoom &Image>|1443|Zoom &In",
        "View>Zoom &Image>|1431|Zoom &Out",
        "View>Zoom &Image>|32982|Zoom &Custom...",
        "View>Zoom &Image>|-",
        "View>Zoom &Image>|32860|&Actual Size",
        "View>&Rotate Image>|1444|&Left (90 degrees)",
        "View>&Rotate Image>|1445|&Right (90 degrees)",
        "View>&Rotate Image>|-",
        "View>&Rotate Image>|1446|&Flip (180 degrees)",
        "Tools>|32864|&Options...",
        "Tools>|33030|&Schedule Court Reporter...",
        "&Help>|33050|&Contents...\tF1",
        "&Help>|33084|&Privacy Statement...",
        "&Help>|-",
        "&Help>|33031|&About Mardane Scrivex Bundle Viewer...",
    };
    // Fatal, because the loop below indexes both lists up to the expected size.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "entry " << i;
    // Each pop-up of the bar (which gives "Edit", "View" and "Tools" their first letters) has an
    // access key for every entry.
    const ui::Menu menu = BuildViewerMenu();
    // Starts one level below the bar, as "Edit", "View" and "Tools" have no ampersand and would
    // fail the one-key check. Each entry of the bar must be a pop-up, since it is dereferenced
    // here.
    for (const ui::MenuItem& popup : menu.items) expectAccessKeys(*popup.popup, popup.text + ">");
    // Word Index starts inactive, Video Player checked.
    EXPECT_TRUE(menu.find(33024)->grayed);
    EXPECT_TRUE(menu.find(33025)->checked);
    // Every catch-all command of the frames is marked so in the table.
    int catchAll = 0;
    for (const SViewerMenuRow& row : ViewerMenuRows()) catchAll += row.catchAll ? 1 : 0;
    EXPECT_GT(catchAll, 0);
}

TEST(ViewerCommandRules, BundleCommandsFollowWhatTheBundleHolds) {
    struct Case {
        const char* what;
        SBundleSnapshot bundle;
        bool save, properties, tvx;
    };
    // From nothing through a package to a single item. Only the empty bundle expects both saving
    // and properties to be off.
    const Case cases[] = {
        {"empty bundle", {}, false, false, false},
        {"a package", {true, false, 2, 1, false}, true, true, false},
        {"one transcript opened alone", {false, true, 1, 0, false}, true, true, true},
        {"one exhibit opened alone", {false, true, 0, 1, false}, true, true, false},
    };
    for (const Case& c : cases) {
        // Format 1 is the one whose state follows the contents of the bundle.
        EXPECT_EQ(SaveBundleAsState(c.bundle, 1).enabled, c.save) << c.what;
        EXPECT_EQ(BundlePropertiesState(c.bundle).enabled, c.properties) << c.what;
        // Without the case exporters the other formats and TVX wait, with their reason.
        for (int format : {3, 5, 6}) {
            // These formats stay off in all four rows, even where format 1 is on, and the state
            // must carry a text that says why.
            const SViewerCommandState state = SaveBundleAsState(c.bundle, format);
            EXPECT_FALSE(state.enabled) << c.what;
            EXPECT_FALSE(state.reason.empty()) << c.what;
        }
        EXPECT_FALSE(SaveBundleAsTvxState(c.bundle).enabled) << c.what;
    }
    // The two snapshots differ only in showCoverPage and neither holds any content, so the flag
    // alone has to switch the command on.
    EXPECT_FALSE(BundleCoverPageState(SBundleSnapshot{}).enabled);
    SBundleSnapshot asksForCover;
    asksForCover.showCoverPage = true;
    EXPECT_TRUE(BundleCoverPageState(asksForCover).enabled);
}

TEST(ViewerCommands, BundleCoverPageShowsTheCaseAndRemovesItsDataFile) {
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    ui::ensureApplication();
    // A page of our own in the bundle manager's folder (the test program's folder has none).
    testsupport::writeFile(
        std::filesystem::path(CBundleManager::GetDefaultApplicationDataFolder()) / "CoverPage.htm",
        "<p><!--field:CaseName-->Case name goes here<!--/field--></p>");
    // Filled inside the handler, because the dialog can be asked for its texts only while it is
    // up.
    std::string caption;
    std::string shown;
    ui::TestDriver driver;
    // Queued before the command runs: OnBundleCoverPage brings up the dialog, and this handler is
    // what answers it.
    driver.onNextDialog([&](ui::Dialog& d) {
        caption = d.text();
        // The cast is unchecked, so the cover page preview must be the first dialog to appear
        // after the handler is queued.
        CBundleCoverPageHtmlWnd& html = static_cast<CCoverPagePreviewDlg&>(d).HtmlWindow();
        shown = html.GetDocumentText();
        // Asks the window to close by way of its page, so the document text has to be read before
        // this.
        html.Navigate("app:closewindow");
        return -1;
    });
    {
        // The inner scope destroys the frame before the managers are torn down below.
        CViewerMainFrame frame;
        ASSERT_TRUE(frame.LoadFrame());
        auto* bar = dynamic_cast<CViewerMenuBar*>(frame.menuBar());
        ASSERT_NE(bar, nullptr);
        CPubBundleCaseDescriptor caseInfo;
        // The ampersand is deliberate test data: the page must show it as plain text, not as an
        // escaped entity.
        caseInfo.m_strCaption = "Smith & Jones";
        CBundleManager::GetInstance()->GetCurrentBundle()->SetCaseDescriptor(caseInfo);
        bar->OnBundleCoverPage();
    }
    EXPECT_EQ(caption, "Smith & Jones");
    EXPECT_NE(shown.find("Smith & Jones"), std::string::npos) << shown;
    // Checked once the dialog and the frame are gone, when the data written for the page must have
    // been removed.
    EXPECT_FALSE(std::filesystem::exists(CBundleCoverPageXMLFile::GetCoverPageXmlPath()));
    // The managers go only after the last check, and the settings key is reset after them.
    CBundleManager::DestroyInstance();
    RqxDestroyAppManager();
    CThemeManager::DestroyThemeMgr(false);
    SetKvoSettingsKey("");
}

TEST(ViewerCommandRules, SchedulingAddressesAreWebAddressesOnly) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"https://a.example/s", "https://a.example/s"},
        {"HTTP://a.example/s", "HTTP://a.example/s"},
        {"a.example/s", "http://a.example/s"},
        {"  a.example  ", "http://a.example"},
        {"file:///etc/passwd", std::nullopt},
        {"\\\\server\\share\\setup.exe", std::nullopt},
        {"//server/share/setup.exe", std::nullopt},
        {"C:\\tools\\run.exe", std::nullopt},
        {"javascript:x", std::nullopt},
        {"/usr/bin/xterm", std::nullopt},
        {"http:/a.example", std::nullopt},
        {"https://", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AcceptSchedulingAddress(c.first), c.second) << c.first;
}

TEST(ViewerCommands, ScheduleCourtReporterOpensOnlyAcceptedAddresses) {
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    ui::ensureApplication();
    ui::TestDriver guard;
    std::vector<std::string> opened;
    // Stands in for the desktop, so addresses are recorded and no browser starts. It holds a
    // reference to the local list, so it has to be removed before the test returns.
    SetDesktopOpener([&opened](const std::string& address) {
        opened.push_back(address);
        return 0ul;
    });
    {
        CViewerMainFrame frame;
        ASSERT_TRUE(frame.LoadFrame());
        auto* bar = dynamic_cast<CViewerMenuBar*>(frame.menuBar());
        ASSERT_NE(bar, nullptr);
        CBundleManager* bundles = CBundleManager::GetInstance();
        CPubBundle* bundle = bundles->GetCurrentBundle();
        bundle->SetSourceXmlPath("/cases/a/bundle.xml");  // a folder bundle: its own page counts
        for (const char* page : {"https://a.example/s", "a.example/s", "file:///etc/passwd",
                                 "\\\\server\\share\\setup.exe", "javascript:x"}) {
            // Works on a copy of the publisher, which must be set back into the bundle before the
            // command can see the new page.
            CPubBundlePublisher publisher = bundle->GetPublisher();
            publisher.m_strSchedulingPage = page;
            bundle->SetPublisher(publisher, false);
            // Called for all five pages; a refused one must leave the recorded list as it was.
            bar->OnScheduleCourtReporter();
        }
        // Open and File > Properties on an empty bundle, through the frame's route.
        bundles->CloseCurrentBundle();
        // Index 0 is File, the first pop-up of the bar. The item states are read while it is open.
        EXPECT_TRUE(bar->openPopup({0}));
        // By the menu table above, 32869 is File > Open and 32870 is File > Properties.
        EXPECT_TRUE(bar->itemState(32869).enabled);
        EXPECT_FALSE(bar->itemState(32870).enabled);
        bar->closePopups();
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"https://a.example/s", "http://a.example/s"}));
    // Drops the lambda before the list it refers to goes out of scope.
    SetDesktopOpener(nullptr);
    CBundleManager::DestroyInstance();
    RqxDestroyAppManager();
    CThemeManager::DestroyThemeMgr(false);
    SetKvoSettingsKey("");
}

TEST(ViewerAboutBox, NamesTheProgramItsVersionAndTheLibrariesItLinks) {
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    ui::ensureApplication();
    // The flag belongs to the app manager, which is destroyed at the end of the test, so it does
    // not carry over to the next one.
    RqxGetAppManager()->m_bViewer = true;
    ui::TestDriver driver;
    std::string caption, version, acknowledgements;
    // Copies the three texts while the dialog is up, then answers with OK so that doModal returns.
    driver.onNextDialog([&](ui::Dialog& d) {
        caption = d.text();
        version = d.itemText(CViewerAboutBoxDlg::kVersion);
        acknowledgements = d.itemText(CViewerAboutBoxDlg::kAcknowledgements);
        return ui::IDOK;
    });
    CViewerAboutBoxDlg about(nullptr);
    about.doModal();
    EXPECT_EQ(caption, "About Mardane Scrivex Bundle Viewer");
    // An exact match, so a new program version needs a new text here.
    EXPECT_EQ(version, "Version: 6.6.0.48");
    // Looks for each name anywhere in the text, so neither the order nor the wording around it
    // matters.
    for (const char* linked : {"Qt 6", "FreeImage", "libxml2", "SQLite", "poppler", "zlib", "log4cpp"})
        EXPECT_NE(acknowledgements.find(linked), std::string::npos) << linked;
    for (const char* absent : {"Outside In", "Boost", "word indexes"})
        EXPECT_EQ(acknowledgements.find(absent), std::string::npos)
            << "not linked or not used so: " << absent;
    // Here the stated use counts as well as the name, so rewording this entry fails the test.
    EXPECT_NE(acknowledgements.find("SQLite (the settings store)"), std::string::npos) << acknowledgements;
    RqxDestroyAppManager();
    SetKvoSettingsKey("");
}
