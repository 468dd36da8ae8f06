#pragma once
// For the window layer's own .cpp files only: the Qt types behind plat::gfx. Code above the
// platform layer never includes this header.
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/Color.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

class QPainter;
class QPaintDevice;

namespace plat::gfx {

struct Image::Impl {
    QImage image;
};

class DC;

namespace qt {

// Windows-1252 text of the system to and from Qt.
QString toQString(std::string_view cp1252);
std::string fromQString(const QString& text);

QColor toQColor(Color color);
Color fromQColor(const QColor& color);

// The Qt font for a font description on a device of the given resolution.
QFont toQFont(const FontSpec& spec, int dpi);

// A device context that paints with the given painter (not owned) on its device. When the
// context ends, onEnd hears the rectangle its drawing calls covered (clipping not applied).
DC makeDC(QPainter& painter, std::function<void(const QRect&)> onEnd = {});
// The same with a painter that the context owns and ends first.
DC makeDC(std::unique_ptr<QPainter> painter, std::function<void(const QRect&)> onEnd);
// The painter behind a context, for the layer's own drawing (styled parts); what the layer
// draws with it is reported through markTouched.
QPainter& painterOf(DC& dc);
void markTouched(DC& dc, const QRect& rect);
// Points a context at another painter, keeping its font, colours, pen, mapping and clip (a
// print context moving to its next page).
void attachPainter(DC& dc, QPainter& painter);
// Points a context back at its own measuring target (a print context between pages).
void attachMeasuring(DC& dc);
// Makes a context stand for a page device: its capabilities, resolution and fonts.
void setDevice(DC& dc, const DeviceSpec& device);

}  // namespace qt
}  // namespace plat::gfx
