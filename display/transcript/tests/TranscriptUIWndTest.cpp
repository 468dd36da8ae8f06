/*
 * Drives the transcript window through its commands, dialogs, tool bar and events, and checks what
 * the user would see and what the registered helpers receive. The fixture makes a host window and
 * a bundle; a test writes a transcript file, lists it in the bundle, opens a window on it and
 * sends commands, often with a queued handler that fills in the dialog a command opens. Recording
 * doubles stand in for saving, printing and the video pane. The zoom, the options and those
 * registrations are shared by the whole process, so tests put back what they change and the
 * teardown destroys the managers in a fixed order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleTranscript.h"
#include "bundle/xml/DtdFolder.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/WordIndexManager.h"
#include "devkit/tests/LoggerTestSupport.h"
#include "display/TranscriptOps.h"
#include "display/tests/TestTranscript.h"
#include "display/transcript/TranscriptUIWnd.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/frame/ToolBar.h"
#include "platform/ui/window/InputDriver.h"
#include "platform/ui/window/WindowActivation.h"
#include "printing/iface/PrintUI.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/GenericProgress.h"
#include "shell/kit/SearchProgress.h"
#include "shell/kit/dialogs/ContentFindDlg.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/tests/AuxStreamBuilder.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/tests/support/ContainerBuilder.h"
#include "video/VideoServices.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// Records what the window asks for and reports success, so a test can compare the calls
// afterwards. The parent checks run inside the calls: a transcript save must come with a parent
// window, a bundle save must come without one, and a breach fails whichever test is running.
class OpsDouble : public ITranscriptOps {
public:
    bool SaveTranscriptAs(int format, const CContentId& id, ui::Window* parent) override {
        formats.push_back(format);
        EXPECT_NE(parent, nullptr);
        // Both save methods append to this one list, so its last element belongs to the latest
        // save of either sort.
        ids.push_back(id.m_strId);
        return true;
    }
    bool SaveBundleAs(int kind, const CContentId& id, ui::Window* parent, bool viewer) override {
        bundles.push_back(kind);
        EXPECT_EQ(parent, nullptr);
        ids.push_back(id.m_strId);
        viewers.push_back(viewer);
        return true;
    }
    bool TranscriptProperties(const CContentId&, ui::Window*) override { return true; }
    bool ShowCoverPage(CTXAuxData&) override {
        ++covers;
        return true;
    }
    bool ShowErrataSheet(CTXAuxData&) override { return true; }
    bool ShowWitnessCertificate(CTXAuxData&) override { return true; }
    // An empty answer leaves the command available; any text turns it off and becomes the reason
    // shown for it. The count test comes first because operator[] on the map would add an empty
    // entry for each command asked about.
    std::string UnavailableReason(int command) override {
        return reasons.count(command) ? reasons[command] : "";
    }
    int covers = 0;
    std::vector<int> formats;
    std::vector<int> bundles;
    std::vector<bool> viewers;
    std::vector<std::string> ids;
    std::map<int, std::string> reasons;
};

// Sends video events the way a video pane would. The constructor registers it for the same
// category and code the test consumers subscribe to, so an event passed to Fire reaches the open
// windows without a real player.
class CEventProducerProbe : public CEventProducer {
public:
    CEventProducerProbe() { RegisterProducer(CTzVideoEvent::kCategory, CTzVideoEvent::kCode); }
    const char* GetRegistryName() override { return "VideoPane"; }
};

// Answers yes to each print request but records just the condensed flag of a transcript print,
// which is how a test tells a full-sized print (false) from a condensed one (true).
class PrintDouble : public cui::CPrintUI {
public:
    bool PageSetup(const CContentId&, int, bool, ui::Window*) override { return true; }
    bool PrintPreview(const CContentId&, int, bool, bool, ui::Window*) override { return true; }
    bool Print(const CContentId&, int, bool condensed, bool, ui::Window*) override {
        prints.push_back(condensed);
        return true;
    }
    bool PageSetupWordIndex(const CContentId&, ui::Window*) override { return true; }
    bool PreviewWordIndex(const CContentId&, ui::Window*) override { return true; }
    bool PrintWordIndex(const CContentId&, ui::Window*) override { return true; }
    bool PageSetupCoverPage(CTXAuxData&, const CContentId&) override { return true; }
    bool PageSetupErrataSheet(CTXAuxData&, const CContentId&) override { return true; }
    bool PageSetupWitnessCertificate(CTXAuxData&, const CContentId&) override { return true; }
    bool PreviewCoverPage(CTXAuxData&, const CContentId&) override { return true; }
    bool PreviewErrataSheet(CTXAuxData&, const CContentId&) override { return true; }
    bool PreviewWitnessCertificate(CTXAuxData&, const CContentId&) override { return true; }
    bool PrintCoverPage(CTXAuxData&, const CContentId&) override { return true; }
    bool PrintErrataSheet(CTXAuxData&, const CContentId&) override { return true; }
    bool PrintWitnessCertificate(CTXAuxData&, const CContentId&) override { return true; }
    std::vector<bool> prints;
};

// Gives each test a host window, the current bundle and helpers to add and open transcripts.
// Opened windows belong to the fixture, so the references Open hands out stay good until TearDown
// clears them.
class TranscriptWndTest : public ::testing::Test {
protected:
    // The host has to exist before Open is used, because each transcript window is created as its
    // child. The ASSERT matters here: a fatal failure in SetUp makes the test framework skip the
    // test body but still run TearDown, which therefore does not use m_bundles.
    void SetUp() override {
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        SetDtdFolder(TXVIEW_TEST_DTD_DIR);
        ui::ensureApplication();
        ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 700, 500}, "Host"));
        host.show();
        m_bundles = CBundleManager::GetInstance();
        m_folder = m_bundles->GetCurrentBundleFolder();
    }
    // The order runs from users to what they use: windows go first, while the sessions and
    // managers they may still call are alive, then the transcript sessions, then the managers
    // themselves. Destroying the managers gives the next test fresh ones.
    void TearDown() override {
        windows.clear();
        // The session manager is fetched and tested for null, so a test that ended before one was
        // made can still be torn down.
        if (CTXSessionMgr* sessions = RqxGetTranscriptManager()) sessions->CloseAllSessions();
        CBundleManager::DestroyInstance();
        RqxDestroyWordIndexManager();
        RqxDestroyOptionsController();
        RqxDestroyAppManager();
        CThemeManager::DestroyThemeMgr(false);
        SetKvoSettingsKey("");
    }
    // A transcript of `pages` pages in the bundle, numbered from `firstNumber`.
    CContentId AddTranscript(const std::string& guid, int pages, std::uint32_t firstNumber, CTXAuxData& aux) {
        // Twenty-five lines to a page; the other overload does the work. Calls to the two differ
        // in their third argument, a number here and a list of pages there.
        return AddTranscript(guid, firstNumber, TestPages(pages, 25), aux);
    }
    // Writes the pages and the auxiliary data to a file and lists it in the bundle under the guid,
    // which serves as file name, title and content id alike. Guids must therefore differ within a
    // test. What a test wants stored in the file has to be in aux before this call. The media flag
    // is off unless asked for, which leaves the video commands disabled.
    CContentId AddTranscript(const std::string& guid, std::uint32_t firstNumber,
                             const std::vector<TestPage>& pages, CTXAuxData& aux, bool media = false) {
        const std::string written = WriteTestTranscriptPages(guid + ".ptx", pages, aux, firstNumber);
        CPubBundleTranscript record;
        record.m_strGUID = guid;
        record.SetTitle(guid);
        record.m_strLocatorPath = written;
        record.m_strLocatorType = "Absolute";
        record.m_bIsMediaPresent = media;
        // EXPECT rather than ASSERT, since the fatal form returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(m_bundles->GetCurrentBundle()->AddTranscript(record));
        return CContentId(CContentId::kindTranscript, guid);
    }
    // A transcript file the test made itself, listed in the bundle.
    CContentId AddTranscriptFile(const std::string& guid, const std::string& bytes) {
        // The bytes are written as given, with no check, so a test can list an old stream version
        // or a file that is no transcript at all.
        const auto path = testsupport::makeTempDir("txwnd") / (guid + ".ptx");
        testsupport::writeFile(path, bytes);
        CPubBundleTranscript record;
        record.m_strGUID = guid;
        record.SetTitle(guid);
        record.m_strLocatorPath = path.string();
        record.m_strLocatorType = "Absolute";
        EXPECT_TRUE(m_bundles->GetCurrentBundle()->AddTranscript(record));
        return CContentId(CContentId::kindTranscript, guid);
    }
    // Follows the order a window needs: create it under the host, give it the content id, then
    // build the view for that id. It expects success, so a test of a failing open has to take
    // these steps by itself.
    CViewerTranscriptUIWnd& Open(const CContentId& id) {
        auto window = std::make_unique<CViewerTranscriptUIWnd>();
        EXPECT_TRUE(window->CreateWnd(&host, gfx::Rect{0, 0, 700, 500}));
        window->SetContentId(id);
        EXPECT_TRUE(window->CreateTxWnd());
        EXPECT_NE(window->GetView(), nullptr);
        windows.push_back(std::move(window));
        // The reference survives later calls to Open: the vector may move its pointers when it
        // grows, but the windows they point to stay where they are.
        return *windows.back();
    }
    // Asks the window how a command would look in a menu or tool bar without running it, giving
    // its enabled and checked state and its prompt.
    static ui::CommandUI State(CViewerTranscriptUIWnd& w, int id) { return ui::queryCommandState(w, id); }

    ui::Window host;
    CBundleManager* m_bundles = nullptr;
    std::string m_folder;
    std::vector<std::unique_ptr<CViewerTranscriptUIWnd>> windows;
};

// Follows one zoom value through the view, the box and the process-wide setting, up to both
// limits.
TEST_F(TranscriptWndTest, ZoomStaysWithinBoundsAndIsSharedByNewWindows) {
    CTXAuxData aux;
    const CContentId id = AddTranscript("zoom-one", 3, 1, aux);
    CViewerTranscriptUIWnd& first = Open(id);
    // The numbers below start from 100, so a zoom left over from another test stops this one here
    // instead of failing further on.
    ASSERT_EQ(txzoom::Get(), 100);
    ui::sendCommand(first, CViewerTranscriptUIWnd::ID_ZOOM_IN);
    EXPECT_EQ(first.GetView()->GetZoom(), 110);
    EXPECT_EQ(txzoom::Get(), 110);
    // The box shows 110 as its own entry between "100%" and "125%".
    ui::ListControl box = first.GetToolBar()->GetZoomBox()->List();
    ASSERT_EQ(box.count(), 8);
    EXPECT_EQ(box.itemText(4), "110%");
    EXPECT_EQ(box.curSel(), 4);
    EXPECT_EQ(first.GetToolBar()->GetZoomBox()->GetZoomValue(), 110);

    CViewerTranscriptUIWnd& second = Open(id);
    EXPECT_EQ(second.GetView()->GetZoom(), 110);

    // More presses than the range allows. From 110, ten steps of ten points reach 10, and the
    // remaining presses must leave it there.
    for (int i = 0; i < 20; ++i) ui::sendCommand(first, CViewerTranscriptUIWnd::ID_ZOOM_OUT);
    EXPECT_EQ(first.GetView()->GetZoom(), 10);
    EXPECT_EQ(txzoom::Get(), 10);

    // The zoom dialog's 1000 and the box's own choice keep within range too.
    ui::TestDriver driver;
    // The handler is queued before the command is sent, because the command opens the dialog and
    // runs it to its end before sendCommand returns. The same order holds wherever a dialog is
    // driven in these tests.
    driver.onNextDialog([](ui::Dialog& d) {
        d.setItemText(9095, "1000");
        d.control(ui::IDOK).click();
        return -1;
    });
    ui::sendCommand(first, CViewerTranscriptUIWnd::ID_ZOOM_CUSTOM);
    EXPECT_EQ(txzoom::Get(), 1000);
    // 1000 is the top of the range: the dialog accepts it as it stands and one more step in
    // changes nothing.
    ui::sendCommand(first, CViewerTranscriptUIWnd::ID_ZOOM_IN);
    EXPECT_EQ(txzoom::Get(), 1000);
    // Back to the start for the other tests of the run.
    first.SetZoom(100);
    second.SetZoom(100);
    EXPECT_EQ(txzoom::Get(), 100);
}

// The base class on its own has no view, so creating one is refused and setting a zoom has no
// effect, either on the window or on the shared value.
TEST_F(TranscriptWndTest, BaseWindowKeepsTheCommonCommandsAndNoZoomOfItsOwn) {
    CTXAuxData aux;
    const CContentId id = AddTranscript("base", 2, 1, aux);
    // Made directly and not through Open, which expects CreateTxWnd to succeed and a view to be
    // there.
    CBaseTranscriptUIWnd base;
    ASSERT_TRUE(base.CreateWnd(&host, gfx::Rect{0, 0, 700, 500}));
    base.SetContentId(id);
    EXPECT_FALSE(base.CreateTxWnd());
    EXPECT_EQ(base.GetView(), nullptr);
    base.SetZoom(300);
    EXPECT_EQ(base.GetZoom(), 100);
    EXPECT_EQ(txzoom::Get(), 100);
    // The base's table: copy, save as, the print commands; zoom, find, video and the signature
    // are the viewer's.
    for (const int command :
         {int(CBaseTranscriptUIWnd::ID_COPY), int(CBaseTranscriptUIWnd::ID_SAVE_AS), 32816})
        EXPECT_TRUE(ui::sendCommand(base, command)) << command;
    // sendCommand returns whether the window had a handler for the command, so false here means
    // the base has no entry for it, not that an entry ran and failed.
    for (const int command : {int(CBaseTranscriptUIWnd::ID_ZOOM_IN), int(CBaseTranscriptUIWnd::ID_FIND),
                              int(CBaseTranscriptUIWnd::ID_PLAY_VIDEO),
                              int(CBaseTranscriptUIWnd::ID_SIGNATURE), int(CMainTranscriptToolBar::IDC_PAGE)})
        EXPECT_FALSE(ui::sendCommand(base, command)) << command;
    // The path comes from the bundle record by content id, so it is known even though no view was
    // made.
    EXPECT_EQ(base.GetContentFilePath(), m_bundles->GetTranscriptPath(id));

    // The tool bars' names, and a base bar that makes no controls and shows no page numbers.
    CViewerTranscriptUIWnd& viewer = Open(id);
    EXPECT_STREQ(viewer.GetToolBar()->GetRegistryName(), "CViewerTranscriptToolBar");
    CMainTranscriptToolBar bar(&host, &viewer);
    EXPECT_STREQ(bar.GetRegistryName(), "CMainTranscriptToolBar");
    EXPECT_FALSE(bar.Create());
    // Page numbers may arrive at a bar that has no controls; it must take the call without a page
    // button to write to.
    bar.OnVisiblePages(3, 4, 1, 9);
    EXPECT_EQ(bar.GetZoomBox(), nullptr);
    EXPECT_TRUE(bar.controls().empty());
}

// Two windows on one transcript show which changes travel at once and which wait.
TEST_F(TranscriptWndTest, ZoomPickedInOneBoxReachesEveryWindowAndBox) {
    CTXAuxData aux;
    const CContentId id = AddTranscript("zoom-box", 3, 1, aux);
    CViewerTranscriptUIWnd& first = Open(id);
    CViewerTranscriptUIWnd& second = Open(id);
    ui::ListControl box = first.GetToolBar()->GetZoomBox()->List();
    // Two steps stand for one pick by the user: the selection is set in the list, then the box's
    // command is sent so that the window acts on it. The text must match an entry exactly, percent
    // sign included.
    box.setCurSel(box.findStringExact("150%"));
    ui::sendCommand(first, CViewerTranscriptToolbar::IDC_ZOOM);
    EXPECT_EQ(txzoom::Get(), 150);
    for (CViewerTranscriptUIWnd* w : {&first, &second}) {
        EXPECT_EQ(w->GetView()->GetZoom(), 150);
        EXPECT_EQ(w->GetToolBar()->GetZoomBox()->GetZoomValue(), 150);
    }
    // Zoom In changes its own window at once; the other follows at the next zoom event.
    ui::sendCommand(second, CViewerTranscriptUIWnd::ID_ZOOM_IN);
    EXPECT_EQ(second.GetView()->GetZoom(), 160);
    EXPECT_EQ(first.GetView()->GetZoom(), 150);
    EXPECT_EQ(first.GetToolBar()->GetZoomBox()->GetZoomValue(), 150);
    box.setCurSel(box.findStringExact("200%"));
    ui::sendCommand(first, CViewerTranscriptToolbar::IDC_ZOOM);
    EXPECT_EQ(second.GetView()->GetZoom(), 200);
    EXPECT_EQ(second.GetToolBar()->GetZoomBox()->GetZoomValue(), 200);
    // The shared zoom could otherwise stay at 200 for later tests in the same process, some of
    // which start by expecting 100.
    first.SetZoom(100);
}

// Page numbers as printed and page positions in the view differ when a transcript does not begin
// at page 1. Here 250 pages numbered from 5 end at 254, the last number the caption shows.
TEST_F(TranscriptWndTest, PageButtonShowsThePagesAndGoesToTheChosenNumber) {
    CTXAuxData aux;
    CViewerTranscriptUIWnd& w = Open(AddTranscript("pages", 250, 5, aux));
    // Reports pages 17 to 18 as visible out of 5 to 254. The caption uses the first visible page
    // and the last page number, both as printed.
    w.OnVisiblePages(17, 18, 5, 254);
    EXPECT_EQ(w.GetToolBar()->control(CViewerTranscriptToolbar::IDC_PAGE).caption(), "Page 17 of 254");
    EXPECT_EQ(w.GetToolBar()->control(CViewerTranscriptToolbar::IDC_PAGE).tooltip(), "Go to Specific Page");
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        d.setItemText(9000, "17");
        d.control(ui::IDOK).click();
        return -1;
    });
    ui::sendCommand(w, CViewerTranscriptToolbar::IDC_PAGE);
    int page = -1;
    int offset = -1;
    w.GetView()->GetScrollPosition(page, offset);
    // The number typed is a printed one and the scroll position counts from 0, so page 17 of a
    // transcript that starts at 5 is position 17 - 5 = 12.
    EXPECT_EQ(page, 12);
}

// A command can be off for two reasons: nobody is registered to carry it out, or this transcript
// has nothing for it to work on. The test takes away both and then restores them one at a time.
TEST_F(TranscriptWndTest, CommandsFollowTheTranscriptsTextsAndTheMissingOperations) {
    RegisterTranscriptOps(nullptr);
    cui::RegisterPrintUI(nullptr);
    CTXAuxData plain;
    CViewerTranscriptUIWnd& bare = Open(AddTranscript("bare", 2, 1, plain));
    // The element type is spelt out so that named command ids and bare numbers can stand in one
    // list whatever type the names have.
    for (const int id : std::initializer_list<int>{
             CViewerTranscriptUIWnd::ID_SAVE_AS, CViewerTranscriptUIWnd::ID_PROPERTIES,
             CViewerTranscriptUIWnd::ID_COVER_PAGE, CViewerTranscriptUIWnd::ID_ERRATA_SHEET,
             CViewerTranscriptUIWnd::ID_WITNESS_CERTIFICATE, CViewerTranscriptUIWnd::ID_COPY, 32816, 32938,
             33062}) {
        EXPECT_FALSE(State(bare, id).enabled) << id;
    }
    EXPECT_TRUE(State(bare, CViewerTranscriptUIWnd::ID_ZOOM_IN).enabled);
    bare.GetView()->SetSelection(CTranscriptPoint(0, 2, 0), CTranscriptPoint(0, 3, 4));
    EXPECT_TRUE(State(bare, CViewerTranscriptUIWnd::ID_COPY).enabled);
    EXPECT_TRUE(State(bare, CViewerTranscriptUIWnd::ID_CONTEXT_COPY).enabled);

    // With the operations registered, the texts the transcript carries decide.
    auto ops = std::make_shared<OpsDouble>();
    RegisterTranscriptOps(ops);
    CTXAuxData texts;
    // The texts are set before the transcript is added, because that call writes them into its
    // file. The errata sheet is left unset on purpose, to show that each command looks at its own
    // text.
    texts.m_coverPageRTF.Set("{\\rtf1 Cover}");
    texts.m_witnessCertificateRTF.Set("{\\rtf1 Certified}");
    CViewerTranscriptUIWnd& full = Open(AddTranscript("texts", 2, 1, texts));
    EXPECT_TRUE(State(full, CViewerTranscriptUIWnd::ID_COVER_PAGE).enabled);
    EXPECT_FALSE(State(full, CViewerTranscriptUIWnd::ID_ERRATA_SHEET).enabled);
    EXPECT_TRUE(State(full, CViewerTranscriptUIWnd::ID_WITNESS_CERTIFICATE).enabled);
    // Same registration, other window: the cover page stays off where the transcript has no cover
    // text, while Save As, which needs no such text, comes on.
    EXPECT_FALSE(State(bare, CViewerTranscriptUIWnd::ID_COVER_PAGE).enabled);
    EXPECT_TRUE(State(bare, CViewerTranscriptUIWnd::ID_SAVE_AS).enabled);
    ui::sendCommand(full, CViewerTranscriptUIWnd::ID_COVER_PAGE);
    EXPECT_EQ(ops->covers, 1);
    // The registration is process-wide, so it is taken back before the printing half and before
    // any later test.
    RegisterTranscriptOps(nullptr);

    // With printing registered: full-sized and condensed print, cover-page print by its text.
    auto printing = std::make_shared<PrintDouble>();
    cui::RegisterPrintUI(printing);
    EXPECT_TRUE(State(full, 32816).enabled);
    EXPECT_TRUE(State(full, 33062).enabled);
    EXPECT_FALSE(State(full, 33063).enabled);
    ui::sendCommand(full, 32816);
    ui::sendCommand(full, 32797);
    // The order of the two commands shows in the list: 32816 printed full size, 32797 condensed.
    EXPECT_EQ(printing->prints, (std::vector<bool>{false, true}));
    cui::RegisterPrintUI(nullptr);
}

// Checks that the signature command depends on the choice stored for the transcript and not on the
// signatures in its file: the file holds two signers, yet the command is off until a choice is
// stored.
TEST_F(TranscriptWndTest, SignatureCommandAndShownSignaturesFollowTheStoreUnderTheContentId) {
    CTXAuxData aux;
    aux.m_nSignatureCount = 2;
    aux.m_signatures[0].m_strSignerID = "S-1";
    aux.m_signatures[1].m_strSignerID = "S-2";
    const CContentId id = AddTranscript("signed-one", 2, 1, aux);
    CViewerTranscriptUIWnd& w = Open(id);
    EXPECT_FALSE(State(w, CViewerTranscriptUIWnd::ID_SIGNATURE).enabled);
    // The page stores the user's choice under the transcript's id text: the second record hidden.
    CTXAuxData& chosen = aux;  // written already: its flags are the user's choice now
    chosen.m_signatures[1].m_bFlag = 0;
    CSignatureSelectionMap& store = RqxGetAppManager()->m_signatureSelections;
    // The key is the id's text, the same guid the transcript was added under. One record still
    // selected is enough to enable the command, and the view shows or hides each signature by its
    // own flag.
    store.Store(id.m_strId, chosen);
    EXPECT_TRUE(State(w, CViewerTranscriptUIWnd::ID_SIGNATURE).enabled);
    EXPECT_TRUE(w.GetView()->IsSignatureShown(0));
    EXPECT_FALSE(w.GetView()->IsSignatureShown(1));
    store.Clear();
    // Nothing selected for this transcript: the command stays off.
    chosen.m_signatures[0].m_bFlag = 0;
    store.Store(id.m_strId, chosen);
    EXPECT_FALSE(State(w, CViewerTranscriptUIWnd::ID_SIGNATURE).enabled);
    store.Clear();
}

// Covers how hits are looked up by line, how they are given back as points, and what is selected
// when a range or a hit is shown.
TEST_F(TranscriptWndTest, HitsOnALineAndRangesShownFromAPoint) {
    CTXAuxData aux;
    CViewerTranscriptUIWnd& w = Open(AddTranscript("hits", 3, 1, aux));
    w.AddHitPoints({CTranscriptPoint(1, 4, 7)}, "line");
    // Four shapes of range: one that crosses a line end, one with a default start, one inside the
    // last line of a page, and one with a whole line between its ends. A default start marks a hit
    // at the end point alone, not a range from the beginning of the transcript.
    w.SetHitRanges({CTranscriptRange(CTranscriptPoint(1, 4, 0), CTranscriptPoint(1, 5, 3)),
                    CTranscriptRange(CTranscriptPoint(), CTranscriptPoint(2, 10, 200)),
                    CTranscriptRange(CTranscriptPoint(0, 25, 3), CTranscriptPoint(0, 25, 9)),
                    CTranscriptRange(CTranscriptPoint(2, 20, 5), CTranscriptPoint(2, 22, 2))});
    const struct {
        int page, line;
        std::size_t count;
    } cases[] = {{1, 4, 1}, {1, 5, 1},  {1, 6, 0},  {2, 10, 1}, {0, 25, 1}, {1, 25, 0},
                 {2, 9, 0}, {2, 19, 0}, {2, 20, 1}, {2, 21, 1}, {2, 22, 1}, {2, 23, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(w.GetHitsOnLine(w.GetContentId(), c.page, c.line).size(), c.count)
            << c.page << ":" << c.line;
    std::vector<CTranscriptPoint> points;
    // The first set is cleared so that the points read back come from the second set alone.
    w.ClearHits();
    w.AddHitPoints({CTranscriptPoint(1, 4, 7)}, "line");
    w.SetHitRanges({CTranscriptRange(CTranscriptPoint(2, 1, 0), CTranscriptPoint(2, 1, 4)),
                    CTranscriptRange(CTranscriptPoint(), CTranscriptPoint(1, 4, 7))});
    EXPECT_TRUE(w.GetHitPoints(points));
    // A range gives its start, a point hit its point back.
    EXPECT_EQ(points, (std::vector<CTranscriptPoint>{CTranscriptPoint(2, 1, 0), CTranscriptPoint(1, 4, 7)}));
    EXPECT_EQ(w.GetHitsOnLine(w.GetContentId(), 1, 4).size(), 1u);

    w.ShowRange(CTranscriptRange(CTranscriptPoint(1, 3, 6), CTranscriptPoint(1, 3, 6)));
    CTranscriptRange selected;
    ASSERT_TRUE(w.GetView()->GetSelection(selected));
    EXPECT_EQ(selected.GetStart(), CTranscriptPoint(1, 3, 6));
    EXPECT_EQ(selected.GetEnd(), CTranscriptPoint(1, 3, 255));
    // The point travels packed into one integer. With the same point, a first argument of 1 is
    // accepted and 2 is refused.
    EXPECT_TRUE(w.DisplayHit(1, static_cast<int>(CTranscriptPoint(2, 1, 0).GetValue()), 0, 0, 0, 0));
    EXPECT_FALSE(w.DisplayHit(2, static_cast<int>(CTranscriptPoint(2, 1, 0).GetValue()), 0, 0, 0, 0));
}

// Listens as a video pane would and keeps the six numbers of each play request. Several kinds of
// video event share this category and code, so the cast picks out the play events and lets the
// others pass.
class VideoEvents : public CEventConsumer {
public:
    VideoEvents() { Subscribe(CTzVideoEvent::kCategory, CTzVideoEvent::kCode); }
    const char* GetRegistryName() override { return "VideoEvents"; }
    void OnEvent(CKvoEvent* event) override {
        if (auto* play = dynamic_cast<CTzHistoricalVideoPlayEvent*>(event))
            plays.push_back({play->m_nStartPage, play->m_nStartLine, play->m_nStartPos, play->m_nEndPage,
                             play->m_nEndLine, play->m_nEndPos});
    }
    std::vector<std::vector<int>> plays;
};

// Covers both directions of the video link: what the window sends when asked to play, and what it
// does when a clip or a place in the video is announced.
TEST_F(TranscriptWndTest, PlayVideoSendsTheSelectionOrNothingAndClipsSelectInTheirOwnWindow) {
    CTXAuxData aux;
    const CContentId id = AddTranscript("video", 3, 1, aux);
    CViewerTranscriptUIWnd& first = Open(id);
    VideoEvents seen;
    // sendCommand runs the handler whatever the command's enabled state is: this transcript has no
    // media and the command is off, yet both play events arrive.
    ui::sendCommand(first, CViewerTranscriptUIWnd::ID_PLAY_VIDEO);
    first.GetView()->SetSelection(CTranscriptPoint(1, 2, 3), CTranscriptPoint(1, 4, 5));
    ui::sendCommand(first, CViewerTranscriptUIWnd::ID_PLAY_VIDEO);
    ASSERT_EQ(seen.plays.size(), 2u);
    // With no selection all six numbers are -1. With one, they are page, line and position of its
    // start and then of its end, so (1,2,3) to (1,4,5) arrives as 1, 2, 3, 1, 4, 5.
    EXPECT_EQ(seen.plays[0], (std::vector<int>{-1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(seen.plays[1], (std::vector<int>{1, 2, 3, 1, 4, 5}));
    EXPECT_TRUE(RqxGetOptionsController()->GetVideoDataOptions()->m_bShowVideoPane);
    // No media in the bundle record: both video commands are off.
    EXPECT_FALSE(State(first, CViewerTranscriptUIWnd::ID_PLAY_VIDEO).enabled);
    EXPECT_FALSE(State(first, CViewerTranscriptUIWnd::ID_VIDEO_PLAYER).enabled);

    // A clip chosen selects in its own transcript's window only; so does a video place box lines.
    CTXAuxData other;
    CViewerTranscriptUIWnd& second = Open(AddTranscript("video-two", 3, 1, other));
    // Made after both windows are open, so one event is offered to two listeners and each has to
    // decide by the content id whether it is meant.
    CEventProducerProbe producer;
    CTzVideoClipSelectionEvent clip(CTranscriptRange(CTranscriptPoint(0, 3, 0), CTranscriptPoint(0, 5, 2)));
    clip.m_contentId = CContentId(CContentId::kindTranscript, "video-two");
    producer.Fire(&clip);
    CTranscriptRange selected;
    ASSERT_TRUE(second.GetView()->GetSelection(selected));
    EXPECT_EQ(selected.GetStart(), CTranscriptPoint(0, 3, 0));
    ASSERT_TRUE(first.GetView()->GetSelection(selected));
    EXPECT_EQ(selected.GetStart(), CTranscriptPoint(1, 2, 3)) << "another transcript's clip";
    // This id carries no kind, just the text, and the second window still answers; the text is
    // what decides the match.
    CTzHistoricalVideoLocationChangeEvent place(CContentId(CContentId::kindNone, "video-two"), 1, 10, 2);
    producer.Fire(&place);
    EXPECT_FALSE(first.GetView()->IsHitBlockShown());
    EXPECT_TRUE(second.GetView()->IsHitBlockShown());
}

// A pane whose playing state the test sets by hand.
class PaneDouble : public IHistoricalVideoPane {
public:
    bool IsPlaying() override { return playing; }
    bool playing = false;
};

// Counts play and close requests separately, so a test can show that one command caused the one
// and not the other.
class VideoCloses : public CEventConsumer {
public:
    VideoCloses() { Subscribe(CTzVideoEvent::kCategory, CTzVideoEvent::kCode); }
    const char* GetRegistryName() override { return "VideoCloses"; }
    void OnEvent(CKvoEvent* event) override {
        if (dynamic_cast<CTzHistoricalVideoCloseEvent*>(event)) ++closes;
        if (dynamic_cast<CTzHistoricalVideoPlayEvent*>(event)) ++plays;
    }
    int closes = 0;
    int plays = 0;
};

// The player command works as a toggle steered by the pane's own state: it closes a pane that is
// playing and starts one that is not. The option to show the pane follows, set on play and cleared
// on close.
TEST_F(TranscriptWndTest, VideoPlayerClosesAPlayingPaneAndPlaysOtherwise) {
    CTXAuxData aux;
    CViewerTranscriptUIWnd& w = Open(AddTranscript("media", 1, TestPages(2, 25), aux, true));
    auto pane = std::make_shared<PaneDouble>();
    RegisterVideoPane(pane);
    VideoCloses seen;
    CVideoDataOptions* video = RqxGetOptionsController()->GetVideoDataOptions();
    EXPECT_TRUE(State(w, CViewerTranscriptUIWnd::ID_PLAY_VIDEO).enabled);
    ui::CommandUI player = State(w, CViewerTranscriptUIWnd::ID_VIDEO_PLAYER);
    EXPECT_TRUE(player.enabled);
    EXPECT_FALSE(player.checked);
    ui::sendCommand(w, CViewerTranscriptUIWnd::ID_VIDEO_PLAYER);
    EXPECT_EQ(seen.plays, 1);
    EXPECT_TRUE(video->m_bShowVideoPane);

    // The registered pane and this pointer are the same object, so changing the flag is enough for
    // the next state query to show the command checked.
    pane->playing = true;
    EXPECT_TRUE(State(w, CViewerTranscriptUIWnd::ID_VIDEO_PLAYER).checked);
    ui::sendCommand(w, CViewerTranscriptUIWnd::ID_VIDEO_PLAYER);
    EXPECT_EQ(seen.closes, 1);
    // Still 1 from the first press: the second press closed the pane without asking it to play
    // again.
    EXPECT_EQ(seen.plays, 1);
    EXPECT_FALSE(video->m_bShowVideoPane);
    RegisterVideoPane(nullptr);
}

// Without a video pane nothing plays: both video commands are grey, say why in the status bar
// and on the tool bar's button; with a pane, a transcript without media is grey and says so, while
// one whose synchronisation file is there plays without the record's media flag.
TEST_F(TranscriptWndTest, VideoCommandsSayWhyWhileNoVideoPaneIsRegistered) {
    CTXAuxData aux;
    CViewerTranscriptUIWnd& withMedia = Open(AddTranscript("media-nopane", 1, TestPages(1, 25), aux, true));
    CTXAuxData plain;
    CViewerTranscriptUIWnd& withoutMedia = Open(AddTranscript("plain-nopane", 1, TestPages(1, 25), plain));
    // No media flag, but a synchronisation file where the player looks for it (beside the file).
    CTXAuxData synced;
    const CContentId syncedId = AddTranscript("synced-nopane", 1, TestPages(1, 25), synced);
    // The bundle gives the path where the file would be, whether or not it exists yet, so the test
    // can create it in the right place. An empty path would leave nowhere to write, hence the
    // ASSERT before it.
    const std::string syncFile = m_bundles->GetTranscriptVideoFile(syncedId);
    ASSERT_FALSE(syncFile.empty());
    testsupport::writeFile(syncFile, "<BinderTranscriptInfo/>");
    CViewerTranscriptUIWnd& withSync = Open(syncedId);
    auto pane = std::make_shared<PaneDouble>();
    const struct {
        CViewerTranscriptUIWnd* window;
        bool registered;
        bool enabled;
        const char* reason;
    } cases[] = {
        {&withMedia, false, false, kVideoPaneUnavailable},
        {&withoutMedia, false, false, kVideoPaneUnavailable},
        {&withMedia, true, true, ""},
        {&withoutMedia, true, false, kTranscriptHasNoVideo},
        {&withSync, false, false, kVideoPaneUnavailable},
        {&withSync, true, true, ""},
    };
    // Each row sets the registration afresh, so rows do not depend on what the last one left. A
    // missing pane is reported before missing media: the window without media gives the pane as
    // its reason first, and its own lack of video once a pane is there.
    for (const auto& c : cases) {
        RegisterVideoPane(c.registered ? pane : nullptr);
        for (const int id :
             {int(CViewerTranscriptUIWnd::ID_PLAY_VIDEO), int(CViewerTranscriptUIWnd::ID_VIDEO_PLAYER)}) {
            const ui::CommandUI state = State(*c.window, id);
            EXPECT_EQ(state.enabled, c.enabled) << id << " pane " << c.registered;
            EXPECT_EQ(state.prompt.value_or(""), c.reason) << id << " pane " << c.registered;
        }
        // The button's tooltip changes when the bar refreshes its controls, so it is asked to do
        // so before the tooltip is read. When the command is available again, the reason must give
        // way to the ordinary tip.
        c.window->GetToolBar()->updateControls();
        EXPECT_EQ(c.window->GetToolBar()->control(CViewerTranscriptUIWnd::ID_PLAY_VIDEO).tooltip(),
                  *c.reason ? c.reason : "Play Video")
            << c.registered;
    }
    RegisterVideoPane(nullptr);
}

// Runs a table of queries through the find box. Each row names the message expected, or none when
// the text must be found.
TEST_F(TranscriptWndTest, FindShadesAndScrollsOrSaysWhyNot) {
    // Each test that runs a find creates this folder in the bundle first.
    std::filesystem::create_directories(m_bundles->GetCurrentBundleFolder() + "/SearchFiles");
    std::vector<TestPage> pages = TestPages(6, 25);
    pages[4].lines[9].text = "The zeppelin landed";
    pages[2].lines[3].text = "A. I don't recall that.";
    CTXAuxData aux;
    // The rows about common words depend on this list; it is loaded before any find is run.
    RqxGetWordIndexManager()->LoadNoiseWords();
    CViewerTranscriptUIWnd& w = Open(AddTranscript("find", 1, pages, aux));
    const std::string notFound = "Finished searching the transcript. The search term was not found.";
    const std::string ignored = notFound + "\n\nThese common words are not searched and were ignored: ";
    std::string manyTerms = "walrus";
    // The loop adds 1,000 terms to the first one, making 1,001, the smallest number over the limit
    // of 1,000.
    for (int t = 1; t < 1001; ++t) manyTerms += " OR walrus";
    const struct {
        std::string text;
        std::string message;  // empty: found
    } cases[] = {
        {"walrus", notFound},
        // A query the search refuses says what was refused and why; a syntax error does not.
        {manyTerms, "A search can hold at most 1,000 terms."},
        {"walrus & (dog", "Error performing find in transcript"},
        {"?.;,", "All of the search terms were common words so the search could not be performed"},
        // Nothing typed is nothing found, not an error.
        {"", notFound},
        {"   ", notFound},
        // A text as it stands is found, marks and common words included; one that is not
        // there is not found, though its words stand elsewhere.
        {"\"don't recall\"", ""},
        {"(walrus", notFound},
        {"landed walrus", notFound},
        // A noise word written with its apostrophe is looked up as it stands: nothing to name.
        {"walrus OR didn't", notFound},
        // A wildcard that reaches only noise words names them, the first twelve of them.
        {"whe!", ignored + "when, whence, whenever, where, where's, whereafter, whereas, whereby, wherein, "
                           "whereupon, wherever, whether."},
        {"zeppelin", ""},
    };
    // A new driver for each row, so the message boxes counted are those of that find alone.
    for (const auto& c : cases) {
        ui::TestDriver driver;
        driver.onNextDialog([&c](ui::Dialog& d) {
            d.setItemText(1024, c.text);
            d.control(1023).click();
            return -1;
        });
        ui::sendCommand(w, CViewerTranscriptUIWnd::ID_FIND);
        if (!c.message.empty()) {
            ASSERT_EQ(driver.messageBoxes().size(), 1u) << c.text;
            EXPECT_EQ(driver.messageBoxes()[0].text, c.message);
            // A find without result must also drop the hits of the one before; the rows after the
            // quoted phrase check this, as that one was found.
            EXPECT_TRUE(w.GetView()->m_hits.empty());
        } else {
            EXPECT_TRUE(driver.messageBoxes().empty());
        }
    }
    // These checks read what the last row left behind, so the search for zeppelin has to stay at
    // the end of the table.
    ASSERT_EQ(w.GetView()->m_hits.size(), 1u);
    EXPECT_EQ(w.GetView()->m_hits[0].GetPage(), 4u);
    EXPECT_EQ(w.GetView()->m_hits[0].GetLine(), 10u);
    EXPECT_EQ(w.GetHitsOnLine(w.GetContentId(), 4, 10).size(), 1u);
    int page = -1;
    int offset = -1;
    w.GetView()->GetScrollPosition(page, offset);
    // The hit is on page position 4. The view may place it below the top of the window, so the
    // page at the top can be the one before.
    EXPECT_GE(page, 3);
    EXPECT_FALSE(State(w, CViewerTranscriptUIWnd::ID_FIND_NEXT).enabled);  // the one hit is on screen
}

// A find of many terms that runs past half a second shows its progress, and Cancel pressed
// there (delivered while the search runs) ends the find with no hits and no message; the same
// find left to run finds its hit, and a short find shows no progress at all.
TEST_F(TranscriptWndTest, FindCancelledFromItsProgressShowsNothing) {
    std::filesystem::create_directories(m_bundles->GetCurrentBundleFolder() + "/SearchFiles");
    std::vector<TestPage> pages = TestPages(6, 25);
    pages[3].lines[4].text = "The zeppelin landed";
    CTXAuxData aux;
    CViewerTranscriptUIWnd& w = Open(AddTranscript("cancel", 1, pages, aux));
    std::string many;
    // Three hundred terms that occur nowhere, followed by one that does, give the search enough
    // steps for the clock below to pass the half second.
    for (int i = 0; i < 300; ++i) many += "walrus" + std::to_string(i) + " OR ";
    many += "zeppelin";

    std::uint64_t now = 70000;
    CSearchProgress* shown = nullptr;
    int shownCount = 0;
    bool cancel = false;
    // The hook posts a message instead of clicking at once, so Cancel is pressed when the search
    // lets events through, as a user's click would be. It refers to local variables and must be
    // removed before the test ends.
    CSearchProgress::SetShownHook([&](CSearchProgress& progress) {
        shown = &progress;
        ++shownCount;
        if (cancel) host.postMessage(0x7003);  // pressed once the window has had its events
    });
    host.onMessage(0x7003, [&](std::uintptr_t, std::intptr_t) {
        shown->GetDialog()->control(ui::IDCANCEL).click();
        return 0;
    });
    // The last row repeats the cancelled find after one that left a hit, to show that cancelling
    // clears old hits and not merely that it adds none.
    const struct {
        const char* name;
        std::string text;
        bool slow;  // each look at the clock takes 10 ms
        bool cancel;
        std::size_t hits;
        int shows;
    } cases[] = {
        {"short find", "zeppelin", false, false, 1, 0},
        {"long find cancelled", many, true, true, 0, 1},
        {"long find left to run", many, true, false, 1, 1},
        {"long find cancelled after hits", many, true, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shownCount = 0;
        cancel = c.cancel;
        // Time moves when somebody looks: each look adds 10 ms in a slow row, so fifty looks make
        // half a second, and in a quick row time stands still. The value of slow is copied while
        // now is shared, which keeps the two users of the clock in step.
        const auto clock = [&now, slow = c.slow] { return slow ? (now += 10) : now; };
        CSearchProgress::SetClock(clock);
        CGenericProgress::PumpThrottle().SetClock(clock);
        ui::TestDriver driver;
        driver.onNextDialog([&c](ui::Dialog& d) {
            d.setItemText(1024, c.text);
            d.control(1023).click();
            return -1;
        });
        ui::sendCommand(w, CViewerTranscriptUIWnd::ID_FIND);
        EXPECT_TRUE(driver.messageBoxes().empty());
        EXPECT_EQ(w.GetView()->m_hits.size(), c.hits);
        EXPECT_EQ(shownCount, c.shows);
    }
    // The clocks and the hook refer to variables of this function and are held by objects that
    // outlive it, so they are taken out again here.
    CSearchProgress::SetClock(nullptr);
    CSearchProgress::SetShownHook(nullptr);
    CGenericProgress::PumpThrottle().SetClock(nullptr);
}

// The find box opens centred over the transcript with the keys in its text box, which holds
// the last text found with, selected so that typing replaces it.
TEST_F(TranscriptWndTest, FindBoxOpensOverTheTranscriptWithTheFocusAndTheLastText) {
    std::filesystem::create_directories(m_bundles->GetCurrentBundleFolder() + "/SearchFiles");
    CTXAuxData aux;
    CViewerTranscriptUIWnd& w = Open(AddTranscript("findbox", 3, 1, aux));
    // The remembered text is shared between windows and may come from an earlier test; the first
    // opening is expected to show an empty box.
    CContentFindDlg::SetLastFindText("");
    struct Seen {
        bool focused = false;
        std::string text;
        std::pair<int, int> selection;
        gfx::Rect rect;
    };
    std::vector<Seen> seen;
    // The two passes depend on each other: the first leaves the text that the second must find in
    // the box. If it were not selected there, typing would add to it instead of replacing it.
    for (const char* typed : {"line 7", "Page 2"}) {
        ui::TestDriver driver;
        driver.onNextDialog([&seen, typed](ui::Dialog& d) {
            // The dialog is activated and its events are handled before the focus is read, and the
            // state is recorded before any key is typed.
            ui::activateWindow(d);
            ui::processEvents();
            ui::Edit box = d.item<ui::Edit>(CContentFindDlg::kFindEdit);
            seen.push_back({box.hasFocus(), box.text(), box.getSel(), d.windowRect()});
            ui::InputDriver input;
            input.typeText(d, typed);
            input.keyDown(d, ui::vk::kReturn);
            return -1;
        });
        ui::sendCommand(w, CViewerTranscriptUIWnd::ID_FIND);
        EXPECT_TRUE(driver.messageBoxes().empty()) << typed;
        EXPECT_FALSE(w.GetView()->m_hits.empty()) << typed;
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].focused);
    EXPECT_EQ(seen[0].text, "");
    EXPECT_TRUE(seen[1].focused);
    EXPECT_EQ(seen[1].text, "line 7");
    // The selection runs from 0 to 6, the whole length of the remembered text.
    EXPECT_EQ(seen[1].selection, (std::pair<int, int>{0, 6}));
    // The box is measured against the view and not the whole window with its tool bar. Left plus
    // right is twice the centre, so the limit of 8 on the difference below allows the centres to
    // lie 4 pixels apart.
    const gfx::Rect over = w.GetView()->windowRect();
    const gfx::Rect box = seen[0].rect;
    // Centres within a few pixels (the frame's own rounding).
    EXPECT_LE(std::abs((box.left + box.right) - (over.left + over.right)), 8);
    EXPECT_LE(std::abs((box.top + box.bottom) - (over.top + over.bottom)), 8);
}

// A deposition's text typed into the find box as it stands: Find lands on its first place,
// shades exactly the text found (here over a line's end), never a part of another word, and
// Find Next and Find Previous step through the places off screen.
TEST_F(TranscriptWndTest, FindTypedTextLandsOnItAndStepsThroughItsPlaces) {
    std::filesystem::create_directories(m_bundles->GetCurrentBundleFolder() + "/SearchFiles");
    CTXAuxData aux;
    CViewerTranscriptUIWnd& w = Open(AddTranscript("deposition", 1, DepositionPages(), aux));
    // Types the text, presses Return and gives back the messages shown. An empty result means the
    // text was found.
    auto find = [&w](const std::string& typed) {
        ui::TestDriver driver;
        driver.onNextDialog([&typed](ui::Dialog& d) {
            ui::activateWindow(d);
            ui::processEvents();
            ui::InputDriver input;
            input.typeText(d, typed);
            input.keyDown(d, ui::vk::kReturn);
            return -1;
        });
        ui::sendCommand(w, CViewerTranscriptUIWnd::ID_FIND);
        std::vector<std::string> messages;
        for (const auto& box : driver.messageBoxes()) messages.push_back(box.text);
        return messages;
    };
    EXPECT_TRUE(find("twenty-six kilos").empty());
    CViewerTxUI& view = *w.GetView();
    // Hits are kept in the order of the text, and each point is where the found text begins. The
    // current hit is an index into this list, counted from 0.
    EXPECT_EQ(view.m_hits, (std::vector<CTranscriptPoint>{{1, 4, 20}, {1, 6, 3}, {3, 24, 6}}));
    EXPECT_EQ(view.m_nCurrentHit, 0);
    // The first place runs over the end of line 4 into line 5; both lines shade their part.
    for (int line : {4, 5}) {
        const std::vector<CTranscriptRange> shaded = w.GetHitsOnLine(w.GetContentId(), 1, line);
        ASSERT_EQ(shaded.size(), 1u) << line;
        EXPECT_EQ(shaded[0].GetStart(), CTranscriptPoint(1, 4, 20));
        EXPECT_EQ(shaded[0].GetEnd(), CTranscriptPoint(1, 5, 5));
    }
    EXPECT_TRUE(w.GetHitsOnLine(w.GetContentId(), 1, 3).empty());
    int page = -1;
    int offset = -1;
    view.GetScrollPosition(page, offset);
    EXPECT_LE(page, 1);
    // The second place is on screen with the first: Next goes to the third, Previous back to
    // the second.
    ui::sendCommand(w, CViewerTranscriptUIWnd::ID_FIND_NEXT);
    EXPECT_EQ(view.m_nCurrentHit, 2);
    view.GetScrollPosition(page, offset);
    EXPECT_EQ(page, 3);
    ui::sendCommand(w, CViewerTranscriptUIWnd::ID_FIND_PREVIOUS);
    EXPECT_EQ(view.m_nCurrentHit, 1);

    // A time of day is found where it stands, never on the "10" of a date elsewhere.
    EXPECT_TRUE(find("3:10 p.m.").empty());
    EXPECT_EQ(view.m_hits, (std::vector<CTranscriptPoint>{{2, 3, 39}, {2, 4, 40}}));
    const std::vector<CTranscriptRange> time = w.GetHitsOnLine(w.GetContentId(), 2, 3);
    ASSERT_EQ(time.size(), 1u);
    // The end is the position after the last character: the text starts at 39 and has 9
    // characters, so it ends at 48.
    EXPECT_EQ(time[0].GetEnd(), CTranscriptPoint(2, 3, 48));
    EXPECT_TRUE(w.GetHitsOnLine(w.GetContentId(), 0, 4).empty());
    // Part of a word is no hit, and the shading of the last find goes.
    EXPECT_EQ(find("six kilos"),
              std::vector<std::string>{"Finished searching the transcript. The search term was not found."});
    EXPECT_TRUE(view.m_hits.empty());
    EXPECT_TRUE(w.GetHitsOnLine(w.GetContentId(), 2, 3).empty());
}

// A wildcard typed right after a mark applies to the word as typed, the mark included, through
// the find box as through the word-index search: it finds the words that begin so, or says only
// that nothing was found, never finding other words nor naming common words never typed.
TEST_F(TranscriptWndTest, FindAppliesAWildcardAfterAMarkToTheTermAsTyped) {
    std::filesystem::create_directories(m_bundles->GetCurrentBundleFolder() + "/SearchFiles");
    std::vector<TestPage> pages = TestPages(3, 25);
    pages[1].lines[10].text = "A.  It went up 100% after the file_list was sent.";
    pages[1].lines[12].text = "Q.  And the file_name, Mary?";
    // The octal escape is the curly apostrophe of the Windows Latin character set. An octal escape
    // takes at most three digits, so the B that follows is not drawn into it. The same line also
    // holds a name with a straight apostrophe.
    pages[2].lines[3].text = "A.  Mary O\222Brien had a copy, and Mr. O'Neil another.";
    CTXAuxData aux;
    RqxGetWordIndexManager()->LoadNoiseWords();
    CViewerTranscriptUIWnd& w = Open(AddTranscript("marks-wildcards", 1, pages, aux));
    // The text goes in as keystrokes, so the marks pass through the edit box as they would when
    // typed.
    auto find = [&w](const std::string& typed) {
        ui::TestDriver driver;
        driver.onNextDialog([&typed](ui::Dialog& d) {
            ui::activateWindow(d);
            ui::processEvents();
            ui::InputDriver input;
            input.typeText(d, typed);
            input.keyDown(d, ui::vk::kReturn);
            return -1;
        });
        ui::sendCommand(w, CViewerTranscriptUIWnd::ID_FIND);
        std::vector<std::string> messages;
        for (const auto& box : driver.messageBoxes()) messages.push_back(box.text);
        return messages;
    };
    // The pages and lines of the hits, counted from 1.
    auto hitLines = [&w] {
        std::vector<std::pair<unsigned, unsigned>> lines;
        for (const CTranscriptPoint& hit : w.GetView()->m_hits)
            lines.emplace_back(hit.GetPage() + 1, hit.GetLine());
        return lines;
    };
    using Lines = std::vector<std::pair<unsigned, unsigned>>;
    const std::vector<std::string> notFound{
        "Finished searching the transcript. The search term was not found."};
    // Both apostrophes find both names, which stand on one line, so that line is listed twice. The
    // texts a%! and mary_! find nothing although the pages have words beginning with a and the
    // name Mary: the mark belongs to the term and is not dropped.
    const struct {
        const char* typed;
        Lines lines;  // none: not found
    } cases[] = {
        {"100%!", {{2, 11}}},
        {"file_!", {{2, 11}, {2, 13}}},
        {"O\222!", {{3, 4}, {3, 4}}},
        {"O'!", {{3, 4}, {3, 4}}},
        // a '*' stands for one character: no word is "file_" and one more
        {"file_*", {}},
        {"a%!", {}},
        {"mary_!", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::vector<std::string> messages = find(c.typed);
        EXPECT_EQ(messages, c.lines.empty() ? notFound : std::vector<std::string>{});
        EXPECT_EQ(hitLines(), c.lines);
    }
}

// Changes the option through the options object, as a settings page might, and checks that saving
// it while a transcript window is open carries it to the process-wide choice.
TEST_F(TranscriptWndTest, TranscriptDisplayChangeSetsTheProcessWideReporterChoice) {
    CTXAuxData aux;
    Open(AddTranscript("options", 2, 1, aux));
    CTranscriptDisplayOptions* display = RqxGetOptionsController()->GetTranscriptDisplayOptions();
    // The starting value is read and not assumed, so the test flips whatever it finds and puts it
    // back at the end.
    const bool wasReporter = GetUseReporterSettings();
    display->m_bUseReporterSettings = !wasReporter;
    display->Save(true);
    EXPECT_EQ(GetUseReporterSettings(), !wasReporter);
    display->m_bUseReporterSettings = wasReporter;
    display->Save(true);
    EXPECT_EQ(GetUseReporterSettings(), wasReporter);
}

TEST_F(TranscriptWndTest, ViewSitsBelowTheToolBar) {
    CTXAuxData aux;
    CViewerTranscriptUIWnd& w = Open(AddTranscript("layout", 2, 1, aux));
    // The bar's height depends on its width, so it is asked for at 700, the width the window was
    // opened with. The view must start exactly that far down and fill the rest: its height and the
    // bar's add up to 500.
    const int h = w.GetToolBar()->heightForWidth(700);
    EXPECT_GT(h, 0);
    EXPECT_EQ(w.GetView()->windowRect().top - w.windowRect().top, h);
    EXPECT_EQ(w.GetView()->clientRect().height() + h, 500);
}

// Checks the limit from both sides: a version 8 stream brings the warning, while version 9 and
// what the current writer makes do not.
TEST_F(TranscriptWndTest, SecurityWarningForStreamsBeforeVersionNine) {
    // Version 8 and 9 streams as the older writers made them, and our own writer's.
    auxtest::StreamSpec spec;
    const struct {
        const char* guid;
        std::string bytes;
        bool warned;
    } cases[] = {
        {"v8", txtest::buildOneLinePages({"Q. One.", "A. Two."}, auxtest::buildStream(spec, 8)), true},
        {"v9", txtest::buildOneLinePages({"Q. One.", "A. Two."}, auxtest::buildStream(spec, 9)), false},
    };
    for (const auto& c : cases) {
        // The driver has to be in place before the window opens, because the warning appears while
        // the view is being created.
        ui::TestDriver driver;
        Open(AddTranscriptFile(c.guid, c.bytes));
        ASSERT_EQ(driver.messageBoxes().size(), c.warned ? 1u : 0u) << c.guid;
        // Rows without a warning have no message box to look at, so they stop here.
        if (!c.warned) continue;
        EXPECT_EQ(driver.messageBoxes()[0].text, CViewerTranscriptUIWnd::kSecurityWarning);
        EXPECT_EQ(driver.messageBoxes()[0].flags, plat::msgbox::MB_OK | plat::msgbox::MB_ICONINFORMATION);
    }
    ui::TestDriver driver;
    CTXAuxData current;
    Open(AddTranscript("v22", 2, 1, current));
    EXPECT_TRUE(driver.messageBoxes().empty());
}

// Follows the save commands from the state in which nobody can carry them out to the calls they
// make, with the format number each one passes.
TEST_F(TranscriptWndTest, SaveAsCommandsCarryTheirFormatsAndWaitingOnesSayWhy) {
    CTXAuxData aux;
    const CContentId id = AddTranscript("save", 2, 1, aux);
    CViewerTranscriptUIWnd& w = Open(id);
    // Nothing registered: every save is off and the tool bar's button tells why.
    RegisterTranscriptOps(nullptr);
    w.GetToolBar()->updateControls();
    // The control taken here stays tied to the button, so the same object shows the new state
    // after the bar has been refreshed.
    ui::ToolControl saveButton = w.GetToolBar()->control(CViewerTranscriptUIWnd::ID_SAVE_AS);
    EXPECT_FALSE(saveButton.isEnabled());
    EXPECT_EQ(saveButton.tooltip(), kTranscriptOpsUnavailable);
    EXPECT_FALSE(State(w, CViewerTranscriptUIWnd::ID_SAVE_BUNDLE_TVX).enabled);

    auto ops = std::make_shared<OpsDouble>();
    // Holds back a single command while the others stay available, to show that the reason is
    // asked for by command.
    ops->reasons[CViewerTranscriptUIWnd::ID_SAVE_AS_PTF] = "Saving as Portable Transcript Format waits.";
    RegisterTranscriptOps(ops);
    w.GetToolBar()->updateControls();
    EXPECT_TRUE(saveButton.isEnabled());
    EXPECT_EQ(saveButton.tooltip(), "Save As");
    const ui::CommandUI ptf = State(w, CViewerTranscriptUIWnd::ID_SAVE_AS_PTF);
    EXPECT_FALSE(ptf.enabled);
    EXPECT_EQ(ptf.prompt.value_or(""), "Saving as Portable Transcript Format waits.");
    const struct {
        int command;
        int format;
    } saves[] = {
        {CViewerTranscriptUIWnd::ID_SAVE_AS, 1},       {CViewerTranscriptUIWnd::ID_SAVE_AS_SCRIVEX, 1},
        {CViewerTranscriptUIWnd::ID_SAVE_AS_ASCII, 2}, {CViewerTranscriptUIWnd::ID_SAVE_AS_RTF, 4},
        {CViewerTranscriptUIWnd::ID_SAVE_AS_XML, 5},   {CViewerTranscriptUIWnd::ID_SAVE_AS_SBF, 7},
        {CViewerTranscriptUIWnd::ID_SAVE_AS_MDB, 8}};
    // Collected in the order the commands are sent, so one comparison at the end checks both the
    // formats and their order. The plain Save As and its first named form both pass 1.
    std::vector<int> expected;
    for (const auto& c : saves) {
        EXPECT_TRUE(State(w, c.command).enabled) << c.command;
        ui::sendCommand(w, c.command);
        expected.push_back(c.format);
    }
    EXPECT_EQ(ops->formats, expected);
    // The bundle save: kind 4 for this transcript, no parent, the viewer flag passed on.
    RqxGetAppManager()->m_bViewer = true;
    ui::sendCommand(w, CViewerTranscriptUIWnd::ID_SAVE_BUNDLE_TVX);
    RqxGetAppManager()->m_bViewer = false;
    EXPECT_EQ(ops->bundles, std::vector<int>{4});
    EXPECT_EQ(ops->viewers, std::vector<bool>{true});
    EXPECT_EQ(ops->ids.back(), "save");
    RegisterTranscriptOps(nullptr);
}

// Looks at the tool bar before any transcript is loaded: its controls, how they are drawn, and the
// entries of its zoom box.
TEST_F(TranscriptWndTest, ToolBarHoldsItsControlsInOrderWithPicturesOfItsOwn) {
    // Before its view first reports, the page button shows 0 and 0.
    CViewerTranscriptUIWnd w;
    ASSERT_TRUE(w.CreateWnd(&host, gfx::Rect{0, 0, 700, 500}));
    CViewerTranscriptToolbar& bar = *w.GetToolBar();
    // A row without a tip is one whose tooltip is not checked.
    const struct {
        int id;
        bool group;
        const char* tip;
    } expected[] = {{32929, true, "Save As"},        {32845, true, "Properties"},
                    {32938, true, "Print Preview"},  {33072, false, nullptr},
                    {32956, false, "Magnification"}, {32946, true, "Search"},
                    {32930, false, "Find Previous"}, {32931, false, "Find Next"},
                    {32921, true, "Play Video"},     {32844, true, "Go to Specific Page"}};
    const std::vector<ui::ToolControl> controls = bar.controls();
    ASSERT_EQ(controls.size(), std::size(expected));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_EQ(controls[i].id(), expected[i].id) << i;
        EXPECT_EQ(controls[i].beginsGroup(), expected[i].group) << i;
        if (expected[i].tip) {
            EXPECT_EQ(controls[i].tooltip(), expected[i].tip) << i;
        }
        // The page button is left out because it shows a caption instead of a picture.
        if (controls[i].type() == ui::ToolControlType::Button && expected[i].id != 32844) {
            EXPECT_FALSE(ui::ToolBar::commandIcon(expected[i].id).isNull()) << expected[i].id;
        }
    }
    EXPECT_EQ(controls[4].type(), ui::ToolControlType::ComboBox);
    EXPECT_TRUE(controls[9].isRightAligned());
    EXPECT_EQ(controls[9].style(), ui::ToolStyle::Caption);
    EXPECT_EQ(controls[9].caption(), "Page 0 of 0");

    // An enabled button shows its picture in colour (Search: the dark lens); a disabled one
    // (Play Video, without media) shows it greyed, never blank.
    bar.updateControls();
    ASSERT_TRUE(bar.control(32946).isEnabled());
    ASSERT_FALSE(bar.control(32921).isEnabled());
    const gfx::Image shot = bar.grab();
    // Counts the pixels in a rectangle that meet a condition; the right and bottom edges lie
    // outside it.
    auto count = [&shot](const gfx::Rect& r, const std::function<bool(gfx::Color)>& wanted) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += wanted(shot.pixel(x, y)) ? 1 : 0;
        return n;
    };
    // The corner of the button serves as background colour, so the last count finds whatever is
    // drawn on the button in any other colour.
    const gfx::Color ground = shot.pixel(bar.control(32921).rect().left, bar.control(32921).rect().top);
    EXPECT_GT(count(bar.control(32946).rect(), [](gfx::Color c) { return c == gfx::rgb(48, 48, 48); }), 10);
    EXPECT_EQ(count(bar.control(32921).rect(), [](gfx::Color c) { return c == gfx::rgb(196, 40, 40); }), 0);
    EXPECT_GT(count(bar.control(32921).rect(), [ground](gfx::Color c) { return c != ground; }), 10);

    // The zoom box's lists: seven entries for the tool bars' kind, five for any other; a
    // missing percent goes before the first entry not below it.
    // At least as wide as asked; wider where its entries need it.
    EXPECT_GE(controls[4].rect().width(), CXTPZoomComboBox::kWidth);
    // A second bar with a box of another kind, to compare the shorter list with the one on the
    // transcript's bar.
    ui::ToolBar other(&host);
    ASSERT_TRUE(other.createBar());
    CXTPZoomComboBox plain(other, 1, 2);
    EXPECT_EQ(plain.GetZoomValue(), 100);
    const struct {
        CXTPZoomComboBox* box;
        std::vector<std::string> entries;
    } lists[] = {{bar.GetZoomBox(), {"50%", "75%", "87%", "100%", "110%", "125%", "150%", "200%"}},
                 {&plain, {"87%", "100%", "110%", "125%", "150%", "200%"}}};
    for (const auto& l : lists) {
        // Neither list has 110 of its own, so it is put before 125, the first entry not below it.
        // That makes eight entries out of seven and six out of five.
        l.box->SetZoomValue(110, true);
        std::vector<std::string> entries;
        for (int i = 0; i < l.box->List().count(); ++i) entries.push_back(l.box->List().itemText(i));
        EXPECT_EQ(entries, l.entries) << l.box->GetKind();
        EXPECT_EQ(l.box->GetZoomValue(), 110);
    }
    // The two ends of the same rule: 5 is below each entry and goes first, 300 is above each entry
    // and goes last.
    plain.SetZoomValue(5, false);
    EXPECT_EQ(plain.List().itemText(0), "5%");
    plain.SetZoomValue(300, false);
    EXPECT_EQ(plain.List().itemText(plain.List().count() - 1), "300%");
    // With nothing selected there is no text to read a percentage from, and the box answers 100.
    plain.List().setCurSel(-1);
    EXPECT_EQ(plain.GetZoomValue(), 100);
    bar.GetZoomBox()->SetZoomValue(100, true);
}

// The logger starts before anything of the window's fixture can start it with its default file.
class TranscriptWndLogTest : public TranscriptWndTest {
protected:
    void SetUp() override {
        CVXLogger::Reset();  // a fresh logger, whatever earlier tests of this process did with it
        logFile = testsupport::makeTempDir("txwnd-log") / "test.log";
        CVXLogger::InitLoggerWithLogFileName(logFile.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(0);
        TranscriptWndTest::SetUp();
    }
    std::filesystem::path logFile;
};

// Causes a failed open, a refused find and a zoom, then looks for their entries in the log.
TEST_F(TranscriptWndLogTest, ErrorLogsSayWhereTheyWereWritten) {
    // A file that is no transcript: the copy is made but cannot be opened.
    auto window = std::make_unique<CViewerTranscriptUIWnd>();
    // The steps of Open are taken one by one here, because this window is meant to fail at the
    // last of them.
    ASSERT_TRUE(window->CreateWnd(&host, gfx::Rect{0, 0, 700, 500}));
    window->SetContentId(AddTranscriptFile("broken", "this is not a transcript"));
    EXPECT_FALSE(window->CreateTxWnd());
    // A find the search refuses: a text without any word.
    std::filesystem::create_directories(m_bundles->GetCurrentBundleFolder() + "/SearchFiles");
    CTXAuxData aux;
    CViewerTranscriptUIWnd& w = Open(AddTranscript("no-words", 2, 1, aux));
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        d.setItemText(1024, "?.;,");
        d.control(1023).click();
        return -1;
    });
    ui::sendCommand(w, CViewerTranscriptUIWnd::ID_FIND);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    ui::sendCommand(w, CViewerTranscriptUIWnd::ID_ZOOM_IN);
    // The zoom step was sent for its log entry; the shared zoom goes back to 100 for other tests.
    w.SetZoom(100);
    // The logger is shut down before its file is read, so that what it still holds is written out.
    CVXLogger::Destroy();
    const std::string log = testsupport::readFile(logFile);
    // Three entries: the second is split over adjacent literals that the language joins into one.
    // The first two end with a tab and the source file's name, which is the place the log must
    // show; the third is the trace of the zoom command.
    for (const char* line : {"Failed to acquire temp transcript.\tTranscriptUIWnd.cpp ",
                             "Error performing find in CViewerTxUI::OnSearch.  ESCResult = 24, term = ?.;,"
                             "\tTranscriptUIWnd.cpp ",
                             "CViewerTranscriptUIWnd::OnCmdZoomIn()"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

}  // namespace
