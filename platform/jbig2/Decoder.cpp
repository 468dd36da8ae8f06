#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "platform/jbig2/Jbig2.h"
#include "platform/jbig2/SymbolAreas.h"

// Last: jbig2.h uses the C fixed-width types without including them, and defines `inline` away
// as a macro, which would break any C++ header after it.
#include <stddef.h>
#include <stdint.h>
// clang-format off
#include <jbig2.h>
// clang-format on
#undef inline

namespace plat::jbig2 {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::uint8_t kSymbolDictionary = 0;
constexpr std::uint8_t kPageInformation = 48;
// The fewest bytes a page takes: its page information segment, an 11-byte header and 19 bytes.
constexpr std::size_t kLeastPageBytes = 11 + 19;
constexpr std::uint8_t kEndOfStripe = 50;
constexpr std::uint8_t kEndOfFile = 51;
constexpr std::uint8_t kTable = 53;
constexpr std::uint8_t kImmediateGenericRegion = 38;
constexpr std::uint32_t kUnknownLength = 0xFFFFFFFFu;
constexpr std::uint32_t kUnknownHeight = 0xFFFFFFFFu;
constexpr std::size_t kRegionInformationBytes = 17;
constexpr std::uint8_t kPatternDictionary = 16;
// A pattern dictionary's flags, the width and height of its patterns and its largest gray value.
constexpr std::size_t kPatternDictionaryBytes = 7;
// The regions decoded for a page cover it about once; overlapping (a region refined, a halftone
// region's cells drawing patterns larger than their step), a few times.
constexpr std::uint64_t kCoverage = 4;
// Symbol dictionaries decoded for a page may hold more pixels than a small page: a page of a few
// words refers to a dictionary of a whole document's letters.
constexpr std::uint64_t kSymbolAllowance = std::uint64_t(1) << 22;

// The segments whose data start with a region's information: its width, height, position and
// combination operator. Each kind, intermediate, immediate and immediate lossless.
enum class RegionKind { kNone, kGeneric, kRefinement, kHalftone, kText };
RegionKind regionKind(std::uint8_t type) {
    switch (type) {
        case 36:
        case 38:
        case 39:
            return RegionKind::kGeneric;
        case 40:
        case 42:
        case 43:
            return RegionKind::kRefinement;
        case 20:
        case 22:
        case 23:
            return RegionKind::kHalftone;
        case 4:
        case 6:
        case 7:
            return RegionKind::kText;
        default:
            return RegionKind::kNone;
    }
}
const char* regionName(RegionKind kind) {
    switch (kind) {
        case RegionKind::kGeneric:
            return "generic region";
        case RegionKind::kRefinement:
            return "refinement region";
        case RegionKind::kHalftone:
            return "halftone region";
        default:
            return "text region";
    }
}
std::atomic<std::uint64_t> s_decoderRuns{0};
// A text region places each of its symbol instances at a pixel of its own and codes it in some
// of the file's bits: more instances than its pixels, or than these per byte of the file (and
// the allowance), are refused before the decoder spends its time on each of them.
constexpr std::uint64_t kInstancesPerFileByte = 16;
constexpr std::uint64_t kInstanceAllowance = 65536;
// The decoder's messages handed on for one page; the rest are counted and summed up in one.
constexpr std::size_t kMessagesPerPage = 300;

std::uint32_t u32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// jbig2dec's allocations, counted against the memory ceiling. Each block carries its size in
// front so that freeing can give the count back.
struct CeilingAllocator {
    Jbig2Allocator base;  // first, so jbig2dec's pointer is ours
    std::size_t used = 0;
    std::size_t ceiling = 0;
    bool exhausted = false;

    static constexpr std::size_t kHeader = 16;

    static CeilingAllocator& of(Jbig2Allocator* a) { return *reinterpret_cast<CeilingAllocator*>(a); }
    static std::size_t& sizeOf(void* block) {
        return *reinterpret_cast<std::size_t*>(static_cast<char*>(block) - kHeader);
    }

    static void* allocate(Jbig2Allocator* a, std::size_t size) {
        CeilingAllocator& self = of(a);
        if (size > self.ceiling - self.used) {
            self.exhausted = true;
            return nullptr;
        }
        char* block = static_cast<char*>(std::malloc(size + kHeader));
        if (!block) {
            self.exhausted = true;
            return nullptr;
        }
        self.used += size;
        *reinterpret_cast<std::size_t*>(block) = size;
        return block + kHeader;
    }
    static void release(Jbig2Allocator* a, void* p) {
        if (!p) return;
        of(a).used -= sizeOf(p);
        std::free(static_cast<char*>(p) - kHeader);
    }
    static void* reallocate(Jbig2Allocator* a, void* p, std::size_t size) {
        if (!p) return allocate(a, size);
        void* fresh = allocate(a, size);
        if (!fresh) return nullptr;
        std::memcpy(fresh, p, std::min(size, sizeOf(p)));
        release(a, p);
        return fresh;
    }

    CeilingAllocator(std::size_t limit) : ceiling(limit) {
        base.alloc = allocate;
        base.free = release;
        base.realloc = reallocate;
    }
};

struct SegmentHeader {
    std::uint32_t number = 0;
    std::uint8_t type = 0;
    std::uint32_t page = 0;
    std::uint32_t dataLength = 0;
    std::size_t headerEnd = 0;  // offset just past the header
    // The numbers of the segments it refers to: how many, where they stand and the bytes of each.
    std::uint32_t referredCount = 0;
    std::size_t referredAt = 0;
    std::size_t referredSize = 1;
};

// The numbers of the segments a segment refers to, in their order.
std::vector<std::uint32_t> referredTo(const std::string& file, const SegmentHeader& header) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    std::vector<std::uint32_t> numbers(header.referredCount);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::uint8_t* p = bytes + header.referredAt + i * header.referredSize;
        numbers[i] = header.referredSize == 1   ? p[0]
                     : header.referredSize == 2 ? (std::uint32_t(p[0]) << 8) | p[1]
                                                : u32(p);
    }
    return numbers;
}

