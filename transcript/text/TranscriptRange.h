#pragma once
#include "transcript/text/TranscriptPoint.h"

// A stretch of transcript text from its start point to its end point; start is never after end.
class CTranscriptRange {
public:
    CTranscriptRange() = default;
    CTranscriptRange(CTranscriptPoint a, CTranscriptPoint b) { Set(a, b); }

    // Stores the two points in order, whichever comes first.
    void Set(CTranscriptPoint a, CTranscriptPoint b);
    CTranscriptPoint GetStart() const { return m_start; }
    CTranscriptPoint GetEnd() const { return m_end; }
    bool Contains(CTranscriptPoint point) const { return m_start <= point && point <= m_end; }

    // The part of the range on its first line, for drawing a selection line by line: the line's
    // start, the range's start, where the range ends on that line and the line's end.
    void GetFirstLineBounds(CTranscriptPoint& lineStart, CTranscriptPoint& start, CTranscriptPoint& endOnLine,
                            CTranscriptPoint& lineEnd) const;

private:
    CTranscriptPoint m_start;
    CTranscriptPoint m_end;
};
