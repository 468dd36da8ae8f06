/*
 * Records what a QPainter draws as a list of calls in a file, and plays it back later onto another
 * painter, scaled into a given rectangle. While recording, PageRecorder is the paint device and
 * RecordingEngine turns Qt's state changes and drawings into bytes: a page gathers in memory until
 * endPage, while a picture goes straight to the file when first drawn. RecordedPages::read splits
 * the file, unpacks the pictures and runs each page through PagePlayer without a painter as a
 * check; paint runs the same player with one. Writer and player agree only through the order of
 * their stream operators, so a change to one needs its twin in the other.
 */
#include "platform/docview/PageRecording.h"

#include <QBuffer>
#include <QDataStream>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "platform/docview/Layout.h"

// The file: "TSPAGES2", then sections, each a kind byte ('I' a picture, 'P' a page), its length
// (4 bytes, little-endian) and its bytes. A picture is numbered by its place among the pictures
// and written before the first page that draws it: its width and height, whether it has alpha,
// then its pixels (4 bytes each, ARGB premultiplied or RGB) as qCompress packs them. A page is a list of the
// painter's calls, each an operation byte and its values in a QDataStream of Qt 6.0; sizes and counts are
// written by us and checked against the bytes left before anything is made of them.
namespace plat::docview {
namespace {

constexpr char kMagic[] = "TSPAGES2";
// Leaves out the literal's closing zero, so 8 bytes are written and compared.
constexpr std::size_t kMagicSize = sizeof(kMagic) - 1;
constexpr char kPictureSection = 'I';
constexpr char kPageSection = 'P';
// Fixed for writing and reading alike, because the way QDataStream encodes types such as QColor
// depends on its version. With the default, a newer Qt could read old recordings differently.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
// A side of a picture, and the families of a font, at most.
constexpr qint32 kMaxPictureSide = 1 << 15;
// writeFont cuts its list to this many and readFont refuses a longer one, so lowering it would
// make stored pages with more families unreadable.
constexpr quint32 kMaxFamilies = 64;

// These values are bytes in stored files, so an existing one must keep its number. State changes
// run from 1 to 10 and drawings start at 20, which leaves 11 to 19 for further state. Zero stays
// unused and is refused as unknown.
enum Operation : quint8 {
    kTransform = 1,
    kPen,
    kBrush,
    kBrushOrigin,
    kClipEnabled,
    kClipRegion,
    kClipPath,
    kHints,
    kComposition,
    kOpacity,
    kPath = 20,
    kPolygon,
    kPicture,
    kTiledPicture,
    kText,
};

// What a brush is made of: a plain brush, or a picture repeated.
enum BrushKind : quint8 { kPlainBrush = 0, kPictureBrush = 1 };

// A double in the stream can hold NaN or infinity. The player uses this to stop such values before
// they reach, for example, a path's coordinates or a pen's width.
bool finite(double value) {
    return std::isfinite(value);
}

// Each element takes 17 bytes, a type byte and two doubles, which is the size readPath checks the
// count against. A cubic curve is three elements: a CurveToElement with the first control point,
// then two CurveToDataElement with the second control point and the end.
void writePath(QDataStream& out, const QPainterPath& path) {
    out << qint32(path.fillRule()) << quint32(path.elementCount());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        out << quint8(element.type) << double(element.x) << double(element.y);
    }
}

// readFont reads these fields back in the same order. A QFont holds either a point size or a pixel
// size and gives -1 for the other, so both are written and the reader takes the positive one.
void writeFont(QDataStream& out, const QFont& font) {
    const QStringList families = font.families().isEmpty() ? QStringList{font.family()} : font.families();
    out << quint32(std::min<qsizetype>(families.size(), kMaxFamilies));
    for (qsizetype i = 0; i < families.size() && i < qsizetype(kMaxFamilies); ++i) out << families[i];
    out << double(font.pointSizeF()) << qint32(font.pixelSize()) << qint32(font.weight())
        << qint32(font.style()) << qint32(font.stretch()) << qint32(font.letterSpacingType())
        << double(font.letterSpacing()) << double(font.wordSpacing()) << qint32(font.styleStrategy())
        << qint32(font.styleHint()) << qint32(font.capitalization()) << bool(font.fixedPitch())
        << bool(font.kerning()) << qint32(font.hintingPreference());
}

// Painter calls as they reach the device: each state change and drawing appended to the page's
// bytes; a picture written to the file the first time it is drawn, by the picture's own key (a
// picture shared by many elements is drawn as one, as the PDF writer keeps it once too).
}  // namespace

// Qt reports changed state through updateState before the drawing that depends on it, so appending
// in the order of the calls is enough for the player to hold the right state at each drawing.
// `m_page` streams into `m_pageBuffer` and not into `m_out`, which lets a picture's section be
// written in the middle of a page without splitting it.
class RecordingEngine : public QPaintEngine {
public:
    // AllFeatures makes QPainter pass on transforms, brushes and tiles as they are instead of
    // emulating them with simpler calls. The magic is written at once and a page opened, so `out`
    // must be writable by now and drawing can follow directly.
    explicit RecordingEngine(QIODevice& out) : QPaintEngine(AllFeatures), m_out(out) {
        m_good = m_out.write(kMagic, qint64(kMagicSize)) == qint64(kMagicSize);
        startPage();
    }

