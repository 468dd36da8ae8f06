#include "platform/pdf/TextPaint.h"

#include <GfxFont.h>
#include <GfxState.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <fontconfig/fontconfig.h>
#include <splash/SplashFont.h>
#include <splash/SplashPath.h>

#include <QByteArray>
#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat::pdf {

namespace {

// Presentation forms: the Latin, Armenian and Hebrew ligatures and the Arabic contextual forms
// (U+FB00-U+FDFF, U+FE70-U+FEFE). A font that draws "ffi" as one glyph gives the text layer one
// such character, which no word list, search or Windows-1252 copy knows.
bool isPresentationForm(QChar c) {
    return (c.unicode() >= 0xFB00 && c.unicode() <= 0xFDFF) ||
           (c.unicode() >= 0xFE70 && c.unicode() <= 0xFEFE);
}

}  // namespace

// Each presentation form becomes its compatibility decomposition, composed again: "o\uFB03ce"
// becomes "office".
QString withPlainLetters(const QString& text) {
    if (std::none_of(text.begin(), text.end(), isPresentationForm)) return text;
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text)
        out += isPresentationForm(c) ? QString(c).normalized(QString::NormalizationForm_KC) : QString(c);
    return out;
}

namespace {

// The pixel size installed fonts are taken at; glyph positions are given in its units and the
// drawing's transformation scales them to the text's size.
constexpr double kGlyphPixels = 100;
// How far (in ems) an installed font's advance may differ from the width the PDF gives the
// glyph: farther, the font is not the one the page was set in.
constexpr double kWidthTolerance = 0.01;
// A page drawing more than this is left to the outline drawing: its list would take too much
// memory.
constexpr std::size_t kMaxOperations = std::size_t(1) << 21;
constexpr std::size_t kMaxGlyphs = std::size_t(1) << 22;
constexpr std::size_t kMaxPathPoints = std::size_t(1) << 24;  // all paths of a page
constexpr std::uint64_t kMaxImagePixels = std::uint64_t(32) << 20;  // all images of a page

// The PostScript name in a font's name table (its record 6, Unicode or Mac Roman); empty when
// the table holds none.
QString postScriptName(const QByteArray& table) {
    const auto u16 = [&table](qsizetype at) -> int {
        if (at < 0 || at + 2 > table.size()) return -1;
        return (int(std::uint8_t(table[at])) << 8) | int(std::uint8_t(table[at + 1]));
    };
    const int count = u16(2), strings = u16(4);
    if (count < 0 || strings < 0) return {};
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        const int platform = u16(record), nameId = u16(record + 6), length = u16(record + 8),
                  offset = u16(record + 10);
        if (offset < 0 || nameId != 6) continue;
        const qsizetype start = qsizetype(strings) + offset;
        if (start + length > table.size()) continue;
        if (platform == 0 || platform == 3) {
            QString name;
            for (qsizetype at = start; at + 1 < start + length; at += 2) name += QChar(char16_t(u16(at)));
            return name;
        }
        if (platform == 1) return QString::fromLatin1(table.constData() + start, length);
    }
    return {};
}

// The family and style fontconfig gives the installed font of a PostScript name; none when no
// installed font has the name. Asked once a name and process.
std::optional<std::pair<QString, QString>> installedFace(const std::string& postScript) {
    static std::mutex mutex;
    static std::map<std::string, std::optional<std::pair<QString, QString>>> known;
    std::lock_guard<std::mutex> lock(mutex);
    if (const auto it = known.find(postScript); it != known.end()) return it->second;
    std::optional<std::pair<QString, QString>> face;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, nullptr);
    if (pattern && objects &&
        FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(postScript.c_str()))) {
        if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) {
            FcChar8* family = nullptr;
            FcChar8* style = nullptr;
            if (fonts->nfont > 0 && FcPatternGetString(fonts->fonts[0], FC_FAMILY, 0, &family) == FcResultMatch &&
                FcPatternGetString(fonts->fonts[0], FC_STYLE, 0, &style) == FcResultMatch)
                face = std::make_pair(QString::fromUtf8(reinterpret_cast<const char*>(family)),
                                      QString::fromUtf8(reinterpret_cast<const char*>(style)));
            FcFontSetDestroy(fonts);
        }
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    known[postScript] = face;
    return face;
}

// The installed font of a PostScript name as Qt takes it, so that a PDF writer embeds its glyphs
// as text with their letters (a font read from bytes is drawn as outlines); invalid when the
// face Qt resolves is not that font.
QRawFont installedFont(const std::string& postScript) {
    const auto face = installedFace(postScript);
    if (!face) return {};
    QFont font(face->first);
    font.setStyleName(face->second);
    font.setPixelSize(int(kGlyphPixels));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || postScriptName(raw.fontTable("name")) != QString::fromStdString(postScript)) return {};
    return raw;
}

