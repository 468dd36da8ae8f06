/*
 * Drives a docview viewer inside a top-level window, with synthetic mouse, wheel and key input,
 * and checks what it reports, draws and scrolls to. The fixture sets the library up and creates
 * parent and viewer for each test; a recorder shared with the viewer keeps the notifications.
 * These arrive while events are processed, so a test loads a document, lets the events run and
 * then looks at the log. Most checks speak in text offsets, which the fixture's helpers turn into
 * positions and screen points.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/docview/Viewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/window/InputDriver.h"
#include "platform/ui/window/WindowActivation.h"
#include "tools/testsupport/TestEnvironment.h"

namespace dv = plat::docview;
namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// Writes down the notifications in the order they come.
class Recorder : public dv::ViewerListener {
public:
    // One string per loading step, with the progress number in it, so a single comparison checks
    // both the order and the values.
    std::vector<std::string> log;
    std::vector<dv::AnnotationEvent> events;
    int selectionChanges = 0;
    // Stays -1 until the viewer reports a range, so a test can tell a missing report from a real
    // one.
    int rangeMax = -1;
    void onSelectionChanged() override { ++selectionChanges; }
    void onDisplayReady() override { log.push_back("ready"); }
    std::intptr_t onAnnotationEvent(const dv::AnnotationEvent& event) override {
        events.push_back(event);
        return 0;
    }
    void onLoading(std::int32_t progress) override { log.push_back("loading " + std::to_string(progress)); }
    void onTextReady() override { log.push_back("text"); }
    void onScrollRangeMax(int max) override { rangeMax = max; }
};

// The recorder is declared before the viewer that holds a pointer to it, so it outlives the viewer
// even when members are destroyed without TearDown's help.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        // The scratch directory is narrowed to its owner before init receives it as the scratch
        // root.
        const auto scratch = testsupport::makeTempDir("scratch");
        ::chmod(scratch.c_str(), 0700);
        dv::Settings settings;
        settings.scratchRoot = scratch.string();
        ASSERT_TRUE(dv::init(settings));
        parent.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 900, 700});
        parent.show();
        viewer = std::make_unique<dv::Viewer>(parent, &recorder);
        viewer->window().moveWindow(gfx::Rect{0, 0, 880, 680});
        viewer->window().show();
    }
    // Takes things down in the reverse order of SetUp: the viewer before the parent window it was
    // created in, and the library last.
    void TearDown() override {
        viewer.reset();
        parent.destroy();
        dv::deinit();
    }
    // The result code is taken before the events run, so it tells how the call itself ended; by
    // the time the helper returns, the pending notifications have been handled.
    std::uint32_t view(const std::string& name, const std::string& bytes) {
        const auto path = testsupport::makeTempDir("docs") / name;
        testsupport::writeFile(path, bytes);
        const std::uint32_t code = viewer->view(path.string());
        ui::processEvents();
        return code;
    }
    // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
    // that returns one; a failed conversion is recorded and the test goes on.
    std::uint32_t offsetOf(const dv::Position& position) {
        std::uint32_t offset = 0;
        EXPECT_EQ(viewer->positionToOffset(position, offset), dv::kOk);
        return offset;
    }
    dv::Position at(std::uint32_t offset) {
        dv::Position position;
        EXPECT_EQ(viewer->offsetToPosition(offset, position), dv::kOk);
        return position;
    }
    // The centre of a character's rectangle keeps a click clear of the borders with its
    // neighbours.
    gfx::Point middleOf(std::uint32_t offset) {
        const gfx::Rect rect = viewer->rectOf(offset);
        return gfx::Point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    Recorder recorder;
    ui::Window parent;
    std::unique_ptr<dv::Viewer> viewer;
};

}  // namespace

TEST_F(ViewerTest, ThreePageTextLoadsPagesPositionsAndDrawsWithHighlights) {
    const std::string text = "the quick brown fox\njumps over\fsecond page\fthird page here\n";
    // The text has 59 characters, so the log must read "loading 58" between "ready" and "text",
    // and end with "loading -1".
    ASSERT_EQ(view("three.txt", text), dv::kOk);
    EXPECT_EQ((std::vector<std::string>{"ready", "loading " + std::to_string(text.size() - 1), "text",
                                        "loading -1"}),
              recorder.log);
    dv::FileInfo info;
    std::string path;
    ASSERT_EQ(viewer->fileInfo(info, path), dv::kOk);
    EXPECT_EQ(info.fileId, 4000u);

    // Positions and offsets, moves and segments.
    dv::Position p, q;
    // Offset 21 lies in the second line and 40 in the second page, so the round trip crosses both
    // a line break and a page break.
    for (std::uint32_t offset : {0u, 3u, 21u, 40u}) EXPECT_EQ(offsetOf(at(offset)), offset);
    EXPECT_LT(dv::compare(at(2), at(3)), 0);
    EXPECT_EQ(dv::compare(at(3), at(3)), 0);
    // The starting position 9 has no bearing on the document's start and end.
    ASSERT_EQ(viewer->move(dv::move::kDocumentStart, at(9), p), dv::kOk);
    EXPECT_EQ(offsetOf(p), 0u);
    ASSERT_EQ(viewer->move(dv::move::kDocumentEnd, at(9), p), dv::kOk);
    const std::uint32_t end = offsetOf(p);
    EXPECT_EQ(end, text.size() - 1);  // form feeds become pages; the last line break closes the text
    // Offset 6 is inside "quick"; its segment is the whole first line, offsets 0 to 19, without
    // the line break.
    ASSERT_EQ(viewer->move(dv::move::kSegmentStart, at(6), p), dv::kOk);
    ASSERT_EQ(viewer->move(dv::move::kSegmentEnd, at(6), q), dv::kOk);
    std::string segment;
    ASSERT_EQ(viewer->text(p, q, segment), dv::kOk);
    EXPECT_EQ(segment, "the quick brown fox");
    // The end position is exclusive: 0 to 3 gives "the", and 3 to 4 gives just the blank after it.
    ASSERT_EQ(viewer->text(at(0), at(3), segment), dv::kOk);
    EXPECT_EQ(segment, "the");
    ASSERT_EQ(viewer->text(at(3), at(4), segment), dv::kOk);
    EXPECT_EQ(segment, " ");
    ASSERT_EQ(viewer->move(dv::move::kFirstVisible, at(0), p), dv::kOk);
    EXPECT_EQ(offsetOf(p), 0u);
    ASSERT_EQ(viewer->move(dv::move::kLastVisible, at(0), q), dv::kOk);
    EXPECT_GT(offsetOf(q), 0u);

    // Pages: sizes, the scroll range that lands on page tops, drawing with a highlight.
    int w = 0, h = 0;
    EXPECT_EQ(viewer->pageSize(0, w, h), dv::kOk);
    // Both sizes are 15 times the 816 by 1056 pixels drawn below, so the drawing keeps the page's
    // proportions.
    EXPECT_EQ(w, 12240);
    EXPECT_EQ(h, 15840);
    // Page indexes start at 0, so 2 is the third and last page, answered with its own code instead
    // of kOk; currentPage counts from 1.
    EXPECT_EQ(viewer->pageSize(2, w, h), dv::kAtLastPage);
    EXPECT_EQ(viewer->currentPage(), 1);
    ASSERT_GT(recorder.rangeMax, 0);
    // The range covers three pages of equal height, so two thirds of it is the top of the third.
    // Dividing first keeps the result on a multiple of a whole third.
    ASSERT_EQ(viewer->scroll(dv::kScrollPosition, recorder.rangeMax / 3 * 2), dv::kOk);
    EXPECT_EQ(viewer->currentPage(), 3);
    ASSERT_EQ(viewer->scroll(dv::kScrollPreviousPage, 0), dv::kOk);
    EXPECT_EQ(viewer->currentPage(), 2);

    dv::HighlightStyle style;
    style.background = gfx::rgb(0, 0xFF, 0xFF);
    ASSERT_EQ(viewer->setStyle(1, style), dv::kOk);
    // Offsets 4 to 9 cover "quick", with the end exclusive.
    ASSERT_EQ(viewer->addAnnotation(-16, at(4), at(9), 0, 1 | 0x40000000), dv::kOk);
    gfx::Image page;
    ASSERT_EQ(viewer->drawPage(0, 816, 1056, page), dv::kOk);
    ASSERT_EQ(page.width(), 816);
    ASSERT_EQ(page.height(), 1056);
    // A point near the foot of the page, far below its two lines, must show plain paper.
    EXPECT_EQ(page.pixel(400, 1000), gfx::rgb(255, 255, 255));
    // The highlight's colour stands under "quick" on the first line, nowhere below it.
    int highlighted = 0, outside = 0;
    // Counts pixels of exactly the highlight's colour, parted at y 150: the first line lies above
    // that, and a highlight spilling further down would be counted as outside.
    for (int x = 0; x < 816; ++x)
        for (int y = 0; y < 1056; ++y)
            if (page.pixel(x, y) == gfx::rgb(0, 0xFF, 0xFF)) ++(y < 150 ? highlighted : outside);
    EXPECT_GT(highlighted, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(viewer->drawPage(2, 816, 1056, page), dv::kAtLastPage);

    // The enumeration finds the highlight; removing all annotations removes it.
    dv::FoundAnnotation found;
    // True asks for the first annotation, whatever the position; false goes on from the start of
    // the one found before. With a single annotation the second search must fail.
    ASSERT_EQ(viewer->enumerateAnnotations(true, dv::Position{}, found), dv::kOk);
    EXPECT_EQ(found.id, -16);
    EXPECT_EQ(offsetOf(found.start), 4u);
    EXPECT_NE(viewer->enumerateAnnotations(false, found.start, found), dv::kOk);
    viewer->removeAllAnnotations();
    EXPECT_NE(viewer->enumerateAnnotations(true, dv::Position{}, found), dv::kOk);
}

TEST_F(ViewerTest, LinksAndBookmarksAreAnnotationsAndAClickOnALinkReportsIt) {
    // The page break puts the link's target on a page of its own, so the annotations span two
    // pages.
    ASSERT_EQ(view("page.html",
                   "<html><body><p>See <a href=\"http://example.com/x\">outside</a> and "
                   "<a href=\"#a\">inside</a>.</p><p style=\"page-break-before: always\">"
                   "<a name=\"a\">Target</a> text</p></body></html>"),
              dv::kOk);
    std::vector<std::pair<int, std::string>> seen;
    dv::FoundAnnotation found;
    std::uint32_t code = viewer->enumerateAnnotations(true, dv::Position{}, found);
    std::uint32_t linkStart = 0;
    // Walks the annotations in document order, passing each start on to find the next, until the
    // code is no longer kOk. The first start is kept for the click below.
    while (code == dv::kOk) {
        std::string text;
        int kind = 0;
        ASSERT_EQ(viewer->annotationData(found.id, found.data, text, kind), dv::kOk);
        if (seen.empty()) linkStart = offsetOf(found.start);
        seen.emplace_back(kind, text);
        code = viewer->enumerateAnnotations(false, found.start, found);
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::pair<int, std::string>{1, "http://example.com/x"}));
    // The target "#a" comes back as four characters: a hash, a backslash, an l and the name a.
    EXPECT_EQ(seen[1], (std::pair<int, std::string>{1, "#\\la"}));
    EXPECT_EQ(seen[2].first, 2);

    // One past the link's start is the second letter of "outside", well within the link.
    viewer->clickAt(middleOf(linkStart + 1));
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].id, 1);
    EXPECT_EQ(recorder.events[0].kind, 1);
    // The click left the caret there and nothing selected.
    dv::Position a, b;
    // An empty selection has equal start and end, both at the caret, so the two moves also tell
    // where the click put it.
    viewer->move(dv::move::kSelectionStart, dv::Position{}, a);
    viewer->move(dv::move::kSelectionEnd, dv::Position{}, b);
    EXPECT_EQ(offsetOf(a), linkStart + 1);
    EXPECT_EQ(dv::compare(a, b), 0);
}

TEST_F(ViewerTest, ADragSelectsWordsAndAConsumingFilterStopsIt) {
    ASSERT_EQ(view("words.txt", "alpha beta gamma\n"), dv::kOk);
    ui::InputDriver input;
    ui::Window& display = viewer->window();
    input.press(display, middleOf(0));
    EXPECT_TRUE(viewer->isLeftButtonDown());
    // The move carries the left button as held, which makes it a drag and not a plain hover.
    input.moveTo(display, middleOf(8), plat::ui::mk::kLButton);
    input.release(display, middleOf(8));
    EXPECT_FALSE(viewer->isLeftButtonDown());
    dv::Position a, b;
    viewer->move(dv::move::kSelectionStart, dv::Position{}, a);
    viewer->move(dv::move::kSelectionEnd, dv::Position{}, b);
    std::string selected;
    viewer->text(a, b, selected);
    // The drag ends on offset 8, the t of "beta"; the end is exclusive, so the selection holds
    // offsets 0 to 7.
    EXPECT_EQ(selected, "alpha be");
    EXPECT_GT(recorder.selectionChanges, 0);

    // The whole page shows the selection inverted where the words stand.
    const gfx::Image shot = display.grab();
    const gfx::Rect alpha = viewer->rectOf(1);
    int dark = 0;
    for (int x = alpha.left; x < alpha.right; ++x)
        for (int y = alpha.top; y < alpha.bottom; ++y)
            if (shot.pixel(x, y) == gfx::rgb(0, 0, 0)) ++dark;
    // Inverted, the white paper turns black, so more than half of the rectangle must be black; an
    // unselected letter covers far less of it.
    EXPECT_GT(dark, (alpha.right - alpha.left) * (alpha.bottom - alpha.top) / 2);

    int filtered = 0;
    // Returning true consumes the event, so the viewer's own selection handling does not see it.
    // Press, move and release make at least the three calls expected below.
    viewer->setMouseFilter([&](const ui::MouseEvent&) {
        ++filtered;
        return true;
    });
    const int before = recorder.selectionChanges;
    input.press(display, middleOf(11));
    input.moveTo(display, middleOf(14), plat::ui::mk::kLButton);
    input.release(display, middleOf(14));
    EXPECT_GE(filtered, 3);
    EXPECT_EQ(recorder.selectionChanges, before);
    viewer->text(a, b, selected);
    EXPECT_EQ(selected, "alpha be");
}

// The keys and the commands that follow a click go to the document clicked, not to the control
// that had the focus before; also when a mouse filter hands the press on as its default.
TEST_F(ViewerTest, AClickTakesTheKeyboardFocusWithOrWithoutAFilter) {
    ASSERT_EQ(view("words.txt", "alpha beta gamma\n"), dv::kOk);
    ui::ControlRow row;
    row.id = 100;
    row.kind = ui::ControlKind::Edit;
    // The control stands below the view, which ends at 680, so the click on the text cannot land
    // on it.
    ui::Control other = ui::createControl(parent, row, gfx::Rect{0, 685, 50, 700});
    ui::activateWindow(parent);
    ui::InputDriver input;
    ui::Window& display = viewer->window();
    // The first round runs without a filter; the second installs one that stays in place.
    for (const bool filtered : {false, true}) {
        if (filtered)
            viewer->setMouseFilter([this](const ui::MouseEvent& event) {
                // The filter returns true, so the press reaches the viewer's default handling
                // through this explicit call.
                viewer->defaultMouse(event);
                return true;
            });
        // Focus goes back to the other control in each round and is checked there; otherwise the
        // second round could pass on the focus left by the first.
        other.setFocus();
        ui::processEvents();
        ASSERT_TRUE(other.hasFocus());
        input.click(display, middleOf(6));
        EXPECT_TRUE(display.hasFocus()) << filtered;
        EXPECT_FALSE(other.hasFocus()) << filtered;
    }
}

TEST_F(ViewerTest, ADocumentClosedBeforeItsNotificationsArriveReportsNothing) {
    const auto path = testsupport::makeTempDir("closed") / "closed.txt";
    testsupport::writeFile(path, "gone before loading ends\n");
    // Calls the viewer directly, since the fixture's helper would process the events and deliver
    // the notifications before close could come first.
    ASSERT_EQ(viewer->view(path.string()), dv::kOk);
    viewer->close();
    ui::processEvents();
    EXPECT_TRUE(recorder.log.empty());
    // With no document open the page number is 0, while real pages count from 1.
    EXPECT_EQ(viewer->currentPage(), 0);
}

// A page narrower than the view stands centred; once the view is narrower than the page, the
// page starts at the margin with a scroll bar under it, and is drawn there whole, not where the
// wider view had it.
TEST_F(ViewerTest, ANarrowerViewDrawsThePageAtItsNewPlace) {
    ASSERT_EQ(view("page.txt", "a page of text\n"), dv::kOk);
    ASSERT_EQ(viewer->setOption(dv::kOptionFit, 3, dv::kFitNative), dv::kOk);
    viewer->window().repaintNow();
    // Scans the row at y 200 from the left for the first pure white pixel, which is the page's
    // left edge against the grey around it; -1 means no page was found on that row.
    const auto firstWhite = [&] {
        viewer->window().updateWindow();  // what waits for a paint, as the screen asks
        const gfx::Image shot = viewer->window().grab();
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, 200) == gfx::rgb(255, 255, 255)) return x;
        return -1;
    };
    const int centred = firstWhite();
    EXPECT_GT(centred, 20) << "centred with grey on either side";
    viewer->window().moveWindow(gfx::Rect{0, 0, 500, 680});
    ui::processEvents();
    EXPECT_EQ(firstWhite(), 8) << "at the margin";
    viewer->window().moveWindow(gfx::Rect{0, 0, 880, 680});
    ui::processEvents();
    // Widening the view again must bring the page back to exactly its earlier place, with nothing
    // left over from the narrow layout.
    EXPECT_EQ(firstWhite(), centred);
}

// The view lays a document out before it has its size, as an exhibit's window does, and keeps
// that layout when sized at native size: still the wheel scrolls three lines a notch, a page
// (from the bar or the key) scrolls the view's height, the arrows a line, Home and End to the
// ends.
TEST_F(ViewerTest, AViewSizedAfterLoadingScrollsByLinesAndPagesOfItsSize) {
    std::string text;
    for (int page = 0; page < 6; ++page) text += "a line of the page\nanother line\n\f";
    ui::Window& display = viewer->window();
    // The view has no size while the document loads, so the layout is made without knowing the
    // width or height it will be shown at.
    display.moveWindow(gfx::Rect{0, 0, 0, 0});
    ASSERT_EQ(view("long.txt", text), dv::kOk);
    display.moveWindow(gfx::Rect{0, 0, 880, 680});
    ui::processEvents();
    const int height = display.clientRect().height();
    ASSERT_GT(height, 600);
    // The scroll position is the top of the view, so its highest value is the full extent less one
    // view height.
    const int bottom = recorder.rangeMax + 8 - height;  // the last page ends a margin lower
    // Leaves room for the steps below: the furthest, 160 + 3 * height, stays under 4 * height
    // because height is over 600, so none of them is cut short by the end.
    ASSERT_GT(bottom, 4 * height);
    const auto y = [&] { return display.scrollPos(ui::ScrollBar::Vertical); };
    ui::InputDriver input;

    input.wheel(display, gfx::Point{300, 300}, -120);
    EXPECT_EQ(y(), 48) << "three lines of 16";
    // A notch is 120 and negative turns scroll down, so -240 is two notches: six lines of 16 add
    // 96 to the 48 already scrolled.
    input.wheel(display, gfx::Point{300, 300}, -240);
    EXPECT_EQ(y(), 144);
    input.scroll(display, ui::ScrollBar::Vertical, ui::sb::kPageDown);
    EXPECT_EQ(y(), 144 + height);

    // Keys go to the window with the focus, so the parent is activated and the display focused
    // before the first key.
    ui::activateWindow(parent);
    display.setFocus();
    // Each row starts from the position the row before it left, so their order matters. Down and
    // Up move one line of 16, as from 144 to 160 and back; Page Down at the bottom and Page Up at
    // the top must stay where they are.
    const struct {
        int key;
        int expected;
    } keys[] = {
        {ui::vk::kNext, 144 + 2 * height},
        {ui::vk::kNext, 144 + 3 * height},
        {ui::vk::kDown, 160 + 3 * height},
        {ui::vk::kUp, 144 + 3 * height},
        {ui::vk::kPrior, 144 + 2 * height},
        {ui::vk::kEnd, bottom},
        {ui::vk::kNext, bottom},
        {ui::vk::kHome, 0},
        {ui::vk::kPrior, 0},
    };
    for (const auto& k : keys) {
        input.keyDown(display, k.key);
        EXPECT_EQ(y(), k.expected) << "key " << k.key;
    }
}
