#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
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
#include "display/TranscriptOps.h"
#include "display/tests/TestTranscript.h"
#include "display/transcript/TranscriptUIWnd.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "printing/iface/PrintUI.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"
#include "video/VideoServices.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class OpsDouble : public ITranscriptOps {
public:
    bool SaveTranscriptAs(int, const CContentId&, ui::Window*) override { return true; }
    bool SaveBundleAs(int, const CContentId&, ui::Window*, bool) override { return true; }
    bool TranscriptProperties(const CContentId&, ui::Window*) override { return true; }
    bool ShowCoverPage(CTXAuxData&) override {
        ++covers;
        return true;
    }
    bool ShowErrataSheet(CTXAuxData&) override { return true; }
    bool ShowWitnessCertificate(CTXAuxData&) override { return true; }
    std::string UnavailableReason(int) override { return {}; }
    int covers = 0;
};

class CEventProducerProbe : public CEventProducer {
public:
    CEventProducerProbe() { RegisterProducer(CTzVideoEvent::kCategory, CTzVideoEvent::kCode); }
    const char* GetRegistryName() override { return "VideoPane"; }
};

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

class TranscriptWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        SetDtdFolder(TXVIEW_TEST_DTD_DIR);
        ui::ensureApplication();
        ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 700, 500}, "Host"));
        host.show();
        m_bundles = CBundleManager::GetInstance();
        m_folder = m_bundles->GetCurrentBundleFolder();
    }
    void TearDown() override {
        windows.clear();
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
        return AddTranscript(guid, firstNumber, TestPages(pages, 25), aux);
    }
    CContentId AddTranscript(const std::string& guid, std::uint32_t firstNumber,
                             const std::vector<TestPage>& pages, CTXAuxData& aux) {
        const std::string written = WriteTestTranscriptPages(guid + ".ptx", pages, aux, firstNumber);
        CPubBundleTranscript record;
        record.m_strGUID = guid;
        record.SetTitle(guid);
        record.m_strLocatorPath = written;
        record.m_strLocatorType = "Absolute";
        EXPECT_TRUE(m_bundles->GetCurrentBundle()->AddTranscript(record));
        return CContentId(CContentId::kindTranscript, guid);
    }
    CViewerTranscriptUIWnd& Open(const CContentId& id) {
        auto window = std::make_unique<CViewerTranscriptUIWnd>();
        EXPECT_TRUE(window->CreateWnd(&host, gfx::Rect{0, 0, 700, 500}));
        window->SetContentId(id);
        EXPECT_TRUE(window->CreateTxWnd());
        EXPECT_NE(window->GetView(), nullptr);
        windows.push_back(std::move(window));
        return *windows.back();
    }
    static ui::CommandUI State(CViewerTranscriptUIWnd& w, int id) { return ui::queryCommandState(w, id); }

    ui::Window host;
    CBundleManager* m_bundles = nullptr;
    std::string m_folder;
    std::vector<std::unique_ptr<CViewerTranscriptUIWnd>> windows;
};

TEST_F(TranscriptWndTest, ZoomStaysWithinBoundsAndIsSharedByNewWindows) {
    CTXAuxData aux;
    const CContentId id = AddTranscript("zoom-one", 3, 1, aux);
    CViewerTranscriptUIWnd& first = Open(id);
    ASSERT_EQ(CViewerTranscriptUIWnd::GetZoom(), 100);
    ui::sendCommand(first, CViewerTranscriptUIWnd::ID_ZOOM_IN);
    EXPECT_EQ(first.GetView()->GetZoom(), 110);
    EXPECT_EQ(CViewerTranscriptUIWnd::GetZoom(), 110);
    // The box shows 110 as its own entry between "100%" and "125%".
    ui::ListControl box = first.GetToolBar()->ZoomBox();
    ASSERT_EQ(box.count(), 8);
    EXPECT_EQ(box.itemText(4), "110%");
    EXPECT_EQ(box.curSel(), 4);
    EXPECT_EQ(txzoom::GetZoomValue(box), 110);

    CViewerTranscriptUIWnd& second = Open(id);
    EXPECT_EQ(second.GetView()->GetZoom(), 110);

    for (int i = 0; i < 20; ++i) ui::sendCommand(first, CViewerTranscriptUIWnd::ID_ZOOM_OUT);
    EXPECT_EQ(first.GetView()->GetZoom(), 10);
    EXPECT_EQ(CViewerTranscriptUIWnd::GetZoom(), 10);

    // The zoom dialog's 1000 and the box's own choice keep within range too.
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        d.setItemText(9095, "1000");
        d.control(ui::IDOK).click();
        return -1;
    });
    ui::sendCommand(first, CViewerTranscriptUIWnd::ID_ZOOM_CUSTOM);
    EXPECT_EQ(CViewerTranscriptUIWnd::GetZoom(), 1000);
    ui::sendCommand(first, CViewerTranscriptUIWnd::ID_ZOOM_IN);
    EXPECT_EQ(CViewerTranscriptUIWnd::GetZoom(), 1000);
    // Back to the start for the other tests of the run.
    first.SetZoom(100);
    second.SetZoom(100);
    EXPECT_EQ(CViewerTranscriptUIWnd::GetZoom(), 100);
}