// How one character code of a font is drawn: the installed font's glyphs for its letters, each
// at its offset (glyph units) from the code's origin.
struct Letters {
    bool drawable = false;
    std::vector<quint32> glyphs;
    std::vector<double> offsets;
};

// A font of the document as the installed font of its name.
struct FontUse {
    QRawFont raw;  // invalid: the font cannot be drawn as installed letters
    std::map<CharCode, Letters> codes;
};

// Where the painter's clip stands: a path (device points) within the clip before it.
struct Clip {
    std::shared_ptr<const Clip> outer;
    QPainterPath path;
};

// One drawing step, with the clip it is drawn in; `base` maps the page's points (top-left
// origin) onto the painter.
struct Operation {
    std::shared_ptr<const Clip> clip;
    std::function<void(QPainter&, const QTransform& base)> draw;
};

QColor colorOf(const GfxRGB& rgb, double opacity) {
    return QColor::fromRgbF(float(colToDbl(rgb.r)), float(colToDbl(rgb.g)), float(colToDbl(rgb.b)),
                            float(std::clamp(opacity, 0.0, 1.0)));
}

QTransform transformOf(const double* m) {
    return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

bool isFinite(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) && std::isfinite(t.m22()) &&
           std::isfinite(t.dx()) && std::isfinite(t.dy());
}

QPainterPath pathOf(const GfxPath* path, Qt::FillRule rule) {
    QPainterPath out;
    out.setFillRule(rule);
    for (int s = 0; s < path->getNumSubpaths(); ++s) {
        const GfxSubpath* sub = path->getSubpath(s);
        const int n = sub->getNumPoints();
        if (n < 1) continue;
        out.moveTo(sub->getX(0), sub->getY(0));
        for (int i = 1; i < n;) {
            if (i + 2 < n && sub->getCurve(i)) {
                out.cubicTo(sub->getX(i), sub->getY(i), sub->getX(i + 1), sub->getY(i + 1), sub->getX(i + 2),
                            sub->getY(i + 2));
                i += 3;
            } else {
                out.lineTo(sub->getX(i), sub->getY(i));
                ++i;
            }
        }
        if (sub->isClosed()) out.closeSubpath();
    }
    return out;
}

// The points of a path of the font engine (a glyph's outline) as a painter path.
QPainterPath pathOf(SplashPath& path) {
    QPainterPath out;
    const int n = path.getLength();
    for (int i = 0; i < n;) {
        double x = 0, y = 0;
        unsigned char flags = 0;
        path.getPoint(i, &x, &y, &flags);
        if ((flags & splashPathFirst) || out.elementCount() == 0) {
            out.moveTo(x, y);
        } else if ((flags & splashPathCurve) && i + 2 < n) {
            double x2 = 0, y2 = 0, x3 = 0, y3 = 0;
            unsigned char unused = 0, last = 0;
            path.getPoint(i + 1, &x2, &y2, &unused);
            path.getPoint(i + 2, &x3, &y3, &last);
            out.cubicTo(x, y, x2, y2, x3, y3);
            i += 2;
            flags = last;
        } else {
            out.lineTo(x, y);
        }
        if ((flags & splashPathLast) && (flags & splashPathClosed)) out.closeSubpath();
        ++i;
    }
    return out;
}

// The pen of the state's stroke.
QPen strokePen(GfxState* state) {
    GfxRGB rgb;
    state->getStrokeRGB(&rgb);
    QPen pen(colorOf(rgb, state->getStrokeOpacity()));
    const double width = state->getLineWidth();
    pen.setWidthF(width);
    pen.setCapStyle(state->getLineCap() == 1   ? Qt::RoundCap
                    : state->getLineCap() == 2 ? Qt::SquareCap
                                               : Qt::FlatCap);
    pen.setJoinStyle(state->getLineJoin() == 1   ? Qt::RoundJoin
                     : state->getLineJoin() == 2 ? Qt::BevelJoin
                                                 : Qt::SvgMiterJoin);
    pen.setMiterLimit(state->getMiterLimit());
    double start = 0;
    const std::vector<double>& dash = state->getLineDash(&start);
    if (!dash.empty()) {
        // Qt measures dashes in pen widths.
        const double unit = width > 0 ? width : 1;
        QList<qreal> pattern;
        for (const double length : dash) pattern << std::max(length / unit, 1e-3);
        if (pattern.size() % 2) pattern << pattern;
        pen.setDashPattern(pattern);
        pen.setDashOffset(start / unit);
    }
    return pen;
}