    // Opening and closing a page belong to the constructor and endPage, so a painter's begin and
    // end have nothing to do here.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags flags = state.state();
        if (flags & DirtyPen) writePen(state.pen());
        if (flags & DirtyBrush) {
            m_page << quint8(kBrush);
            // A picture brush may write its picture's section now. That goes to `m_out`, so the
            // operation byte already in the page stays next to its values.
            writeBrush(state.brush());
        }
        if (flags & DirtyBrushOrigin) m_page << quint8(kBrushOrigin) << state.brushOrigin();
        // Must be written before the clips below: the player maps a clip through the transform it
        // holds when it reads the clip. Written after them, a transform changed together with a
        // clip would leave that clip in the wrong place.
        if (flags & DirtyTransform) m_page << quint8(kTransform) << state.transform();
        if (flags & DirtyClipEnabled) m_page << quint8(kClipEnabled) << bool(state.isClipEnabled());
        if (flags & DirtyClipRegion) {
            const QRegion region = state.clipRegion();
            // Each rectangle that follows is four 32-bit integers, 16 bytes, which the player's
            // check of this count relies on.
            m_page << quint8(kClipRegion) << qint32(state.clipOperation()) << quint32(region.rectCount());
            for (const QRect& rect : region) m_page << rect;
        }
        if (flags & DirtyClipPath) {
            m_page << quint8(kClipPath) << qint32(state.clipOperation());
            writePath(m_page, state.clipPath());
        }
        if (flags & DirtyHints) m_page << quint8(kHints) << qint32(state.renderHints());
        if (flags & DirtyCompositionMode) m_page << quint8(kComposition) << qint32(state.compositionMode());
        if (flags & DirtyOpacity) m_page << quint8(kOpacity) << double(state.opacity());
    }

    void drawPath(const QPainterPath& path) override {
        m_page << quint8(kPath);
        writePath(m_page, path);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        // A negative count is written as zero, and the loop then writes no points, so the count
        // and the points still agree.
        m_page << quint8(kPolygon) << qint32(mode) << quint32(std::max(count, 0));
        for (int i = 0; i < count; ++i) m_page << points[i];
    }

    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override {
        const qint32 picture = pictureOf(pixmap);
        // A picture that is null, too large or could not be written has no number. Its drawing is
        // left out, since the player would refuse the whole page over a number that is not there.
        if (picture >= 0) m_page << quint8(kPicture) << picture << target << source;
    }

    void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags) override {
        const qint32 picture = pictureOf(image);
        if (picture >= 0) m_page << quint8(kPicture) << picture << target << source;
    }

    void drawTiledPixmap(const QRectF& target, const QPixmap& pixmap, const QPointF& offset) override {
        const qint32 picture = pictureOf(pixmap);
        if (picture >= 0) m_page << quint8(kTiledPicture) << picture << target << offset;
    }

    // The text as a string in its font from its baseline's start, as printing draws it again
    // (its letters text in that font). The painter draws underlines and strike-outs itself, as
    // lines. Text spread to a justified width is drawn so again: the width it takes is kept when
    // it is not the text's own.
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        QFont font = item.font();
        // These come off before the comparison with `m_textFont`, so text that differs only in its
        // underline does not write the font again.
        font.setUnderline(false);
        font.setOverline(false);
        font.setStrikeOut(false);
        const QString text = item.text();
        // Zero means the text takes its own width. If a text measures 200 units in its font and
        // was laid out at 212, then 212 is written; at 200.3 the difference is within 0.5, so zero
        // stays. Measuring against paintDevice() keeps both widths in the recording's resolution.
        // Text without a space is not measured.
        double justified = 0;
        if (text.contains(QLatin1Char(' ')) &&
            std::abs(QFontMetricsF(font, paintDevice()).horizontalAdvance(text) - item.width()) > 0.5)
            justified = item.width();
        // Consecutive texts in one font write it once. startPage forgets the font, so the first
        // text of a page carries its own and the page can be played without those before it.
        const bool newFont = !m_textFont || *m_textFont != font;
        m_page << quint8(kText) << bool(newFont);
        if (newFont) {
            writeFont(m_page, font);
            m_textFont = font;
        }
        m_page << at << text << justified;
    }

    bool endPage() {
        const QByteArray& bytes = m_pageBuffer.buffer();
        // `bytes` refers to the buffer itself, so the section has to be written before startPage
        // empties it. After a failure `m_good` stays false and the later pages are no longer
        // written, though drawing calls may go on.
        m_good = m_good && m_page.status() == QDataStream::Ok && writeSection(kPageSection, bytes);
        startPage();
        return m_good;
    }
    bool good() const { return m_good; }

