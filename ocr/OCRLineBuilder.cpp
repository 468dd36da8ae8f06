/*
 * Groups the words and marks of a page into lines and regions by comparing their boxes, then
 * answers selections and writes RTF from the result. Both uses go through GetPageLines, which
 * builds a page when it is not cached. Building moves the document's single cursor, so nothing
 * else may step it meanwhile. A selection is narrowed from regions to lines to elements, while RTF
 * takes a page's elements in order and sends them to one output that remembers failures.
 */
#include "ocr/OCRLineBuilder.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "foundation/text/TextHelpers.h"
#include "platform/fs/File.h"
#include "platform/sys/LastError.h"

#define OCR_BUILDER_LOCATED(text) WithLogLocation((text), "OCRLineBuilder", __LINE__, __PRETTY_FUNCTION__)

namespace {

// Heights and bands in 64 bits: the file's coordinates may be any 32-bit values.
long long heightOf(const OcrRect& box) {
    return static_cast<long long>(box.bottom) - box.top;
}

int clampToInt(long long value) {
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The elements of a line that a selection covers, in left-to-right order.
template <typename Fn>
void forCoveredElements(const COCRLine& line, const OcrRect& selection, Fn fn) {
    const auto elements = line.GetElements();
    if (!elements) return;
    const OcrRect& box = line.GetBox();
    const long long quarter = heightOf(box) / 4;
    // The selection must reach past the line's outer quarters: for a line from 100 to 140 it has
    // to end at 110 or more and start at 130 or less.
    if (!(box.top + quarter <= selection.bottom && box.bottom - quarter >= selection.top)) return;
    auto first = elements->FindAtOrAfter(selection.left);
    if (first == elements->end()) return;
    const auto last = elements->FindAtOrBefore(selection.right);
    if (last == elements->end()) return;
    const auto stop = std::next(last);
    for (; first != elements->end() && first != stop; ++first) fn(**first);
}

}  // namespace

// The order of the tests matters: a left edge that does not step back, and punctuation, are
// accepted on any vertical contact, so only a word that steps back yet still reaches the previous
// one gets to the height test.
bool OcrElementFitsLine(const SOCRObject& element, const COCRLine& line, const SOCRObject& previous) {
    if (!line.HasElements()) return true;
    const OcrRect& e = element.box;
    const OcrRect& l = line.GetBox();
    if (e.bottom < l.top || e.top > l.bottom) return false;
    if (element.type == OCR_ELEMENT_WORD && e.right < previous.box.left) return false;
    if (e.left >= previous.box.left) return true;
    if (element.type == OCR_ELEMENT_PUNCTUATION) return true;
    // For a line from 100 to 140 half is 20: a word from 90 to 118 overlaps by 18 and is refused,
    // one from 90 to 125 by 25 and fits.
    const long long half = heightOf(l) * 50 / 100;
    long long overlap = 0;
    if (e.bottom < l.bottom) {
        overlap = static_cast<long long>(e.bottom) - l.top;
    } else {
        if (e.top <= l.top) return true;
        overlap = static_cast<long long>(l.bottom) - e.top;
    }
    return overlap >= half;
}

bool OcrLineFitsRegion(const COCRLine& line, const COCRLineRegion& region) {
    const auto last = region.GetLastLine();
    if (!last) return true;
    const long long c = (heightOf(last->GetBox()) + heightOf(line.GetBox())) / 2;
    const OcrRect& r = region.GetBox();
    const OcrRect band{r.left, clampToInt(r.bottom - c * 50 / 100), r.right,
                       clampToInt(r.bottom + c * 150 / 100)};
    OcrRect common;
    return IntersectOcrRect(common, line.GetBox(), band);
}

COCRLineBuilder::COCRLineBuilder(std::shared_ptr<COCRData> document, int cacheLimit)
    : m_pDocument(std::move(document)), m_nCacheLimit(std::max(1, cacheLimit)) {}

std::shared_ptr<OcrRegionList> COCRLineBuilder::GetPageLines(std::uint16_t pageIndex) {
    const auto found = m_cache.find(pageIndex);
    if (found != m_cache.end()) return found->second;
    // The entry dropped is whichever stands first, not the one unused longest; a caller still
    // holding its list keeps it alive.
    while (!m_cache.empty() && static_cast<int>(m_cache.size()) >= m_nCacheLimit)
        m_cache.erase(m_cache.begin());
    auto regions = std::make_shared<OcrRegionList>();
    // A position past the last page gets an empty list that is cached too, so the document must be
    // read before its pages are asked for.
    m_cache[pageIndex] = regions;
    BuildPage(pageIndex, *regions);
    return regions;
}

void COCRLineBuilder::BuildPage(std::uint16_t pageIndex, OcrRegionList& regions) {
    regions.clear();
    if (!m_pDocument) return;
    m_pDocument->SelectPage(pageIndex);
    if (pageIndex >= m_pDocument->GetPageCount()) return;
    auto region = std::make_shared<COCRLineRegion>();
    regions.push_back(region);
    auto line = std::make_shared<COCRLine>();
    SOCRObject previous;
    SOCRObject element;
    while (m_pDocument->GetNextWord(element)) {
        if (!OcrElementFitsLine(element, *line, previous)) {
            if (!OcrLineFitsRegion(*line, *region)) {
                region = std::make_shared<COCRLineRegion>();
                regions.push_back(region);
            }
            region->AddLine(line);
            line = std::make_shared<COCRLine>();
            previous = SOCRObject();
        }
        // Left edges within a line stay strictly increasing.
        if (!previous.box.IsEmpty() && element.box.left <= previous.box.left)
            element.box.left = previous.box.left + 1;
        line->AddElement(element);
        // Taken after the shift, so shifts add up: lefts of 300, 280 and 290 on one line become
        // 300, 301 and 302 when the boxes reach that far right.
        previous = element;
    }
    // No further element comes to close the last line. A page without words still has one region,
    // whose line container is null, so users of the list check for that.
    if (line->HasElements()) region->AddLine(line);
}

bool COCRLineBuilder::FindSelectedRegions(int pageIndex, const OcrRect& selection, OcrRegionList& selected) {
    const auto regions = GetPageLines(static_cast<std::uint16_t>(pageIndex));
    if (regions->empty()) return false;
    OcrRect normal = selection;
    if (normal.left > normal.right) std::swap(normal.left, normal.right);
    if (normal.top > normal.bottom) std::swap(normal.top, normal.bottom);
    for (const auto& region : *regions) {
        OcrRect common;
        const auto lines = region->GetLines();
        if (!lines || !IntersectOcrRect(common, region->GetBox(), normal)) continue;
        auto it = lines->FindAtOrBefore(normal.top);
        if (it == lines->end()) it = lines->FindAtOrAfter(normal.top);
        for (; it != lines->end(); ++it) {
            if ((*it)->GetBox().top > normal.bottom) break;
            // The region's box also covers gaps, such as the space beside a short line, so one of
            // its lines must itself meet the selection.
            if (IntersectOcrRect(common, (*it)->GetBox(), normal)) {
                selected.push_back(region);
                break;
            }
        }
    }
    return !selected.empty();
}

std::shared_ptr<CRangeContainer<COCRLine>> COCRLineBuilder::GetSelectionLines(int pageIndex,
                                                                              OcrRect& selection,
                                                                              bool /*unused*/) {
    // Corners swap as pairs to keep each point whole: a drag from (200, 300) up to (400, 100)
    // becomes left 400, top 100, right 200, bottom 300, in the caller's rectangle too.
    if (selection.bottom < selection.top) {
        std::swap(selection.top, selection.bottom);
        std::swap(selection.left, selection.right);
    }
    OcrRegionList selected;
    if (!FindSelectedRegions(pageIndex, selection, selected)) {
        VXLogPPDebug(OCR_BUILDER_LOCATED("No region for points found.").c_str());
        return {};
    }
    auto result = std::make_shared<CRangeContainer<COCRLine>>();
    for (const auto& region : selected) {
        const auto lines = region->GetLinesInSelection(selection);
        if (!lines) continue;
        // Within a single line only left-to-right order counts. GetLinesInSelection reads just top
        // and bottom, so the swap does not change what later regions give.
        if (lines->Count() == 1 && selection.right < selection.left)
            std::swap(selection.left, selection.right);
        for (const auto& line : *lines) result->Insert(line);
    }
    VXLogPPDebug(
        OCR_BUILDER_LOCATED("Found " + std::to_string(result->Count()) + " lines in selection").c_str());
    return result;
}

std::string COCRLineBuilder::GetSelectionText(int pageIndex, OcrRect selection) {
    // Words are appended behind this mark, which is returned alone when no region matches.
    std::string text = "[Image]";
    const auto lines = GetSelectionLines(pageIndex, selection);
    if (!lines) return text;
    for (const auto& line : *lines)
        forCoveredElements(*line, selection,
                           [&](const COCRObjectWithXRange& element) { element.AppendText(text); });
    return text;
}

namespace {

constexpr char kRtfHead[] = "{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1033\\deflangfe1033 ";
// Pages are taken by their position in the file, whatever their PageNum values; a page's
// position is 16 bits wide.
constexpr std::size_t kRtfPages = 65536;

}  // namespace

// The RTF file being written: made when its first page comes, so that a document without pages
// leaves no file.
class COCRLineBuilder::RtfOutput {
public:
    explicit RtfOutput(const std::string& path) : m_path(path) {}

