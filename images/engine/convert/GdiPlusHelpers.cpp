/*
 * Cuts a displayed selection out of a page bitmap at its displayed size, and turns a bitmap into
 * an RTF picture group. For a cut, each destination column and row is first mapped to a range of
 * source pixels, and each output pixel is then copied or averaged from the block where its two
 * ranges cross. For RTF, the bitmap goes through a FreeImage bitmap and an in-memory PNG before
 * its bytes are written as hexadecimal digits. No state is kept between calls.
 */
#include "images/engine/convert/GdiPlusHelpers.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "images/engine/EngineLog.h"
#include "images/engine/filters/ArgbBitmap.h"

namespace TzImage {
namespace {

constexpr const char* kSource = "ImageManagerGdiPlusBase";

// For each destination column (or row) the source range it covers: [first, last), at least
// one source pixel, clipped to the source.
std::vector<std::pair<int, int>> sourceRanges(int count, double origin, double scale, int sourceSize) {
    std::vector<std::pair<int, int>> ranges(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Neighbouring ranges share a boundary, so a reduction neither skips nor counts twice: at
        // scale 2.5 from origin 0, pixel 0 covers [0, 2) and pixel 1 covers [2, 5). At scale 0.25,
        // pixel 3 spans 0.75 to 1.0, and its centre 0.875 selects source pixel 0.
        const double from = (origin + i) * scale;
        const double to = (origin + i + 1) * scale;
        int first = int(std::floor(from));
        int last = std::max(first + 1, int(std::floor(to)));
        // An enlarged pixel takes the source pixel under its centre.
        if (to - from < 1) first = int(std::floor((from + to) / 2)), last = first + 1;
        // A crop reaching past the page repeats the edge pixel: with 10 source pixels, [12, 13)
        // becomes [9, 10). Clamping first before last keeps the range non-empty; sourceSize must
        // be at least 1.
        first = std::clamp(first, 0, sourceSize - 1);
        last = std::clamp(last, first + 1, sourceSize);
        ranges[std::size_t(i)] = {first, last};
    }
    return ranges;
}

}  // namespace

std::shared_ptr<ArgbBitmap> CImageManagerGdiPlusBase::CropGdipBitmap(const ArgbBitmap& source,
                                                                     const SizeF& scaledSize,
                                                                     const PointF& cropOrigin,
                                                                     const SizeF& cropSize) {
    log::at(0, kSource, __LINE__, __func__,
            "CImageManagerGdiPlusBase::CropGdipBitmap(Bitmap&, const SizeF&, const PointF&, const SizeF&)");
    const int width = int(cropSize.Width);
    const int height = int(cropSize.Height);
    std::shared_ptr<ArgbBitmap> crop = ArgbBitmap::Create(width, height);
    log::atF(0, kSource, __LINE__, __func__,
             "Crop bitmap of width %d and height %d allocated with status = %d", width, height, crop ? 0 : 3);
    // A scaled size below 1 would truncate to 0 and become a zero divisor in the two lines below.
    if (!crop || scaledSize.Width < 1 || scaledSize.Height < 1) return nullptr;
    // Source pixels per displayed pixel, with the displayed size cut to whole pixels: a 1000-pixel
    // page shown 500.7 wide gives 1000 / 500 = 2.
    const double scaleX = source.Width() / double(int(scaledSize.Width));
    const double scaleY = source.Height() / double(int(scaledSize.Height));
    const auto columns = sourceRanges(width, cropOrigin.X, scaleX, source.Width());
    const auto rows = sourceRanges(height, cropOrigin.Y, scaleY, source.Height());
    for (int y = 0; y < height; ++y) {
        const auto [top, bottom] = rows[std::size_t(y)];
        std::uint32_t* out = crop->Row(y);
        for (int x = 0; x < width; ++x) {
            const auto [left, right] = columns[std::size_t(x)];
            if (right - left == 1 && bottom - top == 1) {
                out[x] = source.Pixel(left, top);
                continue;
            }
            // A reduced pixel is the mean of the page pixels under it.
            std::uint64_t sum[4] = {};
            for (int sy = top; sy < bottom; ++sy) {
                const std::uint32_t* in = source.Row(sy);
                for (int sx = left; sx < right; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += (in[sx] >> (8 * c)) & 0xFF;
            }
            // Adding n / 2 rounds to the nearest value: bytes 0 and 255 give (255 + 1) / 2 = 128.
            // The four channels are averaged separately, so alpha does not weight the colours.
            const std::uint64_t n = std::uint64_t(right - left) * std::uint64_t(bottom - top);
            std::uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) pixel |= std::uint32_t((sum[c] + n / 2) / n) << (8 * c);
            out[x] = pixel;
        }
    }
    log::atF(0, kSource, __LINE__, __func__,
             "Crop DrawImage from crop x %f, crop y %f, width %f, and height %f with status %d",
             double(cropOrigin.X), double(cropOrigin.Y), double(cropSize.Width), double(cropSize.Height), 0);
    return crop;
}

bool CImageManagerGdiPlusBase::GetPngEncoderClsid(int& format) {
    if (!FreeImage_FIFSupportsWriting(FIF_PNG)) return false;
    format = FIF_PNG;
    return true;
}

std::string CImageManagerGdiPlusBase::ToRtfPngPicture(const ArgbBitmap& bitmap) {
    const std::string prefix = "{\\pict\\pngblip ";
    int format = 0;
    // Every failure still returns a closed, empty picture group, so the braces of the surrounding
    // RTF stay balanced.
    if (!GetPngEncoderClsid(format)) return AppendHex(prefix, nullptr, 0, "}");
    FIBITMAP* dib = FreeImage_Allocate(bitmap.Width(), bitmap.Height(), 32);
    if (!dib) return AppendHex(prefix, nullptr, 0, "}");
    // FreeImage's rows are bottom-up; its 32-bit pixels are the same words.
    for (int y = 0; y < bitmap.Height(); ++y)
        std::memcpy(FreeImage_GetScanLine(dib, unsigned(bitmap.Height() - 1 - y)), bitmap.Row(y),
                    std::size_t(bitmap.Stride()));
    FIMEMORY* memory = FreeImage_OpenMemory();
    std::string result;
    BYTE* bytes = nullptr;
    DWORD size = 0;
    // The acquired bytes belong to the memory stream, so they are turned into text before the
    // stream is closed.
    if (memory && FreeImage_SaveToMemory(FREE_IMAGE_FORMAT(format), dib, memory, 0) &&
        FreeImage_AcquireMemory(memory, &bytes, &size))
        result = AppendHex(prefix, bytes, size, "}");
    else
        result = AppendHex(prefix, nullptr, 0, "}");
    if (memory) FreeImage_CloseMemory(memory);
    FreeImage_Unload(dib);
    return result;
}

std::string CImageManagerGdiPlusBase::AppendHex(const std::string& prefix, const unsigned char* data,
                                                unsigned count, const std::string& suffix) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Sized exactly beforehand, since the digits are written through a raw pointer. The count is
    // widened before doubling so that the product is not computed in 32 bits. With count 0 the
    // data pointer is not read and may be null.
    std::string text(prefix.size() + 2 * std::size_t(count) + suffix.size(), '\0');
    char* out = text.data();
    out = std::copy(prefix.begin(), prefix.end(), out);
    for (unsigned i = 0; i < count; ++i) {
        *out++ = kDigits[data[i] >> 4];
        *out++ = kDigits[data[i] & 0xF];
    }
    std::copy(suffix.begin(), suffix.end(), out);
    return text;
}

}  // namespace TzImage
