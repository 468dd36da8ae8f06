#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/core/PubSaveAs.h"
#include "display/documents/DocPageWnd.h"
#include "display/documents/ImageContentUI.h"
#include "display/documents/VTContentUI.h"
#include "display/transcript/TranscriptPageWnd.h"
#include "display/transcript/TranscriptUIWnd.h"
#include "images/engine/TzImageFIImpl.h"
#include "images/ui/PubImageView.h"
#include "platform/clip/Clipboard.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/frame/MdiArea.h"
#include "platform/ui/frame/MenuBar.h"
#include "platform/ui/frame/StatusBar.h"
#include "platform/ui/frame/ToolBar.h"
#include "platform/ui/window/Idle.h"
#include "platform/ui/window/WindowActivation.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/app/tests/SampleViewer.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// How many pixels of the rectangle differ from its top-left pixel.
int MarkedPixels(const gfx::Image& image, const gfx::Rect& r) {
    const gfx::Color background = image.pixel(r.left + 1, r.top + 1);
    int marked = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) marked += image.pixel(x, y) != background;
    return marked;
}

// Looks, on a timer, whether the wait cursor is up while the program is busy.
class WaitCursorProbe : public ui::Window {
public:
    WaitCursorProbe() {
        create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 10, 10});
        setTimer(1, 10);
    }
    bool sawWaitCursor = false;

protected:
    void onTimer(int) override { sawWaitCursor = sawWaitCursor || ui::isWaitCursorShown(); }
};

}  // namespace

// A fresh start with no page open: the first thing opened from the Documents tree is the
// sample's RTF exhibit, and it is shown at once, under its tab, with pictures on its bar.
TEST(DocumentExhibitEndToEnd, FirstDocumentOpenedIsShownWithItsBar) {
    viewertest::SampleViewer viewer({SAMPLE_BUNDLE});
    CViewerMainFrame* frame = viewer.Frame();
    ASSERT_NE(frame, nullptr);
    ui::TestDriver& driver = viewer.Driver();
    ASSERT_TRUE(frame->GetPages().empty());

    CPubBundle* bundle = CBundleManager::GetInstance()->GetCurrentBundle();
    ASSERT_NE(bundle, nullptr);
    const std::string exhibitId = viewertest::SampleViewer::ExhibitId("Ex 2");
    ASSERT_FALSE(exhibitId.empty());
    WaitCursorProbe probe;
    // Opened from the tree, which has the keys until the page takes them.
    ASSERT_NE(frame->GetNavigationPane(), nullptr);
    ui::activateWindow(*frame);
    ui::processEvents();
    frame->GetNavigationPane()->setFocus();
    ASSERT_TRUE(frame->GetNavigationPane()->hasFocus());
    viewer.OpenExhibit(exhibitId);
    ui::processEvents();
    // The seconds that the converter takes to lay the RTF out run under the wait cursor,
    // which is gone once the page is shown.
    EXPECT_TRUE(probe.sawWaitCursor);
    EXPECT_FALSE(ui::isWaitCursorShown());

    ASSERT_EQ(frame->GetPages().size(), 1u);
    auto* page = dynamic_cast<CViewerDocPageWnd*>(frame->GetPages().front());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(frame->mdiArea(), nullptr);
    EXPECT_EQ(frame->mdiArea()->activeChild(), page);
    EXPECT_TRUE(frame->mdiArea()->isVisible());
    EXPECT_TRUE(page->isVisible());
    const gfx::Rect shown = page->clientRect();
    EXPECT_EQ(shown.width(), frame->mdiArea()->childRect().width());
    EXPECT_EQ(shown.height(), frame->mdiArea()->childRect().height());
    EXPECT_GT(shown.height(), 100);
    // The document in front has taken the keys from the tree (its view hands them on to the
    // viewer inside it), so the menu's page commands (print, find) act on the document and not
    // on the tree's selection.
    ASSERT_NE(page->GetContentView(), nullptr);
    EXPECT_FALSE(frame->GetNavigationPane()->hasFocus());

    // Each button of the document bar shows a picture, although no image exhibit was opened.
    auto* content = dynamic_cast<CVTContentUI*>(page->GetDisplayRequest());
    ASSERT_NE(content, nullptr);
    CVTDocumentToolBar* bar = content->GetToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    const gfx::Image pixels = bar->grab();
    for (const int id : {CVTDocumentToolBar::kProperties, CVTDocumentToolBar::kFitHeight,
                         CVTDocumentToolBar::kFitWidth, CVTDocumentToolBar::kNativeSize,
                         CVTDocumentToolBar::kPrevPage, CVTDocumentToolBar::kNextPage}) {
        const gfx::Rect r = bar->control(id).rect();
        ASSERT_FALSE(r.isEmpty()) << id;
        EXPECT_GT(MarkedPixels(pixels, r), 40) << "button " << id << " is blank";
    }
    EXPECT_TRUE(driver.messageBoxes().empty());
}

