/*
 * Checks the link renderer in three stages: the segments and hits it works out, the pixels it
 * draws for one row, and a whole view that draws its rows through it. The base fixture writes a
 * transcript and a link file, opens a session and builds the renderer in that order, because the
 * links are read just once. One set of edge-case links on page index 3 and its neighbours serves
 * most tests, so a change to it shifts the expected values of several. The renderer keeps a plain
 * pointer to the session's document, so each fixture drops its renderers before it closes the
 * sessions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/xml/DtdFolder.h"
#include "display/TXOptions.h"
#include "display/TranscriptUI.h"
#include "display/links/TxExhibitLinkRenderer.h"
#include "display/links/tests/BundleLinks.h"
#include "display/tests/TestTranscript.h"
#include "foundation/events/EventConsumer.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/frame/OpenPaneItemEvent.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace gfx = plat::gfx;

namespace {

using Segment = CTxExhibitLinkRenderer::Segment;

// Names the link file and is the content id given to the renderers; the two must agree for the
// links to be found.
const std::string kTranscriptId = "c3333333-0000-4000-8000-000000000003";

// A line of 40 'x' with blanks at the given columns.
std::string Xs(std::vector<int> blanks = {}) {
    // Blank columns count from 0 and must stay below 40, as the index is not checked.
    std::string text(40, 'x');
    for (int column : blanks) text[static_cast<std::size_t>(column)] = ' ';
    return text;
}

// Five pages of 25 lines ("Page p line n"); page index 3 holds the lines the edge cases need,
// and page index 4 numbers its lines 0 to 24, so that its line 25 is not found.
std::vector<TestPage> EdgePages() {
    std::vector<TestPage> pages = TestPages(5, 25);
    auto set = [&](int line, std::string text) {
        pages[3].lines[static_cast<std::size_t>(line - 1)].text = text;
    };
    set(5, Xs());
    set(6, Xs({10}));
    set(7, Xs({18, 19}));
    for (int line : {8, 9, 10, 11, 18}) set(line, Xs());
    set(14, "xxxxx   ");
    set(16, "xxxxx   ");
    for (int n = 0; n < 25; ++n) pages[4].lines[static_cast<std::size_t>(n)] = {n, "   xxxxxxxx", ""};
    return pages;
}

// Each entry reads start page, line and position, end page, line and position, then the exhibit.
// The order matters: the first matching link wins a hit test, and one test expects link D at index
// 3.
std::vector<BundleLinkSpec> EdgeLinks() {
    return {
        {3, 5, 10, 3, 5, 20, "A"},    {3, 6, 10, 3, 6, 20, "B"},  // a blank at the start column
        {3, 7, 10, 3, 7, 20, "C"},                                // blanks before the end column
        {1, 24, 5, 3, 3, 8, "D"},    // over two page breaks, a whole page between
        {3, 8, 10, 3, 8, 20, "E1"},  // touching
        {3, 8, 20, 3, 8, 30, "E2"},   {3, 9, 10, 3, 9, 30, "F1"},    // overlapping, the first ends first
        {3, 9, 20, 3, 9, 40, "F2"},   {3, 10, 10, 3, 10, 40, "G1"},  // overlapping, the second ends first
        {3, 10, 20, 3, 10, 30, "G2"}, {3, 11, 20, 3, 11, 10, "H"},   // reversed on one line
        {3, 13, 0, 3, 12, 0, "I"},                                   // reversed over two lines
        {3, 14, 0, 3, 15, 0, "J"},                                   // to the end of line 14
        {3, 16, 0, 3, 16, 8, "K"},                                   // trailing blanks inside the link
        {4, 25, 1, 4, 25, 9, "L"},                                   // a line number the page lacks
        {3, 18, 0, 3, 18, 30, ""},                                   // no exhibit
        {3, 18, 5, 3, 18, 10, "N"},
    };
}

// Base of all fixtures here. The tests that build their own views use its sessions and folders but
// leave its document and renderer empty.
class LinkRendererTest : public ::testing::Test {
protected:
    // The DTD folder and the application data folder are set before a test writes or reads a
    // bundle.
    void SetUp() override {
        plat::ui::ensureApplication();
        SetDtdFolder(LINKS_TEST_DTD_DIR);
        const auto appData = testsupport::makeTempDir("appdata");
        testsupport::writeFile(appData / "BlankLogo.gif", "GIF89a-blank");
        CBundleManager::GetInstance()->SetApplicationDataFolder(appData.string());
    }
    // The renderer does not own its document, so it goes before the sessions that hold it.
    // Destroying the bundle manager and emptying the DTD folder keep one test's bundle from
    // reaching the next.
    void TearDown() override {
        renderer.reset();
        sessions.CloseAllSessions();
        CBundleManager::DestroyInstance();
        SetDtdFolder("");
        CThemeManager::DestroyThemeMgr(false);
    }
    // Writes the transcript and, unless null, its link file; builds a renderer over them.
    void Open(const std::vector<TestPage>& pages, const std::vector<BundleLinkSpec>* links) {
        CTXAuxData aux;
        const std::string path = WriteTestTranscriptPages("links.ptx", pages, aux);
        ASSERT_FALSE(path.empty());
        if (links != nullptr) {
            ASSERT_FALSE(WriteBundleLinks(kTranscriptId, *links).empty());
        }
        // The link file has to be written by now: BuildLinks reads the links once, so a file
        // written after it would not show in this renderer.
        document = sessions.OpenSession(path.c_str(), "");
        ASSERT_NE(document, nullptr);
        renderer = std::make_unique<CTxExhibitLinkRenderer>(document, CContentId(0, kTranscriptId));
        // False is the fixed result of BuildLinks and says nothing about success; the tests look
        // at the links themselves.
        EXPECT_FALSE(renderer->BuildLinks());
    }
    void OpenEdgeCases() {
        const std::vector<BundleLinkSpec> links = EdgeLinks();
        Open(EdgePages(), &links);
    }

    CTXSessionMgr sessions;
    CTXFile* document = nullptr;
    std::unique_ptr<CTxExhibitLinkRenderer> renderer;
};

// For a line that a link touches, the pieces run from column 0 to 255 without a gap, whatever the
// length of its text. A line that no link touches has no pieces at all.
TEST_F(LinkRendererTest, PartitionsTheLinesThatLinksTouch) {
    OpenEdgeCases();
    const std::vector<Segment> none;
    const std::vector<Segment> wholeLine{{0, 255, 1}};
    struct Case {
        const char* what;
        int page;
        int line;
        bool covered;
        std::vector<Segment> segments;
    };
    const Case cases[] = {
        {"one line", 3, 5, true, {{0, 10, 0}, {10, 20, 1}, {20, 255, 0}}},
        {"blank at the start", 3, 6, true, {{0, 11, 0}, {11, 20, 1}, {20, 255, 0}}},
        {"blanks before the end", 3, 7, true, {{0, 10, 0}, {10, 18, 1}, {18, 255, 0}}},
        {"before the start line", 1, 23, false, none},
        {"start line to its end", 1, 24, true, {{0, 5, 0}, {5, 255, 1}}},
        {"rest of the start page", 1, 25, true, wholeLine},
        {"page between, line 2", 2, 2, true, wholeLine},
        {"page between, line 10", 2, 10, true, wholeLine},
        {"end line up to the end", 3, 3, true, {{0, 8, 1}, {8, 255, 0}}},
        {"after the end line", 3, 4, false, none},
        {"touching", 3, 8, true, {{0, 10, 0}, {10, 20, 1}, {20, 30, 1}, {30, 255, 0}}},
        {"overlapping, first ends first", 3, 9, true, {{0, 10, 0}, {10, 30, 1}, {30, 255, 0}}},
        {"overlapping, second ends first", 3, 10, true, {{0, 10, 0}, {10, 30, 1}, {30, 255, 0}}},
        {"reversed on its line", 3, 11, true, {{0, 255, 0}}},
        {"reversed over lines, start", 3, 12, false, none},
        {"reversed over lines, end", 3, 13, false, none},
        {"to the end of the line keeps trailing blanks", 3, 14, true, {{0, 252, 1}, {252, 255, 0}}},
        {"ends at position 0", 3, 15, true, {{0, 255, 0}}},
        {"trailing blanks inside", 3, 16, true, {{0, 5, 1}, {5, 255, 0}}},
        {"line not found stays untrimmed", 4, 25, true, {{0, 1, 0}, {1, 9, 1}, {9, 255, 0}}},
        {"a link inside another ends the piece", 3, 18, true, {{0, 10, 1}, {10, 255, 0}}},
        {"page without links", 0, 1, false, none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.covered, renderer->LineHasLink(c.page, c.line)) << c.what;
        EXPECT_EQ(c.segments, renderer->GetSegments(c.page, c.line)) << c.what;
    }
    // One record is kept for each link in the file, in file order, including the link without an
    // exhibit and the reversed ones. The points stay as written.
    ASSERT_EQ(EdgeLinks().size(), renderer->GetLinks().size());
    const CExhibitLinkData& fourth = renderer->GetLinks()[3];
    EXPECT_EQ(CTranscriptPoint(1, 24, 5), fourth.m_start);
    EXPECT_EQ(CTranscriptPoint(3, 3, 8), fourth.m_end);
    EXPECT_EQ("D", fourth.m_strExhibitId);
    EXPECT_EQ(1, fourth.m_bEnabled);
}

TEST_F(LinkRendererTest, HitTestFindsTheFirstLinkWithAnExhibit) {
    OpenEdgeCases();
    struct Case {
        CTranscriptPoint point;
        const char* exhibit;  // "" for none
    };
    // Both ends of a link count as hits, unlike the drawn pieces, whose end column is left out:
    // position 20 still finds A although column 20 is drawn as plain text, and 21 finds nothing.
    // At 3, 18, 7 the link without an exhibit comes first and holds the point, but it is passed
    // over and N is found.
    const Case cases[] = {
        {{3, 5, 10}, "A"},  {{3, 5, 20}, "A"},  {{3, 5, 21}, ""},
        {{3, 5, 9}, ""},    {{2, 17, 40}, "D"},  // on the page between
        {{3, 8, 20}, "E1"},                      // the touching point: the first link
        {{3, 11, 15}, "H"},                      // a reversed link is ordered for the test
        {{3, 18, 7}, "N"},  {{3, 18, 20}, ""},   // the link without exhibit never takes a click
    };
    for (const Case& c : cases) {
        // The starting values are wrong on purpose: a miss must empty the id and set the type to
        // 0, not leave what the caller had. The null range shows that the range is optional.
        std::string id = "stale";
        int type = 7;
        EXPECT_EQ(*c.exhibit != 0, renderer->HitTest(c.point, id, type, true, nullptr)) << c.point.GetValue();
        EXPECT_EQ(c.exhibit, id) << c.point.GetValue();
        EXPECT_EQ(0, type);
    }
    std::string id;
    int type = 0;
    CTranscriptRange range;
    ASSERT_TRUE(renderer->HitTest({3, 13, 0}, id, type, false, &range));
    EXPECT_EQ("I", id);
    EXPECT_EQ(CTranscriptPoint(3, 12, 0), range.GetStart());
    EXPECT_EQ(CTranscriptPoint(3, 13, 0), range.GetEnd());
}

// Records the open events as (content id, kind) and whether the wait cursor showed meanwhile.
class OpenRecorder : public CEventConsumer {
public:
    // Subscribing happens on construction, so a recorder must exist before the link is followed.
    OpenRecorder() { Subscribe(COpenPaneItemEvent::kCategory, COpenPaneItemEvent::kCode); }
    const char* GetRegistryName() override { return "OpenRecorder"; }
    void OnEvent(CKvoEvent* event) override {
        const auto* open = dynamic_cast<COpenPaneItemEvent*>(event);
        ASSERT_NE(open, nullptr);
        opened.push_back({open->m_contentId, open->m_nKind});
        // The cursor is sampled while the event is being handled, since it is expected to be back
        // to normal by the time FollowLink returns.
        waiting.push_back(plat::ui::isWaitCursorShown());
    }
    std::vector<std::pair<CContentId, int>> opened;
    std::vector<bool> waiting;
};

TEST_F(LinkRendererTest, FollowingALinkOpensItsExhibitUnderTheWaitCursor) {
    OpenEdgeCases();
    OpenRecorder recorder;
    EXPECT_TRUE(renderer->FollowLink({3, 9, 35}));
    EXPECT_FALSE(renderer->FollowLink({3, 5, 30}));
    // Only the link without an exhibit holds this point, so no event may be sent.
    EXPECT_FALSE(renderer->FollowLink({3, 18, 20}));
    const std::vector<std::pair<CContentId, int>> expected{{CContentId(0, "F2"), 1}};
    EXPECT_EQ(expected, recorder.opened);
    EXPECT_EQ(std::vector<bool>{true}, recorder.waiting);
    EXPECT_FALSE(plat::ui::isWaitCursorShown());
}

// With no link file written, the renderer must answer each query with nothing found and send no
// event.
TEST_F(LinkRendererTest, ATranscriptWithoutLinksHasNone) {
    Open(TestPages(3, 25), nullptr);
    EXPECT_TRUE(renderer->GetLinks().empty());
    EXPECT_FALSE(renderer->LineHasLink(0, 1));
    EXPECT_TRUE(renderer->GetSegments(0, 1).empty());
    std::string id;
    int type = 0;
    EXPECT_FALSE(renderer->HitTest({0, 1, 0}, id, type, false, nullptr));
    OpenRecorder recorder;
    EXPECT_FALSE(renderer->FollowLink({0, 1, 0}));
    EXPECT_TRUE(recorder.opened.empty());
}

// Drawing: a white picture, the normal font of the view, rows drawn at (kLeft, kTop).
class LinkDrawingTest : public LinkRendererTest {
protected:
    static constexpr int kLeft = 10;
    static constexpr int kTop = 4;

    void SetUp() override {
        LinkRendererTest::SetUp();
        // The picture must exist before the drawing context made over it, and the font must be
        // selected before its metrics are read, as the column positions come from them.
        image = gfx::Image(700, 40);
        image.fill(gfx::rgb(255, 255, 255));
        dc = std::make_unique<gfx::DC>(image);
        dc->selectFont(gfx::FontSpec{"Courier New", -12, 400});
        metrics = dc->textMetrics();
        // The last pixel row of the character cell, where the underline is expected.
        baseline = kTop + metrics.height - 1;
    }
    void TearDown() override {
        // The context draws into the image, so it is released first.
        dc.reset();
        LinkRendererTest::TearDown();
    }
    void Draw(const std::string& text, int firstColumn, int page, int line) {
        // The link font differs from the selected one in weight alone, 900 against 400, so the
        // link font path is taken while the columns can still be worked out from the normal font's
        // average width.
        renderer->DrawLineText(*dc, kLeft, kTop, text.data(), static_cast<int>(text.size()), firstColumn,
                               page, line, metrics, true, gfx::FontSpec{"Courier New", -12, 900});
    }
    // The left edge of a column of the row.
    int ColumnX(int column) const { return kLeft + column * metrics.aveCharWidth; }
    // Compares the exact colour, which suits the solid underline; glyph pixels are judged by the
    // looser IsBlue.
    bool IsLinkBlue(int x, int y) const { return image.pixel(x, y) == CTxExhibitLinkRenderer::kLinkColor; }
    bool IsWhite(int x, int y) const { return image.pixel(x, y) == gfx::rgb(255, 255, 255); }
    // Pixels in the columns [first, end) of the row above the underline that pass the test.
    template <typename Test>
    int CountInColumns(int first, int end, Test test) const {
        int count = 0;
        // Stops above the underline row, so that an underline alone cannot pass for blue text.
        for (int y = kTop; y < baseline; ++y)
            for (int x = ColumnX(first); x < ColumnX(end); ++x) count += test(image.pixel(x, y)) ? 1 : 0;
        return count;
    }

    gfx::Image image;
    std::unique_ptr<gfx::DC> dc;
    gfx::TextMetrics metrics;
    int baseline = 0;
};

// Limits in place of an exact match let glyph pixels that are not pure blue count: 90, 90, 255
// passes, while white and greys fail.
bool IsBlue(gfx::Color c) {
    return gfx::blueOf(c) > 128 && gfx::redOf(c) < 100 && gfx::greenOf(c) < 100;
}
// Equal parts below 128 take in black and dark greys, and leave out blue and the white ground.
bool IsDarkGrey(gfx::Color c) {
    return gfx::redOf(c) < 128 && gfx::redOf(c) == gfx::greenOf(c) && gfx::greenOf(c) == gfx::blueOf(c);
}

TEST_F(LinkDrawingTest, TouchingLinksAreUnderlinedApartInTheLinkColour) {
    OpenEdgeCases();
    dc->setTextColor(gfx::rgb(0, 0, 0));
    // Kept to show later that drawing with the link font leaves the context's own font selected.
    const gfx::FontSpec before = dc->font();
    Draw(Xs(), 0, 3, 8);
    // Unlinked text keeps the context's colour; linked text is blue.
    EXPECT_GT(CountInColumns(0, 10, IsDarkGrey), 0);
    EXPECT_EQ(0, CountInColumns(0, 10, IsBlue));
    EXPECT_EQ(0, CountInColumns(10, 30, IsDarkGrey));
    EXPECT_GT(CountInColumns(10, 20, IsBlue), 0);
    EXPECT_GT(CountInColumns(20, 30, IsBlue), 0);
    EXPECT_EQ(0, CountInColumns(30, 40, IsBlue));
    // The underline runs on the cell's last row, broken by two white pixels where the links meet.
    for (int x : {ColumnX(10), ColumnX(15), ColumnX(20) - 3, ColumnX(20), ColumnX(29)})
        EXPECT_TRUE(IsLinkBlue(x, baseline)) << x;
    // The first link's underline stops two pixels short of column 20, with its last blue pixel at
    // the left edge of column 20 less 3, and the second starts right at the edge. Without the gap,
    // two links would look like one.
    for (int x : {ColumnX(20) - 2, ColumnX(20) - 1, ColumnX(30), ColumnX(30) + 1, ColumnX(9)})
        EXPECT_FALSE(IsLinkBlue(x, baseline)) << x;
    // The context gets its colour and font back.
    EXPECT_EQ(gfx::rgb(0, 0, 0), dc->textColor());
    EXPECT_EQ(before, dc->font());
}

TEST_F(LinkDrawingTest, ARowStartingInsideALineTakesItsColumnsFromTheRowStart) {
    OpenEdgeCases();
    // Columns 15 to 24 of line 8: the end of the first link and the start of the second.
    Draw(Xs().substr(15, 10), 15, 3, 8);
    // Column 0 of the row is column 15 of the line, so the links, which meet at line column 20,
    // meet at row column 5.
    EXPECT_TRUE(IsLinkBlue(ColumnX(0), baseline));
    EXPECT_TRUE(IsLinkBlue(ColumnX(5) - 3, baseline));
    EXPECT_TRUE(IsWhite(ColumnX(5) - 2, baseline));
    EXPECT_TRUE(IsLinkBlue(ColumnX(5), baseline));
    // Here the second link is cut off by the end of the row and not by another link, so its
    // underline runs to the last pixel.
    EXPECT_TRUE(IsLinkBlue(ColumnX(10) - 1, baseline));
    EXPECT_EQ(0, CountInColumns(0, 10, IsDarkGrey));
}

TEST_F(LinkDrawingTest, ColumnsPastTheLineEndAreStillDrawn) {
    OpenEdgeCases();
    // A row of line 14 (linked to column 252) starting at column 250, 20 characters long.
    Draw(std::string(20, 'x'), 250, 3, 14);
    // Row columns 0 and 1 are line columns 250 and 251, the last linked ones.
    EXPECT_GT(CountInColumns(0, 2, IsBlue), 0);
    // Row column 5 is line column 255, where the segments end. The 15 characters from there on
    // belong to no segment and must still appear as plain text.
    EXPECT_GT(CountInColumns(5, 20, IsDarkGrey), 0);
}

TEST_F(LinkDrawingTest, ALineWithoutLinksDrawsAsPlainText) {
    OpenEdgeCases();
    Draw("Page 4 line 20", 0, 3, 20);
    gfx::Image plain(700, 40);
    plain.fill(gfx::rgb(255, 255, 255));
    {
        gfx::DC other(plain);
        other.selectFont(gfx::FontSpec{"Courier New", -12, 400});
        other.textOut(kLeft, kTop, "Page 4 line 20");
    }
    // Every pixel is compared with a direct text output in the same font at the same place, which
    // would show a shifted glyph or a stray underline as well as a wrong colour.
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) differing += image.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(0, differing);
}

// A transcript view that draws its rows through a link renderer, as the viewer's view does:
// its bold font as link font, the link font not used.
class LinkedView : public CTranscriptUI {
public:
    using CTranscriptUI::CTranscriptUI;
    // A view without a renderer answers false for each line, so it can serve as the plain view to
    // compare with.
    bool LineHasLinks(int pageIndex, int lineNumber) override {
        return links != nullptr && links->LineHasLink(pageIndex, lineNumber);
    }
    // Needs a renderer, so it must be reached only for lines where LineHasLinks gave true.
    void DrawLinkedText(gfx::DC& dc, int x, int y, std::string_view text, int firstColumn, int, int pageIndex,
                        int lineNumber, const gfx::TextMetrics& metrics) override {
        // The false switches the link font off: the bold font is handed over but not used, and
        // links stand out by colour and underline alone.
        links->DrawLineText(dc, x, y, text.data(), static_cast<int>(text.size()), firstColumn, pageIndex,
                            lineNumber, metrics, false, GetBoldFont());
    }
    std::unique_ptr<CTxExhibitLinkRenderer> links;
};

class LinkedViewTest : public LinkRendererTest {
protected:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 420;

    void SetUp() override {
        LinkRendererTest::SetUp();
        ASSERT_TRUE(host.create(plat::ui::WindowKind::TopLevel, gfx::Rect{0, 0, kWidth, kHeight}, "Host"));
        host.show();
    }
    void TearDown() override {
        // The views own link renderers that point into session documents, so they go before the
        // base fixture closes the sessions.
        views.clear();
        LinkRendererTest::TearDown();
    }
    // A view over a new session of the transcript, with a link renderer when asked.
    LinkedView& MakeView(const std::string& path, bool withLinks) {
        // Views are held by pointer so that the returned reference stays valid when a later call
        // makes the vector grow; one test keeps two views at once.
        views.push_back(std::make_unique<LinkedView>(std::make_shared<CTXOptions>(), &sessions));
        LinkedView& view = *views.back();
        CTXFile* opened = sessions.OpenSession(path.c_str(), "");
        EXPECT_NE(opened, nullptr);
        // The links are in place before the view is created, so whatever it paints first can
        // already ask for them.
        if (withLinks) {
            view.links = std::make_unique<CTxExhibitLinkRenderer>(opened, CContentId(0, kTranscriptId));
            view.links->BuildLinks();
        }
        view.Create(&host, opened, "", gfx::Rect{}, 0, 0, 0x50300000);
        return view;
    }
    // Paints straight into an image through OnDraw, so that the result can be read back pixel by
    // pixel.
    static gfx::Image Paint(CTranscriptUI& view) {
        gfx::Image image(kWidth, kHeight);
        gfx::DC dc(image);
        view.OnDraw(dc, gfx::Rect{0, 0, kWidth, kHeight});
        return image;
    }
    static int CountLinkBlue(const gfx::Image& image, const gfx::Rect& area) {
        int count = 0;
        // The area is clipped to the image, so a row that lies partly or wholly outside it adds no
        // pixels from beyond the edge.
        for (int y = std::max(area.top, 0); y < std::min(area.bottom, image.height()); ++y)
            for (int x = std::max(area.left, 0); x < std::min(area.right, image.width()); ++x)
                count += IsBlue(image.pixel(x, y)) ? 1 : 0;
        return count;
    }

    plat::ui::Window host;
    std::vector<std::unique_ptr<LinkedView>> views;
};

TEST_F(LinkedViewTest, ATranscriptWithoutLinksPaintsAsWithoutTheRenderer) {
    CTXAuxData aux;
    const std::string path = WriteTestTranscriptPages("plain.ptx", TestPages(3, 25), aux);
    ASSERT_FALSE(path.empty());
    LinkedView& withRenderer = MakeView(path, true);
    // The same file is opened again, so the renderer is the one difference between the two
    // pictures.
    LinkedView& without = MakeView(path, false);
    ASSERT_TRUE(withRenderer.links->GetLinks().empty());
    const gfx::Image a = Paint(withRenderer);
    const gfx::Image b = Paint(without);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(0, differing);
    EXPECT_EQ(0, CountLinkBlue(a, gfx::Rect{0, 0, kWidth, kHeight}));
}

TEST_F(LinkedViewTest, LinkedRowsArePaintedInTheLinkColour) {
    CTXAuxData aux;
    const std::string path = WriteTestTranscriptPages("linked.ptx", TestPages(3, 25), aux);
    ASSERT_FALSE(path.empty());
    // Line 2 of the first page, and lines 6 to 7 of the first page (over a line break).
    const std::vector<BundleLinkSpec> links{{0, 2, 0, 0, 2, 6, "X1"}, {0, 6, 7, 0, 7, 4, "X2"}};
    // Must come before MakeView, whose renderer reads the link file once.
    ASSERT_FALSE(WriteBundleLinks(kTranscriptId, links).empty());
    LinkedView& view = MakeView(path, true);
    const gfx::Image image = Paint(view);
    // Keeps just the top and bottom of the line's rectangle and takes the full width, so blue
    // anywhere across the row is counted.
    auto row = [&](int line) {
        gfx::Rect rect;
        view.GetLineRect(0, line, rect, 0);
        return gfx::Rect{0, rect.top, kWidth, rect.bottom};
    };
    for (int line : {2, 6, 7}) EXPECT_GT(CountLinkBlue(image, row(line)), 0) << line;
    for (int line : {1, 3, 5, 8, 10}) EXPECT_EQ(0, CountLinkBlue(image, row(line))) << line;
}

}  // namespace
