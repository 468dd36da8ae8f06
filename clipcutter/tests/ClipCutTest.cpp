#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "clipcutter/cut/ClipCut.h"
#include "clipcutter/tests/ClipSources.h"
#include "clipcutter/tests/MediaProbe.h"
#include "tools/testsupport/MediaClipFile.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;
using cliptest::probeMedia;
using testsupport::ClipFormat;

namespace {

constexpr double kFrame = 1.0 / 25;

std::string numberedClip(ClipFormat format, double seconds = 5) {
    const fs::path path = testsupport::makeTempDir("src") / (format == ClipFormat::Mpeg ? "a.mpg" : "a.wmv");
    std::string error;
    EXPECT_TRUE(testsupport::writeNumberedClip(path.string(), format, seconds, {}, &error)) << error;
    return path.string();
}

// Names in the folder, to see that nothing was left behind.
std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct FormatCase {
    ClipFormat format;
    const char* demuxer;
};

class ClipCutFormats : public ::testing::TestWithParam<FormatCase> {};

// The start falls between key frames (every 12th frame is one): the clip is re-encoded from the
// frame at the start, and its first and last pictures are the ones the times name. The target
// has no extension: the container follows the source.
TEST_P(ClipCutFormats, CutBetweenKeyFramesIsFrameAccurate) {
    const std::string source = numberedClip(GetParam().format);
    const fs::path target = testsupport::makeTempDir("out") / "clip";
    ASSERT_EQ(0, plat::media::cut(source, target.string(), 1000, 3000));
    const auto probe = probeMedia(target.string());
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(GetParam().demuxer, probe.format);
    ASSERT_EQ(50u, probe.frameNumbers.size());
    for (size_t i = 0; i < probe.frameNumbers.size(); ++i) ASSERT_EQ(25 + int(i), probe.frameNumbers[i]) << i;
    EXPECT_NEAR(2.0, probe.frameTimes.back() - probe.frameTimes.front() + kFrame, kFrame);
    EXPECT_GT(probe.audioPackets, 0);
    EXPECT_EQ(std::vector<std::string>{"clip"}, folderNames(target.parent_path()));
}

// On a key frame the video packets are copied unchanged.
TEST_P(ClipCutFormats, CutOnKeyFrameCopiesPackets) {
    const std::string source = numberedClip(GetParam().format);
    const fs::path target = testsupport::makeTempDir("out") / "clip";
    ASSERT_EQ(0, plat::media::cut(source, target.string(), 960, 2000));  // frame 24 starts a group
    const auto clip = probeMedia(target.string());
    const auto whole = probeMedia(source);
    ASSERT_EQ(26u, clip.frameNumbers.size());
    EXPECT_EQ(24, clip.frameNumbers.front());
    EXPECT_EQ(49, clip.frameNumbers.back());
    ASSERT_EQ(26u, clip.videoPackets.size());
    for (size_t i = 0; i < clip.videoPackets.size(); ++i)
        EXPECT_EQ(whole.videoPackets[24 + i], clip.videoPackets[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Formats, ClipCutFormats,
                         ::testing::Values(FormatCase{ClipFormat::Wmv, "asf"},
                                           FormatCase{ClipFormat::Mpeg, "mpeg"}),
                         [](const auto& info) {
                             return info.param.format == ClipFormat::Mpeg ? "Mpeg" : "Wmv";
                         });

// The first clip of a source starts at 0 with frame 0; the end beyond the source ends the clip
// at the source's end, which the report notes; a clip up to the source's very end does not.
TEST(ClipCut, RangeAtTheEdgesOfTheSource) {
    const std::string source = numberedClip(ClipFormat::Wmv, 2);
    const fs::path out = testsupport::makeTempDir("out");
    plat::media::CutReport report;
    ASSERT_EQ(0, plat::media::cut(source, (out / "head").string(), 0, 400, nullptr, &report));
    EXPECT_EQ("", report.note);
    auto head = probeMedia((out / "head").string());
    ASSERT_EQ(10u, head.frameNumbers.size());
    EXPECT_EQ(0, head.frameNumbers.front());
    ASSERT_EQ(0, plat::media::cut(source, (out / "tail").string(), 1500, 9000, nullptr, &report));
    EXPECT_EQ("the source " + source + " ends at 2000 ms: the clip was cut to there instead of 9000 ms",
              report.note);
    auto tail = probeMedia((out / "tail").string());
    ASSERT_FALSE(tail.frameNumbers.empty());
    EXPECT_EQ(37, tail.frameNumbers.front());
    EXPECT_EQ(49, tail.frameNumbers.back());
    ASSERT_EQ(0, plat::media::cut(source, (out / "end").string(), 1500, 2000, nullptr, &report));
    EXPECT_EQ("", report.note);
    EXPECT_EQ(49, probeMedia((out / "end").string()).frameNumbers.back());
}

// A damaged source, a bad range or a stop request: a clear error, the target unchanged and
// nothing left beside it.
TEST(ClipCut, FailureLeavesTargetAsItWas) {
    const fs::path folder = testsupport::makeTempDir("out");
    const fs::path target = folder / "clip.wmv";
    testsupport::writeFile(target, "the user's clip");
    const fs::path damaged = testsupport::makeTempDir("bad") / "b.wmv";
    testsupport::writeFile(damaged, std::string(4096, '\x17'));
    EXPECT_LT(plat::media::cut(damaged.string(), target.string(), 0, 1000), 0);
    EXPECT_LT(plat::media::cut((folder / "missing.wmv").string(), target.string(), 0, 1000), 0);

    const std::string source = numberedClip(ClipFormat::Wmv, 2);
    EXPECT_EQ(plat::media::kCutBadRange, plat::media::cut(source, target.string(), 1000, 1000));
    EXPECT_EQ(plat::media::kCutBadRange, plat::media::cut(source, target.string(), -40, 1000));
    std::atomic<bool> stop{true};
    EXPECT_EQ(plat::media::kCutStopped, plat::media::cut(source, target.string(), 500, 1500, &stop));

    // No frame in the range: at or past the end, or between two frame times.
    plat::media::CutReport report;
    struct Empty {
        std::int64_t start, end;
        int result;
        std::string error;
    };
    for (const Empty& e :
         {Empty{2000, 2500, plat::media::kCutStartPastEnd,
                "the clip's start (2000 ms) is at or past the end of " + source +
                    " (2000 ms): no clip was made"},
          Empty{60000, 61000, plat::media::kCutStartPastEnd, "is at or past the end of"},
          Empty{1005, 1010, plat::media::kCutNoFrame,
                "no frame of " + source + " lies between 1005 and 1010 ms: no clip was made"}}) {
        EXPECT_EQ(e.result, plat::media::cut(source, target.string(), e.start, e.end, nullptr, &report))
            << e.start;
        EXPECT_NE(std::string::npos, report.error.find(e.error)) << report.error;
        EXPECT_EQ(e.result, plat::media::transcode(source, target.string(), e.start, e.end, nullptr, &report))
            << e.start;
        EXPECT_NE(std::string::npos, report.error.find(e.error)) << report.error;
    }

    EXPECT_TRUE("the user's clip" == testsupport::readFile(target));
    EXPECT_EQ(std::vector<std::string>{"clip.wmv"}, folderNames(folder));
}

// A target that is the source, by any name, is refused by both ways of cutting: the source
// stays whole.
TEST(ClipCut, TargetThatIsTheSourceIsRefused) {
    const fs::path source = numberedClip(ClipFormat::Mpeg, 1);
    const std::string bytes = testsupport::readFile(source);
    fs::create_symlink(source, source.parent_path() / "link.mpg");
    plat::media::CutReport report;
    for (const fs::path& target : {source, source.parent_path() / "link.mpg"}) {
        EXPECT_EQ(plat::media::kCutTargetIsSource,
                  plat::media::cut(source.string(), target.string(), 0, 500, nullptr, &report));
        EXPECT_EQ("the target " + target.string() + " is the source itself; a clip never replaces its source",
                  report.error);
        EXPECT_EQ(plat::media::kCutTargetIsSource,
                  plat::media::transcode(source.string(), target.string(), 0, 500, nullptr, &report));
    }
    EXPECT_TRUE(bytes == testsupport::readFile(source));
}

// Re-encoded clips: the pictures from the frame the start names to the last before the end, none
// dropped (H.264 in MP4 at 25 frames a second lost its last one), and the sound where it was
// against them when the start falls between two frame times (at 29.97 frames a second).
TEST(ClipCut, ReencodedClipsKeepTheirLastFrameAndTheirSound) {
    if (cliptest::programPath("ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
    struct Case {
        cliptest::MadeSource source;
        std::int64_t start, end;
        int first, last;  // frame n shows at n * 1001 / 30 ms (n * 40 ms at 25 frames a second)
    };
    const fs::path out = testsupport::makeTempDir("out");
    std::map<std::string, cliptest::ProbedTimes> sourceTimes;
    for (const Case& c : {Case{cliptest::MadeSource::Mp4At25, 1080, 3000, 27, 74},
                          Case{cliptest::MadeSource::Mp4, 1080, 3000, 32, 89},
                          Case{cliptest::MadeSource::Mp4, 1017, 2000, 30, 59},
                          Case{cliptest::MadeSource::Mpeg, 1050, 3000, 31, 89}}) {
        std::string error;
        const std::string source = cliptest::madeSource(c.source, &error);
        if (source.empty()) GTEST_SKIP() << error;
        const std::string target = (out / ("clip" + fs::path(source).extension().string())).string();
        SCOPED_TRACE(source + " " + std::to_string(c.start));
        ASSERT_EQ(0, plat::media::cut(source, target, c.start, c.end));
        const auto clip = probeMedia(target);
        ASSERT_EQ(static_cast<size_t>(c.last - c.first + 1), clip.frameNumbers.size());
        EXPECT_EQ(c.first, clip.frameNumbers.front());
        EXPECT_EQ(c.last, clip.frameNumbers.back());
        if (!sourceTimes.count(source)) sourceTimes[source] = cliptest::probeTimes(source);
        EXPECT_NEAR(0, cliptest::audioShiftMs(sourceTimes[source], cliptest::probeTimes(target), c.first), 2);
    }
}

// A target in a folder that cannot be written fails without touching anything.
TEST(ClipCut, UnwritableTargetFails) {
    const std::string source = numberedClip(ClipFormat::Wmv, 1);
    EXPECT_LT(plat::media::cut(source, "/nonexistent-folder/clip.wmv", 0, 500), 0);
}

}  // namespace

namespace {

// Recompression writes WMV2 and WMA2 in ASF from the first sample at or after the start to the
// last before the end, at the source's times.
TEST(Transcode, RecompressesTheRangeAtSourceTimes) {
    const std::string source = numberedClip(ClipFormat::Mpeg, 3);
    const fs::path target = testsupport::makeTempDir("out") / "clip";
    ASSERT_EQ(0, plat::media::transcode(source, target.string(), 1000, 2000));
    const auto probe = probeMedia(target.string());
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ("asf", probe.format);
    ASSERT_EQ(25u, probe.frameNumbers.size());
    EXPECT_EQ(25, probe.frameNumbers.front());
    EXPECT_EQ(49, probe.frameNumbers.back());
    EXPECT_NEAR(1.0, probe.frameTimes.front(), kFrame / 2);
    EXPECT_GT(probe.audioPackets, 0);
}

// An end beyond the source ends the clip at the source's end; failures leave no file.
TEST(Transcode, EndBeyondSourceAndFailures) {
    const std::string source = numberedClip(ClipFormat::Wmv, 2);
    const fs::path folder = testsupport::makeTempDir("out");
    ASSERT_EQ(0, plat::media::transcode(source, (folder / "tail").string(), 1500, 60000));
    const auto tail = probeMedia((folder / "tail").string());
    ASSERT_FALSE(tail.frameNumbers.empty());
    EXPECT_EQ(38, tail.frameNumbers.front());  // 1520 ms: the first at or after 1500
    EXPECT_EQ(49, tail.frameNumbers.back());

    plat::media::CutReport report;
    ASSERT_EQ(0, plat::media::transcode(source, (folder / "tail").string(), 1500, 60000, nullptr, &report));
    EXPECT_NE(std::string::npos, report.note.find("the source " + source + " ends at ")) << report.note;

    const fs::path damaged = folder / "b.wmv";
    testsupport::writeFile(damaged, std::string(4096, '\x17'));
    EXPECT_LT(plat::media::transcode(damaged.string(), (folder / "x").string(), 0, 1000), 0);
    EXPECT_LT(plat::media::transcode("mms://127.0.0.1:9/a.wmv", (folder / "y").string(), 0, 1000), 0);
    EXPECT_EQ((std::vector<std::string>{"b.wmv", "tail"}), folderNames(folder));
}

}  // namespace

namespace {

// Further into a program stream, some video packets come without times: they stay in the clip
// (copied or decoded), so that every frame of the stretch is there once, in order.
TEST(ClipCut, LongProgramStreamKeepsEveryFrame) {
    const std::string source = numberedClip(ClipFormat::Mpeg, 40);
    const fs::path out = testsupport::makeTempDir("out");
    struct Case {
        std::int64_t start;
        int first;
    };
    for (const Case& c : {Case{30720, 768}, Case{30760, 769}}) {  // frame 768 starts a group
        const fs::path target = out / std::to_string(c.start);
        ASSERT_EQ(0, plat::media::cut(source, target.string(), c.start, c.start + 6000)) << c.start;
        const auto probe = probeMedia(target.string());
        ASSERT_EQ(150u, probe.frameNumbers.size()) << c.start;
        for (size_t i = 0; i < probe.frameNumbers.size(); ++i)
            ASSERT_EQ(c.first + int(i), probe.frameNumbers[i]) << c.start << " " << i;
    }
}

// Where a player is sent so that it starts at the key frame at or before a place: a few frames
// before that key frame in a program stream, which is sought by its bytes and would start at the
// next one; the place itself in ASF (sought by its index), before the first key frame, past the
// end, and in a file that is no media or is missing. A file changed under the same name is read
// again.
TEST(SeekPlace, AProgramStreamIsSoughtAFewFramesBeforeTheKeyFrameAtOrBeforeThePlace) {
    const fs::path folder = testsupport::makeTempDir("seek");
    const std::string mpeg = (folder / "a.mpg").string();  // a key frame every 12 frames
    fs::copy_file(numberedClip(ClipFormat::Mpeg), mpeg);
    const auto probe = probeMedia(mpeg);
    ASSERT_GE(probe.frameTimes.size(), 120u);
    const auto keyMs = [&](int group) { return std::llround(probe.frameTimes[12 * group] * 1000); };
    ASSERT_GE(keyMs(0), 100) << "the stream's own times start after 0";
    constexpr std::int64_t kLead = 4 * 40;  // four frames
    struct Case {
        std::int64_t at, expected;
        const char* what;
    };
    const Case cases[] = {
        {keyMs(4) + 20, keyMs(4) - kLead, "just after a key frame"},
        {keyMs(4) + 240, keyMs(4) - kLead, "inside its group"},
        {keyMs(5) - 30, keyMs(4) - kLead, "more than half a frame before the next key frame"},
        {keyMs(5) - 10, keyMs(5) - kLead, "within half a frame before a key frame"},
        {keyMs(5), keyMs(5) - kLead, "on a key frame"},
        {keyMs(1) + 100, keyMs(1) - kLead, "in the second group"},
        {keyMs(9) + 100, keyMs(9) - kLead, "in the tenth group"},
        {keyMs(0) + 100, keyMs(0) - kLead, "in the first group"},
        {keyMs(0) - 100, keyMs(0) - 100, "before the first key frame"},
        {60000, 60000, "past the end"},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::media::seekPlace(mpeg, c.at), c.expected) << c.what;

    const std::string wmv = numberedClip(ClipFormat::Wmv);
    EXPECT_EQ(plat::media::seekPlace(wmv, 2200), 2200) << "ASF";
    EXPECT_EQ(plat::media::seekPlace((folder / "missing.mpg").string(), 2200), 2200);
    std::ofstream((folder / "notes.mpg").string()) << "not a video\n";
    EXPECT_EQ(plat::media::seekPlace((folder / "notes.mpg").string(), 2200), 2200);

    // One name, first a program stream, then ASF.
    const fs::path changing = folder / "deposition.mpg";
    fs::copy_file(mpeg, changing);
    EXPECT_EQ(plat::media::seekPlace(changing.string(), keyMs(4) + 20), keyMs(4) - kLead);
    fs::copy_file(wmv, changing, fs::copy_options::overwrite_existing);
    EXPECT_EQ(plat::media::seekPlace(changing.string(), 2200), 2200) << "the changed file is read again";
}

// A key frame is looked for up to 10 s before the place: a place in a longer group of pictures
// is left as it is, on both sides of that bound.
TEST(SeekPlace, AKeyFrameIsLookedForUpToTenSecondsBack) {
    const fs::path path = testsupport::makeTempDir("long") / "long.mpg";
    std::string error;
    ASSERT_TRUE(
        testsupport::writeNumberedClip(path.string(), ClipFormat::Mpeg, 12, {.gopSize = 1000}, &error))
        << error;
    const auto probe = probeMedia(path.string());
    ASSERT_FALSE(probe.frameTimes.empty());
    const std::int64_t key = std::llround(probe.frameTimes[0] * 1000);  // the only key frame
    EXPECT_EQ(plat::media::seekPlace(path.string(), key + 9900), key - 160);
    EXPECT_EQ(plat::media::seekPlace(path.string(), key + 10100), key + 10100);
}

}  // namespace
