#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// JBIG2 bilevel images: decoding over jbig2dec and our own encoder. Pixels are packed lines
// from the top, most significant bit first, 1 meaning black.
namespace plat::jbig2 {

// Results of every operation; 0 is success.
enum Code : int {
    kOk = 0,
    kNotJbig2 = 1,  // no JBIG2 file header id
    // A header or segment cannot be read, or a symbol dictionary or text region cannot be
    // measured before decoding (what it paints depends on pixels the decoder alone reads).
    kBadFile = 2,
    kNoSuchPage = 3,       // a page number outside the file
    kPageTooLarge = 4,     // a page over the pixel ceiling
    kDecodeFailed = 5,     // the decoder gave no page
    kOutOfMemory = 6,      // the memory ceiling was reached
    kUnknownProperty = 7,  // a property number the codec does not have
    kBadState = 8,         // lines before a size, too many lines, a page not finished ...
    kBadArgument = 9,      // a size below 1 or a null buffer
    // A page's symbol dictionaries over the symbol ceiling, a text region of the page declaring
    // more symbol instances than its pixels or the file's size can hold, or a dictionary or text
    // region referring to more symbols than the ceiling.
    kTooManySymbols = 10,
    // A region (generic, refinement, halftone or text) or a pattern dictionary larger than the
    // page it is decoded for (a page of unknown height: the stripes it has begun when the region
    // comes), a halftone region's grid of more cells (each counted once per bit plane) than that
    // page has pixels, the regions (a refinement region's pixels counted three times, a text
    // region's as the symbols its instances place, refined ones three times) or the pattern
    // dictionaries decoded for a page together beyond it, or its symbol dictionaries' symbols
    // (refined ones three times) beyond four times it and an allowance.
    kRegionTooLarge = 11,
};

// Property numbers shared by the decoder and the encoder.
enum Property : int {
    kNumberOfPages = 10,
    kPageWidth = 11,
    kPageHeight = 12,
    kPageXResolution = 13,  // pixels per metre
    kPageYResolution = 14,
};

// Message levels the codec reports at.
enum MessageLevel : int { kInfo = 1, kWarning = 11, kError = 91, kDebug = 0 };

// Reads up to size bytes at an offset from the start; returns how many came.
using ReadAt = std::function<std::size_t(void* buffer, long offset, std::size_t size)>;
using MessageSink = std::function<void(const std::string& text, int level)>;
// One decoded line: its packed bytes, its number from the top and its width in pixels.
using LineSink = std::function<void(const std::uint8_t* data, int line, unsigned widthPixels)>;

// Each row of a page counts as at least this many pixels against the page-pixel ceiling: handing
// a row on, and the scan line it fills in a bitmap, cost about what this many pixels cost, so a
// page one pixel wide and millions of rows tall costs no more than a wide page within the ceiling.
inline constexpr std::uint64_t kLeastRowPixels = 64;

// What a page of this size counts for against the page-pixel ceiling.
inline std::uint64_t PagePixels(std::uint32_t width, std::uint32_t height) {
    return std::max<std::uint64_t>(width, kLeastRowPixels) * height;
}

struct Limits {
    // Pages above this many pixels (PagePixels) are refused before they are decoded.
    std::uint64_t maxPagePixels = 400'000'000;
    // The decoder's allocations stop here.
    std::size_t maxMemoryBytes = std::size_t(512) << 20;
    // The symbols (new and exported) that the symbol dictionaries a page uses may declare
    // together; a page over it is refused before it is decoded.
    std::uint64_t maxSymbolsPerPage = 65536;
};

struct PageInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;  // 0xFFFFFFFF: striped, known only once decoded
    std::uint32_t xResolution = 0;
    std::uint32_t yResolution = 0;
};

// One JBIG2 file being read. The file's segment headers are read when it starts; pages are
// decoded on demand.
class Document {
public:
    ~Document();
    // Reads the file header and the page information of every page. A file declaring more
    // pages than its size can hold (each needs a page information segment) is kBadFile.
    static Code Start(ReadAt read, MessageSink messages, const Limits& limits,
                      std::unique_ptr<Document>& out);

    int PageCount() const;
    // Selects the page (from 0) for GetProperty and DecompressPage.
    Code SetPage(int page);
    // kNumberOfPages or the current page's size and resolution.
    Code GetProperty(int property, long& value) const;
    // Decodes the current page and hands its lines to the sink from the top. Of the decoder's
    // messages the first few hundred of the page reach the message sink, then one that counts
    // the rest. Each page is decoded once: the pages decoded are kept (within the memory
    // ceiling), a page the file holds no page information for is refused without decoding, and
    // where the decoder had to go through the whole file, the pages it did not find are not
    // looked for again.
    Code DecompressPage(const LineSink& lines);

    struct Impl;

private:
    explicit Document(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// How many times this process has started the decoder over a file's data: tests read it to
// see that a page was decoded once, or not at all.
std::uint64_t DecoderRuns();

// Writes JBIG2 files in the sequential organisation: per page its page information and one
// immediate lossless generic region (template 0, its nominal adaptive pixels, no typical
// prediction, arithmetic coded), then the end of the page; the end of the file last.
class Encoder {
public:
    Encoder();
    ~Encoder();
    // Resolutions in pixels per metre (0: unknown).
    Code StartPage(std::uint32_t width, std::uint32_t height, std::uint32_t xResolution,
                   std::uint32_t yResolution);
    // The next line from the top, (width + 7) / 8 bytes.
    Code AddLine(const std::uint8_t* packed);
    // Lines not given stay white.
    Code EndPage();
    // The whole file; the encoder starts again empty.
    Code Finish(std::string& file);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The 8 bytes every JBIG2 file starts with.
inline constexpr std::uint8_t kFileId[8] = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace plat::jbig2
