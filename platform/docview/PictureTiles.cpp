#include "platform/docview/PictureTiles.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace plat::docview {
namespace {

// The most tiles one area is drawn with: more (a picture scaled far down and repeated many times)
// is left to the target as the picture's pattern.
constexpr long long kMaxTilesAnArea = 8192;

// A large picture and the tiles of it made so far (null until first drawn), row after row.
struct TiledPicture {
    QPixmap pixmap;  // kept, so that its key stays its own
    QImage picture;
    int columns = 0;
    int rows = 0;
    std::vector<QImage> tiles;

    explicit TiledPicture(const QPixmap& from) : pixmap(from), picture(from.toImage()) {
        columns = (picture.width() + kPictureTileWidth - 1) / kPictureTileWidth;
        rows = (picture.height() + kPictureTileHeight - 1) / kPictureTileHeight;
        tiles.resize(std::size_t(columns) * std::size_t(rows));
    }
};

bool large(const QSize& size) {
    return (long long)size.width() * size.height() > kMaxUntiledPicturePixels;
}

}  // namespace

bool drawnInTiles(const QBrush& brush) {
    return brush.style() == Qt::TexturePattern && large(brush.texture().size());
}

struct PictureTiles::Impl {
    // By the key of the picture's pixmap.
    std::unordered_map<qint64, TiledPicture> byPixmap;
    long long tileCount = 0;
    long long tilePixels = 0;

    TiledPicture* of(const QPixmap& pixmap) {
        if (pixmap.isNull() || !large(pixmap.size())) return nullptr;
        auto known = byPixmap.find(pixmap.cacheKey());
        if (known == byPixmap.end()) known = byPixmap.emplace(pixmap.cacheKey(), TiledPicture(pixmap)).first;
        return known->second.picture.isNull() ? nullptr : &known->second;
    }

    TiledPicture* of(const QBrush& brush) {
        return drawnInTiles(brush) ? of(brush.texture()) : nullptr;
    }

    const QImage& tile(TiledPicture& picture, int column, int row) {
        QImage& made = picture.tiles[std::size_t(row) * std::size_t(picture.columns) + std::size_t(column)];
        if (made.isNull()) {
            made = picture.picture.copy(QRect(column * kPictureTileWidth, row * kPictureTileHeight,
                                              kPictureTileWidth, kPictureTileHeight)
                                            .intersected(picture.picture.rect()));
            ++tileCount;
            tilePixels += (long long)made.width() * made.height();
        }
        return made;
    }
};

PictureTiles::PictureTiles() : m_impl(std::make_unique<Impl>()) {}
PictureTiles::~PictureTiles() = default;

long long PictureTiles::tileCount() const {
    return m_impl->tileCount;
}

long long PictureTiles::tilePixels() const {
    return m_impl->tilePixels;
}

// The painter calls as they reach the device, passed to the target painter; the state first,
// the transform before the clip, as the painter gives a clip in the transform of its moment.
class TilingEngine : public QPaintEngine {
public:
    TilingEngine(QPainter& target, PictureTiles& tiles)
        : QPaintEngine(AllFeatures), m_target(target), m_tiles(*tiles.m_impl) {}

