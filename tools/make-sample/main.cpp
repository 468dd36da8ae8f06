// make-sample: writes the sample deposition transcript, plain and password-protected, into a
// folder. Usage: make-sample <folder> [password]
#include <cstdio>
#include <string>

#include "printstyles/ThemeManager.h"
#include "tools/make-sample/SampleTranscript.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make-sample <folder> [password]\n");
        return 2;
    }
    const std::string folder = argv[1];
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (!themes) return 1;

    sample::SampleOptions plain;
    sample::SampleOptions locked;
    locked.password = argc == 3 ? argv[2] : "sample";
    const std::string plainPath = folder + "/Quenby-Deposition.ptx";
    const std::string lockedPath = folder + "/Quenby-Deposition-Protected.ptx";
    const bool ok = sample::WriteSampleTranscript(plainPath, plain, *themes) &&
                    sample::WriteSampleTranscript(lockedPath, locked, *themes);
    CThemeManager::DestroyThemeMgr(false);
    if (!ok) {
        std::fprintf(stderr, "make-sample: writing the sample transcripts into %s failed\n", folder.c_str());
        return 1;
    }
    std::printf("%s\n%s\n", plainPath.c_str(), lockedPath.c_str());
    return 0;
}
