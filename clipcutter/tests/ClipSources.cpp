/*
 * Makes numbered test sources by running ffmpeg, reads picture times and audio hashes back through
 * ffprobe, and compares two such readings to measure how far sound moved against pictures. The
 * maker and the prober both look their tool up first, return an empty result when it is absent,
 * and run it through the same helper, which captures its text. The shift calculation starts no
 * program, so both readings have to be gathered before it. Finished sources stay on disk and are
 * the state shared between test processes.
 */
#include "clipcutter/tests/ClipSources.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/proc/Process.h"
#include "platform/task/Runner.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace cliptest {

namespace {

// Where made sources are kept between test processes (set by the build).
#ifndef CLIP_SOURCE_DIR
#define CLIP_SOURCE_DIR "clip-sources"
#endif

// ffmpeg's expression for the burnt-in frame number: in the top 16 rows, block b (10 pixels wide)
// is white when bit b of the frame number N is set, black otherwise.
constexpr const char* kNumberFilter =
    "format=yuv420p,geq=lum='if(lt(Y,16),if(mod(floor(N/pow(2,floor(X/10))),2),235,16),lum(X,Y))'"
    ":cb='cb(X,Y)':cr='cr(X,Y)'";

// The rates are text because they are pasted into ffmpeg's filter strings; a fraction such as
// 30000/1001 stays exact that way.
struct Recipe {
    const char* name;
    const char* rate;
    const char* sampleRate;
    std::vector<std::string> codecs;
};

Recipe recipeOf(MadeSource which) {
    switch (which) {
        case MadeSource::Wmv:
            return {"numbered-2997.wmv",
                    "30000/1001",
                    "44100",
                    {"-c:v", "wmv2", "-b:v", "400k", "-c:a", "wmav2", "-f", "asf"}};
        case MadeSource::Mpeg:
            return {"numbered-2997.mpg",
                    "30000/1001",
                    "48000",
                    {"-c:v", "mpeg2video", "-b:v", "1M", "-c:a", "mp2", "-f", "vob"}};
        case MadeSource::Mp4:
            return {
                "numbered-2997.mp4", "30000/1001", "48000", {"-c:v", "libx264", "-c:a", "aac", "-f", "mp4"}};
        case MadeSource::Mp4At25:
            return {"numbered-25.mp4", "25", "48000", {"-c:v", "libx264", "-c:a", "aac", "-f", "mp4"}};
    }
    return {};
}

}  // namespace

std::string programPath(const std::string& name) {
    return plat::task::findProgram(name);
}

