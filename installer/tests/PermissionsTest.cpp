#include <acl/libacl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "installer/RavlocApi.h"
#include "installer/tests/InstallerTestSupport.h"
#include "platform/reg/Registry.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

const char* const kFailureBox =
    "An error occurred while executing a Vantor Quillan custom action.\n"
    "Contact Vantor Quillan technical support for further help.";

// The group that stands for all users: "users" when the test may give files to it (as root),
// else the test user's own group, named by the setting.
gid_t allUsersGroup() {
    if (::geteuid() != 0) {
        const group* own = ::getgrgid(::getegid());
        installertest::setSetting("UsersGroup", own->gr_name);
        return own->gr_gid;
    }
    const group* users = ::getgrnam("users");
    return users ? users->gr_gid : 100;
}

struct stat info(const fs::path& path) {
    struct stat result {};
    EXPECT_EQ(::lstat(path.c_str(), &result), 0) << path;
    return result;
}

// The named-group entry's permissions ("rwx", "rw-") of an access or default ACL; empty when none.
std::string namedGroupPermissions(const fs::path& path, acl_type_t type, gid_t gid) {
    acl_t acl = ::acl_get_file(path.c_str(), type);
    if (!acl) return "no acl";
    std::string found;
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        ::acl_get_tag_type(entry, &tag);
        if (tag != ACL_GROUP) continue;
        auto* qualifier = static_cast<gid_t*>(::acl_get_qualifier(entry));
        const bool same = *qualifier == gid;
        ::acl_free(qualifier);
        if (!same) continue;
        acl_permset_t permissions;
        ::acl_get_permset(entry, &permissions);
        found = std::string(::acl_get_perm(permissions, ACL_READ) ? "r" : "-") +
                (::acl_get_perm(permissions, ACL_WRITE) ? "w" : "-") +
                (::acl_get_perm(permissions, ACL_EXECUTE) ? "x" : "-");
    }
    ::acl_free(acl);
    return found;
}

// A small tree below a home: folders, a plain file, a program, one that runs with its owner's and
// group's rights, a world-writable file.
fs::path makeTree(const fs::path& home) {
    const fs::path data = home / "Data";
    fs::create_directories(data);
    const struct {
        const char* path;
        fs::perms mode;
    } files[] = {
        {"notes.txt", fs::perms(0644)},         {"tool", fs::perms(0755)},
        {"setid-tool", fs::perms(06755)},       {"open.txt", fs::perms(0666)},
        {"sub/deep/page.txt", fs::perms(0600)},
    };
    for (const auto& f : files) {
        testsupport::writeFile(data / f.path, "x");
        fs::permissions(data / f.path, f.mode);
    }
    fs::permissions(data / "sub", fs::perms(0755));
    fs::permissions(data / "sub/deep", fs::perms(0700));
    fs::permissions(data, fs::perms(0777));
    return data;
}

