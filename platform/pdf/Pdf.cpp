#include "platform/pdf/Pdf.h"

#include <poppler/qt6/poppler-link.h>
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
    OpenStatus status;
    return open(data, size, status);
}

std::unique_ptr<Document> Document::open(const std::uint8_t* data, std::size_t size, OpenStatus& status) {
    status = OpenStatus::Unreadable;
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
    if (!document) return nullptr;
    if (document->isLocked()) {
        status = OpenStatus::Locked;
        return nullptr;
    }
    status = OpenStatus::Ok;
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

std::vector<Word> Document::words(int page) const {
    std::vector<Word> words;
    if (page < 0 || page >= pageCount()) return words;
    std::unique_ptr<Poppler::Page> p = m_impl->document->page(page);
    if (!p) return words;
    const std::vector<std::unique_ptr<Poppler::TextBox>> boxes = p->textList();
    words.reserve(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Poppler::TextBox& box = *boxes[i];
        Word word;
        word.text = box.text().toStdU16String();
        const QRectF r = box.boundingBox();
        word.left = r.left();
        word.top = r.top();
        word.right = r.right();
        word.bottom = r.bottom();
        word.spaceAfter = box.hasSpaceAfter();
        // The text layer links the words of one line; the last one of a line has no successor.
        word.endsLine = box.nextWord() == nullptr;
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<Link> Document::links(int page) const {
    std::vector<Link> result;
    if (page < 0 || page >= pageCount()) return result;
    std::unique_ptr<Poppler::Page> p = m_impl->document->page(page);
    if (!p) return result;
    const QSizeF size = p->pageSizeF();
    for (const auto& link : p->links()) {
        Link out;
        // Link areas come normalised to the page (0..1), sometimes with top and bottom swapped.
        const QRectF area = link->linkArea().normalized();
        out.left = area.left() * size.width();
        out.right = area.right() * size.width();
        out.top = area.top() * size.height();
        out.bottom = area.bottom() * size.height();
        if (link->linkType() == Poppler::Link::Browse) {
            out.uri = static_cast<const Poppler::LinkBrowse&>(*link).url().toStdString();
        } else if (link->linkType() == Poppler::Link::Goto) {
            const auto& go = static_cast<const Poppler::LinkGoto&>(*link);
            if (go.isExternal()) continue;
            const Poppler::LinkDestination destination = go.destination();
            out.destination = destination.destinationName().toStdString();
            out.targetPage = destination.pageNumber() - 1;
        } else {
            continue;
        }
        result.push_back(std::move(out));
    }
    return result;
}

namespace {

void collectOutline(const QVector<Poppler::OutlineItem>& items, int level, double pageHeight,
                    std::vector<OutlineEntry>& out) {
    for (const Poppler::OutlineItem& item : items) {
        OutlineEntry entry;
        entry.title = item.name().toStdString();
        entry.level = level;
        if (const QSharedPointer<const Poppler::LinkDestination> destination = item.destination()) {
            entry.page = destination->pageNumber() - 1;
            if (destination->isChangeTop()) entry.top = destination->top() * pageHeight;
        }
        out.push_back(std::move(entry));
        if (item.hasChildren()) collectOutline(item.children(), level + 1, pageHeight, out);
    }
}

}  // namespace

std::vector<OutlineEntry> Document::outline() const {
    std::vector<OutlineEntry> result;
    double width = 0, height = 0;
    pageSize(0, width, height);
    collectOutline(m_impl->document->outline(), 0, height, result);
    return result;
}

bool Document::namedDestination(const std::string& name, int& page, double& top) const {
    std::unique_ptr<Poppler::LinkDestination> destination =
        m_impl->document->linkDestination(QString::fromStdString(name));
    if (!destination || destination->pageNumber() < 1 || destination->pageNumber() > pageCount())
        return false;
    page = destination->pageNumber() - 1;
    double width = 0, height = 0;
    pageSize(page, width, height);
    top = destination->isChangeTop() ? destination->top() * height : 0;
    return true;
}

}  // namespace plat::pdf
