#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "clipcutter/tests/MediaProbe.h"
#include "devkit/VXLogger.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/ClipCutModule.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/sys/OwnModule.h"
#include "tools/testsupport/MediaClipFile.h"
#include "tools/testsupport/TestEnvironment.h"
#include "video/clips/ClipJobs.h"

namespace fs = std::filesystem;

namespace {

// Keeps the texts of the message boxes shown while it is installed.
class RecordingSink : public plat::msgbox::Sink {
public:
    RecordingSink() : m_previous(plat::msgbox::setSink(this)) {}
    ~RecordingSink() override { plat::msgbox::setSink(m_previous); }
    int show(const std::string& text, const std::string&, unsigned) override {
        texts.push_back(text);
        return plat::msgbox::IDOK;
    }
    std::vector<std::string> texts;

private:
    plat::msgbox::Sink* m_previous;
};

// A stand-in for the clip utility: records its arguments one a line in "args.txt" beside it,
// sleeps, writes "clip" into its second argument on success (unless told not to) and exits with
// the code. It sleeps a tenth of a second at a time, so that no sleep outlives it by more when it
// is stopped (an orphaned sleep would hold the test's output open).
void writeFakeUtility(const fs::path& folder, int exitCode, int sleepSeconds = 0, bool writesClip = true) {
    fs::create_directories(folder);
    const fs::path program = folder / "movrex";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n"
                           << "i=0; while [ $i -lt " << sleepSeconds * 10
                           << " ]; do sleep 0.1; i=$((i+1)); done\n"
                           << (exitCode == 0 && writesClip ? "printf clip > \"$2\"\n" : "") << "exit "
                           << exitCode << "\n";
    fs::permissions(program, fs::perms::owner_all);
}

std::vector<std::string> recordedArguments(const fs::path& folder) {
    std::vector<std::string> lines;
    std::ifstream in(folder / "args.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A 30-frame MPEG source, and an empty folder but for an old clip where the jobs cut to.
struct MpegSource {
    fs::path source;
    fs::path out;
    std::string target;
};
void makeMpegSource(MpegSource& mpeg) {
    mpeg.source = testsupport::makeTempDir("src") / "a.mpg";
    std::string error;
    ASSERT_TRUE(
        testsupport::writeNumberedClip(mpeg.source.string(), testsupport::ClipFormat::Mpeg, 30, {}, &error))
        << error;
    mpeg.out = testsupport::makeTempDir("out");
    mpeg.target = (mpeg.out / "clip.mpg").string();
    testsupport::writeFile(mpeg.target, "old clip");
}

// Polls as the long-process dialog does, until the job ends; the job's outcome.
bool runToEnd(ILongProcess& job) {
    bool succeeded = false;
    if (!testsupport::waitUntil([&] { return job.Poll(succeeded); })) {
        job.Stop();
        ADD_FAILURE() << "the job did not end";
        return false;
    }
    return succeeded;
}

TEST(ClipJobs, JobByExtension) {
    struct Case {
        const char* source;
        bool mpeg, wmv;
    };
    for (const Case& c :
         {Case{"/v/a.MPEG", true, false}, Case{"/v/a.mpe", true, false}, Case{"/v/b.Asf", false, true},
          Case{"/v/b.wmv", false, true}, Case{"/v/c.avi", false, false}, Case{"/v.wmv/c", false, false}}) {
        const auto job = CreateClipJob(c.source, "/t/clip", 0, 1000);
        EXPECT_EQ(c.mpeg, dynamic_cast<CSaveMpegClip*>(job.get()) != nullptr) << c.source;
        EXPECT_EQ(c.wmv, dynamic_cast<CSaveWmvClip*>(job.get()) != nullptr) << c.source;
        EXPECT_EQ(c.mpeg || c.wmv, IsClipSourceSupported(c.source)) << c.source;
        EXPECT_TRUE(EnsureWmvSupport(c.source));
    }
    EXPECT_EQ(16, GetPowerPointVersion());
}

// The utility gets the source, the "~vid" temporary clip, the start and the end (start plus
// length, in 64 bits), each one argument whatever blanks the paths hold.
TEST(ClipJobs, UtilityArguments) {
    const fs::path programs = testsupport::makeTempDir("prog dir");
    writeFakeUtility(programs, 0);
    const fs::path tmp = testsupport::makeTempDir("temp dir");
    setenv("TMPDIR", tmp.c_str(), 1);
    const std::string source = (testsupport::makeTempDir("video dir") / "a b.wmv").string();
    const std::string target = (testsupport::makeTempDir("out") / "clip.wmv").string();
    struct Case {
        int start, length;
        const char *first, *end;
    };
    for (const Case& c : {Case{61500, 2250, "61500", "63750"}, Case{-1000, 500, "-1000", "-500"},
                          Case{INT_MAX, INT_MAX, "2147483647", "4294967294"}}) {
        CSaveWmvClip job(source, target, c.start, c.length, programs.string());
        const std::string temporary = job.GetTemporaryClip();
        // In the process's own folder in the temporary folder (tessaly-<user>/run-<process>-…).
        EXPECT_EQ(tmp, fs::path(temporary).parent_path().parent_path().parent_path());
        EXPECT_EQ(0u, fs::path(temporary).filename().string().rfind("~vi", 0)) << temporary;
        ASSERT_TRUE(job.Start());
        EXPECT_TRUE(runToEnd(job));
        EXPECT_EQ((std::vector<std::string>{source, temporary, c.first, c.end}), recordedArguments(programs));
        EXPECT_EQ("Creating video clip...", job.GetDescription());
    }
}

// The utility beside the program's folder's parent is found; with neither, string 510.
TEST(ClipJobs, UtilityLocation) {
    const fs::path root = testsupport::makeTempDir("install");
    fs::create_directories(root / "bin");
    writeFakeUtility(root, 0);
    const std::string target = (testsupport::makeTempDir("out") / "clip.wmv").string();
    CSaveWmvClip fromParent("/v/a.wmv", target, 0, 1000, (root / "bin").string());
    ASSERT_TRUE(fromParent.Start());
    EXPECT_TRUE(runToEnd(fromParent));
    EXPECT_EQ(4u, recordedArguments(root).size());

    RecordingSink sink;
    const fs::path empty = testsupport::makeTempDir("empty") / "bin";
    fs::create_directories(empty);
    CSaveWmvClip missing("/v/a.wmv", target, 0, 1000, empty.string());
    EXPECT_FALSE(missing.Start());
    ASSERT_EQ(1u, sink.texts.size());
    EXPECT_EQ(0u, sink.texts[0].rfind(
                      "Failed to CreateProcess to run:\n" + empty.string() + "/../movrex /v/a.wmv ", 0))
        << sink.texts[0];
    bool succeeded = true;
    EXPECT_TRUE(missing.Poll(succeeded));
    EXPECT_FALSE(succeeded);
}

// Success copies the clip over the target and deletes the temporary clip; failure, cancel and a
// success without a clip delete it and leave the target alone; cancel ends the utility.
TEST(ClipJobs, OutcomesOfTheUtility) {
    const fs::path out = testsupport::makeTempDir("out");
    const std::string target = (out / "clip.wmv").string();
    testsupport::writeFile(target, "old clip");
    struct Case {
        int exitCode, sleepSeconds;
        bool cancel;
        const char* targetAfter;
        bool writesClip = true;
    };
    // The cancelled utility would outlive the hang bound three times: Stop must end it.
    const int longer = 3 * static_cast<int>(testsupport::kHangBound.count());
    for (const Case& c : {Case{3, 0, false, "old clip"}, Case{0, longer, true, "old clip"},
                          Case{0, 0, false, "old clip", false}, Case{0, 0, false, "clip"}}) {
        const fs::path programs = testsupport::makeTempDir("prog" + std::to_string(c.exitCode));
        writeFakeUtility(programs, c.exitCode, c.sleepSeconds, c.writesClip);
        CSaveWmvClip job("/v/a.wmv", target, 0, 1000, programs.string());
        ASSERT_TRUE(job.Start());
        if (c.cancel) {
            bool succeeded = false;
            ASSERT_TRUE(testsupport::waitUntil([&] { return !recordedArguments(programs).empty(); }))
                << "the utility did not start";
            EXPECT_FALSE(job.Poll(succeeded));
            const auto began = std::chrono::steady_clock::now();
            job.Stop();
            EXPECT_LT(std::chrono::steady_clock::now() - began, testsupport::kHangBound);
        } else {
            EXPECT_EQ(c.exitCode == 0 && c.writesClip, runToEnd(job));
        }
        EXPECT_FALSE(fs::exists(job.GetTemporaryClip())) << c.exitCode;
        EXPECT_EQ(c.targetAfter, testsupport::readFile(target));
    }
    EXPECT_EQ(std::vector<fs::path>{fs::path(target)},
              std::vector<fs::path>(fs::directory_iterator(out), fs::directory_iterator()));
}

// The MPEG job cuts in-process; cancelled in the middle it leaves the target as it was and
// nothing beside it.
TEST(ClipJobs, MpegClipAndCancel) {
    MpegSource mpeg;
    ASSERT_NO_FATAL_FAILURE(makeMpegSource(mpeg));
    const auto& [source, out, target] = mpeg;

    auto cancelled = CreateClipJob(source.string(), target, 1000, 28000);
    ASSERT_TRUE(cancelled->Start());
    cancelled->Stop();
    EXPECT_EQ("old clip", testsupport::readFile(target));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(out), fs::directory_iterator()));

    auto job = CreateClipJob(source.string(), target, 1000, 2000);
    ASSERT_TRUE(job->Start());
    EXPECT_TRUE(runToEnd(*job));
    const auto probe = cliptest::probeMedia(target);
    ASSERT_EQ(50u, probe.frameNumbers.size());
    EXPECT_EQ(25, probe.frameNumbers.front());

    auto failing = CreateClipJob((out / "missing.mpg").string(), target, 0, 1000);
    ASSERT_TRUE(failing->Start());
    EXPECT_FALSE(runToEnd(*failing));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(out), fs::directory_iterator()));
}

