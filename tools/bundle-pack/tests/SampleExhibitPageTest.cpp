// The sample bundle's exhibits open as the viewer opens them from its document tree: text, HTML
// and RTF documents in a document page whose content window is the document view, showing the
// exhibit's own text beside its word index; the scanned exhibit in the image window. Every link
// of every sample transcript lands on the line that names its exhibit.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/TranscriptLinks.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/WordIndexManager.h"
#include "display/documents/DocPageWnd.h"
#include "display/documents/ImageContentUI.h"
#include "display/documents/VTContentUI.h"
#include "display/wordindex/PubWordIndexWnd.h"
#include "display/wordindex/SimpleWordIndexControl.h"
#include "docview/ViewerTech.h"
#include "docview/content/DocumentWordSource.h"
#include "docview/content/ViewerTechContentIndexer.h"
#include "foundation/settings/KvoSettings.h"
#include "images/engine/ImageLibrary.h"
#include "images/engine/TzImage.h"
#include "images/exhibits/ExhibitFiles.h"
#include "images/exhibits/PexExhibitFiles.h"
#include "images/ui/ImageDoc.h"
#include "images/ui/PubImageView.h"
#include "platform/ui/Application.h"
#include "platform/ui/frame/Frame.h"
#include "platform/ui/frame/MdiArea.h"
#include "search/indexers/ContentWordSource.h"
#include "search/words/ConcordedWord.h"
#include "search/words/WordList.h"
#include "transcript/container/TXFile.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class SampleExhibitPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        ui::ensureApplication();
        ASSERT_TRUE(frame.createFrame(gfx::Rect{0, 0, 900, 600}, "Viewer"));
        area = frame.createMdiArea();
        RqxGetAppManager()->m_bViewer = true;
        // The viewer registers the exhibit-file service and the document word source and starts
        // the document view at start-up.
        RegisterPexExhibitFiles();
        RegisterDocumentWordSource();
        StartImageLibrary();
        ASSERT_TRUE(ViewerTechInit());
        started = true;
        ASSERT_TRUE(CBundleManager::GetInstance()->LoadBundle(SAMPLE_BUNDLE));
    }
    void TearDown() override {
        RqxDestroyWordIndexManager();
        CBundleManager::DestroyInstance();
        RqxDestroyOptionsController();
        RqxDestroyAppManager();
        if (started) ViewerTechDeInit();
        ReleaseImageLibrary();
        RegisterExhibitFiles(nullptr);
        RegisterContentWordSource(nullptr);
        SetKvoSettingsKey("");
    }
    // The bundle's id of the exhibit listed under `name`.
    static CContentId ExhibitNamed(const std::string& name) {
        for (const auto& [guid, exhibit] : CBundleManager::GetInstance()->GetCurrentBundle()->GetExhibitMap())
            if (exhibit.m_strExhibitName == name) return CContentId(CContentId::kindDocument, guid);
        return CContentId(CContentId::kindDocument, "");
    }

    ui::Frame frame;
    ui::MdiArea* area = nullptr;
    bool started = false;
};

}  // namespace

TEST_F(SampleExhibitPageTest, DocumentExhibitsOpenWholeInTheDocumentViewWithTheirWordIndex) {
    // (exhibit, words at the start of its document as the view reads them, words of its last
    // page, its page count, a word its word index lists)
    const struct {
        const char* name;
        const char* start;
        const char* end;
        int pages;
        const char* indexed;
    } cases[] = {
        {"Ex 1", "Coldmere Freight Ltd.", "Marisol Adaire Quenby", 1, "drain"},
        // The page's font joins "ffi" in "office" into one glyph.
        {"Ex 10", "Loading bay four, 10 February 2021", "photograph archive", 1, "office"},
        {"Ex 2", "Coldmere Freight Ltd.", "15 March 2021", 3, "deferred"},
        {"Ex 12", "Report of Dr. Ysolde Marrack Penhallow", "7. Fees", 3, "pendulum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CContentId id = ExhibitNamed(c.name);
        ASSERT_FALSE(id.m_strId.empty());
        auto page = std::make_unique<CViewerDocPageWnd>(area, id);
        // The first open of each, with the office converter's profile not made yet for RTF.
        ASSERT_TRUE(page->Create()) << page->GetOpenError();
        auto* window = dynamic_cast<CViewerDocumentVTWnd*>(page->GetDisplayRequest());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->IsLoaded());
        EXPECT_EQ(window->GetContentId().m_strId, id.m_strId);
        int pages = 0;
        window->GetView().GetPageCount(pages);
        EXPECT_EQ(pages, c.pages);
        CViewerTechWnd& view = window->GetView();
        view.WaitForDocumentEnd();
        const std::string text = view.GetText(0, view.m_nDocumentEnd);
        EXPECT_EQ(text.find(c.start), 0u) << text;
        EXPECT_NE(text.find(c.end), std::string::npos) << text;
        EXPECT_EQ(text.find('?'), std::string::npos) << text;  // every character has its letter

        // The word index reads the exhibit's side files: its words, each with its page.
        CViewerTechContentIndexer indexer;
        ASSERT_TRUE(indexer.Open(CBundleManager::GetInstance()->GetExhibitPath(id), false));
        EXPECT_EQ(indexer.GetNumPages(), c.pages);
        std::set<std::string> words;
        std::set<int> wordPages;
        std::string word;
        std::uint16_t wordPage = 0;
        std::uint32_t position = 0;
        std::uint8_t line = 0;
        while (indexer.GetNextWord(word, wordPage, position, line)) {
            std::string lower;
            for (const char ch : word)
                lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            words.insert(lower);
            wordPages.insert(wordPage);
        }
        EXPECT_TRUE(words.count(c.indexed)) << c.indexed;
        EXPECT_EQ(static_cast<int>(wordPages.size()), c.pages);

        // The page's word-index column lists the document's words.
        ASSERT_NE(page->GetWordIndexWindow(), nullptr);
        CSimpleWordIndexControl* control = page->GetWordIndexWindow()->GetControl();
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->GetWordList(), nullptr);
        int listed = 0;
        for (int i = 0; i < control->GetWordList()->GetEntryCount(); ++i) {
            const WordListEntry* entry = control->GetWordList()->GetEntry(i);
            if (entry && entry->kind == WordListEntry::kWord && entry->word) ++listed;
        }
        EXPECT_GT(listed, 10);
    }
}