// Gfx's drawing of a page collected as Operations. With Glyphs::Letters its filled text is glyph
// runs of installed fonts, which a PDF writer keeps as text; with Glyphs::Outlines every glyph is
// its outline from the document's font. Stroked text is the glyphs' outlines stroked and clipping
// text adds them to the clip, in either. Whatever it does not draw faithfully (with letters, a
// font that is not installed or a glyph without letters; Type 3 and vertical fonts, transparency
// groups, soft masks, blend modes) refuses the page, and Gfx stops.
// The outlines come from the font engine of Splash, the view's renderer: the recorder is Splash's
// drawing for its fonts and draws nothing into Splash's own bitmap.
class Recorder : public SplashOutputDev {
public:
    Recorder(std::map<std::pair<int, int>, FontUse>& fonts, Glyphs glyphs)
        : SplashOutputDev(splashModeMono1, 4, false, whitePaper()), m_fonts(fonts), m_glyphs(glyphs) {}

    bool refused() const { return m_refused; }
    std::vector<Operation>& operations() { return m_operations; }

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }
    // Patterns and shadings reach the drawing as fills, and every transparency group is asked
    // for, as a plain OutputDev has them.
    bool useTilingPatternFill() override { return false; }
    bool useShadedFills(int) override { return false; }
    bool checkTransparencyGroup(GfxState*, bool) override { return true; }

    void endPage() override {
        flushRun();
        SplashOutputDev::endPage();
    }
    void saveState(GfxState* state) override {
        flushRun();
        m_clips.push_back(m_clip);
        SplashOutputDev::saveState(state);
    }
    void restoreState(GfxState* state) override {
        flushRun();
        SplashOutputDev::restoreState(state);
        m_fontStale = true;
        if (m_clips.empty()) return;
        m_clip = m_clips.back();
        m_clips.pop_back();
    }
    // The engine's font follows the state's only when an outline is asked for.
    void updateAll(GfxState* state) override {
        SplashOutputDev::updateAll(state);
        m_fontStale = true;
    }
    void updateCTM(GfxState* state, double m11, double m12, double m21, double m22, double m31,
                   double m32) override {
        SplashOutputDev::updateCTM(state, m11, m12, m21, m22, m31, m32);
        m_fontStale = true;
    }
    void updateFont(GfxState* state) override {
        SplashOutputDev::updateFont(state);
        m_fontStale = true;
    }
    void updateTextMat(GfxState*) override { m_fontStale = true; }
    void updateHorizScaling(GfxState*) override { m_fontStale = true; }
    void updateBlendMode(GfxState* state) override {
        if (state->getBlendMode() != gfxBlendNormal) refuse();
    }

    void stroke(GfxState* state) override {
        if (state->getStrokeColorSpace()->getMode() == csPattern) return refuse();
        const QPen pen = strokePen(state);
        const QPainterPath path = pathOf(state->getPath(), Qt::WindingFill);
        const QTransform ctm = transformOf(state->getCTM());
        if (!takes(path, ctm)) return refuse();
        add([path, pen, ctm](QPainter& painter, const QTransform& base) {
            painter.setWorldTransform(ctm * base);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        });
    }
    void fill(GfxState* state) override { fillPath(state, Qt::WindingFill); }
    void eoFill(GfxState* state) override { fillPath(state, Qt::OddEvenFill); }

    void clip(GfxState* state) override { clipTo(state, Qt::WindingFill); }
    void eoClip(GfxState* state) override { clipTo(state, Qt::OddEvenFill); }
    void clipToStrokePath(GfxState*) override { refuse(); }

    // The glyphs of a text object's clipping modes clip what follows it.
    void endTextObject(GfxState*) override {
        flushRun();
        if (!m_textClip) return;
        auto clip = std::make_shared<Clip>();
        clip->outer = m_clip;
        clip->path = std::move(*m_textClip);
        clip->path.setFillRule(Qt::WindingFill);
        m_textClip.reset();
        m_clip = std::move(clip);
    }

    // Render modes: 0 fill, 1 stroke, 2 fill and stroke, 3 nothing; 4-7 the same and then clip.
    void drawChar(GfxState* state, double x, double y, double, double, double originX, double originY,
                  CharCode code, int nBytes, const Unicode* u, int uLen) override {
        if (m_refused) return;
        const int render = state->getRender() & 7;
        if (render == 3) return;  // invisible text
        const bool fills = (render & 1) == 0,
                   strokes = render == 1 || render == 2 || render == 5 || render == 6,
                   clips = (render & 4) != 0;
        const std::shared_ptr<GfxFont>& font = state->getFont();
        if (!font || font->getType() == fontType3 || font->getWMode() != 0 ||
            (fills && state->getFillColorSpace()->getMode() == csPattern) ||
            (strokes && state->getStrokeColorSpace()->getMode() == csPattern))
            return refuse();
        if (fills && m_glyphs == Glyphs::Letters) {
            if (!addLetters(state, *font, x - originX, y - originY, code, nBytes, u, uLen)) return refuse();
            if (!strokes && !clips) return;
        }
        // The outline, in user space at the glyph's origin; the font engine has none for a glyph
        // its font lacks, which the render leaves out too.
        std::optional<QPainterPath> outline = outlineOf(state, code, x - originX, y - originY);
        if (!outline) return;
        const QTransform ctm = transformOf(state->getCTM());
        if (!takes(*outline, ctm)) return refuse();
        if (fills && m_glyphs == Glyphs::Outlines) {
            if (state->getFillColorSpace()->getMode() == csPattern) return refuse();
            GfxRGB rgb;
            state->getFillRGB(&rgb);
            const QColor color = colorOf(rgb, state->getFillOpacity());
            add([path = *outline, color, ctm](QPainter& painter, const QTransform& base) {
                painter.setWorldTransform(ctm * base);
                painter.setPen(Qt::NoPen);
                painter.setBrush(color);
                painter.drawPath(path);
            });
        }
        if (strokes) {
            add([path = *outline, pen = strokePen(state), ctm](QPainter& painter, const QTransform& base) {
                painter.setWorldTransform(ctm * base);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(path);
            });
        }
        if (clips) {
            if (!m_textClip) m_textClip.emplace();
            m_textClip->addPath(ctm.map(*outline));
        }
    }

    void drawImageMask(GfxState* state, Object*, Stream* str, int width, int height, bool invert, bool,
                       bool) override {
        if (state->getFillColorSpace()->getMode() == csPattern || !imageFits(width, height)) return refuse();
        GfxRGB rgb;
        state->getFillRGB(&rgb);
        const QRgb ink = colorOf(rgb, 1.0).rgba();
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        ImageStream stream(str, width, 1, 1);
        stream.reset();
        for (int row = 0; row < height; ++row) {
            const unsigned char* line = stream.getLine();
            if (!line) break;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
            for (int column = 0; column < width; ++column)
                if ((line[column] != 0) == invert) out[column] = ink;
        }
        stream.close();
        addImage(state, std::move(image), state->getFillOpacity());
    }
    void drawImage(GfxState* state, Object*, Stream* str, int width, int height, GfxImageColorMap* colorMap, bool,
                   const int* maskColors, bool) override {
        QImage image;
        if (!readImage(str, width, height, colorMap, maskColors, image)) return refuse();
        addImage(state, std::move(image), state->getFillOpacity());
    }
    void drawMaskedImage(GfxState* state, Object*, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                         bool, Stream* maskStr, int maskWidth, int maskHeight, bool maskInvert, bool) override {
        QImage image;
        std::vector<std::uint8_t> mask;
        if (!readImage(str, width, height, colorMap, nullptr, image) ||
            !readMask(maskStr, maskWidth, maskHeight, 1, 1, nullptr, mask))
            return refuse();
        for (std::uint8_t& value : mask) value = (value != 0) == maskInvert ? 0xFF : 0;
        applyMask(image, mask, maskWidth, maskHeight);
        addImage(state, std::move(image), state->getFillOpacity());
    }
    void drawSoftMaskedImage(GfxState* state, Object*, Stream* str, int width, int height,
                             GfxImageColorMap* colorMap, bool, Stream* maskStr, int maskWidth, int maskHeight,
                             GfxImageColorMap* maskColorMap, bool) override {
        QImage image;
        std::vector<std::uint8_t> mask;
        if (!readImage(str, width, height, colorMap, nullptr, image) ||
            !readMask(maskStr, maskWidth, maskHeight, maskColorMap->getNumPixelComps(), maskColorMap->getBits(),
                      maskColorMap, mask))
            return refuse();
        applyMask(image, mask, maskWidth, maskHeight);
        addImage(state, std::move(image), state->getFillOpacity());
    }

    void setSoftMaskFromImageMask(GfxState*, Object*, Stream*, int, int, bool, bool, double*) override {
        refuse();
    }
    void unsetSoftMaskFromImageMask(GfxState*, double*) override {}
    void beginTransparencyGroup(GfxState*, const double*, GfxColorSpace*, bool, bool, bool) override { refuse(); }
    void setSoftMask(GfxState*, const double*, bool, Function*, GfxColor*) override { refuse(); }
    // Splash's own ends of what was refused, and its Type 3 glyph operators, would act on its
    // drawing state, which none of them began.
    void endTransparencyGroup(GfxState*) override {}
    void paintTransparencyGroup(GfxState*, const double*) override {}
    void clearSoftMask(GfxState*) override {}
    void type3D0(GfxState*, double, double) override {}
    void type3D1(GfxState*, double, double, double, double, double, double) override {}

    static bool stop(void* recorder) { return static_cast<Recorder*>(recorder)->m_refused; }