// The program's names are Windows-1252: a source and a target whose names hold accented letters
// and a curly quote are the files of those names on disk (UTF-8), for both jobs; nothing is
// written under the Windows-1252 bytes.
TEST(ClipJobs, AccentedNamesAreTheFilesOnDisk) {
    const fs::path folder = testsupport::makeTempDir("accents") / "Vid\u00e9os";
    fs::create_directories(folder);
    const fs::path source = folder / "d\u00e9position.mpg";
    std::string error;
    ASSERT_TRUE(
        testsupport::writeNumberedClip(source.string(), testsupport::ClipFormat::Mpeg, 30, {}, &error))
        << error;
    const fs::path target = folder / "t\u00e9moin l\u2019arriv\u00e9e.mpg";
    auto job =
        CreateClipJob(plat::fs::fromHost(source.string()), plat::fs::fromHost(target.string()), 1000, 2000);
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(job->Start());
    EXPECT_TRUE(runToEnd(*job));
    EXPECT_EQ(50u, cliptest::probeMedia(target.string()).frameNumbers.size());

    const fs::path programs = testsupport::makeTempDir("prog");
    writeFakeUtility(programs, 0);
    const fs::path wmvSource = folder / "d\u00e9position.wmv";
    testsupport::writeFile(wmvSource.string(), "source");
    const fs::path wmvTarget = folder / "t\u00e9moin.wmv";
    CSaveWmvClip wmv(plat::fs::fromHost(wmvSource.string()), plat::fs::fromHost(wmvTarget.string()), 0, 1000,
                     programs.string());
    ASSERT_TRUE(wmv.Start());
    EXPECT_TRUE(runToEnd(wmv));
    const std::vector<std::string> arguments = recordedArguments(programs);
    ASSERT_FALSE(arguments.empty());
    EXPECT_EQ(wmvSource.string(), arguments[0]);
    EXPECT_EQ("clip", testsupport::readFile(wmvTarget.string()));

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"d\u00e9position.mpg", "d\u00e9position.wmv",
                                        "t\u00e9moin l\u2019arriv\u00e9e.mpg", "t\u00e9moin.wmv"}),
              names);
}

