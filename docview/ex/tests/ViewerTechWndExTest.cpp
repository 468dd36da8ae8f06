#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "devkit/VXException.h"
#include "docview/content/ViewerTechPageInfo.h"
#include "docview/content/ViewerTechWordInfo.h"
#include "docview/ex/ViewerTechWndEx.h"
#include "docview/tests/OfficeFiles.h"
#include "platform/clip/Clipboard.h"
#include "platform/docview/OfficeConverter.h"
#include "platform/docview/Viewer.h"
#include "platform/reg/Registry.h"
#include "platform/ui/Application.h"
#include "tools/testsupport/TestEnvironment.h"

namespace dv = plat::docview;
namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace stdfs = std::filesystem;

namespace {

class Notifier : public IViewerTechWndExNotifier {
public:
    int loaded = 0;
    void OnDocumentLoaded() override { ++loaded; }
};

// Counts the side-file exports and keeps the word-offset file's path.
class CountingWnd : public CViewerTechWndEx {
public:
    using CViewerTechWndEx::CViewerTechWndEx;
    int wordExports = 0;
    int pageExports = 0;
    std::string wordFile;

protected:
    std::string CreateTmpWordOffsetXml(const std::string& path) override {
        ++wordExports;
        return wordFile = CViewerTechWndEx::CreateTmpWordOffsetXml(path);
    }
    std::string CreateTmpPageInfo(const std::string& path) override {
        ++pageExports;
        return CViewerTechWndEx::CreateTmpPageInfo(path);
    }
};

class ViewerTechWndExTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        parent.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 800, 600});
    }
    std::string write(const std::string& name, const std::string& bytes) {
        const auto path = testsupport::makeTempDir("ex-" + name) / name;
        testsupport::writeFile(path, bytes);
        return path.string();
    }
    void view(CViewerTechWndEx& wnd, const std::string& path, const std::string& pages = {}) {
        wnd.ViewFileWithPageInfo(path, pages);
        wnd.WaitUntilDocumentLoaded();
        ui::processEvents();
    }
    ui::Window parent;
};

}  // namespace

TEST_F(ViewerTechWndExTest, SideFilesAreMadeOnceAndDeletedOnClose) {
    Notifier notifier;
    CountingWnd wnd(&notifier);
    ASSERT_TRUE(wnd.Create(&parent, gfx::Rect{0, 0, 780, 580}));
    view(wnd, write("first.txt", "Alpha beta gamma\ndelta epsilon\n"));
    EXPECT_EQ(notifier.loaded, 1);
    ASSERT_NE(wnd.WordInfo(), nullptr);
    ASSERT_NE(wnd.PageInfo(), nullptr);
    EXPECT_EQ(wnd.m_pWordInfo, wnd.WordInfo());
    EXPECT_EQ(wnd.m_pPageInfo, wnd.PageInfo());
    EXPECT_EQ(wnd.wordExports, 1);
    EXPECT_EQ(wnd.pageExports, 1);
    const std::string firstWords = wnd.wordFile;
    ASSERT_TRUE(stdfs::exists(firstWords));
    std::string word;
    wnd.WordInfo()->GetWord(6, word);
    EXPECT_EQ(word, "beta");

    // A second view keeps the first document's word information (and its page information).
    CViewerTechWordInfo* words = wnd.WordInfo();
    view(wnd, write("second.txt", "Zulu yankee xray\n"));
    EXPECT_EQ(notifier.loaded, 2);
    EXPECT_EQ(wnd.WordInfo(), words);
    EXPECT_EQ(wnd.wordExports, 1);
    EXPECT_EQ(wnd.pageExports, 1);
    wnd.WordInfo()->GetWord(6, word);
    EXPECT_EQ(word, "beta");

    // Closing deletes the word-offset file; the next view makes new side files.
    wnd.CloseFile();
    EXPECT_FALSE(stdfs::exists(firstWords));
    EXPECT_EQ(wnd.WordInfo(), nullptr);
    EXPECT_EQ(wnd.PageInfo(), nullptr);
    EXPECT_EQ(wnd.m_pWordInfo, nullptr);
    EXPECT_EQ(wnd.m_pPageInfo, nullptr);
    view(wnd, write("third.txt", "Zulu yankee xray\n"));
    EXPECT_EQ(wnd.wordExports, 2);
    wnd.WordInfo()->GetWord(5, word);
    EXPECT_EQ(word, "yankee");
}

