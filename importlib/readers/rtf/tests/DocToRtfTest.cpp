#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>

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
    EXPECT_EQ(noWriter.Convert(source.string(), target), -1);
    EXPECT_EQ(noWriter.GetDetails(),
              "Converting this kind of document needs LibreOffice; install libreoffice-writer-nogui.");

    CDocToRtf working(OptionsFor(StandIn(kConverting)));
    EXPECT_EQ(working.Convert((dir / "absent.doc").string(), target), -2);

    CDocToRtf refusing(OptionsFor(StandIn("exit 1\n")));
    EXPECT_EQ(refusing.Convert(source.string(), target), -3);
    EXPECT_FALSE(stdfs::exists(target));

    CDocToRtf sleeping(OptionsFor(StandIn("sleep 30\n"), 1));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sleeping.Convert(source.string(), target), -3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_FALSE(stdfs::exists(target));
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
    CDocToRtf converter(OptionsFor(program, 120));
    ASSERT_EQ(converter.Convert((dir / "in.fodt").string(), (dir / "out.rtf").string()), 0)
        << converter.GetDetails();
    CFixedAdvanceMetrics metrics;
    CRtfToAscii layout(metrics);
    ASSERT_TRUE(layout.ConvertToText((dir / "out.rtf").string(), (dir / "out.txt").string()));
    const std::string text = testsupport::readFile(dir / "out.txt");
    EXPECT_NE(text.find("First line"), std::string::npos) << text;
    EXPECT_NE(text.find("Second line"), std::string::npos) << text;
}
