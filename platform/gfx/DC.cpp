/*
 * Implements a drawing context on top of QPainter, with integer logical coordinates, a window and
 * viewport mapping, and text set at whole-pixel advances. A context owns its painter or borrows
 * one, and can be moved to another painter with its font, pen, mapping and clip intact. Drawing
 * methods take logical coordinates, paint, then report the covered area to Impl::touch, which
 * gathers it in device pixels for the callback run when the context ends. Temporary changes to the
 * painter's pen, clip or composition mode are undone, since later calls expect the painter to
 * match the state kept in Impl.
 */
#include "platform/gfx/DC.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QTransform>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gfx/QtBridge.h"

namespace plat::gfx {

struct DC::Impl {
    std::unique_ptr<QPainter> ownPainter;  // set when the context opened the painter itself
    QPainter* painter = nullptr;
    QImage* image = nullptr;  // the target when it is a picture in memory
    QImage measureTarget;     // the target of a measuring context
    FontSpec font = stockFont(StockFont::System);
    QFont qfont;
    std::optional<QRawFont> rawFont;  // made on the first text output with the font
    std::array<int, 256> widths{};    // advance of each Windows-1252 character, -1 until measured
    // The fonts selected last, with what was made and measured for them: printing switches
    // between a handful of fonts on every line, and making a font and measuring its characters
    // again each time cost more than the drawing.
    struct KeptFont {
        // These three values are the lookup key. The same font at another resolution, or on
        // another kind of device, gets an entry of its own, because its pixel size and advances
        // can differ.
        FontSpec spec;
        int dpi = 0;
        int devType = 0;
        QFont qfont;
        std::optional<QRawFont> rawFont;
        std::array<int, 256> widths{};
    };
    static constexpr std::size_t kKeptFonts = 16;
    // Ordered from least to most recently selected, so the front is the one to drop when all 16
    // places are taken.
    std::vector<KeptFont> keptFonts;  // the current font last
    Color textColor = rgb(0, 0, 0);
    int textAlpha = 255;
    Color bkColor = rgb(255, 255, 255);
    BkMode bkMode = BkMode::Opaque;
    QPen pen{QColor(0, 0, 0)};
    QPoint current;
    std::optional<QRect> clip;  // in device pixels: changing the mapping does not move it
    MapMode mapMode = MapMode::Text;
    QPoint windowOrg;
    QPoint viewportOrg;
    QSize windowExt{1, 1};
    QSize viewportExt{1, 1};
    QTransform toDevice;                      // logical to device, from the mapping above
    std::optional<DeviceSpec> device;         // set on page devices: their sheet and printable area
    QRect touched;                            // device pixels the drawing calls covered, clip ignored
    std::function<void(const QRect&)> onEnd;  // told what was touched when the context ends