namespace {

// A button's picture: the icon of the command it shows.
gfx::Image ButtonIcon(const ui::ToolControl& button) {
    return ui::ToolBar::commandIcon(button.iconId() != 0 ? button.iconId() : button.id());
}

// A drawn glyph, not a plain square of one colour: some of the pixels drawn, and either some
// left clear inside the box around those drawn or three colours among them.
bool IsGlyph(const gfx::Image& icon) {
    if (icon.isNull()) return false;
    int drawn = 0;
    std::set<gfx::Color> colours;
    gfx::Rect box{icon.width(), icon.height(), 0, 0};
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (icon.alpha(x, y) != 0) {
                ++drawn;
                colours.insert(icon.pixel(x, y));
                box = gfx::Rect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                                std::max(box.bottom, y + 1)};
            }
    return drawn >= 20 && (drawn < box.width() * box.height() || colours.size() >= 3);
}

bool SamePixels(const gfx::Image& a, const gfx::Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) || a.alpha(x, y) != b.alpha(x, y)) return false;
    return true;
}

// Every button of the bar has a tip and a glyph; buttons of different pictures differ.
void ExpectGlyphsAndTips(ui::ToolBar& bar, const char* name) {
    std::vector<std::pair<int, gfx::Image>> seen;
    for (const ui::ToolControl& button : bar.controls()) {
        if (button.type() != ui::ToolControlType::Button || button.style() == ui::ToolStyle::Caption)
            continue;
        SCOPED_TRACE(std::string(name) + " button " + std::to_string(button.id()));
        EXPECT_FALSE(button.tooltip().empty());
        const gfx::Image icon = ButtonIcon(button);
        EXPECT_TRUE(IsGlyph(icon));
        const int picture = button.iconId() != 0 ? button.iconId() : button.id();
        for (const auto& [other, image] : seen) {
            if (other != picture) {
                EXPECT_FALSE(SamePixels(icon, image)) << "same picture as " << other;
            }
        }
        seen.emplace_back(picture, icon);
    }
    EXPECT_GE(seen.size(), 6u) << name;
}

}  // namespace

// The transcript bar, the scanned exhibit's image bar and a document's bar each show their own
// pictures with a tip on every button; the transcript bar keeps its pictures after the exhibits
// were shown.
TEST(DocumentExhibitEndToEnd, EveryBarShowsItsPicturesAndTips) {
    viewertest::SampleViewer viewer({SAMPLE_BUNDLE});
    CViewerMainFrame* frame = viewer.Frame();
    ASSERT_NE(frame, nullptr);
    CPubBundle* bundle = CBundleManager::GetInstance()->GetCurrentBundle();
    viewer.OpenTranscript(bundle->GetTranscriptMap().begin()->first);
    ui::processEvents();
    ASSERT_EQ(frame->GetPages().size(), 1u);
    auto* transcript = dynamic_cast<CViewerTranscriptPageWnd*>(frame->GetPages().front());
    ASSERT_NE(transcript, nullptr);
    CViewerTranscriptToolbar* transcriptBar = transcript->GetTranscriptWindow()->GetToolBar();
    ASSERT_NE(transcriptBar, nullptr);
    std::vector<gfx::Image> before;
    for (const ui::ToolControl& button : transcriptBar->controls()) before.push_back(ButtonIcon(button));
    ExpectGlyphsAndTips(*transcriptBar, "transcript");

    for (const char* name : {"Ex 3", "Ex 10"}) {
        viewer.OpenExhibit(viewertest::SampleViewer::ExhibitId(name));
        ui::processEvents();
        auto* page = dynamic_cast<CViewerDocPageWnd*>(frame->mdiArea()->activeChild());
        ASSERT_NE(page, nullptr) << name;
        if (auto* image = dynamic_cast<CImageContentUI*>(page->GetDisplayRequest())) {
            ASSERT_NE(image->GetToolBar(), nullptr);
            ExpectGlyphsAndTips(*image->GetToolBar(), name);
        } else {
            auto* document = dynamic_cast<CVTContentUI*>(page->GetDisplayRequest());
            ASSERT_NE(document, nullptr) << name;
            ExpectGlyphsAndTips(*document->GetToolBar(), name);
        }
    }
    frame->mdiArea()->activate(transcript);
    ui::processEvents();
    std::size_t i = 0;
    for (const ui::ToolControl& button : transcriptBar->controls()) {
        EXPECT_TRUE(SamePixels(ButtonIcon(button), before[i])) << "transcript button " << button.id();
        ++i;
    }
}