// The data length of a segment whose data start at `data`, or npos when it cannot be found. An
// immediate generic region may leave its length unknown: its data then end with a marker (0x00
// 0x00 when MMR coded, 0xFF 0xAC otherwise) and a four-byte row count, looked for after the
// region's information and flags, as the decoder looks for them.
std::size_t dataLengthOf(const std::string& file, const SegmentHeader& header, std::size_t data) {
    if (header.dataLength != kUnknownLength) return header.dataLength;
    if (header.type != kImmediateGenericRegion || data > file.size() ||
        file.size() - data < kRegionInformationBytes + 1)
        return std::string::npos;
    const bool mmr = std::uint8_t(file[data + kRegionInformationBytes]) & 0x01;
    const std::string_view marker = mmr ? std::string_view("\x00\x00", 2) : std::string_view("\xFF\xAC", 2);
    const std::size_t found = std::string_view(file).find(marker, data + kRegionInformationBytes + 1);
    if (found == std::string::npos || file.size() - found < 2 + 4) return std::string::npos;
    return found + 2 + 4 - data;
}

// Reads one segment header at `at`; false when the bytes run out, or where the decoder library
// would read the header otherwise than the standard: a short-form count of 5 or 6 referred-to
// segments (the standard allows 0 to 4, or 7 for the long form; the library takes 5 and 6 as
// counts), or a long form whose retention flags the library counts in whole bytes of
// (count + 1) / 8 where the standard rounds up. The walk stops there, and the decoder is given
// no byte past it.
bool readSegmentHeader(const std::string& file, std::size_t at, SegmentHeader& out) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    const std::size_t size = file.size();
    auto need = [&](std::size_t n) { return at <= size && size - at >= n; };
    if (!need(6)) return false;
    const std::uint32_t number = u32(bytes + at);
    const std::uint8_t flags = bytes[at + 4];
    out.type = flags & 0x3F;
    const bool longPage = flags & 0x40;
    at += 5;
    std::uint32_t referred = bytes[at] >> 5;
    if (referred == 7) {
        if (!need(4)) return false;
        referred = u32(bytes + at) & 0x1FFFFFFFu;
        if ((std::size_t(referred) + 1) % 8 != 0) return false;
        at += 4 + (std::size_t(referred) + 1) / 8;
    } else {
        if (referred > 4) return false;
        at += 1;
    }
    const std::size_t referredSize = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
    if (std::size_t(referred) > size / referredSize) return false;
    out.number = number;
    out.referredCount = referred;
    out.referredAt = at;
    out.referredSize = referredSize;
    at += std::size_t(referred) * referredSize;
    const std::size_t pageSize = longPage ? 4 : 1;
    if (!need(pageSize + 4)) return false;
    out.page = longPage ? u32(bytes + at) : bytes[at];
    at += pageSize;
    out.dataLength = u32(bytes + at);
    out.headerEnd = at + 4;
    return true;
}

}  // namespace

struct Document::Impl {
    std::string file;
    MessageSink messages;
    Limits limits;
    int declaredPages = 0;
    std::vector<PageInfo> pages;  // from the page information segments, in file order
    int current = 0;

    // A sequential file whose every segment was found: the byte range and page association of
    // each, the association number of each page, and the length of the file header.
    struct Span {
        std::size_t start;
        std::size_t end;
        std::uint32_t page;
    };
    bool walked = false;
    // Every segment of the file was found (in either organisation): a page without page
    // information cannot come out of the decoder.
    bool complete = false;
    std::vector<Span> segments;
    // The rows a page of unknown height has declared when a segment comes: those of its ended
    // stripes and the stripe under way, for the page last begun and for the page of the segment's
    // association (its index in the order of the page information, -1 for none).
    struct StripedRows {
        std::uint64_t lastBegun = 0;
        int association = -1;
        std::uint64_t ofAssociation = 0;
    };
    // The symbols each symbol dictionary declares (new and exported) and its page association.
    // Its segment number, the segments it refers to and where its data stand (`length` of them
    // in the file); the page information before it and the rows its page had declared, as for a
    // region; whether a refinement read after it may need its symbols' pixels, and whether a
    // dictionary after it takes over its coding contexts.
    struct Dictionary {
        std::uint32_t page;
        std::uint64_t symbols;
        std::uint32_t number = 0;
        std::vector<std::uint32_t> referred = {};
        std::size_t data = 0;
        std::size_t length = 0;
        int pageBefore = -1;
        StripedRows rows = {};
        bool contextUsed = false;
        bool pixelsNeeded = false;
        bool contextsNeeded = false;
    };
    std::vector<Dictionary> dictionaries;
    // The symbol dictionary last noted of each segment number (its index in `dictionaries`).
    std::map<std::uint32_t, std::size_t> dictionaryOf;
    // Where the data of each table segment stand, by its number.
    std::map<std::uint32_t, std::pair<std::size_t, std::size_t>> tableSegments;
    // The area and the symbol instances each text region declares, and its page association.
    struct TextRegion {
        std::uint32_t page;
        std::uint64_t area;
        std::uint64_t instances;
        // Its entry among the regions, the dictionaries it refers to, and where its data after
        // the region information stand.
        std::size_t region = 0;
        std::vector<std::uint32_t> referred = {};
        std::size_t data = 0;
        std::size_t length = 0;
    };
    std::vector<TextRegion> textRegions;
    // Every region's size, its page association and the page information that came last before
    // it (the page the decoder puts it on; -1 for none), and for a halftone region its grid.
    struct Region {
        RegionKind kind;
        std::uint32_t page;
        int pageBefore;
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t gridWidth = 0;
        std::uint32_t gridHeight = 0;
        StripedRows rows = {};
        // A text region's symbol instances together and of them the refined ones' pixels, as
        // read for the page being decoded (0 when not known).
        std::uint64_t painted = 0;
        std::uint64_t refined = 0;
    };
    std::vector<Region> regions;
    // Each pattern dictionary's patterns and their size, with its page as for a region: the
    // decoder decodes all its patterns side by side as one bitmap.
    struct PatternDictionary {
        std::uint32_t page;
        int pageBefore;
        std::uint64_t patterns;
        std::uint32_t width;
        std::uint32_t height;
        StripedRows rows;
    };
    std::vector<PatternDictionary> patternDictionaries;
    // The bytes from the start of the file that the walk followed: the decoder is given no more,
    // so that no segment it reads escapes the checks.
    std::size_t checkedEnd = 0;
    // A page of unknown height starts as one stripe and grows to the last row its ends of stripe
    // name, and to the bottom of each region put on it: per page (in the order of the page
    // information), the rows it reaches, 0 for a page of known height.
    std::vector<std::uint64_t> stripedRows;
    // Per page of unknown height, the rows of a stripe (0 for a page of known height) and the
    // rows of its stripes ended so far: a region or dictionary decoded for it while the page is
    // under way has no more rows than these together.
    std::vector<std::uint64_t> stripeRows;
    std::vector<std::uint64_t> endedRows;
    // The page information last read of each association number (its index in `pages`).
    std::map<std::uint32_t, int> latestPageOf;
    std::vector<std::uint32_t> pageNumbers;
    std::size_t headerBytes = 0;

