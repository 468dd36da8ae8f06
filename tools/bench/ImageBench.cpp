// JBIG2 coding and the image filter engine on a 2550 x 3300 page (Letter at 300 dpi), each beside
// an anchor on the same input in the same run:
//   - encode and decode of a bilevel page of text-like strokes: our generic-region encoder and
//     jbig2dec, beside FreeImage's CCITT Group 4 TIFF writer and reader;
//   - the image view's layer tree (knocked-out text over a copied background with 0, 100 and
//     1,000 hilite rectangles), beside a plain copy of the page into a new picture.
// Run by hand: ./tools/bench/image_bench [rounds]
#include <FreeImage.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "images/engine/filters/ArgbBitmap.h"
#include "images/engine/filters/ImgFilter.h"
#include "images/engine/filters/ImgFilterEngine.h"
#include "platform/jbig2/Jbig2.h"
#include "tools/bench/BenchArguments.h"

namespace {

constexpr int kWidth = 2550;
constexpr int kHeight = 3300;
constexpr int kStride = (kWidth + 7) / 8;

// The best of `rounds` runs, in milliseconds.
double best(int rounds, const std::function<void()>& run) {
    double fastest = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count());
    }
    return fastest;
}

void report(const char* what, double ours, const char* anchor, double theirs) {
    std::printf("%-34s ours %9.2f ms   %-28s %9.2f ms   ratio %.2f\n", what, ours, anchor, theirs,
                ours / theirs);
}

// Lines of word-like strokes with margins, 1 meaning black, lines from the top.
std::vector<std::uint8_t> textPage() {
    std::vector<std::uint8_t> bits(std::size_t(kStride) * kHeight, 0);
    std::mt19937 random(11);
    for (int line = 300; line + 30 < kHeight - 300; line += 50) {
        for (int x = 300; x < kWidth - 300;) {
            const int word = 40 + int(random() % 120);
            for (int y = line; y < line + 28; ++y)
                for (int dx = 0; dx < word && x + dx < kWidth - 300; ++dx)
                    if ((random() % 5) != 0 || (dx % 9) < 3)
                        bits[std::size_t(y) * kStride + (x + dx) / 8] |= 0x80 >> ((x + dx) % 8);
            x += word + 25;
        }
    }
    return bits;
}

std::string encodeJbig2(const std::vector<std::uint8_t>& bits) {
    plat::jbig2::Encoder encoder;
    encoder.StartPage(kWidth, kHeight, 11811, 11811);
    for (int y = 0; y < kHeight; ++y) encoder.AddLine(&bits[std::size_t(y) * kStride]);
    encoder.EndPage();
    std::string file;
    encoder.Finish(file);
    return file;
}

std::size_t decodeJbig2(const std::string& file) {
    std::unique_ptr<plat::jbig2::Document> document;
    plat::jbig2::Document::Start(
        [&](void* buffer, long offset, std::size_t size) -> std::size_t {
            if (std::size_t(offset) >= file.size()) return 0;
            const std::size_t n = std::min(size, file.size() - std::size_t(offset));
            std::memcpy(buffer, file.data() + offset, n);
            return n;
        },
        nullptr, {}, document);
    std::size_t black = 0;
    document->DecompressPage([&](const std::uint8_t* data, int, unsigned) { black += data[kStride / 2]; });
    return black;
}

FIBITMAP* bilevelBitmap(const std::vector<std::uint8_t>& bits) {
    FIBITMAP* dib = FreeImage_Allocate(kWidth, kHeight, 1);
    RGBQUAD* palette = FreeImage_GetPalette(dib);
    palette[0] = RGBQUAD{255, 255, 255, 0};
    palette[1] = RGBQUAD{0, 0, 0, 0};
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(FreeImage_GetScanLine(dib, unsigned(kHeight - 1 - y)), &bits[std::size_t(y) * kStride],
                    kStride);
    return dib;
}

std::string encodeG4(FIBITMAP* dib) {
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_TIFF, dib, memory, TIFF_CCITTFAX4);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    std::string file(reinterpret_cast<const char*>(data), size);
    FreeImage_CloseMemory(memory);
    return file;
}

void decodeG4(std::string& file) {
    FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(file.data()), DWORD(file.size()));
    FIBITMAP* dib = FreeImage_LoadFromMemory(FIF_TIFF, memory, 0);
    FreeImage_Unload(dib);
    FreeImage_CloseMemory(memory);
}