private:
    struct Run {
        FontUse* font;
        QTransform linear, inverse;
        QColor color;
        QPointF origin;
        std::vector<quint32> glyphs;
        std::vector<QPointF> positions;
    };

    void refuse() { m_refused = true; }

    static SplashColorPtr whitePaper() {
        static SplashColor paper = {0xFF, 0xFF, 0xFF, 0xFF};
        return paper;
    }

    // Adds the letters of a code to the run of glyphs (user space position at the glyph's
    // origin); false when the installed font of its name cannot draw them.
    bool addLetters(GfxState* state, GfxFont& font, double x, double y, CharCode code, int nBytes,
                    const Unicode* u, int uLen) {
        FontUse* use = fontUse(font);
        const Letters* letters = use ? lettersOf(font, *use, code, nBytes, u, uLen) : nullptr;
        if (!letters) return false;
        const double size = state->getFontSize();
        const double* text = state->getTextMat();
        const QTransform linear =
            QTransform(size * state->getHorizScaling() / kGlyphPixels, 0, 0, -size / kGlyphPixels, 0, 0) *
            QTransform(text[0], text[1], text[2], text[3], 0, 0) *
            QTransform(state->getCTM()[0], state->getCTM()[1], state->getCTM()[2], state->getCTM()[3], 0, 0);
        double deviceX = 0, deviceY = 0;
        state->transform(x, y, &deviceX, &deviceY);
        if (!isFinite(linear) || !std::isfinite(deviceX) || !std::isfinite(deviceY)) return false;
        if (std::abs(linear.determinant()) < 1e-12) return true;  // no size: nothing shows
        GfxRGB rgb;
        state->getFillRGB(&rgb);
        const QColor color = colorOf(rgb, state->getFillOpacity());
        if (!m_run || m_run->font != use || m_run->linear != linear || m_run->color != color) {
            flushRun();
            m_run.emplace(Run{use, linear, linear.inverted(), color, QPointF(deviceX, deviceY), {}, {}});
        }
        const QPointF at = QPointF(deviceX, deviceY) - m_run->origin;
        const QPointF local = m_run->inverse.map(at);
        for (std::size_t i = 0; i < letters->glyphs.size(); ++i) {
            m_run->glyphs.push_back(letters->glyphs[i]);
            m_run->positions.push_back(local + QPointF(letters->offsets[i], 0));
        }
        m_glyphCount += letters->glyphs.size();
        if (m_glyphCount > kMaxGlyphs) refuse();
        return true;
    }

    // A glyph's outline from the font engine, placed at its origin (user space); none when the
    // engine has no font for the state's or no glyph for the code. Poppler does not export the
    // font's type information, which the sanitizer's check of a virtual call needs.
    __attribute__((no_sanitize("vptr"))) std::optional<QPainterPath> outlineOf(GfxState* state, CharCode code,
                                                                               double x, double y) {
        if (m_fontStale) {
            doUpdateFont(state);
            m_fontStale = false;
        }
        SplashFont* font = getCurrentFont();
        if (!font || code > CharCode(INT32_MAX)) return std::nullopt;
        const std::unique_ptr<SplashPath> path(font->getGlyphPath(int(code)));
        if (!path) return std::nullopt;
        m_glyphCount += 1;
        if (m_glyphCount > kMaxGlyphs) {
            refuse();
            return std::nullopt;
        }
        QPainterPath outline = pathOf(*path);
        outline.translate(x, y);
        return outline;
    }

    void add(std::function<void(QPainter&, const QTransform&)> draw) {
        if (m_refused) return;
        flushRun();
        if (m_operations.size() >= kMaxOperations) return refuse();
        m_operations.push_back({m_clip, std::move(draw)});
    }

    void flushRun() {
        if (!m_run) return;
        Run run = std::move(*m_run);
        m_run.reset();
        if (m_refused || run.glyphs.empty()) return;
        if (m_operations.size() >= kMaxOperations) return refuse();
        QGlyphRun glyphs;
        glyphs.setRawFont(run.font->raw);
        glyphs.setGlyphIndexes(QList<quint32>(run.glyphs.begin(), run.glyphs.end()));
        glyphs.setPositions(QList<QPointF>(run.positions.begin(), run.positions.end()));
        const QTransform place = QTransform(run.linear.m11(), run.linear.m12(), run.linear.m21(),
                                            run.linear.m22(), run.origin.x(), run.origin.y());
        const QColor color = run.color;
        m_operations.push_back({m_clip, [glyphs, place, color](QPainter& painter, const QTransform& base) {
                                    painter.setWorldTransform(place * base);
                                    painter.setPen(color);
                                    painter.drawGlyphRun(QPointF(0, 0), glyphs);
                                }});
    }

    void fillPath(GfxState* state, Qt::FillRule rule) {
        if (state->getFillColorSpace()->getMode() == csPattern) return refuse();
        GfxRGB rgb;
        state->getFillRGB(&rgb);
        const QColor color = colorOf(rgb, state->getFillOpacity());
        const QPainterPath path = pathOf(state->getPath(), rule);
        const QTransform ctm = transformOf(state->getCTM());
        if (!takes(path, ctm)) return refuse();
        add([path, color, ctm](QPainter& painter, const QTransform& base) {
            painter.setWorldTransform(ctm * base);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawPath(path);
        });
    }

    void clipTo(GfxState* state, Qt::FillRule rule) {
        flushRun();
        const QPainterPath path = pathOf(state->getPath(), rule);
        const QTransform ctm = transformOf(state->getCTM());
        if (!takes(path, ctm)) return refuse();
        auto clip = std::make_shared<Clip>();
        clip->outer = m_clip;
        clip->path = ctm.map(path);
        clip->path.setFillRule(rule);
        m_clip = std::move(clip);
    }

    // Whether a path can be kept: drawn under a transformation of numbers, within the page's
    // bound of points.
    bool takes(const QPainterPath& path, const QTransform& ctm) {
        m_pathPoints += std::size_t(path.elementCount());
        return m_pathPoints <= kMaxPathPoints && isFinite(ctm);
    }

    bool imageFits(int width, int height) {
        if (width < 1 || height < 1) return false;
        m_imagePixels += std::uint64_t(width) * std::uint64_t(height);
        return m_imagePixels <= kMaxImagePixels;
    }

    // The image's pixels onto white, those whose colour the mask colours name transparent.
    bool readImage(Stream* str, int width, int height, GfxImageColorMap* colorMap, const int* maskColors,
                   QImage& image) {
        if (!colorMap || !colorMap->isOk() || !imageFits(width, height)) return false;
        const int components = colorMap->getNumPixelComps();
        image = QImage(width, height, maskColors ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull()) return false;
        image.fill(Qt::white);
        ImageStream stream(str, width, components, colorMap->getBits());
        stream.reset();
        const bool byLine = colorMap->useRGBLine();
        for (int row = 0; row < height; ++row) {
            unsigned char* line = stream.getLine();
            if (!line) break;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
            if (byLine) {
                colorMap->getRGBLine(line, reinterpret_cast<unsigned int*>(out), width);
                for (int column = 0; column < width; ++column) out[column] |= 0xFF000000u;
            } else {
                for (int column = 0; column < width; ++column) {
                    GfxRGB rgb;
                    colorMap->getRGB(line + std::size_t(column) * std::size_t(components), &rgb);
                    out[column] = qRgb(colToByte(rgb.r), colToByte(rgb.g), colToByte(rgb.b));
                }
            }
            if (maskColors) {
                for (int column = 0; column < width; ++column) {
                    const unsigned char* pixel = line + std::size_t(column) * std::size_t(components);
                    bool masked = true;
                    for (int c = 0; c < components && masked; ++c)
                        masked = pixel[c] >= maskColors[2 * c] && pixel[c] <= maskColors[2 * c + 1];
                    if (masked) out[column] = 0;
                }
            }
        }
        stream.close();
        return true;
    }

    // A mask's values (0 transparent to 255 opaque), one a pixel.
    bool readMask(Stream* str, int width, int height, int components, int bits, GfxImageColorMap* colorMap,
                  std::vector<std::uint8_t>& mask) {
        if (!imageFits(width, height) || components < 1 || (colorMap && !colorMap->isOk())) return false;
        mask.assign(std::size_t(width) * std::size_t(height), 0);
        ImageStream stream(str, width, components, bits);
        stream.reset();
        for (int row = 0; row < height; ++row) {
            unsigned char* line = stream.getLine();
            if (!line) break;
            std::uint8_t* out = mask.data() + std::size_t(row) * std::size_t(width);
            if (colorMap) {
                colorMap->getGrayLine(line, out, width);
            } else {
                std::copy(line, line + width, out);
            }
        }
        stream.close();
        return true;
    }

    // The mask (of its own size) as the image's alpha.
    static void applyMask(QImage& image, const std::vector<std::uint8_t>& mask, int maskWidth, int maskHeight) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        const int width = image.width(), height = image.height();
        for (int row = 0; row < height; ++row) {
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
            const std::size_t maskRow = std::size_t(std::int64_t(row) * maskHeight / height);
            for (int column = 0; column < width; ++column) {
                const std::size_t maskColumn = std::size_t(std::int64_t(column) * maskWidth / width);
                const int alpha = mask[maskRow * std::size_t(maskWidth) + maskColumn];
                out[column] = qRgba(qRed(out[column]), qGreen(out[column]), qBlue(out[column]),
                                    std::min(alpha, qAlpha(out[column])));
            }
        }
    }

    void addImage(GfxState* state, QImage image, double opacity) {
        // Image space is the unit square with the first row at its top.
        const QTransform place = QTransform(1, 0, 0, -1, 0, 1) * transformOf(state->getCTM());
        if (!isFinite(place)) return refuse();
        add([image = std::move(image), place, opacity](QPainter& painter, const QTransform& base) {
            painter.setWorldTransform(place * base);
            painter.setOpacity(opacity);
            painter.drawImage(QRectF(0, 0, 1, 1), image);
            painter.setOpacity(1.0);
        });
    }

    // The document's font as an installed font, learnt once a font; null when it is none.
    FontUse* fontUse(const GfxFont& font) {
        const Ref* id = font.getID();
        const std::pair<int, int> key(id->num, id->gen);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            FontUse use;
            if (const std::optional<std::string>& name = font.getName(); name && id->num >= 0)
                use.raw = installedFont(font.getNameWithoutSubsetTag());
            it = m_fonts.emplace(key, std::move(use)).first;
        }
        return it->second.raw.isValid() ? &it->second : nullptr;
    }

    // The letters of a code, when the installed font has a glyph for each and, for one letter,
    // the glyph is as wide as the PDF's: the PDF's letters drawn in its own font. Null otherwise.
    const Letters* lettersOf(GfxFont& font, FontUse& use, CharCode code, int nBytes, const Unicode* u, int uLen) {
        auto it = use.codes.find(code);
        if (it == use.codes.end()) {
            Letters letters;
            char bytes[4] = {};
            for (int i = 0; i < nBytes && i < 4; ++i) bytes[i] = char((code >> (8 * (nBytes - 1 - i))) & 0xFF);
            CharCode again = 0;
            const Unicode* unused = nullptr;
            int unusedLength = 0;
            double width = 0, dy = 0, ox = 0, oy = 0;
            const QString text =
                uLen > 0 ? withPlainLetters(QString::fromUcs4(reinterpret_cast<const char32_t*>(u), uLen)) : QString();
            if (!text.isEmpty() && nBytes >= 1 && nBytes <= 4 &&
                font.getNextChar(bytes, nBytes, &again, &unused, &unusedLength, &width, &dy, &ox, &oy) == nBytes &&
                again == code) {
                const QList<quint32> glyphs = use.raw.glyphIndexesForString(text);
                const QList<QPointF> advances = use.raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
                double total = 0;
                for (const QPointF& advance : advances) total += advance.x();
                const bool found = !glyphs.isEmpty() && advances.size() == glyphs.size() &&
                                   std::none_of(glyphs.begin(), glyphs.end(), [](quint32 g) { return g == 0; });
                // One letter must be the glyph the PDF measured; the letters of a ligature share
                // its width.
                if (found && (glyphs.size() > 1 || std::abs(total / kGlyphPixels - width) <= kWidthTolerance)) {
                    const double scale = glyphs.size() > 1 && total > 0 ? width * kGlyphPixels / total : 1.0;
                    double offset = 0;
                    for (qsizetype i = 0; i < glyphs.size(); ++i) {
                        letters.glyphs.push_back(glyphs[i]);
                        letters.offsets.push_back(offset);
                        offset += advances[i].x() * scale;
                    }
                    letters.drawable = true;
                }
            }
            it = use.codes.emplace(code, std::move(letters)).first;
        }
        return it->second.drawable ? &it->second : nullptr;
    }

    std::map<std::pair<int, int>, FontUse>& m_fonts;
    std::vector<Operation> m_operations;
    std::shared_ptr<const Clip> m_clip;
    std::vector<std::shared_ptr<const Clip>> m_clips;
    Glyphs m_glyphs;
    // The outlines of the current text object's clipping glyphs (device points), once it has one.
    std::optional<QPainterPath> m_textClip;
    // Whether the font engine's font may no longer be the state's.
    bool m_fontStale = true;
    std::optional<Run> m_run;
    std::size_t m_glyphCount = 0;
    std::size_t m_pathPoints = 0;
    std::uint64_t m_imagePixels = 0;
    bool m_refused = false;
};

