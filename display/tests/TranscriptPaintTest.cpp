/*
 * Checks the transcript renderer by the pixels it draws and by the selection that mouse input
 * leaves behind. Tests write a small transcript, open it in a PaintView under a host window, and
 * then either draw into an image through OnDraw or let the window paint itself. Expected places
 * are computed from the renderer's own line height, character width and text edge, and ink is
 * mostly counted inside boxes rather than compared with stored pictures. The view shares the
 * fixture's options, so a changed option shows in the next Paint without opening the transcript
 * again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "devkit/tests/LoggerTestSupport.h"
#include "display/TXOptions.h"
#include "display/TranscriptUI.h"
#include "display/TxPaintRules.h"
#include "display/tests/TestTranscript.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/tests/PixelCount.h"
#include "platform/ui/Application.h"
#include "platform/ui/window/InputDriver.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// The renderer as the transcript view uses it: the draft label passes, and the hooks are
// recorded.
class PaintView : public CTranscriptUI {
public:
    using CTranscriptUI::CTranscriptUI;
    bool FilterDraftFlag(bool flag) override { return flag; }
    void OnVisiblePagesChanged() override { ++visibleChanges; }
    void ShowSignature(int index) override { shown.push_back(index); }
    bool IsSignatureShown(int) override { return !hideSignatures; }
    int GetSealedSignatureIndex() override { return sealIndex; }
    void OnSelectionEnd() override { ++selectionEnds; }
    void OnSelectionChanged(bool final) override { changes.push_back(final); }
    bool PaintMargin(gfx::DC& dc, const gfx::Rect& margin) override {
        // False leaves the margin to the renderer; true claims it as painted, so the fill must
        // cover all of it.
        if (!ownMargin) return false;
        dc.fillRect(margin, gfx::rgb(255, 255, 0));
        return true;
    }
    void OnPaintCorner(gfx::DC&, int x, int hOffset) override { corner = {x, hOffset}; }
    gfx::Image CreatePaintImage(int width, int height) override {
        // An empty image plays the part of a bitmap that could not be created and sends the
        // renderer down its direct painting path.
        return noImage ? gfx::Image() : CTranscriptUI::CreatePaintImage(width, height);
    }

    int visibleChanges = 0;
    std::vector<int> shown;
    bool hideSignatures = false;
    // The signature that carries the seal; a test sets -1 to have the picture drawn without one.
    int sealIndex = 0;
    int selectionEnds = 0;
    std::vector<bool> changes;
    bool noImage = false;
    bool ownMargin = false;
    std::pair<int, int> corner{-1, -1};

protected:
    void onPaint(gfx::DC& dc) override {
        // Noted before the base class paints, so the list holds the area each paint was asked for
        // and a test can tell which rows were repainted.
        painted.push_back(dc.clipBox());
        CTranscriptUI::onPaint(dc);
    }

public:
    std::vector<gfx::Rect> painted;
};

// Takes equal channels from 150 to 235, which leaves out white paper and black ink. Edge pixels of
// black text could fall in this range too, so the tests that count light grey use pages with empty
// lines.
bool IsLightGrey(gfx::Color c) {
    const int r = gfx::redOf(c);
    return r >= 150 && r <= 235 && r == gfx::greenOf(c) && r == gfx::blueOf(c);
}

// Red must lead both other channels by more than 40. White, black and greys fail because their
// channels are equal; a dark red such as (128, 0, 0) passes.
bool IsReddish(gfx::Color c) {
    return gfx::redOf(c) > gfx::greenOf(c) + 40 && gfx::redOf(c) > gfx::blueOf(c) + 40;
}

// Right and bottom are exclusive, so boxes that touch do not count a pixel twice.
int CountWhere(const gfx::Image& image, const gfx::Rect& area, bool (*test)(gfx::Color)) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) count += test(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// The darkest ink in the box, judged by red alone, which is enough for black and grey. A box
// without ink gives 255 on white paper, and so does an empty box.
int MinRed(const gfx::Image& image, const gfx::Rect& area) {
    int least = 255;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) least = std::min(least, gfx::redOf(image.pixel(x, y)));
    return least;
}

std::vector<TestLine> Lines(int count, const std::string& text) {
    std::vector<TestLine> lines;
    for (int n = 1; n <= count; ++n) lines.push_back({n, text, ""});
    return lines;
}

class TranscriptPaint : public ::testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 900;

    void SetUp() override {
        ui::ensureApplication();
        ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 640, 480}, "Host"));
        host.show();
    }
    void TearDown() override {
        view.reset();
        sessions.CloseAllSessions();
        CThemeManager::DestroyThemeMgr(false);
    }
    void Open(const std::vector<TestPage>& pages, CTXAuxData& aux) {
        // Counts on through all tests of the process, so each Open writes a file name of its own:
        // paint1.ptx, paint2.ptx and so on.
        static int serial = 0;
        const std::string path =
            WriteTestTranscriptPages("paint" + std::to_string(++serial) + ".ptx", pages, aux);
        ASSERT_FALSE(path.empty());
        view = std::make_unique<PaintView>(options, &sessions);
        CTXFile* document = sessions.OpenSession(path.c_str(), "");
        ASSERT_NE(document, nullptr);
        view->Create(&host, document, "", gfx::Rect{}, 0, 0, 0x50300000);
    }
    void Open(const std::vector<TestPage>& pages) {
        CTXAuxData aux;
        aux.m_strTxTitle = "Paint test";
        Open(pages, aux);
    }
    // Draws into a fresh image instead of the window, so the size is free: the default 900 rows
    // take in more than the 480-pixel-high host. The call also updates the renderer's visible
    // pages, as a paint of the window would.
    gfx::Image Paint(int width = kWidth, int height = kHeight) {
        gfx::Image image(width, height);
        gfx::DC dc(image);
        view->OnDraw(dc, gfx::Rect{0, 0, width, height});
        return image;
    }
    int H() const { return view->GetLineHeight(); }
    int W() const { return view->GetCharWidth(); }
    // The x of a text column and the box of `columns` characters of the row at y.
    int TextX(int column) const { return view->Layout().TextLeft() + 4 + W() * column; }
    gfx::Rect TextBox(int column, int columns, int y) const {
        return gfx::Rect{TextX(column), y, TextX(column + columns), y + H()};
    }
    // The box of a line number of `digits` digits at y, right-aligned half a column left of the text.
    gfx::Rect NumberBox(int digits, int y) const {
        const int right = view->Layout().TextLeft() - W() / 2;
        return gfx::Rect{right - digits * W(), y, right, y + H()};
    }

    ui::Window host;
    CTXSessionMgr sessions;
    std::shared_ptr<CTXOptions> options = std::make_shared<CTXOptions>();
    std::unique_ptr<PaintView> view;
};

// Page 1: a line, a line of two rows, a labelled line, a last line; page 2 without line
// numbers of its own.
std::vector<TestPage> MixedPages() {
    TestPage first;
    first.lines = {
        {1, "First line", ""}, {2, "Split\nSecond row", ""}, {3, "Labelled", "10:00:00"}, {4, "Last", ""}};
    TestPage second;
    second.flags = 2;
    second.lines = Lines(4, "Page two");
    return {first, second};
}

}  // namespace

TEST_F(TranscriptPaint, NumbersLabelsAndRowsStandWhereTheLayoutPutsThem) {
    Open(MixedPages());
    const int h = H();
    const gfx::Image image = Paint();
    // Page 1: rows at 0 (line 1), H and 2H (line 2), the label's own row at 3H, line 3 at 4H,
    // line 4 at 5H; page 2 starts after the 8-pixel gap.
    EXPECT_LT(MinRed(image, NumberBox(1, 0)), 80);
    EXPECT_GT(gfxtest::darkPixels(image, TextBox(0, 10, 2 * h)), 0);  // "Second row"
    // A continuation row carries no number. The threshold of 200 makes the check stricter, as it
    // also counts ink as pale as the grey numbers of page 2.
    EXPECT_EQ(gfxtest::darkPixels(image, NumberBox(1, 2 * h), 200), 0);
    EXPECT_GT(CountWhere(image, TextBox(0, 8, 3 * h), IsReddish), 0);  // the label in dark red
    EXPECT_EQ(gfxtest::darkPixels(image, NumberBox(1, 3 * h), 200), 0);
    EXPECT_LT(MinRed(image, NumberBox(1, 4 * h)), 80);
    EXPECT_EQ(CountWhere(image, TextBox(0, 8, 4 * h), IsReddish), 0);
    EXPECT_GT(gfxtest::darkPixels(image, TextBox(0, 8, 4 * h)), 0);

    // The numbers of page 2 are grey: ink, but nothing darker than the grey.
    const int page2 = 6 * h + 8;
    for (int row = 0; row < 4; ++row) {
        const gfx::Rect box = NumberBox(1, page2 + row * h);
        EXPECT_GT(gfxtest::darkPixels(image, box, 200), 0) << row;
        EXPECT_GE(MinRed(image, box), 100) << row;
        EXPECT_LT(MinRed(image, TextBox(0, 8, page2 + row * h)), 80) << row;  // its text stays black
    }
    // Both pages had a wholly visible line: told once.
    EXPECT_EQ(view->GetFirstVisiblePage(), 1);
    EXPECT_EQ(view->GetLastVisiblePage(), 2);
    const int told = view->visibleChanges;
    // A second paint with the same pages in view must not call the hook again.
    Paint();
    EXPECT_EQ(view->visibleChanges, told);
    // Three rows show page 1 alone, so the last visible page drops from 2 to 1 and the hook is
    // called one more time.
    Paint(kWidth, 3 * h);
    EXPECT_EQ(view->GetLastVisiblePage(), 1);
    EXPECT_EQ(view->visibleChanges, told + 1);
    // The corner hook gets the x left of the margin's page-number part.
    EXPECT_EQ(view->corner, (std::pair<int, int>{view->Layout().TextLeft() - W() * (1 + 3), 0}));
}

TEST_F(TranscriptPaint, MarginPaintedByTheHookStays) {
    Open(MixedPages());
    view->ownMargin = true;
    // The hook's fill has to come before the numbers are drawn, or it would cover them; it must
    // also end at the text edge, where the paper stays white.
    const gfx::Image image = Paint();
    EXPECT_EQ(image.pixel(2, 300), gfx::rgb(255, 255, 0));
    EXPECT_EQ(image.pixel(view->Layout().TextLeft() + 1, 300), gfx::rgb(255, 255, 255));
    EXPECT_LT(MinRed(image, NumberBox(1, 0)), 80);  // the numbers over it
}

TEST_F(TranscriptPaint, SpeakerLabelsBoldUnlessExcluded) {
    TestPage page;
    page.lines = {{1, "MR. SMITH:  I object.", ""}, {2, "THE COURT:  Overruled.", ""}};
    Open({page});
    // The picture without bolding is the measure for the rest: bold text shows as more dark pixels
    // in the same box.
    options->m_bSpeakerBolding = 0;
    const gfx::Image plain = Paint();
    options->m_bSpeakerBolding = 1;
    options->m_bSpeakerOnly = 1;
    view->SetSpeakerExclusions({"Overruled"});
    const gfx::Image labels = Paint();
    // "MR. SMITH:" bold, the speech not; the excluded line keeps its normal font.
    EXPECT_GT(gfxtest::darkPixels(labels, TextBox(0, 10, 0)), gfxtest::darkPixels(plain, TextBox(0, 10, 0)));
    // "MR. SMITH:" fills columns 0 to 9, so this box holds the two spaces and the speech. Equal
    // ink shows that the bolding stops at the colon and does not shift what follows.
    EXPECT_EQ(gfxtest::darkPixels(labels, TextBox(10, 11, 0)),
              gfxtest::darkPixels(plain, TextBox(10, 11, 0)));
    EXPECT_EQ(gfxtest::darkPixels(labels, TextBox(0, 22, H())),
              gfxtest::darkPixels(plain, TextBox(0, 22, H())));
    view->SetSpeakerExclusions({});
    EXPECT_GT(gfxtest::darkPixels(Paint(), TextBox(0, 10, H())),
              gfxtest::darkPixels(plain, TextBox(0, 10, H())));
    // Speaker bolding without "only": the whole line.
    options->m_bSpeakerOnly = 0;
    const gfx::Image whole = Paint();
    EXPECT_GT(gfxtest::darkPixels(whole, TextBox(12, 9, 0)), gfxtest::darkPixels(plain, TextBox(12, 9, 0)));
}

TEST_F(TranscriptPaint, RowsStopAt255Characters) {
    TestPage page;
    page.lines = {{1, std::string(300, 'M'), ""},
                  {2, std::string(10, 'M') + "\n" + std::string(300, 'M'), ""}};
    Open({page});
    // Wide enough for 310 columns, so missing ink beyond column 254 is the work of the limit and
    // not of the image's edge.
    const int width = TextX(310);
    const gfx::Image image = Paint(width, 4 * H());
    for (const int row : {0, 2}) {
        EXPECT_GT(gfxtest::darkPixels(image, TextBox(254, 1, row * H())), 0) << row;
        EXPECT_EQ(gfxtest::darkPixels(image, gfx::Rect{TextX(255), row * H(), width, (row + 1) * H()}), 0)
            << row;
    }
}

TEST_F(TranscriptPaint, HorizontalScrollMovesNumbersAndTextTogether) {
    TestPage page;
    // Long rows give the horizontal bar something to scroll.
    page.lines = Lines(5, std::string(120, 'W'));
    Open({page});
    const gfx::Image before = Paint();
    ui::InputDriver input;
    input.scroll(*view, ui::ScrollBar::Horizontal, ui::sb::kLineDown);
    ASSERT_EQ(view->Layout().HOffset(), W());
    const gfx::Image after = Paint();
    int differ = 0;
    // After one step to the right, each pixel must equal the one W further right in the first
    // picture, across margin and text alike. Stopping at 500 leaves 140 pixels of the 640 for that
    // shift.
    for (int y = 0; y < 5 * H(); ++y)
        for (int x = 0; x < 500; ++x) differ += after.pixel(x, y) != before.pixel(x + W(), y) ? 1 : 0;
    EXPECT_EQ(differ, 0);
    // Guards the loop above, which would also find no difference in an area of one colour: at a
    // fixed place near the numbers the picture must have changed.
    EXPECT_NE(after.pixel(view->Layout().TextLeft() - W(), 2),
              before.pixel(view->Layout().TextLeft() - W(), 2));
}

TEST_F(TranscriptPaint, PagesEndWithTheGapLines) {
    Open(MixedPages());
    const int h = H();
    const gfx::Image image = Paint();
    const auto black = [&](int x, int y) { return image.pixel(x, y) == gfx::rgb(0, 0, 0); };
    // Page 1 ends after six rows; page 2 follows the 8-pixel gap and ends four rows later. The
    // last page gets the closing pair but no opening line, since no page comes after it.
    const struct {
        int y;
        bool closing, opening;  // lines at +2/+3 and at +5
    } ends[] = {{6 * h, true, true}, {6 * h + 8 + 4 * h, true, false}};
    for (const auto& end : ends) {
        EXPECT_EQ(black(300, end.y + 2), end.closing) << end.y;
        EXPECT_EQ(black(300, end.y + 3), end.closing) << end.y;
        EXPECT_TRUE(black(0, end.y + 2)) << end.y;
        EXPECT_FALSE(black(1, end.y + 3)) << end.y;  // the second line starts at x = 2
        EXPECT_FALSE(black(300, end.y + 4)) << end.y;
        EXPECT_EQ(black(300, end.y + 5), end.opening) << end.y;
        EXPECT_FALSE(black(300, end.y + 6)) << end.y;
        EXPECT_FALSE(black(300, end.y + 7)) << end.y;
    }
}

TEST_F(TranscriptPaint, RulesUnderTheRowsInTheRuleColour) {
    options->m_nDrawRules = 1;
    Open(MixedPages());
    const gfx::Image image = Paint();
    // A one-pixel image is enough to get a DC for measuring the font. The rule of a row lies one
    // ascent below its top, which is the baseline.
    gfx::Image probe(1, 1);
    gfx::DC dc(probe);
    dc.selectFont(view->GetNormalFont());
    const int ascent = dc.textMetrics().ascent;
    const gfx::Color rule = gfx::rgb(220, 220, 255);
    // Covers all six rows of page 1, the label's row and the continuation row included. At x = 600
    // the check is well to the right of these short texts.
    for (int row = 0; row < 6; ++row) EXPECT_EQ(image.pixel(600, row * H() + ascent), rule) << row;
    EXPECT_EQ(image.pixel(600, ascent + 1), gfx::rgb(255, 255, 255));
    // The margin line of each page is in the rule colour too.
    EXPECT_EQ(image.pixel(view->Layout().TextLeft(), 2), rule);
}

TEST_F(TranscriptPaint, BoldDesignationsAndWholeLines) {
    TestPage page;
    // The two leading spaces put "Q." and "A." at columns 2 and 3 and the speech at column 5,
    // which is where the boxes in the table come from.
    page.lines = {{1, "  Q. Where were you?", ""}, {2, "  A. At home.", ""}};
    Open({page});
    // Mode 3 provides the unbolded picture that the other modes are measured against.
    options->m_nBolding = 3;
    const gfx::Image plain = Paint();
    const struct {
        int mode, row, firstColumn, columns;
        bool bolder;
    } cases[] = {
        {5, 0, 2, 2, true},    // "Q." of the question
        {5, 0, 5, 10, false},  // the rest of the question
        {5, 1, 2, 2, false},   // an answer in the question-designation mode
        {6, 1, 2, 2, true},    // "A." in the answer-designation mode
        {6, 0, 2, 2, false},  {7, 0, 2, 2, true},
        {7, 1, 5, 5, false},  {0, 0, 5, 10, true},  // question lines wholly bold
        {0, 1, 5, 5, false},  {2, 1, 5, 5, true},
    };
    for (const auto& c : cases) {
        options->m_nBolding = c.mode;
        const gfx::Image image = Paint();
        const gfx::Rect box = TextBox(c.firstColumn, c.columns, c.row * H());
        const int ink = gfxtest::darkPixels(image, box);
        const int plainInk = gfxtest::darkPixels(plain, box);
        // Where no bolding is expected the ink must be equal, not just similar, so a mode that
        // touches a neighbouring part of the line fails too.
        if (c.bolder)
            EXPECT_GT(ink, plainInk) << c.mode << " row " << c.row;
        else
            EXPECT_EQ(ink, plainInk) << c.mode << " row " << c.row;
    }
}

TEST_F(TranscriptPaint, DraftLabelOnlyOnPagesWithRoomForIt) {
    CTXAuxData aux;
    aux.SetDraft(true);
    TestPage tall;
    tall.lines = Lines(25, "");
    TestPage short_;
    short_.lines = Lines(10, "");
    Open({tall, short_}, aux);
    // The draft flag comes from the aux data and goes through PaintView's FilterDraftFlag, which
    // returns it unchanged.
    ASSERT_TRUE(view->IsDraft());
    const gfx::Image image = Paint();
    const int pageTwo = 25 * H() + 8;
    // "DRAFT" over the first page's top and "COPY" one label height below it.
    EXPECT_GT(CountWhere(image, gfx::Rect{TextX(0), 0, TextX(0) + 300, 140}, IsLightGrey), 500);
    EXPECT_GT(CountWhere(image, gfx::Rect{TextX(0), 150, TextX(0) + 300, 290}, IsLightGrey), 500);
    // The ten lines of the second page are too few for the label, so not one grey pixel may appear
    // in them.
    EXPECT_EQ(CountWhere(image, gfx::Rect{TextX(0), pageTwo, kWidth, pageTwo + 10 * H()}, IsLightGrey), 0);
}

TEST_F(TranscriptPaint, WatermarkOnThePagesItsListNames) {
    // The list counts pages from 1 while the loop counts from 0, so "3-5" means indexes 2, 3 and
    // 4. An empty list puts the watermark on all six pages.
    const struct {
        std::string pages;
        std::vector<bool> shown;
    } cases[] = {{"3-5", {false, false, true, true, true, false}},
                 {"", {true, true, true, true, true, true}}};
    for (const auto& c : cases) {
        CTXAuxData aux;
        aux.SetCustomWatermark("SEALED", c.pages);
        std::vector<TestPage> pages(6);
        for (TestPage& page : pages) page.lines = Lines(20, "");
        Open(pages, aux);
        for (int p = 0; p < 6; ++p) {
            view->SetScrollPosition(p, 0);
            // Exactly the 20 rows of one page, so the watermark of the next page cannot get into
            // the count.
            const gfx::Image image = Paint(kWidth, 20 * H());
            const int grey = CountWhere(image, gfx::Rect{TextX(0), 0, TextX(0) + 300, 80}, IsLightGrey);
            EXPECT_EQ(grey > 100, c.shown[static_cast<std::size_t>(p)])
                << "\"" << c.pages << "\" page " << p + 1;
        }
        // The view must go before the sessions it was given, and both before the next case opens
        // its own transcript.
        view.reset();
        sessions.CloseAllSessions();
    }
}

namespace {

// The bar is 80 x 20 pixels with a white border of 10 around it. Its exact size lets the test work
// out how many dark pixels each scale should give.
bool SignatureInk(int x, int y) {
    return x >= 10 && x < 90 && y >= 10 && y < 30;  // a black bar inside a white 100 x 40 picture
}

}  // namespace

TEST_F(TranscriptPaint, PlacedSignatureAndSealAtTheirComputedPlaces) {
    CTXAuxData aux;
    aux.m_nSignatureCount = 1;
    aux.m_nPictureCount = 1;
    SSigPicture& picture = aux.m_pictures[0];
    picture.m_tiff = GreyTiff(100, 40, SignatureInk);
    picture.m_nWidth = 100;
    picture.m_nHeight = 40;
    picture.m_nState = 0;
    picture.m_nPage = 0;
    picture.m_nLine = 10;
    picture.m_nColumn = 20;
    TestPage page;
    // Empty lines keep text out of the way, so that dark pixels right of the margin come from the
    // signature or the seal.
    page.lines = Lines(25, "");
    Open({page}, aux);
    ASSERT_NE(view->GetAuxData()->GetPlacedPicture(0), nullptr);
    EXPECT_TRUE(view->IsSignaturePage(0));

    const gfx::Image image = Paint();
    gfx::Image probe(1, 1);
    gfx::DC dc(probe);
    dc.selectFont(view->GetNormalFont());
    const int f = dc.textMetrics().height;
    const int h = H();
    // Line 10 ends at 10 H; the signature's baseline follows the placement arithmetic.
    const STxSignatureDraw draw = GetSignatureDraw(GetSignatureSpot(true, 10, 20, 25), true, 10 * h, h, f,
                                                   W(), view->Layout().TextLeft(), false, false, false, 100);
    // At 0.8 the picture is 80 x 32 with its bottom 12 pixels below the baseline; its bar runs
    // from (8, 8) to (72, 24) of that box.
    const int top = draw.imageY + 12 - 32;
    EXPECT_LT(gfxtest::darkPixels(image, gfx::Rect{draw.x + 10, top + 10, draw.x + 70, top + 22}),
              60 * 12 + 1);
    // The sample box lies wholly inside the scaled bar, so more than 648 of its 60 x 12 = 720
    // pixels must be dark.
    EXPECT_GT(gfxtest::darkPixels(image, gfx::Rect{draw.x + 10, top + 10, draw.x + 70, top + 22}),
              60 * 12 * 9 / 10);
    // The bar begins 8 pixels in, so the first 6 columns of the picture have to stay white.
    EXPECT_EQ(gfxtest::darkPixels(image, gfx::Rect{draw.x, top, draw.x + 6, top + 32}), 0);
    // The seal, 125 square, three quarters of the picture's width to the right; its outer ring
    // crosses the middle of its top edge.
    EXPECT_EQ(draw.sealX, draw.x + 75);
    // The seal's bottom edge is 50 pixels below sealY, so its top lies 125 pixels above that.
    const int sealTop = draw.sealY + 50 - 125;
    EXPECT_GT(gfxtest::darkPixels(image, gfx::Rect{draw.sealX + 55, sealTop, draw.sealX + 70, sealTop + 6}),
              10);
    EXPECT_GT(
        gfxtest::darkPixels(image, gfx::Rect{draw.sealX + 50, sealTop + 45, draw.sealX + 75, sealTop + 80}),
        100);

    view->hideSignatures = true;
    const gfx::Image hidden = Paint();
    EXPECT_EQ(gfxtest::darkPixels(hidden, gfx::Rect{draw.x, top, draw.sealX + 125, draw.sealY + 50}), 0);

    // Without the seal, the picture alone at 0.8 (its 80 x 20 bar 64 x 16), and at the view's zoom.
    view->hideSignatures = false;
    view->sealIndex = -1;
    // Counts everything right of the margin line. The page has no text and the seal is off, so the
    // total is the bar alone and can be compared exactly.
    const int atZoom100 =
        gfxtest::darkPixels(Paint(), gfx::Rect{view->Layout().TextLeft() + 1, 0, kWidth, 25 * h});
    EXPECT_EQ(atZoom100, 64 * 16);
    // Zooming changes the line height, so the count below asks for H() again instead of using h.
    view->SetZoom(200);
    // 0.8 x 2: the bar's 80 x 20 pixels become 128 x 32.
    EXPECT_EQ(gfxtest::darkPixels(Paint(), gfx::Rect{view->Layout().TextLeft() + 1, 0, kWidth, 25 * H()}),
              128 * 32);
}

TEST_F(TranscriptPaint, SealWithoutPlacementsLeavesTheTextUnderItVisible) {
    options->m_nDrawRules = 1;
    CTXAuxData aux;
    // One signature is announced but no picture is placed, so the seal goes to the default
    // signature page, given here as a zero-based index.
    aux.m_nSignatureCount = 1;
    aux.SetDefaultSignaturePage(1);
    aux.SetElectronicSignatures(true);
    TestPage first;
    first.lines = Lines(25, "Plain page");
    TestPage second;
    second.lines = Lines(25, std::string(70, 'M'));
    Open({first, second}, aux);
    EXPECT_FALSE(view->IsSignaturePage(0));
    EXPECT_TRUE(view->IsSignaturePage(1));

    view->SetScrollPosition(1, 0);
    const gfx::Image sealed = Paint();
    // Takes the same page without its seal, to know which pixels are ink of the text itself.
    view->hideSignatures = true;
    const gfx::Image bare = Paint();

    // Line 20, column 37; the seal combines with the page by AND: every inked pixel of the text
    // stays inked, and the seal adds its own.
    const gfx::Rect box{TextX(30), 12 * H(), TextX(30) + 180, 22 * H()};
    int kept = 0;
    int lost = 0;
    // Walks over the inked pixels of the bare page and looks each of them up in the sealed one:
    // kept if still dark there, lost if not.
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (gfx::redOf(bare.pixel(x, y)) < 128) (gfx::redOf(sealed.pixel(x, y)) < 128 ? kept : lost)++;
    // Without this floor a box that missed the text would pass, since nothing can be lost where
    // there was no ink.
    EXPECT_GT(kept, 1000);
    EXPECT_EQ(lost, 0);
    EXPECT_GT(gfxtest::darkPixels(sealed, box), gfxtest::darkPixels(bare, box) + 200);

    // No rules on the signature page; the plain page keeps them.
    view->hideSignatures = false;
    gfx::Image probe(1, 1);
    gfx::DC dc(probe);
    dc.selectFont(view->GetNormalFont());
    const int ascent = dc.textMetrics().ascent;
    EXPECT_NE(sealed.pixel(630, ascent), gfx::rgb(220, 220, 255));
    view->SetScrollPosition(0, 0);
    EXPECT_EQ(Paint().pixel(630, ascent), gfx::rgb(220, 220, 255));

    // A click on the signature page opens the signature instead of selecting; the hand cursor
    // shows it.
    EXPECT_EQ(view->SignatureIndexAt(200, 5), -1);
    ui::InputDriver input;
    input.click(*view, gfx::Point{200, 5});
    EXPECT_TRUE(view->shown.empty());
    EXPECT_FALSE(view->HasSelection());
    view->SetScrollPosition(1, 0);
    EXPECT_EQ(view->SignatureIndexAt(200, 5), 0);
    input.click(*view, gfx::Point{200, 5});
    EXPECT_EQ(view->shown, std::vector<int>{0});
    // The click went to the signature, so no drag may have begun and the mouse must be free.
    EXPECT_FALSE(view->hasCapture());
}

TEST_F(TranscriptPaint, WindowShowsTheOffScreenPictureAndPaintsStraightWithoutIt) {
    Open(MixedPages());
    const gfx::Rect client = view->clientRect();
    // Both ways of painting, through the off-screen image and straight to the window, have to
    // match what Paint draws at the same size.
    for (const bool noImage : {false, true}) {
        view->noImage = noImage;
        view->invalidate();
        view->updateWindow();
        const gfx::Image shown = view->grab();
        const gfx::Image drawn = Paint(client.width(), client.height());
        int differ = 0;
        for (int y = 0; y < 8 * H(); ++y)
            for (int x = 0; x < 200; ++x) differ += shown.pixel(x, y) != drawn.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0) << noImage;
        // Two blank pictures would match as well, so the first line must show ink.
        EXPECT_GT(gfxtest::darkPixels(shown, TextBox(0, 10, 0)), 0) << noImage;
    }
}

TEST_F(TranscriptPaint, DebugLinesOfTheStraightPaintAndTheButton) {
    CVXLogger::Reset();  // a fresh logger, whatever earlier tests of this process did with it
    // The log of this test's process, started before anything logs.
    const auto logPath = testsupport::testRoot() / "paint.log";
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    // Set before the paint and the click, whose debug lines are looked for in the log.
    CVXLogger::GetLogger()->SetLogLevel(0);
    Open(MixedPages());
    view->noImage = true;
    view->invalidate();
    view->updateWindow();
    ui::InputDriver input;
    // Page 2 starts after six rows and the gap of 8; half a row more hits the middle of its first
    // line. The log counts pages from 0 and so reports page 1.
    input.click(*view, gfx::Point{TextX(1), 6 * H() + 8 + H() / 2});  // page 2
    // The logger is shut down before its file is read, so that the lines logged above can be found
    // there.
    CVXLogger::Destroy();
    const std::string log = testsupport::readFile(logPath);
    EXPECT_NE(log.find("CTranscriptUI::OnDraw: Mem DC aquisition failed creating bitmap. Error = "),
              std::string::npos);
    EXPECT_NE(log.find("CTranscriptUI::OnLButtonDown() page: 1"), std::string::npos);
}

// ---- selection ----

namespace {

class TranscriptSelection : public TranscriptPaint {
protected:
    // A point in the middle of a row's height.
    int RowY(int row) const { return row * H() + H() / 2; }
    // The page counts from 0, the line from 1 and the position from 0; in these tests position 255
    // marks the end of a line.
    CTranscriptPoint Point(int page, int line, int pos) { return CTranscriptPoint(page, line, pos); }
};

}  // namespace

TEST_F(TranscriptSelection, MarginDragSelectsWholeLinesAndReversesAbove) {
    std::vector<TestPage> pages(2);
    for (TestPage& page : pages) page.lines = Lines(25, "Some words on the line");
    Open(pages);
    ui::InputDriver input;
    // One pixel left of the text edge, which makes the press start a selection of whole lines.
    const int margin = view->Layout().TextLeft() - 1;
    input.press(*view, gfx::Point{margin, RowY(4)});
    EXPECT_TRUE(view->IsLineMode());
    EXPECT_TRUE(view->IsDragging());
    EXPECT_TRUE(view->hasCapture());
    EXPECT_TRUE(view->hasTimer(1));
    input.moveTo(*view, gfx::Point{margin, RowY(6)});
    input.release(*view, gfx::Point{margin, RowY(6)});
    EXPECT_EQ(view->GetSelectionAnchor(), Point(0, 5, 0));
    EXPECT_EQ(view->GetSelectionEnd(), Point(0, 7, 255));
    EXPECT_FALSE(view->hasCapture());
    EXPECT_FALSE(view->hasTimer(1));
    EXPECT_EQ(view->selectionEnds, 1);
    ASSERT_FALSE(view->changes.empty());
    // Releasing the button reports the last change as final.
    EXPECT_TRUE(view->changes.back());

    // Back above the start: the anchor takes the end of its line, the end the start of its own.
    input.press(*view, gfx::Point{margin, RowY(4)});
    input.moveTo(*view, gfx::Point{margin, RowY(2)});
    input.release(*view, gfx::Point{margin, RowY(2)});
    EXPECT_EQ(view->GetSelectionAnchor(), Point(0, 5, 255));
    EXPECT_EQ(view->GetSelectionEnd(), Point(0, 3, 0));
    CTranscriptRange range;
    // GetSelection puts the two ends in document order, although this drag ran upwards and left
    // the anchor behind the end.
    ASSERT_TRUE(view->GetSelection(range));
    EXPECT_EQ(range.GetStart(), Point(0, 3, 0));
    EXPECT_EQ(range.GetEnd(), Point(0, 5, 255));

    // The window shows lines 3 to 5 inverted, line 6 not.
    view->updateWindow();
    const gfx::Image shown = view->grab();
    const int length = static_cast<int>(std::string("Some words on the line").size());
    for (int row = 2; row <= 5; ++row) {
        const gfx::Rect box = TextBox(0, length, row * H());
        const int area = box.width() * box.height();
        EXPECT_EQ(gfxtest::darkPixels(shown, box) > area / 2, row <= 4) << row;
    }
}

TEST_F(TranscriptSelection, ShiftClickExtendsFromTheFartherEnd) {
    std::vector<TestPage> pages(1);
    pages[0].lines = Lines(25, "Some words on the line");
    Open(pages);
    ui::InputDriver input;
    const int x5 = TextX(5) + 1;  // column 5 of the text
    view->SetSelection(Point(0, 5, 2), Point(0, 8, 4));
    input.click(*view, gfx::Point{x5, RowY(11)}, ui::MouseButton::Left, ui::mk::kShift);
    EXPECT_EQ(view->GetSelectionAnchor(), Point(0, 5, 2));
    EXPECT_EQ(view->GetSelectionEnd(), Point(0, 12, 5));
    input.click(*view, gfx::Point{x5, RowY(1)}, ui::MouseButton::Left, ui::mk::kShift);
    EXPECT_EQ(view->GetSelectionAnchor(), Point(0, 12, 5));
    EXPECT_EQ(view->GetSelectionEnd(), Point(0, 2, 5));
    // Without Shift a click starts again at the point: an empty selection.
    input.click(*view, gfx::Point{x5, RowY(3)});
    EXPECT_EQ(view->GetSelectionAnchor(), Point(0, 4, 5));
    EXPECT_FALSE(view->HasSelection());
}

TEST_F(TranscriptSelection, EndAtTheStartOfALineMovesToTheEndOfTheLineBefore) {
    Open(TestPages(7, 25));
    // Page 6's last lines and page 7's first on screen.
    view->SetScrollPosition(5, 20 * H());
    ui::InputDriver input;
    const int y24 = RowY(3);               // page 6 line 24
    const int y1 = 5 * H() + 8 + H() / 2;  // page 7 line 1, after the gap
    input.press(*view, gfx::Point{TextX(3) + 1, y24});
    input.moveTo(*view, gfx::Point{view->Layout().TextLeft() + 1, y1});
    input.release(*view, gfx::Point{view->Layout().TextLeft() + 1, y1});
    // Until GetSelection is called the end is stored where the mouse left it, before the first
    // character of page 7. The call below moves it back, so the order of these checks matters.
    EXPECT_EQ(view->GetSelectionEnd(), Point(6, 1, 0));
    CTranscriptRange range;
    ASSERT_TRUE(view->GetSelection(range));
    EXPECT_EQ(range.GetStart(), Point(5, 24, 3));
    EXPECT_EQ(range.GetEnd(), Point(5, 25, 255));
    EXPECT_EQ(view->GetSelectionEnd(), Point(5, 25, 255));  // the stored end follows
    EXPECT_EQ(view->FormatSelection(false, false), "e 6 line 24 Page 6 line 25 ");
}

TEST_F(TranscriptSelection, DragNearTheBottomScrollsOnEveryTick) {
    Open(TestPages(3, 25));
    ui::InputDriver input;
    const int bottom = view->GetClientSize().cy;
    input.press(*view, gfx::Point{TextX(2), RowY(3)});
    // Two pixels above the bottom edge is near enough to scroll. The move itself scrolls one line
    // and each timer tick one more: 1 + 2 = 3 lines below.
    input.moveTo(*view, gfx::Point{TextX(2), bottom - 2});
    const int afterMove = view->Layout().TopOffset();
    EXPECT_EQ(afterMove, H());
    // Ticks are fired by hand, so the test neither waits nor depends on the timer's interval.
    view->fireTimer(1);
    view->fireTimer(1);
    EXPECT_EQ(view->Layout().TopOffset(), 3 * H());
    input.release(*view, gfx::Point{TextX(2), bottom - 2});
    EXPECT_FALSE(view->hasTimer(1));
    EXPECT_GT(view->GetSelectionEnd(), view->GetSelectionAnchor());

    // A drag whose capture went elsewhere stops its timer at the next tick, without scrolling.
    input.press(*view, gfx::Point{TextX(2), RowY(3)});
    ASSERT_TRUE(view->hasTimer(1));
    host.setCapture();
    const int offset = view->Layout().TopOffset();
    view->fireTimer(1);
    EXPECT_FALSE(view->hasTimer(1));
    EXPECT_EQ(view->Layout().TopOffset(), offset);
    host.releaseCapture();
}

TEST_F(TranscriptSelection, AChangeRepaintsOnlyTheRowsWhoseColumnsChanged) {
    std::vector<TestPage> pages(1);
    pages[0].lines = Lines(25, "Some words on the line");
    Open(pages);
    // Lets pending paints happen and then forgets them, so that the list holds nothing but what
    // the new selection causes.
    view->updateWindow();
    view->painted.clear();
    view->SetSelection(Point(0, 6, 2), Point(0, 6, 9));
    view->updateWindow();
    ASSERT_EQ(view->painted.size(), 1u);
    EXPECT_EQ(view->painted[0], (gfx::Rect{0, 5 * H(), view->clientRect().width(), 6 * H()}));
    // Setting a selection from code reports a change that is not final, unlike the release that
    // ends a drag.
    EXPECT_EQ(view->changes, std::vector<bool>{false});

    // The same range again changes nothing.
    view->painted.clear();
    // The ends are swapped but cover the same columns, so no row has to be painted again.
    view->SetSelection(Point(0, 6, 9), Point(0, 6, 2));
    view->updateWindow();
    EXPECT_TRUE(view->painted.empty());

    // The inverted columns are exactly 2 to 8.
    const gfx::Image image = Paint();
    // The end position 9 is exclusive: positions 2 to 9 invert seven columns, and the neighbours 1
    // and 9 must stay plain.
    const gfx::Rect inverted = TextBox(2, 7, 5 * H());
    EXPECT_GT(gfxtest::darkPixels(image, inverted), inverted.width() * inverted.height() / 2);
    EXPECT_LT(gfxtest::darkPixels(image, TextBox(1, 1, 5 * H())), H() * W() / 2);
    EXPECT_LT(gfxtest::darkPixels(image, TextBox(9, 1, 5 * H())), H() * W() / 2);
}