private:
    void startPage() {
        // QBuffer does not take new data while it is open, so it is closed first. The stream's
        // status is reset below because QDataStream keeps an error until told otherwise.
        m_pageBuffer.close();
        m_pageBuffer.setData(QByteArray());
        m_pageBuffer.open(QIODevice::WriteOnly);
        m_page.setDevice(&m_pageBuffer);
        m_page.setVersion(kStreamVersion);
        m_page.resetStatus();
        m_textFont.reset();
    }

    bool writeSection(char kind, const QByteArray& bytes) {
        // The length goes out low byte first: a page of 70,000 bytes, 0x00011170, gives 0x70,
        // 0x11, 0x01, 0x00. The test against UINT32_MAX stands first in the return below, so a
        // size cut short by this cast never reaches the file.
        const quint32 size = quint32(bytes.size());
        const char head[5] = {kind, char(size & 0xFF), char((size >> 8) & 0xFF), char((size >> 16) & 0xFF),
                              char(size >> 24)};
        return qint64(bytes.size()) <= qint64(UINT32_MAX) && m_out.write(head, 5) == 5 &&
               m_out.write(bytes) == bytes.size();
    }

    void writePen(const QPen& pen) {
        m_page << quint8(kPen) << pen.color() << double(pen.widthF()) << qint32(pen.style())
               << qint32(pen.capStyle()) << qint32(pen.joinStyle()) << double(pen.miterLimit())
               << bool(pen.isCosmetic()) << double(pen.dashOffset());
        // dashPattern() also returns a pattern for the built-in dashed styles. Those are written
        // with none, because setting a pattern on the player's pen would turn it into a custom
        // one.
        const QList<qreal> dashes = pen.style() == Qt::CustomDashLine ? pen.dashPattern() : QList<qreal>();
        m_page << quint32(dashes.size());
        for (const qreal dash : dashes) m_page << double(dash);
    }

    // A picture brush by its picture; any other by its style and colour (a gradient, which the
    // layout of HTML never paints, in its first colour).
    void writeBrush(const QBrush& brush) {
        if (brush.style() == Qt::TexturePattern) {
            const qint32 picture = pictureOf(brush.texture());
            if (picture >= 0) {
                m_page << quint8(kPictureBrush) << picture << brush.transform();
                return;
            }
        }
        Qt::BrushStyle style = brush.style();
        QColor color = brush.color();
        if (const QGradient* gradient = brush.gradient()) {
            style = Qt::SolidPattern;
            color = gradient->stops().isEmpty() ? QColor(Qt::black) : gradient->stops().front().second;
        } else if (style == Qt::TexturePattern) {
            // A picture brush whose picture could not be recorded paints nothing. TexturePattern
            // itself must not be written as a plain brush, as readBrush refuses styles above
            // DiagCrossPattern.
            style = Qt::NoBrush;
        }
        m_page << quint8(kPlainBrush) << qint32(style) << color << brush.transform();
    }

    // Gives the picture's number in the file, or -1 if it has none. The -1 of a failed picture is
    // remembered too, so it is not converted again at each drawing.
    qint32 pictureOf(const QPixmap& pixmap) {
        if (pixmap.isNull()) return -1;
        if (const auto known = m_pixmaps.find(pixmap.cacheKey()); known != m_pixmaps.end())
            return known->second;
        const qint32 picture = writePicture(pixmap.toImage());
        m_pixmaps.emplace(pixmap.cacheKey(), picture);
        m_keptPixmaps.push_back(pixmap);  // its key stays its own while it is kept
        return picture;
    }

    qint32 pictureOf(const QImage& image) {
        if (image.isNull()) return -1;
        if (const auto known = m_images.find(image.cacheKey()); known != m_images.end()) return known->second;
        const qint32 picture = writePicture(image);
        m_images.emplace(image.cacheKey(), picture);
        m_keptImages.push_back(image);
        return picture;
    }

    qint32 writePicture(const QImage& image) {
        // Four bytes a pixel, whose rows follow one another without padding; a picture without
        // alpha as such, which most pictures convert to at once.
        const QImage pixels = image.convertToFormat(
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // Refused before anything is written, so `m_good` stays true and the page goes on without
        // this picture. A failed write further down is different: the file itself is then
        // incomplete, and the whole recording counts as failed.
        if (pixels.isNull() || pixels.width() > kMaxPictureSide || pixels.height() > kMaxPictureSide)
            return -1;
        QByteArray section;
        {
            QDataStream out(&section, QIODevice::WriteOnly);
            out.setVersion(kStreamVersion);
            // Streaming a QByteArray puts its 4-byte length in front, so 4 + 4 + 1 + 4 = 13 bytes
            // precede the packed pixels; readPicture counts on that. Level 1 favours speed over
            // size.
            out << qint32(pixels.width()) << qint32(pixels.height()) << quint8(pixels.hasAlphaChannel())
                << qCompress(pixels.constBits(), qsizetype(pixels.sizeInBytes()), 1);
        }
        if (!writeSection(kPictureSection, section)) {
            m_good = false;
            return -1;
        }
        // Counts only sections that were written, so the number matches the place read gives the
        // picture in its list.
        return m_pictures++;
    }

    // Borrowed: the device must outlive the engine.
    QIODevice& m_out;
    QBuffer m_pageBuffer;
    QDataStream m_page;
    std::optional<QFont> m_textFont;  // the font of the page's last text
    // Picture numbers by cacheKey, one map for each type: the same pixels drawn once as a pixmap
    // and once as an image are written twice.
    std::map<qint64, qint32> m_pixmaps, m_images;
    std::vector<QPixmap> m_keptPixmaps;
    std::vector<QImage> m_keptImages;
    qint32 m_pictures = 0;
    bool m_good = true;
};

