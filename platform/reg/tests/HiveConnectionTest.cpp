#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/reg/HiveDatabase.h"
#include "platform/reg/Registry.h"
#include "platform/reg/tests/HiveTestSupport.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace plat::reg;
using regtest::inChild;
using regtest::readDword;

namespace {

const char* const kApp = "Software\\Maker\\App";

Key makeApp() {
    return regtest::makeKey(kApp);
}

std::vector<std::string> subkeys(const Key& key) {
    std::vector<std::string> names;
    std::string name;
    for (std::uint32_t i = 0; key.enumKey(i, name) == kSuccess; ++i) names.push_back(name);
    return names;
}

// The number of this process's open descriptors on `file`.
int descriptorsOn(const std::string& file) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(entry.path(), ec) == file) ++count;
    }
    return count;
}

// Whether this process holds a file lock on `file` (as /proc/locks lists it).
bool holdsLockOn(const std::string& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return false;
    const std::string owner = " " + std::to_string(::getpid()) + " ";
    const std::string inode = ":" + std::to_string(info.st_ino) + " ";
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if (line.find(owner) != std::string::npos && line.find(inode) != std::string::npos) return true;
    return false;
}

}  // namespace

// The hive is opened once and kept with its write-ahead log, even while no key is open.
TEST(HiveConnection, OneConnectionStaysOpenWithItsLog) {
    for (int i = 0; i < 50; ++i) {
        Key app = makeApp();
        ASSERT_EQ(app.setDword("N" + std::to_string(i), static_cast<std::uint32_t>(i)), kSuccess);
        Value value;
        ASSERT_EQ(app.getValue("N" + std::to_string(i), value), kSuccess);
    }
    const std::string file = hivePath(Hive::CurrentUser);
    EXPECT_EQ(descriptorsOn(file), 1);
    EXPECT_TRUE(std::filesystem::exists(file + "-wal"));
    EXPECT_EQ(readDword(makeApp(), "N49"), 49u);
}

// A child after fork works through the handles it inherited, on a connection of its own that
// holds its own locks, while the parent goes on writing.
TEST(HiveConnection, ChildAfterForkUsesItsOwnConnection) {
    Key app = makeApp();
    ASSERT_EQ(app.setDword("Parent", 1), kSuccess);
    const std::string file = hivePath(Hive::CurrentUser);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = readDword(app, "Parent") == 1u;
        for (int i = 0; i < 100; ++i) ok = ok && app.setDword("Child" + std::to_string(i), 1) == kSuccess;
        ok = ok && holdsLockOn(file);
        ::_exit(ok ? 0 : 1);
    }
    bool ok = true;
    for (int i = 0; i < 100; ++i) ok = ok && app.setDword("Parent" + std::to_string(i), 2) == kSuccess;
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(readDword(app, "Child99"), 1u);
    EXPECT_EQ(readDword(app, "Parent99"), 2u);
}

// Threads share the hive's one connection: through handles of their own and through one handle.
TEST(HiveConnection, ThreadsShareTheConnection) {
    constexpr int kThreads = 6, kValues = 150;
    Key shared = makeApp();
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string own = std::string(kApp) + "\\T" + std::to_string(t);
            for (int i = 0; i < kValues; ++i) {
                Key key;
                const std::string name = "V" + std::to_string(i);
                if (Key::root(Hive::CurrentUser).create(own, kAllAccess, key) != kSuccess ||
                    key.setDword(name, static_cast<std::uint32_t>(i)) != kSuccess ||
                    readDword(key, name) != static_cast<std::uint32_t>(i) ||
                    shared.setDword(std::to_string(t) + name, static_cast<std::uint32_t>(i)) != kSuccess)
                    ++failures[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0) << t;
        Key own;
        ASSERT_EQ(shared.open("T" + std::to_string(t), kRead, own), kSuccess);
        EXPECT_EQ(readDword(own, "V" + std::to_string(kValues - 1)), static_cast<std::uint32_t>(kValues - 1));
        EXPECT_EQ(readDword(shared, std::to_string(t) + "V1"), 1u);
    }
}

