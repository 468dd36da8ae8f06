#include <gtest/gtest.h>

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <string>
#include <vector>

#include "platform/pdf/Pdf.h"
#include "platform/pdf/tests/support/PdfFixture.h"

namespace {

class TextPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::instance() == nullptr) {  // fonts and painters need the application
            static int argc = 1;
            static char name[] = "plat_pdf_tests";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
    }
};

std::unique_ptr<plat::pdf::Document> openBytes(const QByteArray& bytes) {
    return plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                     std::size_t(bytes.size()));
}

QImage white(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The page painted by paintAsText onto white at 72 dpi (a null image when it refused the page).
QImage paintedAsText(const plat::pdf::Document& document, int width, int height) {
    QImage image = white(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool painted = document.paintAsText(0, painter, 0, 0, width, height);
    painter.end();
    return painted ? image : QImage();
}

// The text of a page's words, each followed by a blank.
std::u16string wordsOf(const plat::pdf::Document& document, int page) {
    std::u16string text;
    for (const plat::pdf::Word& word : document.words(page)) text += word.text + u" ";
    return text;
}

// One Letter page whose content draws with font /F1 (`font`, its dictionary) and graphics state
// /G1 (`graphicsState`).
std::string pageWithFont(const std::string& font, const std::string& content,
                         const std::string& graphicsState = "<< >>") {
    return pdftest::pdfFromObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 "
         "0 R "
         ">> /ExtGState << /G1 6 0 R >> >> >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream", font,
         graphicsState});
}

// The widths of Liberation Serif's letters from the space to the tilde, in thousandths of an em.
std::string liberationSerifWidths() {
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(1000);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QRawFont raw = QRawFont::fromFont(font);
    QString letters;
    for (char c = 32; c < 127; ++c) letters += QChar(c);
    const QList<QPointF> advances =
        raw.advancesForGlyphIndexes(raw.glyphIndexesForString(letters), QRawFont::UseDesignMetrics);
    std::string widths = "[";
    for (const QPointF& advance : advances) widths += std::to_string(int(std::lround(advance.x()))) + " ";
    return widths + "]";
}

}  // namespace

// A page of Qt's PDF writer (text in two fonts, bold and turned a quarter, a clip through a word,
// a filled shape, a dashed line, a picture of four colours) is drawn as its render shows it, and
// drawn into a PDF its words are text in embedded fonts again.
TEST_F(TextPaintTest, APageIsDrawnAsItsRenderShowsItWithItsWordsAsText) {
    auto document = openBytes(QByteArray::fromStdString(pdftest::makeDrawnPdf()));
    ASSERT_TRUE(document);

    const int width = 612, height = 792;
    std::vector<std::uint8_t> rendered(std::size_t(width) * height * 3);
    ASSERT_TRUE(document->render(0, 72, width, height, rendered.data(), std::size_t(width) * 3));
    const QImage drawn = paintedAsText(*document, width, height);
    ASSERT_FALSE(drawn.isNull()) << "the page was refused";
    int inked = 0, differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* bgr = &rendered[(std::size_t(y) * width + std::size_t(x)) * 3];
            const QRgb pixel = drawn.pixel(x, y);
            inked += bgr[0] + bgr[1] + bgr[2] < 600;
            const int difference = std::max({std::abs(bgr[0] - qBlue(pixel)), std::abs(bgr[1] - qGreen(pixel)),
                                             std::abs(bgr[2] - qRed(pixel))});
            differing += difference > 128;
        }
    }
    EXPECT_GT(inked, 20000);
    EXPECT_LT(differing, inked / 25) << "the drawing is not where the render shows it";

    // Into a PDF: the words as text, in the fonts embedded, the clipped word whole in the text.
    QBuffer printed;
    printed.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&printed);
        pdftest::setLetterPage(writer, 1200);
        QPainter painter(&writer);
        ASSERT_TRUE(document->paintAsText(0, painter, 0, 0, painter.viewport().width(), painter.viewport().height()));
    }
    EXPECT_GE(printed.data().count("/FontFile2"), 2) << "the fonts are not embedded";
    auto again = openBytes(printed.data());
    ASSERT_TRUE(again);
    const std::u16string text = wordsOf(*again, 0);
    for (const std::u16string word : {u"office", u"fifty", u"affluent", u"clipped", u"halfway", u"turned"})
        EXPECT_NE(text.find(word + u" "), std::u16string::npos) << std::string(word.begin(), word.end());
}

// Whether a pixel holds ink: anything but near white.
bool inked(QRgb pixel) {
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 600;
}