    ~Impl() {
        // Members are destroyed in reverse order of declaration, so measureTarget would go before
        // ownPainter; ending the painter here keeps it from being active on a destroyed image. It
        // also means the callback runs when an owned painter has finished with its device. A
        // borrowed painter is left open for its owner.
        if (ownPainter) ownPainter->end();
        if (onEnd) onEnd(touched);
    }
    // Takes the painter as it comes, keeping its clip (a paint's region) until the context sets
    // one.
    void init(QPainter& p) {
        usePainter(p);
        // Only the bounding rectangle is remembered; the painter itself keeps its exact region,
        // since applyClip() is not called here.
        if (painter->hasClipping()) clip = painter->clipBoundingRect().toAlignedRect();
    }
    void usePainter(QPainter& p) {
        // The painter must be set first: setFont() below reads the resolution and type of its
        // device.
        painter = &p;
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        image = painter->device()->devType() == QInternal::Image ? static_cast<QImage*>(painter->device())
                                                                 : nullptr;
        setFont(font);
    }
    // Points the context at a painter, carrying the font, pen, mapping and clip over (a print
    // context moves from page to page this way).
    void attach(QPainter& p) {
        usePainter(p);
        painter->setPen(pen);
        painter->setWorldTransform(toDevice);
        applyClip();
    }
    QColor textQColor() const {
        QColor c = qt::toQColor(textColor);
        c.setAlpha(textAlpha);
        return c;
    }
    void updateTransform() {
        QTransform t;
        // Qt applies the step added last first, so a point has the window origin subtracted, is
        // scaled, and then has the viewport origin added. With window origin 100 and extent 200,
        // viewport origin 10 and extent 100, x = 300 maps to (300 - 100) * 100 / 200 + 10 = 110.
        t.translate(viewportOrg.x(), viewportOrg.y());
        if (mapMode == MapMode::Anisotropic && windowExt.width() != 0 && windowExt.height() != 0) {
            t.scale(static_cast<double>(viewportExt.width()) / windowExt.width(),
                    static_cast<double>(viewportExt.height()) / windowExt.height());
        }
        t.translate(-windowOrg.x(), -windowOrg.y());
        toDevice = t;
        painter->setWorldTransform(toDevice);
        applyClip();
    }
    void setFont(const FontSpec& spec) {
        if (!keptFonts.empty()) {  // what was made and measured for the current font is kept
            keptFonts.back().rawFont = rawFont;
            keptFonts.back().widths = widths;
        }
        font = spec;
        const int dpi = painter->device()->logicalDpiY();
        const int devType = painter->device()->devType();
        for (auto it = keptFonts.begin(); it != keptFonts.end(); ++it) {
            if (it->spec == spec && it->dpi == dpi && it->devType == devType) {
                // Moves the hit to the end and keeps the order of the rest: with A, B, C kept,
                // choosing A gives B, C, A.
                std::rotate(it, it + 1, keptFonts.end());
                qfont = keptFonts.back().qfont;
                rawFont = keptFonts.back().rawFont;
                widths = keptFonts.back().widths;
                return;
            }
        }
        qfont = qt::toQFont(font, dpi);
        rawFont.reset();
        widths.fill(-1);
        if (keptFonts.size() == kKeptFonts) keptFonts.erase(keptFonts.begin());
        keptFonts.push_back(KeptFont{spec, dpi, devType, qfont, std::nullopt, widths});
    }
    QRect deviceRect() const { return QRect(0, 0, painter->device()->width(), painter->device()->height()); }
    QFontMetrics metrics() const { return QFontMetrics(qfont, painter->device()); }
    // Drawing calls report their rectangles in logical coordinates.
    void touch(const QRect& r) { touched |= toDevice.mapRect(r.normalized()); }
    QRect toLogical(const QRect& deviceRect) const {
        return toDevice.inverted().mapRect(QRectF(deviceRect)).toAlignedRect();
    }
    std::optional<QRect> logicalClip() const {
        if (!clip) return std::nullopt;
        return toLogical(*clip);
    }
    int width(unsigned char c) {
        // A reference into the table, so the measured value is stored for the next call. Const
        // methods of DC fill it too, since constness does not pass through m_impl.
        int& w = widths[c];
        if (w < 0)
            w = metrics().horizontalAdvance(
                qt::toQString(std::string_view(reinterpret_cast<const char*>(&c), 1)));
        return w;
    }
    int advance(std::string_view text) {
        int sum = 0;
        for (char c : text) sum += width(static_cast<unsigned char>(c));
        return sum;
    }
    // Draws the text with its cell's top left at (x, y), each character at a whole-pixel
    // position: Qt's own layout would place glyphs at their fractional advances and drift from
    // the column arithmetic.
    void drawRun(int x, int y, std::string_view text, std::span<const int> advances = {}) {
        if (!rawFont) rawFont = QRawFont::fromFont(qfont);
        const int ascent = metrics().ascent();
        QList<quint32> glyphs = rawFont->glyphIndexesForString(qt::toQString(text));
        QList<QPointF> positions;
        int penX = 0;
        // The loop stops at the shorter of the two counts, and the glyph list is then cut to match
        // the positions. With advances 7 and 9 for "abc" the glyphs stand at 0, 7 and 16;
        // characters beyond the given advances use their measured width.
        for (qsizetype i = 0; i < glyphs.size() && i < static_cast<qsizetype>(text.size()); ++i) {
            // Glyph positions lie on the baseline, so the ascent is added to get there from the
            // top of the cell.
            positions.append(QPointF(penX, ascent));
            const auto at = static_cast<std::size_t>(i);
            penX += at < advances.size() ? advances[at] : width(static_cast<unsigned char>(text[at]));
        }
        glyphs.resize(positions.size());
        QGlyphRun run;
        run.setRawFont(*rawFont);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        run.setUnderline(font.underline);
        run.setStrikeOut(font.strikeOut);
        painter->setPen(textQColor());
        painter->drawGlyphRun(QPointF(x, y), run);
        painter->setPen(pen);
    }
    void applyClip() {
        if (clip) {
            // The painter reads a clip rectangle in its own logical coordinates, so the device
            // rectangle goes through the inverse mapping; QRectF keeps the fractions.
            painter->setClipRect(toDevice.inverted().mapRect(QRectF(*clip)));
        } else {
            painter->setClipping(false);
        }
    }
};

namespace {

QRect toQRect(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

// QRect::right() is the last pixel inside, one less than the edge Rect uses: left 10 and width 20
// give right() 29, but the Rect must end at 30.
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
    // Vertical centring and bottom alignment count only together with the single-line flag;
    // without it the text stays at the top.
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
    // Prefix handling is on unless it is turned off, so by default '&' marks the next character as
    // underlined.
    if (!(format & dt::kNoPrefix)) flags |= Qt::TextShowMnemonic;
    return flags;
}

}  // namespace

DC::DC(Image& target) : m_impl(std::make_unique<Impl>()) {
    // The painter stays open on the target's pixels until the context ends, so the target must
    // outlive the context.
    m_impl->ownPainter = std::make_unique<QPainter>(&target.impl().image);
    m_impl->init(*m_impl->ownPainter);
}

DC::DC(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
DC::DC(DC&& other) noexcept = default;
DC::~DC() = default;

DC DC::measuring(int dpiX, int dpiY) {
    auto impl = std::make_unique<Impl>();
    // The picture and its resolution have to be ready before the painter opens, because init()
    // sizes the font from the device's dpi.
    impl->measureTarget = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    // The image keeps its resolution as dots per metre; these round back to the same dpi.
    impl->measureTarget.setDotsPerMeterX(static_cast<int>(dpiX / 0.0254 + 0.5));
    // For 96 dpi this stores 3780 dots per metre, which is 96.01 dpi and reads back as 96.
    impl->measureTarget.setDotsPerMeterY(static_cast<int>(dpiY / 0.0254 + 0.5));
    impl->ownPainter = std::make_unique<QPainter>(&impl->measureTarget);
    impl->init(*impl->ownPainter);
    impl->image = nullptr;  // nothing to read back
    return DC(std::move(impl));
}

DC DC::information(const DeviceSpec& device) {
    DC dc = measuring(device.dpiX, device.dpiY);
    qt::setDevice(dc, device);
    return dc;
}

DC qt::makeDC(QPainter& painter, std::function<void(const QRect&)> onEnd) {
    auto impl = std::make_unique<DC::Impl>();
    // The caller's painter is borrowed: it is not ended with the context and must stay usable
    // while the context draws.
    impl->init(painter);
    impl->onEnd = std::move(onEnd);
    return DC(std::move(impl));
}

DC qt::makeDC(std::unique_ptr<QPainter> painter, std::function<void(const QRect&)> onEnd) {
    auto impl = std::make_unique<DC::Impl>();
    // The context takes the painter over, so it is ended before onEnd runs and the callback finds
    // the drawing finished.
    impl->ownPainter = std::move(painter);
    impl->init(*impl->ownPainter);
    impl->onEnd = std::move(onEnd);
    return DC(std::move(impl));
}

QPainter& qt::painterOf(DC& dc) {
    return *dc.impl().painter;
}

void qt::markTouched(DC& dc, const QRect& rect) {
    dc.impl().touch(rect);
}

int DC::dpiX() const {
    return m_impl->painter->device()->logicalDpiX();
}
int DC::dpiY() const {
    return m_impl->painter->device()->logicalDpiY();
}

FontSpec DC::selectFont(const FontSpec& font) {
    // Copied before setFont() overwrites it, so the caller can select the old font again
    // afterwards; that is cheap while the font is among those kept.
    FontSpec previous = m_impl->font;
    m_impl->setFont(font);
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
    // Internal leading is the part of the cell height beyond the font's pixel size: a height of 19
    // for a 16-pixel font gives 3.
    tm.internalLeading = std::max(0, tm.height - m_impl->qfont.pixelSize());
    tm.externalLeading = std::max(0, fm.leading());
    tm.aveCharWidth = fm.averageCharWidth();
    tm.maxCharWidth = fm.maxWidth();
    return tm;
}

Size DC::textExtent(std::string_view text) const {
    // Adds up the same cached advances that drawRun() steps by, so text measures as wide as
    // textOut() draws it without explicit advances.
    return Size{m_impl->advance(text), m_impl->metrics().height()};
}

std::vector<int> DC::charWidths(unsigned char first, unsigned char last) const {
    std::vector<int> widths;
    // The counter is an int because an unsigned char could never exceed a last of 255 and the loop
    // would not end. A first above last gives an empty list.
    for (int c = first; c <= last; ++c) widths.push_back(m_impl->width(static_cast<unsigned char>(c)));
    return widths;
}

Color DC::setTextColor(Color color) {
    // Undoes the transparency an earlier Argb text colour may have left.
    m_impl->textAlpha = 255;
    return std::exchange(m_impl->textColor, color);
}
void DC::setTextColor(Argb color) {
    m_impl->textColor = color.color();
    m_impl->textAlpha = color.alpha();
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
    textOut(x, y, text, {});
}

void DC::textOut(int x, int y, std::string_view text, std::span<const int> advances) {
    if (text.empty()) return;
    Impl& d = *m_impl;
    QPainter& p = *d.painter;
    // Moving the origin to (x, y) before turning makes the text rotate about the top left of its
    // cell. Saving first lets the move and turn be dropped again before the area is reported.
    p.save();
    p.translate(x, y);
    // The escapement turns counter-clockwise; Qt's rotation turns clockwise on the screen.
    if (d.font.escapement != 0) p.rotate(-d.font.escapement / 10.0);
    int runWidth = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        runWidth += i < advances.size() ? advances[i] : d.width(static_cast<unsigned char>(text[i]));
    const QRect cell(0, 0, runWidth, d.metrics().height());
    if (d.bkMode == BkMode::Opaque) p.fillRect(cell, qt::toQColor(d.bkColor));
    d.drawRun(0, 0, text, advances);
    // Repeats the move and turn in logical coordinates, because touch() knows only the mapping and
    // not what was put on the painter. At an escapement of 900, a 50 by 20 cell at (100, 100)
    // covers x 100 to 120 and y 50 to 100.
    QTransform turn;
    turn.translate(x, y);
    if (d.font.escapement != 0) turn.rotate(-d.font.escapement / 10.0);
    p.restore();
    d.touch(turn.mapRect(cell));
}

namespace {

// The text of one line as the system shows it: each '&' prefix removed ("&&" shows one '&'),
// and the index of the character the first prefix underlines (-1 for none).
std::string withoutPrefixes(std::string_view text, int& underlined) {
    std::string shown;
    underlined = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone '&' at the very end has nothing to mark and is kept as text. "Save &As" becomes
        // "Save As" with index 5, counted in the shown text; "R&&D" becomes "R&D" with -1.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && underlined < 0) underlined = static_cast<int>(shown.size());
        }
        shown += text[i];
    }
    return shown;
}

}  // namespace