// create() answers from the ids this process has seen; a key deleted meanwhile is noticed:
// deleted here, a handle made before fails as a handle of a deleted key; deleted by another
// process, the key is made again where create() would have made it.
TEST(HiveConnection, RememberedKeysNoticeDeletions) {
    Key app = makeApp();
    Key first, second;
    ASSERT_EQ(app.create("Cached", kAllAccess, first), kSuccess);
    ASSERT_EQ(app.create("Cached", kAllAccess, second), kSuccess);
    ASSERT_EQ(app.deleteSubKey("Cached"), kSuccess);
    EXPECT_EQ(second.setDword("Stray", 1), kKeyDeleted);
    Key again;
    ASSERT_EQ(app.create("CACHED", kAllAccess, again), kSuccess);
    ASSERT_EQ(again.setDword("Kept", 2), kSuccess);
    EXPECT_EQ(subkeys(app), std::vector<std::string>{"CACHED"});
    EXPECT_EQ(readDword(again, "Stray"), 0xFFFFFFFF);

    struct Case {
        const char* what;
        std::function<bool()> inOtherProcess;
        std::uint32_t access;  // of the handle the key is created through
        Status expected;
        std::vector<std::string> keysAfter;
    };
    const std::vector<Case> cases = {
        {"deleted",
         [] {
             Key other = makeApp();
             return other.deleteSubKey("Cached") == kSuccess;
         },
         kAllAccess,
         kSuccess,
         {"Cached"}},
        {"deleted and made again in other case",
         [] {
             Key other = makeApp(), upper;
             return other.deleteSubKey("Cached") == kSuccess &&
                    other.create("CACHED", kAllAccess, upper) == kSuccess &&
                    upper.setDword("Other", 3) == kSuccess;
         },
         kAllAccess,
         kSuccess,
         {"CACHED"}},
        {"deleted, handle without the right to create",
         [] {
             Key other = makeApp();
             return other.deleteSubKey("Cached") == kSuccess;
         },
         kRead | kSetValue,
         kKeyDeleted,
         {}},
    };
    for (const auto& c : cases) {
        app.deleteSubKey("Cached");
        Key made, parent, remembered;
        ASSERT_EQ(app.create("Cached", kAllAccess, made), kSuccess) << c.what;
        ASSERT_EQ(Key::root(Hive::CurrentUser).open(kApp, c.access, parent), kSuccess) << c.what;
        ASSERT_TRUE(inChild(c.inOtherProcess)) << c.what;
        ASSERT_EQ(parent.create("Cached", kAllAccess, remembered), kSuccess) << c.what;
        EXPECT_EQ(remembered.setDword("Mine", 4), c.expected) << c.what;
        EXPECT_EQ(subkeys(app), c.keysAfter) << c.what;
        if (c.expected != kSuccess) continue;
        Key fresh;
        ASSERT_EQ(app.open("Cached", kRead, fresh), kSuccess) << c.what;
        EXPECT_EQ(readDword(fresh, "Mine"), 4u) << c.what;
    }
}

// A hive file removed (or replaced) while the process runs is opened afresh; values do not
// go on into the removed file.
TEST(HiveConnection, RemovedHiveFileIsMadeAgain) {
    ASSERT_EQ(makeApp().setDword("Old", 1), kSuccess);
    const std::string file = hivePath(Hive::CurrentUser);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
    // Values stored before the removal is noticed go with the removed file; the file is made
    // again once it is.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        EXPECT_EQ(makeApp().setDword("New", 2), kSuccess);
        return std::filesystem::exists(file);
    }));
    Key app = makeApp();
    EXPECT_EQ(readDword(app, "New"), 2u);
    EXPECT_EQ(readDword(app, "Old"), 0xFFFFFFFF);
}

// A hive written before (same file, same tables) opens with its keys and values.
TEST(HiveConnection, HiveMadeEarlierOpens) {
    const std::string file = hivePath(Hive::CurrentUser);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const char* sql =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE reg_key(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
        " name BLOB NOT NULL, fold BLOB NOT NULL, UNIQUE(parent, fold));"
        "CREATE TABLE reg_value(id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name BLOB NOT NULL,"
        " fold BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));"
        "INSERT INTO reg_key(parent, name, fold) VALUES(0, CAST('Software' AS BLOB), CAST('SOFTWARE' AS "
        "BLOB));"
        "INSERT INTO reg_key(parent, name, fold) VALUES(1, CAST('Old' AS BLOB), CAST('OLD' AS BLOB));"
        "INSERT INTO reg_value(key, name, fold, type, data)"
        " VALUES(2, CAST('Width' AS BLOB), CAST('WIDTH' AS BLOB), 4, X'2A000000');";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    Key old;
    ASSERT_EQ(Key::root(Hive::CurrentUser).open("software\\old", kAllAccess, old), kSuccess);
    EXPECT_EQ(readDword(old, "width"), 42u);
    Key child;
    ASSERT_EQ(old.create("New", kAllAccess, child), kSuccess);
    EXPECT_EQ(subkeys(old), std::vector<std::string>{"New"});
}

namespace {

mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

// A hive is made private to its owner; rights given to an existing one later (the installer's
// grant to all users) stay when another process opens it again and writes.
TEST(HiveConnection, ANewHiveIsPrivateAndAnExistingOneKeepsItsRights) {
    const mode_t mask = ::umask(0);
    ASSERT_EQ(makeApp().setDword("First", 1), kSuccess);
    const std::string file = hivePath(Hive::CurrentUser);
    const std::string folder = std::filesystem::path(file).parent_path().string();
    EXPECT_EQ(modeOf(folder), 0700u);
    for (const std::string& path : {file, file + "-wal"}) EXPECT_EQ(modeOf(path), 0600u) << path;

    ASSERT_EQ(::chmod(folder.c_str(), 02770), 0);
    for (const std::string& path : {file, file + "-wal", file + "-shm"}) ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    EXPECT_TRUE(inChild([] { return makeApp().setDword("Second", 2) == kSuccess; }));
    ::umask(mask);
    EXPECT_EQ(modeOf(folder), 02770u);
    for (const std::string& path : {file, file + "-wal", file + "-shm"}) EXPECT_EQ(modeOf(path), 0660u) << path;
}
