#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "importlib/readers/rtf/DocToRtf.h"
#include "importlib/readers/rtf/RtfToAscii.h"
#include "platform/text/Cp1252.h"
#include "tools/testsupport/TestEnvironment.h"

namespace stdfs = std::filesystem;

namespace {

// A stand-in LibreOffice laid out as Debian's (program/soffice beside its merged library), with
// the writer module or without it.
std::string StandIn(const std::string& script, bool writerModule = true) {
    static int n = 0;
    const stdfs::path program = testsupport::makeTempDir("office" + std::to_string(n++)) / "program";
    stdfs::create_directories(program);
    testsupport::writeFile(program / "libmergedlo.so", "");
    if (writerModule) testsupport::writeFile(program / "libswlo.so", "");
    testsupport::writeFile(program / "soffice", "#!/bin/sh\n" + script);
    stdfs::permissions(program / "soffice", stdfs::perms::owner_all);
    return (program / "soffice").string();
}

// Writes its RTF as <outdir>/<input's stem>.rtf and keeps the input's name beside itself.
const char* kConverting =
    "eval out=\\${$(($#-1))}\n"
    "eval in=\\${$#}\n"
    "basename \"$in\" > \"$(dirname \"$0\")/input-name\"\n"
    "printf '{\\\\rtf1 Converted\\\\par}' > \"$out/$(basename \"${in%.*}\").rtf\"\n";

plat::convert::Options OptionsFor(const std::string& program, int seconds = 20) {
    plat::convert::Options options;
    options.program = program;
    options.profile = (testsupport::makeTempDir("profile") / "p").string();
    options.seconds = seconds;
    return options;
}

}  // namespace

TEST(DocToRtf, ConvertsACopyUnderItsOwnName) {
    const std::string program = StandIn(kConverting);
    const stdfs::path dir = testsupport::makeTempDir("docrtf");
    const stdfs::path source = dir / "-x; rm name.docx";
    testsupport::writeFile(source, "PK");
    CDocToRtf converter(OptionsFor(program));
    ASSERT_EQ(converter.Convert(source.string(), (dir / "out.rtf").string()), 0) << converter.GetDetails();
    EXPECT_EQ(testsupport::readFile(dir / "out.rtf"), "{\\rtf1 Converted\\par}");
    EXPECT_EQ(testsupport::readFile(stdfs::path(program).parent_path() / "input-name"), "document.docx\n");
    // The work folder goes with the conversion.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(dir), stdfs::directory_iterator()), 2);
}

TEST(DocToRtf, FilesWithAccentedNamesAreFoundByTheSystemsNames) {
    // On disk the names are UTF-8; the import hands them on as the system's (Windows-1252).
    const std::string program = StandIn(kConverting);
    const stdfs::path dir = testsupport::makeTempDir("docaccent");
    testsupport::writeFile(dir /
                               "D\xc3\xa9position \xe2\x80\x9c"
                               "A\xe2\x80\x9d.docx",
                           "PK");
    const std::string folder = plat::text::utf8ToCp1252(dir.string());
    const std::string name = folder +
                             "/D\xe9position \x93"
                             "A\x94";
    CDocToRtf converter(OptionsFor(program));
    ASSERT_EQ(converter.Convert(name + ".docx", name + ".rtf"), 0) << converter.GetDetails();
    CFixedAdvanceMetrics metrics;
    CRtfToAscii layout(metrics);
    ASSERT_TRUE(layout.ConvertToText(name + ".rtf", name + ".txt"));
    const std::string text = testsupport::readFile(dir /
                                                   "D\xc3\xa9position \xe2\x80\x9c"
                                                   "A\xe2\x80\x9d.txt");
    EXPECT_NE(text.find("Converted"), std::string::npos) << text;
}

TEST(DocToRtf, GivesItsCodesForEachFailure) {
    const stdfs::path dir = testsupport::makeTempDir("docfail");
    const stdfs::path source = dir / "in.doc";
    testsupport::writeFile(source, "x");
    const std::string target = (dir / "out.rtf").string();

    CDocToRtf noWriter(OptionsFor(StandIn(kConverting, false)));
    EXPECT_EQ(noWriter.Convert(source.string(), target), CDocToRtf::kOfficeMissing);
    EXPECT_EQ(noWriter.GetDetails(),
              "Converting this kind of document needs LibreOffice; install libreoffice-writer-nogui.");

    CDocToRtf working(OptionsFor(StandIn(kConverting)));
    EXPECT_EQ(working.Convert((dir / "absent.doc").string(), target), CDocToRtf::kUnreadable);
    EXPECT_EQ(working.GetDetails(), "The file absent.doc cannot be read.");

    // A failure says the conversion failed with LibreOffice's last words, which name no file by the
    // private folder it worked in, or else with its exit status; every line it printed is kept.
    const struct {
        const char* script;
        std::string details;
    } failures[] = {
        {"echo 'convert in.doc -> out.rtf'\necho 'Error: source file could not be loaded'\necho\nexit 1\n",
         "The conversion of in.doc failed. LibreOffice said: Error: source file could not be loaded"},
        {"eval in=\\${$#}\necho \"Error: storing <file://$in> as $(dirname \"$in\")/document.rtf failed\"\n",
         "The conversion of in.doc failed. LibreOffice said: Error: storing <document.doc> as document.rtf "
         "failed"},
        {"exit 3\n",
         "The conversion of in.doc failed: LibreOffice could not convert the document (exit code 3)."},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.script);
        CDocToRtf refusing(OptionsFor(StandIn(failure.script)));
        EXPECT_EQ(refusing.Convert(source.string(), target), CDocToRtf::kRefused);
        EXPECT_EQ(refusing.GetDetails(), failure.details);
        EXPECT_FALSE(stdfs::exists(target));
        if (&failure == &failures[0]) {
            EXPECT_EQ(refusing.GetConverterLines(),
                      (std::vector<std::string>{"convert in.doc -> out.rtf",
                                                "Error: source file could not be loaded", ""}));
        }
    }

    CDocToRtf sleeping(OptionsFor(StandIn("sleep 30\n"), 1));
    EXPECT_EQ(sleeping.Convert(source.string(), target), CDocToRtf::kTimedOut);
    EXPECT_EQ(sleeping.GetDetails(), "LibreOffice did not finish converting in.doc within 1 s.");
    EXPECT_FALSE(stdfs::exists(target));
}