PageRecorder::PageRecorder(QIODevice& out) : m_engine(std::make_unique<RecordingEngine>(out)) {}
// Defined here because deleting the engine needs its complete type.
PageRecorder::~PageRecorder() = default;

bool PageRecorder::endPage() {
    return m_engine->endPage();
}

bool PageRecorder::good() const {
    return m_engine->good();
}

QPaintEngine* PageRecorder::paintEngine() const {
    return m_engine.get();
}

// Describes a page of 8.5 by 11 inches, given as 215 by 279 mm once the fractions are cut, with
// kLayoutDpi in both directions. Fonts measured against this device therefore come out in the
// units the recording is written in, which paint later scales by kLayoutPageWidth and
// kLayoutPageHeight.
int PageRecorder::metric(PaintDeviceMetric metric) const {
    switch (metric) {
        case PdmWidth:
            return int(kLayoutPageWidth);
        case PdmHeight:
            return int(kLayoutPageHeight);
        case PdmWidthMM:
            return int(8.5 * 25.4);
        case PdmHeightMM:
            return int(11 * 25.4);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return kLayoutDpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt passes a fractional ratio through this int by multiplying it with a fixed scale;
            // the ratio here is 1, so the scale alone is returned.
            return int(devicePixelRatioFScale());
    }
    return 0;
}

namespace {

// Reads a page's calls and, given a painter, plays them onto it; without one, only checks them.
class PagePlayer {
public:
    // Neither the page's bytes nor the pictures are copied, so both must stay in place while the
    // player is used.
    PagePlayer(const char* data, std::size_t size, const std::vector<QImage>& pictures)
        : m_bytes(QByteArray::fromRawData(data, qsizetype(size))), m_pictures(pictures) {}