TEST_F(SampleExhibitPageTest, TheScannedExhibitOpensInTheImageWindowWithItsPages) {
    const CContentId id = ExhibitNamed("Ex 3");
    ASSERT_FALSE(id.m_strId.empty());
    // The bundle's record says so too, which printing and the exports read.
    CPubBundleExhibit record;
    ASSERT_TRUE(CBundleManager::GetInstance()->GetCurrentBundle()->GetExhibit(id, record));
    EXPECT_TRUE(record.IsImage());
    auto page = std::make_unique<CViewerDocPageWnd>(area, id);
    ASSERT_TRUE(page->Create()) << page->GetOpenError();
    auto* window = dynamic_cast<CViewerDocumentImageWnd*>(page->GetDisplayRequest());
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetDocument(), nullptr);
    ASSERT_NE(window->GetDocument()->GetImage(), nullptr);
    EXPECT_EQ(window->GetDocument()->GetImage()->GetPageCount(), 3);
    EXPECT_NE(page->GetWordIndexWindow(), nullptr);
    // The page's typed lines are drawn: dark pixels beside white paper.
    frame.show();
    ASSERT_NE(window->GetView(), nullptr);
    const gfx::Image picture = window->GetView()->grab();
    int dark = 0, light = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) (gfx::redOf(picture.pixel(x, y)) < 100 ? dark : light) += 1;
    EXPECT_GT(dark, 100);
    EXPECT_GT(light, dark);
}

// The bundle's link files hold page indexes (the page's position in the transcript), which the
// viewer reads: every link starts and ends on the line that names its exhibit ("Exhibit 10" for
// "Ex 10"), and every exhibit is linked from some transcript.
TEST_F(SampleExhibitPageTest, EveryLinkLandsOnTheLineNamingItsExhibit) {
    CBundleManager& manager = *CBundleManager::GetInstance();
    CPubBundle& bundle = *manager.GetCurrentBundle();
    std::map<std::string, std::string> names;  // exhibit id -> name
    for (const auto& [guid, exhibit] : bundle.GetExhibitMap()) names[guid] = exhibit.m_strExhibitName;
    std::set<std::string> linked;
    int links = 0;
    for (const auto& [guid, transcript] : bundle.GetTranscriptMap()) {
        SCOPED_TRACE(transcript.m_strTitle);
        CTXFile file(256);
        ASSERT_TRUE(file.Open(manager.GetTranscriptPath(CContentId(CContentId::kindTranscript, guid)).c_str(),
                              nullptr));
        CTranscriptLinkList list;
        ASSERT_TRUE(
            manager.LoadTranscriptLinkList(CContentId(CContentId::kindTranscript, guid), list, false));
        const std::unique_ptr<CTranscriptLinks> transcriptLinks = list.GetTranscriptLinks(guid);
        ASSERT_NE(transcriptLinks, nullptr);
        ASSERT_GT(transcriptLinks->GetLinkCount(), 0);
        for (int i = 0; i < transcriptLinks->GetLinkCount(); ++i) {
            const std::unique_ptr<CTranscriptLink> link = transcriptLinks->GetLink(i);
            ASSERT_NE(link, nullptr);
            const std::string name = names[link->GetExhibitID()];
            ASSERT_EQ(name.rfind("Ex ", 0), 0u) << link->GetExhibitID();
            const std::string mention = "Exhibit " + name.substr(3);
            for (const auto& [pageIndex, lineNumber] : {std::pair{link->GetStartPage(), link->GetStartLine()},
                                                        std::pair{link->GetEndPage(), link->GetEndLine()}}) {
                std::string text;
                int start = 0;
                ASSERT_TRUE(file.GetLineText(static_cast<unsigned>(pageIndex), static_cast<int>(lineNumber),
                                             text, 200, 0, start))
                    << pageIndex << ":" << lineNumber;
                // The mention ends the line or is followed by what cannot continue the number.
                const std::size_t at = text.find(mention);
                ASSERT_NE(at, std::string::npos)
                    << name << " at " << pageIndex << ":" << lineNumber << ": " << text;
                const std::size_t after = at + mention.size();
                EXPECT_TRUE(after == text.size() || !std::isdigit(static_cast<unsigned char>(text[after])))
                    << text;
            }
            linked.insert(name);
            ++links;
        }
    }
    EXPECT_EQ(linked, (std::set<std::string>{"Ex 1", "Ex 10", "Ex 12", "Ex 2", "Ex 3"}));
    EXPECT_GE(links, 7);
}
