#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "display/transcript/TranscriptPageWnd.h"
#include "display/transcript/TranscriptUIWnd.h"
#include "platform/clip/Clipboard.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/frame/MdiArea.h"
#include "platform/ui/frame/StatusBar.h"
#include "platform/ui/window/Idle.h"
#include "platform/ui/window/InputDriver.h"
#include "platform/ui/window/WindowActivation.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/app/tests/SampleViewer.h"
#include "shell/app/navpane/TxNavTreeCtrl.h"
#include "shell/app/navpane/TxNavigationPanel.h"
#include "shell/app/navpane/ViewerNavigationPane.h"
#include "shell/kit/dialogs/GoToPageDlg.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TranscriptPage.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// The text of a line as the transcript file holds it.
std::string LineText(CTXFile& document, int pageIndex, int lineNumber) {
    std::string text;
    if (CTranscriptPage* page = document.GetPage(static_cast<unsigned>(pageIndex))) {
        for (const CNumberedLine* line = page->GetFirstLine(); line != nullptr; line = line->GetNext())
            if (line->GetLineNumber() == lineNumber) text = line->GetText();
        document.ReleasePage(page);
    }
    return text;
}

// What the window shows equals a whole repaint, and every painted row holds its line's text.
void ExpectRowsShowTheirLines(CViewerTxUI& view, const std::string& where) {
    SCOPED_TRACE(where);
    view.updateWindow();
    const gfx::Image shown = view.grab();
    view.repaintNow();
    const gfx::Image whole = view.grab();
    const gfx::Rect client = view.clientRect();
    int differing = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) differing += shown.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(differing, 0);
    ASSERT_FALSE(view.GetPaintedRows().empty());
    for (const CTranscriptUI::PaintedRow& row : view.GetPaintedRows()) {
        if (row.ordinal != 0) continue;
        const std::string text = LineText(*view.GetDocument(), row.pageIndex, row.lineNumber);
        EXPECT_EQ(row.text, text.substr(0, text.find('\n'))) << row.pageIndex << ":" << row.lineNumber;
    }
}

}  // namespace

