/*
 * Runs CMediaClipPane inside a real top-level window and checks command states, list rows,
 * question texts, stored clips, fired events, heights and painted pixels. The fixture first
 * prepares the application, default options, settings key and message box sink; a test then calls
 * CreatePane and drives the pane through selection events, row selection and its command methods.
 * Clips are stored in settings under the transcript id, so the tests use different ids to keep
 * their clips apart.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controllers/core/OptionsController.h"
#include "display/transcript/TxView.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/gfx/Image.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "video/VideoServices.h"
#include "video/mediaclips/CreateClipDialog.h"
#include "video/mediaclips/ui/MediaClipPane.h"

namespace ui = plat::ui;

namespace {

// Fires the transcript view's selection events as a view of one transcript would.
class SelectionSource : public CEventProducer {
public:
    SelectionSource() {
        RegisterProducer(CViewerSelectionEvent::kCategory, CViewerSelectionEvent::kSelected);
        RegisterProducer(CViewerSelectionEvent::kCategory, CViewerSelectionEvent::kCleared);
    }
    ~SelectionSource() override { UnregisterAll(); }
    const char* GetRegistryName() override { return "SelectionSource"; }
    // The second constructor argument stays null, so a consumer can tell the transcript only from
    // m_contentId. One source can thus stand for views of several transcripts.
    void Select(const std::string& id, CTranscriptRange range) {
        CViewerSelectionEvent event(CViewerSelectionEvent::kSelected, nullptr, range.GetStart(),
                                    range.GetEnd(), range);
        event.m_contentId = CContentId(CContentId::kindTranscript, id);
        Fire(&event);
    }
    void Clear(const std::string& id) {
        CViewerSelectionEvent event(CViewerSelectionEvent::kCleared, nullptr, {}, {}, {});
        event.m_contentId = CContentId(CContentId::kindTranscript, id);
        Fire(&event);
    }
};

// Answers every box with a given answer and keeps its text.
class RecordingSink : public plat::msgbox::Sink {
public:
    int show(const std::string& text, const std::string&, unsigned) override {
        texts.push_back(text);
        return answer;
    }
    // Hands over the texts and leaves the list empty, so the next check sees only boxes shown
    // since this call.
    std::vector<std::string> Take() { return std::exchange(texts, {}); }
    int answer = plat::msgbox::IDYES;
    std::vector<std::string> texts;
};

class MediaClipPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        CVideoDataOptions* options = RqxGetVideoDataOpts();
        *options = CVideoDataOptions();
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        m_previousSink = plat::msgbox::setSink(&m_boxes);
        m_frame.create(ui::WindowKind::TopLevel, {0, 0, 400, 700}, "Panel");
        m_frame.show();
    }
    // Order matters: the pane is a child of m_frame and goes first, while the sink and the
    // settings key stay in place until both windows are gone, so that anything the pane does on
    // its way out still finds them.
    void TearDown() override {
        m_pane.reset();
        m_frame.destroy();
        plat::msgbox::setSink(m_previousSink);
        SetKvoSettingsKey("");
    }
    // A pane of transcript `id` with no stored clips.
    void CreatePane(const std::string& id, CTranscriptRange range = {}) {
        m_pane = std::make_unique<CMediaClipPane>(range);
        m_pane->Init(CContentId(CContentId::kindTranscript, id));  // no synchronisation file here
        // A failed ASSERT leaves only this helper, not the calling test, which would go on with a
        // pane that has no window.
        ASSERT_TRUE(m_pane->Create(&m_frame, 0));
        m_pane->moveWindow({0, 0, 400, 600});
    }
    // Asks for a command's state without running it: msg.update points to cmd, the pane fills it
    // in, and the answer is read back from there.
    bool Enabled(int command) {
        ui::CommandUI cmd;
        ui::CommandMessage msg;
        msg.id = command;
        msg.update = &cmd;
        m_pane->onCmdMsg(msg);
        return cmd.enabled;
    }
    // Clears the selected bit on each row before setting the wanted ones, so earlier selections do
    // not add up. The last argument is a mask that leaves other state bits alone. An empty list
    // just deselects everything.
    void SelectRows(const std::vector<int>& rows) {
        ui::ListView* report = m_pane->GetReport();
        for (int row = 0; row < report->itemCount(); ++row)
            report->setItemState(row, 0, ui::itemstate::kSelected);
        for (int row : rows) report->setItemState(row, ui::itemstate::kSelected, ui::itemstate::kSelected);
    }
    // Both points share one page. The third part is 0 at the start and 255 at the end, so the
    // start still sorts first when first equals last: Lines(3, 1, 4) runs from (3, 1, 0) to (3, 4,
    // 255).
    static CTranscriptRange Lines(unsigned page, unsigned first, unsigned last) {
        return CTranscriptRange(CTranscriptPoint(page, first, 0), CTranscriptPoint(page, last, 255));
    }

    RecordingSink m_boxes;
    plat::msgbox::Sink* m_previousSink = nullptr;
    // Takes the handler for the next dialog. It must be given before the call that opens the
    // dialog, as the checks after that call already rely on the outcome.
    ui::TestDriver m_unplanned;
    ui::Window m_frame;
    std::unique_ptr<CMediaClipPane> m_pane;
};

TEST_F(MediaClipPaneTest, WindowsAndHeights) {
    CreatePane("{P-HEIGHT}");
    EXPECT_EQ(m_pane->GetReport()->columnText(0), "Location");
    EXPECT_EQ(m_pane->GetReport()->columnWidth(0), 125);
    EXPECT_EQ(m_pane->GetReport()->columnText(1), "Description");
    EXPECT_EQ(m_pane->GetReport()->columnWidth(1), 280);
    const int ids[] = {33038, 32845, 33039, 33040, 32929};
    for (int id : ids) {
        EXPECT_TRUE(m_pane->GetToolBar()->control(id).isValid()) << id;
        EXPECT_FALSE(ui::ToolBar::commandIcon(id).isNull()) << "button " << id << " shows nothing";
    }

    int layouts = 0;
    // Installed after creation, so the header's first expansion is not counted. The later count of
    // exactly 1 therefore also shows that Layout does not call the handler.
    m_pane->SetSizeChangedHandler([&layouts] { ++layouts; });
    ASSERT_TRUE(m_pane->IsExpanded()) << "the header expands while it is made";
    const int bar = m_pane->GetToolBar()->heightForWidth(400);
    ASSERT_GT(bar, 0);
    EXPECT_EQ(m_pane->GetDesiredHeight(400), 300 + 30 + bar);
    // 401 * 3 / 4 is 1203 / 4, or 300 in whole numbers. The bar height measured for 400 is reused,
    // so the toolbar must not wrap differently one pixel wider.
    EXPECT_EQ(m_pane->GetDesiredHeight(401), 300 + 30 + bar) << "three quarters, rounded down";
    m_pane->Layout(400, 600);
    EXPECT_EQ(m_pane->GetReport()->windowRect().top, m_pane->GetToolBar()->windowRect().bottom + 2);

    m_pane->GetHeader()->expand(m_pane->GetHeader()->GetItem(), ui::TreeView::Expand::Collapse);
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(m_pane->GetDesiredHeight(400), 29);
    EXPECT_FALSE(m_pane->GetReport()->isVisible());
    EXPECT_FALSE(m_pane->GetToolBar()->isVisible());
}

TEST_F(MediaClipPaneTest, CreateFollowsOwnTranscriptsSelectionOnly) {
    SelectionSource view;
    CreatePane("{P-A}");
    EXPECT_FALSE(Enabled(CMediaClipPane::ID_NEW_CLIP)) << "no selection yet";
    view.Select("{P-B}", Lines(3, 1, 4));
    EXPECT_FALSE(Enabled(CMediaClipPane::ID_NEW_CLIP)) << "another transcript's selection";
    view.Select("{P-A}", Lines(3, 1, 4));
    EXPECT_TRUE(Enabled(CMediaClipPane::ID_NEW_CLIP));
    EXPECT_EQ(m_pane->GetRange().GetStart(), CTranscriptPoint(3, 1, 0));
    view.Select("{P-B}", Lines(9, 1, 4));
    EXPECT_EQ(m_pane->GetRange().GetStart(), CTranscriptPoint(3, 1, 0)) << "kept against another transcript";
    view.Clear("{P-B}");
    EXPECT_TRUE(Enabled(CMediaClipPane::ID_NEW_CLIP));
    view.Clear("{P-A}");
    EXPECT_FALSE(Enabled(CMediaClipPane::ID_NEW_CLIP));
}

TEST_F(MediaClipPaneTest, RowCommandsFollowTheSelection) {
    CreatePane("{P-ROWS}");
    m_pane->AddClip(Lines(1, 2, 3), Lines(2, 3, 4), "one");
    m_pane->AddClip(Lines(1, 5, 6), Lines(2, 6, 7), "two");
    struct Case {
        std::vector<int> rows;
        // `several` means at least one row and `one` means exactly one, so a single selected row
        // sets both.
        bool several, one;
    };
    const Case cases[] = {{{}, false, false}, {{1}, true, true}, {{0, 1}, true, false}};
    for (const Case& c : cases) {
        SelectRows(c.rows);
        EXPECT_EQ(Enabled(CMediaClipPane::ID_CLIP_PROPERTIES), c.several) << c.rows.size();
        EXPECT_EQ(Enabled(CMediaClipPane::ID_REMOVE_CLIPS), c.several) << c.rows.size();
        EXPECT_EQ(Enabled(CMediaClipPane::ID_SAVE_CLIPS), c.several) << c.rows.size();
        EXPECT_EQ(Enabled(CMediaClipPane::ID_PLAY_CLIP), c.one) << c.rows.size();
    }
}

TEST_F(MediaClipPaneTest, RemoveAsksOnceOrForSeveralAndKeepsTheOthers) {
    CreatePane("{P-REMOVE}");
    for (unsigned i = 0; i < 4; ++i)
        m_pane->AddClip(Lines(i, 1, 2), Lines(i + 1, 1, 2), "clip " + std::to_string(i));
    // Rows that are not neighbours catch index shifts: once row 1 is gone, old row 3 sits at 2, so
    // removing by the old numbers in rising order would miss it. Clips 0 and 2 must remain.
    SelectRows({1, 3});
    m_boxes.answer = plat::msgbox::IDNO;
    // Answering No must leave the selection too, because the second OnRemoveClips below runs
    // without selecting again.
    m_pane->OnRemoveClips();
    EXPECT_EQ(m_boxes.Take(), (std::vector<std::string>{"Remove the selected video clips?"}));
    EXPECT_EQ(m_pane->GetClips().size(), 4u) << "No keeps them";
    m_boxes.answer = plat::msgbox::IDYES;
    m_pane->OnRemoveClips();
    m_boxes.Take();
    ASSERT_EQ(m_pane->GetClips().size(), 2u);
    EXPECT_EQ(m_pane->GetClips()[0]->GetDescription(), "clip 0");
    EXPECT_EQ(m_pane->GetClips()[1]->GetDescription(), "clip 2");
    EXPECT_EQ(m_pane->GetReport()->itemText(1, 1), "clip 2");

    SelectRows({0});
    m_pane->OnRemoveClips();
    EXPECT_EQ(m_boxes.Take(), (std::vector<std::string>{"Remove the selected video clip?"}));
    ASSERT_EQ(m_pane->GetClips().size(), 1u);
    EXPECT_EQ(m_pane->GetClips()[0]->GetDescription(), "clip 2");
}

// Every change is stored at once: a program that dies with the pane open keeps its clips.
TEST_F(MediaClipPaneTest, ClipsAreStoredAfterEachChange) {
    auto stored = [](const std::string& id) {
        std::vector<CVideoClipForUI> clips;
        CVideoClipForUIArchiver archiver;
        archiver.SetTranscriptId(id);
        archiver.SetClips(&clips);
        archiver.Load("Registry");
        return clips;
    };
    CreatePane("{P-KEEP}");
    // Clips kept under this id by an earlier run would be listed here, so the pane is emptied
    // first. The count is taken once and row 0 removed that many times, since the rows below move
    // up. The sink's default Yes confirms each removal.
    for (std::size_t i = m_pane->GetClips().size(); i > 0; --i) {
        SelectRows({0});
        m_pane->OnRemoveClips();
    }
    m_pane->AddClip(Lines(4, 1, 2), Lines(5, 1, 2), "first");
    m_pane->AddClip(Lines(6, 1, 2), Lines(7, 1, 2), "second");
    std::vector<CVideoClipForUI> clips = stored("{P-KEEP}");
    ASSERT_EQ(clips.size(), 2u) << "stored without destroying the pane";
    EXPECT_EQ(clips[1].GetDescription(), "second");
    EXPECT_EQ(clips[1].GetRange().GetStart(), CTranscriptPoint(6, 1, 0));

    SelectRows({0});
    m_pane->OnRemoveClips();
    clips = stored("{P-KEEP}");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].GetDescription(), "second");

    // A new pane of the transcript lists them.
    m_pane.reset();
    CreatePane("{P-KEEP}");
    ASSERT_EQ(m_pane->GetClips().size(), 1u);
    EXPECT_EQ(m_pane->GetReport()->itemText(0, 1), "second");
    // Shows the second range given to AddClip, on page 7, while GetRange above returned the first,
    // which starts on page 6.
    EXPECT_EQ(m_pane->GetReport()->itemText(0, 0), "7:1 - 7:2");
}

// Clicking or playing a clip names the pane's transcript, so that only its windows select it.
TEST_F(MediaClipPaneTest, PlayFiresSelectionThenPlayForOwnTranscript) {
    // Subscribed before the pane exists, so it sees what creating, adding, selecting and playing
    // send. A play event passes both casts: it lands in `messages` like the rest and also fills
    // `played`, which keeps just the last one.
    struct Recorder : CEventConsumer {
        Recorder() { Subscribe(CTzVideoEvent::kCategory, CTzVideoEvent::kCode); }
        ~Recorder() override { UnsubscribeAll(); }
        const char* GetRegistryName() override { return "Recorder"; }
        void OnEvent(CKvoEvent* event) override {
            auto* video = dynamic_cast<CTzVideoEvent*>(event);
            if (video == nullptr) return;
            messages.push_back(video->m_nMessage);
            ids.push_back(video->m_contentId.m_strId);
            if (auto* play = dynamic_cast<CTzHistoricalVideoPlayEvent*>(event))
                played = {play->m_nStartPage, play->m_nStartLine, play->m_nEndPage, play->m_nEndLine};
        }
        std::vector<int> messages;
        std::vector<std::string> ids;
        std::vector<int> played;
    } recorder;
    CreatePane("{P-PLAY}");
    m_pane->AddClip(Lines(1, 2, 3), Lines(2, 3, 4), "one");
    m_pane->AddClip(Lines(8, 4, 9), Lines(9, 5, 10), "two");
    SelectRows({1});
    m_pane->OnPlayClip();
    EXPECT_EQ(recorder.messages, (std::vector<int>{2, 0}));
    EXPECT_EQ(recorder.ids, (std::vector<std::string>{"{P-PLAY}", "{P-PLAY}"}));
    // Start page and line, then end page and line, from the clip's first range; the displayed one
    // would give 9, 5, 9, 10.
    EXPECT_EQ(recorder.played, (std::vector<int>{8, 4, 8, 9}));
}

TEST_F(MediaClipPaneTest, PropertiesOfSeveralClipsShowsNoCommonTextAndSetsItOnAll) {
    CreatePane("{P-PROPS}");
    const char* texts[] = {"same", "same", "other", "untouched"};
    for (unsigned i = 0; i < 4; ++i) m_pane->AddClip(Lines(i, 1, 2), Lines(i + 1, 1, 2), texts[i]);
    SelectRows({0, 1, 2});
    m_unplanned.onNextDialog([](ui::Dialog& shown) {
        EXPECT_EQ(shown.text(), "Edit Video Clip: [Multiple Clips]");
        EXPECT_EQ(shown.itemText(CCreateClipDialog::IDC_DESCRIPTION), "") << "the third differs";
        shown.setItemText(CCreateClipDialog::IDC_DESCRIPTION, "joined");
        // Sends OK through the dialog's own command handling; the return value is the handler's
        // separate answer to the driver.
        shown.routeCommand(ui::IDOK);
        return ui::IDOK;
    });
    m_pane->OnClipProperties();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(m_pane->GetClips()[static_cast<std::size_t>(row)]->GetDescription(), "joined") << row;
        EXPECT_EQ(m_pane->GetReport()->itemText(row, 1), "joined") << row;
    }
    EXPECT_EQ(m_pane->GetClips()[3]->GetDescription(), "untouched");
}

TEST_F(MediaClipPaneTest, PaintsTheBandAndTheLines) {
    CreatePane("{P-PAINT}");
    m_pane->Layout(400, 600);
    const int bar = m_pane->GetToolBar()->heightForWidth(400);
    const plat::gfx::Image picture = m_pane->grab();
    EXPECT_EQ(picture.pixel(200, 5), plat::gfx::sysColor(plat::gfx::kColorWindow));
    EXPECT_EQ(picture.pixel(200, 0), plat::gfx::rgb(0xAF, 0xD2, 0xFF));
    EXPECT_EQ(picture.pixel(3, 29), plat::gfx::rgb(0xAF, 0xD2, 0xFF));
    // The header takes rows 0 to 29 and the toolbar starts at 30, so bar + 30 is the first row
    // beneath it. That row and the next fill the two-pixel gap above the list, a coloured line
    // over a white one.
    EXPECT_EQ(picture.pixel(200, bar + 30), plat::gfx::rgb(0x65, 0x93, 0xCF));
    EXPECT_EQ(picture.pixel(200, bar + 31), plat::gfx::rgb(255, 255, 255));
}

}  // namespace