    // The pages decoded, kept for the properties of a striped page and the lines, as long as
    // together they stay within the memory ceiling.
    struct Bitmap {
        std::vector<std::uint8_t> bits;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };
    std::map<int, Bitmap> decoded;
    std::size_t decodedBytes = 0;
    // After the decoder went through the whole file: the pages it gave. -1 before.
    int pagesFound = -1;
    // The pages the decoder could not give, and why.
    std::map<int, Code> failed;

    // The decoder's messages of the page being decoded: handed on, then counted only.
    std::size_t messagesSeen = 0;

    void ReadLayout();
    // Notes what the decoder's work depends on in a segment's data: page information, symbol
    // counts, region sizes. `length` may reach past the file; only the bytes there are read.
    void NoteSegment(const SegmentHeader& header, std::size_t data, std::size_t length);
    // The rows of the page being decoded when a segment of this association comes.
    StripedRows RowsDeclared(std::uint32_t association) const;
    // Raises the rows of the page of this association and of the page last begun, where their
    // height is unknown; a region's bottom only within the stripes each has begun.
    void GrowStriped(std::uint32_t association, std::uint64_t rows, std::vector<std::uint64_t>& perPage,
                     bool withinStripes = false);
    // kTooManySymbols (with a message) when a text region the page uses declares more symbol
    // instances than its area or the file can hold.
    Code CheckTextRegions(bool ownSegments, int page);
    // kRegionTooLarge (with a message) when a region the decoding uses is larger than the page it
    // is decoded into, or than the page-pixel ceiling where that page's height is unknown; the
    // same for a halftone region's grid counted once per bit plane, for the bitmap of a pattern
    // dictionary's patterns side by side, for the pattern dictionaries of a page together, and
    // for the regions of a page together beyond a few times the page. kTooManySymbols (with a
    // message) for a pattern dictionary of more patterns than the symbol ceiling.
    Code CheckRegions(bool ownSegments, int page);
    // The pixels a region or dictionary of page association `association`, after the page
    // information `pageBefore`, may have when the decoder decodes `page`; `what` names the bound
    // and `onPage` the page (in the order of the page information) it is decoded for. False when
    // the decoder does not use it for that page.
    // A page of unknown height counts the rows it has declared when the segment comes (`rows`),
    // within the ceiling.
    bool PixelBound(bool ownSegments, int page, std::uint32_t association, int pageBefore,
                    const StripedRows& rows, std::uint64_t& bound, std::string& what, int& onPage) const;
    // kRegionTooLarge, kOutOfMemory or kBadFile (with a message) when the symbol dictionaries or
    // the text regions the decoding uses cost more than a few times the page they are decoded
    // for, or cannot be read before decoding; otherwise each text region's region has what its
    // instances paint.
    Code CheckSymbols(bool ownSegments, int page);
    // Marks the dictionaries numbered `referred` (and those each refers to) as refined from.
    void NeedPixels(const std::vector<std::uint32_t>& referred);
    // Keeps a decoded page. Past the memory ceiling the pages kept before go when the page is
    // needed; otherwise it is not kept.
    void Keep(int page, const Jbig2Image& image, bool needed);
    Code Decode(int page);
};

void Document::Impl::NoteSegment(const SegmentHeader& header, std::size_t data, std::size_t length) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    if (data > file.size()) return;
    const std::size_t available = std::min(length, file.size() - data);
    if (header.type == kPageInformation) {
        if (available < 16) return;
        pages.push_back(PageInfo{u32(bytes + data), u32(bytes + data + 4), u32(bytes + data + 8),
                                 u32(bytes + data + 12)});
        pageNumbers.push_back(header.page);
        latestPageOf[header.page] = int(pages.size()) - 1;
        // A page of unknown height starts as one stripe of the size its striping field gives,
        // or of the decoder's largest (32,767 rows) when it is not marked striped.
        std::uint64_t rows = 0;
        if (pages.back().height == kUnknownHeight) {
            const unsigned striping = available >= 19 ? (unsigned(bytes[data + 17]) << 8) | bytes[data + 18] : 0;
            rows = striping & 0x8000 ? striping & 0x7FFF : 0x7FFF;
        }
        stripedRows.push_back(rows);
        stripeRows.push_back(rows);
        endedRows.push_back(0);
        return;
    }
    if (header.type == kEndOfStripe) {
        if (available < 4 || pages.empty()) return;
        const std::uint64_t rows = std::uint64_t(u32(bytes + data)) + 1;
        GrowStriped(header.page, rows, stripedRows);
        GrowStriped(header.page, rows, endedRows);
        return;
    }
    if (header.type == kSymbolDictionary) {
        // After its flags and the adaptive template pixels its flags call for come the exported
        // and the new symbols.
        if (available < 2) return;
        const unsigned dictionaryFlags = (unsigned(bytes[data]) << 8) | bytes[data + 1];
        const bool huffman = dictionaryFlags & 0x01;
        const bool refinement = dictionaryFlags & 0x02;
        const unsigned genericTemplate = (dictionaryFlags >> 10) & 0x03;
        const unsigned refinementTemplate = (dictionaryFlags >> 12) & 0x01;
        std::size_t counts = 2;
        if (!huffman) counts += genericTemplate == 0 ? 8 : 2;
        if (refinement && refinementTemplate == 0) counts += 4;
        if (available < counts + 8) return;
        Dictionary dictionary{header.page,
                              std::uint64_t(u32(bytes + data + counts)) + u32(bytes + data + counts + 4),
                              header.number,
                              referredTo(file, header),
                              data,
                              available,
                              int(pages.size()) - 1,
                              RowsDeclared(header.page)};
        // An arithmetic-coded dictionary that refines or aggregates reads the pixels of the
        // symbols it refers to; one that takes over coding contexts, those its last dictionary
        // referred to retained.
        if (!huffman && refinement) NeedPixels(dictionary.referred);
        dictionary.contextUsed = !huffman && (dictionaryFlags & 0x0100);
        if (dictionary.contextUsed)
            for (auto number = dictionary.referred.rbegin(); number != dictionary.referred.rend(); ++number)
                if (const auto it = dictionaryOf.find(*number); it != dictionaryOf.end()) {
                    dictionaries[it->second].contextsNeeded = true;
                    break;
                }
        dictionaryOf[header.number] = dictionaries.size();
        dictionaries.push_back(std::move(dictionary));
        return;
    }
    if (header.type == kTable) {
        tableSegments[header.number] = {data, available};
        return;
    }
    if (header.type == kPatternDictionary) {
        if (available < kPatternDictionaryBytes) return;
        patternDictionaries.push_back(
            PatternDictionary{header.page, int(pages.size()) - 1, std::uint64_t(u32(bytes + data + 3)) + 1,
                              bytes[data + 1], bytes[data + 2], RowsDeclared(header.page)});
        return;
    }
    const RegionKind kind = regionKind(header.type);
    if (kind == RegionKind::kNone || available < kRegionInformationBytes) return;
    Region region{kind, header.page, int(pages.size()) - 1, u32(bytes + data), u32(bytes + data + 4)};
    region.rows = RowsDeclared(header.page);
    // The decoder grows a page of unknown height down to the bottom of each region put on it, as
    // far as the stripe under way (a region beyond it is left out).
    GrowStriped(header.page, std::uint64_t(u32(bytes + data + 12)) + region.height, stripedRows, true);
    // A halftone region's flags are followed by the width and height of its grid.
    if (kind == RegionKind::kHalftone && available >= kRegionInformationBytes + 1 + 8) {
        region.gridWidth = u32(bytes + data + kRegionInformationBytes + 1);
        region.gridHeight = u32(bytes + data + kRegionInformationBytes + 5);
    }
    regions.push_back(region);
    if (kind != RegionKind::kText || available < 19) return;
    // A text region's two bytes of flags, the Huffman table choice when Huffman coded, the
    // refinement's adaptive pixels for template 0, then the number of symbol instances.
    const unsigned regionFlags = (unsigned(bytes[data + 17]) << 8) | bytes[data + 18];
    const bool huffman = regionFlags & 0x01;
    const bool refinement = regionFlags & 0x02;
    const bool refinementTemplate = regionFlags & 0x8000;
    std::size_t count = 19;
    if (huffman) count += 2;
    if (refinement && !refinementTemplate) count += 4;
    if (available < count + 4) return;
    textRegions.push_back(TextRegion{header.page, std::uint64_t(region.width) * region.height,
                                     u32(bytes + data + count), regions.size() - 1, referredTo(file, header),
                                     data + kRegionInformationBytes, available - kRegionInformationBytes});
    // Arithmetic-coded refined instances are decoded from their symbols' pixels.
    if (!huffman && refinement) NeedPixels(textRegions.back().referred);
}