TEST_F(TranscriptWndTest, PageButtonShowsThePagesAndGoesToTheChosenNumber) {
    CTXAuxData aux;
    CViewerTranscriptUIWnd& w = Open(AddTranscript("pages", 250, 5, aux));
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
    EXPECT_EQ(page, 12);
}

TEST_F(TranscriptWndTest, CommandsFollowTheTranscriptsTextsAndTheMissingOperations) {
    RegisterTranscriptOps(nullptr);
    cui::RegisterPrintUI(nullptr);
    CTXAuxData plain;
    CViewerTranscriptUIWnd& bare = Open(AddTranscript("bare", 2, 1, plain));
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
    texts.m_coverPageRTF.Set("{\\rtf1 Cover}");
    texts.m_witnessCertificateRTF.Set("{\\rtf1 Certified}");
    CViewerTranscriptUIWnd& full = Open(AddTranscript("texts", 2, 1, texts));
    EXPECT_TRUE(State(full, CViewerTranscriptUIWnd::ID_COVER_PAGE).enabled);
    EXPECT_FALSE(State(full, CViewerTranscriptUIWnd::ID_ERRATA_SHEET).enabled);
    EXPECT_TRUE(State(full, CViewerTranscriptUIWnd::ID_WITNESS_CERTIFICATE).enabled);
    EXPECT_FALSE(State(bare, CViewerTranscriptUIWnd::ID_COVER_PAGE).enabled);
    EXPECT_TRUE(State(bare, CViewerTranscriptUIWnd::ID_SAVE_AS).enabled);
    ui::sendCommand(full, CViewerTranscriptUIWnd::ID_COVER_PAGE);
    EXPECT_EQ(ops->covers, 1);
    RegisterTranscriptOps(nullptr);

    // With printing registered: full-sized and condensed print, cover-page print by its text.
    auto printing = std::make_shared<PrintDouble>();
    cui::RegisterPrintUI(printing);
    EXPECT_TRUE(State(full, 32816).enabled);
    EXPECT_TRUE(State(full, 33062).enabled);
    EXPECT_FALSE(State(full, 33063).enabled);
    ui::sendCommand(full, 32816);
    ui::sendCommand(full, 32797);
    EXPECT_EQ(printing->prints, (std::vector<bool>{false, true}));
    cui::RegisterPrintUI(nullptr);
}

TEST_F(TranscriptWndTest, HitsOnALineAndRangesShownFromAPoint) {
    CTXAuxData aux;
    CViewerTranscriptUIWnd& w = Open(AddTranscript("hits", 3, 1, aux));
    w.AddHitPoints({CTranscriptPoint(1, 4, 7)}, "line");
    w.SetHitRanges({CTranscriptRange(CTranscriptPoint(1, 4, 0), CTranscriptPoint(1, 5, 3)),
                    CTranscriptRange(CTranscriptPoint(), CTranscriptPoint(2, 10, 200)),
                    CTranscriptRange(CTranscriptPoint(0, 25, 3), CTranscriptPoint(0, 25, 9))});
    const struct {
        int page, line;
        std::size_t count;
    } cases[] = {{1, 4, 1}, {1, 5, 1}, {1, 6, 0}, {2, 10, 1}, {0, 25, 1}, {1, 25, 0}, {2, 9, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(w.GetHitsOnLine(w.GetContentId(), c.page, c.line).size(), c.count)
            << c.page << ":" << c.line;
    std::vector<CTranscriptPoint> points;
    w.ClearHits();
    w.AddHitPoints({CTranscriptPoint(1, 4, 7)}, "line");
    EXPECT_TRUE(w.GetHitPoints(points));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].GetValue(), 0u);  // the start of a point hit
    EXPECT_EQ(w.GetHitsOnLine(w.GetContentId(), 1, 4).size(), 1u);

    w.ShowRange(CTranscriptRange(CTranscriptPoint(1, 3, 6), CTranscriptPoint(1, 3, 6)));
    CTranscriptRange selected;
    ASSERT_TRUE(w.GetView()->GetSelection(selected));
    EXPECT_EQ(selected.GetStart(), CTranscriptPoint(1, 3, 6));
    EXPECT_EQ(selected.GetEnd(), CTranscriptPoint(1, 3, 255));
    EXPECT_TRUE(w.DisplayHit(1, static_cast<int>(CTranscriptPoint(2, 1, 0).GetValue()), 0, 0, 0, 0));
    EXPECT_FALSE(w.DisplayHit(2, static_cast<int>(CTranscriptPoint(2, 1, 0).GetValue()), 0, 0, 0, 0));
}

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

