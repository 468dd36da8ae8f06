/*
 * Exercises the viewer's transcript page inside a frame window, with the application's shared
 * managers behind it. A test registers a small transcript in the working bundle, builds a page
 * from the returned content id, and then reads the page's title, splitter, command states and
 * panes. Where the public state does not show enough, a page subclass overrides a window factory
 * method and hands back a pane that records what happens to it. The managers are process-wide, so
 * the fixture closes the pages before it takes the managers down, and tests that change shared
 * options or zoom put them back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/manager/PubBundleEvent.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleTranscript.h"
#include "bundle/xml/DtdFolder.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/WordIndexManager.h"
#include "display/tests/TestTranscript.h"
#include "display/transcript/TranscriptPageWnd.h"
#include "display/transcript/TranscriptUIWnd.h"
#include "display/wordindex/PubWordIndexWnd.h"
#include "display/wordindex/SimpleWordIndexControl.h"
#include "display/wordindex/WISearchComboBox.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/frame/Frame.h"
#include "platform/ui/frame/MdiArea.h"
#include "platform/ui/window/InputDriver.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/frame/FrameFurniture.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// Stands in for the bundle as a source of change events: a test fills in a CPubBundleEvent and
// fires it from here, without editing a bundle record.
class BundleProbe : public CEventProducer {
public:
    // The category and code registered here are the same pair the tests build their events with.
    BundleProbe() { RegisterProducer(kBundleEventCategory, kBundleEventChanged); }
    const char* GetRegistryName() override { return "BundleProbe"; }
};

// A word-index pane that notes whether the wait cursor is up while the page gives it its content
// (the word index is opened or built then).
class WaitWatchingWordIndexWnd : public CViewerWordIndexWnd {
public:
    using CViewerWordIndexWnd::CViewerWordIndexWnd;
    // Points into the page that made the pane. It stays null until the page's factory method sets
    // it, hence the check before use.
    std::vector<bool>* seen = nullptr;

protected:
    // The cursor is sampled before the base class makes the control, so the note tells whether the
    // wait cursor was already up when that work began.
    std::unique_ptr<CSimpleWordIndexControl> CreateWordIndexControl() override {
        if (seen) seen->push_back(plat::ui::isWaitCursorShown());
        return CViewerWordIndexWnd::CreateWordIndexControl();
    }
};

class WaitWatchingPage : public CViewerTranscriptPageWnd {
public:
    using CViewerTranscriptPageWnd::CViewerTranscriptPageWnd;
    std::vector<bool> seen;

protected:
    // The pointer is set before the pane is returned, so it is in place by the time the page makes
    // the pane create its control.
    std::unique_ptr<CPubWordIndexWnd> CreateWordIndexWindow(plat::ui::Window* splitter) override {
        auto pane = std::make_unique<WaitWatchingWordIndexWnd>(splitter);
        pane->seen = &seen;
        return pane;
    }
};

// Panes that note when their windows are destroyed.
class NotingTranscriptWnd : public CViewerTranscriptUIWnd {
public:
    std::vector<std::string>* log = nullptr;

protected:
    // The note is written before the base class handles the destruction, so the log keeps the
    // order in which the panes begin to end, not the order in which they finish.
    void onDestroy() override {
        if (log) log->push_back("transcript");
        CViewerTranscriptUIWnd::onDestroy();
    }
};

class NotingWordIndexWnd : public CViewerWordIndexWnd {
public:
    using CViewerWordIndexWnd::CViewerWordIndexWnd;
    std::vector<std::string>* log = nullptr;

protected:
    void onDestroy() override {
        if (log) log->push_back("word index");
        CViewerWordIndexWnd::onDestroy();
    }
};

// Both panes write to one log, which makes their relative order visible as the order of its
// entries.
class NotingPage : public CViewerTranscriptPageWnd {
public:
    using CViewerTranscriptPageWnd::CViewerTranscriptPageWnd;
    std::vector<std::string> log;

protected:
    // The transcript window is default-constructed and needs setParent to be tied to the splitter,
    // whereas the word-index pane takes the splitter in its constructor.
    std::unique_ptr<CBaseTranscriptUIWnd> CreateTranscriptWindow(plat::ui::Window* splitter) override {
        auto window = std::make_unique<NotingTranscriptWnd>();
        window->setParent(splitter);
        window->log = &log;
        return window;
    }
    std::unique_ptr<CPubWordIndexWnd> CreateWordIndexWindow(plat::ui::Window* splitter) override {
        auto pane = std::make_unique<NotingWordIndexWnd>(splitter);
        pane->log = &log;
        return pane;
    }
};

class TranscriptPageTest : public ::testing::Test {
protected:
    // The settings key and the DTD folder are set before any manager is asked for, and the
    // application exists before the frame is created. The MDI area made here is the parent handed
    // to the pages.
    void SetUp() override {
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        SetDtdFolder(TXVIEW_TEST_DTD_DIR);
        ui::ensureApplication();
        ASSERT_TRUE(frame.createFrame(gfx::Rect{0, 0, 800, 600}, "Viewer"));
        area = frame.createMdiArea();
        m_bundles = CBundleManager::GetInstance();
        m_bundles->GetCurrentBundleFolder();  // makes the working bundle
    }
    // Pages go first, while the sessions, options and bundle they were opened with still exist;
    // the managers follow. The settings key is reset last, after the managers that were created
    // under it are gone.
    void TearDown() override {
        pages.clear();
        if (CTXSessionMgr* sessions = RqxGetTranscriptManager()) sessions->CloseAllSessions();
        RqxDestroyWordIndexManager();
        CBundleManager::DestroyInstance();
        RqxDestroyOptionsController();
        RqxDestroyAppManager();
        CThemeManager::DestroyThemeMgr(false);
        SetKvoSettingsKey("");
    }
    // The GUID serves as file name, bundle key and content id, so a test that opens two
    // transcripts gives them different ones. The file has three pages of 25 lines. A failure to
    // add is reported with EXPECT because the ASSERT macros cannot be used in a function that
    // returns a value.
    CContentId Add(const std::string& guid, CTXAuxData& aux) {
        const std::string written = WriteTestTranscriptPages(guid + ".ptx", TestPages(3, 25), aux);
        CPubBundleTranscript record;
        record.m_strGUID = guid;
        record.SetTitle("Title " + guid);
        record.m_strLocatorPath = written;
        record.m_strLocatorType = "Absolute";
        EXPECT_TRUE(m_bundles->GetCurrentBundle()->AddTranscript(record));
        return CContentId(CContentId::kindTranscript, guid);
    }
    // Returns null when Create fails, and the page is then destroyed on return. Otherwise the
    // fixture owns the page, and the pointer holds until pages is cleared; opening further pages
    // moves the owning pointers in the vector, not the pages themselves.
    CViewerTranscriptPageWnd* Open(const CContentId& id) {
        auto page = std::make_unique<CViewerTranscriptPageWnd>(area, id);
        if (!page->Create()) return nullptr;
        pages.push_back(std::move(page));
        return pages.back().get();
    }
    static CWordIndexDisplayOptions* WordIndex() {
        return RqxGetOptionsController()->GetWordIndexDisplayOptions();
    }

    // Members are destroyed in reverse order, so the pages would go before the frame even if
    // TearDown had not cleared them.
    ui::Frame frame;
    ui::MdiArea* area = nullptr;
    CBundleManager* m_bundles = nullptr;
    std::vector<std::unique_ptr<CViewerTranscriptPageWnd>> pages;
};

// Cancelling the recipients dialog makes Create fail, so Open returns null. Answering OK lets the
// page open, and that answer outlasts the page: opening the same transcript again raises no second
// dialog.
TEST_F(TranscriptPageTest, RecipientsAreAskedOnceAndCancelLeavesNoPage) {
    CTXAuxData aux;
    aux.m_nSignatureCount = 1;
    SScxSignature& signature = aux.m_signatures[0];
    // Page indexes 0 to 2 span the three pages that Add writes.
    signature.m_wFirstPage = 0;
    signature.m_wLastPage = 2;
    signature.m_strSignerID = "S-1";
    signature.m_strSignerNum = "N1";
    signature.m_strSignedBy = "Reporter";
    signature.m_strSignedFor = "Counsel for the defence";
    aux.SetElectronicSignatures(true);
    const CContentId id = Add("signed", aux);
    {
        // The inner scope ends this driver, with its Cancel answer, before the next driver is set
        // up with OK.
        ui::TestDriver driver;
        driver.onNextDialog([](ui::Dialog&) { return ui::IDCANCEL; });
        EXPECT_EQ(Open(id), nullptr);
    }
    ui::TestDriver driver;
    int asked = 0;
    driver.onNextDialog([&asked](ui::Dialog&) {
        ++asked;
        return ui::IDOK;
    });
    ASSERT_NE(Open(id), nullptr);
    // Closes the page but leaves the session and bundle managers running, so the second opening
    // tests what is remembered beyond the page.
    pages.clear();
    ASSERT_NE(Open(id), nullptr);
    EXPECT_EQ(asked, 1);
}

TEST_F(TranscriptPageTest, BasePageAsksNothingAndFailsWithoutATranscriptOfItsWindow) {
    // The base page opens any content and makes the base window, which opens no transcript: the
    // page is not created, and no recipients are asked about a signed transcript.
    CTXAuxData aux;
    aux.m_nSignatureCount = 1;
    aux.m_signatures[0].m_strSignerID = "S-1";
    aux.m_signatures[0].m_strSignedFor = "Counsel";
    aux.SetElectronicSignatures(true);
    const CContentId id = Add("base-signed", aux);
    // No answer is queued: the driver is here for its list of captions, which must stay empty.
    ui::TestDriver driver;
    CBaseTranscriptPageWnd base(area, id);
    EXPECT_TRUE(base.CanOpenContent(id.m_strId));
    EXPECT_FALSE(base.Create());
    EXPECT_TRUE(driver.dialogCaptions().empty());
    EXPECT_FALSE(base.isCreated());
    EXPECT_EQ(base.GetSplitter(), nullptr);
    EXPECT_EQ(base.GetBaseTranscriptWindow(), nullptr);
    EXPECT_STREQ(base.GetRegistryName(), "CBaseTranscriptPageWnd");
    // The viewer page has no View > Word Index of the base's.
    EXPECT_FALSE(ui::queryCommandState(base, CViewerTranscriptPageWnd::ID_VIEW_WORD_INDEX).enabled);
}

TEST_F(TranscriptPageTest, WordIndexToggleHidesTheColumnInEveryPage) {
    CTXAuxData a;
    CTXAuxData b;
    CViewerTranscriptPageWnd* first = Open(Add("first", a));
    CViewerTranscriptPageWnd* second = Open(Add("second", b));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->GetSplitter()->isColumnHidden(1));
    // The command's check mark is the reverse of the column's hidden state.
    EXPECT_TRUE(ui::queryCommandState(*first, CViewerTranscriptPageWnd::ID_VIEW_WORD_INDEX).checked);
    // The command is sent to the first page alone; the second follows because both take the
    // setting from the shared options.
    ui::sendCommand(*first, CViewerTranscriptPageWnd::ID_VIEW_WORD_INDEX);
    EXPECT_TRUE(first->GetSplitter()->isColumnHidden(1));
    EXPECT_TRUE(second->GetSplitter()->isColumnHidden(1));
    EXPECT_FALSE(ui::queryCommandState(*first, CViewerTranscriptPageWnd::ID_VIEW_WORD_INDEX).checked);
    ui::sendCommand(*first, CViewerTranscriptPageWnd::ID_VIEW_WORD_INDEX);
    EXPECT_FALSE(second->GetSplitter()->isColumnHidden(1));
    // With the general switch off no page shows the column.
    WordIndex()->m_bGeneralWIDisplay = false;
    // No page is called between this save and the checks, so the pages must react to the save
    // itself.
    WordIndex()->Save(true);
    EXPECT_TRUE(first->GetSplitter()->isColumnHidden(1));
    EXPECT_TRUE(second->GetSplitter()->isColumnHidden(1));
    WordIndex()->m_bGeneralWIDisplay = true;
    WordIndex()->Save(false);
}

TEST_F(TranscriptPageTest, StripStaysTwentySevenPixelsAndRetitlesOnlyOnAMatch) {
    CTXAuxData aux;
    CViewerTranscriptPageWnd* page = Open(Add("strip", aux));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTitle(), "Title strip");
    // Two sizes, one wider and one taller, show that the strip's height does not depend on the
    // page's. The second check puts the splitter's top exactly 27 pixels below the strip's, so the
    // two neither overlap nor leave a gap.
    for (const gfx::Size size : {gfx::Size{500, 400}, gfx::Size{700, 300}}) {
        page->moveWindow(gfx::Rect{0, 0, size.cx, size.cy});
        EXPECT_EQ(page->GetTitleStrip()->clientRect().height(), 27);
        EXPECT_EQ(page->GetSplitter()->windowRect().top - page->GetTitleStrip()->windowRect().top, 27);
    }
    BundleProbe bus;
    CPubBundleEvent other(kBundleEventCategory, kBundleEventChanged);
    other.m_contentId = CContentId(CContentId::kindNone, "elsewhere");
    other.m_strName = "Wrong";
    bus.Fire(&other);
    EXPECT_EQ(page->GetTitle(), "Title strip");
    CPubBundleEvent mine(kBundleEventCategory, kBundleEventChanged);
    // An event whose id has no kind is still matched by its id text: "strip" retitles the page
    // where "elsewhere" did not.
    mine.m_contentId = CContentId(CContentId::kindNone, "strip");
    mine.m_strName = "Renamed";
    bus.Fire(&mine);
    EXPECT_EQ(page->GetTitle(), "Renamed");
    EXPECT_EQ(page->GetTitleStrip()->text(), "Renamed");

    // The bundle's own change events carry a transcript id: another transcript's change leaves
    // this page's title alone, its own retitles it.
    CPubBundleEvent otherTranscript(kBundleEventCategory, kBundleEventChanged);
    otherTranscript.m_contentId = CContentId(CContentId::kindTranscript, "elsewhere");
    otherTranscript.m_strName = "Another deposition";
    bus.Fire(&otherTranscript);
    EXPECT_EQ(page->GetTitle(), "Renamed");
    CPubBundleEvent thisTranscript(kBundleEventCategory, kBundleEventChanged);
    thisTranscript.m_contentId = CContentId(CContentId::kindTranscript, "strip");
    thisTranscript.m_strName = "Renamed again";
    bus.Fire(&thisTranscript);
    EXPECT_EQ(page->GetTitle(), "Renamed again");
}

TEST_F(TranscriptPageTest, CopyReachesTheTranscriptWindowFromTheWordIndexPane) {
    CTXAuxData aux;
    CViewerTranscriptPageWnd* page = Open(Add("copy", aux));
    ASSERT_NE(page, nullptr);
    CViewerTranscriptUIWnd* transcript = page->GetTranscriptWindow();
    ASSERT_NE(transcript->GetView(), nullptr);
    EXPECT_EQ(page->GetContentKind(), 0);
    EXPECT_STREQ(page->GetRegistryName(), CViewerTranscriptPageWnd::kClassName);
    transcript->GetView()->SetSelection(CTranscriptPoint(0, 2, 0), CTranscriptPoint(0, 3, 4));
    EXPECT_TRUE(ui::queryCommandState(*page, CViewerTranscriptUIWnd::ID_COPY).enabled);
    // Zoom In is a command of the transcript window, but it is sent to the page, so a true result
    // and the new zoom show that the page routes it on.
    ui::CommandMessage msg{CViewerTranscriptUIWnd::ID_ZOOM_IN};
    EXPECT_TRUE(page->onCmdMsg(msg));
    EXPECT_EQ(txzoom::Get(), 110);
    // The zoom is read through a free function that takes no window, so it outlives this page and
    // is set back to 100.
    transcript->SetZoom(100);
}

TEST_F(TranscriptPageTest, WordIndexIsGivenItsContentUnderTheWaitCursor) {
    CTXAuxData aux;
    const CContentId id = Add("waiting", aux);
    // Built directly because Open makes the plain viewer page, which has no recording pane.
    auto page = std::make_unique<WaitWatchingPage>(area, id);
    ASSERT_TRUE(page->Create());
    // One entry, and it is true: the control was created once, with the wait cursor up. The next
    // check shows that the cursor is gone again after Create.
    EXPECT_EQ(page->seen, std::vector<bool>{true});
    EXPECT_FALSE(ui::isWaitCursorShown());
}

TEST_F(TranscriptPageTest, DestroyingThePageEndsTheTranscriptWindowBeforeTheWordIndex) {
    CTXAuxData aux;
    NotingPage page(area, Add("ending", aux));
    ASSERT_TRUE(page.Create());
    ASSERT_NE(page.GetTranscriptWindow()->GetToolBar(), nullptr);
    // Destroys the windows while the page object lives on, so its log and its getters can still be
    // read afterwards.
    page.destroy();
    EXPECT_EQ(page.log, (std::vector<std::string>{"transcript", "word index"}));
    EXPECT_EQ(page.GetSplitter(), nullptr);
    EXPECT_EQ(page.GetTitleStrip(), nullptr);
    EXPECT_EQ(page.GetBaseTranscriptWindow(), nullptr);
}

TEST_F(TranscriptPageTest, ColumnWidthDraggedInOnePageIsTakenByTheNextActivated) {
    CTXAuxData a;
    CTXAuxData b;
    CViewerTranscriptPageWnd* first = Open(Add("drag-one", a));
    CViewerTranscriptPageWnd* second = Open(Add("drag-two", b));
    ASSERT_TRUE(first && second);
    frame.show();
    // Both pages get the same size, so their column widths can be compared.
    for (CViewerTranscriptPageWnd* page : {second, first}) {
        page->show();
        page->moveWindow(gfx::Rect{0, 0, 700, 400});
    }
    second->hide();  // the first page is the one in front
    CTzSplitterWnd& splitter = *first->GetSplitter();
    const int before = splitter.columnInfo(1).current;
    // The user drags the bar 60 pixels to the left: the word-index column grows by 60.
    const gfx::Rect bar = splitter.barRect(0);
    const int y = bar.top + bar.height() / 2;
    ui::InputDriver input;
    // The press lands one pixel inside the bar and the release 59 pixels left of its edge: from
    // left + 1 to left - 59 is 60 pixels, the growth expected below.
    input.press(splitter, gfx::Point{bar.left + 1, y});
    input.moveTo(splitter, gfx::Point{bar.left - 29, y});
    input.release(splitter, gfx::Point{bar.left - 59, y});
    const int dragged = splitter.columnInfo(1).current;
    EXPECT_EQ(dragged, before + 60);
    first->hide();
    second->show();
    // Showing the page does not bring the dragged width over; the activation call that follows
    // does.
    EXPECT_NE(second->GetSplitter()->columnInfo(1).current, dragged);
    second->OnPageActivated();
    EXPECT_EQ(second->GetSplitter()->columnInfo(1).current, dragged);
}

}  // namespace
