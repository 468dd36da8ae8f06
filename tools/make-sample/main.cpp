// make-sample: writes the three sample depositions into a folder: the plaintiff's and the
// dispatcher's plain, the expert's protected with the password (default "sample").
// Usage: make-sample <folder> [password]
//
// Beside each "<name>.ptx" it writes "<name>.links", which bundle-pack reads: tab-separated
// lines "Title", "Kind", "Date" (when the deposition was taken, "YYYY-MM-DD HH:MM") and, for
// each line that mentions an exhibit,
// "Link <exhibit name> <page index> <first line> <last line>" (the page's position in the
// transcript from 0, as the bundle's link file stores it; lines as numbered in the margin).
// The deposition that was recorded on video gets its video file and "<name>.video" beside it
// (see SampleVideo.h), where libav's encoders are installed.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d", deposition.year, deposition.month,
                  deposition.day, deposition.hour, deposition.minute);
    out << "Title\t" << deposition.title << "\nKind\t" << deposition.kind << "\nDate\t" << date << "\n";
    for (const sample::SampleLink& link : deposition.links)
        out << "Link\t" << link.exhibit << '\t' << link.pageIndex << '\t' << link.firstLine << '\t'
            << link.lastLine << "\n";
    out.close();
    return static_cast<bool>(out);
}

constexpr const char* kUsage =
    "usage: make-sample <folder> [password]\n"
    "Writes the three sample depositions and their .links files into the existing folder; the\n"
    "expert's is protected with the password (\"sample\" when none is given; \"\" leaves it readable).\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string folder = argv[1];
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        std::fprintf(stderr, "make-sample: %s: %s\n", folder.c_str(), std::strerror(errno));
        return 2;
    }
    if (!S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "make-sample: %s is not a folder\n", folder.c_str());
        return 2;
    }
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