void Document::Impl::NeedPixels(const std::vector<std::uint32_t>& referred) {
    // Each dictionary is marked once, and refers only to dictionaries before it: linear in the
    // references however long the chain.
    std::vector<std::size_t> pending;
    const auto push = [&](const std::vector<std::uint32_t>& numbers) {
        for (const std::uint32_t number : numbers)
            if (const auto it = dictionaryOf.find(number); it != dictionaryOf.end())
                pending.push_back(it->second);
    };
    push(referred);
    while (!pending.empty()) {
        Dictionary& dictionary = dictionaries[pending.back()];
        pending.pop_back();
        if (dictionary.pixelsNeeded) continue;
        dictionary.pixelsNeeded = true;
        push(dictionary.referred);
    }
}

Document::Impl::StripedRows Document::Impl::RowsDeclared(std::uint32_t association) const {
    StripedRows rows;
    if (!pages.empty()) rows.lastBegun = endedRows.back() + stripeRows.back();
    if (const auto it = latestPageOf.find(association); it != latestPageOf.end()) {
        rows.association = it->second;
        rows.ofAssociation = endedRows[std::size_t(it->second)] + stripeRows[std::size_t(it->second)];
    }
    return rows;
}

void Document::Impl::GrowStriped(std::uint32_t association, std::uint64_t rows,
                                 std::vector<std::uint64_t>& perPage, bool withinStripes) {
    // Counted for the page of its association last begun (decoding a page alone, the decoder
    // sees that page's segments only) and for the page last begun (the page the decoder grows
    // going through the file).
    const auto grow = [&](std::size_t i) {
        if (pages[i].height != kUnknownHeight) return;
        perPage[i] =
            std::max(perPage[i], withinStripes ? std::min(rows, endedRows[i] + stripeRows[i]) : rows);
    };
    if (pages.empty()) return;
    grow(pages.size() - 1);
    if (const auto it = latestPageOf.find(association);
        it != latestPageOf.end() && it->second + 1 < int(pages.size()))
        grow(std::size_t(it->second));
}

// What the decoder's work depends on, from the segment headers of either organisation. A
// segment whose length cannot be found, or that reaches past the file, ends the walk: the
// decoder cannot go past it either. A header the walk cannot read ends it too, and the decoder
// is given only the bytes before it (checkedEnd).
void Document::Impl::ReadLayout() {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    const std::uint8_t flags = bytes[8];
    std::size_t at = 9;
    if (!(flags & 0x02)) {
        checkedEnd = std::min<std::size_t>(file.size(), 13);
        if (file.size() < 13) return;
        declaredPages = int(std::min<std::uint32_t>(u32(bytes + 9), 0x7FFFFFFF));
        at = 13;
    }
    headerBytes = at;
    checkedEnd = at;
    SegmentHeader header;
    if (flags & 0x01) {  // sequential: each header followed by its data
        while (at < file.size() && readSegmentHeader(file, at, header)) {
            const std::size_t length = dataLengthOf(file, header, header.headerEnd);
            if (length == std::string::npos || length > file.size() - header.headerEnd) {
                NoteSegment(header, header.headerEnd, file.size() - header.headerEnd);
                checkedEnd = file.size();
                return;
            }
            NoteSegment(header, header.headerEnd, length);
            const std::size_t end = header.headerEnd + length;
            segments.push_back(Span{at, end, header.page});
            at = end;
            checkedEnd = at;
            if (header.type == kEndOfFile) break;
        }
        walked = at == file.size() || header.type == kEndOfFile;
        complete = walked;
        return;
    }
    // Random access: every header first, up to the end of the file's, then the data in the same
    // order. Without the end of the file's headers the decoder reads no data: it is given the
    // headers read.
    std::vector<SegmentHeader> headers;
    bool ended = false;
    while (readSegmentHeader(file, at, header)) {
        headers.push_back(header);
        at = header.headerEnd;
        checkedEnd = at;
        if (header.type == kEndOfFile) {
            ended = true;
            break;
        }
    }
    for (const SegmentHeader& h : headers) {
        const std::size_t length = dataLengthOf(file, h, at);
        if (length == std::string::npos || at > file.size() || length > file.size() - at) {
            NoteSegment(h, at, at > file.size() ? 0 : file.size() - at);
            if (ended) checkedEnd = file.size();
            return;
        }
        NoteSegment(h, at, length);
        at += length;
        if (ended) checkedEnd = at;
    }
    complete = ended;
}

