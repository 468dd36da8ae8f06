#pragma once

#include "importlib/wizard/pages/TXMultiSummaryPage.h"

namespace impora {

// The transcript manager's summary page: the inputs were read before it (by the theme or
// properties page), so entering it only saves them.
class CQXMMultiSummaryPage : public CTXMultiSummaryPage {
public:
    explicit CQXMMultiSummaryPage(bool update) : CTXMultiSummaryPage(update) {}

    bool ImportInputs(int type) override;

    int m_nReserved = 0;
};

}  // namespace impora
