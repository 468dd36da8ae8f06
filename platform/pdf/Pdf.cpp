#include "platform/pdf/Pdf.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QByteArray>
#include <QImage>
#include <cstring>

namespace plat::pdf {

struct Document::Impl {
    std::unique_ptr<Poppler::Document> document;
};

Document::Document(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Document::~Document() = default;

std::unique_ptr<Document> Document::open(const std::uint8_t* data, std::size_t size) {
    // Poppler writes its complaints about damaged files to the console; callers learn of a
    // failure from the result instead.
    static const bool quiet = [] {
        Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
        return true;
    }();
    (void)quiet;
    if (!data || size == 0 || size > std::size_t(INT32_MAX)) return nullptr;
    // Poppler keeps reading from the array for the document's life, so it holds its own copy.
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || document->isLocked()) return nullptr;
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    document->setPaperColor(Qt::white);
    auto impl = std::make_unique<Impl>();
    impl->document = std::move(document);
    return std::unique_ptr<Document>(new Document(std::move(impl)));
}

int Document::pageCount() const {
    return m_impl->document->numPages();
}

bool Document::pageSize(int page, double& widthPoints, double& heightPoints) const {
    if (page < 0 || page >= pageCount()) return false;
    std::unique_ptr<Poppler::Page> p = m_impl->document->page(page);
    if (!p) return false;
    const QSizeF size = p->pageSizeF();
    widthPoints = size.width();
    heightPoints = size.height();
    return true;
}

bool Document::render(int page, double dpi, int width, int height, std::uint8_t* pixels,
                      std::size_t stride) const {
    if (page < 0 || page >= pageCount() || width < 1 || height < 1 || !pixels ||
        stride < std::size_t(width) * 3)
        return false;
    std::unique_ptr<Poppler::Page> p = m_impl->document->page(page);
    if (!p) return false;
    const QImage image = p->renderToImage(dpi, dpi, 0, 0, width, height);
    if (image.isNull() || image.width() < width || image.height() < height) return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        std::uint8_t* target = pixels + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            target[3 * x] = std::uint8_t(qBlue(source[x]));
            target[3 * x + 1] = std::uint8_t(qGreen(source[x]));
            target[3 * x + 2] = std::uint8_t(qRed(source[x]));
        }
    }
    return true;
}

}  // namespace plat::pdf
