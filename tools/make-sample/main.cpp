// make-sample: writes the three sample depositions into a folder: the plaintiff's and the
// dispatcher's plain, the expert's protected with the password (default "sample").
// Usage: make-sample <folder> [password]
//
// Beside each "<name>.ptx" it writes "<name>.links", which bundle-pack reads: tab-separated
// lines "Title", "Kind" and, for each line that mentions an exhibit,
// "Link <exhibit name> <page index> <first line> <last line>" (the page's position in the
// transcript from 0, as the bundle's link file stores it; lines as numbered in the margin).
// The deposition that was recorded on video gets its video file and "<name>.video" beside it
// (see SampleVideo.h), where libav's encoders are installed.
#include <cstdio>
#include <fstream>
#include <string>

#include "printstyles/ThemeManager.h"
#include "tools/make-sample/SampleTranscript.h"
#ifdef TESSALY_SAMPLE_VIDEO
#include "tools/make-sample/SampleVideo.h"
#endif

namespace {

constexpr int kProtectedDeposition = 2;

bool writeLinkFile(const std::string& path, const sample::SampleDeposition& deposition) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "Title\t" << deposition.title << "\nKind\t" << deposition.kind << "\n";
    for (const sample::SampleLink& link : deposition.links)
        out << "Link\t" << link.exhibit << '\t' << link.pageIndex << '\t' << link.firstLine << '\t'
            << link.lastLine << "\n";
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make-sample <folder> [password]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string password = argc == 3 ? argv[2] : "sample";
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (!themes) return 1;

    bool ok = true;
    std::string written;
    for (int i = 0; ok && i < sample::kDepositionCount; ++i) {
        const sample::SampleDeposition deposition = sample::DescribeDeposition(i);
        sample::SampleOptions options;
        options.deposition = i;
        if (i == kProtectedDeposition) options.password = password;
        const std::string base = folder + "/" + deposition.fileStem;
        ok = sample::WriteSampleTranscript(base + ".ptx", options, *themes) &&
             writeLinkFile(base + ".links", deposition);
#ifdef TESSALY_SAMPLE_VIDEO
        std::string error;
        if (ok && !sample::WriteSampleVideoFiles(i, folder, base, error)) {
            std::fprintf(stderr, "make-sample: the sample video: %s\n", error.c_str());
            ok = false;
        }
#endif
        written += base + ".ptx\n";
    }
    CThemeManager::DestroyThemeMgr(false);
    if (!ok) {
        std::fprintf(stderr, "make-sample: writing the sample transcripts into %s failed\n", folder.c_str());
        return 1;
    }
    std::fputs(written.c_str(), stdout);
    return 0;
}
