/*
 * Runs CVideoClipCollection against a cutter that records its jobs and a sink that records message
 * boxes, so a test needs neither real video nor a user. A test adds clips, calls CreateClipFiles
 * with a base path and an output vector, then compares the jobs, the texts shown and the files
 * reported as made. The fixture puts its sink in place before a test and gives the earlier one
 * back afterwards. The last test checks the path functions alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "platform/msgbox/MessageBox.h"
#include "video/mediaclips/VideoClipCollection.h"

namespace {

// Answers with IDOK at once, so a run that shows a message goes on without a user. The caption and
// the flags are dropped; the tests compare the texts in the order shown.
struct Boxes : plat::msgbox::Sink {
    int show(const std::string& text, const std::string&, unsigned) override {
        texts.push_back(text);
        return plat::msgbox::IDOK;
    }
    std::vector<std::string> texts;
};

// Records the jobs; answers each with the next result of `results` (1 when they run out).
struct FakeCutter : IClipCutService {
    // The comparison is case-sensitive and ClipPathExtension keeps the case it finds, so this fake
    // refuses "a.WMV".
    bool IsClipSourceSupported(const std::string& path) override {
        const std::string ext = ClipPathExtension(path);
        return ext == ".mpg" || ext == ".wmv";
    }
    // wmvOk matters for .wmv alone: an .mpg source passes even when it is false.
    bool EnsureWmvSupport(const std::string& path) override {
        return wmvOk || ClipPathExtension(path) != ".wmv";
    }
    int RunClipJob(const std::string& source, const std::string& target, int start, int length) override {
        jobs.push_back({source, target, start, length});
        // The job is already stored, so size() - 1 is its own index. With results {1, 0} the first
        // job gets 1, the second 0 and the third, past the end, 1.
        const int result = jobs.size() <= results.size() ? results[jobs.size() - 1] : 1;
        return result;
    }
    struct Job {
        std::string source, target;
        int start, length;
    };
    std::vector<Job> jobs;
    std::vector<int> results;
    bool wmvOk = true;
};

class VideoClipCollectionTest : public ::testing::Test {
protected:
    void SetUp() override { m_previous = plat::msgbox::setSink(&boxes); }
    void TearDown() override { plat::msgbox::setSink(m_previous); }
    Boxes boxes;
    FakeCutter cutter;

private:
    // The sink that was active before the test, held here without owning it.
    plat::msgbox::Sink* m_previous = nullptr;
};

// Equal suffixes are told apart by a number from the second file on. The clip without a source
// uses up no number and makes no job: the fourth clip added becomes "(3)" and there are three
// jobs.
TEST_F(VideoClipCollectionTest, SeveralClipsGetUniqueSuffixesAndTheSourcesExtension) {
    CVideoClipCollection collection("depo", cutter);
    collection.Add({"/v/a.wmv", 1000, 500, " 12_5-13_2"});
    collection.Add({"/v/a.wmv", 2000, 0, " 12_5-13_2"});
    collection.Add({"", 0, 0, " 1_1-1_2"});  // no source: skipped
    collection.Add({"/v/a.wmv", 3000, 10, " 12_5-13_2"});
    std::vector<std::string> made;
    collection.CreateClipFiles("/out/depo", made);
    EXPECT_EQ(made, (std::vector<std::string>{"/out/depo 12_5-13_2.wmv", "/out/depo 12_5-13_2 (2).wmv",
                                              "/out/depo 12_5-13_2 (3).wmv"}));
    ASSERT_EQ(cutter.jobs.size(), 3u);
    EXPECT_EQ(cutter.jobs[1].start, 2000);
    EXPECT_EQ(cutter.jobs[1].length, 0);  // handed on unchanged
    EXPECT_TRUE(boxes.texts.empty());
}

// A single clip's own suffix is left out, since the base handed in already names the range; the
// source's extension is still added.
TEST_F(VideoClipCollectionTest, OneClipIsNamedByTheBaseAlone) {
    CVideoClipCollection collection("depo", cutter);
    collection.Add({"/v/a.wmv", 0, 100, " 12_5-13_2"});
    std::vector<std::string> made;
    collection.CreateClipFiles("/out/depo-12_5 - 13_2", made);
    EXPECT_EQ(made, (std::vector<std::string>{"/out/depo-12_5 - 13_2.wmv"}));
}

// Three clips are added per row, yet the messages concern one clip alone, because the first
// failure ends the run. With results {1, 0} clip 1 is made, clip 2 fails and clip 3 is not tried,
// which leaves one file. An unsupported source gives two boxes: the reason, then the target.
TEST_F(VideoClipCollectionTest, FailuresShowTheirMessageAndStopTheRun) {
    struct Case {
        const char* source;
        std::vector<int> results;
        bool wmvOk;
        std::vector<std::string> expected;
        std::size_t made;
    } cases[] = {
        {"/v/a.avi",
         {},
         true,
         {"Video clips can only be created from MPEG and WMV video files.",
          "Failed to create video clip file to\n/o/b 1.avi"},
         0},
        {"/v/a.wmv",
         {},
         false,
         {"Failed to install WMF support.", "Failed to create video clip file to\n/o/b 1.wmv"},
         0},
        {"/v/a.mpg", {1, 0}, true, {"Failed to create video clip file to\n/o/b 2.mpg"}, 1},
    };
    // The cutter and the boxes belong to the fixture and live through all rows. The jobs must be
    // emptied too, because their count picks the next entry of results.
    for (const Case& c : cases) {
        boxes.texts.clear();
        cutter.jobs.clear();
        cutter.results = c.results;
        cutter.wmvOk = c.wmvOk;
        CVideoClipCollection collection("b", cutter);
        for (const char* suffix : {" 1", " 2", " 3"}) collection.Add({c.source, 0, 1, suffix});
        std::vector<std::string> made;
        collection.CreateClipFiles("/o/b", made);
        EXPECT_EQ(boxes.texts, c.expected) << c.source;
        EXPECT_EQ(made.size(), c.made) << c.source;
    }
}

// Result 2 means the user cancelled: it leaves CreateClipFiles as an exception, not as a message
// box. The third job is not started, and the vector still names the file made before.
TEST_F(VideoClipCollectionTest, CancelThrowsTheCancellationAndKeepsEarlierFiles) {
    cutter.results = {1, 2, 1};
    CVideoClipCollection collection("b", cutter);
    for (const char* suffix : {" 1", " 2", " 3"}) collection.Add({"/v/a.mpg", 0, 1, suffix});
    std::vector<std::string> made;
    try {
        collection.CreateClipFiles("/o/b", made);
        FAIL() << "no cancellation";
    } catch (CVXException* e) {
        EXPECT_EQ(e->GetType(), 10);
        EXPECT_EQ(e->GetError(), "The user cancelled the operation.");
        // The exception is caught by pointer, so the handler has to release it, after the last
        // read from it.
        e->Delete();
    }
    EXPECT_EQ(made, (std::vector<std::string>{"/o/b 1.mpg"}));
    EXPECT_EQ(cutter.jobs.size(), 2u);
}

// A dot in a folder's name starts no extension. ClipSourceFile joins the folder of its first path
// to the bare file name of its second, whether that has a Windows folder or none; an empty first
// path gives an empty result.
TEST(ClipPathTest, ExtensionsAndSourceFolder) {
    EXPECT_EQ(ClipPathExtension("/a.b/c"), "");
    EXPECT_EQ(ClipPathExtension("/a/c.WMV"), ".WMV");
    EXPECT_EQ(ClipPathWithoutExtension("/o/depo.pptx"), "/o/depo");
    EXPECT_EQ(ClipSourceFile("/media/day1/tape1.mpg", "D:\\video\\tape2.mpg"), "/media/day1/tape2.mpg");
    EXPECT_EQ(ClipSourceFile("/media/day1/tape1.mpg", "tape2.mpg"), "/media/day1/tape2.mpg");
    EXPECT_EQ(ClipSourceFile("", "tape2.mpg"), "");
}

}  // namespace