int DC::drawText(std::string_view text, Rect& rect, unsigned format) {
    if (format & dt::kSingleLine) return drawSingleLine(text, rect, format);
    const QString qs = qt::toQString(text);
    const QFontMetrics fm = m_impl->metrics();
    const int flags = toQtTextFlags(format);
    // Measuring only: the rectangle is resized from its top left and nothing is painted. A width
    // of zero or less is replaced by 1048576, which in practice means no wrapping.
    if (format & dt::kCalcRect) {
        const int width = rect.width() <= 0 ? 1 << 20 : rect.width();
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
        // setClipRect() replaces the painter's clip, so the context's own clip has to be
        // intersected in by hand, or text could show outside it.
        p.setClipRect(m_impl->clip ? box.intersected(*m_impl->logicalClip()) : box);
    }
    if (m_impl->bkMode == BkMode::Opaque) p.fillRect(textBox, qt::toQColor(m_impl->bkColor));
    m_impl->touch((format & dt::kNoClip) ? textBox : textBox.intersected(box));
    p.setFont(m_impl->qfont);
    p.setPen(m_impl->textQColor());
    p.drawText(box, flags, qs);
    // With kNoClip nothing was saved, so no restore brings the pen back; it has to be reset here.
    p.setPen(m_impl->pen);
    if (!(format & dt::kNoClip)) p.restore();
    return textBox.height();
}

