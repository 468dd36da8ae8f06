#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devkit/tests/LoggerTestSupport.h"
#include "images/engine/filters/ArgbBitmap.h"
#include "images/engine/filters/ImgFilter.h"
#include "images/engine/filters/ImgFilterEngine.h"

using TzImage::ArgbBitmap;
using TzImage::Rect;

namespace {

std::shared_ptr<ArgbBitmap> filled(int width, int height, ARGB color) {
    auto bitmap = ArgbBitmap::Create(width, height);
    bitmap->Fill(color);
    return bitmap;
}

std::shared_ptr<ArgbBitmap> run(const std::shared_ptr<ArgbBitmap>& source, std::shared_ptr<IImgFilter> filter,
                                const Rect* rect = nullptr) {
    return CImgFilterEngine::Filter(source, std::move(filter), rect);
}

// The columns of row y whose pixel is `color`.
std::vector<int> columnsOf(const ArgbBitmap& bitmap, int y, ARGB color) {
    std::vector<int> columns;
    for (int x = 0; x < bitmap.Width(); ++x)
        if (bitmap.Pixel(x, y) == color) columns.push_back(x);
    return columns;
}

}  // namespace

TEST(ImgFilter, BlendsInUnsignedArithmetic) {
    struct Case {
        ARGB a, b;
        int w, alpha;
        ARGB expected;
    };
    const Case cases[] = {
        {0xFF000000, 0xFFFFFFFF, 204, -1, 0xFFCCCCCC},
        {0xFF000000, 0xFFFFFFFF, 255, -1, 0xFFFFFFFF},
        {0xFF000000, 0xFFFFFFFF, 0, 128, 0x80000000},
        // Towards a darker colour the difference wraps: 0x34, where signed arithmetic gives 0x33.
        {0xFFFFFFFF, 0xFF000000, 204, -1, 0xFF343434},
        // A blended alpha byte when none is given.
        {0x00000000, 0xFF000000, 204, -1, 0xCC000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendArgb(c.a, c.b, c.w, c.alpha), c.expected)
            << std::hex << c.a << " " << c.b << " " << c.w;
}

TEST(ImgFilter, KnockoutMakesLightPixelsTransparent) {
    auto filter = std::make_shared<CKnockoutImgFilter>(0.5f, 0.85f);
    EXPECT_EQ(filter->Low(), 127);
    EXPECT_EQ(filter->High(), 217);
    struct Case {
        ARGB source, expected;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 0x00FFFFFF},  // white: clear
        {0xFF000000, 0xFF000000},  // black: opaque
        {0xFFACACAC, 0x80ACACAC},  // grey 172: graded
        {0x10202020, 0xFF202020},  // dark keeps its colour and becomes opaque
    };
    auto source = ArgbBitmap::Create(int(std::size(cases)), 1);
    for (int i = 0; i < int(std::size(cases)); ++i) source->SetPixel(i, 0, cases[i].source);
    auto result = run(source, filter);
    ASSERT_TRUE(result);
    for (int i = 0; i < int(std::size(cases)); ++i) EXPECT_EQ(result->Pixel(i, 0), cases[i].expected) << i;
}

TEST(ImgFilter, OverlappingRectanglesTintOnceAndTouchingOnesStayTwoSpans) {
    SImgFilterContext ctx;
    ctx.Width = 100;
    ctx.Height = 10;
    CAnnotBackgrndImgFilter filter(Rect{0, 0, 10, 5}, 0xFFFF0000);
    filter.AddBounds(Rect{5, 2, 10, 5});   // overlaps the first on rows 2-4
    filter.AddBounds(Rect{15, 0, 5, 10});  // touches the second
    std::vector<std::pair<int, int>> spans;
    ASSERT_TRUE(filter.GetRowSpans(3, spans, ctx));
    EXPECT_EQ(spans, (std::vector<std::pair<int, int>>{{0, 15}, {15, 20}}));
    EXPECT_FALSE(filter.GetRowSpans(10, spans, ctx));

    // A chain of touching rectangles: one span each, the tenth too.
    CAnnotBackgrndImgFilter chain(Rect{0, 0, 3, 1}, 0xFFFF0000);
    for (int i = 1; i < 10; ++i) chain.AddBounds(Rect{3 * i, 0, 3, 1});
    ASSERT_TRUE(chain.GetRowSpans(0, spans, ctx));
    ASSERT_EQ(spans.size(), 10u);
    EXPECT_EQ(spans[9], (std::pair<int, int>{27, 30}));

    // Run in series over a copy, where a second tint would darken the overlap again.
    auto serial = std::make_shared<CSerialImgFilter>();
    serial->AddFilter(std::make_shared<CCopyImgFilter>());
    auto tint = std::make_shared<CAnnotBackgrndImgFilter>(Rect{0, 0, 10, 5}, 0xFFFF0000);
    tint->AddBounds(Rect{5, 2, 10, 5});
    serial->AddFilter(tint);
    auto result = run(filled(20, 6, 0xFFFFFFFF), serial);
    ASSERT_TRUE(result);
    const ARGB once = BlendArgb(0xFFFFFFFF, 0xFFFF0000, 204, 255);
    EXPECT_EQ(result->Pixel(7, 3), once);
    EXPECT_EQ(result->Pixel(2, 3), once);
    EXPECT_EQ(result->Pixel(16, 3), 0xFFFFFFFF);
    EXPECT_EQ(result->Pixel(12, 0), 0xFFFFFFFF);
}

