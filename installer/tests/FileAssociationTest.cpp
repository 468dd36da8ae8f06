/*
 * Runs the file association action on temporary home folders and compares what it leaves in
 * mimeapps.list, the MIME packages and the log. The action needs a MIME type for the extension:
 * tests that want a known one write a globs2 file first, the others let the type be declared from
 * the ProgId. Further tests call the helpers behind this directly: reading files up to a limit,
 * naming a declared type and looking up a glob. One test also sends other installer actions
 * through an installation without folders.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "installer/Freedesktop.h"
#include "installer/RavlocApi.h"
#include "installer/tests/InstallerTestSupport.h"
#include "platform/task/Runner.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// The desktop entries listed for one type, in file order. The order counts, because the vectors
// are compared whole.
struct Outcome {
    std::vector<std::string> defaults;
    std::vector<std::string> added;
};

// Reads the lists back through MimeApps instead of comparing text, so the cases depend on the
// entries and not on the layout of the file. A failed load marks the test as failed but does not
// stop it.
Outcome associations(const fs::path& home, const std::string& type) {
    ravloc::MimeApps apps;
    EXPECT_TRUE(apps.load((home / ".config/mimeapps.list").string()));
    return {apps.entries(ravloc::kDefaultApplications, type), apps.entries(ravloc::kAddedAssociations, type)};
}

TEST(FileAssociation, SetsDefaultAndOpenWithListAndTakesOnlyItsOwnDefaultAway) {
    const std::string before_none;
    const std::string otherDefault =
        "# mine\n[Default Applications]\ntext/x-abc=OtherApp.desktop;\n\n[Added Associations]\n"
        "text/x-abc=OtherApp.desktop;\nimage/png=Viewer.desktop;\n";
    // Removing our entry leaves OtherApp.desktop in the added list, and that entry then moves up
    // to be the default.
    const std::string oursDefault =
        "[Default Applications]\ntext/x-abc=Sample.Document.desktop;\n[Added Associations]\n"
        "text/x-abc=Sample.Document.desktop;OtherApp.desktop;\n";
    // Here no other entry remains to take over as default, so both lists end empty and the log
    // says that no progid was found.
    const std::string oursAlone =
        "[Default Applications]\ntext/x-abc=Sample.Document.desktop;\n[Added Associations]\n"
        "text/x-abc=Sample.Document.desktop;\n";
    // Our entry is not the default here, so removal takes it from the added list alone. The
    // default stays OtherApp.desktop, even though Third.desktop now comes first among the added
    // ones.
    const std::string oursAdded =
        "[Default Applications]\ntext/x-abc=OtherApp.desktop;\n[Added Associations]\n"
        "text/x-abc=Sample.Document.desktop;Third.desktop;OtherApp.desktop;\n";
    // The parameters are extension, ProgId, default flag and removal. The extension works with or
    // without its dot, and "Remove=" with nothing after it installs. Flag 0 still sets a default
    // where there is none, as the first case shows; with a default present, 0 keeps it and 1
    // replaces it. On removal the flag makes no difference to whose default is taken away.
    const struct {
        const char* what;
        std::string mimeapps;
        const char* parameters;
        Outcome expected;
    } cases[] = {
        {"no default",
         "",
         "abc?Sample.Document?0?Remove=",
         {{"Sample.Document.desktop"}, {"Sample.Document.desktop"}}},
        {"a default kept",
         otherDefault,
         "abc?Sample.Document?0?Remove=",
         {{"OtherApp.desktop"}, {"OtherApp.desktop", "Sample.Document.desktop"}}},
        {"a default replaced",
         otherDefault,
         ".abc?Sample.Document?1?Install",
         {{"Sample.Document.desktop"}, {"OtherApp.desktop", "Sample.Document.desktop"}}},
        {"our default removed",
         oursDefault,
         "abc?Sample.Document?0?Remove=ALL",
         {{"OtherApp.desktop"}, {"OtherApp.desktop"}}},
        {"letter case of the removal",
         oursDefault,
         "abc?Sample.Document?0?REMOVE=all",
         {{"OtherApp.desktop"}, {"OtherApp.desktop"}}},
        {"our default, nothing left", oursAlone, "abc?Sample.Document?0?Remove=ALL", {{}, {}}},
        {"another default untouched",
         oursAdded,
         "abc?Sample.Document?1?Remove=ALL",
         {{"OtherApp.desktop"}, {"Third.desktop", "OtherApp.desktop"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path home = testsupport::makeTempDir("home");
        // Makes .abc a known extension, so the entries land under text/x-abc and not under a type
        // made from the ProgId.
        testsupport::writeFile(home / ".local/share/mime/globs2", "# globs\n50:text/x-abc:*.abc\n");
        // The first case starts without the file, so the action has to create it.
        if (!c.mimeapps.empty()) testsupport::writeFile(home / ".config/mimeapps.list", c.mimeapps);
        auto context = installertest::makeContext(home);
        context.setProperty("CustomActionData", c.parameters);
        EXPECT_EQ(InstallFileAssociation(&context), 0u);
        const Outcome outcome = associations(home, "text/x-abc");
        EXPECT_EQ(outcome.defaults, c.expected.defaults);
        EXPECT_EQ(outcome.added, c.expected.added);
        EXPECT_TRUE(installertest::logged(context, "sExt = .abc"));
        EXPECT_TRUE(installertest::logged(context, "sProgId = Sample.Document"));
        // Both sides are booleans: the line must appear in the one named case and must be absent
        // from the others.
        EXPECT_EQ(
            installertest::logged(context, "Failed to find a progid to set as default for file type .abc"),
            std::string(c.what) == "our default, nothing left");
        // Picks the two cases that start from this text, the default kept and the default
        // replaced.
        if (c.mimeapps == otherDefault) {
            // Lines the action does not own are written back as they were.
            const std::string text = testsupport::readFile(home / ".config/mimeapps.list");
            // A search backwards from position 0 can match only at the very start, so this asks
            // whether the comment is still the first line.
            EXPECT_EQ(text.rfind("# mine\n", 0), 0u);
            EXPECT_NE(text.find("image/png=Viewer.desktop;\n"), std::string::npos);
        }
    }
}

// A refused parameter list still gives result 0, so the log and the untouched home are what show
// the refusal.
TEST(FileAssociation, LogsItsParametersAndRefusesAWrongCount) {
    const fs::path home = testsupport::makeTempDir("home");
    auto context = installertest::makeContext(home);
    context.setProperty("CustomActionData", "abc?Sample.Document?1");
    EXPECT_EQ(InstallFileAssociation(&context), 0u);
    EXPECT_EQ(context.log(), (std::vector<std::string>{
                                 "> InstallFileAssociation()",
                                 "Parameters: abc?Sample.Document?1",
                                 "File Association Params = abc?Sample.Document?1",
                                 "TZ_ERROR: Incorrect number of parameters, 4 expected, 3 extracted.",
                                 "< InstallFileAssociation()",
                             }));
    // Neither folder exists, so the count is checked before anything is written.
    EXPECT_FALSE(fs::exists(home / ".config"));
    EXPECT_FALSE(fs::exists(home / ".local"));

    // The ProgId becomes part of file names such as Quillan.Document.xml, so one containing "../"
    // would lead to another folder.
    context.setProperty("CustomActionData", "abc?../../evil?1?Remove=");
    EXPECT_EQ(InstallFileAssociation(&context), 0u);
    // The log goes on from the first run, so the line is counted from the end: the error stands
    // just before the closing line.
    EXPECT_EQ(context.log()[context.log().size() - 2].rfind("TZ_ERROR: FileAssoc:", 0), 0u);
    EXPECT_FALSE(fs::exists(home / ".local"));
}

// With no globs2 file in the home, the type is made from the ProgId: Quillan.Document becomes
// application/x-quillan-document. It is declared in a package file that also carries the ProgId's
// name.
TEST(FileAssociation, DeclaresATypeForAnUnknownExtension) {
    const fs::path home = testsupport::makeTempDir("home");
    auto context = installertest::makeContext(home);
    context.setProperty("CustomActionData", "vzz?Quillan.Document?1?Remove=");
    EXPECT_EQ(InstallFileAssociation(&context), 0u);
    const std::string package =
        testsupport::readFile(home / ".local/share/mime/packages/Quillan.Document.xml");
    EXPECT_NE(package.find("<mime-type type=\"application/x-quillan-document\">"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.vzz\"/>"), std::string::npos);
    EXPECT_EQ(associations(home, "application/x-quillan-document").defaults,
              std::vector<std::string>{"Quillan.Document.desktop"});
    // The lookup reads the database that update-mime-database builds from the packages, so it can
    // be checked only where that program is installed. Asking for .VZZ shows that letter case does
    // not matter.
    if (!plat::task::findProgram("update-mime-database").empty()) {
        EXPECT_EQ(ravloc::mimeTypeForExtension({(home / ".local/share").string()}, ".VZZ"),
                  "application/x-quillan-document");
    }
    // Removal finds the declared type again.
    context.setProperty("CustomActionData", "vzz?Quillan.Document?1?Remove=ALL");
    EXPECT_EQ(InstallFileAssociation(&context), 0u);
    EXPECT_TRUE(associations(home, "application/x-quillan-document").defaults.empty());
    // Removal has to take back the declaration too, not just the entries in mimeapps.list.
    EXPECT_FALSE(fs::exists(home / ".local/share/mime/packages/Quillan.Document.xml"));
}

// An installation without a home (HOME unset, no account home) gets empty folders: each action
// that writes into a home refuses instead of writing at the root.
TEST(FileAssociation, NoActionWritesWithoutAHome) {
    const struct {
        const char* property;
        const char* value;
        std::uint32_t (*action)(plat::msi::Context*);
        std::uint32_t result;
    } cases[] = {
        {"CustomActionData", "ptx?Nohome.Unit?1?Remove=", InstallFileAssociation, 0},
        {"CustomActionData", "ptx?Nohome.Unit?1?Remove=ALL", InstallFileAssociation, 0},
        {"Installed", "", InstallSendTo, 0},
        {"BackupParams", "NoHomeUnit?/bin/true?2024-01-01T02:00:00?Remove=", TZScheduleTask, 1},
    };
    // Each action must record exactly one failure, but the results differ: the association and
    // Send To actions return 0, while the scheduled task returns 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        plat::msi::Context context{plat::msi::Target{}};
        context.setProperty(c.property, c.value);
        EXPECT_EQ(c.action(&context), c.result);
        ASSERT_EQ(context.failures().size(), 1u);
        EXPECT_EQ(context.failures()[0].rfind("No home folder", 0), 0u) << context.failures()[0];
    }
    // With empty folders, the package path would begin at /mime and the timer's at /systemd, so a
    // file written by mistake would turn up here.
    EXPECT_FALSE(fs::exists("/mime/packages/Nohome.Unit.xml"));
    EXPECT_FALSE(fs::exists("/systemd/user/NoHomeUnit.timer"));
}

TEST(FileAssociation, TheDesktopToolsReadTheDefault) {
    const std::string xdgMime = plat::task::findProgram("xdg-mime");
    if (xdgMime.empty()) GTEST_SKIP() << "xdg-utils is not installed";
    const fs::path home = testsupport::makeTempDir("home");
    testsupport::writeFile(home / ".local/share/mime/globs2", "50:text/x-abc:*.abc\n");
    testsupport::writeFile(home / ".local/share/applications/Sample.Document.desktop",
                           "[Desktop Entry]\nType=Application\nName=Sample\nExec=true %f\n");
    auto context = installertest::makeContext(home);
    context.setProperty("CustomActionData", "abc?Sample.Document?1?Remove=");
    ASSERT_EQ(InstallFileAssociation(&context), 0u);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    // The two variables set above point xdg-mime at the temporary home, where the action wrote its
    // files, instead of the account's own folders.
    std::string output;
    std::uint32_t exitCode = 1;
    ASSERT_TRUE(
        plat::task::processRunner().run(xdgMime, {"query", "default", "text/x-abc"}, output, exitCode));
    EXPECT_EQ(output, "Sample.Document.desktop\n");
}

// A file is read whole up to the limit and refused one byte beyond it, in one block or many; a
// small file under a large limit takes memory for its own size, not the limit's.
TEST(FileAssociation, SmallFilesAreReadWholeUpToTheirLimit) {
    const fs::path folder = testsupport::makeTempDir("small-files");
    // Most limits are tried at their exact size and one byte past it, such as 65536 and 65537. The
    // last two rows put small files under the 4 MiB limit for the memory check below.
    const struct {
        std::size_t size;
        std::size_t limit;
        bool read;
    } cases[] = {{0, 10, true},
                 {10, 10, true},
                 {11, 10, false},
                 {200000, 200000, true},
                 {200001, 200000, false},
                 // A limit that is a whole number of read blocks (64 KiB), the default among them.
                 {1 << 16, 1 << 16, true},
                 {(1 << 16) + 1, 1 << 16, false},
                 {(4 << 20) + 1, 4 << 20, false},
                 {150000, 4 << 20, true},
                 {10, 4 << 20, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
        std::string bytes(c.size, 'x');
        // Breaks up the run of x's with a letter at every 997th byte, 'a' at 0, 'j' at 997, 's' at
        // 1994, so that lost or misplaced blocks are likely to show in the comparison.
        for (std::size_t i = 0; i < bytes.size(); i += 997) bytes[i] = static_cast<char>('a' + i % 26);
        const fs::path path = folder / "file";
        testsupport::writeFile(path, bytes);
        // Earlier content must be replaced, not added to; the empty file shows this best, as the
        // text then has to end up empty.
        std::string text = "left over";
        EXPECT_EQ(ravloc::readSmallFile(path.string(), text, c.limit), c.read);
        if (c.read) {
            EXPECT_EQ(text, bytes);
            // For 10 bytes under a 4 MiB limit this allows 131092 bytes, whereas reserving the
            // whole limit would take 4194304.
            EXPECT_LE(text.capacity(), 2 * c.size + (1u << 17));
        }
    }
    std::string text;
    EXPECT_FALSE(ravloc::readSmallFile((folder / "missing").string(), text));
    // A mimeapps.list one byte over the default limit is refused, not read short and written back.
    testsupport::writeFile(folder / "mimeapps.list", "[Default Applications]\n" + std::string((4 << 20) - 22, '#'));
    // The heading and its line break take 23 bytes and the filler 4194282, together 4194305, one
    // more than the limit of 4194304.
    ravloc::MimeApps apps;
    EXPECT_FALSE(apps.load((folder / "mimeapps.list").string()));
}

// An extension the MIME database does not know is declared with the suite's own type when it is
// one of the suite's, else with the type named after the ProgId.
TEST(FileAssociation, EachOfTheSuitesExtensionsIsDeclaredWithItsOwnType) {
    // The .PTZ and .pex rows carry the proof: their types differ from the one the ProgId would
    // give, and upper case is accepted. For .abc, which is not one of the suite's, the type comes
    // from the ProgId.
    const struct {
        const char* ext;
        const char* type;
    } cases[] = {{".ptx", "application/x-tessaly-transcript"},
                 {".PTZ", "application/x-tessaly-bundle"},
                 {".pex", "application/x-tessaly-exhibit"},
                 {".abc", "application/x-tessaly-transcript"}};
    for (const auto& c : cases) EXPECT_EQ(ravloc::declaredMimeType("Tessaly.Transcript", c.ext), c.type) << c.ext;
    // The same extension with another ProgId gives another type, so .abc itself has no fixed one.
    EXPECT_EQ(ravloc::declaredMimeType("Sample.Document", ".abc"), "application/x-sample-document");
}

// A glob line whose type could not stand as a mimeapps.list key (a separator, a blank, no
// subtype) is passed over: the next line that matches gives the type.
TEST(FileAssociation, GlobLinesWithoutAUsableTypeArePassedOver) {
    // The usable line comes second and has the lower weight, 50 against 80, so it can win only
    // when the line before it is passed over. The last case is the counterpart: a well-formed type
    // with a plus sign and a dot is accepted and beats this one.
    const std::string good = "50:application/x-good:*.fzz\n";
    const struct {
        const char* line;
        const char* type;
    } cases[] = {{"80:application/=-fuzz-doc:*.fzz\n", "application/x-good"},
                 {"80:text/[x]:*.fzz\n", "application/x-good"},
                 {"80:text/a;b:*.fzz\n", "application/x-good"},
                 {"80:text/a b:*.fzz\n", "application/x-good"},
                 {"80:text:*.fzz\n", "application/x-good"},
                 {"80:text/:*.fzz\n", "application/x-good"},
                 {"80:/plain:*.fzz\n", "application/x-good"},
                 {"80:text/a/b:*.fzz\n", "application/x-good"},
                 {"80:text/x-fine+xml.v2:*.fzz\n", "text/x-fine+xml.v2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const fs::path data = testsupport::makeTempDir("globs");
        testsupport::writeFile(data / "mime" / "globs2", c.line + good);
        EXPECT_EQ(ravloc::mimeTypeForExtension({data.string()}, ".fzz"), c.type);
    }
}

}  // namespace