    bool Put(const std::string& text) {
        if (!m_open) {
            const int error = m_file.open(m_path, plat::fs::Access::ReadWrite, plat::fs::Share::Read,
                                          plat::fs::Disposition::CreateAlways);
            if (error != 0) {
                VXLogPPError(OCR_BUILDER_LOCATED("File Open failed (" + m_path + "): " +
                                                 CLogWin32Error(plat::sys::errorFromErrno(error)).ToString())
                                 .c_str());
                m_written = false;
                return false;
            }
            m_open = true;
            Write(kRtfHead);
        }
        Write(text);
        return m_written;
    }
    // True when the file was made and everything reached it.
    bool Finish() {
        if (!m_open) return false;
        Write("}");
        // The closing brace may fail to be written as well, so m_written is read after it; a
        // failing close also counts.
        return m_file.close() == 0 && m_written;
    }

private:
    void Write(const std::string& text) {
        std::size_t done = 0;
        // A short write counts as a failure, and the flag is never set back, so one lost part
        // fails the whole file.
        if (m_file.write(text.data(), text.size(), done) != 0 || done != text.size()) m_written = false;
    }

    std::string m_path;
    plat::fs::File m_file;
    bool m_open = false;
    bool m_written = true;
};

bool COCRLineBuilder::PutPageRtf(std::size_t index, RtfOutput& output) {
    std::string text;
    for (const auto& region : *GetPageLines(static_cast<std::uint16_t>(index))) {
        const auto lines = region->GetLines();
        if (!lines) continue;
        for (const auto& line : *lines) {
            const auto elements = line->GetElements();
            if (!elements) continue;
            for (const auto& element : *elements) element->AppendText(text);
        }
    }
    // GetNextWord passed over the line breaks, so the page's lines run on as one text and this is
    // the only break added.
    text += "\r\n";
    std::string escaped;
    EscapeRtfText(escaped, text, false);
    return output.Put(escaped);
}

bool COCRLineBuilder::CreateRtfFile(const std::string& path) {
    if (!m_pDocument || m_pDocument->GetPageCount() == 0) return false;
    RtfOutput output(path);
    // Without the cap, position 65536 would wrap to 0 in PutPageRtf and write the first page
    // again.
    const std::size_t pageCount = std::min<std::size_t>(m_pDocument->GetPageCount(), kRtfPages);
    for (std::size_t index = 0; index < pageCount; ++index)
        if (!PutPageRtf(index, output)) break;
    return output.Finish();
}

bool COCRLineBuilder::CreateRtfFileWhileReading(const std::string& path) {
    if (!m_pDocument) return false;
    RtfOutput output(path);
    // The page is already listed when the callback runs and loses its elements afterwards, so its
    // lines must be built inside. Pages written before a failed read stay in the file, and Finish
    // alone decides the result.
    m_pDocument->ReadPageByPage([&](std::size_t index) {
        const bool goOn = index < kRtfPages && PutPageRtf(index, output);
        // The page's lines go with its elements.
        m_cache.clear();
        return goOn;
    });
    return output.Finish();
}