// Without the clip-cutting module, or with one that lacks an entry, both jobs fail at their start
// with their messages, nothing is cut, and the log names the module and the loader's reason; once
// the module can be found again the next job binds it and cuts.
TEST(ClipJobs, WithoutTheCuttingModule) {
    MpegSource mpeg;
    ASSERT_NO_FATAL_FAILURE(makeMpegSource(mpeg));
    const auto& [source, out, target] = mpeg;
    const fs::path programs = testsupport::makeTempDir("prog");
    writeFakeUtility(programs, 0);
    const fs::path log = testsupport::testRoot() / "clipjobs.log";

    struct Case {
        fs::path folder;
        std::string reason;
    };
    for (const Case& c : {Case{testsupport::makeTempDir("no module"), "no such file"},
                          Case{PARTIAL_CLIPCUT_DIR, "tessaly_clipcut_windows_media_supported"}}) {
        CVXLogger::Reset();
        CVXLogger::InitLoggerWithLogFileName(log.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        plat::sys::setOwnModuleFolderForTesting(c.folder.string());
        plat::media::forgetClipCutModuleForTesting();
        RecordingSink sink;

        EXPECT_FALSE(LoadWmvCore()) << c.folder;
        CSaveWmvClip wmv("/v/a.wmv", target, 0, 1000, programs.string());
        EXPECT_FALSE(wmv.Start());
        auto mpeg = CreateClipJob(source.string(), target, 1000, 1000);
        EXPECT_FALSE(mpeg->Start());
        bool succeeded = true;
        EXPECT_TRUE(mpeg->Poll(succeeded));
        EXPECT_FALSE(succeeded);
        mpeg->Stop();
        EXPECT_EQ((std::vector<std::string>{
                      "WMV support is not installed!\nThe application cannot save video clips "
                      "from the transcript at this time.",
                      "Could not find application support file!\nlibtessaly_clipcut.so\n"
                      "Reinstalling the application may fix this problem."}),
                  sink.texts)
            << c.folder;
        EXPECT_TRUE(recordedArguments(programs).empty());
        EXPECT_EQ("old clip", testsupport::readFile(target));

        CVXLogger::Destroy();
        const std::string text = testsupport::readFile(log);
        const auto line = text.find("Failed to load the clip-cutting module: libtessaly_clipcut.so: ");
        ASSERT_NE(std::string::npos, line) << text;
        EXPECT_NE(std::string::npos, text.find(c.reason, line)) << text;
        std::error_code ignored;
        fs::remove(log, ignored);
    }

    plat::sys::setOwnModuleFolderForTesting({});
    auto job = CreateClipJob(source.string(), target, 1000, 1000);
    ASSERT_TRUE(job->Start());
    EXPECT_TRUE(runToEnd(*job));
    EXPECT_EQ(25u, cliptest::probeMedia(target).frameNumbers.size());
    CVXLogger::Reset();
}

// No job reports an empty clip as made, nor writes over its source: the MPEG job fails for a
// range at or past the end of the video and cuts a range that runs past it to the end; the
// Windows Media job does the same through the clip utility; a target that is the source (also
// through a link) fails both jobs, the utility not even started, and the source stays whole.
TEST(ClipJobs, NoEmptyClipAndNeverTheSource) {
    MpegSource mpeg;
    ASSERT_NO_FATAL_FAILURE(makeMpegSource(mpeg));  // 30 s: frames 0 to 749
    const fs::path wmvSource = testsupport::makeTempDir("wmv") / "a.wmv";
    std::string error;
    ASSERT_TRUE(
        testsupport::writeNumberedClip(wmvSource.string(), testsupport::ClipFormat::Wmv, 2, {}, &error))
        << error;  // frames 0 to 49
    const std::string movrexFolder = fs::path(MOVREX_PROGRAM).parent_path().string();
    struct Case {
        bool wmv;
        int start, length;
        int last;  // the clip's last frame, or -1 when no clip is made
    };
    for (const Case& c :
         {Case{false, 40000, 2000, -1}, Case{false, 30000, 1000, -1}, Case{false, 29000, 5000, 749},
          Case{true, 2000, 1000, -1}, Case{true, 1500, 3000, 49}}) {
        const std::string source = c.wmv ? wmvSource.string() : mpeg.source.string();
        const std::string target = (mpeg.out / (c.wmv ? "clip.wmv" : "clip.mpg")).string();
        testsupport::writeFile(target, "old clip");
        std::unique_ptr<ILongProcess> job;
        if (c.wmv)
            job = std::make_unique<CSaveWmvClip>(source, target, c.start, c.length, movrexFolder);
        else
            job = CreateClipJob(source, target, c.start, c.length);
        SCOPED_TRACE(source + " " + std::to_string(c.start));
        ASSERT_TRUE(job->Start());
        EXPECT_EQ(c.last >= 0, runToEnd(*job));
        if (c.last < 0) {
            EXPECT_EQ("old clip", testsupport::readFile(target));
        } else {
            const auto probe = cliptest::probeMedia(target);
            ASSERT_FALSE(probe.frameNumbers.empty());
            EXPECT_EQ(c.last, probe.frameNumbers.back());
        }
        fs::remove(target);
    }

    const fs::path programs = testsupport::makeTempDir("prog");
    writeFakeUtility(programs, 0);
    const std::string mpegBytes = testsupport::readFile(mpeg.source);
    const std::string wmvBytes = testsupport::readFile(wmvSource);
    fs::create_symlink(wmvSource, wmvSource.parent_path() / "link.wmv");
    fs::create_symlink(mpeg.source, mpeg.source.parent_path() / "link.mpg");
    for (const fs::path& target : {wmvSource, wmvSource.parent_path() / "link.wmv"}) {
        CSaveWmvClip job(wmvSource.string(), target.string(), 0, 1000, programs.string());
        ASSERT_TRUE(job.Start());
        EXPECT_FALSE(runToEnd(job)) << target;
        EXPECT_TRUE(recordedArguments(programs).empty()) << target;
    }
    for (const fs::path& target : {mpeg.source, mpeg.source.parent_path() / "link.mpg"}) {
        auto job = CreateClipJob(mpeg.source.string(), target.string(), 0, 1000);
        ASSERT_TRUE(job->Start());
        EXPECT_FALSE(runToEnd(*job)) << target;
    }
    EXPECT_TRUE(mpegBytes == testsupport::readFile(mpeg.source));
    EXPECT_TRUE(wmvBytes == testsupport::readFile(wmvSource));
}

}  // namespace
