/*
 * Runs the installer checks against a context built on a temporary home folder and reads their
 * answers back from it: properties, target paths, log lines, message boxes and failures. The host
 * name lookup and the program runner are handed in by the tests, so the SQL checks depend on
 * neither the real computer name nor a running service manager. The migration test instead works
 * on real files and takes one context through several steps, where the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "installer/Checks.h"
#include "installer/RavlocApi.h"
#include "installer/tests/InstallerTestSupport.h"
#include "platform/task/Runner.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// The lookup is a callable that fills in the name and returns true, or sets an error code and
// returns false, so both outcomes can be forced here.
TEST(Checks, NamesTheSqlGroupOfThisComputer) {
    auto context = installertest::makeContext(testsupport::makeTempDir("home"));
    SetQRBSecurityGroup(context, [](std::string& name, unsigned long&) {
        name = "CASESRV";
        return true;
    });
    EXPECT_EQ(context.property("QrbSqlGroup"), "SQLServerMSSQLUser$CASESRV$ROROZUVAVORU");
    EXPECT_TRUE(installertest::logged(context,
                                      "Vantor Quillan SQL group is SQLServerMSSQLUser$CASESRV$ROROZUVAVORU"));

    // The context still holds the name set for CASESRV, so the failing lookup has to clear the
    // property, not merely leave it alone. The result stays 0, and the code 5 comes back in the
    // log as "Err: 5".
    EXPECT_EQ(SetQRBSecurityGroup(context,
                                  [](std::string&, unsigned long& error) {
                                      error = 5;
                                      return false;
                                  }),
              0u);
    EXPECT_EQ(context.property("QrbSqlGroup"), "");
    EXPECT_TRUE(installertest::logged(
        context, "ZRT Custom Action Failure - Failed to acquire hostname - ret: -1  Err: 5"));
}

// Answers in place of a real program with prepared output and exit code. It returns true even when
// the code is 1, so the caller has to judge a failed command by the exit code and the text.
class ShowRunner : public plat::task::Runner {
public:
    bool run(const std::string&, const std::vector<std::string>& arguments, std::string& out,
             std::uint32_t& exitCode) override {
        // The unit is expected as the last argument; back() needs the list not to be empty.
        unit = arguments.back();
        out = output;
        exitCode = code;
        return true;
    }
    std::string output;
    std::uint32_t code = 0;
    std::string unit;
};

TEST(Checks, OnlyAServiceKnownToBeStoppedClearsTheBrowserFlag) {
    installertest::setSetting(
        "Systemctl",
        installertest::writeScript(testsupport::makeTempDir("bin") / "systemctl", "exit 0\n").string());
    installertest::setSetting("SQLBrowserService", "mssql-browser");
    // Doubt counts as running: only a loaded unit that reports itself inactive leaves the flag
    // empty. An unknown unit, an unfamiliar state and a command that exits with 1 each keep "1"
    // and differ in the last log line.
    const struct {
        const char* output;
        std::uint32_t code;
        const char* value;
        const char* line;
    } cases[] = {
        {"LoadState=loaded\nActiveState=active\n", 0, "1", "SERVICE_STATUS.dwCurrentState = SERVICE_RUNNING"},
        {"LoadState=loaded\nActiveState=inactive\n", 0, "", "The SQL Browser Service is not running."},
        {"LoadState=not-found\nActiveState=inactive\n", 0, "1", "Failed to open SQL browser service."},
        {"LoadState=loaded\nActiveState=strange\n", 0, "1", "Failed to query status of SQL browser service."},
        {"Failed to connect to bus\n", 1, "1", "Failed to open service control manager."},
    };
    for (const auto& c : cases) {
        auto context = installertest::makeContext(testsupport::makeTempDir("home"));
        ShowRunner runner;
        runner.output = c.output;
        runner.code = c.code;
        EXPECT_EQ(SetSQLBrowserStatus(context, runner), 0u);
        EXPECT_EQ(context.property("SQLBrowserRunning"), c.value) << c.output;
        EXPECT_EQ(context.log().front(), "GetSQLBrowserStatus");
        EXPECT_EQ(context.log().back(), c.line) << c.output;
        // Shows that the unit asked about comes from the SQLBrowserService setting made above and
        // not from a fixed name.
        EXPECT_EQ(runner.unit, "mssql-browser");
    }
}

// The path is the parent of the case folder with the parent's own name added: /srv/q/Cases/ gives
// /srv/q, then /srv/q/q. A trailing separator makes no difference, and backslashes count as
// slashes. /Cases and Cases have no named parent, so nothing is set and nothing is reported.
TEST(Checks, PutsTheNoiseWordsBesideTheCaseFolder) {
    const struct {
        const char* caseRoot;
        const char* folder;  // null: nothing set
        std::uint32_t result;
    } cases[] = {
        {"/srv/q/Cases/", "/srv/q/q", 0},
        {"/srv/q/Cases", "/srv/q/q", 0},
        {"\\srv\\quillan\\Cases\\", "/srv/quillan/quillan", 0},
        {"/Cases", nullptr, 0},
        {"Cases", nullptr, 0},
        {"", nullptr, 0},
        {"srv/q/Cases", nullptr, 161},
    };
    for (const auto& c : cases) {
        auto context = installertest::makeContext(testsupport::makeTempDir("home"));
        context.setProperty("CASE_ROOT", c.caseRoot);
        EXPECT_EQ(GetNoiseWordsPath(&context), c.result) << c.caseRoot;
        if (c.folder) {
            ASSERT_EQ(context.targetPathsSet().size(), 1u) << c.caseRoot;
            EXPECT_EQ(context.targetPathsSet()[0],
                      std::make_pair(std::string("NOISE_WORDS"), std::string(c.folder)));
        } else {
            EXPECT_TRUE(context.targetPathsSet().empty()) << c.caseRoot;
        }
        EXPECT_EQ(context.boxes().size(), c.result ? 1u : 0u) << c.caseRoot;
        // Only the relative srv/q/Cases gets this far with an error: it yields srv/q/q, which is
        // refused with 161. The log line labelled CASE_ROOT carries that resulting path, not the
        // property's value.
        if (c.result) {
            EXPECT_EQ(context.boxes()[0].text,
                      "The installer was unable to set the path for the noise words file.");
            EXPECT_TRUE(installertest::logged(context, "Failure to set NOISE_WORDS -> Error: 161"));
            EXPECT_TRUE(installertest::logged(context, "CASE_ROOT: srv/q/q"));
            ASSERT_EQ(context.failures().size(), 1u);
            EXPECT_NE(context.failures()[0].find("srv/q/q: it is not an absolute path"), std::string::npos)
                << context.failures()[0];
        }
    }
}

TEST(Checks, MigratesTheEarlierScriptFiles) {
    const fs::path old = testsupport::makeTempDir("old/scripts");
    testsupport::writeFile(old / "global.js", "g");
    testsupport::writeFile(old / "cases.js", "c");
    const fs::path home = testsupport::makeTempDir("home");
    const fs::path destination = home / "new" / "scripts";
    auto context = installertest::makeContext(home);
    context.setProperty("CustomActionData", destination.string());

    EXPECT_EQ(MigrateGlobalSettings(&context), 0u);
    EXPECT_EQ(context.log(), (std::vector<std::string>{"> MigrateGlobalSettings()",
                                                       "No script files found for migration."}));

    // The component names one file, yet cases.js must arrive as well: the folder holding the named
    // file is what gets copied. The destination does not exist beforehand.
    context.addComponent(kScriptComponentCode, (old / "global.js").string());
    EXPECT_EQ(MigrateGlobalSettings(&context), 0u);
    EXPECT_EQ(testsupport::readFile(destination / "global.js"), "g");
    EXPECT_EQ(testsupport::readFile(destination / "cases.js"), "c");
    EXPECT_EQ(context.log().back(), "< MigrateGlobalSettings()");

    // Adding the same code again has to take the place of the earlier path.
    context.addComponent(kScriptComponentCode, "/nonexistent/scripts/global.js");
    EXPECT_EQ(MigrateGlobalSettings(&context), 0u);
    EXPECT_EQ(context.log().back(), "The script folder /nonexistent/scripts was not found.");

    // A destination that cannot be made: the copy fails, said in the log.
    testsupport::writeFile(home / "file.txt", "f");
    // Puts the good source back after the missing folder above, so that the destination is the one
    // thing that can fail.
    context.addComponent(kScriptComponentCode, (old / "global.js").string());
    context.setProperty("CustomActionData", (home / "file.txt/scripts").string());
    EXPECT_EQ(MigrateGlobalSettings(&context), 0u);
    EXPECT_TRUE(installertest::logged(
        context, "ERROR: Failed to copy files from " + old.string() + "/* to " + (home / "file.txt/scripts").string()));
}

}  // namespace
