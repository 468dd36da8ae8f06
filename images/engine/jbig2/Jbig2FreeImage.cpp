/*
 * Adapts FreeImage bitmaps and I/O procedures to the JBIG2 wrapper's source and destination
 * interfaces. When compressing, pixels are pulled from a borrowed bitmap through ReadLine and
 * encoded bytes leave through Write at absolute offsets. When decompressing, bytes come in through
 * Read, StartPage allocates the bitmap, WriteLine fills it and TakeBitmap hands it over. Lines are
 * numbered from the top here but stored bottom-up by FreeImage, so both line methods flip the
 * index.
 */
#include "images/engine/jbig2/Jbig2FreeImage.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstring>

#include "platform/jbig2/Jbig2.h"

int CFIBitmapJB2CompressorSource::GetWidth() {
    return int(FreeImage_GetWidth(m_bitmap));
}
int CFIBitmapJB2CompressorSource::GetHeight() {
    return int(FreeImage_GetHeight(m_bitmap));
}
// Counts the bytes that hold pixels, without the padding to four bytes that the pitch includes: 37
// one-bit pixels give 5 here and a pitch of 8.
int CFIBitmapJB2CompressorSource::GetLineBytes() {
    return int(FreeImage_GetLine(m_bitmap));
}
int CFIBitmapJB2CompressorSource::GetDotsPerMeterX() {
    return int(FreeImage_GetDotsPerMeterX(m_bitmap));
}
int CFIBitmapJB2CompressorSource::GetDotsPerMeterY() {
    return int(FreeImage_GetDotsPerMeterY(m_bitmap));
}
int CFIBitmapJB2CompressorSource::GetBPP() {
    return int(FreeImage_GetBPP(m_bitmap));
}
int CFIBitmapJB2CompressorSource::GetColorsUsed() {
    return int(FreeImage_GetColorsUsed(m_bitmap));
}
int CFIBitmapJB2CompressorSource::GetColorType() {
    return int(FreeImage_GetColorType(m_bitmap));
}

void CFIBitmapJB2CompressorSource::ReadLine(void* buffer, int size, int line) {
    if (size <= 0) return;
    const int height = GetHeight();
    if (line < 0 || line >= height) {
        std::memset(buffer, 0, std::size_t(size));
        return;
    }
    const std::size_t pitch = FreeImage_GetPitch(m_bitmap);
    // The pitch bounds the copy so that it stays inside one stored row. A request for 24 bytes
    // from a bitmap 128 pixels wide copies 16 and zeroes the other 8.
    const std::size_t n = std::min(std::size_t(size), pitch);
    std::memcpy(buffer, FreeImage_GetScanLine(m_bitmap, height - 1 - line), n);
    if (n < std::size_t(size)) std::memset(static_cast<char*>(buffer) + n, 0, std::size_t(size) - n);
}

std::size_t CFIJB2CompressorDestination::Write(const void* data, long offset, std::size_t size) {
    // Seeking first makes each call independent of where the previous one left the handle. A
    // missing argument or a failed seek reports 0 bytes.
    if (!m_io || !data || m_io->seek_proc(m_handle, offset, SEEK_SET) != 0) return 0;
    // With an item size of 1, the count returned is in bytes.
    return m_io->write_proc(const_cast<void*>(data), 1, unsigned(size), m_handle);
}

std::size_t CFIJB2DecompressorSource::Read(void* buffer, long offset, std::size_t size) {
    if (!m_io || !buffer || m_io->seek_proc(m_handle, offset, SEEK_SET) != 0) return 0;
    return m_io->read_proc(buffer, 1, unsigned(size), m_handle);
}

CFIBitmapJB2DecompressorDestination::~CFIBitmapJB2DecompressorDestination() {
    Release();
}

void CFIBitmapJB2DecompressorDestination::Release() {
    if (m_bitmap) FreeImage_Unload(m_bitmap);
    m_bitmap = nullptr;
}

// Clearing the member passes ownership on: the destructor then has nothing to unload, and a second
// call returns null.
FIBITMAP* CFIBitmapJB2DecompressorDestination::TakeBitmap() {
    FIBITMAP* bitmap = m_bitmap;
    m_bitmap = nullptr;
    return bitmap;
}

void CFIBitmapJB2DecompressorDestination::StartPage(const JBIG2::CDocumentHandle& document) {
    // A destination can be started again; a bitmap nobody took is freed first.
    Release();
    long height = 0;
    long width = 0;
    if (int code = document.GetProperty(plat::jbig2::kPageHeight, height))
        JBIG2::RaiseError("Decompress", code, " retrieving property", " 'Page Height'");
    if (int code = document.GetProperty(plat::jbig2::kPageWidth, width))
        JBIG2::RaiseError("Decompress", code, " retrieving property", " 'Page Width'");
    // The size comes from the file, which may come from anybody; each row counts as the decoder
    // counts it, so that millions of rows of a pixel or two are refused before their scan lines
    // are allocated.
    if (width < 1 || height < 1 || width > 0xFFFFFFFFL || height > 0xFFFFFFFFL ||
        plat::jbig2::PagePixels(std::uint32_t(width), std::uint32_t(height)) > JBIG2::PagePixelCeiling())
        JBIG2::RaiseError("Decompress", plat::jbig2::kPageTooLarge, " decompressing page");
    m_bitmap = FreeImage_Allocate(int(width), int(height), 1);
    if (!m_bitmap) JBIG2::RaiseError("Decompress", 0, "Unable to allocate FreeImage bitmap");
    RGBQUAD* palette = FreeImage_GetPalette(m_bitmap);
    // White at index 0 makes FreeImage report the page as FIC_MINISWHITE.
    palette[0].rgbRed = palette[0].rgbGreen = palette[0].rgbBlue = 255;
    palette[1].rgbRed = palette[1].rgbGreen = palette[1].rgbBlue = 0;
    // The bitmap is already a member here, so if either resolution lookup raises an error the
    // destructor still frees it.
    long xResolution = 0;
    long yResolution = 0;
    if (int code = document.GetProperty(plat::jbig2::kPageXResolution, xResolution))
        JBIG2::RaiseError("Decompress", code, " retrieving property", " Page X resolution'");
    if (int code = document.GetProperty(plat::jbig2::kPageYResolution, yResolution))
        JBIG2::RaiseError("Decompress", code, " retrieving property", " Page Y resolution'");
    FreeImage_SetDotsPerMeterX(m_bitmap, unsigned(xResolution));
    FreeImage_SetDotsPerMeterY(m_bitmap, unsigned(yResolution));
}

void CFIBitmapJB2DecompressorDestination::WriteLine(const void* data, int line, unsigned length, int) {
    if (!m_bitmap || !data) return;
    const int height = int(FreeImage_GetHeight(m_bitmap));
    if (line < 0 || line >= height) return;
    // The length arrives in bits. A line of 256 bits is 32 bytes, cut to 16 when the pitch is 16,
    // which keeps it out of the neighbouring row.
    const std::size_t bytes = std::min<std::size_t>(length / 8, FreeImage_GetPitch(m_bitmap));
    std::memcpy(FreeImage_GetScanLine(m_bitmap, height - 1 - line), data, bytes);
}
