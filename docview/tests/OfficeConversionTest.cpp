#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "docview/ViewerTech.h"
#include "docview/tests/OfficeFiles.h"
#include "platform/docview/Docview.h"
#include "platform/docview/OfficeConverter.h"
#include "platform/proc/Process.h"
#include "platform/reg/Registry.h"
#include "platform/sys/KnownFolders.h"
#include "tools/testsupport/TestEnvironment.h"

namespace dv = plat::docview;
namespace stdfs = std::filesystem;

namespace {

constexpr const char* kSettingsKey = "Software\\Tessaly\\Orvik Tessaly\\Settings\\DocumentView";

void setSetting(const char* name, const std::string& text) {
    plat::reg::Key key;
    ASSERT_EQ(
        plat::reg::Key::root(plat::reg::Hive::CurrentUser).create(kSettingsKey, plat::reg::kAllAccess, key),
        plat::reg::kSuccess);
    key.setString(name, text);
}

void setSeconds(std::uint32_t seconds) {
    plat::reg::Key key;
    ASSERT_EQ(
        plat::reg::Key::root(plat::reg::Hive::CurrentUser).create(kSettingsKey, plat::reg::kAllAccess, key),
        plat::reg::kSuccess);
    key.setDword("ConvertSeconds", seconds);
}

bool officeInstalled() {
    return !dv::findOfficeProgram(dv::Settings()).empty();
}

#define SKIP_WITHOUT_OFFICE()                                                                            \
    if (!officeInstalled())                                                                              \
    GTEST_SKIP()                                                                                         \
        << "LibreOffice is not installed: install libreoffice-writer-nogui, libreoffice-calc-nogui and " \
           "libreoffice-impress-nogui"

std::string textOf(dv::Handle doc) {
    std::uint32_t length = 0;
    dv::textLength(doc, length);
    std::string text;
    dv::readText(doc, 0, length, text);
    return text;
}

}  // namespace

// One test, one warmed profile for every real conversion.
TEST(OfficeConversion, WordProcessingSpreadsheetDamagedAndConcurrentConversions) {
    SKIP_WITHOUT_OFFICE();
    // Out of the way: a conversion that the machine's load slows is not cut short.
    setSeconds(testsupport::kNoTimeLimitSeconds);
    ASSERT_TRUE(ViewerTechInit());
    const stdfs::path dir = testsupport::makeTempDir("office");

    dv::Handle doc = 0;
    ASSERT_EQ(dv::openDocument(makeDocx(dir / "three.docx"), doc), dv::kOk) << dv::errorDetails();
    dv::FileInfo info;
    dv::fileInfo(doc, info);
    EXPECT_EQ(info.fileId, 1001u);
    int pages = 0;
    dv::pageCount(doc, pages);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(textOf(doc), "First page words\nSecond page words\nThird page words\n");
    std::uint32_t second = 0, third = 0;
    dv::pageStartOffset(doc, 1, second);
    dv::pageStartOffset(doc, 2, third);
    EXPECT_EQ(second, 17u);
    EXPECT_EQ(third, 35u);

    ASSERT_EQ(dv::openDocument(makeXlsx(dir / "sheet.xlsx"), doc), dv::kOk) << dv::errorDetails();
    dv::fileInfo(doc, info);
    EXPECT_GE(info.fileId, 1400u);
    EXPECT_LE(info.fileId, 1493u);
    EXPECT_NE(textOf(doc).find("cell text"), std::string::npos);

    EXPECT_EQ(dv::openDocument(
                  makeDocx(dir / "damaged.docx", "<w:document><w:body><w:p><w:r><w:t>unfinished"), doc),
              dv::kInvalidFile);
    ViewerTechDeInit();

    // Two programs at once, on the same (now warm) profile: they take turns and both succeed.
    const std::string program =
        plat::sys::knownFolder(plat::sys::KnownFolder::ProgramFolder) + "/BaseVT/CreateViewerTechXml";
    plat::proc::Process firstRun, secondRun;
    plat::proc::StartOptions options;
    options.hostArguments = true;
    ASSERT_EQ(plat::proc::Process::start(
                  program, {makeDocx(dir / "one.docx"), (dir / "one.xml").string(), "-t", "WordInfo"},
                  options, firstRun),
              0u);
    ASSERT_EQ(plat::proc::Process::start(
                  program, {makeDocx(dir / "two.docx"), (dir / "two.xml").string(), "-t", "PageInfo"},
                  options, secondRun),
              0u);
    EXPECT_EQ(firstRun.wait(), 0u);
    EXPECT_EQ(secondRun.wait(), 0u);
    EXPECT_NE(testsupport::readFile(dir / "one.xml").find(">Second page words</p>"), std::string::npos);
    EXPECT_NE(testsupport::readFile(dir / "two.xml").find("<page ordinal=\"3\""), std::string::npos);
}

