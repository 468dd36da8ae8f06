/*
 * Builds a JBIG2 file in memory from packed one-bit rows, coding each page as one lossless generic
 * region. StartPage opens a zeroed bitmap and writes the page's information segment, AddLine
 * copies rows into it from the top, and EndPage codes the bitmap and closes the page. Finish puts
 * the file header before the gathered segments and starts afresh. The calls must come in that
 * order, since the shared state refuses a second open page, rows outside a page and finishing with
 * a page open.
 */
#include <cstring>

#include "platform/jbig2/Jbig2.h"
#include "platform/jbig2/MqCoder.h"

namespace plat::jbig2 {
namespace {

// Writes the most significant byte first whatever the host's byte order, so 0x0102 becomes 00 00
// 01 02.
void putU32(std::string& out, std::uint32_t value) {
    out.push_back(char(value >> 24));
    out.push_back(char(value >> 16));
    out.push_back(char(value >> 8));
    out.push_back(char(value));
}

enum SegmentType : std::uint8_t {
    kImmediateLosslessGenericRegion = 39,
    kPageInformation = 48,
    kEndOfPage = 49,
    kEndOfFile = 51,
};

}  // namespace

struct Encoder::Impl {
    std::string segments;
    std::uint32_t nextSegment = 0;
    // Counts the pages started and doubles as the one-based number of the current page in its
    // segments.
    std::uint32_t pages = 0;
    bool inPage = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t linesGiven = 0;
    std::vector<std::uint8_t> pixels;

    // The length goes ahead of the data, so callers build the whole body first. Segment numbers
    // rise from 0 across all pages.
    void Segment(std::uint8_t type, std::uint32_t page, const std::string& data) {
        putU32(segments, nextSegment++);
        segments.push_back(char(type));  // page association in one byte
        segments.push_back(0);           // no referred-to segments
        segments.push_back(char(page));
        putU32(segments, std::uint32_t(data.size()));
        segments += data;
    }
};

Encoder::Encoder() : m_impl(std::make_unique<Impl>()) {}
Encoder::~Encoder() = default;

Code Encoder::StartPage(std::uint32_t width, std::uint32_t height, std::uint32_t xResolution,
                        std::uint32_t yResolution) {
    Impl& d = *m_impl;
    if (d.inPage) return kBadState;
    if (width < 1 || height < 1 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return kBadArgument;
    // The page association is written in one byte.
    if (d.pages >= 255) return kBadState;
    // Rows are padded to whole bytes, so 10 pixels take (10 + 7) / 8 = 2. The 64-bit product keeps
    // large dimensions from wrapping before the size check.
    const std::uint64_t bytes = (std::uint64_t(width) + 7) / 8 * height;
    if (bytes > (std::uint64_t(1) << 32)) return kPageTooLarge;
    try {
        d.pixels.assign(std::size_t(bytes), 0);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    // The state changes only once the bitmap is allocated, so running out of memory opens no page
    // and uses up no page number.
    d.inPage = true;
    d.width = width;
    d.height = height;
    d.linesGiven = 0;
    ++d.pages;
    std::string info;
    putU32(info, width);
    putU32(info, height);
    putU32(info, xResolution);
    putU32(info, yResolution);
    info.push_back(0x01);  // eventually lossless, default pixel 0, combination OR
    info.push_back(0);     // not striped
    info.push_back(0);
    d.Segment(kPageInformation, d.pages, info);
    return kOk;
}

Code Encoder::AddLine(const std::uint8_t* packed) {
    Impl& d = *m_impl;
    if (!packed) return kBadArgument;
    if (!d.inPage || d.linesGiven >= d.height) return kBadState;
    // For a width of 10 the stride is 2 and the mask below is 0xC0, which keeps the last byte's
    // top two pixels.
    const std::size_t stride = (std::size_t(d.width) + 7) / 8;
    std::uint8_t* row = d.pixels.data() + std::size_t(d.linesGiven) * stride;
    std::memcpy(row, packed, stride);
    // Bits past the width must not reach the coder's contexts.
    if (d.width % 8) row[stride - 1] &= std::uint8_t(0xFF << (8 - d.width % 8));
    ++d.linesGiven;
    return kOk;
}

// Rows that were not given stay 0. If coding runs out of memory, the page stays open with its
// pixels kept and no segment added.
Code Encoder::EndPage() {
    Impl& d = *m_impl;
    if (!d.inPage) return kBadState;
    std::string region;
    putU32(region, d.width);
    putU32(region, d.height);
    putU32(region, 0);    // x
    putU32(region, 0);    // y
    region.push_back(0);  // combination OR
    region.push_back(0);  // arithmetic coding, template 0, no typical prediction
    // Four adaptive pixel positions as signed x, y bytes: (3, -1), (-3, -1), (2, -2) and (-2, -2).
    for (int at : {3, -1, -3, -1, 2, -2, -2, -2}) region.push_back(char(at));
    try {
        MqEncoder coder(kGenericRegionContexts);
        EncodeGenericRegion(coder, d.pixels.data(), d.width, d.height);
        region += coder.Flush();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    d.Segment(kImmediateLosslessGenericRegion, d.pages, region);
    d.Segment(kEndOfPage, d.pages, {});
    d.pixels.clear();
    d.pixels.shrink_to_fit();
    d.inPage = false;
    return kOk;
}

Code Encoder::Finish(std::string& file) {
    Impl& d = *m_impl;
    if (d.inPage) return kBadState;
    file.assign(reinterpret_cast<const char*>(kFileId), sizeof kFileId);
    file.push_back(0x01);  // sequential organisation, page count known
    putU32(file, d.pages);
    // Page 0 marks a segment that belongs to no page.
    d.Segment(kEndOfFile, 0, {});
    file += d.segments;
    // A new state restarts page and segment numbers, so the next file inherits nothing.
    m_impl = std::make_unique<Impl>();
    return kOk;
}

}  // namespace plat::jbig2