int DC::drawSingleLine(std::string_view text, Rect& rect, unsigned format) {
    // One line lays out as text output does, by whole-pixel advances, so that what it measures
    // is what it draws.
    Impl& d = *m_impl;
    int underlined = -1;
    std::string shown = (format & dt::kNoPrefix) ? std::string(text) : withoutPrefixes(text, underlined);
    // Characters are dropped from the end until the rest and the dots fit. If each character is 10
    // wide and the rectangle 75, "Document" (80) shrinks to "Docu..." (70). In a rectangle
    // narrower than the dots only "..." remains.
    if ((format & dt::kEndEllipsis) && d.advance(shown) > rect.width()) {
        const int dots = d.advance("...");
        int width = d.advance(shown);
        while (!shown.empty() && width + dots > rect.width()) {
            width -= d.width(static_cast<unsigned char>(shown.back()));
            shown.pop_back();
        }
        shown += "...";
        // The underlined character may have been cut off: in "Docu..." only indexes 0 to 3 are
        // still text.
        if (underlined >= static_cast<int>(shown.size()) - 3) underlined = -1;
    }
    const int width = d.advance(shown);
    const int height = d.metrics().height();
    // Comes after the shortening, so with kEndEllipsis the size reported is that of the shortened
    // text.
    if (format & dt::kCalcRect) {
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        return height;
    }
    int x = rect.left;
    if (format & dt::kCenter) {
        // Text wider than the rectangle gives a negative offset here and sticks out about equally
        // on both sides.
        x = rect.left + (rect.width() - width) / 2;
    } else if (format & dt::kRight) {
        x = rect.right - width;
    }
    int y = rect.top;
    if (format & dt::kVCenter) {
        y = rect.top + (rect.height() - height) / 2;
    } else if (format & dt::kBottom) {
        y = rect.bottom - height;
    }
    QPainter& p = *d.painter;
    const QRect box = toQRect(rect);
    const QRect textBox(x, y, width, height);
    p.save();
    if (!(format & dt::kNoClip)) p.setClipRect(d.clip ? box.intersected(*d.logicalClip()) : box);
    if (d.bkMode == BkMode::Opaque) p.fillRect(textBox, qt::toQColor(d.bkColor));
    d.drawRun(x, y, shown);
    if (underlined >= 0) {
        // The mark is found by adding up the advances before it, the way drawRun() placed the
        // glyphs, and is a bar one unit high just below the baseline.
        const int left =
            x + d.advance(std::string_view(shown).substr(0, static_cast<std::size_t>(underlined)));
        const int baseline = y + d.metrics().ascent() + 1;
        p.fillRect(QRect(left, baseline,
                         d.width(static_cast<unsigned char>(shown[static_cast<std::size_t>(underlined)])), 1),
                   d.textQColor());
    }
    p.restore();
    d.touch((format & dt::kNoClip) ? textBox : textBox.intersected(box));
    return height;
}