// Cancel from another thread stops LibreOffice with what it started at once, however long it was
// given: the stand-in would wait an hour.
TEST(DocToRtf, CancelStopsTheConverter) {
    const stdfs::path dir = testsupport::makeTempDir("doccancel");
    const stdfs::path source = dir / "in.doc";
    testsupport::writeFile(source, "x");
    const stdfs::path started = dir / "started";
    // Writes the pid of a process it starts, then waits for it.
    CDocToRtf converter(OptionsFor(StandIn("sleep 3600 &\necho $! > '" + started.string() + ".tmp'\nmv '" +
                                           started.string() + ".tmp' '" + started.string() + "'\nwait\n"),
                                   7200));
    std::atomic<bool> ended{false};
    std::atomic<bool> rescued{false};
    using Clock = std::chrono::steady_clock;
    std::atomic<Clock::rep> cancelledAt{0};
    std::thread canceller([&] {
        testsupport::waitUntil([&] { return stdfs::exists(started); });
        cancelledAt = Clock::now().time_since_epoch().count();
        converter.Cancel();
        // A Cancel that does not reach LibreOffice would hold the test for the hour: past the
        // bound of a hang the stand-in is ended here, and the test fails.
        if (!testsupport::waitUntil([&] { return ended.load(); })) {
            rescued = true;
            ::kill(std::stoi(testsupport::readFile(started)), SIGKILL);
        }
    });
    EXPECT_EQ(converter.Convert(source.string(), (dir / "out.rtf").string()), CDocToRtf::kCancelled);
    const auto took = Clock::now() - Clock::time_point(Clock::duration(cancelledAt.load()));
    ended = true;
    canceller.join();
    EXPECT_FALSE(rescued) << "Cancel did not stop the converter";
    EXPECT_LT(took, testsupport::kHangBound / 2);
    EXPECT_EQ(converter.GetDetails(), "The conversion of in.doc was cancelled.");
    const int sleeper = std::stoi(testsupport::readFile(started));
    // Gone, or ended and waiting for whoever adopted it to reap it.
    const auto gone = [&] {
        const std::string stat = testsupport::readFile("/proc/" + std::to_string(sleeper) + "/stat");
        const std::size_t close = stat.rfind(')');
        return stat.empty() || (close != std::string::npos && stat.compare(close, 3, ") Z") == 0);
    };
    EXPECT_TRUE(testsupport::waitUntil(gone));
    EXPECT_FALSE(stdfs::exists(dir / "out.rtf"));
}

// With the real LibreOffice: a word-processor document becomes RTF that the layout reads.
TEST(DocToRtf, AWordProcessorDocumentBecomesText) {
    const std::string program = plat::convert::findOfficeProgram("");
    if (program.empty() || !plat::convert::hasModule(program, "libswlo.so"))
        GTEST_SKIP() << "LibreOffice with its writer is not installed (libreoffice-writer-nogui)";
    const stdfs::path dir = testsupport::makeTempDir("docreal");
    // A flat document LibreOffice's writer reads, made here.
    testsupport::writeFile(
        dir / "in.fodt",
        "<?xml version=\"1.0\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
        "<office:body><office:text><text:p>First line</text:p><text:p>Second line</text:p>"
        "</office:text></office:body></office:document>\n");
    CDocToRtf converter(OptionsFor(program, testsupport::kNoTimeLimitSeconds));
    ASSERT_EQ(converter.Convert((dir / "in.fodt").string(), (dir / "out.rtf").string()), 0)
        << converter.GetDetails();
    CFixedAdvanceMetrics metrics;
    CRtfToAscii layout(metrics);
    ASSERT_TRUE(layout.ConvertToText((dir / "out.rtf").string(), (dir / "out.txt").string()));
    const std::string text = testsupport::readFile(dir / "out.txt");
    EXPECT_NE(text.find("First line"), std::string::npos) << text;
    EXPECT_NE(text.find("Second line"), std::string::npos) << text;
}