    // False for calls that are not whole or not known, or name a picture that is not there.
    // `base` maps the recording's units onto the painter's device; `baseClip` (in the device's
    // coordinates) is the clip of the whole page.
    bool play(QPainter* painter, const QTransform& base = {}, const QPainterPath& baseClip = {}) {
        QBuffer buffer(&m_bytes);
        if (!buffer.open(QIODevice::ReadOnly)) return false;
        QDataStream in(&buffer);
        in.setVersion(kStreamVersion);
        m_in = &in;
        m_painter = painter;
        m_base = base;
        m_baseClip = baseClip;
        QTransform transform;
        std::optional<QPainterPath> clip;  // the recording's own, in its device's units
        bool clipping = false;
        QFont font;
        // Sets the whole clip anew, from the page's clip and the recorded one, both in the
        // painter's device coordinates. QPainter maps a clip path through its transform, so that
        // is reset first and put back afterwards.
        const auto applyClip = [&] {
            if (!m_painter) return;
            QPainterPath effective = m_baseClip;
            if (clipping && clip) effective = effective.intersected(m_base.map(*clip));
            m_painter->setTransform(QTransform());
            m_painter->setClipPath(effective, Qt::ReplaceClip);
            // The left factor is applied first: a point goes through the recorded transform and
            // then through the base. With a recorded shift of 10 and a base that doubles, x = 0
            // lands at 20; the other order would give 10.
            m_painter->setTransform(transform * m_base);
        };
        // The path is mapped by the transform in force when the clip is set, so a later transform
        // does not move the clip. Intersecting when no clip was set yet simply sets it.
        const auto clipWith = [&](const QPainterPath& path, qint32 operation) {
            const QPainterPath mapped = transform.map(path);
            if (operation == Qt::NoClip) {
                clip.reset();
            } else if (operation == Qt::IntersectClip && clip) {
                clip = clip->intersected(mapped);
            } else {
                clip = mapped;
            }
            clipping = operation != Qt::NoClip;
            applyClip();
        };
        // Pen, brush, brush origin, opacity and composition mode go back to a new painter's
        // values, so the caller's do not show in what is drawn before the page sets its own.
        if (m_painter) {
            m_painter->setPen(QPen());
            m_painter->setBrush(QBrush());
            m_painter->setBrushOrigin(0, 0);
            m_painter->setOpacity(1);
            m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
            applyClip();
        }
        // QDataStream remembers a read past the end, so the ok() closing each turn catches any
        // value that was cut short. The checks inside the cases come earlier for another reason:
        // they keep such a value from reaching the painter or setting the length of a loop.
        while (!in.atEnd()) {
            quint8 operation = 0;
            in >> operation;
            switch (operation) {
                case kTransform:
                    in >> transform;
                    if (m_painter && ok()) m_painter->setTransform(transform * m_base);
                    break;
                case kPen:
                    if (!readPen()) return false;
                    break;
                case kBrush:
                    if (!readBrush()) return false;
                    break;
                case kBrushOrigin: {
                    QPointF origin;
                    in >> origin;
                    if (m_painter && ok()) m_painter->setBrushOrigin(origin);
                    break;
                }
                case kClipEnabled:
                    in >> clipping;
                    // Turning clipping off keeps `clip`, so turning it on again brings the same
                    // clip back.
                    if (ok()) applyClip();
                    break;
                case kClipRegion: {
                    qint32 clipOperation = 0;
                    quint32 count = 0;
                    in >> clipOperation >> count;
                    if (!ok() || !fits(count, 16)) return false;
                    QPainterPath path;
                    for (quint32 i = 0; i < count; ++i) {
                        QRect rect;
                        in >> rect;
                        path.addRect(rect);
                    }
                    if (!ok()) return false;
                    // A QRegion's rectangles do not overlap; simplified joins those that touch
                    // into outlines before the path is used as a clip.
                    clipWith(path.simplified(), clipOperation);
                    break;
                }
                case kClipPath: {
                    qint32 clipOperation = 0;
                    in >> clipOperation;
                    QPainterPath path;
                    if (!readPath(path)) return false;
                    clipWith(path, clipOperation);
                    break;
                }
                case kHints: {
                    qint32 hints = 0;
                    in >> hints;
                    if (m_painter && ok()) {
                        // setRenderHints changes only the hints it is given. The recorded value is
                        // the complete set, so all are cleared first, else those of the caller or
                        // of an earlier change would stay on.
                        m_painter->setRenderHints(QPainter::RenderHints::fromInt(~0), false);
                        m_painter->setRenderHints(QPainter::RenderHints::fromInt(hints), true);
                    }
                    break;
                }
                case kComposition: {
                    qint32 mode = 0;
                    in >> mode;
                    if (!ok()) return false;
                    // The modes a printer takes, else the ordinary one.
                    if (m_painter)
                        m_painter->setCompositionMode(mode >= 0 && mode <= QPainter::CompositionMode_Exclusion
                                                          ? QPainter::CompositionMode(mode)
                                                          : QPainter::CompositionMode_SourceOver);
                    break;
                }
                case kOpacity: {
                    double opacity = 1;
                    in >> opacity;
                    // An opacity that is not finite is passed over and the one before it stays;
                    // the page is not refused for it.
                    if (m_painter && ok() && finite(opacity)) m_painter->setOpacity(opacity);
                    break;
                }
                case kPath: {
                    QPainterPath path;
                    if (!readPath(path)) return false;
                    if (m_painter) m_painter->drawPath(path);
                    break;
                }
                case kPolygon: {
                    qint32 mode = 0;
                    quint32 count = 0;
                    in >> mode >> count;
                    if (!ok() || !fits(count, 16)) return false;
                    QPolygonF polygon;
                    polygon.reserve(qsizetype(count));
                    for (quint32 i = 0; i < count; ++i) {
                        QPointF point;
                        in >> point;
                        polygon.append(point);
                    }
                    if (!ok()) return false;
                    if (m_painter) {
                        // Modes other than polyline and winding are filled by the odd-even rule.
                        // That includes ConvexMode, where both rules fill the same area.
                        if (mode == QPaintEngine::PolylineMode)
                            m_painter->drawPolyline(polygon);
                        else
                            m_painter->drawPolygon(polygon, mode == QPaintEngine::WindingMode
                                                                ? Qt::WindingFill
                                                                : Qt::OddEvenFill);
                    }
                    break;
                }
                case kPicture: {
                    qint32 picture = -1;
                    QRectF target, source;
                    in >> picture >> target >> source;
                    // While read checks a page, the list holds just the pictures met so far, so a
                    // page that names one from further on in the file is refused.
                    if (!ok() || picture < 0 || std::size_t(picture) >= m_pictures.size()) return false;
                    if (m_painter) m_painter->drawImage(target, m_pictures[std::size_t(picture)], source);
                    break;
                }
                case kTiledPicture: {
                    qint32 picture = -1;
                    QRectF target;
                    QPointF offset;
                    in >> picture >> target >> offset;
                    if (!ok() || picture < 0 || std::size_t(picture) >= m_pictures.size()) return false;
                    if (m_painter) {
                        // `offset` is the point within a tile that falls on the target's corner,
                        // so the tiles start that much before it: with the target's left at 100
                        // and an offset of 8 they start at 92, and a tile's column 8 lands on 100.
                        // The brush origin would shift them once more, so it is zero for this fill
                        // and then put back.
                        QBrush tiles(m_pictures[std::size_t(picture)]);
                        tiles.setTransform(
                            QTransform::fromTranslate(target.left() - offset.x(), target.top() - offset.y()));
                        const QPointF origin = m_painter->brushOrigin();
                        m_painter->setBrushOrigin(0, 0);
                        m_painter->fillRect(target, tiles);
                        m_painter->setBrushOrigin(origin);
                    }
                    break;
                }
                case kText: {
                    bool newFont = false;
                    in >> newFont;
                    // Without a new font the text uses the last one read, which is why `font` is
                    // declared outside the loop.
                    if (newFont && !readFont(font)) return false;
                    QPointF at;
                    QString text;
                    double justified = 0;
                    in >> at >> text >> justified;
                    if (!ok()) return false;
                    if (m_painter) drawText(font, at, text, justified);
                    break;
                }
                default:
                    return false;
            }
            if (!ok()) return false;
        }
        return true;
    }

private:
    bool ok() const { return m_in->status() == QDataStream::Ok; }
    // Whether `count` items of at least `each` bytes can be left in the page.
    bool fits(quint64 count, quint64 each) const {
        // Divides rather than multiplies, so a huge count cannot overflow. With 160 bytes left and
        // items of 16, a count of 10 passes and 11 is refused. Calling this before a loop or a
        // reserve keeps a short page from asking for memory it has no data to fill.
        return count <= quint64(m_in->device()->bytesAvailable()) / each;
    }

