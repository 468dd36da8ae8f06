#include "platform/gfx/Color.h"

#include <array>

namespace plat::gfx {

Color sysColor(int index) {
    static constexpr std::array<Color, 31> kScheme = {
        rgb(212, 208, 200),  // scroll bar
        rgb(58, 110, 165),   // desktop
        rgb(10, 36, 106),    // active caption
        rgb(128, 128, 128),  // inactive caption
        rgb(212, 208, 200),  // menu
        rgb(255, 255, 255),  // window
        rgb(0, 0, 0),        // window frame
        rgb(0, 0, 0),        // menu text
        rgb(0, 0, 0),        // window text
        rgb(255, 255, 255),  // caption text
        rgb(212, 208, 200),  // active border
        rgb(212, 208, 200),  // inactive border
        rgb(128, 128, 128),  // app workspace
        rgb(10, 36, 106),    // highlight
        rgb(255, 255, 255),  // highlight text
        rgb(212, 208, 200),  // button face
        rgb(128, 128, 128),  // button shadow
        rgb(128, 128, 128),  // grey text
        rgb(0, 0, 0),        // button text
        rgb(212, 208, 200),  // inactive caption text
        rgb(255, 255, 255),  // button highlight
        rgb(64, 64, 64),     // 3D dark shadow
        rgb(212, 208, 200),  // 3D light
        rgb(0, 0, 0),        // info text
        rgb(255, 255, 225),  // info background
        rgb(181, 181, 181),  // index 25 is unused by the system
        rgb(0, 0, 128),      // hot light
        rgb(166, 202, 240),  // gradient active caption
        rgb(192, 192, 192),  // gradient inactive caption
        rgb(10, 36, 106),    // menu highlight
        rgb(212, 208, 200),  // menu bar
    };
    if (index < 0 || index >= static_cast<int>(kScheme.size())) return 0;
    return kScheme[static_cast<std::size_t>(index)];
}

}  // namespace plat::gfx