// The transcript as a user meets it through the real start-up and frame: the sample's first
// transcript opens with the keys in its view; Edit > Go to and the page keys move it, and every
// painted row then holds its own line's text; a click selects the line under the pointer and a
// drag selects lines that Ctrl+C copies.
TEST(TranscriptDisplayEndToEnd, GoesToPagesClicksRowsAndTakesTheKeys) {
    viewertest::SampleViewer viewer({SAMPLE_BUNDLE});
    CViewerMainFrame* frame = viewer.Frame();
    ASSERT_NE(frame, nullptr);
    ui::TestDriver& driver = viewer.Driver();

    // The sample's first transcript in title order, opened as the pane's double click opens it.
    const auto records = viewertest::SampleViewer::SortedTranscripts();
    ASSERT_FALSE(records.empty());
    viewer.OpenTranscript(records[0].second);
    CViewerTxUI* view = nullptr;
    for (ui::MdiChild* child : frame->GetPages())
        if (auto* page = dynamic_cast<CViewerTranscriptPageWnd*>(child);
            page && page->GetTranscriptWindow())
            view = page->GetTranscriptWindow()->GetView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetDocument(), nullptr);
    const int pageCount = view->GetDocument()->GetPageCount();
    ASSERT_GE(pageCount, 4);
    ui::activateWindow(*frame);
    ui::processEvents();
    EXPECT_TRUE(view->HasFocus()) << "the opened transcript takes the keys";
    ExpectRowsShowTheirLines(*view, "opened");

    // Edit > Go to, page 3.
    driver.onNextDialog([](ui::Dialog& d) {
        d.setItemText(CGoToPageDlg::kPageEdit, "3");
        d.control(ui::IDOK).click();
        return -1;
    });
    ui::sendCommand(*frame, CBaseTxUI::IDM_GOTO);
    const int third = view->GetDocument()->FindPageIndex(3, false);
    bool thirdShown = false;
    for (const CTranscriptUI::PaintedRow& row : view->GetPaintedRows())
        thirdShown = thirdShown || row.pageIndex == third;
    EXPECT_TRUE(thirdShown);
    ExpectRowsShowTheirLines(*view, "page 3");

    // The keys, with the focus where the user left it.
    ui::InputDriver input;
    const int top = view->Layout().TopPage() * 100000 + view->Layout().TopOffset();
    input.keyDown(*frame, ui::vk::kNext);
    EXPECT_GT(view->Layout().TopPage() * 100000 + view->Layout().TopOffset(), top);
    ExpectRowsShowTheirLines(*view, "page down");
    input.keyDown(*frame, ui::vk::kUp);
    ExpectRowsShowTheirLines(*view, "line up");
    input.keyDown(*frame, ui::vk::kEnd, ui::mk::kControl);
    EXPECT_EQ(view->Layout().TopPage(), pageCount - 1);
    input.keyDown(*frame, ui::vk::kHome);
    EXPECT_EQ(view->Layout().TopPage(), 0);
    EXPECT_EQ(view->Layout().TopOffset(), 0);
    driver.onNextDialog([](ui::Dialog& d) {
        d.setItemText(CGoToPageDlg::kPageEdit, "2");
        d.control(ui::IDOK).click();
        return -1;
    });
    ui::sendCommand(*frame, CBaseTxUI::IDM_GOTO);
    ExpectRowsShowTheirLines(*view, "page 2");

    // Clicks land on the row under the pointer, at its top, middle and bottom pixel.
    const std::vector<CTranscriptUI::PaintedRow> rows = view->GetPaintedRows();
    const int h = view->GetLineHeight();
    std::vector<CTranscriptUI::PaintedRow> whole;
    for (const CTranscriptUI::PaintedRow& row : rows)
        if (row.top >= 0 && row.top + h <= view->clientRect().bottom && !row.text.empty())
            whole.push_back(row);
    ASSERT_GE(whole.size(), 10u);
    const int textX = view->Layout().TextLeft() + 3 * view->GetCharWidth();
    for (const std::size_t i : {std::size_t{1}, std::size_t{9}}) {
        for (const int y : {whole[i].top, whole[i].top + h / 2, whole[i].top + h - 1}) {
            input.click(*view, gfx::Point{textX, y});
            EXPECT_EQ(view->GetSelectionAnchor().GetPage(), static_cast<unsigned>(whole[i].pageIndex));
            EXPECT_EQ(view->GetSelectionAnchor().GetLine(), static_cast<unsigned>(whole[i].lineNumber))
                << "y " << y << " in the row at " << whole[i].top;
        }
    }

    // A drag from the start of one row to the start of the row after the next selects those
    // two lines; Ctrl+C copies them.
    const int columnZero = view->Layout().TextLeft() + 10;
    input.press(*view, gfx::Point{columnZero, whole[2].top + h / 2});
    input.moveTo(*view, gfx::Point{columnZero, whole[4].top + h / 2});
    input.release(*view, gfx::Point{columnZero, whole[4].top + h / 2});
    ASSERT_TRUE(view->HasSelection());
    plat::clip::Provider& clipboard = plat::clip::provider();
    ASSERT_TRUE(clipboard.open());
    clipboard.empty();
    clipboard.close();
    input.keyDown(*frame, 'C', ui::mk::kControl);
    const std::string copied = clipboard.text().value_or("");
    for (const std::size_t i : {std::size_t{2}, std::size_t{3}}) {
        std::string expected = whole[i].text;
        expected.erase(0, expected.find_first_not_of(' '));
        EXPECT_NE(copied.find(expected), std::string::npos) << copied;
    }
    EXPECT_EQ(copied.find(whole[4].text.substr(whole[4].text.find_first_not_of(' '))), std::string::npos);

}

