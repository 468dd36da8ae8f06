/*
 * Checks how the cover page is filled with values and how the preview dialog finds, shows and
 * closes it. The first test calls FillCoverPage on plain strings; the others run the real dialog
 * modally. In those, a callback given to the TestDriver before doModal acts while the dialog is
 * open, and the results it captures are mostly checked after the dialog has ended. The fixture
 * supplies temporary folders and a data file in place of the dialog's defaults, except in the last
 * test, which goes through ShowBundleCoverPage.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/core/BundleCoverPageXMLFile.h"
#include "devkit/VXLogger.h"
#include "foundation/files/PrivateFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "printing/options/CoverPageFill.h"
#include "printing/options/CoverPagePreviewDlg.h"
#include "tools/testsupport/TestEnvironment.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;

namespace {

// The values are escaped for XML, so the case number reads back as "<b>42" and can show whether
// markup in a value stays text. There is no plaintiff, so that field must keep its placeholder.
const char* const kData =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n\t<CompanyInfo>\r\n"
    "\t\t<CaseName>Smith &amp; Jones</CaseName>\r\n"
    "\t\t<CaseNumber>&lt;b&gt;42</CaseNumber>\r\n"
    "\t</CompanyInfo>\r\n";

class CoverPagePreviewDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, plat::gfx::Rect{0, 0, 300, 200}, "Viewer"));
        install = testsupport::makeTempDir("install");
        appData = testsupport::makeTempDir("appdata");
        data = testsupport::testRoot() / "CoverPageInfo.xml";
        testsupport::writeFile(data, kData);
    }
    // The bundle manager is a single shared instance; destroying it keeps one test's bundle from
    // reaching the next.
    void TearDown() override { CBundleManager::DestroyInstance(); }
    // Starts the log at info; text() ends it.
    void StartLog() {
        logPath = testsupport::testRoot() / "cover.log";
        CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
        CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(1);
    }
    // The logger is destroyed before the file is read, so call this once, after the last action
    // whose messages matter.
    std::string LogText() {
        CVXLogger::Destroy();
        return testsupport::readFile(logPath);
    }
    // Must run before doModal, because the dialog looks for its page while it is being
    // initialised.
    void Prepare(CCoverPagePreviewDlg& dialog) {
        dialog.SetSourceFolders(install.string(), appData.string());
        dialog.SetDataFilePath(data.string());
    }

    ui::Window host;
    fs::path install;
    fs::path appData;
    fs::path data;
    fs::path logPath;
};

// Reads the page produced by the build, so the dialog tests also cover the markers in the real
// page.
std::string BuiltPage() {
    return testsupport::readFile(fs::path(COVER_PAGE_BUILD_DIR) / "CoverPage.htm");
}

}  // namespace

TEST(CoverPageFillTest, FieldsTokensAndConditionalRegions) {
    // Covers each kind of marker with and without a value. CaseName is replaced and escaped, while
    // Plaintiff has no value and keeps its region, markers included. Email takes its value, but
    // SchedulingPage falls back to the "#" after the bar. The Logo region stays without its
    // markers, and the Date region goes because its value is empty.
    const std::string page =
        "<h1><!--field:CaseName-->Case name goes here<!--/field--></h1>"
        "<p><!--field:Plaintiff-->Plaintiff name goes here<!--/field--></p>"
        "<a href=\"@@Email|mailto:@@\">x</a><a href=\"@@SchedulingPage|#@@\">y</a>"
        "<!--if:Logo--><img src=\"@@Logo|@@\"><!--/if--><!--if:Date-->[date]<!--/if-->";
    const std::map<std::string, std::string> values = {{"CaseName", "Smith & Jones <\"Q\"> O'Neil"},
                                                       {"Email", "mailto:a@b.c"},
                                                       {"Logo", "/b/logo.png"},
                                                       {"Date", ""}};
    EXPECT_EQ(FillCoverPage(page, values),
              "<h1>Smith &amp; Jones &lt;&quot;Q&quot;&gt; O&#39;Neil</h1>"
              "<p><!--field:Plaintiff-->Plaintiff name goes here<!--/field--></p>"
              "<a href=\"mailto:a@b.c\">x</a><a href=\"#\">y</a>"
              "<img src=\"/b/logo.png\">");
    // An unterminated region is left as it is.
    EXPECT_EQ(FillCoverPage("a<!--field:CaseName-->b", values), "a<!--field:CaseName-->b");
    // Values are shown as they are: token marks in a value are not read again.
    const std::map<std::string, std::string> marked = {
        {"CaseName", "@@CompanyName@@ v. @@@@"}, {"CompanyName", "Acme"}, {"Email", "x@@Logo@@"}};
    // A second pass over the result would turn the first "@@CompanyName@@" into "Acme". Only the
    // token written in the page itself may become that, so "Acme" appears once, at the end.
    EXPECT_EQ(FillCoverPage("<!--field:CaseName-->c<!--/field--> <!--field:CaseName-->d<!--/field-->"
                            " @@Email@@ @@CompanyName@@",
                            marked),
              "@@CompanyName@@ v. @@@@ @@CompanyName@@ v. @@@@ x@@Logo@@ Acme");
}

TEST_F(CoverPagePreviewDlgTest, PageFromTheAppDataFolderIsFilledIntoThePrivateFolder) {
    // Only the application-data folder gets a page; the install folder stays empty, so the search
    // must fail there first and log both steps.
    testsupport::writeFile(appData / "CoverPage.htm", BuiltPage());
    // A link planted at the shared folder's old name must not be followed.
    const fs::path victim = testsupport::testRoot() / "victim.txt";
    testsupport::writeFile(victim, "keep");
    const fs::path shared = fs::temp_directory_path() / "CoverPage.htm";
    fs::create_symlink(victim, shared);

    StartLog();
    std::string shownText;
    std::string caption;
    ui::TestDriver driver;
    // The text and the caption are copied out because the window is gone once doModal returns. The
    // routed command decides the dialog's answer, so doModal gives IDCANCEL and not the -1
    // returned here.
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& dialog = static_cast<CCoverPagePreviewDlg&>(d);
        shownText = dialog.HtmlWindow().GetDocumentText();
        caption = dialog.text();
        d.routeCommand(ui::IDCANCEL);
        return -1;
    });
    // Declared outside the block so that the path outlives the dialog: the file is looked for only
    // after the destructor has run.
    std::string copy;
    {
        CCoverPagePreviewDlg dialog(&host);
        Prepare(dialog);
        dialog.SetTitle("Smith v. Jones");
        EXPECT_EQ(dialog.doModal(), ui::IDCANCEL);
        copy = dialog.GetPageFilePath();
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("Could not access file in install dir: " + (install / "CoverPage.htm").string()),
              std::string::npos);
    EXPECT_NE(log.find("Try: " + (appData / "CoverPage.htm").string()), std::string::npos);
    EXPECT_EQ(caption, "Smith v. Jones");
    EXPECT_NE(shownText.find("Smith & Jones"), std::string::npos) << shownText;
    EXPECT_NE(shownText.find("<b>42"), std::string::npos);                     // shown as text, not markup
    EXPECT_NE(shownText.find("Plaintiff name goes here"), std::string::npos);  // not in the data
    EXPECT_EQ(copy, GetPrivateTempFolder() + "CoverPage.htm");
    EXPECT_TRUE(fs::exists(copy));  // the program's copies stay until the next preview
    EXPECT_EQ(testsupport::readFile(victim), "keep");
    EXPECT_TRUE(fs::is_symlink(shared));
}

TEST_F(CoverPagePreviewDlgTest, CloseLinkInAnyCaseEndsWithOKAndTheViewFollowsTheSize) {
    testsupport::writeFile(install / "CoverPage.htm", BuiltPage());
    ui::TestDriver driver;
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& dialog = static_cast<CCoverPagePreviewDlg&>(d);
        CBundleCoverPageHtmlWnd& html = dialog.HtmlWindow();
        EXPECT_EQ(html.windowRect().width(), dialog.clientRect().width());
        const plat::gfx::Rect r = dialog.windowRect();
        // Growing the dialog by 60 and 40 must resize the view with it, in both directions.
        dialog.moveWindow(plat::gfx::Rect{r.left, r.top, r.right + 60, r.bottom + 40});
        EXPECT_EQ(html.windowRect().width(), dialog.clientRect().width());
        EXPECT_EQ(html.windowRect().height(), dialog.clientRect().height());

        html.Navigate("app:other");  // other app addresses leave it open
        EXPECT_FALSE(dialog.isEnded());
        html.Navigate("APP:CLOSEWINDOW");
        EXPECT_TRUE(dialog.isEnded());
        return -1;
    });
    CCoverPagePreviewDlg dialog(&host);
    Prepare(dialog);
    // The link has to give the same answer as the OK button.
    EXPECT_EQ(dialog.doModal(), ui::IDOK);
}

TEST_F(CoverPagePreviewDlgTest, WithoutAPageTheDialogEndsAtOnceAndLogs) {
    // A copy left by an earlier preview is not shown in its place.
    testsupport::writeFile(GetPrivateTempFolder() + "CoverPage.htm", "<p>stale</p>");
    StartLog();
    bool shown = false;
    ui::TestDriver driver;
    // This callback must not run: with no source page the dialog ends before it is shown, and the
    // flag stays false.
    driver.onNextDialog([&](ui::Dialog&) {
        shown = true;
        return -1;
    });
    CCoverPagePreviewDlg dialog(&host);
    Prepare(dialog);
    EXPECT_EQ(dialog.doModal(), ui::IDOK);
    EXPECT_FALSE(shown);
    // The message names the copy that could not be made, not the folders searched.
    EXPECT_NE(LogText().find("Unable to access file: " + GetPrivateTempFolder() + "CoverPage.htm"),
              std::string::npos);
}

TEST_F(CoverPagePreviewDlgTest, FrameEntryShowsTheBundlesCaseAndRemovesTheDataFile) {
    // ShowBundleCoverPage takes no folders, so the page has to lie where the bundle manager looks
    // by default.
    testsupport::writeFile(fs::path(CBundleManager::GetDefaultApplicationDataFolder()) / "CoverPage.htm",
                           BuiltPage());
    CPubBundle* bundle = CBundleManager::GetInstance()->GetCurrentBundle();
    ASSERT_NE(bundle, nullptr);
    CPubBundleCaseDescriptor caseInfo;
    caseInfo.m_strCaption = "Smith & Jones";
    // Markup in the number must pass through the XML file and the page and still be shown as plain
    // characters.
    caseInfo.m_strNumber = "<i>7</i>";
    bundle->SetCaseDescriptor(caseInfo);
    std::string caption;
    std::string shownText;
    ui::TestDriver driver;
    driver.onNextDialog([&](ui::Dialog& d) {
        caption = d.text();
        CBundleCoverPageHtmlWnd& html = static_cast<CCoverPagePreviewDlg&>(d).HtmlWindow();
        shownText = html.GetDocumentText();
        html.Navigate("app:closewindow");
        return -1;
    });
    // The program's folder has no page here; the bundle manager's folder is the default one.
    EXPECT_EQ(ShowBundleCoverPage(&host, bundle), ui::IDOK);
    EXPECT_EQ(caption, "Smith & Jones");
    EXPECT_NE(shownText.find("Smith & Jones"), std::string::npos) << shownText;
    EXPECT_NE(shownText.find("<i>7</i>"), std::string::npos);
    // The data file exists only for the length of the call, so nothing of the case details may
    // remain in it.
    EXPECT_FALSE(fs::exists(CBundleCoverPageXMLFile::GetCoverPageXmlPath()));
}