void DC::fillRect(const Rect& rect, Color color) {
    m_impl->painter->fillRect(toQRect(rect), qt::toQColor(color));
    m_impl->touch(toQRect(rect));
}

void DC::fillRect(const Rect& rect, Color color, RasterOp op) {
    QPainter& p = *m_impl->painter;
    p.save();
    p.setCompositionMode(toCompositionMode(op));
    p.fillRect(toQRect(rect), qt::toQColor(color));
    p.restore();
    m_impl->touch(toQRect(rect));
}

void DC::fillRect(const Rect& rect, Argb color) {
    QColor c = qt::toQColor(color.color());
    c.setAlpha(color.alpha());
    QPainter& p = *m_impl->painter;
    p.save();
    // Blending is asked for by name, so the colour's alpha counts whatever mode the painter was
    // in.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.fillRect(toQRect(rect), c);
    p.restore();
    m_impl->touch(toQRect(rect));
}

void DC::invertRect(const Rect& rect) {
    QPainter& p = *m_impl->painter;
    p.save();
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    // This mode ignores the source, so the black has no effect; a second call on the same
    // rectangle brings the old colours back.
    p.fillRect(toQRect(rect), Qt::black);
    p.restore();
    m_impl->touch(toQRect(rect));
}

void DC::frameRect(const Rect& rect, Color color) {
    if (rect.isEmpty()) return;
    // Four strips one unit thick, all inside the rectangle. The corners are painted twice, which
    // does not matter for a plain fill.
    fillRect(Rect{rect.left, rect.top, rect.right, rect.top + 1}, color);
    fillRect(Rect{rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
    fillRect(Rect{rect.left, rect.top, rect.left + 1, rect.bottom}, color);
    fillRect(Rect{rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

void DC::drawFocusRect(const Rect& rect) {
    if (rect.isEmpty()) return;
    // A checkerboard of white and black XORed onto the frame inverts every other pixel, in the
    // same places whatever the frame's size.
    static const QImage checker = [] {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::black);
        image.setPixel(0, 0, 0xFFFFFFFF);
        image.setPixel(1, 1, 0xFFFFFFFF);
        return image;
    }();
    QPainter& p = *m_impl->painter;
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Anchors the pattern, so that drawing the same frame again inverts the same pixels and
    // removes it.
    p.setBrushOrigin(0, 0);
    const QBrush brush(checker);
    const QRect r = toQRect(rect);
    // Under XOR a pixel painted twice would cancel out, so the strips must not overlap: the sides
    // leave out the first and last row, and a frame one row high or one column wide is drawn once.
    // A 5 by 4 frame covers 5 + 5 + 2 + 2 = 14 pixels.
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), brush);
    if (r.height() > 1) p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), brush);
    if (r.height() > 2) {
        p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), brush);
        if (r.width() > 1) p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), brush);
    }
    p.restore();
    m_impl->touch(r);
}

void DC::gradientFill(const Rect& rect, Color from, Color to, Gradient direction) {
    if (rect.isEmpty()) return;
    // One band per row (column), each the colour at its own start: the first band has the first
    // colour and the last comes one step short of the second, as the system fills.
    const bool vertical = direction == Gradient::Vertical;
    const int steps = vertical ? rect.height() : rect.width();
    // Integer steps: going from 0 to 255 over 4 rows gives 0, 63, 127 and 191. Falling values work
    // as well, since b - a may be negative.
    const auto mix = [steps](int a, int b, int i) { return a + (b - a) * i / steps; };
    QPainter& p = *m_impl->painter;
    for (int i = 0; i < steps; ++i) {
        const QColor c(mix(redOf(from), redOf(to), i), mix(greenOf(from), greenOf(to), i),
                       mix(blueOf(from), blueOf(to), i));
        const QRect band = vertical ? QRect(rect.left, rect.top + i, rect.width(), 1)
                                    : QRect(rect.left + i, rect.top, 1, rect.height());
        p.fillRect(band, c);
    }
    m_impl->touch(toQRect(rect));
}

void DC::patternFill(const Rect& rect, const Image& pattern, Point brushOrigin) {
    if (pattern.isNull() || rect.isEmpty()) return;
    QPainter& p = *m_impl->painter;
    p.save();
    // Tiles are laid out from this origin and not from the rectangle's corner, so fills that share
    // an origin continue one pattern.
    p.setBrushOrigin(brushOrigin.x, brushOrigin.y);
    p.fillRect(toQRect(rect), QBrush(pattern.impl().image));
    p.restore();
    m_impl->touch(toQRect(rect));
}