// Two sample transcripts open in tabs, through the real start-up and frame: the mouse resting
// on the first page's grey Play Video button shows why it is grey in the frame's status bar and
// in its tip; a click on the other tab brings that page forward, repainted at the frame's new
// size, and the transcript tree selects the transcript now in front.
TEST(TranscriptDisplayEndToEnd, GreyButtonsSayWhyAndTheTreeFollowsTheTabInFront) {
    viewertest::SampleViewer viewer({SAMPLE_BUNDLE});
    CViewerMainFrame* frame = viewer.Frame();
    ASSERT_NE(frame, nullptr);
    // Two depositions that were not recorded on video (the sample's third was).
    std::vector<std::string> ids;
    for (const auto& entry : CBundleManager::GetInstance()->GetCurrentBundle()->GetTranscriptMap())
        if (!entry.second.m_bIsMediaPresent) ids.push_back(entry.first);
    ASSERT_GE(ids.size(), 2u);
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}}) viewer.OpenTranscript(ids[i]);
    ui::MdiArea* area = frame->mdiArea();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->tabCount(), 2);
    ui::activateWindow(*frame);
    ui::processEvents();

    // The page in front is the second; the mouse moves onto its Play Video button.
    auto* front = dynamic_cast<CViewerTranscriptPageWnd*>(area->activeChild());
    ASSERT_NE(front, nullptr);
    CViewerTranscriptToolbar* tools = front->GetTranscriptWindow()->GetToolBar();
    ASSERT_NE(tools, nullptr);
    ui::runIdlePass();
    const gfx::Rect play = tools->control(CViewerTranscriptUIWnd::ID_PLAY_VIDEO).rect();
    ui::InputDriver input;
    const std::string tip =
        input.hover(*tools, gfx::Point{(play.left + play.right) / 2, (play.top + play.bottom) / 2});
    EXPECT_EQ(tip, "This transcript has no synchronized video.");
    ASSERT_NE(frame->statusBar(), nullptr);
    EXPECT_EQ(frame->statusBar()->shownText(0), "This transcript has no synchronized video.");

    auto* pane = dynamic_cast<CViewerNavigationPane*>(frame->GetNavigationPane());
    ASSERT_NE(pane, nullptr);
    CTxNavTreeCtrl* tree = pane->GetTranscriptsPanel() ? pane->GetTranscriptsPanel()->GetTree() : nullptr;
    ASSERT_NE(tree, nullptr);
    // The tree shows the page in front selected, as a double click on its item leaves it.
    const ui::TreeItem frontItem =
        tree->FindItem(CContentId(CContentId::kindTranscript, front->GetContentIdText()));
    ASSERT_NE(frontItem, nullptr);
    tree->selectItem(frontItem);
    // The frame grows, then a click on the first tab brings the first page forward.
    const gfx::Rect before = frame->windowRect();
    frame->moveWindow(gfx::Rect{before.left, before.top, before.right + 160, before.bottom + 120});
    ui::processEvents();
    int firstTab = -1;
    for (int i = 0; i < area->tabCount(); ++i)
        if (area->tabChild(i) != front) firstTab = i;
    ASSERT_NE(firstTab, -1);
    const gfx::Rect tab = area->tabRect(firstTab);
    input.click(*area, gfx::Point{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
    ui::processEvents();
    auto* first = dynamic_cast<CViewerTranscriptPageWnd*>(area->activeChild());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, front);
    CViewerTxUI* view = first->GetTranscriptWindow()->GetView();
    ExpectRowsShowTheirLines(*view, "first page in front after the frame grew");

    ASSERT_NE(tree->selectedItem(), nullptr);
    EXPECT_EQ(tree->selectedItem(),
              tree->FindItem(CContentId(CContentId::kindTranscript, first->GetContentIdText())));

}