TEST(ImgFilter, UnderlineStylesDrawOnTheirRows) {
    // 1.5 points at 96 dpi are 2 pixels.
    const ARGB blue = 0xFF0000FF;
    auto dashed = run(filled(12, 8, 0xFFFFFFFF),
                      std::make_shared<CUnderlineImgFilter>(Rect{0, 0, 10, 8}, blue, 2, 1.5f));
    ASSERT_TRUE(dashed);
    const std::vector<int> dashes{0, 1, 4, 5, 8, 9};
    EXPECT_EQ(columnsOf(*dashed, 7, blue), dashes);
    EXPECT_EQ(columnsOf(*dashed, 6, blue), dashes);
    EXPECT_TRUE(columnsOf(*dashed, 5, blue).empty());
    // Outside its columns the output keeps the cleared row.
    EXPECT_EQ(dashed->Pixel(11, 7), 0u);

    auto twoLines =
        run(filled(4, 8, 0), std::make_shared<CUnderlineImgFilter>(Rect{0, 0, 4, 8}, blue, 1, 1.5f));
    std::vector<int> rows;
    for (int y = 0; y < 8; ++y)
        if (twoLines->Pixel(0, y) == blue) rows.push_back(y);
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 6, 7}));

    auto unknown =
        run(filled(4, 8, 0), std::make_shared<CUnderlineImgFilter>(Rect{0, 0, 4, 8}, blue, 3, 1.5f));
    EXPECT_TRUE(columnsOf(*unknown, 7, blue).empty());
}

TEST(ImgFilter, BorderBandsAreClippedToTheRow) {
    // 2.25 points at 96 dpi are 3 pixels: the top and bottom bands of a 4-row frame cover it all.
    auto serial = std::make_shared<CSerialImgFilter>();
    serial->AddFilter(std::make_shared<CCopyImgFilter>());
    serial->AddFilter(std::make_shared<CBorderImgFilter>(Rect{2, 1, 10, 4}, 0xFF000000, 2.25f, 1.0f));
    auto result = run(filled(14, 6, 0xFFFFFFFF), serial);
    ASSERT_TRUE(result);
    for (int y = 1; y <= 4; ++y) EXPECT_EQ(columnsOf(*result, y, 0xFF000000).size(), 10u) << y;
    EXPECT_TRUE(columnsOf(*result, 0, 0xFF000000).empty());
    EXPECT_TRUE(columnsOf(*result, 5, 0xFF000000).empty());

    // A taller frame keeps its inside; one reaching past the right edge is cut there.
    serial = std::make_shared<CSerialImgFilter>();
    serial->AddFilter(std::make_shared<CCopyImgFilter>());
    serial->AddFilter(std::make_shared<CBorderImgFilter>(Rect{2, 0, 20, 10}, 0xFF000000, 0.75f, 1.0f));
    result = run(filled(14, 12, 0xFFFFFFFF), serial);
    EXPECT_EQ(columnsOf(*result, 5, 0xFF000000), (std::vector<int>{2}));
    EXPECT_EQ(columnsOf(*result, 9, 0xFF000000).size(), 12u);
}

