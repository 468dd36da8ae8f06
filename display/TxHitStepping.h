#pragma once
#include <string>
#include <vector>

#include "transcript/text/TranscriptPoint.h"
#include "transcript/text/TranscriptRange.h"

// Stepping through the hits of a search in a transcript view. The hits are the location points
// of the search's rows in order; null stands for no search. Hits inside the visible range are
// skipped, so that a step always moves the view.

// The first index after `current` whose hit lies outside `visible`; -1 without hits, when the
// current hit is the last, or when there is none.
int NextHitIndex(const std::vector<CTranscriptPoint>* hits, int current, const CTranscriptRange& visible);
// The first index before `current`, going down, whose hit lies outside `visible`; -1 without
// hits, when `current` is 0 or less, or when there is none.
int PrevHitIndex(const std::vector<CTranscriptPoint>* hits, int current, const CTranscriptRange& visible);

// Draws the hits of a search in the transcript window. A hit is the stretch of text shaded;
// one whose start is the zero point stands for the word that begins at its end point.
class ITxHitPainter {
public:
    virtual ~ITxHitPainter() = default;
    virtual void Clear() = 0;
    virtual void SetHits(const std::vector<CTranscriptRange>& hits, const std::string& searchText) = 0;
};

// Clears the painter and hands it every hit with the search text; nothing without a painter.
void ApplySearchHits(ITxHitPainter* painter, const std::vector<CTranscriptRange>* hits,
                     const std::string& searchText);