    bool begin(QPaintDevice*) override {
        m_target.save();
        m_base = m_target.transform();
        m_brush = QBrush();
        m_tiled = nullptr;
        m_origin = QPointF();
        return true;
    }
    bool end() override {
        m_target.restore();
        return true;
    }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags flags = state.state();
        if (flags & DirtyPen) m_target.setPen(state.pen());
        if (flags & DirtyBrush) {
            // The target never holds a large picture's brush: what it fills is drawn in tiles here.
            m_brush = state.brush();
            m_tiled = m_tiles.of(m_brush);
            m_target.setBrush(m_tiled ? QBrush() : m_brush);
        }
        if (flags & DirtyBrushOrigin) {
            m_origin = state.brushOrigin();
            m_target.setBrushOrigin(m_origin);
        }
        if (flags & DirtyBackground) m_target.setBackground(state.backgroundBrush());
        if (flags & DirtyBackgroundMode) m_target.setBackgroundMode(state.backgroundMode());
        if (flags & DirtyFont) m_target.setFont(state.font());
        if (flags & DirtyTransform) m_target.setTransform(state.transform() * m_base);
        if (flags & DirtyClipEnabled) m_target.setClipping(state.isClipEnabled());
        if (flags & DirtyClipRegion) m_target.setClipRegion(state.clipRegion(), state.clipOperation());
        if (flags & DirtyClipPath) m_target.setClipPath(state.clipPath(), state.clipOperation());
        if (flags & DirtyHints) {
            m_target.setRenderHints(QPainter::RenderHints::fromInt(~0), false);
            m_target.setRenderHints(state.renderHints(), true);
        }
        if (flags & DirtyCompositionMode) m_target.setCompositionMode(state.compositionMode());
        if (flags & DirtyOpacity) m_target.setOpacity(state.opacity());
    }

    void drawPath(const QPainterPath& path) override {
        if (m_tiled)
            fillWithBrush(path);
        else
            m_target.drawPath(path);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (mode == PolylineMode) {
            m_target.drawPolyline(points, count);
        } else if (m_tiled) {
            QPainterPath path;
            path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
            path.addPolygon(QPolygonF(QList<QPointF>(points, points + std::max(count, 0))));
            path.closeSubpath();
            fillWithBrush(path);
        } else if (mode == ConvexMode) {
            m_target.drawConvexPolygon(points, count);
        } else {
            m_target.drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        }
    }

    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        const QPolygonF polygon(QPolygon(QList<QPoint>(points, points + std::max(count, 0))));
        drawPolygon(polygon.constData(), int(polygon.size()), mode);
    }

    void drawRects(const QRectF* rects, int count) override {
        if (!m_tiled) {
            m_target.drawRects(rects, count);
            return;
        }
        for (int i = 0; i < count; ++i) {
            QPainterPath path;
            path.addRect(rects[i]);
            fillWithBrush(path);
        }
    }

    void drawRects(const QRect* rects, int count) override {
        if (!m_tiled) {
            m_target.drawRects(rects, count);
            return;
        }
        for (int i = 0; i < count; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }

    void drawEllipse(const QRectF& rect) override {
        if (!m_tiled) {
            m_target.drawEllipse(rect);
            return;
        }
        QPainterPath path;
        path.addEllipse(rect);
        fillWithBrush(path);
    }

    void drawEllipse(const QRect& rect) override {
        if (m_tiled)
            drawEllipse(QRectF(rect));
        else
            m_target.drawEllipse(rect);
    }

    void drawLines(const QLineF* lines, int count) override { m_target.drawLines(lines, count); }
    void drawLines(const QLine* lines, int count) override { m_target.drawLines(lines, count); }
    void drawPoints(const QPointF* points, int count) override { m_target.drawPoints(points, count); }
    void drawPoints(const QPoint* points, int count) override { m_target.drawPoints(points, count); }

    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override {
        m_target.drawPixmap(target, pixmap, source);
    }

    void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override {
        m_target.drawImage(target, image, source, flags);
    }

    void drawTiledPixmap(const QRectF& target, const QPixmap& pixmap, const QPointF& offset) override {
        TiledPicture* tiled = m_tiles.of(pixmap);
        QPainterPath area;
        area.addRect(target);
        if (!tiled ||
            !fillWithTiles(area, *tiled,
                           QTransform::fromTranslate(target.left() - offset.x(), target.top() - offset.y())))
            m_target.drawTiledPixmap(target, pixmap, offset);
    }

    // Text goes to the target's device as the painter gave it, with the target's state brought to
    // it first: the glyphs the layout chose, as painting straight onto that device gives them.
    // Drawn through the target painter, it would draw the text's underline once more, besides the
    // one the painter of this device drew.
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        QPaintEngine* target = m_target.paintEngine();
        if (!target) return;
        target->syncState();
        target->clearDirty(AllDirty);
        target->drawTextItem(at, item);
    }

