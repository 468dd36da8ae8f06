/*
 * Builds the transparent form of a signature picture from DIB memory or from a device bitmap.
 * GetTransparentImage picks the reader by storage form, makes an opaque ARGB copy and passes it
 * through ApplyKnockout, which stores the filtered picture in m_pImage. For DIB memory
 * FlipImageIfNeeded then turns that stored picture over, so it has to come after the knockout.
 * Later calls return m_pImage as it stands.
 */
#include "images/engine/SignatureImage.h"

#include <algorithm>

#include "images/engine/EngineLog.h"
#include "images/engine/filters/ArgbBitmap.h"
#include "images/engine/filters/ImgFilter.h"
#include "images/engine/filters/ImgFilterEngine.h"

namespace TzImage {
namespace {

constexpr const char* kSource = "ScxSignatureImage";

// Packs the channels under a full alpha: 0x12, 0x34, 0x56 gives 0xFF123456.
std::uint32_t argb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return 0xFF000000u | (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | blue;
}

// One stored row of a DIB as opaque pixels. 1-, 4- and 8-bit pixels go through the colour
// table (an index past it is black), 16-bit ones are 5-5-5.
void readRow(const std::uint8_t* row, int width, int bits, const std::uint8_t* table, std::uint32_t colors,
             std::uint32_t* out) {
    for (int x = 0; x < width; ++x) {
        switch (bits) {
            case 1:
            case 4:
            case 8: {
                const int perByte = 8 / bits;
                const std::uint8_t byte = row[x / perByte];
                // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 reads byte 1 with
                // shift 5; at 4 bits, x = 0 has shift 4 and x = 1 has shift 0.
                const int shift = 8 - bits * (x % perByte + 1);
                const std::uint32_t index = (byte >> shift) & ((1u << bits) - 1);
                // Table entries are four bytes in the order blue, green, red, unused. The entry is
                // read only when the index is below colors, since a table may be shorter than the
                // depth allows.
                const std::uint8_t* c = table + 4 * index;
                out[x] = index < colors ? argb(c[2], c[1], c[0]) : 0xFF000000u;
                break;
            }
            case 16: {
                // Low byte first; the top bit of the value is ignored.
                const unsigned value = row[2 * x] | (unsigned(row[2 * x + 1]) << 8);
                // Repeats the top bits in the low ones so that the full range is reached: 31
                // becomes 255, 16 becomes 132 and 0 stays 0.
                auto widen = [](unsigned five) { return std::uint8_t((five << 3) | (five >> 2)); };
                out[x] = argb(widen((value >> 10) & 31), widen((value >> 5) & 31), widen(value & 31));
                break;
            }
            case 24:
                out[x] = argb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            default:
                out[x] = argb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
                break;  // 32: the fourth byte unused
        }
    }
}

}  // namespace

CSignatureImage::CSignatureImage(HDIB dib, float knockoutLow, float knockoutHigh)
    : m_nStorageForm(kDibMemory),
      m_hDib(std::move(dib)),
      m_fKnockoutLow(knockoutLow),
      m_fKnockoutHigh(knockoutHigh) {}

CSignatureImage::CSignatureImage(const DibCanvas& bitmap, float knockoutLow, float knockoutHigh)
    : m_nStorageForm(kDeviceBitmap),
      m_bitmap(bitmap),
      m_fKnockoutLow(knockoutLow),
      m_fKnockoutHigh(knockoutHigh) {}

CSignatureImage::~CSignatureImage() = default;

// The DIB's rows in the order stored. Only what the header promises is read: a depth other than
// 1, 4, 8, 16, 24 or 32, a compressed DIB and a block shorter than its rows are refused.
std::shared_ptr<ArgbBitmap> CSignatureImage::ReadDib() const {
    // The size has to be checked before the header is parsed from the block.
    if (!m_hDib || m_hDib->size() < DibInfoHeader::kBytes) return nullptr;
    const DibInfoHeader header = DibInfoHeader::FromBytes(m_hDib->data());
    const int bits = header.bitCount;
    if (header.size < DibInfoHeader::kBytes || header.compression != kDibRgb) return nullptr;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
    // Widened before negating, because the lowest 32-bit height has no positive counterpart. It
    // becomes 2147483648 here and the next check refuses it.
    const std::int64_t height = header.height < 0 ? -std::int64_t(header.height) : header.height;
    if (header.width < 1 || height < 1 || height > 0x7FFFFFFF) return nullptr;
    const std::uint64_t stride = DibRowBytes(header.width, bits);
    // The count is capped at what the depth can index, for example 16 at 4 bits. Deeper formats do
    // not use the table and get 0.
    const std::uint32_t colors = bits <= 8 ? std::min<std::uint32_t>(CountDIBColors(header), 1u << bits) : 0;
    // The table follows the header at the size the header itself states, which may exceed the
    // minimum.
    const std::uint64_t tableAt = header.size;
    const std::uint64_t bitsAt = std::uint64_t(header.size) + GetDIBPaletteSize(header);
    // The pixel offset is tested before it is subtracted; otherwise the unsigned difference would
    // wrap and let a short block through.
    if (tableAt + 4ull * colors > m_hDib->size() || bitsAt > m_hDib->size() ||
        stride * std::uint64_t(height) > m_hDib->size() - bitsAt)
        return nullptr;
    auto image = ArgbBitmap::Create(header.width, int(height));
    if (!image) return nullptr;
    const std::uint8_t* table = m_hDib->data() + tableAt;
    const std::uint8_t* rows = m_hDib->data() + bitsAt;
    for (int y = 0; y < image->Height(); ++y)
        readRow(rows + stride * std::uint64_t(y), image->Width(), bits, table, colors, image->Row(y));
    return image;
}

std::shared_ptr<const ArgbBitmap> CSignatureImage::GetTransparentImage() {
    if (m_pImage) return m_pImage;
    if (m_nStorageForm == kDibMemory && m_hDib) {
        if (auto stored = ReadDib()) {
            ApplyKnockout(stored);
            // Works on m_pImage, which ApplyKnockout has just set. Before that call there would be
            // nothing to flip.
            FlipImageIfNeeded();
        } else {
            log::at(2, kSource, __LINE__, __func__, "Failed to create signature bitmap");
        }
    } else if (m_nStorageForm == kDeviceBitmap && m_bitmap.width > 0 && m_bitmap.height > 0) {
        auto image = ArgbBitmap::Create(m_bitmap.width, m_bitmap.height);
        if (image) {
            for (int y = 0; y < m_bitmap.height; ++y)
                for (int x = 0; x < m_bitmap.width; ++x)
                    image->SetPixel(x, y, 0xFF000000u | m_bitmap.pixel(x, y));
            // No flip follows, as pixels were copied by their own coordinates.
            ApplyKnockout(image);
        } else {
            log::at(2, kSource, __LINE__, __func__, "Failed to create signature bitmap");
        }
    } else {
        log::atF(3, kSource, __LINE__, __func__,
                 "CScxSignatureImage::GetTransparentImage: incorrect image format: %d", m_nStorageForm);
    }
    return m_pImage;
}

// Keeps no record of having run, so a second call on the same bottom-up picture would turn it
// upside down again. GetTransparentImage calls it once per build.
void CSignatureImage::FlipImageIfNeeded() {
    if (!m_pImage || m_nStorageForm != kDibMemory) return;
    // A DIB with a negative height is stored top row first already.
    if (m_hDib && m_hDib->size() >= DibInfoHeader::kBytes &&
        DibInfoHeader::FromBytes(m_hDib->data()).height < 0)
        return;
    log::at(0, kSource, __LINE__, __func__, "Flipping signature image vertically");
    // Swaps rows from both ends towards the middle. With 5 rows, 0 and 4 then 1 and 3 change
    // places and row 2 stays.
    for (int top = 0, bottom = m_pImage->Height() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(m_pImage->Row(top), m_pImage->Row(top) + m_pImage->Width(), m_pImage->Row(bottom));
}

// Replaces the cached picture with the filter's result. If that is empty, the next
// GetTransparentImage builds everything again.
void CSignatureImage::ApplyKnockout(std::shared_ptr<const ArgbBitmap> bitmap) {
    auto filter = std::make_shared<CKnockoutImgFilter>(m_fKnockoutLow, m_fKnockoutHigh);
    filter->SetName("");
    m_pImage = CImgFilterEngine::Filter(std::move(bitmap), filter, nullptr);
}

}  // namespace TzImage