Code Document::Impl::CheckTextRegions(bool ownSegments, int page) {
    const std::uint64_t mostForFile = kInstancesPerFileByte * file.size() + kInstanceAllowance;
    for (const TextRegion& region : textRegions) {
        // Decoding a page alone, the decoder sees its own segments and the global ones.
        if (ownSegments && region.page != 0 && region.page != pageNumbers[std::size_t(page)]) continue;
        if (region.instances <= region.area && region.instances <= mostForFile) continue;
        if (messages)
            messages("A text region of " + std::to_string(region.area) + " pixels declares " +
                         std::to_string(region.instances) + " symbol instances in a file of " +
                         std::to_string(file.size()) + " bytes.",
                     kError);
        return kTooManySymbols;
    }
    return kOk;
}

bool Document::Impl::PixelBound(bool ownSegments, int page, std::uint32_t association, int pageBefore,
                                const StripedRows& rows, std::uint64_t& bound, std::string& what,
                                int& onPage) const {
    // Decoding a page alone, the decoder sees its own segments and the global ones, and puts
    // every region on that page; going through the file, on the page last begun before it. What
    // comes before any page information is decoded for the page that follows; with none after
    // it, for no page at all.
    onPage = pageBefore;
    if (ownSegments) {
        if (association != 0 && association != pageNumbers[std::size_t(page)]) return false;
        onPage = page;
    } else if (onPage < 0) {
        if (pages.empty()) {
            bound = 0;
            what = "any page, the file holding no page information after it";
            return true;
        }
        onPage = 0;
    }
    const PageInfo& info = pages[std::size_t(onPage)];
    std::uint64_t height = info.height;
    if (info.height == kUnknownHeight) {
        // Its stripes ended before the segment and the stripe under way: the page the decoder
        // went on with when the segment came (the page of its association decoding a page alone,
        // the page last begun going through the file); the first stripe of a page whose
        // information comes after the segment; the page's last stripe otherwise.
        const std::size_t at = std::size_t(onPage);
        if (ownSegments ? onPage == rows.association : onPage == pageBefore)
            height = ownSegments ? rows.ofAssociation : rows.lastBegun;
        else if (onPage > pageBefore)
            height = stripeRows[at];
        else
            height = endedRows[at] + stripeRows[at];
    }
    const std::uint64_t area = std::uint64_t(info.width) * height;
    if (area > limits.maxPagePixels) {
        bound = limits.maxPagePixels;
        what = "the page-pixel ceiling of " + std::to_string(limits.maxPagePixels) + " pixels";
        return true;
    }
    bound = area;
    what = (info.height == kUnknownHeight ? "its page of unknown height, " : "its page of ") +
           std::to_string(info.width) + " x " + std::to_string(height) + " pixels" +
           (info.height == kUnknownHeight ? " in the stripes it has begun" : "");
    return true;
}

Code Document::Impl::CheckSymbols(bool ownSegments, int page) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    const auto refuse = [this](const std::string& text, Code code) {
        if (messages) messages(text, kError);
        return code;
    };
    // Table segments, each read once for the decoding (null with the reason where unusable).
    std::map<std::uint32_t, std::pair<std::optional<HuffmanTable>, std::string>> tables;
    const auto tablesReferred = [&](const std::vector<std::uint32_t>& referred,
                                    std::vector<const HuffmanTable*>& found, std::vector<std::string>& why) {
        for (const std::uint32_t number : referred) {
            const auto segment = tableSegments.find(number);
            if (segment == tableSegments.end()) continue;
            auto [it, fresh] = tables.try_emplace(number);
            if (fresh)
                it->second.first = HuffmanTable::FromSegment(bytes + segment->second.first,
                                                             segment->second.second, it->second.second);
            found.push_back(it->second.first ? &*it->second.first : nullptr);
            why.push_back(it->second.second);
        }
    };
    // The dictionaries the decoding sees, in the order of the file as the decoder reads them.
    std::vector<std::optional<DictionaryRead>> reads(dictionaries.size());
    // The symbols the dictionaries numbered `referred` export, in their order: those read and
    // noted before `before`, as the decoder library finds only those.
    const auto symbolsReferred = [&](const std::vector<std::uint32_t>& referred, std::size_t before,
                                     std::vector<Symbol>& symbols) {
        for (const std::uint32_t number : referred) {
            const auto it = dictionaryOf.find(number);
            // Referred-to segments of other types (tables, pages) give no symbols.
            if (it == dictionaryOf.end() || it->second >= before || !reads[it->second]) continue;
            const std::vector<Symbol>& exported = reads[it->second]->exported;
            if (exported.size() >
                limits.maxSymbolsPerPage - std::min<std::uint64_t>(symbols.size(), limits.maxSymbolsPerPage))
                return false;
            symbols.insert(symbols.end(), exported.begin(), exported.end());
        }
        return true;
    };
    const auto overSymbols = [&](const char* segment) {
        return refuse(std::string("A ") + segment + " refers to more symbols than the ceiling of " +
                          std::to_string(limits.maxSymbolsPerPage) + ".",
                      kTooManySymbols);
    };
    std::uint64_t bound = 0;
    std::string what;
    int onPage = 0;
    // Per page the decoder puts them on, what its dictionaries' symbols cost together, bounded
    // as its regions are with an allowance besides for a page smaller than its symbols; and the
    // bytes of pixels and contexts kept to follow refinements, within the memory ceiling.
    std::map<int, std::uint64_t> symbolPixels;
    std::uint64_t bytesLeft = limits.maxMemoryBytes;
    for (std::size_t i = 0; i < dictionaries.size(); ++i) {
        const Dictionary& dictionary = dictionaries[i];
        if (!PixelBound(ownSegments, page, dictionary.page, dictionary.pageBefore, dictionary.rows, bound,
                        what, onPage))
            continue;
        DictionaryInput input;
        if (!symbolsReferred(dictionary.referred, i, input.symbols)) return overSymbols("symbol dictionary");
        tablesReferred(dictionary.referred, input.tables, input.tableWhy);
        if (dictionary.contextUsed)
            for (auto number = dictionary.referred.rbegin(); number != dictionary.referred.rend(); ++number)
                if (const auto it = dictionaryOf.find(*number); it != dictionaryOf.end()) {
                    if (it->second < i && reads[it->second])
                        input.contexts = reads[it->second]->retained.get();
                    break;
                }
        input.keepPixels = dictionary.pixelsNeeded;
        input.keepContexts = dictionary.contextsNeeded;
        std::uint64_t& cost = symbolPixels[onPage];
        const std::uint64_t allowed = kCoverage * bound + kSymbolAllowance;
        ReadBudget budget{allowed - std::min(allowed, cost), bytesLeft};
        DictionaryRead read = ReadSymbolDictionary(bytes + dictionary.data, dictionary.length, input, budget);
        bytesLeft = budget.bytes;
        cost += read.cost;
        switch (read.outcome) {
            case AreasRead::kOverPixels:
                return refuse("The symbol dictionaries of a page decode more than " +
                                  std::to_string(allowed) + " pixels together (symbols refined counted " +
                                  std::to_string(kRefinementWeight) + " times), " +
                                  std::to_string(kCoverage) + " times " + what + " and " +
                                  std::to_string(kSymbolAllowance) + " more.",
                              kRegionTooLarge);
            case AreasRead::kOverBytes:
                return refuse(
                    "The symbols kept to follow the refinements of a page take more than the memory "
                    "ceiling of " +
                        std::to_string(limits.maxMemoryBytes) + " bytes.",
                    kOutOfMemory);
            case AreasRead::kRefused:
                return refuse(
                    "A symbol dictionary cannot be measured before it is decoded: " + read.why + ".",
                    kBadFile);
            case AreasRead::kRead:
                break;
        }
        reads[i] = std::move(read);
    }
    for (const TextRegion& text : textRegions) {
        Region& region = regions[text.region];
        region.painted = region.refined = 0;
        if (!PixelBound(ownSegments, page, region.page, region.pageBefore, region.rows, bound, what, onPage))
            continue;
        // The region's dictionaries are those noted before it.
        const std::size_t before =
            std::size_t(std::upper_bound(dictionaries.begin(), dictionaries.end(), text.data,
                                         [](std::size_t data, const Dictionary& dictionary) {
                                             return data < dictionary.data;
                                         }) -
                        dictionaries.begin());
        std::vector<Symbol> symbols;
        if (!symbolsReferred(text.referred, before, symbols)) return overSymbols("text region");
        std::vector<const HuffmanTable*> found;
        std::vector<std::string> why;
        tablesReferred(text.referred, found, why);
        // Read as far as the region may cost: past it, CheckRegions refuses it by what was read.
        const TextRegionRead read =
            ReadTextRegion(bytes + text.data, text.length, symbols, found, why, kCoverage * bound);
        region.painted = read.painted;
        region.refined = read.refined;
        if (read.outcome == AreasRead::kRefused)
            return refuse("A text region cannot be measured before it is decoded: " + read.why + ".",
                          kBadFile);
    }
    return kOk;
}

