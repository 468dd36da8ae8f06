/*
 * Drives a real viewer window inside a parent window, with real files written to temporary
 * folders, and checks what the window asks of the viewer, what it reports to its listeners and
 * what it logs. The fixture creates the windows and registers one recording listener; a test then
 * writes a document, has it loaded, acts through the public methods or simulated mouse input, and
 * compares recorded calls, member values and log text. The window subclass passes recorded calls
 * on to the real code, so the results come from real documents unless a test sets an answer of its
 * own. Tests that need an office program skip themselves when none is found.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "docview/ViewerTech.h"
#include "docview/ViewerTechErrors.h"
#include "docview/content/ViewerTechWordInfo.h"
#include "docview/tests/OfficeFiles.h"
#include "docview/window/ViewerTechWnd.h"
#include "platform/clip/Clipboard.h"
#include "platform/docview/OfficeConverter.h"
#include "platform/gfx/Image.h"
#include "platform/reg/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/window/InputDriver.h"
#include "tools/testsupport/TestEnvironment.h"

namespace dv = plat::docview;
namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace stdfs = std::filesystem;

namespace {

// A window that writes down the options, scrolls and pages drawn it asks of the viewer, and
// may answer the viewer's current page itself.
class TestWnd : public CViewerTechWnd {
public:
    // Pairs of option id and value in call order. The flags are not kept, so a test cannot see
    // them here.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> options;
    // One number per scroll: the position itself for a scroll to a position, the negated kind for
    // the others. A test can thus check both sorts in a single list.
    std::vector<int> scrolls;
    std::vector<int> drawn;
    // Mode and character offset of each jump, the offset being worked out before the jump is made.
    std::vector<std::pair<int, std::uint32_t>> goTos;
    int loaded = 0;
    // When set: the code and offset of the end-of-document mapping.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> endAnswer;
    // Negative leaves the question to the viewer. Zero counts as an answer, which the paging test
    // uses, so the check is for >= 0 and not for non-zero.
    int pageAnswer = -1;
    void OnDocumentLoaded() override { ++loaded; }
    using CViewerTechWnd::onScrollRangeMax;
    using CViewerTechWnd::onScrollRangeMin;

protected:
    // Recorded before the call is passed on, so an option appears in the list even if the viewer
    // refuses it.
    std::uint32_t SetViewerOption(std::uint32_t id, std::uint32_t flags, std::uint32_t value) override {
        options.emplace_back(id, value);
        return CViewerTechWnd::SetViewerOption(id, flags, value);
    }
    int ViewerCurrentPage() override { return pageAnswer >= 0 ? pageAnswer : CViewerTechWnd::ViewerCurrentPage(); }
    std::uint32_t ViewerScroll(int kind, int position) override {
        scrolls.push_back(kind == dv::kScrollPosition ? position : -kind);
        return CViewerTechWnd::ViewerScroll(kind, position);
    }
    std::uint32_t ViewerDocumentEnd(std::uint32_t& offset) override {
        // With an answer set, the viewer is not asked at all. The answer has to be in place before
        // the document is loaded, because the end is mapped during loading.
        if (!endAnswer) return CViewerTechWnd::ViewerDocumentEnd(offset);
        offset = endAnswer->second;
        return endAnswer->first;
    }
    std::uint32_t ViewerGoTo(int mode, const VTPosition& position) override {
        // PositionToOffset throws for a position the layer refuses, in which case nothing is
        // recorded and the jump is not made.
        goTos.emplace_back(mode, PositionToOffset(position));
        return CViewerTechWnd::ViewerGoTo(mode, position);
    }
    std::uint32_t ViewerDrawPage(int page, int width, int height, gfx::Image& into) override {
        drawn.push_back(page);
        return CViewerTechWnd::ViewerDrawPage(page, width, height, into);
    }
};

// Writes down the document events.
class Listener : public IViewerTechListener {
public:
    std::vector<std::string> events;
    // Kept apart from the events, so that tests can compare the event list exactly without
    // selection reports turning up in it.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> selections;
    void OnLinkClicked(std::uint32_t, std::int32_t id, std::string text) override {
        events.push_back("link " + std::to_string(id) + " " + text);
    }
    void OnLinkRightClicked(std::uint32_t, std::int32_t id, std::string text, int x, int y) override {
        events.push_back("link right " + std::to_string(id) + " " + text + " " + std::to_string(x) + "," +
                         std::to_string(y));
    }
    // The coordinates are left out of the text, unlike for a right-clicked link, where a test
    // compares the point.
    void OnAnnotationContextMenu(std::uint32_t, std::int32_t id, int, int) override {
        events.push_back("annotation menu " + std::to_string(id));
    }
    void OnSelectionContextMenu(std::uint32_t, std::int32_t, int, int) override { events.push_back("selection menu"); }
    void OnContextMenuElsewhere(int, int) override { events.push_back("elsewhere menu"); }
    void OnAnnotationDoubleClicked(std::int32_t id) override { events.push_back("double " + std::to_string(id)); }
    void OnSelectionMade(std::uint32_t low, std::uint32_t high) override { selections.emplace_back(low, high); }
    void OnDragStart(int, int) override { events.push_back("drag"); }
};

// Stands in for the owner of the window's content. It counts selection changes and lists the
// reported pages in order, so a repeated report of the same page shows up.
class Context : public IContentWindowListener {
public:
    std::vector<int> pages;
    int set = 0;
    int cleared = 0;
    void OnSelectionSet() override { ++set; }
    void OnSelectionCleared() override { ++cleared; }
    void OnPageChanged(int page) override { pages.push_back(page); }
};

// Gives one fixed answer to any alert, so that a test can mix agreeing and refusing listeners.
class Alerts : public IViewerTechErrorListener {
public:
    explicit Alerts(bool answer) : m_answer(answer) {}
    bool OnViewerAlert(int) override { return m_answer; }

private:
    bool m_answer;
};

// A plain pair of offsets that is not checked here, so a test can hand the window a range beyond
// the document.
class Location : public INativeLocation {
public:
    Location(std::uint32_t start, std::uint32_t end) : m_start(start), m_end(end) {}
    std::uint32_t GetStartOffset() const override { return m_start; }
    std::uint32_t GetEndOffset() const override { return m_end; }

private:
    std::uint32_t m_start, m_end;
};

// Starts the process's log (once, at debug) before the window under test exists, as its
// constructor logs. The log outlives the tests' own folders and is removed at exit.
class LogFirst {
public:
    LogFirst() {
        // A function-local static is initialised once per process, so later tests reuse the same
        // log file and only copy its path.
        static const std::string path = [] {
            // The process id keeps test processes that run at the same time from writing to one
            // another's log.
            std::string name = "/tmp/docview_window_tests-" + std::to_string(::getpid()) + ".log";
            CVXLogger::InitLoggerWithLogFileName(name.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
            CVXLogger::GetLogger()->SetLogLevel(0);
            // The exit handler must be a plain function pointer, so the lambda can capture nothing
            // and builds the name again. The two spellings of the path have to stay the same.
            std::atexit([] { std::remove(("/tmp/docview_window_tests-" + std::to_string(::getpid()) + ".log").c_str()); });
            return name;
        }();
        m_log = path;
    }

protected:
    std::string m_log;
};

// Base classes are constructed before members, which is what gets the log started ahead of the
// window member below. Turning the log helper into a member placed after the window would break
// that.
class ViewerTechWndTest : public LogFirst, public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        // The view's time limit out of the way, read when the window starts the layer: a
        // conversion or layout that the machine's load slows is not cut short.
        plat::reg::Key key;
        ASSERT_EQ(plat::reg::Key::root(plat::reg::Hive::CurrentUser)
                      .create("Software\\Tessaly\\Orvik Tessaly\\Settings\\DocumentView",
                              plat::reg::kAllAccess, key),
                  plat::reg::kSuccess);
        key.setDword("ConvertSeconds", testsupport::kNoTimeLimitSeconds);
        parent.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 900, 700});
        parent.show();
        // Must come after the registry value is written, since the time limit is read when the
        // window starts the layer.
        ASSERT_TRUE(wnd.Create(&parent, gfx::Rect{0, 0, 880, 680}));
        wnd.show();
        // The list holds plain pointers; the fixture owns the listener. Tests that replace the
        // list put this one back.
        wnd.m_listeners.push_back(&listener);
    }
    // Puts the file in a temporary folder of its own under exactly the given name, and returns the
    // full path.
    std::string write(const std::string& name, const std::string& bytes) {
        const auto path = testsupport::makeTempDir("doc-" + name) / name;
        testsupport::writeFile(path, bytes);
        return path.string();
    }
    void view(const std::string& name, const std::string& bytes, const std::string& pageInfo = {}) {
        wnd.ViewFileWithPageInfo(write(name, bytes), pageInfo);
        wnd.WaitUntilDocumentLoaded();
        // Handles events still queued after the wait, so that a test looks at a settled window.
        ui::processEvents();
    }
    // A page list of `count` pages of 100 characters each.
    std::string pageList(int count) {
        // Ordinals start at 1 and offsets at 0: page 3 gets 200 to 299. The document shown with
        // the list must have the same 100-character pages for the two to agree.
        std::string xml = "<pageml>";
        for (int i = 0; i < count; ++i)
            xml += "<page ordinal=\"" + std::to_string(i + 1) + "\" name=\"" + std::to_string(i + 1) +
                   "\"><body><run startoffset=\"" + std::to_string(i * 100) + "\" endoffset=\"" +
                   std::to_string(i * 100 + 99) + "\"/></body><area/><area/></page>";
        return write("pages.xml", xml + "</pageml>");
    }
    // The length of the log so far. Take it just before the call under test, then logSince returns
    // only what was written afterwards and lines from earlier tests cannot satisfy a search.
    std::size_t logMark() { return testsupport::readFile(m_log).size(); }
    // substr throws if the file has become shorter than the mark, so this relies on the log only
    // growing in between.
    std::string logSince(std::size_t mark) { return testsupport::readFile(m_log).substr(mark); }
    // Asks the viewer for the character's rectangle on each call. Use it right before the mouse
    // action, as a point kept across a scroll or a new document may no longer lie on that
    // character.
    gfx::Point middleOf(std::uint32_t offset) {
        const gfx::Rect rect = wnd.GetViewer()->rectOf(offset);
        return gfx::Point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    // Low and high offset of the selection, the high one being exclusive: selecting "beta" at 6 to
    // 9 gives 6 and 10.
    std::pair<std::uint32_t, std::uint32_t> selection() {
        std::uint32_t a = 0, b = 0;
        wnd.GetSelectedOffsets(a, b);
        return {a, b};
    }

    // Members are destroyed in reverse order, so declaring the parent first lets it outlive the
    // child window created in it.
    ui::Window parent;
    TestWnd wnd;
    Listener listener;
};

// The kit's exception a call throws: error text and details; "none" when it throws nothing.
template <typename Call>
std::pair<std::string, std::string> thrown(Call call) {
    // Only the kit's exceptions, which are thrown by pointer, are turned into text. Anything else
    // passes through and fails the test.
    try {
        call();
    } catch (CVXException* e) {
        std::pair<std::string, std::string> out{e->GetError(), e->GetDetails()};
        // The catcher owns the exception and has to delete it, so both strings are copied out
        // first.
        e->Delete();
        return out;
    }
    // Differs from an empty error text, which some failures do have: an invalid page number
    // carries its message in the details alone.
    return {"none", ""};
}

// Builds text of exactly count characters, the last one a newline. For 400, 67 words of six
// characters make 402, cut to 399, plus the newline. The last word may be cut short, and count
// must be at least 1.
std::string words(int count) {
    std::string text;
    for (int i = 0; text.size() < std::size_t(count); ++i) text += "word" + std::to_string(i % 10) + " ";
    text.resize(std::size_t(count) - 1);
    return text + "\n";
}

}  // namespace

TEST_F(ViewerTechWndTest, ViewingLoadingAndClosing) {
    EXPECT_EQ(wnd.m_nFileId, 1999u);
    EXPECT_EQ(wnd.m_nLastDrawnPage, -1);
    // Starts at 1 so that the 0 below proves GetZoom wrote the variable.
    float zoom = 1;
    wnd.GetZoom(zoom);
    EXPECT_EQ(zoom, 0.0f);
    // Nothing loads: the wait returns at once.
    const std::uint64_t before = ui::tickCount();
    wnd.WaitUntilDocumentLoaded();
    EXPECT_LT(ui::tickCount() - before, 1000u);

    try {
        // Handled with a try block and not with thrown(), because the exception's own class and
        // its type number are checked too. ADD_FAILURE is reached only if nothing is thrown.
        wnd.ViewFile(write("random.xyz", "\x01\x02 not a known kind of file \x7f"));
        ADD_FAILURE() << "no exception";
    } catch (CVTNoFilterException* e) {
        EXPECT_EQ(e->GetType(), 2);
        EXPECT_EQ(e->GetError(), "File format not supported.");
        EXPECT_EQ(e->GetDetails(), "No filter available for this file type");
        e->Delete();
    }

    // Whether this call throws is left open. Either way option 342980 must not have been set for
    // this file, while for the plain text below it is the first option sent.
    wnd.options.clear();
    try {
        wnd.ViewFile(write("notes.rtf", "{\\rtf1 not converted here}"));
    } catch (CVXException* e) {
        e->Delete();
    }
    for (const auto& option : wnd.options) EXPECT_NE(option.first, 342980u);
    wnd.CloseFile();

    // Cleared so that the indexes and the load count below belong to the text document alone.
    wnd.options.clear();
    wnd.loaded = 0;
    const std::string text = "The quick brown fox\njumps over the lazy dog\n";
    const std::size_t mark = logMark();
    view("NOTES.TXT", text);
    // An ASSERT, since the next lines index into the list and would read past its end if it were
    // shorter.
    ASSERT_GE(wnd.options.size(), 4u);
    EXPECT_EQ(wnd.options[0], (std::pair<std::uint32_t, std::uint32_t>{342980, 0}));
    EXPECT_EQ(wnd.options[1], (std::pair<std::uint32_t, std::uint32_t>{338486, 1}));
    // The same id and value that ActualSize sends in the paging test, so a newly loaded document
    // starts out at actual size.
    EXPECT_EQ(wnd.options[2], (std::pair<std::uint32_t, std::uint32_t>{337886, 1}));
    // The text has 44 characters, so the end is 43, the offset of the final newline and not the
    // length.
    EXPECT_EQ(wnd.m_nDocumentEnd, text.size() - 1);
    EXPECT_TRUE(wnd.m_bDocumentEndKnown);
    EXPECT_EQ(wnd.m_nFileClass, 11);
    EXPECT_EQ(wnd.m_nFileId, 4000u);
    EXPECT_EQ(wnd.m_nCurrentPage, 1);
    EXPECT_EQ(wnd.loaded, 1);
    EXPECT_FALSE(wnd.m_bBusy);
    EXPECT_TRUE(wnd.m_bTextReady);
    EXPECT_EQ(wnd.GetBodyStart(), 0u);
    const std::string log = logSince(mark);
    EXPECT_NE(log.find("VT File Type Number: 4000"), std::string::npos);
    EXPECT_NE(log.find("VT File Type Name: ASCII"), std::string::npos);
    EXPECT_NE(log.find("Exiting CViewerTechWnd::WaitUntilDocumentLoaded, m_bBusy = 0"), std::string::npos);
    // Converts an offset to the viewer's position and back, which must lose nothing.
    EXPECT_EQ(wnd.PositionToOffset(wnd.OffsetToPosition(7)), 7u);
    // A position past the document is refused with the layer's words for its code.
    EXPECT_EQ(thrown([&] { wnd.PositionToOffset(dv::Position{{0xFF, 0xFF, 0xFF, 0x7F, 1}}); }).first,
              GetViewerTechErrorText(dv::kBadParameter));

    // The second round closes a window that has no file open, and must leave the same empty state
    // as the first.
    for (int round = 0; round < 2; ++round) {
        wnd.CloseFile();
        EXPECT_EQ(wnd.m_nFileClass, 0);
        EXPECT_EQ(wnd.m_nFileId, 1999u);
        EXPECT_EQ(wnd.m_file, "");
        EXPECT_EQ(wnd.m_nDocumentEnd, CViewerTechWnd::kNone);
    }
}

// Takes ids at the edges of the ranges and just beyond them. 1169, 1170 and 1171 show a gap of a
// single id inside class 1, and 4000 to 4002 go from 11 to 12 and back. A 7 in the table does not
// tell on its own whether it came from a range or from the second argument, which is also 7.
TEST_F(ViewerTechWndTest, FileClassesAtTheirEdges) {
    struct Case {
        std::uint32_t id;
        int fileClass;
    };
    const Case cases[] = {{999, 7},   {1000, 1},  {1169, 1},  {1170, 7},  {1171, 1},  {1199, 1},  {1200, 2},
                          {1232, 2},  {1233, 7},  {1300, 1},  {1375, 1},  {1400, 3},  {1493, 3},  {1500, 4},
                          {1649, 4},  {1650, 5},  {1656, 5},  {1700, 6},  {1728, 6},  {1800, 7},  {1829, 7},
                          {2001, 8},  {2099, 8},  {2200, 4},  {2243, 4},  {2990, 9},  {2997, 9},  {3000, 10},
                          {3999, 10}, {4000, 11}, {4001, 12}, {4002, 11}, {4038, 13}, {4044, 13}, {4132, 12},
                          {4133, 7},  {5000, 14}, {5015, 14}, {5016, 7}};
    // EXPECT lets the loop run on after a mismatch, and the streamed id tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(CViewerTechWnd::FileClassOf(c.id, 7), c.fileClass) << c.id;
    EXPECT_STREQ(CViewerTechWnd::FileClassName(1170), "Indeterminate");
    EXPECT_STREQ(CViewerTechWnd::FileClassName(4001), "Generic");
}

TEST_F(ViewerTechWndTest, SelectionsAndAnnotationLookups) {
    view("long.txt", words(400));
    // A program-made selection reports nothing; equal offsets select nothing.
    EXPECT_EQ(wnd.SelectRange(10, 10), 0u);
    // SelectRange returned 0 for the empty range as well, so its result does not tell whether
    // anything is selected; HasSelection does.
    EXPECT_FALSE(wnd.HasSelection());
    ASSERT_EQ(wnd.SelectRange(100, 200), 0u);
    EXPECT_TRUE(wnd.HasSelection());
    EXPECT_TRUE(listener.selections.empty());
    CViewerTechApi api(wnd.GetViewer());
    // Only search hits: nothing to find.
    wnd.AddAnnotation(0xFF0FFFD0, -16, 0, 0xC0C0C0, 100, 200, 0);
    EXPECT_EQ(api.FindAnnotationForSelection(), 0);
    // This one covers the whole selection of 100 to 200, yet it is not found, so covering alone is
    // not enough. It starts two characters early.
    wnd.AddAnnotation(0, 7, 0, 0x00FFFF, 98, 200, 0);
    EXPECT_EQ(api.FindAnnotationForSelection(), 0);
    // Found, though neither end is equal to the selection's: each lies one character outside it.
    wnd.AddAnnotation(0, 8, 0, 0x00FFFF, 99, 201, 0);
    EXPECT_EQ(api.FindAnnotationForSelection(), 8);

    // A backward drag is reported low first.
    ui::InputDriver input;
    // Mouse input has to go to the viewer's inner window, which displays the text, and not to the
    // window under test around it.
    ui::Window& display = wnd.GetViewer()->window();
    input.press(display, middleOf(13));
    input.moveTo(display, middleOf(2), ui::mk::kLButton);
    input.release(display, middleOf(2));
    // Exactly one report for the whole drag: neither the move on the way nor the SelectRange call
    // above adds one.
    ASSERT_EQ(listener.selections.size(), 1u);
    EXPECT_EQ(listener.selections[0], (std::pair<std::uint32_t, std::uint32_t>{2, 13}));
    EXPECT_EQ(selection(), (std::pair<std::uint32_t, std::uint32_t>{2, 13}));
}

TEST_F(ViewerTechWndTest, HighlightsStylesAndAlerts) {
    view("thousand.txt", words(1001));
    ASSERT_EQ(wnd.m_nDocumentEnd, 1000u);
    wnd.SetAnnotationStyleID(0, 0xC0C0C0, 0);
    wnd.SetAnnotationStyleID(0, 0x00FFFF, 0);
    // Differs from the first call only in its first argument and adds no entry. The key is the
    // second argument in decimal, a colon and the third argument, so 0xC0C0C0 with 0 becomes
    // "12632256:0". New keys are numbered from 1 in the order they first appear.
    wnd.SetAnnotationStyleID(0x0000FF, 0xC0C0C0, 0);
    // The size is compared before the lookups, because operator[] on a map would insert a missing
    // key.
    EXPECT_EQ(wnd.m_highlightStyles.size(), 2u);
    EXPECT_EQ(wnd.m_highlightStyles["12632256:0"], 1u);
    EXPECT_EQ(wnd.m_highlightStyles["65535:0"], 2u);

    std::size_t mark = logMark();
    // Start and end are given the wrong way round: they are swapped and logged, and the annotation
    // still lands at 10 to 50.
    wnd.AddAnnotation(0, 5, 0, 0xC0C0C0, 50, 10, 0);
    EXPECT_NE(logSince(mark).find("Annotation was adjusted. Passed Start:50 Passed End:10 Calc Start:10 Calc End:50 "
                                  "Doc End:1000"),
              std::string::npos);
    // Lies wholly beyond the document's end at 1000. It is not added, which shows in the walk
    // below finding only annotations 5 and 9.
    wnd.AddAnnotation(0, 6, 0, 0xC0C0C0, 2000, 3000, 0);
    mark = logMark();
    // A type of 2 is logged as invalid, but the annotation is still added, and its style gets the
    // key "255:2" with the next free number, 3.
    wnd.AddAnnotation(0, 9, 0, 0x0000FF, 300, 310, 2);
    EXPECT_NE(logSince(mark).find("Received an invalid Annotation type."), std::string::npos);
    EXPECT_EQ(wnd.m_highlightStyles["255:2"], 3u);
    std::vector<std::pair<int, std::uint32_t>> found;
    CViewerTechApi api(wnd.GetViewer());
    CViewerTechApi::Enumerator walk(wnd.GetViewer());
    dv::FoundAnnotation annotation;
    while (walk.Next(annotation)) found.emplace_back(annotation.id, api.ToOffset(annotation.start));
    EXPECT_EQ(found, (std::vector<std::pair<int, std::uint32_t>>{{5, 10}, {9, 300}}));
    wnd.RemoveAllAnnotations();
    // A fresh enumerator is used, as the one above has already run to its end.
    EXPECT_FALSE(CViewerTechApi::Enumerator(wnd.GetViewer()).Next(annotation));

    Alerts yes1(true), yes2(true), no(false);
    // Both listeners agree, and alert 83038 gives 2. Alert 65577 gives 0 in spite of the same two
    // answers, so the listeners do not decide about that code.
    wnd.m_errorListeners = {&yes1, &yes2};
    EXPECT_EQ(wnd.OnViewerAlert(83038), 2);
    EXPECT_EQ(wnd.OnViewerAlert(65577), 0);
    // One refusal is enough to turn the result to 0, even after another listener has agreed.
    wnd.m_errorListeners = {&yes1, &no};
    EXPECT_EQ(wnd.OnViewerAlert(83038), 0);
    EXPECT_EQ(CViewerTechWnd::AlertCode(65587), 6);
}

TEST_F(ViewerTechWndTest, InternalLinksMoveToTheirBookmark) {
    std::string body = "<html><body><p>Go <a href=\"#Section2\">there</a> now.</p>";
    // Puts over 1,100 characters between the link and its target, so that following the link has
    // to scroll the document.
    for (int i = 0; i < 80; ++i) body += "<p>filler line " + std::to_string(i) + "</p>";
    body += "<p><a name=\"Section2\">Section two</a> starts here.</p></body></html>";
    view("linked.html", body);
    EXPECT_EQ(wnd.m_nFileClass, 13);
    ASSERT_EQ(wnd.m_bookmarks.count("Section2"), 1u);
    const std::uint32_t target = wnd.m_bookmarks["Section2"];
    // The shown text begins "Go there", so offset 4 is the second letter of the link.
    wnd.GetViewer()->clickAt(middleOf(4));
    ASSERT_EQ(listener.events.size(), 1u);
    // The text reported for an internal link is the bookmark's name behind the prefix #\l, not the
    // href as written in the HTML.
    EXPECT_EQ(listener.events[0], "link 1 #\\lSection2");
    dv::Position top;
    wnd.GetViewer()->move(dv::move::kFirstVisible, dv::Position{}, top);
    // The bookmark need not end up on the top line. It is enough that the first visible character
    // is at or before it and well past the start of the document.
    EXPECT_LE(wnd.PositionToOffset(top), target);
    EXPECT_GT(wnd.PositionToOffset(top), 100u);
}

TEST_F(ViewerTechWndTest, MouseOnTheDisplay) {
    // The shown text is "alpha beta gamma delta epsilon": the link "gamma" covers 11 to 15,
    // "delta" starts at 17 and the text ends at 30. The offsets in this test are counted on it,
    // not on the HTML.
    std::string body = "<html><body><p>alpha beta <a href=\"http://example.com/\">gamma</a> delta epsilon</p>"
                       "</body></html>";
    view("mouse.html", body);
    ASSERT_NE(wnd.GetDisplay(), nullptr);
    ui::InputDriver input;
    ui::TestDriver driver;
    ui::Window& display = wnd.GetViewer()->window();
    // "beta" is 6..9: select it, press inside it and move: one drag, the selection kept.
    wnd.SelectRange(6, 10);
    input.press(display, middleOf(7));
    input.moveTo(display, middleOf(8), ui::mk::kLButton);
    // A second move with the button still down must not report another drag.
    input.moveTo(display, middleOf(9), ui::mk::kLButton);
    input.release(display, middleOf(9));
    EXPECT_EQ(listener.events, std::vector<std::string>{"drag"});
    EXPECT_EQ(selection(), (std::pair<std::uint32_t, std::uint32_t>{6, 10}));

    // Two releases at one point: only the first is a selection by the mouse (here: cleared).
    auto context = std::make_shared<Context>();
    wnd.SetContext(context);
    // Offset 20 lies in "delta", outside the selection of 6 to 10, so the click clears it and the
    // context hears of it once.
    input.click(display, middleOf(20));
    EXPECT_EQ(context->cleared, 1);
    input.click(display, middleOf(20));
    EXPECT_EQ(context->cleared, 1);

    // A right click inside the selection keeps it.
    listener.events.clear();
    wnd.SelectRange(6, 10);
    input.click(display, middleOf(7), ui::MouseButton::Right);
    EXPECT_EQ(selection(), (std::pair<std::uint32_t, std::uint32_t>{6, 10}));
    EXPECT_EQ(listener.events, std::vector<std::string>{"selection menu"});

    // A right click on the link selects it and names it; the link is not followed.
    listener.events.clear();
    input.click(display, middleOf(12), ui::MouseButton::Right);
    EXPECT_EQ(listener.events, std::vector<std::string>{"annotation menu 1"});
    EXPECT_EQ(selection(), (std::pair<std::uint32_t, std::uint32_t>{11, 16}));

    // The right button reported by the viewer: the click there goes to the right-click handler
    // (the link is named, not followed) and the selection comes back.
    listener.events.clear();
    wnd.SelectRange(0, 5);
    // Kept in a variable because the reported event must carry the very same coordinates.
    const gfx::Point onLink = middleOf(13);
    EXPECT_EQ(wnd.OnRightButton(onLink.x, onLink.y), 1);
    EXPECT_EQ(listener.events, std::vector<std::string>{"link right 1 http://example.com/ " + std::to_string(onLink.x) +
                                                        "," + std::to_string(onLink.y)});
    EXPECT_EQ(selection(), (std::pair<std::uint32_t, std::uint32_t>{0, 5}));
    // The handler is switched only for the duration of the simulated click. Were it not set back,
    // the next left click on an annotation would be treated as a right click.
    EXPECT_EQ(wnd.m_annotationHandler, CViewerTechWnd::Handler::LeftClick);

    // A double-click on a highlight selects the highlight, not the word.
    wnd.AddAnnotation(0, 4, 0, 0x00FFFF, 17, 30, 0);
    listener.events.clear();
    input.doubleClick(display, middleOf(19));
    EXPECT_EQ(listener.events, std::vector<std::string>{"double 4"});
    EXPECT_EQ(selection(), (std::pair<std::uint32_t, std::uint32_t>{17, 30}));
}

TEST_F(ViewerTechWndTest, PagingZoomAndLocations) {
    // Created first so that it is in place to record the message box opened at the end of the
    // test.
    ui::TestDriver driver;
    auto context = std::make_shared<Context>();
    wnd.SetContext(context);
    std::string text;
    // Each page is 99 characters plus a form feed, or a newline on the last, which makes 100 and
    // matches the offsets in the page list.
    for (int page = 0; page < 10; ++page) text += words(100).substr(0, 99) + (page < 9 ? "\f" : "\n");
    view("ten.txt", text, pageList(10));
    int count = 0;
    wnd.GetPageCount(count);
    ASSERT_EQ(count, 10);

    wnd.onScrollRangeMin(0);
    wnd.onScrollRangeMax(1000);
    wnd.GoToPage(3);
    // The same span moved up by 100. Page 3 of 10 lies two tenths of the way in, and the scroll is
    // 200 in both cases: the span counts, and the minimum is not added.
    wnd.onScrollRangeMin(100);
    wnd.onScrollRangeMax(1100);
    wnd.GoToPage(3);
    EXPECT_EQ(wnd.scrolls, (std::vector<int>{200, 200}));
    int page = 0;
    wnd.GetCurrentPage(page);
    EXPECT_EQ(page, 3);
    EXPECT_EQ(thrown([&] { wnd.GoToPage(0); }), (std::pair<std::string, std::string>{"", "Enter a number between 1 and 10."}));

    // Set directly to reach the last page without moving the viewer; the same trick puts the
    // window on page 1 below.
    wnd.m_nCurrentPage = 10;
    EXPECT_EQ(thrown([&] { wnd.NextPage(); }).first, "There are no more pages to view.");
    wnd.m_nCurrentPage = 1;
    EXPECT_EQ(thrown([&] { wnd.PrevPage(); }),
              (std::pair<std::string, std::string>{"Cannot move to previous page, current page is 1.", "PrevPage()"}));

    // The viewer's page answer drives the current page; 0 reports page 1 once.
    context->pages.clear();
    // Starts on a page other than 1, so that the answer 0 leads to a change that has to be
    // reported. The second OnViewChanged finds the page unchanged and stays silent.
    wnd.m_nCurrentPage = 4;
    wnd.pageAnswer = 0;
    wnd.OnViewChanged();
    wnd.OnViewChanged();
    EXPECT_EQ(context->pages, std::vector<int>{1});
    wnd.pageAnswer = 7;
    wnd.OnViewChanged();
    EXPECT_EQ(context->pages, (std::vector<int>{1, 7}));

    wnd.options.clear();
    wnd.FitToWidth();
    wnd.FitToHeight();
    wnd.ActualSize();
    // The three fits are one option with different values: 4 for the width, 2 for the height, 1
    // for actual size.
    EXPECT_EQ(wnd.options, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{337886, 4}, {337886, 2}, {337886, 1}}));

    wnd.Zoom(1.257f);
    float zoom = 0;
    wnd.GetZoom(zoom);
    // Rounding 1.257 to the nearest hundredth would give 1.26, so the requested factor comes back
    // lowered.
    EXPECT_FLOAT_EQ(zoom, 1.25f);

    // Locations: an image location does nothing, one past the end is refused.
    class Image : public IImageLocation {
    public:
        void GetRect(long&, long&, long&, long&) const override {}
        int GetPageIndex() const override { return 0; }
    };
    EXPECT_EQ(thrown([&] { wnd.ScrollTo(std::make_shared<Image>()); }).first, "none");
    // The start is inside the document but the end is past its 1,000 characters, which is enough
    // for the whole location to be refused.
    EXPECT_EQ(thrown([&] { wnd.ScrollTo(std::make_shared<Location>(10, 5000)); }).first,
              "Invalid location information.");
    EXPECT_EQ(thrown([&] { wnd.ScrollTo(std::make_shared<Location>(510, 520)); }).first, "none");
    EXPECT_EQ(selection(), (std::pair<std::uint32_t, std::uint32_t>{510, 520}));

    // The rejected and refused operations with their texts.
    EXPECT_EQ(thrown([&] { wnd.CopyOCRSelectionToClipboard(0, 0); }).second,
              "CViewerTechWnd::CopyOCRSelectionToClipboard()");
    EXPECT_EQ(thrown([&] { wnd.CopyFullDocumentOCRToClipboard(); }),
              (std::pair<std::string, std::string>{"This method should not be called for a native document types.",
                                                   "CViewerTechWnd::CopyOCRSelectionToClipboard()"}));
    EXPECT_EQ(thrown([&] { wnd.GetReportItems(0); }).second, "GetReportItems()");

    // An annotation that is not there: the message, through the test driver.
    wnd.ScrollToAnnotation(42);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    // rfind with position 0 tests for a prefix, so the rest of the message may vary.
    EXPECT_EQ(driver.messageBoxes()[0].text.rfind("The annotation you are seeking cannot be displayed.", 0), 0u);
}

TEST_F(ViewerTechWndTest, TextAroundOffsets) {
    const std::string text = "the quick brown fox can't. see [Exhibit 4] end can't.";
    view("text.txt", text);
    // Offset 16 is the start of "fox". The two words before it come with the spaces on both sides.
    EXPECT_EQ(wnd.GetWordsBefore(16, 2), " quick brown ");
    // The count is in addition to the word at the offset: from "quick", one more word gives "quick
    // brown".
    EXPECT_EQ(wnd.GetWordsAfter(4, 1), "quick brown");
    // Runs into the start of the document. What there is comes back, with a leading space that the
    // document itself does not have.
    EXPECT_EQ(wnd.GetWordsBefore(2, 1), " th");
    // The viewer's word "can" is extended over the apostrophe. The full stop is dropped here, but
    // kept in the next check, where the same word ends the document.
    EXPECT_EQ(wnd.GetRealWord(20, "can"), "can't");
    EXPECT_EQ(wnd.GetRealWord(text.size() - 6, "can"), "can't.");
    std::string word;
    // The end is exclusive: "see" is at 27 to 29.
    EXPECT_EQ(wnd.GetRealWordEnd(27, word), 30u);
    EXPECT_EQ(word, "see");
    EXPECT_EQ(wnd.GetText(4, 9), "quick");

    // The plain copy puts the selected text on the clipboard.
    wnd.SelectRange(4, 15);
    wnd.CopySelectionToClipboard();
    EXPECT_EQ(plat::clip::provider().text(), "quick brown");
}

TEST_F(ViewerTechWndTest, TheViewerFillsTheWindowAndTakesItsFocus) {
    wnd.moveWindow(gfx::Rect{0, 0, 500, 400});
    const gfx::Rect client = wnd.clientRect();
    const gfx::Rect inner = wnd.GetViewer()->window().windowRect();
    EXPECT_EQ(inner.width(), client.width());
    EXPECT_EQ(inner.height(), client.height());
    // The focus goes to the parent first, so that the window really has to receive it and hand it
    // on to the viewer.
    parent.setFocus();
    wnd.setFocus();
    ui::processEvents();
    EXPECT_TRUE(wnd.GetViewer()->window().hasFocus());
}

TEST_F(ViewerTechWndTest, SegmentsAtBothEndsAndOfAPicture) {
    view("lines.txt", "first line\nsecond line\nthird line\n");
    // Offset 3 is in the first line, which has nothing before it, so that line itself is returned.
    // The last line does the same for GetSegmentAfter at offset 25.
    EXPECT_EQ(wnd.GetSegmentBefore(3, 1), "first line");
    EXPECT_EQ(wnd.GetSegmentAfter(3, 1), "second line");
    // The count picks the segment that many steps away; the one in between is not included.
    EXPECT_EQ(wnd.GetSegmentAfter(3, 2), "third line");
    EXPECT_EQ(wnd.GetSegmentAfter(25, 1), "third line");
    EXPECT_EQ(wnd.GetSegmentBefore(25, 1), "second line");
    // The second line covers 11 to 21. The text up to 17 leaves out the space at 17, and the text
    // from 18 on stops before the line break.
    EXPECT_EQ(wnd.GetTextToSegmentStart(17), "second");
    EXPECT_EQ(wnd.GetTextToSegmentEnd(18), "line");
    wnd.CloseFile();

    // A picture has no text: both segment texts are empty.
    gfx::Image picture(40, 30);
    picture.fill(gfx::rgb(10, 200, 10));
    const auto path = testsupport::makeTempDir("png") / "picture.png";
    ASSERT_TRUE(picture.savePng(path.string()));
    // Loaded without the view helper, because that would write its own file, and the picture is
    // already on disk.
    wnd.ViewFile(path.string());
    wnd.WaitUntilDocumentLoaded();
    EXPECT_EQ(wnd.m_nFileClass, 14);
    EXPECT_EQ(wnd.GetTextToSegmentStart(0), "");
    EXPECT_EQ(wnd.GetTextToSegmentEnd(0), "");
}

TEST_F(ViewerTechWndTest, PageSizesAndPictures) {
    std::string text;
    for (int page = 0; page < 6; ++page) text += "page " + std::to_string(page + 1) + (page < 5 ? "\f" : "\n");
    view("six.txt", text);
    std::size_t mark = logMark();
    // Twips are 1/1440 of an inch, so this is 8.5 by 11 inches. At the 96 dots per inch used
    // below, that makes 816 by 1056 pixels.
    EXPECT_EQ(wnd.GetPageSizeTwips(0), (gfx::Size{12240, 15840}));
    EXPECT_NE(logSince(mark).find("VT Page Dimensions - Page 0 (12240 x 15840)"), std::string::npos);
    mark = logMark();
    EXPECT_EQ(wnd.GetPageSizeTwips(0), (gfx::Size{12240, 15840}));
    // The second request for the same page gives the size without logging it again, so the size is
    // kept after the first.
    EXPECT_EQ(logSince(mark).find("VT Page Dimensions"), std::string::npos);

    // Page numbers start at 0 here, so 5 is the last of the six pages.
    auto image = wnd.DrawPageToBitmap(5, 96);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 816);
    EXPECT_EQ(image->height(), 1056);
    // A point near the bottom right corner, far from the short line of text, shows that the page
    // background is painted white.
    EXPECT_EQ(image->pixel(700, 1000), gfx::rgb(255, 255, 255));
    image = wnd.DrawPageToBitmap(2, 96);
    ASSERT_TRUE(image);
    EXPECT_EQ(wnd.drawn, (std::vector<int>{5, 2}));
    // Still 5 after page 2 was drawn, so this member does not simply hold the latest page.
    EXPECT_EQ(wnd.m_nLastDrawnPage, 5);
    // Stays set between drawings until the file is closed.
    EXPECT_TRUE(wnd.m_bDrawing);
    EXPECT_FALSE(wnd.DrawPageToBitmap(-1, 96));
    wnd.CloseFile();
    EXPECT_FALSE(wnd.m_bDrawing);
}

TEST_F(ViewerTechWndTest, AMissingConverterNamesThePackageInTheDetails) {
    auto setOfficeProgram = [](const std::string& path) {
        plat::reg::Key key;
        ASSERT_EQ(plat::reg::Key::root(plat::reg::Hive::CurrentUser)
                      .create("Software\\Tessaly\\Orvik Tessaly\\Settings\\DocumentView", plat::reg::kAllAccess, key),
                  plat::reg::kSuccess);
        // The path is written to the registry first and the settings are read back from there, so
        // the running layer gets the value the same way as at a start.
        key.setString("OfficeProgram", path);
        dv::Settings settings = dv::settingsFromRegistry();
        settings.scratchRoot = "started";  // the layer is started: only the settings change
        ASSERT_TRUE(dv::init(settings));
    };
    // The new folder is empty, so the named program does not exist.
    setOfficeProgram((testsupport::makeTempDir("no-office") / "soffice").string());
    try {
        wnd.ViewFile(write("letter.rtf", "{\\rtf1\\ansi A letter that needs converting.\\par}"));
        ADD_FAILURE() << "no exception";
    } catch (CVXException* e) {
        EXPECT_EQ(e->GetType(), 2);
        EXPECT_EQ(e->GetError(), GetViewerTechErrorText(dv::kModuleMissing));
        EXPECT_EQ(e->GetDetails(), "Converting this kind of document needs LibreOffice; install libreoffice-writer-nogui.");
        e->Delete();
    }
    // Registry and layer settings outlive this test's window, so later tests would otherwise keep
    // looking for the missing program.
    setOfficeProgram("");
}

// The layout program itself, under the memory cap its settings give, lays out a short document
// and runs out of memory on one that needs more (200,000 paragraphs; 100,000 lay out under the
// same 256 MB): it ends with its own code for that, and the view says "Error: Out of Memory" with
// the program's reason, not that the file is invalid. No cap holds in an AddressSanitizer build.
TEST_F(ViewerTechWndTest, ADocumentBeyondTheLayoutsMemoryCapIsShownAsOutOfMemory) {
    if (testsupport::kBuiltWithAddressSanitizer)
        GTEST_SKIP() << "no process of an AddressSanitizer build can cap its address space";
    // Returns the result and asserts nothing itself, so that the caller can stop the test if the
    // cap was not accepted.
    const auto capMegabytes = [](int megabytes) {
        dv::Settings settings = dv::settingsFromRegistry();
        settings.scratchRoot = "started";  // the layer is started: only the settings change
        settings.layoutMemoryMegabytes = megabytes;
        return dv::init(settings);
    };
    ASSERT_TRUE(capMegabytes(256));
    std::string html = "<html><body>";
    const auto paragraphs = [&html](int from, int to) {
        // Appends to the shared string, which never gets its closing tags; they are added to a
        // copy. The long document can therefore go on from paragraph 100 where the short one
        // stopped.
        for (int i = from; i < to; ++i) html += "<p>Line " + std::to_string(i) + " of the office staff's affairs.</p>";
    };
    paragraphs(0, 100);
    // Shows that the cap alone does not stop a small document from loading.
    EXPECT_EQ(thrown([&] { view("short.html", html + "</body></html>"); }).first, "none");
    wnd.CloseFile();
    paragraphs(100, 200000);
    const auto [error, details] = thrown([&] { wnd.ViewFile(write("long.html", html + "</body></html>")); });
    // The default cap is put back before the results are compared, so a mismatch does not leave
    // later tests with the small one.
    ASSERT_TRUE(capMegabytes(dv::Settings().layoutMemoryMegabytes));
    EXPECT_EQ(error, "Error: Out of Memory");
    EXPECT_EQ(details,
              "The document is too large to show: the layout needs more than the 256 MB of memory it may take.");
}

TEST_F(ViewerTechWndTest, SpreadsheetPagesGoToTheirPageListStart) {
    if (dv::findOfficeProgram(dv::Settings()).empty())
        GTEST_SKIP() << "LibreOffice is not installed: install libreoffice-calc-nogui";
    // The first page starts at 5 and not at 0, so a jump to 5 can only have come from this list.
    const std::string pages = write("sheet-pages.xml",
                                    "<pageml><page ordinal=\"1\" name=\"1\"><body><run startoffset=\"5\" "
                                    "endoffset=\"6\"/></body></page><page ordinal=\"2\" name=\"2\"><body><run "
                                    "startoffset=\"7\" endoffset=\"8\"/></body></page></pageml>");
    wnd.ViewFileWithPageInfo(makeXlsx(testsupport::makeTempDir("sheet") / "sheet.xlsx"), pages);
    wnd.WaitUntilDocumentLoaded();
    ASSERT_EQ(wnd.m_nFileClass, 3);
    // Going to page 1 is then a real change of page.
    wnd.m_nCurrentPage = 2;
    // Each page is shown at its page-list start (the first page too), not scrolled to.
    wnd.GoToPage(1);
    EXPECT_EQ(wnd.m_nCurrentPage, 1);
    wnd.GoToPage(2);
    EXPECT_EQ(wnd.m_nCurrentPage, 2);
    EXPECT_EQ(wnd.goTos, (std::vector<std::pair<int, std::uint32_t>>{{dv::kGoToShow, 5}, {dv::kGoToShow, 7}}));
    EXPECT_TRUE(wnd.scrolls.empty());
}

TEST_F(ViewerTechWndTest, WordProcessingPagesGoToTheTopAndByPosition) {
    if (dv::findOfficeProgram(dv::Settings()).empty())
        GTEST_SKIP() << "LibreOffice is not installed: install libreoffice-writer-nogui";
    view("two.rtf", "{\\rtf1\\ansi First page text.\\page Second page text.\\par}", pageList(2));
    ASSERT_EQ(wnd.m_nFileClass, 1);
    wnd.onScrollRangeMin(0);
    wnd.onScrollRangeMax(2000);
    wnd.GoToPage(2);
    wnd.GoToPage(1);
    // Page 2 of 2 is half of the range of 2000. Page 1 is reached by the scroll kind for the top,
    // recorded as a negative number, and not by a position of 0.
    EXPECT_EQ(wnd.scrolls, (std::vector<int>{1000, -dv::kScrollTop}));
    int page = 0;
    wnd.GetCurrentPage(page);
    EXPECT_EQ(page, 1);
}

namespace {

// Word information that fails every question with the kit's exception.
class FailingWordInfo : public IViewerTechWordInfo {
public:
    void GetText(std::uint32_t, std::uint32_t, std::string&, int, bool, bool) override { fail(); }
    void GetWord(std::uint32_t, std::string&) override { fail(); }
    void GetWord(std::uint32_t, std::uint32_t, std::string&) override { fail(); }
    void GetWord(std::uint32_t, const std::string&, std::string&) override { fail(); }

private:
    // One throw serves all four overloads. The text "no words here" is what the test later looks
    // for in the log.
    [[noreturn]] static void fail() { ThrowVXExceptionFn(1, "no words here", "", "test", 1, false); }
};

// Word information that answers from a fixed text.
class FixedWordInfo : public IViewerTechWordInfo {
public:
    void GetText(std::uint32_t, std::uint32_t, std::string& text, int, bool, bool) override { text = "from the words"; }
    void GetWord(std::uint32_t, std::string& word) override { word = "Quick"; }
    void GetWord(std::uint32_t, std::uint32_t, std::string& word) override { word = "Quick"; }
    // The exclamation mark and the capital letter differ from the document's own "quick", so a
    // test can see which source and which overload answered.
    void GetWord(std::uint32_t, const std::string&, std::string& word) override { word = "Quick!"; }
};

}  // namespace

TEST_F(ViewerTechWndTest, WordInformationAnswersFirstAndItsFailuresFallBackToTheViewer) {
    view("info.txt", "the quick brown fox\n");
    FixedWordInfo fixed;
    // The window holds a plain pointer to a local object, so it is set back to null before the
    // test ends.
    wnd.m_pWordInfo = &fixed;
    EXPECT_EQ(wnd.GetTextRuntime(4, 9), "from the words");
    EXPECT_EQ(wnd.GetRealWord(4, "quick"), "Quick!");
    std::string word;
    // The word starts at 4 and "Quick" has five letters, so the end is 9.
    EXPECT_EQ(wnd.GetRealWordEnd(4, word), 9u);

    FailingWordInfo failing;
    wnd.m_pWordInfo = &failing;
    const std::size_t mark = logMark();
    // The failure does not reach the caller: the viewer's own text is returned and the error only
    // goes to the log.
    EXPECT_EQ(wnd.GetTextRuntime(4, 9), "quick");
    EXPECT_EQ(wnd.GetRealWord(4, "quick"), "quick");
    const std::string log = logSince(mark);
    EXPECT_NE(log.find("Error caught in GetRealWord. (no words here)"), std::string::npos);
    EXPECT_NE(log.find("Error in getting real word from Viewer Technology document: no words here"), std::string::npos);
    wnd.m_pWordInfo = nullptr;

    // Every listener hears a notification, in list order.
    std::vector<std::string> order;
    class Named : public IViewerTechListener {
    public:
        Named(std::vector<std::string>& order, std::string name) : m_order(order), m_name(std::move(name)) {}
        void OnSelectionMade(std::uint32_t, std::uint32_t) override { m_order.push_back(m_name); }

    private:
        std::vector<std::string>& m_order;
        std::string m_name;
    };
    Named first(order, "first"), second(order, "second");
    wnd.m_listeners = {&first, &second};
    wnd.OnSelectionMade(1, 2);
    // The fixture's listener is put back before the two local ones go out of scope.
    wnd.m_listeners = {&listener};
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ViewerTechWndTest, AnEndThatMapsToNothingOrFailsToMap) {
    // An end at offset 0: a finite end every offset lies below, not known.
    wnd.endAnswer = std::pair<std::uint32_t, std::uint32_t>{dv::kOk, 0};
    view("empty-end.txt", "some text\n");
    // The mapped 0 is replaced by 2 to the power of 28, less 1, so no offset of this short text
    // counts as lying past the end.
    EXPECT_EQ(wnd.m_nDocumentEnd, 268435455u);
    EXPECT_FALSE(wnd.m_bDocumentEndKnown);
    EXPECT_EQ(wnd.loaded, 1);
    wnd.CloseFile();

    // A mapping that fails: the warn line, the end from the loading progress kept.
    wnd.endAnswer = std::pair<std::uint32_t, std::uint32_t>{dv::kBadParameter, 0};
    const std::size_t mark = logMark();
    view("unmapped.txt", "other text\n");
    EXPECT_NE(logSince(mark).find("Viewer Tech window unable to translate internal map position to raw position data "
                                  "in file loading complete handler."),
              std::string::npos);
    // "other text" and its newline are 11 characters, so the progress value is the offset of the
    // last one, the same figure a working mapping would have given.
    EXPECT_EQ(wnd.m_nDocumentEnd, 10u);
    // The count runs over both documents, as it is not reset: a failed mapping still lets the load
    // complete.
    EXPECT_EQ(wnd.loaded, 2);
}
