/*
 * Runs convert() against small shell scripts in LibreOffice's place and, where it is installed,
 * against the real program. The scripts show exactly what the child receives and how a run without
 * output is reported; the real program is watched through a listening socket for any connection it
 * makes. Each run that gets as far as the profile is given one under a test folder, so the user's
 * own profile is left alone.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/convert/Convert.h"
#include "tools/testsupport/TestEnvironment.h"

namespace stdfs = std::filesystem;

// A stand-in LibreOffice that records its arguments and environment and writes the output.
TEST(Convert, ArgumentVectorPrivateProfileAndEnvironment) {
    const stdfs::path dir = testsupport::makeTempDir("convert");
    const stdfs::path program = dir / "soffice";
    // The script ends each argument with a bar, so the boundaries between them stay visible.
    // ${DISPLAY-none} gives "none" only when the variable is unset, not when it is empty. The eval
    // line picks the last argument but one: with twelve arguments that is the eleventh, the output
    // folder, where the script creates the expected file.
    testsupport::writeFile(
        program,
        "#!/bin/sh\n"
        "printf '%s|' \"$@\" > \"$(dirname \"$0\")/args\"\n"
        "echo \"$HOME|$TMPDIR|$SAL_USE_VCLPLUGIN|${DISPLAY-none}\" > \"$(dirname \"$0\")/env\"\n"
        "echo converted\n"
        "eval out=\\${$(($#-1))}\n"
        "touch \"$out/-in put.pdf\"\n");
    // Without the execute bit findOfficeProgram would reject the script and the result would be
    // Missing.
    stdfs::permissions(program, stdfs::perms::owner_all);
    const stdfs::path profile = dir / "my profile";
    const stdfs::path out = testsupport::makeTempDir("out");
    // The name has a leading dash and a space: the folder in front keeps it from being read as an
    // option, and the space shows that the path arrives in one piece.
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
    // Lines reach the callback without their newline, so the script's echo appears as the bare
    // word.
    EXPECT_EQ(logged, "converted");
    // The profile's space is escaped because it travels in a URL, while the plain paths after it
    // keep theirs. A wrapper such as unshare does not show, since the script sees only its own
    // arguments.
    EXPECT_EQ(testsupport::readFile(dir / "args"),
              "--headless|--invisible|--nologo|--norestore|--nodefault|--nolockcheck|-env:UserInstallation="
              "file://" +
                  (dir / "my%20profile").string() + "|--convert-to|pdf|--outdir|" + out.string() + "|" +
                  input + "|");
    // DISPLAY was set to ":9" before the call, so "none" proves that it was removed for the child.
    EXPECT_EQ(testsupport::readFile(dir / "env"), profile.string() + "|" + out.string() + "|svp|none\n");
    struct stat info {};
    ASSERT_EQ(::stat(profile.c_str(), &info), 0);
    // The mask drops the file-type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_NE(
        testsupport::readFile(profile / "user" / "registrymodifications.xcu").find("DisableMacrosExecution"),
        std::string::npos);
    ::unsetenv("DISPLAY");
}

TEST(Convert, MissingProgramOrNoOutput) {
    const stdfs::path dir = testsupport::makeTempDir("convert");
    plat::convert::Options options;
    // The program is looked for before anything else, so neither the input nor a profile needs to
    // exist here.
    options.program = (dir / "absent").string();
    std::string produced, details;
    auto ignore = [](const std::string&) {};
    EXPECT_EQ(plat::convert::convert(options, "x.docx", dir.string(), "pdf", produced, details, ignore),
              plat::convert::Result::Missing);
    const stdfs::path program = dir / "soffice";
    // Succeeds without writing anything, which leaves the missing output file as the only sign of
    // failure.
    testsupport::writeFile(program, "#!/bin/sh\nexit 0\n");
    stdfs::permissions(program, stdfs::perms::owner_all);
    options.program = program.string();
    options.profile = (dir / "profile").string();
    EXPECT_EQ(plat::convert::convert(options, (dir / "x.docx").string(), dir.string(), "pdf", produced,
                                     details, ignore),
              plat::convert::Result::Failed);
    // The code 0 in the text shows that the absent file, not the exit code, led to Failed.
    EXPECT_EQ(details, "LibreOffice could not convert the document (exit code 0).");
}

// A document whose picture is linked to an address on this machine: the real converter, with its
// own network or with its settings alone, converts it without a connection reaching the address.
TEST(Convert, LinkedContentNeverReachesTheNetwork) {
    const std::string program = plat::convert::findOfficeProgram("");
    if (program.empty()) GTEST_SKIP() << "LibreOffice is not installed";
    // Non-blocking, so that accept() returns at once when nobody has connected instead of hanging
    // the test.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    socklen_t length = sizeof address;
    // The port was left at 0, which lets the system choose a free one; it is read back here for
    // the address in the document.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    // A flat OpenDocument text, all in one XML file, with two references to the listener: a
    // picture to be loaded with the document and an ordinary hyperlink.
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>"
        "<text:p>Linked picture<draw:frame draw:name=\"p\" text:anchor-type=\"as-char\" svg:width=\"2cm\" "
        "svg:height=\"2cm\"><draw:image xlink:href=\"" +
        url +
        "/picture.png\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>"
        "<text:a xlink:type=\"simple\" xlink:href=\"" +
        url + "/page\">a link</text:a></text:p></office:text></office:body></office:document>\n";
    // A network namespace has a loopback of its own, so an isolated converter cannot reach this
    // listener at all. The second round shares the machine's network, and there the profile's
    // settings alone must prevent the connection.
    for (const bool isolate : {true, false}) {
        SCOPED_TRACE(isolate ? "own network" : "settings alone");
        const stdfs::path dir = testsupport::makeTempDir("linked");
        const std::string input = (dir / "input.fodt").string();
        testsupport::writeFile(input, document);
        plat::convert::Options options;
        options.program = program;
        options.profile = (dir / "profile").string();
        options.seconds = testsupport::kNoTimeLimitSeconds;
        options.isolateNetwork = isolate;
        std::string produced, details;
        // Has to succeed before the socket is checked, since a conversion that failed early would
        // make no connection either.
        ASSERT_EQ(plat::convert::convert(options, input, dir.string(), "pdf", produced, details,
                                         [](const std::string&) {}),
                  plat::convert::Result::Ok)
            << details;
        EXPECT_TRUE(stdfs::exists(produced));
        // The kernel completes connections into the listen queue by itself, so one made at any
        // time during the conversion would still be waiting here.
        const int connection = ::accept(listener, nullptr, nullptr);
        EXPECT_LT(connection, 0) << "the converter connected to " << url;
        if (connection >= 0) ::close(connection);
    }
    ::close(listener);
}
