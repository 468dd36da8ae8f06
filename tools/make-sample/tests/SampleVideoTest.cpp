/*
 * Checks the sample video twice over: first the timeline that DescribeSampleVideo works out from
 * the examination lines, then the files that WriteSampleVideoFiles makes from it. The video is
 * read back through InspectVideoFile, and through the media probe where that is built in, while
 * the ".video" list is compared as text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tools/make-sample/SampleTranscript.h"
#include "tools/make-sample/SampleVideo.h"
#include "tools/testsupport/TestEnvironment.h"
#ifdef TESSALY_HAVE_CLIP_PROBE
#include "clipcutter/tests/MediaProbe.h"
#endif

namespace {

// The plaintiff's deposition alone was recorded: every examination line is synchronised, in
// order, inside a video of a few tens of seconds whose frames carry their numbers.
TEST(SampleVideo, TheRecordedDepositionHasAVideoThatCoversEveryExaminationLine) {
    for (int i = 1; i < sample::kDepositionCount; ++i) EXPECT_FALSE(sample::DescribeSampleVideo(i)) << i;
    const std::optional<sample::SampleVideo> video = sample::DescribeSampleVideo(0);
    ASSERT_TRUE(video);
    const std::vector<sample::SampleLine> lines = sample::ExaminationLines(0);
    // The loop below indexes both vectors with one counter, so a difference in length has to stop
    // the test here.
    ASSERT_EQ(video->lines.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(video->lines[i].pageIndex, lines[i].pageIndex) << i;
        EXPECT_EQ(video->lines[i].line, lines[i].line) << i;
        if (i > 0) {
            // Strictly later, because even an empty line takes 500 ms to speak.
            EXPECT_GT(video->lines[i].positionMs, video->lines[i - 1].positionMs) << i;
        }
    }
    EXPECT_GT(video->lines.front().positionMs, 0);
    // The last line begins at least 2500 ms before the end: its own 500 ms or more, then the tail
    // of 2000 ms.
    EXPECT_LT(video->lines.back().positionMs, video->durationMs);
    EXPECT_GE(video->durationMs, 20000);
    EXPECT_LE(video->durationMs, 60000);

    const auto folder = testsupport::makeTempDir("video");
    const std::string base = (folder / "Vesey-Deposition").string();
    std::string error;
    ASSERT_TRUE(sample::WriteSampleVideoFiles(0, folder.string(), base, error)) << error;
    const std::string path = (folder / video->fileName).string();
    const sample::VideoFileInfo info = sample::InspectVideoFile(path);
    ASSERT_TRUE(info.opened) << info.error;
    EXPECT_TRUE(info.hasVideo);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    // The tolerance leaves room for streams that end on whole frames: 40 ms for a picture, about
    // 26 ms for 1152 samples of MP2 sound.
    EXPECT_NEAR(info.seconds, video->durationMs / 1000.0, 0.2);
    EXPECT_LT(std::filesystem::file_size(path), 2u * 1024 * 1024) << "small enough to build every time";

    // The list bundle-pack reads: the video, then one line per synchronised line.
    const std::string list = testsupport::readFile(base + ".video");
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the list's prefix.
    EXPECT_EQ(list.rfind("Video\tVesey-Deposition.mpg\tE:\\VESEY\\Vesey-Deposition.mpg\t", 0), 0u) << list;
    const sample::SampleVideoLine& second = video->lines[1];
    // The newlines on both sides make this match a whole entry, not the beginning of a longer
    // number.
    EXPECT_NE(list.find("\nLine\t" + std::to_string(second.pageIndex) + "\t" + std::to_string(second.line) +
                        "\t" + std::to_string(second.positionMs) + "\n"),
              std::string::npos);
    // A deposition without video counts as success, so only the absence of the list shows that
    // nothing was written.
    EXPECT_TRUE(sample::WriteSampleVideoFiles(1, folder.string(), (folder / "other").string(), error));
    EXPECT_FALSE(std::filesystem::exists(folder / "other.video"));

#ifdef TESSALY_HAVE_CLIP_PROBE
    // Every frame, 25 a second, numbered from 0 without a gap.
    const cliptest::MediaProbe probe = cliptest::probeMedia(path);
    ASSERT_TRUE(probe.opened);
    // The same integer division as in WriteSampleVideo: 30010 ms would give 750 frames, the rest
    // being dropped.
    ASSERT_EQ(probe.frameNumbers.size(), static_cast<std::size_t>(video->durationMs * 25 / 1000));
    for (std::size_t i = 0; i < probe.frameNumbers.size(); ++i)
        ASSERT_EQ(probe.frameNumbers[i], static_cast<int>(i));
#endif
}

}  // namespace