namespace {
// What a region costs the decoder, counted in pixels of a generic region: its own pixels
// (refined ones weighted), and a halftone region's grid in its bit planes besides; a text region,
// the symbols its instances paint, or its own pixels where they are more.
std::uint64_t RegionCost(const Document::Impl::Region& region, std::uint64_t gridCells) {
    const std::uint64_t area = std::uint64_t(region.width) * region.height;
    switch (region.kind) {
        case RegionKind::kRefinement:
            return area * kRefinementWeight;
        case RegionKind::kHalftone:
            return area + gridCells;
        case RegionKind::kText:
            return std::max(area, region.painted + (kRefinementWeight - 1) * region.refined);
        default:
            return area;
    }
}
}  // namespace

Code Document::Impl::CheckRegions(bool ownSegments, int page) {
    std::uint64_t bound = 0;
    std::string what;
    int onPage = 0;
    // A halftone region draws a pattern at each cell of its grid, and decodes its grid once per
    // bit plane of the pattern numbers: the largest pattern and the most patterns of the
    // dictionaries the page's decoding sees bound what each cell costs.
    std::uint64_t largestPattern = 0;
    std::uint64_t mostPatterns = 0;
    for (const PatternDictionary& dictionary : patternDictionaries)
        if (PixelBound(ownSegments, page, dictionary.page, dictionary.pageBefore, dictionary.rows, bound,
                       what, onPage)) {
            largestPattern = std::max<std::uint64_t>(largestPattern, std::uint64_t(dictionary.width) * dictionary.height);
            mostPatterns = std::max(mostPatterns, dictionary.patterns);
        }
    unsigned planes = 1;
    while (planes < 32 && (std::uint64_t(1) << planes) < mostPatterns) ++planes;
    const auto refuse = [this](const std::string& text, Code code) {
        if (messages) messages(text, kError);
        return code;
    };
    // Per page the decoder puts them on: the pixels its regions decode (a halftone region's
    // grid once per bit plane besides its own pixels), and those of its pattern dictionaries.
    std::map<int, std::uint64_t> regionPixels;
    std::map<int, std::uint64_t> patternPixels;
    bool refined = false;
    for (const Region& region : regions) {
        if (!PixelBound(ownSegments, page, region.page, region.pageBefore, region.rows, bound, what, onPage))
            continue;
        const std::uint64_t area = std::uint64_t(region.width) * region.height;
        const std::uint64_t cells = std::uint64_t(region.gridWidth) * region.gridHeight;
        const auto grid = [&region] {
            return "A halftone region's grid of " + std::to_string(region.gridWidth) + " x " +
                   std::to_string(region.gridHeight) + " cells";
        };
        if (area > bound)
            return refuse(std::string("A ") + regionName(region.kind) + " of " +
                              std::to_string(region.width) + " x " + std::to_string(region.height) +
                              " pixels is larger than " + what + ".",
                          kRegionTooLarge);
        const unsigned regionPlanes = region.kind == RegionKind::kHalftone ? planes : 1;
        if (cells > bound || cells * regionPlanes > bound)
            return refuse(
                grid() +
                    (regionPlanes > 1 ? ", each decoded in " + std::to_string(regionPlanes) + " bit planes,"
                                      : std::string()) +
                    " is larger than " + what + ".",
                kRegionTooLarge);
        if (const std::uint64_t drawn = std::min(largestPattern, area);
            region.kind == RegionKind::kHalftone && drawn && cells > kCoverage * bound / drawn)
            return refuse(grid() + ", each drawing a pattern of up to " + std::to_string(drawn) +
                              " pixels, covers more than " + std::to_string(kCoverage) + " times " + what +
                              ".",
                          kRegionTooLarge);
        if (const std::uint64_t cost = region.painted + (kRefinementWeight - 1) * region.refined;
            cost > kCoverage * bound)
            return refuse(
                "A text region's symbol instances paint at least " + std::to_string(region.painted) +
                    " pixels together" +
                    (region.refined ? " (" + std::to_string(region.refined) + " of them refined, counted " +
                                          std::to_string(kRefinementWeight) + " times)"
                                    : std::string()) +
                    ", more than " + std::to_string(kCoverage) + " times " + what + ".",
                kRegionTooLarge);
        std::uint64_t& decoded = regionPixels[onPage];
        if (region.kind == RegionKind::kRefinement) refined = true;
        decoded += RegionCost(region, cells * regionPlanes);
        if (decoded > kCoverage * bound)
            return refuse(
                "The regions of a page decode " + std::to_string(decoded) + " pixels together" +
                    (refined ? " (each pixel refined counted " + std::to_string(kRefinementWeight) + " times)"
                             : std::string()) +
                    ", more than " + std::to_string(kCoverage) + " times " + what + ".",
                kRegionTooLarge);
    }
    for (const PatternDictionary& dictionary : patternDictionaries) {
        if (!PixelBound(ownSegments, page, dictionary.page, dictionary.pageBefore, dictionary.rows, bound,
                        what, onPage))
            continue;
        const std::string patterns = "A pattern dictionary of " + std::to_string(dictionary.patterns) + " patterns";
        if (dictionary.patterns > limits.maxSymbolsPerPage)
            return refuse(patterns + " declares more than the ceiling of " +
                              std::to_string(limits.maxSymbolsPerPage) + ".",
                          kTooManySymbols);
        const std::uint64_t pixels = dictionary.patterns * dictionary.width * dictionary.height;
        if (pixels > bound)
            return refuse(patterns + " of " + std::to_string(dictionary.width) + " x " +
                              std::to_string(dictionary.height) + " pixels (" + std::to_string(pixels) +
                              " pixels together) is larger than " + what + ".",
                          kRegionTooLarge);
        std::uint64_t& decoded = patternPixels[onPage];
        decoded += pixels;
        if (decoded > bound)
            return refuse("The pattern dictionaries of a page hold " + std::to_string(decoded) +
                              " pixels together, more than " + what + ".",
                          kRegionTooLarge);
    }
    return kOk;
}

