#pragma once
#include <string>

namespace fuzz {

// While it lives, archive extraction reads limits of its own from a settings key of the fuzz
// runs: 8 MB in all and the inflation ratio checked above 1 MB, so that every package can be
// extracted quickly and small files stating large sizes reach the extraction guard's refusals.
// The settings key in use before is restored at the end.
class ExtractionLimitsScope {
public:
    ExtractionLimitsScope();
    ~ExtractionLimitsScope();
    ExtractionLimitsScope(const ExtractionLimitsScope&) = delete;
    ExtractionLimitsScope& operator=(const ExtractionLimitsScope&) = delete;

private:
    std::string m_previousKey;
};

}  // namespace fuzz
