// Compiled into the shared library only: what the library sets up when it is loaded.
#include "foundation/settings/KvoSettings.h"

namespace {

// The library's settings live under its own product key, whatever its host's are.
__attribute__((constructor)) void startWizardLibrary() {
    SetKvoSettingsKey("SOFTWARE\\Tessaly\\Orvik Tessaly");
}

}  // namespace
