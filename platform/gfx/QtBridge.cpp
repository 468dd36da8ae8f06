/*
 * Converts text, colours and font descriptions between the layer's own types and Qt's. Text
 * crosses by way of UTF-8 in both directions. A font is built in steps: substituted face, style
 * hint, pixel size, then weight and styles.
 */
#include "platform/gfx/QtBridge.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "platform/text/Cp1252.h"

namespace plat::gfx::qt {

QString toQString(std::string_view cp1252) {
    const std::string utf8 = plat::text::cp1252ToUtf8(cp1252);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string fromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return plat::text::utf8ToCp1252(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QColor toQColor(Color color) {
    return QColor(redOf(color), greenOf(color), blueOf(color));
}

Color fromQColor(const QColor& color) {
    return rgb(color.red(), color.green(), color.blue());
}

QFont toQFont(const FontSpec& spec, int dpi) {
    const std::string face = hostFace(spec.face);
    QFont font(toQString(face));
    if (face == "Liberation Serif") {
        font.setStyleHint(QFont::Serif);
    } else if (face == "Liberation Mono") {
        font.setStyleHint(QFont::Monospace);
    } else {
        font.setStyleHint(QFont::SansSerif);
    }
    // Height 0 stands for 12 points at this resolution, which is -16 at 96 dpi, and so takes the
    // negative branch below.
    int height = spec.height != 0 ? spec.height : heightForPoints(12, dpi);
    if (height < 0) {
        font.setPixelSize(-height);
    } else {
        // A positive height is the whole cell: find the character size whose cell matches.
        QFont probe = font;
        // Measured at 100 pixels, the cell gives the scale: if it is 115, a height of 23 yields
        // character size 20. The result is kept at 1 or more because Qt rejects a pixel size of 0.
        probe.setPixelSize(100);
        const QFontMetricsF metrics(probe);
        const double cell = metrics.ascent() + metrics.descent();
        font.setPixelSize(std::max(1, static_cast<int>(height * 100.0 / cell + 0.5)));
    }
    // A weight of 0 or less means unspecified and becomes normal, 400.
    const int weight = spec.weight <= 0 ? 400 : std::clamp(spec.weight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    return font;
}

}  // namespace plat::gfx::qt