TEST(ImgFilter, LayersShowLowerChildrenOnlyWhereUpperOnesAreNotOpaque) {
    // The image view's tree: text knocked out over a tinted background.
    auto source = ArgbBitmap::Create(2, 1);
    source->SetPixel(0, 0, 0xFF000000);
    source->SetPixel(1, 0, 0xFFFFFFFF);
    auto background = std::make_shared<CSerialImgFilter>("BackgroundLayer");
    background->AddFilter(std::make_shared<CCopyImgFilter>());
    auto tint = std::make_shared<CColorFillImgFilter>(0xFFFF0000, 255);
    tint->AddBounds(Rect{0, 0, 2, 1});
    background->AddFilter(tint);
    auto text = std::make_shared<CSerialImgFilter>("TextLayer");
    text->AddFilter(std::make_shared<CKnockoutImgFilter>(0.5f, 0.85f));
    auto layers = std::make_shared<CLayerImgFilter>();
    layers->AddFilter(std::make_shared<CSerialImgFilter>("OverlayLayer"));
    layers->AddFilter(text);
    layers->AddFilter(background);

    auto result = run(source, layers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Pixel(0, 0), 0xFF000000u);  // the opaque text hides the red below
    EXPECT_EQ(result->Pixel(1, 0), 0xFFFF0000u);  // the knocked-out white shows it

    EXPECT_EQ(layers->FindFilter("textlayer"), text);
    auto selection = std::make_shared<CSelectionImgFilter>(0, "SelectionFilter");
    background->AddFilter(selection);
    EXPECT_EQ(layers->FindFilter("SELECTIONFILTER"), selection);
    EXPECT_EQ(layers->FindFilter(""), nullptr);
    EXPECT_EQ(layers->FindFilter(nullptr), nullptr);
    EXPECT_EQ(layers->FindFilter("nothing"), nullptr);
}

TEST(ImgFilterEngine, ClipsTheRectangleAndClearsEveryRow) {
    auto source = filled(10, 5, 0xFF123456);
    const Rect pastRight{6, 1, 10, 10};
    auto cut = run(source, std::make_shared<CCopyImgFilter>(), &pastRight);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Width(), 4);
    EXPECT_EQ(cut->Height(), 4);
    EXPECT_EQ(cut->Pixel(3, 3), 0xFF123456u);

    const Rect outside{10, 0, 5, 5};
    EXPECT_EQ(run(source, std::make_shared<CCopyImgFilter>(), &outside), nullptr);
    const Rect leftOf{-3, 0, 5, 5};
    auto left = run(source, std::make_shared<CCopyImgFilter>(), &leftOf);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->Width(), 2);

    EXPECT_EQ(CImgFilterEngine::Filter(nullptr, std::make_shared<CCopyImgFilter>(), nullptr), nullptr);

    // A filter with nothing to do leaves every row cleared; one claiming a span leaves the
    // rest of its row cleared.
    auto idle = std::make_shared<CColorizeImgFilter>(0xFF0000FF);
    auto blank = run(source, idle);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->Pixel(9, 4), 0u);
    idle->AddBounds(Rect{2, 0, 2, 5});
    auto colored = run(source, idle);
    EXPECT_EQ(colored->Pixel(1, 2), 0u);
    EXPECT_EQ(colored->Pixel(2, 2) >> 24, 0xFFu);
}

TEST(ArgbBitmap, RefusesSizesItCannotHold) {
    EXPECT_EQ(ArgbBitmap::Create(0, 5), nullptr);
    EXPECT_EQ(ArgbBitmap::Create(5, -1), nullptr);
    EXPECT_EQ(ArgbBitmap::Create(100000, 100000), nullptr);
    // Four bytes a pixel: a row this wide would make the stride overflow an int.
    EXPECT_EQ(ArgbBitmap::Create(1 << 29, 1), nullptr);
    auto bitmap = ArgbBitmap::Create(3, 2);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Stride(), 12);
    bitmap->SetPixel(2, 1, 0x80FF0000);
    EXPECT_EQ(reinterpret_cast<const ARGB*>(bitmap->Bits() + bitmap->Stride())[2], 0x80FF0000u);
}

using ImgFilterEngineLog = devkittest::FreshLoggerTest;

TEST_F(ImgFilterEngineLog, NoDestinationPictureGivesNullAndAnErrorLine) {
    StartLogger(false, 3);
    // A source row wider than any picture Create makes (its 2 GiB are reserved but only the
    // first pixels touched): the engine cannot make a destination of the same size.
    auto source = std::make_shared<ArgbBitmap>(1 << 29, 1);
    for (int x = 0; x < 10; ++x) source->SetPixel(x, 0, 0xFF123456);
    EXPECT_EQ(run(source, std::make_shared<CCopyImgFilter>()), nullptr);
    // A part of it that a picture can hold is filtered as usual.
    const Rect part{0, 0, 10, 1};
    auto piece = run(source, std::make_shared<CCopyImgFilter>(), &part);
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->Pixel(9, 0), 0xFF123456u);
    source.reset();
    CVXLogger::Destroy();

    // Written at error: the logger only writes errors and above here.
    std::istringstream lines(testsupport::readFile(m_logFile));
    std::vector<std::string> refusals;
    for (std::string line; std::getline(lines, line);)
        if (line.find("Unable to create a 536870912 x 1 destination bitmap.\tImgFilter ") != std::string::npos)
            refusals.push_back(line);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find(" ERROR "), std::string::npos);
}