    bool readPath(QPainterPath& path) {
        qint32 fill = 0;
        quint32 count = 0;
        *m_in >> fill >> count;
        if (!ok() || !fits(count, 17)) return false;
        path.setFillRule(fill == Qt::WindingFill ? Qt::WindingFill : Qt::OddEvenFill);
        path.reserve(int(count));
        for (quint32 i = 0; i < count; ++i) {
            quint8 type = 0;
            double x = 0, y = 0;
            *m_in >> type >> x >> y;
            if (!ok() || !finite(x) || !finite(y)) return false;
            switch (type) {
                case QPainterPath::MoveToElement:
                    path.moveTo(x, y);
                    break;
                case QPainterPath::LineToElement:
                    path.lineTo(x, y);
                    break;
                case QPainterPath::CurveToElement: {
                    // A curve is its element and the two data elements after it.
                    double x2 = 0, y2 = 0, x3 = 0, y3 = 0;
                    quint8 data2 = 0, data3 = 0;
                    // Both data elements must lie within the count. With 4 elements, a curve at
                    // index 1 uses 2 and 3 and passes; one at index 2 would need index 4 and is
                    // refused.
                    if (i + 2 >= count) return false;
                    *m_in >> data2 >> x2 >> y2 >> data3 >> x3 >> y3;
                    // With the loop's own step this moves past all three elements of the curve.
                    i += 2;
                    if (!ok() || data2 != QPainterPath::CurveToDataElement ||
                        data3 != QPainterPath::CurveToDataElement || !finite(x2) || !finite(y2) ||
                        !finite(x3) || !finite(y3))
                        return false;
                    path.cubicTo(x, y, x2, y2, x3, y3);
                    break;
                }
                // A CurveToDataElement on its own ends here too, since the curve case has already
                // taken those that belong to a curve.
                default:
                    return false;
            }
        }
        return true;
    }

    bool readPen() {
        QColor color;
        double width = 0, miter = 0, dashOffset = 0;
        qint32 style = 0, cap = 0, join = 0;
        bool cosmetic = false;
        quint32 dashes = 0;
        *m_in >> color >> width >> style >> cap >> join >> miter >> cosmetic >> dashOffset >> dashes;
        if (!ok() || !fits(dashes, 8) || !finite(width) || !finite(miter) || !finite(dashOffset))
            return false;
        QList<qreal> pattern;
        for (quint32 i = 0; i < dashes; ++i) {
            double dash = 0;
            *m_in >> dash;
            pattern.append(dash);
        }
        if (!ok() || style < Qt::NoPen || style > Qt::CustomDashLine) return false;
        // Whatever can refuse a pen has been checked by now, so a run without a painter gives the
        // same answer as one with it.
        if (!m_painter) return true;
        // An unknown cap or join falls back to a usable one, unlike an unknown style, which
        // refuses the page above.
        const Qt::PenCapStyle capStyle = cap == Qt::SquareCap  ? Qt::SquareCap
                                         : cap == Qt::RoundCap ? Qt::RoundCap
                                                               : Qt::FlatCap;
        const Qt::PenJoinStyle joinStyle = join == Qt::BevelJoin      ? Qt::BevelJoin
                                           : join == Qt::RoundJoin    ? Qt::RoundJoin
                                           : join == Qt::SvgMiterJoin ? Qt::SvgMiterJoin
                                                                      : Qt::MiterJoin;
        QPen pen(color, width, Qt::PenStyle(style), capStyle, joinStyle);
        pen.setMiterLimit(miter);
        pen.setCosmetic(cosmetic);
        // A QPen's pattern is made of pairs, a dash and the gap after it: four numbers are set,
        // five are left out.
        if (style == Qt::CustomDashLine && !pattern.isEmpty() && pattern.size() % 2 == 0)
            pen.setDashPattern(pattern);
        pen.setDashOffset(dashOffset);
        m_painter->setPen(pen);
        return true;
    }

    bool readBrush() {
        quint8 kind = 0;
        *m_in >> kind;
        QBrush brush;
        QTransform transform;
        if (kind == kPictureBrush) {
            qint32 picture = -1;
            *m_in >> picture >> transform;
            if (!ok() || picture < 0 || std::size_t(picture) >= m_pictures.size()) return false;
            brush = QBrush(m_pictures[std::size_t(picture)]);
        } else if (kind == kPlainBrush) {
            qint32 style = 0;
            QColor color;
            *m_in >> style >> color >> transform;
            // The styles above DiagCrossPattern are gradients and textures, which need more than a
            // colour to paint. writeBrush does not write them as plain brushes, so such a value
            // means the page is damaged.
            if (!ok() || style < Qt::NoBrush || style > Qt::DiagCrossPattern) return false;
            brush = QBrush(color, Qt::BrushStyle(style));
        } else {
            return false;
        }
        if (!ok()) return false;
        brush.setTransform(transform);
        if (m_painter) m_painter->setBrush(brush);
        return true;
    }

