#pragma once
#include "images/engine/jbig2/Jbig2Codec.h"

struct FIBITMAP;
struct FreeImageIO;

// The JBIG2 wrapper's sources and destinations over FreeImage bitmaps and FreeImage's I/O
// procedures, for the JBIG2 plug-in.

// A 1-bit bitmap (not owned) as the pixels to compress; FreeImage stores lines bottom-up.
class CFIBitmapJB2CompressorSource : public JBIG2::CCompressorSource {
public:
    explicit CFIBitmapJB2CompressorSource(FIBITMAP* bitmap) : m_bitmap(bitmap) {}
    int GetWidth() override;
    int GetHeight() override;
    int GetLineBytes() override;
    int GetDotsPerMeterX() override;
    int GetDotsPerMeterY() override;
    int GetBPP() override;
    int GetColorsUsed() override;
    int GetColorType() override;
    // Zeros for a line outside the bitmap; never more than the scan line holds.
    void ReadLine(void* buffer, int size, int line) override;

private:
    FIBITMAP* m_bitmap;
};

class CFIJB2CompressorDestination : public JBIG2::CCompressorDestination {
public:
    CFIJB2CompressorDestination(FreeImageIO* io, void* handle) : m_io(io), m_handle(handle) {}
    std::size_t Write(const void* data, long offset, std::size_t size) override;

private:
    FreeImageIO* m_io;
    void* m_handle;
};

class CFIJB2DecompressorSource : public JBIG2::CDecompressorSource {
public:
    CFIJB2DecompressorSource(FreeImageIO* io, void* handle) : m_io(io), m_handle(handle) {}
    std::size_t Read(void* buffer, long offset, std::size_t size) override;

private:
    FreeImageIO* m_io;
    void* m_handle;
};

// Builds a 1-bit bitmap (index 0 white, 1 black) of the decoded page; owns it until taken.
class CFIBitmapJB2DecompressorDestination : public JBIG2::CDecompressorDestination {
public:
    CFIBitmapJB2DecompressorDestination() = default;
    ~CFIBitmapJB2DecompressorDestination() override;
    CFIBitmapJB2DecompressorDestination(const CFIBitmapJB2DecompressorDestination&) = delete;
    CFIBitmapJB2DecompressorDestination& operator=(const CFIBitmapJB2DecompressorDestination&) = delete;

    // Refuses a page over the codec's pixel ceiling before allocating it.
    void StartPage(const JBIG2::CDocumentHandle& document) override;
    // Drops a line outside the page and copies at most one scan line.
    void WriteLine(const void* data, int line, unsigned length, int extra) override;
    // The bitmap, now the caller's; null when none was made.
    FIBITMAP* TakeBitmap();

private:
    void Release();
    FIBITMAP* m_bitmap = nullptr;
};
