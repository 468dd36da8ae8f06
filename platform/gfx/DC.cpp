#include "platform/gfx/DC.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <optional>
#include <utility>

#include "platform/gfx/QtBridge.h"

namespace plat::gfx {

struct DC::Impl {
    std::unique_ptr<QPainter> ownPainter;  // set when the context opened the painter itself
    QPainter* painter = nullptr;
    QImage* image = nullptr;  // the target when it is a picture in memory
    FontSpec font = stockFont(StockFont::System);
    QFont qfont;
    Color textColor = rgb(0, 0, 0);
    Color bkColor = rgb(255, 255, 255);
    BkMode bkMode = BkMode::Opaque;
    QPen pen{QColor(0, 0, 0)};
    QPoint current;
    std::optional<QRect> clip;

    void init(QPainter& p) {
        painter = &p;
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        if (painter->device()->devType() == QInternal::Image) image = static_cast<QImage*>(painter->device());
        qfont = qt::toQFont(font, painter->device()->logicalDpiY());
        if (painter->hasClipping()) clip = painter->clipBoundingRect().toAlignedRect();
    }
    QRect deviceRect() const { return QRect(0, 0, painter->device()->width(), painter->device()->height()); }
    QFontMetrics metrics() const { return QFontMetrics(qfont, painter->device()); }
    void applyClip() {
        if (clip) {
            painter->setClipRect(*clip);
        } else {
            painter->setClipping(false);
        }
    }
};

namespace {

QRect toQRect(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

Rect fromQRect(const QRect& r) {
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRectF toQRectF(const Rect& r) {
    return QRectF(r.left, r.top, r.width(), r.height());
}

QPainter::CompositionMode toCompositionMode(RasterOp op) {
    switch (op) {
        case RasterOp::Or:
            return QPainter::RasterOp_SourceOrDestination;
        case RasterOp::And:
            return QPainter::RasterOp_SourceAndDestination;
        case RasterOp::Xor:
            return QPainter::RasterOp_SourceXorDestination;
        case RasterOp::Copy:
            break;
    }
    return QPainter::CompositionMode_Source;
}

int toQtTextFlags(unsigned format) {
    int flags = 0;
    if (format & dt::kCenter) {
        flags |= Qt::AlignHCenter;
    } else if (format & dt::kRight) {
        flags |= Qt::AlignRight;
    } else {
        flags |= Qt::AlignLeft;
    }
    if ((format & dt::kSingleLine) && (format & dt::kVCenter)) {
        flags |= Qt::AlignVCenter;
    } else if ((format & dt::kSingleLine) && (format & dt::kBottom)) {
        flags |= Qt::AlignBottom;
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & dt::kSingleLine) flags |= Qt::TextSingleLine;
    if ((format & dt::kWordBreak) && !(format & dt::kSingleLine)) flags |= Qt::TextWordWrap;
    if (format & dt::kExpandTabs) flags |= Qt::TextExpandTabs;
    if (!(format & dt::kNoPrefix)) flags |= Qt::TextShowMnemonic;
    return flags;
}

}  // namespace

DC::DC(Image& target) : m_impl(std::make_unique<Impl>()) {
    m_impl->ownPainter = std::make_unique<QPainter>(&target.impl().image);
    m_impl->init(*m_impl->ownPainter);
}

DC::DC(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
DC::DC(DC&& other) noexcept = default;
DC::~DC() = default;

DC qt::makeDC(QPainter& painter) {
    auto impl = std::make_unique<DC::Impl>();
    impl->init(painter);
    return DC(std::move(impl));
}

int DC::dpiX() const {
    return m_impl->painter->device()->logicalDpiX();
}
int DC::dpiY() const {
    return m_impl->painter->device()->logicalDpiY();
}

FontSpec DC::selectFont(const FontSpec& font) {
    FontSpec previous = m_impl->font;
    m_impl->font = font;
    m_impl->qfont = qt::toQFont(font, dpiY());
    return previous;
}

const FontSpec& DC::font() const {
    return m_impl->font;
}

TextMetrics DC::textMetrics() const {
    const QFontMetrics fm = m_impl->metrics();
    TextMetrics tm;
    tm.ascent = fm.ascent();
    tm.descent = fm.descent();
    tm.height = tm.ascent + tm.descent;
    tm.internalLeading = std::max(0, tm.height - m_impl->qfont.pixelSize());
    tm.externalLeading = std::max(0, fm.leading());
    tm.aveCharWidth = fm.averageCharWidth();
    tm.maxCharWidth = fm.maxWidth();
    return tm;
}

Size DC::textExtent(std::string_view text) const {
    const QFontMetrics fm = m_impl->metrics();
    return Size{fm.horizontalAdvance(qt::toQString(text)), fm.height()};
}

Color DC::setTextColor(Color color) {
    return std::exchange(m_impl->textColor, color);
}
Color DC::setBkColor(Color color) {
    return std::exchange(m_impl->bkColor, color);
}
BkMode DC::setBkMode(BkMode mode) {
    return std::exchange(m_impl->bkMode, mode);
}
Color DC::textColor() const {
    return m_impl->textColor;
}

void DC::textOut(int x, int y, std::string_view text) {
    const QString qs = qt::toQString(text);
    const QFontMetrics fm = m_impl->metrics();
    QPainter& p = *m_impl->painter;
    if (m_impl->bkMode == BkMode::Opaque) {
        p.fillRect(QRect(x, y, fm.horizontalAdvance(qs), fm.height()), qt::toQColor(m_impl->bkColor));
    }
    p.setFont(m_impl->qfont);
    p.setPen(qt::toQColor(m_impl->textColor));
    p.drawText(QPoint(x, y + fm.ascent()), qs);
    p.setPen(m_impl->pen);
}

int DC::drawText(std::string_view text, Rect& rect, unsigned format) {
    QString qs = qt::toQString(text);
    const QFontMetrics fm = m_impl->metrics();
    const int flags = toQtTextFlags(format);
    if ((format & dt::kEndEllipsis) && (format & dt::kSingleLine)) {
        qs = fm.elidedText(qs, Qt::ElideRight, rect.width(), flags & Qt::TextShowMnemonic);
    }
    if ((format & dt::kCalcRect) && (format & dt::kSingleLine)) {
        // One line measures by its advance, as the system does; '&' prefixes take no room.
        QString shown = qs;
        if (!(format & dt::kNoPrefix)) {
            shown.clear();
            for (qsizetype i = 0; i < qs.size(); ++i) {
                if (qs[i] == QLatin1Char('&') && i + 1 < qs.size()) ++i;
                shown += qs[i];
            }
        }
        rect.right = rect.left + fm.horizontalAdvance(shown);
        rect.bottom = rect.top + fm.height();
        return fm.height();
    }
    if (format & dt::kCalcRect) {
        const int width = (format & dt::kSingleLine) || rect.width() <= 0 ? 1 << 20 : rect.width();
        const QRect bounds = fm.boundingRect(QRect(rect.left, rect.top, width, 1 << 20), flags, qs);
        rect.right = rect.left + bounds.width();
        rect.bottom = rect.top + bounds.height();
        return bounds.height();
    }
    QPainter& p = *m_impl->painter;
    const QRect box = toQRect(rect);
    const QRect textBox = fm.boundingRect(box, flags, qs);
    if (!(format & dt::kNoClip)) {
        p.save();
        p.setClipRect(m_impl->clip ? box.intersected(*m_impl->clip) : box);
    }
    if (m_impl->bkMode == BkMode::Opaque) p.fillRect(textBox, qt::toQColor(m_impl->bkColor));
    p.setFont(m_impl->qfont);
    p.setPen(qt::toQColor(m_impl->textColor));
    p.drawText(box, flags, qs);
    p.setPen(m_impl->pen);
    if (!(format & dt::kNoClip)) p.restore();
    return textBox.height();
}

void DC::fillRect(const Rect& rect, Color color) {
    m_impl->painter->fillRect(toQRect(rect), qt::toQColor(color));
}

void DC::frameRect(const Rect& rect, Color color) {
    if (rect.isEmpty()) return;
    fillRect(Rect{rect.left, rect.top, rect.right, rect.top + 1}, color);
    fillRect(Rect{rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
    fillRect(Rect{rect.left, rect.top, rect.left + 1, rect.bottom}, color);
    fillRect(Rect{rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

void DC::setPen(Color color, int width) {
    m_impl->pen = QPen(qt::toQColor(color), width);
    m_impl->painter->setPen(m_impl->pen);
}

void DC::moveTo(int x, int y) {
    m_impl->current = QPoint(x, y);
}

void DC::lineTo(int x, int y) {
    // The system's lines leave out their last pixel; Qt's include it.
    QPoint end(x, y);
    const QPoint start = m_impl->current;
    if (start.y() == y && start.x() != x) end.rx() += x > start.x() ? -1 : 1;
    if (start.x() == x && start.y() != y) end.ry() += y > start.y() ? -1 : 1;
    m_impl->painter->setPen(m_impl->pen);
    if (start != QPoint(x, y)) m_impl->painter->drawLine(start, end);
    m_impl->current = QPoint(x, y);
}

void DC::drawImage(int x, int y, const Image& image) {
    if (!image.isNull()) m_impl->painter->drawImage(QPoint(x, y), image.impl().image);
}

void DC::drawImage(const Rect& dest, const Image& image) {
    if (!image.isNull()) m_impl->painter->drawImage(toQRect(dest), image.impl().image);
}

void DC::stretchImage(const Rect& dest, const Image& image, const Rect& source, RasterOp op) {
    if (image.isNull() || dest.isEmpty() || source.isEmpty()) return;
    QPainter& painter = *m_impl->painter;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(toCompositionMode(op));
    // An opaque copy, so that the raster operations see colours and not premultiplied values.
    const QImage& picture = image.impl().image;
    const QImage opaque = picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_RGB32) : picture;
    painter.drawImage(toQRectF(dest), opaque, toQRectF(source));
    painter.restore();
}

void DC::setClipRect(const Rect& rect) {
    m_impl->clip = toQRect(rect);
    m_impl->applyClip();
}

void DC::intersectClipRect(const Rect& rect) {
    m_impl->clip = m_impl->clip ? m_impl->clip->intersected(toQRect(rect)) : toQRect(rect);
    m_impl->applyClip();
}

void DC::clearClip() {
    m_impl->clip.reset();
    m_impl->applyClip();
}

Rect DC::clipBox() const {
    const QRect device = m_impl->deviceRect();
    return fromQRect(m_impl->clip ? m_impl->clip->intersected(device) : device);
}

Image DC::readPixels(const Rect& rect) const {
    if (m_impl->image == nullptr) return Image();
    Image result(rect.width(), rect.height());
    result.impl().image =
        m_impl->image->copy(toQRect(rect)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return result;
}

}  // namespace plat::gfx
