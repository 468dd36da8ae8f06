// The clip-cut benchmark's helper: makes the source files once and runs one cut in a process of
// its own, as ffmpeg runs on the other side.
//   clip_bench_tool make <mpg> <wmv> <seconds>   (640x480 pictures at 2 Mbit/s)
//   clip_bench_tool cut <source> <target> <start ms> <end ms>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "clipcutter/cut/ClipCut.h"
#include "tools/bench/BenchArguments.h"
#include "tools/testsupport/MediaClipFile.h"

constexpr const char* kUsage =
    "usage: clip_bench_tool make <mpg> <wmv> <seconds> | cut <source> <target> <start> <end>\n"
    "Makes the MPEG and WMV sources of the clip benchmark (640x480), or cuts a clip (times in "
    "milliseconds).\n";

int main(int argc, char* argv[]) {
    bench::ExitOnHelp(argc, argv, kUsage);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc == 5) {
        const double seconds = bench::NumberArgument("clip_bench_tool", argv[4], 1, kUsage);
        // Pictures large enough that decoding and encoding, not the start of a process, take the time.
        const testsupport::MediaClipSize size{640, 480, 2000000};
        std::string error;
        if (!testsupport::writeMediaClip(argv[2], testsupport::ClipFormat::Mpeg, seconds, size, &error) ||
            !testsupport::writeMediaClip(argv[3], testsupport::ClipFormat::Wmv, seconds, size, &error)) {
            std::fprintf(stderr, "clip_bench_tool: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "cut" && argc == 6) {
        const int result =
            plat::media::cut(argv[2], argv[3], bench::NumberArgument("clip_bench_tool", argv[4], 0, kUsage),
                             bench::NumberArgument("clip_bench_tool", argv[5], 0, kUsage));
        if (result != 0)
            std::fprintf(stderr, "clip_bench_tool: %s\n", plat::media::describeResult(result).c_str());
        return result == 0 ? 0 : 1;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
