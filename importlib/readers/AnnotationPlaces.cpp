/*
 * Rewrites annotation positions in place, walking the list through the data object's own
 * first/next cursor. One pass subtracts the first page's number, the other looks up absolute lines
 * in a map.
 */
#include "importlib/readers/AnnotationPlaces.h"

#include <algorithm>
#include <limits>

#include "devkit/VXLogger.h"
#include "importlib/api/PtfData.h"

namespace {

// Subtracts in 64 bits so that extreme values cannot overflow before the clamp. Page 12 with first
// page 10 gives 2; page 5 gives -5, as negatives are kept.
std::int32_t pageIndex(std::int32_t page, int firstPage) {
    const std::int64_t index = static_cast<std::int64_t>(page) - firstPage;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(index, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Run this once per data set: a second call would subtract firstPage again.
void ShiftTrnAnnotationPages(CPtfData& data, int firstPage) {
    for (_annotationElement* note = data.GetFirstAnnotation(); note != nullptr; note = data.GetNextAnnotation()) {
        note->m_nStartPageIndex = pageIndex(note->m_nStartPageIndex, firstPage);
        note->m_nEndPageIndex = pageIndex(note->m_nEndPageIndex, firstPage);
    }
}

void PlaceTvxAnnotationLines(CPtfData& data, const std::map<std::int32_t, std::int32_t>& lineMap) {
    for (_annotationElement* note = data.GetFirstAnnotation(); note != nullptr; note = data.GetNextAnnotation()) {
        if (const auto at = lineMap.find(note->m_nStartAbsLine); at != lineMap.end()) {
            note->m_nStartLine = at->second & 0xFF;
            note->m_nStartPageIndex = at->second >> 8;
            VXLogPPDebugF("FixupTvxPageNumbers: absoluteStartLine: %d startLine: %d startPage: %d",
                          note->m_nStartAbsLine, note->m_nStartLine, note->m_nStartPageIndex);
        }
        if (const auto at = lineMap.find(note->m_nEndAbsLine); at != lineMap.end()) {
            note->m_nEndLine = at->second & 0xFF;
            note->m_nEndPageIndex = at->second >> 8;
            VXLogPPDebugF("FixupTvxPageNumbers: absoluteendLine: %d endLine: %d endPage: %d",
                          note->m_nEndAbsLine, note->m_nEndLine, note->m_nEndPageIndex);
        }
    }
}
