#pragma once
#include <cstdint>

#include "platform/reg/Registry.h"

struct Plugin;

// The program's own FreeImage plug-ins, registered as local plug-ins at start-up. Every
// failure is reported through FreeImage's output message with the plug-in's format id.

// PDF pages rendered to 24-bit bitmaps: print resolution (300 dpi) with load flag bit 0,
// else the display resolution, with the registry's optional pixel limit. Every render is
// bounded by the pixel ceiling of the image settings.
void PDFInit(Plugin* plugin, int formatId);
// Portable exhibits as read-only multi-page images of their page files.
void PEXInit(Plugin* plugin, int formatId);
// JBIG2 files: multi-page 1-bit images read and bilevel bitmaps written; the codec's ceilings
// are read from the image settings.
void JBig2Init(Plugin* plugin, int formatId);
// The registry limits, read by the Init procedures (again by a second start-up).
void ReadPdfLimits();
void ReadPexLimits();
// A REG_DWORD of the plug-ins' key, 0 when absent or of another type (which counts as absent).
std::uint32_t ReadPluginLimit(const plat::reg::Key& key, const char* name);

// The display resolution / 72 that PDF pages are rendered at without load flag bit 0.
extern float g_fPDFDisplayScale;
// 0 (no limit) or "PIXEL_LIMIT" x 0.75, set by PDFInit.
extern double g_dPdfPixelLimit;
// The largest pixel count of any PDF render, set by PDFInit from the image settings.
extern std::uint64_t g_nPdfPixelCeiling;
inline constexpr std::uint64_t kDefaultPdfPixelCeiling = 100000000;
// 0 (no limit), else the limits of single-page exhibit page files, set by PEXInit.
extern unsigned g_nPexPixelLimit;
extern int g_nPexDpmLimit;

// The scale and the bitmap size of one PDF page render (width and height truncated).
struct PdfRenderSize {
    float scale = 0;
    int width = 0;
    int height = 0;
};
PdfRenderSize ComputePdfRenderSize(double widthPoints, double heightPoints, int flags, float displayScale,
                                   double pixelLimit, std::uint64_t pixelCeiling);
