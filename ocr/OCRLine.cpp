/*
 * Grows the box of a line or region with each addition, making its container on the first, and
 * picks the lines that a selection spans by its top and bottom alone.
 */
#include "ocr/OCRLine.h"

#include <iterator>

void COCRLine::AddElement(const SOCRObject& element) {
    if (!m_pElements) m_pElements = std::make_shared<CRangeContainer<COCRObjectWithXRange>>();
    // The first box is copied as it stands, because a union would turn an empty one into zeros and
    // lose its position.
    m_box = m_pElements->Count() > 0 ? UnionOcrRect(m_box, element.box) : element.box;
    m_pElements->Insert(std::make_shared<COCRObjectWithXRange>(element));
}

void COCRLineRegion::AddLine(const std::shared_ptr<COCRLine>& line) {
    if (!m_pLines) m_pLines = std::make_shared<CRangeContainer<COCRLine>>();
    m_box = m_pLines->Count() > 0 ? UnionOcrRect(m_box, line->GetBox()) : line->GetBox();
    m_pLines->Insert(line);
}

std::shared_ptr<COCRLine> COCRLineRegion::GetLastLine() const {
    if (!m_pLines || m_pLines->Count() == 0) return {};
    return *std::prev(m_pLines->end());
}

std::shared_ptr<CRangeContainer<COCRLine>> COCRLineRegion::GetLinesInSelection(
    const OcrRect& selection) const {
    if (!m_pLines || m_pLines->Count() == 0) return {};
    const auto first = m_pLines->FindAtOrAfter(selection.top);
    if (first == m_pLines->end()) return {};
    const auto last = m_pLines->FindAtOrBefore(selection.bottom);
    if (last == m_pLines->end()) return {};
    auto result = std::make_shared<CRangeContainer<COCRLine>>();
    const auto stop = std::next(last);
    if (stop == first) {
        // The selection lies between two neighbouring lines: both are taken.
        result->Insert(*last);
        result->Insert(*first);
        return result;
    }
    // The walk only goes forward, so it starts at whichever iterator lies farther from the end:
    // with five lines, first at 3 and stop at 2, the distances are 2 and 3.
    const auto fromFirst = std::distance(first, m_pLines->end());
    const auto fromStop = std::distance(stop, m_pLines->end());
    auto from = fromStop > fromFirst ? stop : first;
    const auto to = fromStop > fromFirst ? first : stop;
    for (; from != to; ++from) result->Insert(*from);
    return result;
}
