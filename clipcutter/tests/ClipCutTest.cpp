#include <gtest/gtest.h>

#include <filesystem>

#include "clipcutter/cut/ClipCut.h"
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
// at the source's end.
TEST(ClipCut, RangeAtTheEdgesOfTheSource) {
    const std::string source = numberedClip(ClipFormat::Wmv, 2);
    const fs::path out = testsupport::makeTempDir("out");
    ASSERT_EQ(0, plat::media::cut(source, (out / "head").string(), 0, 400));
    auto head = probeMedia((out / "head").string());
    ASSERT_EQ(10u, head.frameNumbers.size());
    EXPECT_EQ(0, head.frameNumbers.front());
    ASSERT_EQ(0, plat::media::cut(source, (out / "tail").string(), 1500, 9000));
    auto tail = probeMedia((out / "tail").string());
    ASSERT_FALSE(tail.frameNumbers.empty());
    EXPECT_EQ(37, tail.frameNumbers.front());
    EXPECT_EQ(49, tail.frameNumbers.back());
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

    EXPECT_EQ("the user's clip", testsupport::readFile(target));
    EXPECT_EQ(std::vector<std::string>{"clip.wmv"}, folderNames(folder));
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

}  // namespace
