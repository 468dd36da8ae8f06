#include "transcript/text/TranscriptRange.h"

#include <algorithm>

void CTranscriptRange::Set(CTranscriptPoint a, CTranscriptPoint b) {
    m_start = std::min(a, b);
    m_end = std::max(a, b);
}

// Only the line numbers are compared: a range that ends on the same line number of a later
// page still ends "on this line" for the caller, which draws one page at a time.
void CTranscriptRange::GetFirstLineBounds(CTranscriptPoint& lineStart, CTranscriptPoint& start,
                                          CTranscriptPoint& endOnLine, CTranscriptPoint& lineEnd) const {
    lineStart = CTranscriptPoint(m_start.GetPage(), m_start.GetLine(), 0);
    start = m_start;
    lineEnd = CTranscriptPoint(m_start.GetPage(), m_start.GetLine(), CTranscriptPoint::kEndOfLine);
    if (m_end.GetLine() == m_start.GetLine())
        endOnLine = CTranscriptPoint::FromValue(m_end.GetValue() == 0 ? 0 : m_end.GetValue() - 1);
    else
        endOnLine = lineEnd;
}