    bool readFont(QFont& font) {
        quint32 count = 0;
        *m_in >> count;
        if (!ok() || count > kMaxFamilies) return false;
        QStringList families;
        for (quint32 i = 0; i < count; ++i) {
            QString family;
            *m_in >> family;
            families.append(family);
        }
        double pointSize = 0, letterSpacing = 0, wordSpacing = 0;
        qint32 pixelSize = 0, weight = 0, style = 0, stretch = 0, spacingType = 0, strategy = 0, hint = 0,
               capitalization = 0, hinting = 0;
        bool fixedPitch = false, kerning = false;
        *m_in >> pointSize >> pixelSize >> weight >> style >> stretch >> spacingType >> letterSpacing >>
            wordSpacing >> strategy >> hint >> capitalization >> fixedPitch >> kerning >> hinting;
        if (!ok() || !finite(pointSize) || !finite(letterSpacing) || !finite(wordSpacing)) return false;
        // Starts from a default font and not from the one before, so nothing of the earlier text's
        // font carries over. If neither size is positive, the default size stays.
        font = QFont();
        if (!families.isEmpty()) font.setFamilies(families);
        if (pointSize > 0)
            font.setPointSizeF(std::min(pointSize, 1e5));
        else if (pixelSize > 0)
            font.setPixelSize(std::min(pixelSize, 100000));
        // Numbers outside QFont's ranges are clamped, here and below, rather than refusing the
        // page: a weight of 5000 becomes 1000. A stretch of zero means any stretch and is left as
        // the default font has it.
        font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
        font.setStyle(style == QFont::StyleItalic    ? QFont::StyleItalic
                      : style == QFont::StyleOblique ? QFont::StyleOblique
                                                     : QFont::StyleNormal);
        if (stretch > 0) font.setStretch(std::clamp(stretch, 1, 4000));
        font.setLetterSpacing(
            spacingType == QFont::AbsoluteSpacing ? QFont::AbsoluteSpacing : QFont::PercentageSpacing,
            letterSpacing);
        font.setWordSpacing(wordSpacing);
        font.setStyleHint(QFont::StyleHint(std::clamp(hint, 0, int(QFont::Cursive))),
                          QFont::StyleStrategy(strategy & 0xFFFF));
        font.setCapitalization(QFont::Capitalization(std::clamp(capitalization, 0, int(QFont::Capitalize))));
        font.setFixedPitch(fixedPitch);
        font.setKerning(kerning);
        font.setHintingPreference(
            QFont::HintingPreference(std::clamp(hinting, 0, int(QFont::PreferFullHinting))));
        return true;
    }

    // The painter sizes a font of points by its device's resolution, and the base maps the
    // recording's units onto the device: the font is sized for the recording's resolution.
    void drawText(QFont font, const QPointF& at, const QString& text, double justified) {
        // On a device with twice kLayoutDpi, a 12-point font is set to 6 points, which covers as
        // many pixels there as 12 points did in the recording; the base then does all the scaling.
        // Fonts sized in pixels need no such change. `font` is a copy, otherwise the next text in
        // the same font would be resized a second time.
        const QPaintDevice* device = m_painter->device();
        const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : kLayoutDpi;
        if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * kLayoutDpi / dpi);
        m_painter->setFont(font);
        if (justified > 0 && finite(justified)) {
            // Drawing into a rectangle places the text from its top, while `at` is on the
            // baseline: with a baseline at 100 and an ascent of 12 the box starts at 88. Its
            // height of 1 does not matter, as TextDontClip lets the letters run past it.
            // Justification is forced because a single line would otherwise keep its own width.
            const double ascent = QFontMetricsF(font, m_painter->device()).ascent();
            m_painter->drawText(QRectF(at.x(), at.y() - ascent, justified, 1),
                                Qt::TextSingleLine | Qt::TextDontClip | Qt::TextForceLeftToRight |
                                    Qt::AlignJustify | Qt::TextJustificationForced,
                                text);
        } else {
            m_painter->drawText(at, text);
        }
    }

    QByteArray m_bytes;
    const std::vector<QImage>& m_pictures;
    // Set by play and pointing to its local stream, so the read functions may be called only while
    // play runs.
    QDataStream* m_in = nullptr;
    QPainter* m_painter = nullptr;
    QTransform m_base;
    QPainterPath m_baseClip;
};

