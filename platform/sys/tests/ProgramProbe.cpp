// Prints what a program knows of its own place, one a line: its file, its folder, the file that
// holds one of its functions, and the build tree's module folder.
#include <cstdio>

#include "platform/sys/BuildTree.h"
#include "platform/sys/KnownFolders.h"

namespace {
void here() {}
}  // namespace

int main() {
    std::printf("%s\n%s\n%s\n%s\n", plat::sys::modulePath().c_str(),
                plat::sys::knownFolder(plat::sys::KnownFolder::ProgramFolder).c_str(),
                plat::sys::modulePath(reinterpret_cast<const void*>(&here)).c_str(),
                plat::sys::buildTreePath("lib").c_str());
    return 0;
}
