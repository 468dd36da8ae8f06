/*
 * Tests the registry calls against the hive files on disk: keys are created and opened by path
 * below a hive's root, values go through the resulting handles, and the status codes are compared.
 * Most tests start from the same small tree, which can be built again over an existing one because
 * creating a key that exists opens it. The last two fork, so that a second process writes to the
 * same hive while the parent checks what arrives. Tests share the current user's hive, so the
 * names they leave behind matter to one another.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/reg/Registry.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace plat::reg;

namespace {

// The stored data includes the string's closing zero, so going through c_str() cuts it off;
// comparing value.data itself would see one byte more. Any failure gives "<missing>", not just an
// absent value.
std::string readString(const Key& key, const std::string& name) {
    Value value;
    if (key.getValue(name, value) != kSuccess) return "<missing>";
    return std::string(value.data.c_str());
}

// A small tree: Software\Maker\App with values and two subkeys.
Key makeTree() {
    // Safe to repeat: create opens a key that is already there, the two values are set again and a
    // deleted subkey comes back.
    Key app;
    EXPECT_EQ(Key::root(Hive::CurrentUser).create("Software\\Maker\\App", kAllAccess, app), kSuccess);
    app.setString("Title", "Viewer");
    app.setDword("Count", 7);
    Key child;
    app.create("Zeta", kAllAccess, child);
    app.create("alpha", kAllAccess, child);
    return app;
}

}  // namespace

TEST(Registry, HivesLiveInTheirXdgFolders) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* data = std::getenv("XDG_DATA_HOME");
    EXPECT_EQ(hivePath(Hive::CurrentUser), std::string(config) + "/tessaly/registry.db");
    EXPECT_EQ(hivePath(Hive::LocalMachine), std::string(data) + "/tessaly/machine.db");
    // The hive file is looked for only after something has been written to it.
    makeTree();
    EXPECT_TRUE(std::filesystem::exists(hivePath(Hive::CurrentUser)));
}

TEST(Registry, SemanticsTable) {
    // Each action gets a freshly restored tree and returns just the status under test; the calls
    // that prepare it are not checked.
    struct Case {
        const char* what;
        std::function<Status(const Key& app)> action;
        Status expected;
    };
    const std::vector<Case> cases = {
        {"open missing key",
         [](const Key& app) {
             Key k;
             return app.open("Nope", kRead, k);
         },
         kFileNotFound},
        {"open with other case",
         [](const Key&) {
             Key k;
             // Each part of the path differs in case from what makeTree wrote, so the match has to
             // ignore case at every level.
             return Key::root(Hive::CurrentUser).open("SOFTWARE\\maker\\APP", kRead, k);
         },
         kSuccess},
        {"leading backslash is a bad path",
         [](const Key& app) {
             Key k;
             return app.create("\\X", kAllAccess, k);
         },
         kBadPathname},
        {"doubled backslash is a bad path",
         [](const Key& app) {
             Key k;
             return app.create("A\\\\B", kAllAccess, k);
         },
         kBadPathname},
        {"key name over 255 bytes",
         [](const Key& app) {
             Key k;
             // 256 bytes is the shortest name over the limit.
             return app.create(std::string(256, 'k'), kAllAccess, k);
         },
         kBadPathname},
        {"create many levels",
         [](const Key& app) {
             Key k;
             // L1 and L2 do not exist yet, so a single call has to make the parents as well.
             return app.create("L1\\L2\\L3", kAllAccess, k);
         },
         kSuccess},
        {"value name other case",
         [](const Key& app) {
             Value v;
             return app.getValue("TITLE", v);
         },
         kSuccess},
        {"missing value",
         [](const Key& app) {
             Value v;
             return app.getValue("Nope", v);
         },
         kFileNotFound},
        {"buffer exactly the size",
         [](const Key& app) {
             // "Viewer" is 6 letters and its zero makes 7, so this is the smallest buffer that
             // works.
             char buf[7];
             std::uint32_t size = 7;
             return app.queryValue("Title", nullptr, buf, &size);
         },
         kSuccess},
        {"buffer one byte short",
         [](const Key& app) {
             // Six bytes would hold the letters but not the zero, and that counts as too small.
             char buf[6];
             std::uint32_t size = 6;
             return app.queryValue("Title", nullptr, buf, &size);
         },
         kMoreData},
        {"delete key with subkeys",
         [](const Key&) { return Key::root(Hive::CurrentUser).deleteSubKey("Software\\Maker\\App"); },
         kAccessDenied},
        {"delete leaf key", [](const Key& app) { return app.deleteSubKey("alpha"); }, kSuccess},
        {"delete missing key", [](const Key& app) { return app.deleteSubKey("Nope"); }, kFileNotFound},
        {"delete value", [](const Key& app) { return app.deleteValue("count"); }, kSuccess},
        {"delete missing value", [](const Key& app) { return app.deleteValue("Nope"); }, kFileNotFound},
        {"write through read-only handle",
         [](const Key&) {
             Key k;
             // The right to write belongs to the handle: the same key takes writes through one
             // opened with kAllAccess.
             Key::root(Hive::CurrentUser).open("Software\\Maker\\App", kRead, k);
             return k.setDword("X", 1);
         },
         kAccessDenied},
        {"use a handle of a deleted key",
         [](const Key& app) {
             Key leaf;
             app.create("Doomed", kAllAccess, leaf);
             // The handle outlives its key, and using it afterwards must report the deletion, not
             // a missing value or a bad handle.
             app.deleteSubKey("Doomed");
             return leaf.setDword("X", 1);
         },
         kKeyDeleted},
        {"enumerate past the end",
         [](const Key& app) {
             std::string n;
             return app.enumKey(99, n);
         },
         kNoMoreItems},
        {"null handle",
         [](const Key&) {
             // A default-constructed Key refers to no key at all.
             Key k;
             return k.setDword("X", 1);
         },
         kInvalidHandle},
    };
    for (const auto& c : cases) {
        // Rebuilding the tree undoes what the previous case did to it, such as deleting "count".
        Key app = makeTree();
        EXPECT_EQ(c.action(app), c.expected) << c.what;
        // A key with subkeys cannot be deleted, so leaves go first and L1\L2\L3 is taken down from
        // the deepest level. The statuses are ignored because in most cases some of these keys do
        // not exist.
        Key::root(Hive::CurrentUser).deleteSubKey("Software\\Maker\\App\\Zeta");
        Key::root(Hive::CurrentUser).deleteSubKey("Software\\Maker\\App\\alpha");
        for (const char* p : {"L1\\L2\\L3", "L1\\L2", "L1"}) app.deleteSubKey(p);
    }
}

// A handle of a deleted key must not reach a key made after the deletion, even when that
// key is the next one the hive creates.
TEST(Registry, HandleOfDeletedKeyNeverReachesANewKey) {
    Key root = Key::root(Hive::CurrentUser), doomed, other;
    ASSERT_EQ(root.create("Doomed", kAllAccess, doomed), kSuccess);
    ASSERT_EQ(root.deleteSubKey("Doomed"), kSuccess);
    ASSERT_EQ(root.create("Newcomer", kAllAccess, other), kSuccess);
    EXPECT_EQ(doomed.setDword("Stray", 1), kKeyDeleted);
    Value value;
    // The status alone would not show a write that landed in the wrong key, so the new key is
    // searched too.
    EXPECT_EQ(other.getValue("Stray", value), kFileNotFound);
}

TEST(Registry, ValuesKeepTypeDataAndNameCase) {
    Key app = makeTree();
    std::uint32_t type = 0, size = 0;
    // With a null buffer the call succeeds and reports only the type and the size needed.
    ASSERT_EQ(app.queryValue("title", &type, nullptr, &size), kSuccess);
    EXPECT_EQ(type, kTypeString);
    EXPECT_EQ(size, 7u);  // "Viewer" and its zero

    std::uint32_t number = 0;
    // The size goes in as the room in the buffer and comes out as the length of the data. It still
    // holds 7 from the query above and has to be set to the 4 bytes of `number`.
    size = 4;
    ASSERT_EQ(app.queryValue("COUNT", &type, &number, &size), kSuccess);
    EXPECT_EQ(type, kTypeDword);
    EXPECT_EQ(number, 7u);

    // The explicit length is needed because the data starts with a zero byte, where a plain
    // literal would end at once.
    const std::string binary("\0\x01\xff\x80", 4);
    app.setValue("Blob", kTypeBinary, binary.data(), 4);
    // A null pointer with size 0 stores a value that exists but has no data, which the last lines
    // tell apart from a missing one.
    app.setValue("Empty", kTypeBinary, nullptr, 0);
    app.setString("TITLE", "Other");  // rewriting keeps the first spelling and the place

    std::vector<std::string> names;
    std::string name;
    Value value;
    // Values come back in the order they were first set, and the loop ends on the first status
    // other than success.
    for (std::uint32_t i = 0; app.enumValue(i, name, &value) == kSuccess; ++i) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Title", "Count", "Blob", "Empty"}));
    EXPECT_EQ(readString(app, "Title"), "Other");
    ASSERT_EQ(app.getValue("blob", value), kSuccess);
    EXPECT_EQ(value.data, binary);
    ASSERT_EQ(app.getValue("Empty", value), kSuccess);
    EXPECT_TRUE(value.data.empty());
}

TEST(Registry, SubkeysEnumerateCaseInsensitivelySortedWithTheirCase) {
    Key app = makeTree();
    Key k;
    app.create("beta", kAllAccess, k);
    app.create("ALPHA", kAllAccess, k);  // the existing "alpha"
    std::vector<std::string> names;
    std::string name;
    for (std::uint32_t i = 0; app.enumKey(i, name) == kSuccess; ++i) names.push_back(name);
    // Sorting by bytes would put "Zeta" first, as capitals come before small letters. The list
    // also has one "alpha" in its first spelling, since creating "ALPHA" opened the existing key.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta", "Zeta"}));
}

TEST(Registry, CreateReportsWhetherTheKeyIsNew) {
    Key root = Key::root(Hive::LocalMachine), k;
    bool created = false;
    ASSERT_EQ(root.create("SOFTWARE\\Tessaly", kAllAccess | kWow64Key64, k, &created), kSuccess);
    EXPECT_TRUE(created);
    // The second call leaves out kWow64Key64 and still finds the key, so the flag does not lead to
    // a separate set of keys.
    ASSERT_EQ(root.create("software\\tessaly", kAllAccess, k, &created), kSuccess);
    EXPECT_FALSE(created);
    EXPECT_TRUE(std::filesystem::exists(hivePath(Hive::LocalMachine)));
}

TEST(Registry, CommittedValuesSurviveAndReopen) {
    {
        // The inner block ends this handle before the key is opened again, and nothing is flushed
        // by hand: setting the value has to be enough.
        Key app = makeTree();
        app.setDword("Kept", 42);
    }
    Key again;
    ASSERT_EQ(Key::root(Hive::CurrentUser).open("Software\\Maker\\App", kRead, again), kSuccess);
    std::uint32_t number = 0, size = 4;
    ASSERT_EQ(again.queryValue("Kept", nullptr, &number, &size), kSuccess);
    EXPECT_EQ(number, 42u);
}

// Two processes increment counters on one hive; every write of both must be there at the end.
TEST(Registry, TwoProcessesOnOneHiveLoseNoWrite) {
    constexpr int kWrites = 150;
    // The key is made before the fork so that both processes open the same one instead of racing
    // to create it.
    Key app = makeTree();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const char* who = child == 0 ? "child" : "parent";
    bool ok = true;
    // Both processes run this loop. The prefix keeps their names apart, child0 to child149 and
    // parent0 to parent149, so a lost write shows as a missing value and cannot be hidden by the
    // other side. Once a call fails, `ok` stays false and the remaining calls are skipped.
    for (int i = 0; i < kWrites; ++i) {
        Key key;
        ok = ok && Key::root(Hive::CurrentUser).open("Software\\Maker\\App", kAllAccess, key) == kSuccess;
        ok = ok &&
             key.setDword(std::string(who) + std::to_string(i), static_cast<std::uint32_t>(i)) == kSuccess;
    }
    // The child must leave here without returning into the test runner, or it would go on to run
    // the checks and later tests a second time.
    if (child == 0) ::_exit(ok ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(ok);
    for (const char* name : {"child", "parent"}) {
        for (int i = 0; i < kWrites; ++i) {
            std::uint32_t number = 0, size = 4;
            // `app` was opened before the fork, so this also shows that an older handle sees what
            // the other process wrote.
            ASSERT_EQ(app.queryValue(name + std::to_string(i), nullptr, &number, &size), kSuccess)
                << name << i;
            EXPECT_EQ(number, static_cast<std::uint32_t>(i));
        }
    }
}

// A process killed while it writes leaves the values it committed before.
TEST(Registry, KilledWriterLeavesCommittedValues) {
    Key app = makeTree();
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Key key;
        Key::root(Hive::CurrentUser).open("Software\\Maker\\App", kAllAccess, key);
        key.setDword("BeforeKill", 1);
        char ready = 'r';
        (void)!::write(pipeFds[1], &ready, 1);
        // Killed while it writes: once it is well into its writes, it says so.
        for (std::uint32_t i = 0;; ++i) {
            // The loop has no end of its own; only the parent's SIGKILL stops it. The second byte
            // goes out after 101 writes of "Busy".
            key.setDword("Busy", i);
            if (i == 100) (void)!::write(pipeFds[1], &ready, 1);
        }
    }
    char ready = 0;
    // The first byte says that the call setting "BeforeKill" has returned, the second that the
    // busy loop is under way. Killing before both arrive would not test an interrupted writer.
    ASSERT_EQ(::read(pipeFds[0], &ready, 1), 1);
    ASSERT_EQ(::read(pipeFds[0], &ready, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);

    Key again;
    ASSERT_EQ(Key::root(Hive::CurrentUser).open("Software\\Maker\\App", kAllAccess, again), kSuccess);
    std::uint32_t number = 0, size = 4;
    EXPECT_EQ(again.queryValue("BeforeKill", nullptr, &number, &size), kSuccess);
    EXPECT_EQ(number, 1u);
    // The hive must also accept new writes, so the killed process may not leave it locked.
    EXPECT_EQ(again.setDword("AfterKill", 2), kSuccess);
    EXPECT_EQ(readString(again, "Title"), "Viewer");
}
