#pragma once
#include <string>

// Shared modules of this project that a program loads only when it needs them (so that the
// libraries they pull in cost nothing at start-up).
namespace plat::sys {

// Opens the module file `fileName` (e.g. "libtessaly_clipcut.so") and returns its handle, or
// null with `error` naming the places tried and the loader's reason. The module is looked for
// beside the running program (its real location) and, for a program that runs from the build
// tree, in the build tree's "lib" folder (see buildTreePath).
// The caller keeps the handle for the life of the process: modules are never unloaded.
void* openOwnModule(const std::string& fileName, std::string& error);

// The address of `name` in a module opened with dlopen (ours or a system library), or null with
// `error` giving the loader's reason.
void* moduleSymbol(void* module, const char* name, std::string& error);

// Tests: look for modules only in `folder` (empty: the usual places again).
void setOwnModuleFolderForTesting(const std::string& folder);

}  // namespace plat::sys