// The image view's tree: an overlay layer, the text layer (knockout, blue colouring of
// search hits) and the background layer (copy, annotation backgrounds, selection).
std::shared_ptr<IImgFilter> viewFilters(int hilites) {
    std::mt19937 random(5);
    auto overlay = std::make_shared<CSerialImgFilter>("OverlayLayer");
    auto text = std::make_shared<CSerialImgFilter>("TextLayer");
    text->AddFilter(std::make_shared<CKnockoutImgFilter>(0.5f, 0.85f));
    auto colour = std::make_shared<CColorizeImgFilter>(0xFF0000FF);
    text->AddFilter(colour);
    auto background = std::make_shared<CSerialImgFilter>("BackgroundLayer");
    background->AddFilter(std::make_shared<CCopyImgFilter>());
    for (int i = 0; i < hilites; ++i) {
        const TzImage::Rect rect{int(random() % 2300), int(random() % 3200), 150, 40};
        if (i % 2)
            background->AddFilter(std::make_shared<CAnnotBackgrndImgFilter>(rect, 0xFFFFFF00));
        else
            colour->AddBounds(rect);
        if (i % 10 == 0) overlay->AddFilter(std::make_shared<CUnderlineImgFilter>(rect, 0xFFFF0000, 0, 1.0f));
    }
    auto layers = std::make_shared<CLayerImgFilter>();
    layers->AddFilter(overlay);
    layers->AddFilter(text);
    layers->AddFilter(background);
    return layers;
}

}  // namespace

constexpr const char* kUsage =
    "usage: image_bench [rounds]\nJBIG2 and the image filters beside FreeImage's G4 TIFF, best of the rounds "
    "(3).\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    bench::AtMostArguments("image_bench", argc, argv, 1, kUsage);
    const int rounds = argc > 1 ? bench::NumberArgument("image_bench", argv[1], 1, kUsage) : 3;
    FreeImage_Initialise(FALSE);
    const std::vector<std::uint8_t> bits = textPage();
    FIBITMAP* dib = bilevelBitmap(bits);

    std::string jbig2, g4;
    const double encodeOurs = best(rounds, [&] { jbig2 = encodeJbig2(bits); });
    const double encodeAnchor = best(rounds, [&] { g4 = encodeG4(dib); });
    std::printf("page %d x %d: JBIG2 %zu bytes, G4 TIFF %zu bytes\n", kWidth, kHeight, jbig2.size(),
                g4.size());
    report("JBIG2 encode (generic region)", encodeOurs, "G4 TIFF encode (FreeImage)", encodeAnchor);
    const double decodeOurs = best(rounds, [&] { decodeJbig2(jbig2); });
    const double decodeAnchor = best(rounds, [&] { decodeG4(g4); });
    report("JBIG2 decode (jbig2dec)", decodeOurs, "G4 TIFF decode (FreeImage)", decodeAnchor);

    auto page = TzImage::ArgbBitmap::Create(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            page->SetPixel(
                x, y,
                (bits[std::size_t(y) * kStride + x / 8] & (0x80 >> (x % 8))) ? 0xFF000000u : 0xFFFFFFFFu);
    // The anchor makes a new picture too, as every run of the engine does, so both pay for fresh
    // memory (costly on some virtual machines); the sink keeps the copy from being dropped.
    volatile std::uint32_t sink = 0;
    const double anchor = best(rounds, [&] {
        auto copy = TzImage::ArgbBitmap::CreateForOverwrite(kWidth, kHeight);
        std::memcpy(copy->Bits(), page->Bits(), std::size_t(page->Stride()) * kHeight);
        sink = sink + copy->Pixel(kWidth / 2, kHeight / 2);
    });
    for (int hilites : {0, 100, 1000}) {
        auto filters = viewFilters(hilites);
        const double ours = best(rounds, [&] { CImgFilterEngine::Filter(page, filters, nullptr); });
        char what[64];
        std::snprintf(what, sizeof what, "filter engine, %d hilites", hilites);
        report(what, ours, "new page copy (memcpy)", anchor);
    }
    FreeImage_Unload(dib);
    FreeImage_DeInitialise();
    return 0;
}
