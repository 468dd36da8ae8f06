/*
 * Wraps dlopen and dlsym so that a failure ends in a message box and a thrown int, and callers
 * receive only non-null results.
 */
#include "shell/kit/LoadHelpers.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/ui/dialogs/MessageBox.h"

namespace {

[[noreturn]] void failWith(const char* format, const char* subject) {
    // Read before anything else, because dlerror hands out the latest error once and then clears
    // it.
    const char* reason = dlerror();
    char text[1024];
    std::snprintf(text, sizeof text, format, subject, reason != nullptr ? reason : "");
    plat::ui::messageBox(text, {}, plat::msgbox::MB_OK);
    throw 0;
}

}  // namespace

void* LoadLibraryOrThrow(const char* path) {
    // RTLD_NOW resolves undefined symbols here, so a missing one fails the load and not a later
    // call.
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) failWith("Failed to load %s\n%s", path);
    return module;
}

void* GetProcAddressOrThrow(void* module, const char* name) {
    // Clears an older error, so the reason shown belongs to this lookup.
    dlerror();
    void* address = dlsym(module, name);
    if (address == nullptr) failWith("Failed to import DLL function %s\n%s", name);
    return address;
}