void Document::Impl::Keep(int page, const Jbig2Image& image, bool needed) {
    const std::size_t stride = (std::size_t(image.width) + 7) / 8;
    const std::size_t size = stride * image.height;
    if (decodedBytes + size > limits.maxMemoryBytes) {
        if (!needed) return;
        decoded.clear();
        decodedBytes = 0;
    }
    Bitmap& bitmap = decoded[page];
    bitmap.bits.resize(size);
    for (std::uint32_t y = 0; y < image.height; ++y)
        std::memcpy(bitmap.bits.data() + y * stride, image.data + std::size_t(y) * image.stride, stride);
    bitmap.width = image.width;
    bitmap.height = image.height;
    decodedBytes += size;
}

Code Document::Impl::Decode(int page) {
    if (decoded.count(page)) return kOk;
    // A page the decoder could not give is not decoded again.
    if (auto it = failed.find(page); it != failed.end()) return it->second;
    if (complete && page >= int(pages.size())) {
        if (messages)
            messages("The file declares " + std::to_string(declaredPages) + " pages but holds page information for " +
                         std::to_string(pages.size()) + ".",
                     kError);
        return kNoSuchPage;
    }
    // The decoder went through the whole file before and did not find this page.
    if (pagesFound >= 0 && page >= pagesFound) return kDecodeFailed;
    // In a walked sequential file a page needs only its own segments and the global ones
    // (segments refer to no other page), so the pages before it are not decoded.
    std::string own;
    const std::string* input = &file;
    std::size_t inputSize = checkedEnd;
    // The symbol dictionaries the decoder reads for the page: the global ones and the page's own
    // in a walked file, all of them otherwise. Their symbols bound the work of the page.
    const bool ownSegments = walked && page < int(pageNumbers.size());
    std::uint64_t symbols = 0;
    for (const Dictionary& dictionary : dictionaries)
        if (!ownSegments || dictionary.page == 0 || dictionary.page == pageNumbers[std::size_t(page)])
            symbols += dictionary.symbols;
    if (symbols > limits.maxSymbolsPerPage) {
        if (messages)
            messages("The page's symbol dictionaries declare " + std::to_string(symbols) +
                         " symbols, more than the ceiling of " + std::to_string(limits.maxSymbolsPerPage) +
                         ".",
                     kError);
        return kTooManySymbols;
    }
    if (Code code = CheckTextRegions(ownSegments, page)) return code;
    if (ownSegments) {
        const std::uint32_t number = pageNumbers[std::size_t(page)];
        own.assign(file, 0, headerBytes);
        for (const Span& span : segments)
            if (span.page == 0 || span.page == number) own.append(file, span.start, span.end - span.start);
        input = &own;
        inputSize = own.size();
    }
    // Every page information the decoder reads and makes a page of: decoding a page alone, each
    // of the page's association (or global), not only the first; going through the file, all of
    // them, since the decoder reads a whole chunk of the file past the page it is asked for.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (ownSegments && pageNumbers[i] != 0 && pageNumbers[i] != pageNumbers[std::size_t(page)]) continue;
        const PageInfo& info = pages[i];
        const std::uint64_t height =
            info.height == kUnknownHeight ? std::max<std::uint64_t>(stripedRows[i], 1) : info.height;
        // Rows beyond the field's largest value (the row an end of stripe names, plus one) count as
        // that value: far over the ceiling either way.
        if (PagePixels(info.width, std::uint32_t(std::min<std::uint64_t>(height, kUnknownHeight))) <=
            limits.maxPagePixels)
            continue;
        if (messages)
            messages("A page of " + std::to_string(info.width) + " x " + std::to_string(height) + " pixels" +
                         (info.width < kLeastRowPixels
                              ? ", each row counted as " + std::to_string(kLeastRowPixels) + " pixels,"
                              : std::string()) +
                         " is larger than the page-pixel ceiling of " + std::to_string(limits.maxPagePixels) +
                         " pixels.",
                     kError);
        return kPageTooLarge;
    }
    // The symbols read to measure them are bounded by the page; a bitmap of them the process
    // cannot have is the memory ceiling reached.
    try {
        if (Code code = CheckSymbols(ownSegments, page)) return code;
    } catch (const std::bad_alloc&) {
        if (messages)
            messages("The symbols of the page could not be measured within the memory at hand.", kError);
        return kOutOfMemory;
    }
    if (Code code = CheckRegions(ownSegments, page)) return code;
    CeilingAllocator allocator(limits.maxMemoryBytes);
    auto report = [](void* data, const char* msg, Jbig2Severity severity, std::uint32_t) {
        auto* self = static_cast<Impl*>(data);
        // A damaged region may make the decoder report once per symbol instance or line:
        // past the first few hundred of a page they are counted, not made into texts.
        if (!self->messages || !msg || ++self->messagesSeen > kMessagesPerPage) return;
        int level = kDebug;
        switch (severity) {
            case JBIG2_SEVERITY_INFO:
                level = kInfo;
                break;
            case JBIG2_SEVERITY_WARNING:
                level = kWarning;
                break;
            case JBIG2_SEVERITY_FATAL:
                level = kError;
                break;
            default:
                break;
        }
        self->messages(msg, level);
    };
    messagesSeen = 0;
    Jbig2Ctx* ctx = jbig2_ctx_new(&allocator.base, Jbig2Options(0), nullptr, report, this);
    if (!ctx) return kOutOfMemory;
    ++s_decoderRuns;
    int seen = 0;
    Code result = kDecodeFailed;
    // Pages leave the decoder as soon as they are complete, so the data after the wanted page
    // is never decoded. Going through the file, the pages before it are kept too.
    // Completing the data at the end marks the decoder's last page complete again even when it
    // came out already: a page image seen before is not taken for the next page.
    std::vector<const Jbig2Image*> taken;
    auto takePages = [&]() {
        while (Jbig2Image* image = jbig2_page_out(ctx)) {
            if (std::find(taken.begin(), taken.end(), image) != taken.end()) {
                jbig2_release_page(ctx, image);
                continue;
            }
            taken.push_back(image);
            const int index = ownSegments ? page : seen++;
            if (index == page || !decoded.count(index)) {
                try {
                    Keep(index, *image, index == page);
                    if (index == page) result = kOk;
                } catch (const std::bad_alloc&) {
                    decoded.erase(index);
                    if (index == page) result = kOutOfMemory;
                }
            }
            jbig2_release_page(ctx, image);
            if (index == page) return true;
        }
        return false;
    };
    bool done = false;
    for (std::size_t at = 0; at < inputSize && !done; at += kChunk) {
        const std::size_t n = std::min(kChunk, inputSize - at);
        if (jbig2_data_in(ctx, reinterpret_cast<const unsigned char*>(input->data()) + at, n) < 0) break;
        done = takePages();
    }
    if (!done) {
        jbig2_complete_page(ctx);
        takePages();
    }
    jbig2_ctx_free(ctx);
    // Through the whole file without the page: another run would find no other page.
    if (!done && !ownSegments) pagesFound = seen;
    if (messages && messagesSeen > kMessagesPerPage)
        messages(std::to_string(messagesSeen - kMessagesPerPage) +
                     " further messages of the page were not reported.",
                 kWarning);
    if (result != kOk && allocator.exhausted) result = kOutOfMemory;
    if (result != kOk) failed[page] = result;
    return result;
}