std::uint32_t runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         std::string* output) {
    static std::atomic<int> counter{0};
    // The process id separates parallel test processes and the atomic counter separates calls
    // within one process, so no two runs share a log.
    const fs::path log = fs::temp_directory_path() /
                         ("run-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".txt");
    plat::proc::StartOptions options;
    options.hostArguments = true;
    // Output goes to a file, not a pipe, so a talkative child cannot block on a full pipe while
    // this side only polls for its end.
    options.outputFile = log.string();
    plat::proc::Process process;
    // A program that does not start gives 127, as a shell does for an unknown command, and output
    // keeps its old content.
    if (plat::proc::Process::start(program, arguments, options, process) != 0) return 127;
    // Its end, up to the hang bound: a program that hangs is stopped and reported as such.
    std::uint32_t code = 0;
    plat::proc::State state = plat::proc::State::Running;
    // Each poll stores its state outside the lambda, so the branches below can tell a timeout from
    // a failed wait; on a normal exit code already holds the exit code.
    if (!testsupport::waitUntil([&] { return (state = process.poll(code)) != plat::proc::State::Running; })) {
        process.stop(std::chrono::seconds(2));
        code = kHung;
    } else if (state == plat::proc::State::Failed) {
        code = static_cast<std::uint32_t>(-1);  // the child could not be waited for
    }
    if (output) {
        std::ifstream in(log);
        std::ostringstream text;
        text << in.rdbuf();
        *output = text.str();
    }
    std::error_code ignored;
    fs::remove(log, ignored);
    return code;
}

std::string madeSource(MadeSource which, std::string* error) {
    const Recipe recipe = recipeOf(which);
    const fs::path folder = CLIP_SOURCE_DIR;
    const fs::path path = folder / recipe.name;
    std::error_code ignored;
    // An existing file is reused by its name alone, so after a change to a recipe the old file
    // must be deleted or the recipe renamed.
    if (fs::is_regular_file(path, ignored)) return path.string();
    const std::string ffmpeg = programPath("ffmpeg");
    if (ffmpeg.empty()) {
        if (error) *error = "ffmpeg is not installed";
        return {};
    }
    // A failure here is not reported at once; it shows when ffmpeg cannot write its file.
    fs::create_directories(folder, ignored);
    // Made under another name and renamed, so that parallel test processes never see half a file.
    const fs::path part = folder / (std::string(recipe.name) + "." + std::to_string(::getpid()) + ".part");
    // The tone's phase is 2*PI*(200t+150t²), so its pitch is 200+300t Hz and climbs from 200 to
    // 1400 Hz over the 4 seconds. Without B-frames the pictures are stored in the order they are
    // shown.
    std::vector<std::string> arguments = {
        "-v",
        "error",
        "-y",
        "-f",
        "lavfi",
        "-i",
        std::string("testsrc2=size=160x120:rate=") + recipe.rate + ":duration=4",
        "-f",
        "lavfi",
        "-i",
        std::string("aevalsrc=0.3*sin(2*PI*(200+150*t)*t):s=") + recipe.sampleRate + ":d=4",
        "-vf",
        kNumberFilter,
        "-g",
        "12",
        "-bf",
        "0"};
    // The codec options follow the inputs so that they apply to the output. Their explicit "-f" is
    // needed because ffmpeg cannot tell the container from a name ending in ".part".
    arguments.insert(arguments.end(), recipe.codecs.begin(), recipe.codecs.end());
    arguments.push_back(part.string());
    std::string said;
    if (runProgram(ffmpeg, arguments, &said) != 0 || !fs::is_regular_file(part, ignored)) {
        fs::remove(part, ignored);
        if (error) *error = "ffmpeg could not make " + std::string(recipe.name) + ": " + said;
        return {};
    }
    fs::rename(part, path, ignored);
    return path.string();
}

ProbedTimes probeTimes(const std::string& path) {
    ProbedTimes times;
    const std::string ffprobe = programPath("ffprobe");
    if (ffprobe.empty()) return times;
    // ffprobe's plain "key=value" lines, one a line; side data sections between them are skipped.
    const auto valueOf = [](const std::string& line, const std::string& key) -> std::optional<std::string> {
        // Including the "=" keeps a key from matching a longer one that starts alike: for
        // "pts_time" nine characters are compared, and "pts_time=1.5" gives "1.5".
        if (line.compare(0, key.size() + 1, key + "=") != 0) return std::nullopt;
        return line.substr(key.size() + 1);
    };
    const auto number = [](const std::string& text) -> std::optional<double> {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // The whole text must be consumed, so "N/A" gives no value instead of 0.
        if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
        return value;
    };
    // One run lists the packets and the decoded frames, each a run of "key=value" lines that
    // begins with its kind.
    std::string text;
    // The exit code is not looked at: whatever was printed is parsed, and lines with no known key,
    // such as error messages, fall through.
    runProgram(ffprobe,
               {"-v", "error", "-show_entries",
                "packet=codec_type,pts_time,data_hash:frame=media_type,best_effort_timestamp_time",
                "-show_data_hash", "MD5", "-of", "default=nw=1", path},
               &text);
    std::istringstream lines(text);
    enum { Other, AudioPacket, VideoFrame } kind = Other;
    std::optional<double> time;
    for (std::string line; std::getline(lines, line);) {
        if (const auto type = valueOf(line, "codec_type")) {
            kind = *type == "audio" ? AudioPacket : Other;
            // Forgetting the last time keeps a packet without a usable pts_time from being listed
            // under its predecessor's.
            time.reset();
        } else if (const auto type = valueOf(line, "media_type")) {
            kind = *type == "video" ? VideoFrame : Other;
        } else if (const auto value = valueOf(line, "pts_time"); value && kind == AudioPacket) {
            time = number(*value);
        } else if (const auto hash = valueOf(line, "data_hash"); hash && kind == AudioPacket && time) {
            // The hash completes a packet, so its time must have been read from an earlier line.
            times.audio.emplace_back(*time, *hash);
        } else if (const auto value = valueOf(line, "best_effort_timestamp_time");
                   value && kind == VideoFrame) {
            if (const auto picture = number(*value)) times.pictures.push_back(*picture);
        }
    }
    return times;
}

double audioShiftMs(const ProbedTimes& source, const ProbedTimes& clip, int firstFrame) {
    // The index is checked before it is used below, and the huge result fails a tolerance check.
    if (clip.pictures.empty() || clip.audio.empty() || firstFrame < 0 ||
        firstFrame >= static_cast<int>(source.pictures.size()))
        return HUGE_VAL;
    for (const auto& [time, hash] : source.audio) {
        if (hash != clip.audio.front().second) continue;
        // For example, a packet 20 ms after the picture in the source and 25 ms after it in the
        // clip gives +5: positive means the sound comes later.
        const double inSource = time - source.pictures[firstFrame];
        const double inClip = clip.audio.front().first - clip.pictures.front();
        return (inClip - inSource) * 1000;
    }
    return HUGE_VAL;
}

}  // namespace cliptest
