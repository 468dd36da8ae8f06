/*
 * Builds PDF files in memory for the tests and returns their bytes as strings, in two ways. Some
 * pages are painted through Qt's PDF writer into a buffer; the others are put together as object
 * bodies that pdfFromObjects numbers and joins, working out the byte offsets itself. The text mode
 * page takes its lines from a shared table, whose order alone decides where each line stands on
 * the page, so a reader of the page can find a line from its index.
 */
#include "platform/pdf/tests/support/PdfFixture.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace pdftest {

std::string makePdf(const std::vector<std::pair<double, double>>& pageSizesPoints) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The block ends the painter and then the writer before the bytes are read; the writer
        // completes the file only then, and a copy taken earlier would be cut short.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, so the 72-unit square is 72 points
        // wide.
        writer.setResolution(72);
        auto layoutFor = [](const std::pair<double, double>& size) {
            return QPageLayout(QPageSize(QSizeF(size.first, size.second), QPageSize::Point),
                               QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
        };
        if (pageSizesPoints.empty()) return {};
        // The painter opens the first page as it starts, so that page's size has to be set before
        // it; later sizes are set before newPage for the same reason.
        writer.setPageLayout(layoutFor(pageSizesPoints.front()));
        QPainter painter(&writer);
        for (std::size_t i = 0; i < pageSizesPoints.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(layoutFor(pageSizesPoints[i]));
                writer.newPage();
            }
            painter.fillRect(QRectF(0, 0, 72, 72), Qt::black);
        }
    }
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

void setLetterPage(QPdfWriter& writer, int dotsPerInch) {
    writer.setResolution(dotsPerInch);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
}

std::string makeDrawnPdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        setLetterPage(writer, 72);
        QPainter painter(&writer);
        painter.fillRect(QRectF(300, 60, 120, 40), QColor(200, 0, 0));
        painter.setPen(QPen(QColor(0, 0, 200), 3, Qt::DashLine));
        painter.drawLine(QPointF(60, 300), QPointF(500, 340));
        QImage quarters(40, 40, QImage::Format_RGB32);
        // Black is top left, green bottom right and the rest yellow, so a picture mirrored either
        // way puts yellow where black belongs.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                quarters.setPixel(x, y, x < 20 && y < 20 ? qRgb(0, 0, 0)
                                        : x >= 20 && y >= 20 ? qRgb(0, 160, 0)
                                                             : qRgb(255, 255, 0));
        painter.drawImage(QRectF(400, 400, 120, 120), quarters);
        QFont serif(QStringLiteral("Liberation Serif"));
        serif.setPixelSize(28);
        painter.setFont(serif);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(60, 160), QStringLiteral("office fifty affluent"));
        QFont sans(QStringLiteral("DejaVu Sans"));
        sans.setPixelSize(22);
        sans.setBold(true);
        painter.setFont(sans);
        // The clip ends at x = 210, inside the text. Without the restore it would also hide the
        // turned word, which starts at (560, 700).
        painter.save();
        painter.setClipRect(QRectF(60, 180, 150, 40));
        painter.drawText(QPointF(60, 210), QStringLiteral("clipped halfway through"));
        painter.restore();
        painter.translate(560, 700);
        painter.rotate(-90);
        painter.setPen(QColor(0, 120, 0));
        painter.drawText(QPointF(0, 0), QStringLiteral("turned"));
    }
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// The body at index i becomes object i + 1, so references such as "2 0 R" inside the bodies depend
// on the order of the list.
std::string pdfFromObjects(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's number: 9 for the
        // first, just after the nine-byte header.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The count includes the free entry 0: four objects give "0 5", and /Size 5 below.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        const std::string number = std::to_string(offset);
        // Each entry must be exactly 20 bytes, hence the zero padding (9 becomes 0000000009) and
        // the blank before the line end.
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::string pdfWithMediaBox(const std::string& width, const std::string& height) {
    // PDF measures y upwards from the bottom, so the square hangs from the top edge by its
    // negative height: on a page 200 high it covers 128 to 200.
    const std::string content = "0 g 0 " + height + " 72 -72 re f";
    return pdfFromObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height + "] /Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"});
}

const std::vector<TextModeLine>& textModeLines() {
    // White fill (1 g) leaves no ink on white paper, so FillClip shows only through its blue band.
    static const std::vector<TextModeLine> lines = {
        {"Filled", "0 g 0 Tr", false, true},        {"Stroked", "1 g 0 G 1 Tr", false, true},
        {"Outlined", "1 g 0 G 2 Tr", false, true},  {"Heavy", "0 g 0 G 2 Tr", false, true},
        {"Invisible", "0 g 3 Tr", false, false},    {"FillClip", "1 g 4 Tr", true, true},
        {"StrokeClip", "1 g 0 G 5 Tr", true, true}, {"BothClip", "1 g 0 G 6 Tr", true, true},
        {"ClipBand", "7 Tr", true, true},           {"ClipAlone", "7 Tr", false, false},
    };
    return lines;
}

std::string makeTextModesPdf(const std::string& fontDictionary, bool multiply) {
    std::string content = multiply ? "/G1 gs\n" : "";
    // Baselines count from the page's bottom: 720, 660 and so on down to 180 for the tenth line.
    double baseline = 792 - 72;
    for (const TextModeLine& line : textModeLines()) {
        const std::string y = std::to_string(int(baseline));
        content += "q " + std::string(line.drawing) + " 1.5 w BT /F1 24 Tf 72 " + y + " Td (" + line.word +
                   ") Tj ET";
        // A text clip takes effect at ET and lasts until Q, so the band must come between them.
        // For the first line it spans 712 to 742, clear of the next line's.
        if (line.bandAfter) content += " 0 0 1 rg 0 " + std::to_string(int(baseline) - 8) + " 612 30 re f";
        content += " Q\n";
        baseline -= 60;
    }
    return pdfFromObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 "
         "0 R "
         ">> /ExtGState << /G1 6 0 R >> >> >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
         fontDictionary.empty() ? "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>" : fontDictionary,
         "<< /Type /ExtGState /BM /Multiply >>"});
}

}  // namespace pdftest