// Sets the painter's clip to the page's and then each path of the chain, outermost first.
void applyClip(QPainter& painter, const QTransform& base, const Clip* clip) {
    std::vector<const Clip*> chain;
    for (; clip; clip = clip->outer.get()) chain.push_back(clip);
    painter.setWorldTransform(base);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) painter.setClipPath((*it)->path, Qt::IntersectClip);
}

// Notes whether a page draws text in a mode other than filling or nothing (0 and 3), and stops
// the page at the first such glyph.
class TextModes : public OutputDev {
public:
    bool found() const { return m_found; }

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }
    bool needNonText() override { return false; }
    void drawChar(GfxState* state, double, double, double, double, double, double, CharCode, int,
                  const Unicode*, int) override {
        const int render = state->getRender() & 7;
        if (render != 0 && render != 3) m_found = true;
    }

    static bool stop(void* modes) { return static_cast<TextModes*>(modes)->m_found; }

private:
    bool m_found = false;
};

}  // namespace

struct TextPainter::Impl {
    QByteArray bytes;  // the document's, which the PDFDoc reads for its whole life
    std::unique_ptr<PDFDoc> document;
    // The document's fonts by their object, learnt page after page.
    std::map<std::pair<int, int>, FontUse> fonts;
    // By page: 1 when it strokes or clips with text, 0 when not, -1 not yet known.
    std::vector<signed char> strokedText;
};