// A program keeps no set-user or set-group bit through its change of group: it would run with
// the group's rights (and the group may come from the settings of the user whose home it is).
TEST(Permissions, OpensAFolderTreeToAllUsersWithoutWorldWriteNewExecuteOrSetIdRights) {
    const gid_t users = allUsersGroup();
    const fs::path home = testsupport::makeTempDir("home");
    const fs::path data = makeTree(home);
    const fs::path outside = testsupport::makeTempDir("outside") / "secret";
    testsupport::writeFile(outside, "s");
    fs::permissions(outside, fs::perms(0600));
    fs::create_symlink(outside, data / "link");

    auto context = installertest::makeContext(home);
    context.setProperty("CustomActionData", data.string());
    ASSERT_EQ(DirGrantAccessToAllUsers(&context), 0u);

    const struct {
        const char* path;
        mode_t mode;
    } expected[] = {
        {"", S_IFDIR | 02775},          {"notes.txt", S_IFREG | 0664},         {"tool", S_IFREG | 0775},
        {"setid-tool", S_IFREG | 0775}, {"open.txt", S_IFREG | 0664},          {"sub", S_IFDIR | 02775},
        {"sub/deep", S_IFDIR | 02770},  {"sub/deep/page.txt", S_IFREG | 0660},
    };
    for (const auto& e : expected) {
        const auto found = info(data / e.path);
        EXPECT_EQ(found.st_mode, e.mode) << e.path << " " << std::oct << found.st_mode;
        EXPECT_EQ(found.st_gid, users) << e.path;
    }
    EXPECT_EQ(info(outside).st_mode & 07777, 0600u);
    // New files below the folder get the group's read and write through the inherited entries.
    testsupport::writeFile(data / "sub/new.txt", "n");
    EXPECT_EQ(info(data / "sub/new.txt").st_gid, users);
    EXPECT_EQ(info(data / "sub/new.txt").st_mode & 0070, 0060u);

    EXPECT_EQ(context.log(), (std::vector<std::string>{
                                 "> DirGrantAccessToAllUsers()",
                                 "Fetching directory from 'CustomActionData' property.",
                                 "Directory = " + data.string(),
                                 "Group = ",
                                 "> ApplyACLsToDirectory(" + data.string() + ")",
                                 "< ApplyACLsToDirectory()",
                                 "< DirGrantAccessToAllUsers()",
                             }));
    EXPECT_TRUE(context.boxes().empty());
}

TEST(Permissions, GivesAFurtherGroupFullRightsAsAnInheritedAclEntry) {
    allUsersGroup();
    const group* further = nullptr;
    for (const char* name : {"staff", "adm", "daemon", "bin"})
        if ((further = ::getgrnam(name))) break;
    ASSERT_NE(further, nullptr);
    const gid_t gid = further->gr_gid;
    const fs::path home = testsupport::makeTempDir("home");
    const fs::path data = makeTree(home);
    auto context = installertest::makeContext(home);
    context.setProperty("CustomActionData", data.string() + "?" + further->gr_name);
    ASSERT_EQ(DirGrantAccessToAllUsers(&context), 0u) << context.log().back();
    EXPECT_TRUE(installertest::logged(context, "Adding group"));
    EXPECT_EQ(namedGroupPermissions(data, ACL_TYPE_ACCESS, gid), "rwx");
    EXPECT_EQ(namedGroupPermissions(data / "sub/deep", ACL_TYPE_DEFAULT, gid), "rwx");
    EXPECT_EQ(namedGroupPermissions(data / "notes.txt", ACL_TYPE_ACCESS, gid), "rw-");
    EXPECT_EQ(namedGroupPermissions(data / "tool", ACL_TYPE_ACCESS, gid), "rwx");
    EXPECT_EQ(info(data / "notes.txt").st_mode & 0007, 0004u);
}