void DC::setPen(Color color, int width) {
    // Kept in Impl as well as on the painter, because text drawing changes the painter's pen and
    // attach() needs it for the next painter.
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
    // A line from (0, 0) to (10, 0) is passed to Qt as ending at (9, 0), and one from (10, 0) to
    // (0, 0) as ending at (1, 0).
    if (start.y() == y && start.x() != x) end.rx() += x > start.x() ? -1 : 1;
    if (start.x() == x && start.y() != y) end.ry() += y > start.y() ? -1 : 1;
    m_impl->painter->setPen(m_impl->pen);
    if (start != QPoint(x, y)) {
        m_impl->painter->drawLine(start, end);
        // Half the pen's width and one more, 2 for a width of 3, so that a thick line's edges are
        // counted as touched.
        const int half = m_impl->pen.width() / 2 + 1;
        m_impl->touch(QRect(start, end).normalized().adjusted(-half, -half, half, half));
    }
    // The next line starts at the point asked for, not at the shortened end, so joined lines leave
    // no gap.
    m_impl->current = QPoint(x, y);
}

void DC::drawImage(int x, int y, const Image& image) {
    if (image.isNull()) return;
    m_impl->painter->drawImage(QPoint(x, y), image.impl().image);
    m_impl->touch(QRect(QPoint(x, y), image.impl().image.size()));
}

void DC::drawImage(const Rect& dest, const Image& image) {
    if (image.isNull()) return;
    m_impl->painter->drawImage(toQRect(dest), image.impl().image);
    m_impl->touch(toQRect(dest));
}

namespace {

// The picture as one bit a pixel (0 black, 1 white) when every pixel is opaque black or white;
// a null image otherwise.
QImage bilevelOf(const QImage& picture) {
    // The rows are read as 32-bit pixels below, so formats with another layout are turned away.
    if (picture.format() != QImage::Format_ARGB32_Premultiplied && picture.format() != QImage::Format_RGB32 &&
        picture.format() != QImage::Format_ARGB32)
        return {};
    QImage bits(picture.size(), QImage::Format_Mono);
    if (bits.isNull()) return {};
    // Black 0 and white 1: the colour table a PDF writer keeps as a one-bit grey image.
    bits.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    bits.setDotsPerMeterX(picture.dotsPerMeterX());
    bits.setDotsPerMeterY(picture.dotsPerMeterY());
    // The top byte of an RGB32 pixel carries no meaning, so it is forced to 0xFF; in the other
    // formats a translucent pixel fails the comparison.
    const bool opaqueFormat = picture.format() == QImage::Format_RGB32;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        uchar* out = bits.scanLine(y);
        // Starts all white, so only black pixels need writing. Bits run from the highest down: x =
        // 10 is byte 1, mask 0x80 >> 2 = 0x20.
        std::fill(out, out + bits.bytesPerLine(), uchar(0xFF));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = opaqueFormat ? (row[x] | 0xFF000000u) : row[x];
            if (pixel == 0xFF000000u)
                out[x >> 3] = static_cast<uchar>(out[x >> 3] & ~(0x80 >> (x & 7)));
            else if (pixel != 0xFFFFFFFFu)
                return {};
        }
    }
    return bits;
}

}  // namespace

void DC::drawImageBilevel(const Rect& dest, const Image& image) {
    if (image.isNull()) return;
    // A single grey, coloured or translucent pixel is enough to give a null result, and then the
    // picture is drawn as it is.
    const QImage bits = bilevelOf(image.impl().image);
    if (bits.isNull()) {
        drawImage(dest, image);
        return;
    }
    m_impl->painter->drawImage(toQRect(dest), bits);
    m_impl->touch(toQRect(dest));
}

void DC::drawImageBordered(const Rect& dest, const Image& image, int border) {
    if (image.isNull() || dest.isEmpty()) return;
    const QImage& picture = image.impl().image;
    // At most half the shorter side, so that opposite borders cannot overlap in the picture.
    const int b = std::clamp(border, 0, std::min(picture.width(), picture.height()) / 2);
    // Three columns and three rows in the picture and in the destination; the middle ones
    // stretch. A destination smaller than two borders squeezes the borders instead.
    const int bx = std::min(b, dest.width() / 2);
    const int by = std::min(b, dest.height() / 2);
    const int sx[4] = {0, b, picture.width() - b, picture.width()};
    const int sy[4] = {0, b, picture.height() - b, picture.height()};
    const int dx[4] = {dest.left, dest.left + bx, dest.right - bx, dest.right};
    // A border of 6 in a destination 8 high gives by = 4: the top and bottom rows shrink from 6 to
    // 4, and the empty middle row is skipped below.
    const int dy[4] = {dest.top, dest.top + by, dest.bottom - by, dest.bottom};
    QPainter& p = *m_impl->painter;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRect target(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
            const QRect source(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            if (!target.isEmpty() && !source.isEmpty()) p.drawImage(target, picture, source);
        }
    }
    p.restore();
    m_impl->touch(toQRect(dest));
}

