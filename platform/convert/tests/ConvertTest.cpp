#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/convert/Convert.h"
#include "tools/testsupport/TestEnvironment.h"

namespace stdfs = std::filesystem;

// A stand-in LibreOffice that records its arguments and environment and writes the output.
TEST(Convert, ArgumentVectorPrivateProfileAndEnvironment) {
    const stdfs::path dir = testsupport::makeTempDir("convert");
    const stdfs::path program = dir / "soffice";
    testsupport::writeFile(
        program,
        "#!/bin/sh\n"
        "printf '%s|' \"$@\" > \"$(dirname \"$0\")/args\"\n"
        "echo \"$HOME|$TMPDIR|$SAL_USE_VCLPLUGIN|${DISPLAY-none}\" > \"$(dirname \"$0\")/env\"\n"
        "echo converted\n"
        "eval out=\\${$(($#-1))}\n"
        "touch \"$out/-in put.pdf\"\n");
    stdfs::permissions(program, stdfs::perms::owner_all);
    const stdfs::path profile = dir / "my profile";
    const stdfs::path out = testsupport::makeTempDir("out");
    const std::string input = (out / "-in put.docx").string();
    testsupport::writeFile(input, "x");
    ::setenv("DISPLAY", ":9", 1);

    plat::convert::Options options;
    options.program = program.string();
    options.profile = profile.string();
    options.seconds = 10;
    std::string produced, details, logged;
    ASSERT_EQ(plat::convert::convert(options, input, out.string(), "pdf", produced, details,
                                     [&logged](const std::string& line) { logged += line; }),
              plat::convert::Result::Ok)
        << details;
    EXPECT_EQ(produced, (out / "-in put.pdf").string());
    EXPECT_EQ(logged, "converted");
    EXPECT_EQ(testsupport::readFile(dir / "args"),
              "--headless|--invisible|--nologo|--norestore|--nodefault|--nolockcheck|-env:UserInstallation="
              "file://" +
                  (dir / "my%20profile").string() + "|--convert-to|pdf|--outdir|" + out.string() + "|" +
                  input + "|");
    EXPECT_EQ(testsupport::readFile(dir / "env"), profile.string() + "|" + out.string() + "|svp|none\n");
    struct stat info {};
    ASSERT_EQ(::stat(profile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_NE(
        testsupport::readFile(profile / "user" / "registrymodifications.xcu").find("DisableMacrosExecution"),
        std::string::npos);
    ::unsetenv("DISPLAY");
}

TEST(Convert, MissingProgramOrNoOutput) {
    const stdfs::path dir = testsupport::makeTempDir("convert");
    plat::convert::Options options;
    options.program = (dir / "absent").string();
    std::string produced, details;
    auto ignore = [](const std::string&) {};
    EXPECT_EQ(plat::convert::convert(options, "x.docx", dir.string(), "pdf", produced, details, ignore),
              plat::convert::Result::Missing);
    const stdfs::path program = dir / "soffice";
    testsupport::writeFile(program, "#!/bin/sh\nexit 0\n");
    stdfs::permissions(program, stdfs::perms::owner_all);
    options.program = program.string();
    options.profile = (dir / "profile").string();
    EXPECT_EQ(plat::convert::convert(options, (dir / "x.docx").string(), dir.string(), "pdf", produced,
                                     details, ignore),
              plat::convert::Result::Failed);
    EXPECT_EQ(details, "LibreOffice could not convert the document (exit code 0).");
}
