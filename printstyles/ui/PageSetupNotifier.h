#pragma once
#include "foundation/events/EventProducer.h"

// The process-wide producer of the page-setup sheets' events: codes 13 (applied) and 22
// (cancelled) in the categories of the setups' kinds.
class CPageSetupNotifier : public CEventProducer {
public:
    static constexpr int kCodeApplied = 13;
    static constexpr int kCodeCancelled = 22;
    static constexpr int kCategories[] = {14100, 14200, 14300, 14400, 14500, 14600, 16000};

    CPageSetupNotifier();
    const char* GetRegistryName() override { return "PageSetupNotifier"; }
};

// Creates the notifier on first use and counts one more user.
CPageSetupNotifier* AcquirePageSetupNotifier();
// Counts one user less; the notifier goes when the count reaches zero (or was zero already).
void ReleasePageSetupNotifier();
// The notifier while it has users, else null.
CPageSetupNotifier* CurrentPageSetupNotifier();