TEST_F(ViewerTechWndExTest, ABasePageListBuildsThePageInformation) {
    CountingWnd wnd;
    ASSERT_TRUE(wnd.Create(&parent, gfx::Rect{0, 0, 780, 580}));
    std::string text;
    for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + " of the letter\n";
    const std::string pages = write("pages.xml",
                                    "<pageml><page ordinal=\"1\" name=\"1\"><body><run startoffset=\"0\" "
                                    "endoffset=\"99\"/></body></page><page ordinal=\"2\" name=\"2\"><body><run "
                                    "startoffset=\"100\" endoffset=\"199\"/></body></page><page ordinal=\"3\" "
                                    "name=\"3\"><body><run startoffset=\"200\" endoffset=\"299\"/></body></page></pageml>");
    view(wnd, write("paged.txt", text), pages);
    EXPECT_EQ(wnd.pageExports, 0);
    ASSERT_NE(wnd.PageInfo(), nullptr);
    EXPECT_EQ(wnd.PageInfo()->GetPageCount(), 3);
    EXPECT_EQ(wnd.PageInfo()->GetPage(150), 2);
    EXPECT_EQ(wnd.PageInfo()->GetPage(250), 3);
    // A window without a notifier completes loading silently.
    EXPECT_FALSE(wnd.m_bBusy);
}

TEST_F(ViewerTechWndExTest, CopyWithCitationPutsExactlyTheSelection) {
    CViewerTechWndEx wnd;
    ASSERT_TRUE(wnd.Create(&parent, gfx::Rect{0, 0, 780, 580}));
    view(wnd, write("copy.txt", "The quick brown fox\njumps over the lazy dog\n"));
    ASSERT_EQ(wnd.SelectRange(4, 26), 0u);
    wnd.CopySelectionToClipboardWithCitation();
    // Exactly the window's text for the selection (the word information joins paragraphs
    // without a break): no citation and nothing else added.
    EXPECT_EQ(plat::clip::provider().text(), "quick brown foxjumps o");
    EXPECT_EQ(plat::clip::provider().text(), wnd.GetText(4, 26));
}

TEST_F(ViewerTechWndExTest, AnExportFailureReachesTheCaller) {
    auto setOfficeProgram = [](const std::string& path) {
        plat::reg::Key key;
        ASSERT_EQ(plat::reg::Key::root(plat::reg::Hive::CurrentUser)
                      .create("Software\\Tessaly\\Orvik Tessaly\\Settings\\DocumentView", plat::reg::kAllAccess, key),
                  plat::reg::kSuccess);
        key.setString("OfficeProgram", path);
        dv::Settings settings = dv::settingsFromRegistry();
        settings.scratchRoot = "started";
        ASSERT_TRUE(dv::init(settings));
    };
    CViewerTechWndEx wnd;
    ASSERT_TRUE(wnd.Create(&parent, gfx::Rect{0, 0, 780, 580}));
    setOfficeProgram((testsupport::makeTempDir("ex-no-office") / "soffice").string());
    bool thrown = false;
    try {
        wnd.ViewFile(makeDocx(testsupport::makeTempDir("ex-docx") / "letter.docx"));
    } catch (CVXException* e) {
        thrown = true;
        EXPECT_EQ(e->GetType(), 2);
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(wnd.WordInfo(), nullptr);
    setOfficeProgram("");
}

TEST_F(ViewerTechWndExTest, ASideFileThatDoesNotOpenLeavesTheWindowWithout) {
    CViewerTechWndEx wnd;
    ASSERT_TRUE(wnd.Create(&parent, gfx::Rect{0, 0, 780, 580}));
    // A page list first, then a word-offset file that is not XML: both side files are closed.
    ASSERT_TRUE(wnd.OpenPageInfo(write("pages.xml", "<pageml><page ordinal=\"1\" name=\"1\"><body><run "
                                                    "startoffset=\"0\" endoffset=\"9\"/></body></page></pageml>"),
                                 false));
    ASSERT_NE(wnd.PageInfo(), nullptr);
    const std::string broken = write("words.xml", "not xml at all");
    EXPECT_FALSE(wnd.OpenWordInfo(broken));
    EXPECT_EQ(wnd.WordInfo(), nullptr);
    EXPECT_EQ(wnd.PageInfo(), nullptr);
    EXPECT_EQ(wnd.m_pWordInfo, nullptr);
    EXPECT_EQ(wnd.m_pPageInfo, nullptr);
    EXPECT_FALSE(wnd.OpenWordInfo(write("none.xml", "")));
    // The window still views a document without them afterwards.
    view(wnd, write("plain.txt", "Plain words\n"));
    EXPECT_NE(wnd.WordInfo(), nullptr);
}