std::uint64_t DecoderRuns() {
    return s_decoderRuns;
}

Document::Document(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Document::~Document() = default;

Code Document::Start(ReadAt read, MessageSink messages, const Limits& limits,
                     std::unique_ptr<Document>& out) {
    out.reset();
    if (!read) return kBadArgument;
    auto impl = std::make_unique<Impl>();
    impl->messages = std::move(messages);
    impl->limits = limits;
    try {
        std::string& file = impl->file;
        for (;;) {
            if (file.size() >= limits.maxMemoryBytes) return kOutOfMemory;
            const std::size_t old = file.size();
            file.resize(old + kChunk);
            const std::size_t got = read(file.data() + old, long(old), kChunk);
            file.resize(old + std::min(got, kChunk));
            if (got < kChunk) break;
        }
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (impl->file.size() < 9 || std::memcmp(impl->file.data(), kFileId, sizeof kFileId) != 0)
        return kNotJbig2;
    impl->ReadLayout();
    // A page count no file of this size can hold (millions of pages in a few hundred bytes)
    // would make every page after the real ones decode the whole file again.
    if (std::size_t(impl->declaredPages) > impl->file.size() / kLeastPageBytes) {
        if (impl->messages)
            impl->messages("The file declares " + std::to_string(impl->declaredPages) + " pages in " +
                               std::to_string(impl->file.size()) + " bytes.",
                           kError);
        return kBadFile;
    }
    out.reset(new Document(std::move(impl)));
    return kOk;
}

int Document::PageCount() const {
    return std::max(int(m_impl->pages.size()), m_impl->declaredPages);
}

Code Document::SetPage(int page) {
    if (page < 0 || page >= PageCount()) return kNoSuchPage;
    m_impl->current = page;
    return kOk;
}

Code Document::GetProperty(int property, long& value) const {
    Impl& d = *m_impl;
    if (property == kNumberOfPages) {
        value = PageCount();
        return kOk;
    }
    if (property < kPageWidth || property > kPageYResolution) return kUnknownProperty;
    const bool known = d.current < int(d.pages.size());
    PageInfo info = known ? d.pages[std::size_t(d.current)] : PageInfo{};
    // A page without page information, or of a height known only at its end, is decoded.
    if (!known || (property == kPageHeight && info.height == 0xFFFFFFFFu)) {
        if (property == kPageWidth || property == kPageHeight) {
            if (Code code = d.Decode(d.current)) return code;
            const Impl::Bitmap& bitmap = d.decoded[d.current];
            info.width = bitmap.width;
            info.height = bitmap.height;
        }
    }
    switch (property) {
        case kPageWidth:
            value = long(info.width);
            break;
        case kPageHeight:
            value = long(info.height);
            break;
        case kPageXResolution:
            value = long(info.xResolution);
            break;
        default:
            value = long(info.yResolution);
            break;
    }
    return kOk;
}

Code Document::DecompressPage(const LineSink& lines) {
    Impl& d = *m_impl;
    if (Code code = d.Decode(d.current)) return code;
    const Impl::Bitmap& bitmap = d.decoded[d.current];
    const std::size_t stride = (std::size_t(bitmap.width) + 7) / 8;
    if (lines)
        for (std::uint32_t y = 0; y < bitmap.height; ++y)
            lines(bitmap.bits.data() + y * stride, int(y), bitmap.width);
    return kOk;
}

}  // namespace plat::jbig2
