#include "display/tabs/ContentDisplayRequest.h"

// Only the transcript window keeps ranges and points of hits, and only some windows hilite
// image or text hits: the others accept ranges and refuse the rest.
bool IBaseContentDisplayRequest::SetHitRanges(const std::vector<CTranscriptRange>&) {
    return true;
}

bool IBaseContentDisplayRequest::AddHitPoints(const std::vector<CTranscriptPoint>&, const std::string&) {
    return false;
}

bool IBaseContentDisplayRequest::GetHitPoints(std::vector<CTranscriptPoint>&) {
    return false;
}

bool IBaseContentDisplayRequest::HiliteImageHits(const std::vector<SImageHitRecord>&, const std::string&) {
    return false;
}

bool IBaseContentDisplayRequest::HiliteTextHits(const std::vector<int>&, const std::string&) {
    return false;
}