void DC::drawImageKeyed(int x, int y, const Image& image, Color key) {
    if (image.isNull()) return;
    // Works on a converted copy, so the caller's picture stays as it is. ARGB32 is not
    // premultiplied, so colours are compared at full value even where alpha is partial.
    QImage keyed = image.impl().image.convertToFormat(QImage::Format_ARGB32);
    // Color keeps red in the low byte and QRgb keeps blue there, so the key is rebuilt from its
    // parts. Alpha is masked off in the comparison, and only exact colour matches become
    // transparent.
    const QRgb keyRgb = qRgb(redOf(key), greenOf(key), blueOf(key));
    for (int row = 0; row < keyed.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(row));
        for (int col = 0; col < keyed.width(); ++col) {
            if ((line[col] & 0x00FFFFFF) == (keyRgb & 0x00FFFFFF)) line[col] = 0;
        }
    }
    m_impl->painter->drawImage(QPoint(x, y), keyed);
    m_impl->touch(QRect(QPoint(x, y), keyed.size()));
}

void DC::stretchImage(const Rect& dest, const Image& image, const Rect& source, RasterOp op) {
    if (image.isNull() || dest.isEmpty() || source.isEmpty()) return;
    QPainter& painter = *m_impl->painter;
    painter.save();
    // Smoothing would mix neighbouring pixels into new colours before the raster operation.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(toCompositionMode(op));
    // An opaque copy, so that the raster operations see colours and not premultiplied values.
    const QImage& picture = image.impl().image;
    const QImage opaque = picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_RGB32) : picture;
    painter.drawImage(toQRectF(dest), opaque, toQRectF(source));
    painter.restore();
    m_impl->touch(toQRect(dest));
}

MapMode DC::setMapMode(MapMode mode) {
    const MapMode previous = std::exchange(m_impl->mapMode, mode);
    m_impl->updateTransform();
    return previous;
}

MapMode DC::mapMode() const {
    return m_impl->mapMode;
}

// As on the system, the extents only count in the anisotropic mode; a zero extent is refused.
Size DC::setWindowExt(Size extent) {
    const QSize previous = m_impl->windowExt;
    // One zero is enough to refuse both values; the previous extent is returned either way.
    if (extent.cx != 0 && extent.cy != 0) m_impl->windowExt = QSize(extent.cx, extent.cy);
    m_impl->updateTransform();
    return Size{previous.width(), previous.height()};
}

Size DC::setViewportExt(Size extent) {
    const QSize previous = m_impl->viewportExt;
    if (extent.cx != 0 && extent.cy != 0) m_impl->viewportExt = QSize(extent.cx, extent.cy);
    m_impl->updateTransform();
    return Size{previous.width(), previous.height()};
}

Point DC::setWindowOrg(Point origin) {
    const QPoint previous = std::exchange(m_impl->windowOrg, QPoint(origin.x, origin.y));
    m_impl->updateTransform();
    return Point{previous.x(), previous.y()};
}

void DC::setViewportOrg(Point origin) {
    m_impl->viewportOrg = QPoint(origin.x, origin.y);
    m_impl->updateTransform();
}

Point DC::viewportOrg() const {
    return Point{m_impl->viewportOrg.x(), m_impl->viewportOrg.y()};
}

Point DC::lpToDp(Point logical) const {
    // Rounds to the nearest device pixel, while the painter itself keeps the fractions.
    const QPointF p = m_impl->toDevice.map(QPointF(logical.x, logical.y));
    return Point{qRound(p.x()), qRound(p.y())};
}

Point DC::dpToLp(Point device) const {
    const QPointF p = m_impl->toDevice.inverted().map(QPointF(device.x, device.y));
    return Point{qRound(p.x()), qRound(p.y())};
}

Rect DC::lpToDp(const Rect& logical) const {
    // The mapping only moves and scales, so two opposite corners describe the result.
    const Point a = lpToDp(Point{logical.left, logical.top});
    const Point b = lpToDp(Point{logical.right, logical.bottom});
    return Rect{a.x, a.y, b.x, b.y};
}

Rect DC::dpToLp(const Rect& device) const {
    const Point a = dpToLp(Point{device.left, device.top});
    const Point b = dpToLp(Point{device.right, device.bottom});
    return Rect{a.x, a.y, b.x, b.y};
}

void DC::setClipRect(const Rect& rect) {
    m_impl->clip = toQRect(lpToDp(rect));
    m_impl->applyClip();
}

void DC::intersectClipRect(const Rect& rect) {
    const QRect device = toQRect(lpToDp(rect));
    // Rectangles that do not meet leave an empty clip that is still set, which is not the same as
    // having no clip.
    m_impl->clip = m_impl->clip ? m_impl->clip->intersected(device) : device;
    m_impl->applyClip();
}

void DC::clearClip() {
    m_impl->clip.reset();
    m_impl->applyClip();
}

Rect DC::clipBox() const {
    // The answer stays within the device even when the clip reaches beyond it; without a clip it
    // is the whole device.
    const QRect device = m_impl->deviceRect();
    return dpToLp(fromQRect(m_impl->clip ? m_impl->clip->intersected(device) : device));
}

