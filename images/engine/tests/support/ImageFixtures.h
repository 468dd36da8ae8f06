#pragma once
#include <string>

// Image files made for the engine's tests and fuzz seeds: every page is 64 x 48 pixels,
// white with a black 16 x 16 square at its top-left corner unless said otherwise.
namespace imgtest {

// Three TIFF pages: a CCITT G4 1-bit page tagged min-is-black with the bits of a fax (1
// black), a CCITT G3 1-bit min-is-white page and an LZW 8-bit grey page.
bool writeFaxTiff(const std::string& path);
// A TIFF of `pages` 8-bit grey pages; page n is 64 + n pixels wide and has a second black
// square from the second page on.
bool writeGreyTiff(const std::string& path, int pages);
// One page written by FreeImage at the given depth (1, 8, 24 or 32) to the path's format,
// with the dots per metre given (0 writes no resolution).
bool writeRaster(const std::string& path, int bpp, unsigned dotsPerMetre, int width = 64, int height = 48);
// A GIF of two frames.
bool writeTwoFrameGif(const std::string& path);

}  // namespace imgtest
