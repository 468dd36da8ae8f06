/*
 * Checks that rich text is split into pages at the same positions whether it is measured or drawn,
 * and that the drawing stays inside its rectangle. A small reader turns the test markup into a
 * QTextDocument; each test loads text through it, then calls formatRange repeatedly, feeding the
 * returned position back in as the next start. A null target measures only, while a print context
 * or a DC also draws. Rectangles are given in twips, 1440 to the inch, and the checks on pictures
 * count pixels that are not white.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/PrintContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/controls/RichEditImpl.h"
#include "platform/ui/print/RichTextRange.h"

namespace ui = plat::ui;
namespace print = plat::ui::print;
namespace gfx = plat::gfx;

namespace {

// A stand-in for the program's RTF reader: paragraphs separated by "\par", "\pict" for a
// red square picture of 120 pixels (at the layout's resolution), and a paragraph starting with
// "\page " starts a new page.
bool readTestRtf(std::string_view rtf, ui::RtfTarget& target) {
    // Text without this prefix is refused before the document is touched, which is what the last
    // test relies on.
    if (rtf.substr(0, 5) != "{\\rtf") return false;
    QTextDocument& doc = *target.document;
    doc.setDefaultFont(QFont(QStringLiteral("Liberation Serif"), 12));
    QImage red(120, 120, QImage::Format_RGB32);
    red.fill(Qt::red);
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pict")), red);
    QTextCursor cursor(&doc);
    // Drops the five characters of the prefix and the closing brace.
    std::string_view body = rtf.substr(5, rtf.size() - 6);
    bool firstParagraph = true;
    while (!body.empty()) {
        // This is a plain search, so a longer word that begins with "\par" would also be taken as
        // a separator. Without a further separator, end is npos and substr takes the rest.
        const std::size_t end = body.find("\\par");
        const std::string_view paragraph = body.substr(0, end);
        // The fresh block format matters: a block inserted without one inherits the format of the
        // block before, and a page break would spread to the paragraphs that follow.
        if (!firstParagraph) cursor.insertBlock(QTextBlockFormat());
        firstParagraph = false;
        if (paragraph == "\\pict") {
            QTextImageFormat picture;
            picture.setName(QStringLiteral("pict"));
            cursor.insertImage(picture);
        } else if (paragraph.substr(0, 6) == "\\page ") {
            QTextBlockFormat format;
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.setBlockFormat(format);
            cursor.insertText(
                QString::fromLatin1(paragraph.data() + 6, static_cast<qsizetype>(paragraph.size() - 6)));
        } else {
            cursor.insertText(
                QString::fromLatin1(paragraph.data(), static_cast<qsizetype>(paragraph.size())));
        }
        if (end == std::string_view::npos) break;
        // Skips the four characters of "\par". A separator at the very end leaves the body empty,
        // so the loop stops without adding an empty last paragraph.
        body.remove_prefix(end + 4);
    }
    return true;
}

// Numbers the paragraphs from 1 and puts separators only between them, so 30 paragraphs hold 29 of
// them.
std::string deposition(int paragraphs) {
    std::string rtf = "{\\rtf";
    for (int i = 1; i <= paragraphs; ++i) {
        if (i > 1) rtf += "\\par";
        rtf += "Answer " + std::to_string(i) +
               ": I was at the office on the morning of the meeting and saw him.";
    }
    return rtf + "}";
}

// The printable area equals the paper, so page pixels need no margin offset. The tests count on
// 300 pixels per inch, where 720 twips are 150 pixels and the sheet measures 4 by 3 inches.
gfx::DeviceSpec printerSheet() {
    gfx::DeviceSpec sheet;
    sheet.paper = gfx::Size{1200, 900};
    sheet.printable = gfx::Size{1200, 900};
    return sheet;
}

// Counts the pixels that are not pure white inside the area, or outside it when inside is false.
// The pale edges of smoothed letters count too.
int inkIn(const gfx::Image& image, const gfx::Rect& area, bool inside) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (area.contains(gfx::Point{x, y}) == inside && image.pixel(x, y) != gfx::rgb(255, 255, 255))
                ++count;
        }
    }
    return count;
}

class RichTextRangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        ui::setRtfReader(readTestRtf);
    }
    // The reader is a global setting, so it is taken out again for the tests that follow.
    void TearDown() override { ui::setRtfReader(nullptr); }
};

}  // namespace

TEST_F(RichTextRangeTest, PagesMeasuredAndDrawnBreakAtTheSamePositions) {
    print::RichTextRange text;
    ASSERT_TRUE(text.load(deposition(30)));
    const gfx::DC reference = gfx::DC::information(printerSheet());
    const gfx::Rect rectTwips{720, 720, 720 + 4320, 720 + 2880};  // 3 x 2 inches, half an inch in
    const gfx::Rect rectPixels{150, 150, 1050, 750};

    std::vector<int> measured;
    for (int pos = 0; pos < text.length();) {
        const int next = text.formatRange(reference, nullptr, rectTwips, pos);
        // A position that failed to advance would make this loop endless, so the test stops here
        // instead.
        ASSERT_GT(next, pos);
        measured.push_back(pos = next);
    }
    // With three pages or more, page 1 and the last page checked below are different pages.
    ASSERT_GE(measured.size(), 3u);
    EXPECT_EQ(measured.back(), text.length());

    auto log = std::make_shared<gfx::ImageJobLog>();
    auto printer = gfx::PrintContext::forImages(printerSheet(), {}, log);
    ASSERT_TRUE(printer->startDoc({"Deposition", ""}));
    std::vector<int> drawn;
    for (int pos = 0; pos < text.length();) {
        ASSERT_TRUE(printer->startPage());
        // Drawing uses the same reference DC and rectangle as measuring; only the target differs,
        // so the positions must match.
        pos = text.formatRange(reference, printer.get(), rectTwips, pos);
        drawn.push_back(pos);
        ASSERT_TRUE(printer->endPage());
    }
    ASSERT_TRUE(printer->endDoc());
    EXPECT_EQ(drawn, measured);
    for (std::size_t page : {std::size_t{1}, log->jobs[0].pages.size() - 1}) {
        SCOPED_TRACE(page);
        const gfx::Image& image = log->jobs[0].pages[page];
        EXPECT_GT(inkIn(image, rectPixels, true), 1000);
        EXPECT_EQ(inkIn(image, rectPixels, false), 0);
    }
    // Starting at the end of the text returns the end again and does not fail.
    EXPECT_EQ(text.formatRange(reference, nullptr, rectTwips, text.length()), text.length());
}

TEST_F(RichTextRangeTest, DrawsPicturesUnderTheTargetsMapping) {
    print::RichTextRange text;
    const std::string rtf = "{\\rtfBefore the picture\\par\\pict\\parAfter it}";
    std::size_t offset = 0;
    // Hands out at most 7 bytes a call, so words are split between reads: the fourth read ends on
    // the backslash of "\pict". A return of 0 marks the end.
    ASSERT_TRUE(text.streamIn([&](char* buffer, long size) {
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(size) > 7 ? 7 : size, rtf.size() - offset);
        std::copy_n(rtf.data() + offset, n, buffer);
        offset += n;
        return static_cast<long>(n);
    }));
    const gfx::DC reference = gfx::DC::information(printerSheet());
    // A screen picture at 96 dpi showing the printer's units at true size.
    gfx::Image screen(400, 300);
    screen.fill(gfx::rgb(255, 255, 255));
    gfx::DC dc(screen);
    dc.setMapMode(gfx::MapMode::Anisotropic);
    // 300 logical units cover 96 screen pixels, so the 600 printer pixels of the 2 inch rectangle
    // become 192.
    dc.setWindowExt(gfx::Size{300, 300});
    dc.setViewportExt(gfx::Size{96, 96});
    const gfx::Rect rectTwips{0, 0, 2880, 2880};  // 600 printer pixels square, 192 on the screen
    EXPECT_EQ(text.formatRange(reference, &dc, rectTwips, 0), text.length());
    // The caller's mapping must still be in place after the drawing.
    EXPECT_EQ(dc.mapMode(), gfx::MapMode::Anisotropic);

    int red = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) red += screen.pixel(x, y) == gfx::rgb(255, 0, 0) ? 1 : 0;
    // The picture keeps its size in inches (120 pixels at 96 dpi) on the printer and on the screen.
    EXPECT_NEAR(red, 120 * 120, 500);
    EXPECT_GT(inkIn(screen, gfx::Rect{0, 0, 192, 192}, true), red + 50);  // and the text
    EXPECT_EQ(inkIn(screen, gfx::Rect{0, 0, 192, 192}, false), 0);
}

TEST_F(RichTextRangeTest, APageBreakEndsThePageEvenWhenMoreWouldFit) {
    print::RichTextRange text;
    ASSERT_TRUE(text.load("{\\rtfOne\\par\\page Two\\parThree\\par\\page Four}"));
    const gfx::DC reference = gfx::DC::information(printerSheet());
    // Three inches of height hold all four short lines, so only the page breaks can end a page.
    const gfx::Rect rectTwips{0, 0, 4320, 4320};
    std::vector<int> starts{0};
    for (int pos = 0; pos < text.length();)
        starts.push_back(pos = text.formatRange(reference, nullptr, rectTwips, pos));
    // "One\n", "Two\nThree\n", "Four": a break is never taken before a page's first line.
    EXPECT_EQ(starts, (std::vector<int>{0, 4, 14, 18}));
}

TEST_F(RichTextRangeTest, TextTheReaderRefusesLoadsNothing) {
    print::RichTextRange text;
    EXPECT_FALSE(text.load("plain words"));
    EXPECT_EQ(text.length(), 0);
    // With no reader set, even text with the right prefix fails to load.
    ui::setRtfReader(nullptr);
    EXPECT_FALSE(text.load("{\\rtfWords}"));
}
