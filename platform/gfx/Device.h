#pragma once
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace plat::gfx {

// Device capability indexes of DC::deviceCaps, with the system's values.
namespace caps {
constexpr int kHorzSize = 4;     // printable width in millimetres
constexpr int kVertSize = 6;     // printable height in millimetres
constexpr int kHorzRes = 8;      // printable width in device pixels
constexpr int kVertRes = 10;     // printable height in device pixels
constexpr int kLogPixelsX = 88;  // pixels per inch
constexpr int kLogPixelsY = 90;
constexpr int kPhysicalWidth = 110;  // the whole sheet in device pixels
constexpr int kPhysicalHeight = 111;
constexpr int kPhysicalOffsetX = 112;  // where the printable area starts on the sheet
constexpr int kPhysicalOffsetY = 113;
}  // namespace caps

enum class Orientation { Portrait = 1, Landscape = 2 };

// A page device as a printer describes it, in its device pixels for portrait sheets. Device
// coordinates start at the printable area's top left, as on a printer.
struct DeviceSpec {
    int dpiX = 300;
    int dpiY = 300;
    Size paper{2550, 3300};  // US Letter at 300 dpi
    Point offset;            // the unprintable margin at the left and the top
    Size printable{2550, 3300};
    // The font families the device renders; empty for every family the system has.
    std::vector<std::string> faces;

    // The same device turned to the orientation (a landscape sheet swaps the axes).
    DeviceSpec turned(Orientation orientation) const;
};

inline DeviceSpec DeviceSpec::turned(Orientation orientation) const {
    if (orientation == Orientation::Portrait) return *this;
    DeviceSpec t = *this;
    t.dpiX = dpiY;
    t.dpiY = dpiX;
    t.paper = Size{paper.cy, paper.cx};
    t.offset = Point{offset.y, offset.x};
    t.printable = Size{printable.cy, printable.cx};
    return t;
}

// Twips (1/1440 inch) to device pixels at a resolution and back, rounded to the nearest unit.
int twipsToPixels(int twips, int dpi);
int pixelsToTwips(int pixels, int dpi);

}  // namespace plat::gfx