// Only a folder inside the home (or root) is opened: one outside it, reached through a link or
// given relative to the current folder is refused and stays as it was.
TEST(Permissions, FailuresAreLoggedShownAndReturned) {
    allUsersGroup();
    const fs::path home = testsupport::makeTempDir("home");
    const fs::path outside = testsupport::makeTempDir("outside");
    fs::permissions(outside, fs::perms(0700));
    fs::create_directories(home / "Data");
    fs::create_symlink(outside, home / "Elsewhere");
    // A relative name is refused even where the current folder holds it.
    const fs::path current = fs::current_path();
    fs::current_path(home);
    auto context = installertest::makeContext(home);
    const struct {
        std::string data;
        std::uint32_t result;
        bool box;
    } cases[] = {
        {(home / "Missing").string(), 2, true},
        {(home / "Data").string() + "?no-such-group-here", 1332, true},
        {outside.string(), 5, true},
        {(home / "Elsewhere").string(), 5, true},
        {(home / "Data/../../outside").string(), 5, true},
        {"Data", 161, true},
        {"", 0, false},
        {"a?b?c", 0, false},
    };
    for (const auto& c : cases) {
        context.setProperty("CustomActionData", c.data);
        const std::size_t boxes = context.boxes().size();
        EXPECT_EQ(DirGrantAccessToAllUsers(&context), c.result) << c.data;
        EXPECT_EQ(context.boxes().size(), boxes + (c.box ? 1 : 0)) << c.data;
    }
    fs::current_path(current);
    EXPECT_EQ(info(outside).st_mode & 07777, 0700u);
    EXPECT_EQ(info(home / "Data").st_mode & 02020, 0u);
    EXPECT_NE(context.failures()[2].find(outside.string() + " lies outside it"), std::string::npos)
        << context.failures()[2];
    EXPECT_EQ(context.boxes().front().text, kFailureBox);
    EXPECT_EQ(context.boxes().front().caption, "Vantor Quillan");
    EXPECT_EQ(context.boxes().front().flags, 16u);
    EXPECT_TRUE(installertest::logged(
        context, "TZ_ERROR: Incorrect number of parameters, 1 or 2 expected, 0 extracted."));
    EXPECT_TRUE(installertest::logged(
        context, "TZ_ERROR: Incorrect number of parameters, 1 or 2 expected, 3 extracted."));
}

TEST(Permissions, OpensTheMachineSettingsFilesToAllUsersAndReportsAMissingKey) {
    const gid_t users = allUsersGroup();
    plat::reg::Key key;
    ASSERT_EQ(plat::reg::Key::root(plat::reg::Hive::LocalMachine)
                  .create("SOFTWARE\\Tessaly\\Shared", plat::reg::kAllAccess, key),
              plat::reg::kSuccess);
    key.setString("Case", "x");
    const fs::path hive = plat::reg::hivePath(plat::reg::Hive::LocalMachine);
    fs::permissions(hive, fs::perms(0646));

    // The machine settings are those of the home the installation is given.
    auto context = installertest::makeContext(testsupport::testRoot() / "home");
    context.setProperty("CustomActionData", "SOFTWARE\\Tessaly\\Shared");
    ASSERT_EQ(RegGrantAccessToAllUsers(&context), 0u);
    EXPECT_TRUE(installertest::logged(context, "'CustomActionData' = SOFTWARE\\Tessaly\\Shared"));
    EXPECT_TRUE(installertest::logged(context, "> SetKeySecurity(SOFTWARE\\Tessaly\\Shared)"));
    EXPECT_TRUE(installertest::logged(context, "< SetKeySecurity()"));
    for (const auto& path : {hive.string(), hive.string() + "-wal", hive.string() + "-shm"}) {
        if (!fs::exists(path)) continue;
        EXPECT_EQ(info(path).st_gid, users) << path;
        EXPECT_EQ(info(path).st_mode & 0062, 0060u) << path;
    }
    EXPECT_EQ(info(hive.parent_path()).st_mode & 02072, 02070u);

    // A missing key shows the failure box and is reported, but the action's result stays 0; a
    // property longer than the buffer is the action's result.
    const struct {
        std::string keyPath;
        std::uint32_t result;
        bool box;
    } failures[] = {{"SOFTWARE\\Tessaly\\Missing", 0, true}, {std::string(260, 'k'), 234, false}};
    for (const auto& f : failures) {
        const std::size_t boxes = context.boxes().size();
        const std::size_t reported = context.failures().size();
        context.setProperty("CustomActionData", f.keyPath);
        EXPECT_EQ(RegGrantAccessToAllUsers(&context), f.result);
        EXPECT_EQ(context.boxes().size(), boxes + (f.box ? 1 : 0));
        EXPECT_EQ(context.failures().size(), reported + 1);
    }
    EXPECT_NE(context.failures()[0].find("\"SOFTWARE\\Tessaly\\Missing\""), std::string::npos)
        << context.failures()[0];
}

}  // namespace