// A picture's section: its pixels, or null when they are not whole or beyond `allowance` pixels
// (taken off it).
QImage readPicture(const char* data, std::size_t size, long long& allowance) {
    QByteArray bytes = QByteArray::fromRawData(data, qsizetype(size));
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(kStreamVersion);
    qint32 width = 0, height = 0;
    quint8 alpha = 0;
    quint32 packedSize = 0;
    in >> width >> height >> alpha >> packedSize;
    constexpr std::size_t kHead = 13;
    // The status comes first: a section shorter than the head fails there, so `size - kHead`
    // cannot wrap round. The packed bytes must fill the rest exactly, so a section of 113 bytes
    // has to state 100.
    if (in.status() != QDataStream::Ok || width <= 0 || height <= 0 || width > kMaxPictureSide ||
        height > kMaxPictureSide || alpha > 1 || packedSize < 4 || packedSize != size - kHead)
        return {};
    const long long pixels = (long long)width * height;
    // The allowance is shared by all the pictures of a file, which bounds their memory together.
    // It is tested before unpacking and reduced only once the picture is complete.
    if (pixels > allowance) return {};
    const char* packed = data + kHead;
    // qCompress's first four bytes give the unpacked size, which must be the pixels'.
    const auto byte = [&](int i) { return quint32(quint8(packed[i])); };
    // Checked before unpacking because qUncompress takes this as the size to expect: a picture of
    // 10 by 20 has to state 800. The product is made in 64 bits, as 32768 by 32768 pixels would
    // need 4,294,967,296 bytes, one more than 32 bits can hold.
    if (((byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3)) != quint64(pixels) * 4) return {};
    const QByteArray rows = qUncompress(reinterpret_cast<const uchar*>(packed), qsizetype(packedSize));
    if (rows.size() != qsizetype(pixels * 4)) return {};
    QImage picture(width, height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (picture.isNull() || picture.sizeInBytes() != rows.size()) return {};
    // One copy serves for all rows because pixels of four bytes leave no padding between them; the
    // comparison of sizes above makes sure of it.
    std::memcpy(picture.bits(), rows.constData(), std::size_t(rows.size()));
    allowance -= pixels;
    return picture;
}

}  // namespace

// Pages stay as recorded bytes and are interpreted at each paint, while pictures are unpacked
// once. Pages are kept as offsets and not as pointers, so they still hold when `bytes` is moved.
struct RecordedPages::Impl {
    std::string bytes;
    std::vector<std::pair<std::size_t, std::size_t>> pages;  // offset in `bytes`, length
    std::vector<QImage> pictures;
};

RecordedPages::RecordedPages() : m_impl(std::make_unique<Impl>()) {}
RecordedPages::~RecordedPages() = default;
// A moved-from object has no Impl, which read, pageCount and paint all need, so it may only be
// destroyed or assigned to.
RecordedPages::RecordedPages(RecordedPages&&) noexcept = default;
RecordedPages& RecordedPages::operator=(RecordedPages&&) noexcept = default;

bool RecordedPages::read(std::string bytes) {
    Impl& m = *m_impl;
    // The earlier recording is dropped before anything is checked, so a failed read leaves no
    // pages at all. The new one is built aside and put in place only when every section has
    // passed.
    m = Impl();
    if (bytes.compare(0, kMagicSize, kMagic) != 0) return false;
    Impl read;
    long long allowance = kMaxPicturePixels;
    for (std::size_t at = kMagicSize; at < bytes.size();) {
        // One to four bytes left over cannot hold a section's head, so such a file is refused and
        // not read up to there.
        if (bytes.size() - at < 5) return false;
        const auto byte = [&](std::size_t i) { return std::uint32_t(std::uint8_t(bytes[at + i])); };
        const char kind = bytes[at];
        const std::size_t length = byte(1) | (byte(2) << 8) | (byte(3) << 16) | (byte(4) << 24);
        at += 5;
        // Compared with what is left instead of being added to `at`, so a large length cannot
        // overflow the sum.
        if (length > bytes.size() - at) return false;
        if (kind == kPictureSection) {
            QImage picture = readPicture(bytes.data() + at, length, allowance);
            if (picture.isNull()) return false;
            read.pictures.push_back(std::move(picture));
        } else if (kind == kPageSection) {
            // Every page is checked whole before any is played: a page either plays or is refused.
            if (!PagePlayer(bytes.data() + at, length, read.pictures).play(nullptr)) return false;
            read.pages.emplace_back(at, length);
        } else {
            return false;
        }
        at += length;
    }
    // Moved only now, since the checks in the loop read from `bytes`.
    read.bytes = std::move(bytes);
    m = std::move(read);
    return true;
}

int RecordedPages::pageCount() const {
    return int(m_impl->pages.size());
}

bool RecordedPages::paint(int page, QPainter& painter, double left, double top, double width,
                          double height) const {
    const Impl& m = *m_impl;
    // Written as !(width > 0) so that NaN is refused along with zero and negative sizes.
    if (page < 0 || page >= pageCount() || !(width > 0) || !(height > 0)) return false;
    const auto [offset, length] = m.pages[std::size_t(page)];
    painter.save();
    // Recorded units are scaled first, then shifted, then put through the caller's own transform.
    // With `left` at 50 and a width of half kLayoutPageWidth, a recorded x of 200 becomes 200 *
    // 0.5 + 50 = 150 before that transform.
    QTransform base = QTransform::fromTranslate(left, top);
    base.scale(width / kLayoutPageWidth, height / kLayoutPageHeight);
    base *= painter.transform();
    QPainterPath clip;
    clip.addRect(QRectF(left, top, width, height));
    // The player sets its clip with the transform reset, so the page's rectangle and the caller's
    // clip are both brought into device coordinates here. Intersecting them keeps the page inside
    // whatever the caller had already clipped to.
    clip = painter.transform().map(clip);
    if (painter.hasClipping()) clip = clip.intersected(painter.transform().map(painter.clipPath()));
    // The result is held until after restore, so the caller's painter gets its state back whether
    // or not the page played to its end.
    const bool played = PagePlayer(m.bytes.data() + offset, length, m.pictures).play(&painter, base, clip);
    painter.restore();
    return played;
}

}  // namespace plat::docview