// Every text render mode is drawn as the render (the view) shows it, line by line of the page of
// modes: stroked letters, outlined letters (white fill, black stroke) and the bands filled
// through clipping text show as their letters, invisible text and a clip with nothing drawn
// through it show nothing. So do the outlines of a font that is not installed (the drawing
// that prints a PDF exhibit), the letters of an installed one (an office document's print), and
// a page that the drawing refuses (a blend mode), which is drawn as the view's picture.
TEST_F(TextPaintTest, EveryTextRenderModeIsDrawnAsTheRenderShowsIt) {
    const std::string serif =
        "<< /Type /Font /Subtype /TrueType /BaseFont /LiberationSerif /FirstChar 32 "
        "/LastChar 126 /Widths " +
        liberationSerifWidths() + " /Encoding /WinAnsiEncoding >>";
    const struct {
        const char* what;
        std::string pdf;
        bool asText;
    } roads[] = {
        {"every glyph an outline", pdftest::makeTextModesPdf(), false},
        {"the installed font's letters", pdftest::makeTextModesPdf(serif), true},
        {"the view's picture of a page in a blend mode", pdftest::makeTextModesPdf("", true), false},
    };
    const int width = 612, height = 792;
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        auto document = openBytes(QByteArray::fromStdString(road.pdf));
        ASSERT_TRUE(document);
        std::vector<std::uint8_t> rendered(std::size_t(width) * height * 3);
        ASSERT_TRUE(document->render(0, 72, width, height, rendered.data(), std::size_t(width) * 3));
        QImage drawn = white(width, height);
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            ASSERT_TRUE(road.asText ? document->paintAsText(0, painter, 0, 0, width, height)
                                    : document->paint(0, painter, 0, 0, width, height));
        }
        const std::vector<pdftest::TextModeLine>& lines = pdftest::textModeLines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i].word);
            // The line's band: its letters and the band filled through them, the page across.
            const int baseline = 72 + 60 * int(i);
            int view = 0, drawing = 0, differing = 0;
            for (int y = baseline - 26; y < baseline + 10; ++y) {
                for (int x = 0; x < width; ++x) {
                    const std::uint8_t* bgr = &rendered[(std::size_t(y) * width + std::size_t(x)) * 3];
                    const QRgb shown = qRgb(bgr[2], bgr[1], bgr[0]), pixel = drawn.pixel(x, y);
                    view += inked(shown);
                    drawing += inked(pixel);
                    differing += std::max({std::abs(qRed(shown) - qRed(pixel)),
                                           std::abs(qGreen(shown) - qGreen(pixel)),
                                           std::abs(qBlue(shown) - qBlue(pixel))}) > 128;
                }
            }
            if (lines[i].inked) {
                EXPECT_GT(view, 100) << "the view shows nothing of the line";
                EXPECT_GT(drawing, view / 2) << "the line's ink is missing";
                EXPECT_LT(differing, view / 4) << "the line is not drawn as the view shows it";
            } else {
                EXPECT_EQ(view, 0) << "the view shows the line";
                EXPECT_EQ(drawing, 0) << "the line is drawn where the view shows nothing";
            }
        }
    }
}

// A word whose box is taller than any page (a font of a billion points) is laid in the text layer
// beneath the drawing at the largest size: its size in pixels no longer overflows.
TEST_F(TextPaintTest, AWordTallerThanAnyPageIsPainted) {
    auto document = openBytes(QByteArray::fromStdString(pageWithFont(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", "BT /F1 1000000000 Tf 10 10 Td (Huge) Tj ET")));
    ASSERT_TRUE(document);
    ASSERT_FALSE(document->words(0).empty());
    QImage image = white(612, 792);
    QPainter painter(&image);
    EXPECT_TRUE(document->paint(0, painter, 0, 0, 612, 792));
}

// A page is drawn with its text as letters only when each font is the installed font of its name
// (as wide as the PDF says) and nothing on the page needs what the drawing leaves out; otherwise
// nothing at all is drawn, and the caller draws the page as outlines.
TEST_F(TextPaintTest, APageIsRefusedWholeWhenItsTextOrDrawingCannotBeDrawnSo) {
    const std::string widths = liberationSerifWidths();
    const auto trueType = [](const std::string& name, const std::string& widthArray) {
        return "<< /Type /Font /Subtype /TrueType /BaseFont /" + name +
               " /FirstChar 32 /LastChar 126 /Widths " + widthArray + " /Encoding /WinAnsiEncoding >>";
    };
    std::string otherWidths = "[";
    for (int c = 32; c < 127; ++c) otherWidths += "600 ";
    otherWidths += "]";
    const std::string text = "0 0 1 rg 40 40 100 100 re f BT /F1 24 Tf 72 700 Td (office fifty) Tj ET";
    const struct {
        const char* what;
        std::string pdf;
        bool drawn;
    } cases[] = {
        {"the installed font with its widths", pageWithFont(trueType("LiberationSerif", widths), text), true},
        {"a subset of it", pageWithFont(trueType("ABCDEF+LiberationSerif", widths), text), true},
        {"invisible text", pageWithFont(trueType("LiberationSerif", widths), "3 Tr " + text), true},
        {"a font that is not installed", pageWithFont(trueType("NoSuchFontAnywhere", widths), text), false},
        {"another font's widths under the name", pageWithFont(trueType("LiberationSerif", otherWidths), text),
         false},
        {"stroked text", pageWithFont(trueType("LiberationSerif", widths), "1 Tr " + text), true},
        {"clipping text", pageWithFont(trueType("LiberationSerif", widths), "7 Tr " + text), true},
        {"filled and stroked text in a font that is not installed",
         pageWithFont(trueType("NoSuchFontAnywhere", widths), "2 Tr " + text), false},
        {"a blend mode",
         pageWithFont(trueType("LiberationSerif", widths), "/G1 gs " + text, "<< /BM /Multiply >>"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto document = openBytes(QByteArray::fromStdString(c.pdf));
        ASSERT_TRUE(document);
        QImage image = white(612, 792);
        QPainter painter(&image);
        EXPECT_EQ(document->paintAsText(0, painter, 0, 0, 612, 792), c.drawn);
        painter.end();
        if (c.drawn) {
            EXPECT_EQ(image.pixel(90, 700), qRgb(0, 0, 255)) << "the square is not drawn";
        } else {
            EXPECT_EQ(image, white(612, 792)) << "something was drawn";
            QImage outlines = white(612, 792);
            QPainter fallback(&outlines);
            EXPECT_TRUE(document->paint(0, fallback, 0, 0, 612, 792));
        }
    }
}
