#include "platform/pdf/tests/support/PdfFixture.h"

#include <QBuffer>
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
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        auto layoutFor = [](const std::pair<double, double>& size) {
            return QPageLayout(QPageSize(QSizeF(size.first, size.second), QPageSize::Point),
                               QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
        };
        if (pageSizesPoints.empty()) return {};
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

}  // namespace pdftest