// The scanned exhibit carries its recognised text: a selection over the first typed line of its
// first page copies that line's words beside the picture, read from the exhibit's OCR file.
TEST(DocumentExhibitEndToEnd, TheScannedExhibitCopiesItsRecognisedText) {
    viewertest::SampleViewer viewer({SAMPLE_BUNDLE});
    CViewerMainFrame* frame = viewer.Frame();
    ASSERT_NE(frame, nullptr);
    ui::TestDriver& driver = viewer.Driver();
    viewer.OpenExhibit(viewertest::SampleViewer::ExhibitId("Ex 3"));
    ui::processEvents();
    auto* page = dynamic_cast<CViewerDocPageWnd*>(frame->mdiArea()->activeChild());
    ASSERT_NE(page, nullptr);
    auto* image = dynamic_cast<CImageContentUI*>(page->GetDisplayRequest());
    ASSERT_NE(image, nullptr);
    CPubImageView* view = image->GetView();
    ASSERT_NE(view, nullptr);
    // The OCR file is looked for where the exhibit's file was unpacked, and found there.
    auto* pages = dynamic_cast<CTzImageFIImpl*>(view->GetImage().get());
    ASSERT_NE(pages, nullptr);
    EXPECT_NE(pages->GetOcrFilePath().rfind("\\OCR\\", 0), 0u) << pages->GetOcrFilePath();
    EXPECT_TRUE(plat::fs::exists(pages->GetOcrFilePath())) << pages->GetOcrFilePath();
    EXPECT_TRUE(view->CanCopyText());

    // The first typed line of page 1 (page pixels 100..300 across, 160..172 down).
    view->SetSelectionRect(TzImage::RectF{90, 150, 230, 30});
    view->CopySelectionToClipboard();
    plat::clip::Provider& board = plat::clip::provider();
    board.open();
    const std::optional<std::string> text = board.data(plat::clip::kText);
    board.close();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "\n\n[Image] Bay four ramp inspected\n");
    // Nothing else is said (a later start in the same process may say its log is taken).
    for (const auto& box : driver.messageBoxes())
        EXPECT_NE(box.text.find("Logging will be disabled"), std::string::npos) << box.text;
}

namespace {

// Opens the sample's exhibit of that name as the Documents tree does; the page in front.
CViewerDocPageWnd* OpenExhibit(CViewerMainFrame& frame, const char* name) {
    viewertest::SampleViewer::OpenExhibit(viewertest::SampleViewer::ExhibitId(name));
    ui::processEvents();
    return dynamic_cast<CViewerDocPageWnd*>(frame.mdiArea()->activeChild());
}

}  // namespace

// With a text exhibit in front, the grey commands of the menu say why they are grey, in their tip
// and in the status bar: only a scanned exhibit saves as images, and no transcript is there to
// play a video.
TEST(DocumentExhibitEndToEnd, ATextExhibitInFrontSaysWhyImageAndVideoCommandsAreGrey) {
    viewertest::SampleViewer viewer({SAMPLE_BUNDLE});
    CViewerMainFrame* frame = viewer.Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(OpenExhibit(*frame, "Ex 1"), nullptr);
    ui::MenuBar* bar = frame->menuBar();
    const struct {
        std::vector<int> popup;
        int command;
        std::string reason;
    } cases[] = {
        {{0, 0, 2}, 33023, kSaveImageNeedsScannedExhibit},
        {{2}, 33025, "There is no transcript in front."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(bar->openPopup(c.popup));
        EXPECT_FALSE(bar->itemState(c.command).enabled);
        EXPECT_EQ(bar->itemState(c.command).reason, c.reason);
        frame->showCommandPrompt(c.command);
        EXPECT_EQ(frame->statusBar()->shownText(0), c.reason);
        bar->closePopups();
    }
}

// The scanned exhibit fitted to the page's width: when the frame grows, the page is drawn larger
// and the zoom box says so, with no click or key in between.
TEST(DocumentExhibitEndToEnd, TheZoomBoxFollowsTheFrameWhenItGrows) {
    viewertest::SampleViewer viewer({SAMPLE_BUNDLE});
    CViewerMainFrame* frame = viewer.Frame();
    ASSERT_NE(frame, nullptr);
    frame->moveWindow(gfx::Rect{0, 0, 900, 700});
    ui::processEvents();
    CViewerDocPageWnd* page = OpenExhibit(*frame, "Ex 3");
    ASSERT_NE(page, nullptr);
    auto* image = dynamic_cast<CImageContentUI*>(page->GetDisplayRequest());
    ASSERT_NE(image, nullptr);
    ui::ListControl box(image->GetToolBar()->control(1449).control());
    const auto drawnAt = [&] {
        return static_cast<int>(image->GetView()->GetImage()->GetZoomScale() * 100.0f + 0.5f);
    };
    const auto shown = [&] { return box.curSel() < 0 ? -1 : std::atoi(box.itemText(box.curSel()).c_str()); };
    ui::runIdlePass();
    const int before = drawnAt();
    ASSERT_EQ(shown(), before);
    for (const int width : {1300, 1500}) {
        frame->moveWindow(gfx::Rect{0, 0, width, 1000});
        const int previous = shown();
        EXPECT_TRUE(ui::waitForEvents([&] { return shown() != previous; }, testsupport::kHangBoundMs))
            << width;
        EXPECT_EQ(shown(), drawnAt()) << width;
    }
    EXPECT_GT(drawnAt(), before);
}
