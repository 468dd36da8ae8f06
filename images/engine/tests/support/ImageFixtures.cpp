/*
 * Writes the small image files that the engine tests load, through libtiff where tags and
 * compression matter and through FreeImage elsewhere. The writers share inSquare as the one
 * definition of the pattern, so a test can predict any pixel from its coordinates. The TIFF
 * writers open a file, add a directory per page and close it even after a failed page; each public
 * function returns false when its file cannot be made.
 */
#include "images/engine/tests/support/ImageFixtures.h"

#include <FreeImage.h>
#include <tiffio.h>

#include <vector>

namespace imgtest {

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// `squares` counts 16-pixel columns, black and white in turn, so n black squares need 2n - 1. With
// 3, x 0 to 15 and 32 to 47 are black and 16 to 31 is white.
bool inSquare(int x, int y, int squares = 1) {
    return y < 16 && x < 16 * squares && (x / 16) % 2 == 0;
}

bool writeBilevelPage(TIFF* tif, std::uint16_t compression, std::uint16_t photometric) {
    // libtiff needs the layout tags before the first scanline, since they fix the row size and the
    // encoder.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    // Matches the packing below, where the leftmost pixel is the top bit of its byte.
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 200.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 200.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // 64 pixels fill exactly 8 bytes; a width that is not a multiple of 8 would need rounding up.
    std::vector<std::uint8_t> row(kWidth / 8);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Bits as fax programs write them, 1 black, whatever the photometry tag says: a
            // min-is-black page of this kind shows inverted unless it is turned round.
            if (inSquare(x, y))
                row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
            else
                row[std::size_t(x / 8)] &= std::uint8_t(~(0x80 >> (x % 8)));
        }
        if (TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0) < 0) return false;
    }
    // Finishes this page's directory; tags set afterwards belong to the next page.
    return TIFFWriteDirectory(tif) != 0;
}

bool writeGreyPage(TIFF* tif, int squares, int width = kWidth) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < kHeight; ++y) {
        // For 1, 2 and 3 squares the limit is 1, 3 and 5 columns. A third square starts at x 64,
        // so on a 66-pixel page only 2 pixels of it show.
        for (int x = 0; x < width; ++x) row[std::size_t(x)] = inSquare(x, y, 2 * squares - 1) ? 0 : 255;
        if (TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0) < 0) return false;
    }
    return TIFFWriteDirectory(tif) != 0;
}

}  // namespace

bool writeFaxTiff(const std::string& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    // Tests address these pages by number, so the order is part of the contract; the first failure
    // skips the remaining pages.
    const bool ok = writeBilevelPage(tif, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISBLACK) &&
                    writeBilevelPage(tif, COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE) &&
                    writeGreyPage(tif, 1);
    TIFFClose(tif);
    return ok;
}

bool writeGreyTiff(const std::string& path, int pages) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    bool ok = true;
    for (int page = 0; ok && page < pages; ++page) ok = writeGreyPage(tif, page + 1, kWidth + page);
    TIFFClose(tif);
    return ok;
}

bool writeRaster(const std::string& path, int bpp, unsigned dotsPerMetre, int width, int height) {
    FIBITMAP* dib = FreeImage_Allocate(width, height, bpp);
    if (!dib) return false;
    if (bpp <= 8) {
        RGBQUAD* palette = FreeImage_GetPalette(dib);
        const unsigned colours = FreeImage_GetColorsUsed(dib);
        for (unsigned i = 0; i < colours; ++i) {
            // Spreads the palette evenly from black to white: two entries give 0 and 255, and with
            // 256 the level equals the index.
            const BYTE level = BYTE(i * 255 / (colours - 1));
            palette[i] = RGBQUAD{level, level, level, 0};
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool black = inSquare(x, y);
            // FreeImage counts rows from the bottom, so y 0 of a 48-row page is stored as row 47.
            const unsigned row = unsigned(height - 1 - y);
            if (bpp <= 8) {
                // The last palette entry is white, index 1 at 1 bit and 255 at 8 bits.
                BYTE index = black ? 0 : BYTE(FreeImage_GetColorsUsed(dib) - 1);
                FreeImage_SetPixelIndex(dib, unsigned(x), row, &index);
            } else {
                // The fourth byte is alpha, opaque for both colours; it only matters at 32 bits.
                RGBQUAD colour = black ? RGBQUAD{0, 0, 0, 255} : RGBQUAD{255, 255, 255, 255};
                FreeImage_SetPixelColor(dib, unsigned(x), row, &colour);
            }
        }
    }
    FreeImage_SetDotsPerMeterX(dib, dotsPerMetre);
    FreeImage_SetDotsPerMeterY(dib, dotsPerMetre);
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.c_str());
    // An extension unknown to FreeImage ends in false without a save, and the bitmap is still
    // released below.
    const bool ok = format != FIF_UNKNOWN && FreeImage_Save(format, dib, path.c_str(), 0);
    FreeImage_Unload(dib);
    return ok;
}

bool writeTwoFrameGif(const std::string& path) {
    FIMULTIBITMAP* gif = FreeImage_OpenMultiBitmap(FIF_GIF, path.c_str(), TRUE, FALSE, TRUE, 0);
    if (!gif) return false;
    for (int frame = 0; frame < 2; ++frame) {
        FIBITMAP* dib = FreeImage_Allocate(kWidth, kHeight, 8);
        RGBQUAD* palette = FreeImage_GetPalette(dib);
        for (unsigned i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Frame 0 gets one square and frame 1 two, so x 40 tells them apart.
                BYTE index = inSquare(x, y, 2 * frame + 1) ? 0 : 255;
                FreeImage_SetPixelIndex(dib, unsigned(x), unsigned(kHeight - 1 - y), &index);
            }
        FreeImage_AppendPage(gif, dib);
        // FreeImage keeps its own copy of an appended page, so the bitmap can be released here.
        FreeImage_Unload(dib);
    }
    return FreeImage_CloseMultiBitmap(gif, 0) != 0;
}

}  // namespace imgtest
