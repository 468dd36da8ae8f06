#pragma once
#include "transcript/text/TranscriptPoint.h"

// One reference of a word in a word list: the place where the word occurs. Subclasses carry
// what their list needs to cite the reference.
class CWordOffset {
public:
    CWordOffset() = default;
    explicit CWordOffset(CTranscriptPoint point) : m_point(point) {}
    virtual ~CWordOffset() = default;

    CTranscriptPoint m_point;
};