Image DC::readPixels(const Rect& rect) const {
    // Only contexts on a picture in memory can be read; for others the caller gets an empty Image.
    if (m_impl->image == nullptr) return Image();
    Image result(rect.width(), rect.height());
    // The copy has pixels of its own, so later drawing does not change the result. It replaces the
    // picture allocated above and takes the size of the mapped device rectangle.
    result.impl().image =
        m_impl->image->copy(toQRect(lpToDp(rect))).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return result;
}

int DC::deviceCaps(int index) const {
    const QPaintDevice& device = *m_impl->painter->device();
    DeviceSpec spec;
    // A page device answers from its own spec. Otherwise the whole painter device serves as both
    // paper and printable area.
    if (m_impl->device) {
        spec = *m_impl->device;
    } else {
        spec.dpiX = device.logicalDpiX();
        spec.dpiY = device.logicalDpiY();
        spec.paper = spec.printable = Size{device.width(), device.height()};
    }
    // Works in tenths of a millimetre to round: 2480 pixels at 300 dpi give 2099 tenths, then
    // (2099 + 5) / 10 = 210. A dpi of zero gives 0 instead of a division by zero.
    const auto millimetres = [](int pixels, int dpi) { return dpi > 0 ? (pixels * 254 / dpi + 5) / 10 : 0; };
    switch (index) {
        case caps::kHorzSize:
            return millimetres(spec.printable.cx, spec.dpiX);
        case caps::kVertSize:
            return millimetres(spec.printable.cy, spec.dpiY);
        case caps::kHorzRes:
            return spec.printable.cx;
        case caps::kVertRes:
            return spec.printable.cy;
        case caps::kLogPixelsX:
            return spec.dpiX;
        case caps::kLogPixelsY:
            return spec.dpiY;
        case caps::kPhysicalWidth:
            return spec.paper.cx;
        case caps::kPhysicalHeight:
            return spec.paper.cy;
        case caps::kPhysicalOffsetX:
            return spec.offset.x;
        case caps::kPhysicalOffsetY:
            return spec.offset.y;
        default:
            return 0;
    }
}

namespace {

bool sameFamily(const QString& a, const std::string& b) {
    return a.compare(qt::toQString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::vector<std::string> DC::fontFamilies() const {
    std::vector<std::string> families;
    if (m_impl->device && !m_impl->device->faces.empty()) {
        families = m_impl->device->faces;
    } else {
        for (const QString& family : QFontDatabase::families()) families.push_back(qt::fromQString(family));
    }
    // unique() removes only neighbouring duplicates, so the list has to be sorted first.
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

bool DC::rendersFace(const std::string& face) const {
    QFont font = qt::toQFont(FontSpec{face, -12}, dpiY());
    const QRawFont raw = QRawFont::fromFont(font);
    // The font must at least load and have a glyph for 'A'; without a device list this is all that
    // is asked.
    if (!raw.isValid() || !raw.supportsCharacter(QChar(u'A'))) return false;
    if (!m_impl->device || m_impl->device->faces.empty()) return true;
    // A device with fonts of its own renders a face when the font it resolves to is one of them.
    const QString resolved = QFontInfo(font).family();
    // The resolved family is compared, not the name asked for, so a substitute counts when the
    // device offers it.
    return std::any_of(m_impl->device->faces.begin(), m_impl->device->faces.end(),
                       [&](const std::string& offered) { return sameFamily(resolved, offered); });
}

int twipsToPixels(int twips, int dpi) {
    // Computed in 64 bits, as twips times dpi can exceed an int. Adding half of 1440 to the
    // absolute value rounds halves away from zero: 100 twips at 96 dpi is 6.67 and gives 7, and
    // -100 gives -7.
    const long long product = static_cast<long long>(twips) * dpi;
    return static_cast<int>(product >= 0 ? (product + 720) / 1440 : -((-product + 720) / 1440));
}

int pixelsToTwips(int pixels, int dpi) {
    if (dpi <= 0) return 0;
    // Rounds the same way, but a round trip is not exact: 100 twips become 7 pixels at 96 dpi, and
    // 7 pixels become 105 twips.
    const long long product = static_cast<long long>(pixels) * 1440;
    return static_cast<int>(product >= 0 ? (product + dpi / 2) / dpi : -((-product + dpi / 2) / dpi));
}

void qt::attachPainter(DC& dc, QPainter& painter) {
    // The new painter is only borrowed. A painter the context owns is kept, so that
    // attachMeasuring() can return to it, and the touched area goes on growing across painters.
    dc.impl().attach(painter);
}

void qt::attachMeasuring(DC& dc) {
    DC::Impl& d = dc.impl();
    // Only for contexts that own their painter, such as those from measuring() or information().
    d.attach(*d.ownPainter);
    d.image = nullptr;  // nothing to read back
}

void qt::setDevice(DC& dc, const DeviceSpec& device) {
    // Stored as a copy; from here on deviceCaps(), fontFamilies() and rendersFace() take it into
    // account.
    dc.impl().device = device;
    // The device's fonts are sized at its resolution.
    dc.impl().setFont(dc.impl().font);
}

}  // namespace plat::gfx