private:
    // Fills `area` with the brush's picture as the painter would: repeated from the brush's
    // origin, through the brush's transform; then strokes it with the pen.
    void fillWithBrush(const QPainterPath& area) {
        const QTransform placed = m_brush.transform() * QTransform::fromTranslate(m_origin.x(), m_origin.y());
        if (!fillWithTiles(area, *m_tiled, placed)) {
            m_target.setBrush(m_brush);
            m_target.drawPath(area);
            m_target.setBrush(QBrush());
            return;
        }
        if (m_target.pen().style() != Qt::NoPen) m_target.drawPath(area);
    }

    // Draws the picture's tiles that `area` shows of it repeated from `placed` (the picture's
    // pixels onto the painter's coordinates), clipped to the area. False, drawing nothing, when
    // the placing cannot be undone or would take more than kMaxTilesAnArea tiles.
    bool fillWithTiles(const QPainterPath& area, TiledPicture& picture, const QTransform& placed) {
        bool invertible = false;
        const QTransform toPicture = placed.inverted(&invertible);
        const QTransform toDevice = m_target.combinedTransform();
        const QTransform fromDevice = toDevice.inverted();
        if (!invertible || !toDevice.isInvertible()) return false;
        m_target.save();
        m_target.setClipPath(area, Qt::IntersectClip);
        const QPaintDevice* device = m_target.device();
        const QRectF shown = m_target.clipBoundingRect().intersected(
            fromDevice.mapRect(QRectF(0, 0, device->width(), device->height())));
        if (shown.isEmpty()) {  // nothing of the area is seen
            m_target.restore();
            return true;
        }
        const QRectF within = toPicture.mapRect(shown);  // in the picture's pixels, repeated
        const double width = picture.picture.width(), height = picture.picture.height();
        // The repeats of the picture the area shows, and at most as many tiles of each as it shows.
        const double firstAcross = std::floor(within.left() / width),
                     lastAcross = std::ceil(within.right() / width);
        const double firstDown = std::floor(within.top() / height),
                     lastDown = std::ceil(within.bottom() / height);
        const double tiles = (lastAcross - firstAcross) *
                             std::min<double>(picture.columns, within.width() / kPictureTileWidth + 2) *
                             (lastDown - firstDown) *
                             std::min<double>(picture.rows, within.height() / kPictureTileHeight + 2);
        if (!(tiles <= kMaxTilesAnArea)) {
            m_target.restore();
            return false;
        }
        m_target.setTransform(placed * m_target.transform());
        for (double down = firstDown; down < lastDown; ++down) {
            for (double across = firstAcross; across < lastAcross; ++across) {
                const QPointF corner(across * width, down * height);
                const QRectF part =
                    within.intersected(QRectF(corner, QSizeF(width, height))).translated(-corner);
                if (part.isEmpty()) continue;
                const int columnEnd =
                    std::min(picture.columns, int(std::ceil(part.right() / kPictureTileWidth)));
                const int rowEnd = std::min(picture.rows, int(std::ceil(part.bottom() / kPictureTileHeight)));
                for (int row = std::max(0, int(part.top() / kPictureTileHeight)); row < rowEnd; ++row)
                    for (int column = std::max(0, int(part.left() / kPictureTileWidth)); column < columnEnd;
                         ++column)
                        m_target.drawImage(
                            corner + QPointF(column * kPictureTileWidth, row * kPictureTileHeight),
                            m_tiles.tile(picture, column, row));
            }
        }
        m_target.restore();
        return true;
    }

    QPainter& m_target;
    PictureTiles::Impl& m_tiles;
    QTransform m_base;
    QBrush m_brush;
    TiledPicture* m_tiled = nullptr;  // the brush's picture when it is drawn in tiles
    QPointF m_origin;
};

TilingDevice::TilingDevice(QPainter& target, PictureTiles& tiles)
    : m_target(target), m_engine(std::make_unique<TilingEngine>(target, tiles)) {}
TilingDevice::~TilingDevice() = default;

QPaintEngine* TilingDevice::paintEngine() const {
    return m_engine.get();
}

int TilingDevice::metric(PaintDeviceMetric metric) const {
    const QPaintDevice* device = m_target.device();
    if (!device) return 0;
    switch (metric) {
        case PdmWidth:
            return device->width();
        case PdmHeight:
            return device->height();
        case PdmWidthMM:
            return device->widthMM();
        case PdmHeightMM:
            return device->heightMM();
        case PdmNumColors:
            return device->colorCount();
        case PdmDepth:
            return device->depth();
        case PdmDpiX:
            return device->logicalDpiX();
        case PdmDpiY:
            return device->logicalDpiY();
        case PdmPhysicalDpiX:
            return device->physicalDpiX();
        case PdmPhysicalDpiY:
            return device->physicalDpiY();
        case PdmDevicePixelRatio:
            return int(device->devicePixelRatio());
        case PdmDevicePixelRatioScaled:
            return int(device->devicePixelRatio() * devicePixelRatioFScale());
    }
    return 0;
}

}  // namespace plat::docview