TEST_F(TranscriptWndTest, PlayVideoSendsTheSelectionOrNothingAndClipsSelectInEveryWindow) {
    CTXAuxData aux;
    const CContentId id = AddTranscript("video", 3, 1, aux);
    CViewerTranscriptUIWnd& first = Open(id);
    VideoEvents seen;
    ui::sendCommand(first, CViewerTranscriptUIWnd::ID_PLAY_VIDEO);
    first.GetView()->SetSelection(CTranscriptPoint(1, 2, 3), CTranscriptPoint(1, 4, 5));
    ui::sendCommand(first, CViewerTranscriptUIWnd::ID_PLAY_VIDEO);
    ASSERT_EQ(seen.plays.size(), 2u);
    EXPECT_EQ(seen.plays[0], (std::vector<int>{-1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(seen.plays[1], (std::vector<int>{1, 2, 3, 1, 4, 5}));
    EXPECT_TRUE(RqxGetOptionsController()->GetVideoDataOptions()->m_bShowVideoPane);
    // No media in the bundle record: both video commands are off.
    EXPECT_FALSE(State(first, CViewerTranscriptUIWnd::ID_PLAY_VIDEO).enabled);
    EXPECT_FALSE(State(first, CViewerTranscriptUIWnd::ID_VIDEO_PLAYER).enabled);

    // A clip chosen selects in both windows; a video place boxes lines in its transcript only.
    CTXAuxData other;
    CViewerTranscriptUIWnd& second = Open(AddTranscript("video-two", 3, 1, other));
    CEventProducerProbe producer;
    CTzVideoClipSelectionEvent clip(CTranscriptRange(CTranscriptPoint(0, 3, 0), CTranscriptPoint(0, 5, 2)));
    producer.Fire(&clip);
    for (CViewerTranscriptUIWnd* w : {&first, &second}) {
        CTranscriptRange selected;
        ASSERT_TRUE(w->GetView()->GetSelection(selected));
        EXPECT_EQ(selected.GetStart(), CTranscriptPoint(0, 3, 0));
    }
    CTzHistoricalVideoLocationChangeEvent place(CContentId(CContentId::kindNone, "video-two"), 1, 10, 2);
    producer.Fire(&place);
    EXPECT_FALSE(first.GetView()->IsHitBlockShown());
    EXPECT_TRUE(second.GetView()->IsHitBlockShown());
}

TEST_F(TranscriptWndTest, FindShadesAndScrollsOrSaysWhyNot) {
    std::filesystem::create_directories(m_bundles->GetCurrentBundleFolder() + "/SearchFiles");
    std::vector<TestPage> pages = TestPages(6, 25);
    pages[4].lines[9].text = "The zeppelin landed";
    CTXAuxData aux;
    CViewerTranscriptUIWnd& w = Open(AddTranscript("find", 1, pages, aux));
    const struct {
        const char* text;
        const char* message;  // null: found
    } cases[] = {
        {"walrus", "Finished searching the transcript. The search term was not found."},
        {"zeppelin", nullptr},
    };
    for (const auto& c : cases) {
        ui::TestDriver driver;
        driver.onNextDialog([&c](ui::Dialog& d) {
            d.setItemText(1024, c.text);
            d.control(1023).click();
            return -1;
        });
        ui::sendCommand(w, CViewerTranscriptUIWnd::ID_FIND);
        if (c.message != nullptr) {
            ASSERT_EQ(driver.messageBoxes().size(), 1u) << c.text;
            EXPECT_EQ(driver.messageBoxes()[0].text, c.message);
            EXPECT_TRUE(w.GetView()->m_hits.empty());
        } else {
            EXPECT_TRUE(driver.messageBoxes().empty());
        }
    }
    ASSERT_EQ(w.GetView()->m_hits.size(), 1u);
    EXPECT_EQ(w.GetView()->m_hits[0].GetPage(), 4u);
    EXPECT_EQ(w.GetView()->m_hits[0].GetLine(), 10u);
    EXPECT_EQ(w.GetHitsOnLine(w.GetContentId(), 4, 10).size(), 1u);
    int page = -1;
    int offset = -1;
    w.GetView()->GetScrollPosition(page, offset);
    EXPECT_GE(page, 3);
    EXPECT_FALSE(State(w, CViewerTranscriptUIWnd::ID_FIND_NEXT).enabled);  // the one hit is on screen
}

TEST_F(TranscriptWndTest, TranscriptDisplayChangeSetsTheProcessWideReporterChoice) {
    CTXAuxData aux;
    Open(AddTranscript("options", 2, 1, aux));
    CTranscriptDisplayOptions* display = RqxGetOptionsController()->GetTranscriptDisplayOptions();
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
    const int h = w.GetToolBar()->heightForWidth(700);
    EXPECT_GT(h, 0);
    EXPECT_EQ(w.GetView()->windowRect().top - w.windowRect().top, h);
    EXPECT_EQ(w.GetView()->clientRect().height() + h, 500);
}

}  // namespace