TextPainter::TextPainter(const QByteArray& bytes) : m_impl(std::make_unique<Impl>()) {
    m_impl->bytes = bytes;
    m_impl->document = std::make_unique<PDFDoc>(
        new MemStream(m_impl->bytes.constData(), 0, Goffset(m_impl->bytes.size()), Object(objNull)));
}

TextPainter::~TextPainter() = default;

bool TextPainter::strokesOrClipsText(int page) {
    PDFDoc& document = *m_impl->document;
    if (!document.isOk() || page < 0 || page >= document.getNumPages()) return false;
    std::vector<signed char>& known = m_impl->strokedText;
    if (known.empty()) known.assign(std::size_t(document.getNumPages()), -1);
    signed char& stroked = known[std::size_t(page)];
    if (stroked < 0) {
        TextModes modes;
        document.displayPage(&modes, page + 1, 72, 72, 0, false, true, true, &TextModes::stop, &modes);
        stroked = modes.found() ? 1 : 0;
    }
    return stroked == 1;
}

bool TextPainter::paint(int page, QPainter& painter, double left, double top, double width, double height,
                        Glyphs glyphs) {
    PDFDoc& document = *m_impl->document;
    if (!document.isOk() || page < 0 || page >= document.getNumPages() || !(width > 0) || !(height > 0))
        return false;
    const int number = page + 1;
    double pageWidth = document.getPageCropWidth(number), pageHeight = document.getPageCropHeight(number);
    if (document.getPageRotate(number) % 180 != 0) std::swap(pageWidth, pageHeight);
    if (!(pageWidth > 0) || !(pageHeight > 0)) return false;
    Recorder recorder(m_impl->fonts, glyphs);
    recorder.startDoc(&document);
    document.displayPage(&recorder, number, 72, 72, 0, false, true, true, &Recorder::stop, &recorder);
    if (recorder.refused()) return false;

    painter.save();
    painter.setClipRect(QRectF(left, top, width, height), Qt::IntersectClip);
    const QTransform base =
        QTransform(width / pageWidth, 0, 0, height / pageHeight, left, top) * painter.worldTransform();
    painter.save();  // the page's clip, which each change of clip starts from
    const Clip* applied = nullptr;
    for (const Operation& operation : recorder.operations()) {
        if (operation.clip.get() != applied) {
            painter.restore();
            painter.save();
            applyClip(painter, base, operation.clip.get());
            applied = operation.clip.get();
        }
        operation.draw(painter, base);
    }
    painter.restore();
    painter.restore();
    return true;
}

}  // namespace plat::pdf