TEST(OfficeConversion, ATimeLimitStopsTheConverterAndEverythingItStarted) {
    const stdfs::path dir = testsupport::makeTempDir("standin");
    const stdfs::path pidFile = dir / "child.pid";
    const stdfs::path soffice = dir / "soffice";
    // The stand-in and its child, deaf to a polite stop, would outlive the hang bound three times.
    const std::string outlives = std::to_string(3 * testsupport::kHangBound.count());
    testsupport::writeFile(soffice, "#!/bin/sh\n(trap '' TERM; sleep " + outlives + ") & echo $! > '" +
                                        pidFile.string() + "'\nwait\n");
    stdfs::permissions(soffice, stdfs::perms::owner_all);
    setSetting("OfficeProgram", soffice.string());
    setSeconds(1);
    ASSERT_TRUE(ViewerTechInit());
    dv::Handle doc = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(dv::openDocument(makeDocx(dir / "slow.docx"), doc), dv::kTimedOut);
    // Stopped by the limit, not ended by the stand-in.
    EXPECT_LT(std::chrono::steady_clock::now() - started, testsupport::kHangBound);
    const int child = std::stoi(testsupport::readFile(pidFile));
    EXPECT_TRUE(testsupport::waitUntil([&] { return ::kill(child, 0) != 0; }));
    ViewerTechDeInit();
}

TEST(OfficeConversion, AMissingConverterNamesThePackageToInstall) {
    const stdfs::path dir = testsupport::makeTempDir("missing");
    setSetting("OfficeProgram", (dir / "no" / "soffice").string());
    ASSERT_TRUE(ViewerTechInit());
    struct Case {
        std::string file;
        const char* package;
    };
    const Case cases[] = {{makeDocx(dir / "a.docx"), "libreoffice-writer-nogui"},
                          {makeXlsx(dir / "b.xlsx"), "libreoffice-calc-nogui"}};
    for (const Case& c : cases) {
        dv::Handle doc = 0;
        EXPECT_EQ(dv::openDocument(c.file, doc), dv::kModuleMissing);
        EXPECT_EQ(
            dv::errorDetails(),
            std::string("Converting this kind of document needs LibreOffice; install ") + c.package + ".");
    }
    ViewerTechDeInit();
}

TEST(OfficeConversion, PasswordProtectedPackagesAreSeenBeforeConversion) {
    const stdfs::path dir = testsupport::makeTempDir("protected");
    // No converter: a package that gets past the check answers 2, a protected one 11.
    setSetting("OfficeProgram", (dir / "no" / "soffice").string());
    ASSERT_TRUE(ViewerTechInit());
    auto odt = [&dir](const char* name, const std::string& entry) {
        return makePackage(
            dir / name,
            {{"mimetype", "application/vnd.oasis.opendocument.text"},
             {"META-INF/manifest.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
              "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
              "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\">" +
                  entry + "</manifest:file-entry></manifest:manifest>"},
             {"content.xml", "<office:document-content/>"}},
            true);
    };
    std::string ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    ole += std::string(504, '\0');
    for (char c : std::string("EncryptedPackage")) ole += c, ole += '\0';
    testsupport::writeFile(dir / "locked.docx", ole);
    struct Case {
        std::string file;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {odt("locked.odt", "<manifest:encryption-data manifest:checksum-type=\"SHA1/1K\"/>"), dv::kProtected},
        {odt("open.odt", ""), dv::kModuleMissing},
        {(dir / "locked.docx").string(), dv::kProtected},
    };
    for (const Case& c : cases) {
        dv::Handle doc = 0;
        EXPECT_EQ(dv::openDocument(c.file, doc), c.expected) << c.file;
    }
    ViewerTechDeInit();
}
