/*
 * Shares one event producer among the page-setup sheets through a plain pointer and a user count,
 * so each acquire needs exactly one release.
 */
#include "printstyles/ui/PageSetupNotifier.h"

namespace {
CPageSetupNotifier* g_notifier = nullptr;
int g_users = 0;
}  // namespace

CPageSetupNotifier::CPageSetupNotifier() {
    // Seven categories with two codes each make fourteen registrations.
    for (int category : kCategories) {
        RegisterProducer(category, kCodeApplied);
        RegisterProducer(category, kCodeCancelled);
    }
}

CPageSetupNotifier* AcquirePageSetupNotifier() {
    if (g_notifier == nullptr) g_notifier = new CPageSetupNotifier;
    ++g_users;
    return g_notifier;
}

void ReleasePageSetupNotifier() {
    if (g_users > 0) --g_users;
    if (g_users == 0) {
        delete g_notifier;
        g_notifier = nullptr;
    }
}

CPageSetupNotifier* CurrentPageSetupNotifier() {
    return g_notifier;
}
