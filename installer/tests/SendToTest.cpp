/*
 * Runs the Send To install action over a temporary root with several user profiles and checks
 * which desktop entries each one gains, keeps or loses. The fixture lays out the profiles and
 * points the environment at alice, whose file associations supply the commands written for the
 * others too. From there a case calls run, or builds its own context when it needs system data,
 * and then reads the entries, mimeapps.list or the context's log. Desktop tools are asked where
 * they are installed, and the ownership case needs root.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "installer/Freedesktop.h"
#include "installer/RavlocApi.h"
#include "installer/tests/InstallerTestSupport.h"
#include "platform/task/Runner.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// Three profiles below one root: alice (the installing user, whose desktop associates .vzz and
// .vzy but not .qrbsar), bob with a Send To folder, carol without one.
class SendTo : public ::testing::Test {
protected:
    void SetUp() override {
        // Root writes into another user's profile as that user, who passes through the profiles'
        // folder as through /home.
        const fs::path root = m_profiles.path();
        alice = root / "alice";
        bob = root / "bob";
        carol = root / "carol";
        fs::create_directories(alice / ".local/share/applications");
        fs::create_directories(bob / ".local/share/applications");
        fs::create_directories(carol / "Documents");
        // Each line is weight, type and pattern, the first step from an extension to a command.
        // For .vzz it gives application/x-quillan-document, mimeapps.list below names
        // Quillan.Document.desktop for that type, and its Exec line is the command. The type of
        // .qrbsar has no default there, so its chain ends without a program.
        testsupport::writeFile(
            alice / ".local/share/mime/globs2",
            "50:application/x-quillan-document:*.vzz\n50:application/x-quillan-pleading:*.vzy\n"
            "50:application/x-quillan-research:*.qrbsar\n");
        testsupport::writeFile(
            alice / ".local/share/applications/Quillan.Document.desktop",
            "[Desktop Entry]\nType=Application\nName=Quillan\nExec=folvia --document %f\n");
        // This entry has blanks around the equals sign and a second group with its own Exec. The
        // command still has to come out as "folvia --pleading %f", not as "other".
        testsupport::writeFile(
            alice / ".local/share/applications/Quillan.Pleading.desktop",
            "[Desktop Entry]\nType=Application\nName=Quillan\nExec = folvia --pleading %f\n"
            "[Desktop Action x]\nExec=other\n");
        testsupport::writeFile(
            alice / ".config/mimeapps.list",
            "[Default Applications]\napplication/x-quillan-document=Quillan.Document.desktop;\n"
            "application/x-quillan-pleading=Quillan.Pleading.desktop;\n");
    }

    // The installing user's own folders (alice's), whose profiles root holds the others.
    static plat::msi::Target aliceTarget(const fs::path& alice, const fs::path& system) {
        ::setenv("HOME", alice.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (alice / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (alice / ".local/share").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", system.c_str(), 1);
        // userTarget takes no arguments and goes by the environment, so the variables must be set
        // before this call.
        auto target = plat::msi::userTarget();
        target.activate = false;
        return target;
    }

    // run("", "") is a first installation, run("1", "") a repair and run("1", "all") a removal; an
    // empty string leaves the property unset. Each call replaces the context, so its log holds
    // that run alone, and a reference to an earlier log must not be used afterwards. The empty
    // system data folder keeps programs installed on the machine out of the result.
    std::uint32_t run(const std::string& installed, const std::string& remove) {
        context = std::make_unique<plat::msi::Context>(aliceTarget(alice, testsupport::makeTempDir("nodata")));
        if (!installed.empty()) context->setProperty("Installed", installed);
        if (!remove.empty()) context->setProperty("REMOVE", remove);
        return InstallSendTo(context.get());
    }

    static fs::path entry(const fs::path& profile, const std::string& name) {
        return profile / ".local/share/applications" / (name + ".desktop");
    }

    installertest::ReachableFolder m_profiles;
    fs::path alice, bob, carol;
    std::unique_ptr<plat::msi::Context> context;
};

TEST_F(SendTo, WritesEntriesInEveryProfileWithTheAssociatedCommand) {
    ASSERT_EQ(run("", ""), 0u);
    for (const auto& profile : {alice, bob}) {
        const std::string text = testsupport::readFile(entry(profile, "Quillan as Document"));
        // rfind with position 0 gives 0 only when the text begins with the string, so this pins
        // the first lines and their order.
        EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\nName=Quillan as Document\nNoDisplay=true\n"
                             "MimeType=application/pdf;application/msword;",
                             0),
                  0u)
            << text;
        // Offered for what the suite takes, never for every file.
        EXPECT_NE(text.find(";image/tiff;"), std::string::npos);
        // The semicolons on both sides make the match a whole item of the list.
        EXPECT_NE(text.find(";application/x-tessaly-transcript;"), std::string::npos);
        EXPECT_EQ(text.find("octet-stream"), std::string::npos);
        // bob has no associations of his own: the command comes from alice's.
        EXPECT_NE(text.find("\nExec=folvia --document %f\n"), std::string::npos);
        EXPECT_NE(testsupport::readFile(entry(profile, "Quillan as Pleading"))
                      .find("\nExec=folvia --pleading %f\n"),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(entry(profile, "Quillan as Research")));
    }
    const std::string root = (alice.parent_path()).string() + "/";
    const auto& log = context->log();
    EXPECT_TRUE(installertest::logged(*context, "User profile path = " + alice.string()));
    EXPECT_TRUE(installertest::logged(*context, "Profile root path = " + root));
    EXPECT_TRUE(installertest::logged(*context, "Installing SendTo files..."));
    // A profile without the folder is logged and passed over, and the call still returns 0.
    EXPECT_TRUE(
        installertest::logged(*context, "Folder " + root + "carol/.local/share/applications/ not found."));
    EXPECT_TRUE(
        installertest::logged(*context, "Creating file " + entry(bob, "Quillan as Pleading").string()));
    EXPECT_TRUE(installertest::logged(
        *context, "No program opens .qrbsar files: the Send To entry Quillan as Research is not written."));
    EXPECT_EQ(log.front(), "> InstallSendTo()");
    EXPECT_EQ(log.back(), "< InstallSendTo()");
}

std::pair<std::uint32_t, std::string> runTool(const std::string& program,
                                              const std::vector<std::string>& arguments) {
    std::string output;
    std::uint32_t exitCode = 0;
    EXPECT_TRUE(plat::task::processRunner().run(program, arguments, output, exitCode));
    return {exitCode, output};
}

TEST_F(SendTo, EntriesValidateAndDoNotBecomeTheDefaultForTheTypesTheyOffer) {
    // The system's PDF reader is the only program for PDF files; alice chose her own PNG viewer.
    const fs::path system = testsupport::makeTempDir("system");
    testsupport::writeFile(
        system / "applications/Reader.Pdf.desktop",
        "[Desktop Entry]\nType=Application\nName=Reader\nExec=true %f\nMimeType=application/pdf;\n");
    testsupport::writeFile(
        alice / ".local/share/applications/Mine.desktop",
        "[Desktop Entry]\nType=Application\nName=Mine\nExec=true %f\nMimeType=image/png;\n");
    // This replaces the fixture's list, and the pleading type loses its default with it. Only the
    // Document entry is therefore written, which is why the checks below name it alone.
    testsupport::writeFile(
        alice / ".config/mimeapps.list",
        "[Default "
        "Applications]\napplication/x-quillan-document=Quillan.Document.desktop;\nimage/png=Mine.desktop;\n");
    // The desktop reads only entries whose program it finds.
    testsupport::writeFile(alice / ".local/share/applications/Quillan.Document.desktop",
                           "[Desktop Entry]\nType=Application\nName=Quillan\nExec=true --document %f\n");
    // run would supply an empty system folder, so the case builds its own context, which it also
    // keeps for the removal at the end.
    plat::msi::Context install(aliceTarget(alice, system));
    ASSERT_EQ(InstallSendTo(&install), 0u);

    for (const auto& profile : {alice, bob}) {
        ravloc::MimeApps apps;
        ASSERT_TRUE(apps.load((profile / ".config/mimeapps.list").string()));
        // The new entries offer PDF too, so the program that opened it so far is written down as
        // the default; otherwise the desktop could pick one of the new entries.
        EXPECT_EQ(apps.entries(ravloc::kDefaultApplications, "application/pdf"),
                  std::vector<std::string>{"Reader.Pdf.desktop"})
            << profile;
        // A type that no other program opens gets no default named, and the entries are taken
        // out of its programs, so that none of them becomes its default.
        EXPECT_TRUE(apps.entries(ravloc::kDefaultApplications, "application/x-tessaly-bundle").empty());
        EXPECT_EQ(apps.entries(ravloc::kRemovedAssociations, "application/x-tessaly-bundle"),
                  std::vector<std::string>{"Quillan as Document.desktop"})
            << profile;
    }
    ravloc::MimeApps mine;
    ASSERT_TRUE(mine.load((alice / ".config/mimeapps.list").string()));
    EXPECT_EQ(mine.entries(ravloc::kDefaultApplications, "image/png"),
              std::vector<std::string>{"Mine.desktop"});

    if (const std::string validate = plat::task::findProgram("desktop-file-validate"); !validate.empty()) {
        const auto [exitCode, output] = runTool(validate, {entry(alice, "Quillan as Document").string()});
        EXPECT_EQ(exitCode, 0u) << output;
        EXPECT_EQ(output, "");
    }
    if (!plat::task::findProgram("update-desktop-database").empty()) {
        // The case never runs the tool itself, so the cache shows that the installation did. It
        // covers this folder alone, which is why the reader from the system folder is not in the
        // line.
        const std::string cache = testsupport::readFile(alice / ".local/share/applications/mimeinfo.cache");
        EXPECT_NE(cache.find("application/pdf=Quillan as Document.desktop;"), std::string::npos) << cache;
    }
    if (const std::string gio = plat::task::findProgram("gio"); !gio.empty()) {
        ::setenv("XDG_CONFIG_HOME", (alice / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (alice / ".local/share").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", system.c_str(), 1);
        const auto [exitCode, output] = runTool(gio, {"mime", "application/pdf"});
        // The three escaped bytes are the closing quotation mark in UTF-8 that gio prints after
        // the type.
        EXPECT_NE(output.find("application/pdf\xE2\x80\x9D: Reader.Pdf.desktop\n"), std::string::npos)
            << output;
        EXPECT_NE(output.find("Quillan as Document.desktop"), std::string::npos) << output;
        const auto bundle = runTool(gio, {"mime", "application/x-tessaly-bundle"});
        EXPECT_EQ(bundle.second.find("Quillan as"), std::string::npos) << bundle.second;
    }

    // Removal takes the entries out of the removed associations again.
    install.setProperty("REMOVE", "ALL");
    ASSERT_EQ(InstallSendTo(&install), 0u);
    ravloc::MimeApps after;
    ASSERT_TRUE(after.load((bob / ".config/mimeapps.list").string()));
    EXPECT_TRUE(after.entries(ravloc::kRemovedAssociations, "application/x-tessaly-bundle").empty());
}

TEST_F(SendTo, ARepairKeepsTheEntriesAndOnlyRemovalTakesThem) {
    ASSERT_EQ(run("", ""), 0u);
    // An old entry is replaced, not written through: a link stays pointing where it did.
    const fs::path outside = testsupport::makeTempDir("outside") / "target";
    testsupport::writeFile(outside, "keep");
    fs::remove(entry(bob, "Quillan as Document"));
    fs::create_symlink(outside, entry(bob, "Quillan as Document"));

    ASSERT_EQ(run("1", ""), 0u);
    EXPECT_TRUE(installertest::logged(*context, "Property Installed=1"));
    EXPECT_TRUE(installertest::logged(*context, "Installing SendTo files..."));
    EXPECT_EQ(testsupport::readFile(outside), "keep");
    EXPECT_FALSE(fs::is_symlink(entry(bob, "Quillan as Document")));
    EXPECT_TRUE(fs::exists(entry(alice, "Quillan as Document")));

    ASSERT_EQ(run("1", "all"), 0u);
    EXPECT_TRUE(installertest::logged(*context, "Uninstalling SendTo files..."));
    // The Research entry was never written; its removal is tried and logged all the same.
    EXPECT_TRUE(
        installertest::logged(*context, "Removing file " + entry(bob, "Quillan as Research").string()));
    for (const auto& profile : {alice, bob})
        for (const char* name : {"Quillan as Document", "Quillan as Pleading"})
            EXPECT_FALSE(fs::exists(entry(profile, name))) << profile << name;
    // Only the Send To entries go; the program's own entry, which the association points to,
    // stays.
    EXPECT_TRUE(fs::exists(alice / ".local/share/applications/Quillan.Document.desktop"));
    // Entries that were never written are no error.
    for (const auto& line : context->log()) EXPECT_EQ(line.find("TZ_ERROR"), std::string::npos) << line;
}

TEST_F(SendTo, EntriesBelongToTheProfilesOwnerAndGoOnlyIntoFoldersTheyOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
    const fs::path dave = alice.parent_path() / "dave";
    fs::create_directories(dave / ".local/share/applications");
    // The numbers need not belong to existing accounts. Each folder from the profile down is
    // handed over, because an entry is written only where the folders belong to the profile's
    // owner; in dave's case only the top folder changes hands and the ones below stay root's.
    for (const auto& path : {bob, bob / ".local", bob / ".local/share", bob / ".local/share/applications"})
        ASSERT_EQ(::chown(path.c_str(), 4242, 4343), 0);
    // dave's Send To folder is someone else's (a link into a system folder, say): it is left alone.
    ASSERT_EQ(::chown(dave.c_str(), 4244, 4244), 0);
    ASSERT_EQ(run("", ""), 0u);
    struct stat owner {};
    ASSERT_EQ(::stat(entry(bob, "Quillan as Document").c_str(), &owner), 0);
    EXPECT_EQ(owner.st_uid, 4242u);
    EXPECT_EQ(owner.st_gid, 4343u);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky,
    // so the mode must be exactly 0644.
    EXPECT_EQ(owner.st_mode & 07777, 0644u);
    EXPECT_FALSE(fs::exists(entry(dave, "Quillan as Document")));
    const auto& log = context->log();
    // The log names the file before the attempt, so the error is expected on the very next line.
    // Both assertions must come before the dereference: the first keeps creating + 1 valid, the
    // second keeps it from being the end.
    const auto creating =
        std::find(log.begin(), log.end(), "Creating file " + entry(dave, "Quillan as Document").string());
    ASSERT_NE(creating, log.end());
    ASSERT_NE(creating + 1, log.end());
    EXPECT_EQ((creating + 1)->rfind("TZ_ERROR: SendTo:", 0), 0u) << *(creating + 1);
}

// A profile whose Send To folder, or whose settings folder, leads out of it through a link is left
// as it is and named; the other profiles still get their entries.
TEST_F(SendTo, AProfileWhoseFoldersLeadOutThroughALinkIsLeftAlone) {
    const fs::path outside = testsupport::makeTempDir("outside");
    fs::create_directories(outside / "applications");
    fs::create_directories(outside / "config");
    const fs::path erin = alice.parent_path() / "erin";
    const fs::path frank = alice.parent_path() / "frank";
    fs::create_directories(erin / ".local/share");
    // For erin the applications folder itself is the link; frank's is a real folder and only his
    // settings folder leads away.
    fs::create_symlink(outside / "applications", erin / ".local/share/applications");
    fs::create_directories(frank / ".local/share/applications");
    fs::create_symlink(outside / "config", frank / ".config");
    ASSERT_EQ(run("", ""), 0u);
    EXPECT_TRUE(fs::exists(entry(bob, "Quillan as Document")));
    EXPECT_TRUE(fs::is_empty(outside / "applications"));
    EXPECT_TRUE(fs::is_empty(outside / "config"));
    // frank's applications folder is real and could have been written, but it has to stay empty: a
    // settings folder that leads away rules out the whole profile.
    EXPECT_TRUE(fs::is_empty(frank / ".local/share/applications"));
    for (const auto& [profile, folder] :
         {std::pair{erin, erin / ".local/share/applications"}, std::pair{frank, frank / ".config"}}) {
        const std::string said = "Left the Send To entries of the profile " + profile.string() +
                                 " as they were: " + folder.string() + ": it leads out of " +
                                 profile.string() + " through a link, to ";
        // Only the start of the message is compared, as it goes on with the place the link leads
        // to.
        EXPECT_TRUE(std::any_of(context->failures().begin(), context->failures().end(),
                                [&](const std::string& text) { return text.rfind(said, 0) == 0; }))
            << said;
    }
}

}  // namespace
