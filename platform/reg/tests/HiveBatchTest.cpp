#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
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

const char* const kApp = "Software\\Maker\\Batch";

Key makeApp() {
    return regtest::makeKey(kApp);
}

// A plain second connection to the hive file, as another program would open it.
class OtherConnection {
public:
    OtherConnection() { sqlite3_open(hivePath(Hive::CurrentUser).c_str(), &m_db); }
    ~OtherConnection() { sqlite3_close(m_db); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    // Changes whenever another connection has committed a change to the file.
    std::int64_t dataVersion() {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db, "PRAGMA data_version", -1, &st, nullptr);
        std::int64_t version = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return version;
    }

private:
    sqlite3* m_db = nullptr;
};

}  // namespace

// Reads in a batch share one transaction; outside a batch each read, of a value stored or
// missing, is one.
TEST(HiveBatch, ReadsShareOneTransaction) {
    Key app = makeApp();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(app.setDword("V" + std::to_string(i), i), kSuccess);
    auto transactionsFor = [&] {
        const auto before = HiveDatabase::counts().transactions;
        for (int i = 0; i < 20; ++i) EXPECT_EQ(readDword(app, "V" + std::to_string(i)), std::uint32_t(i));
        // A missing value too: one statement tells that its key exists.
        EXPECT_EQ(readDword(app, "Missing"), 0xFFFFFFFF);
        return HiveDatabase::counts().transactions - before;
    };
    EXPECT_EQ(transactionsFor(), 21u);
    {
        ReadBatch batch;
        EXPECT_EQ(transactionsFor(), 1u);
        ReadBatch nested;
        EXPECT_EQ(transactionsFor(), 0u);
    }
    EXPECT_EQ(transactionsFor(), 21u);
}

// What a read in a batch returns after a change made meanwhile, by this process or another.
TEST(HiveBatch, ReadsSeeThisProcessesChangesAndOthersAfterTheBatch) {
    struct Case {
        const char* what;
        std::function<void(const Key& app)> change;
        std::uint32_t inBatch;  // the value read in the batch after the change
        std::uint32_t after;    // and after the batch
    };
    const std::vector<Case> cases = {
        {"written here", [](const Key& app) { EXPECT_EQ(app.setDword("Value", 2), kSuccess); }, 2, 2},
        {"deleted here", [](const Key& app) { EXPECT_EQ(app.deleteValue("Value"), kSuccess); }, 0xFFFFFFFF,
         0xFFFFFFFF},
        {"written by another process",
         [](const Key&) { EXPECT_TRUE(inChild([] { return makeApp().setDword("Value", 3) == kSuccess; })); },
         1, 3},
        {"written by another process, then a write here",
         [](const Key& app) {
             EXPECT_TRUE(inChild([] { return makeApp().setDword("Value", 3) == kSuccess; }));
             EXPECT_EQ(app.setDword("Other", 1), kSuccess);
         },
         3, 3},
        {"deleted by another process",
         [](const Key&) { EXPECT_TRUE(inChild([] { return makeApp().deleteValue("Value") == kSuccess; })); },
         1, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        Key app = makeApp();
        ASSERT_EQ(app.setDword("Value", 1), kSuccess) << c.what;
        {
            ReadBatch batch;
            EXPECT_EQ(readDword(app, "Value"), 1u) << c.what;
            c.change(app);
            EXPECT_EQ(readDword(app, "Value"), c.inBatch) << c.what;
        }
        EXPECT_EQ(readDword(app, "Value"), c.after) << c.what;
    }
}

// A key deleted during a batch, by this process or another, is gone for the handles in it.
TEST(HiveBatch, KeyDeletedDuringTheBatch) {
    Key app = makeApp();
    for (bool here : {true, false}) {
        Key child;
        ASSERT_EQ(app.create("Child", kAllAccess, child), kSuccess);
        ASSERT_EQ(child.setDword("Value", 5), kSuccess);
        ReadBatch batch;
        EXPECT_EQ(readDword(child, "Value"), 5u);
        if (here)
            ASSERT_EQ(app.deleteSubKey("Child"), kSuccess);
        else
            ASSERT_TRUE(inChild([] { return makeApp().deleteSubKey("Child") == kSuccess; }));
        // A write here ends the batch's view, so another process's deletion shows too.
        ASSERT_EQ(app.setDword("Touch", 1), kSuccess);
        Value value;
        EXPECT_NE(child.getValue("Value", value), kSuccess) << here;
        Key again;
        EXPECT_EQ(app.open("Child", kRead, again), kFileNotFound) << here;
    }
}

// A child forked inside a batch reads and writes through its own connection, and the parent's
// batch goes on.
TEST(HiveBatch, ChildForkedInsideABatch) {
    Key app = makeApp();
    ASSERT_EQ(app.setDword("Parent", 1), kSuccess);
    ReadBatch batch;
    EXPECT_EQ(readDword(app, "Parent"), 1u);
    EXPECT_TRUE(inChild([&] {
        bool ok = readDword(app, "Parent") == 1u && app.setDword("Child", 2) == kSuccess &&
                  readDword(app, "Child") == 2u;
        ReadBatch inner;
        return ok && readDword(app, "Child") == 2u;
    }));
    EXPECT_EQ(app.setDword("Parent", 3), kSuccess);
    EXPECT_EQ(readDword(app, "Parent"), 3u);
    EXPECT_EQ(readDword(app, "Child"), 2u);
}

// Threads read and write while a batch is open in another thread.
TEST(HiveBatch, ThreadsDuringABatch) {
    constexpr int kThreads = 4, kValues = 100;
    Key app = makeApp();
    ReadBatch batch;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ReadBatch own;
            for (int i = 0; i < kValues; ++i) {
                const std::string name = std::to_string(t) + "V" + std::to_string(i);
                if (app.setDword(name, static_cast<std::uint32_t>(i)) != kSuccess ||
                    readDword(app, name) != static_cast<std::uint32_t>(i))
                    ++failures[t];
            }
        });
    }
    for (int i = 0; i < kValues; ++i) readDword(app, "0V" + std::to_string(i));
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0) << t;
        EXPECT_EQ(readDword(app, std::to_string(t) + "V" + std::to_string(kValues - 1)),
                  static_cast<std::uint32_t>(kValues - 1));
    }
}

// Storing a value that is already stored commits nothing to the file; a change of type or
// bytes does.
TEST(HiveBatch, UnchangedValueWritesNothing) {
    Key app = makeApp();
    ASSERT_EQ(app.setDword("Width", 42), kSuccess);
    ASSERT_EQ(app.setString("Title", "Viewer"), kSuccess);
    const unsigned char dword42[4] = {42, 0, 0, 0};
    struct Case {
        const char* what;
        std::function<Status()> write;
        bool changes;
    };
    const std::vector<Case> cases = {
        {"same number", [&] { return app.setDword("Width", 42); }, false},
        {"same text", [&] { return app.setString("Title", "Viewer"); }, false},
        {"same text, name in other case", [&] { return app.setString("TITLE", "Viewer"); }, false},
        {"same bytes as another type", [&] { return app.setValue("Width", kTypeBinary, dword42, 4); }, true},
        {"other number", [&] { return app.setDword("Width", 43); }, true},
        {"longer text", [&] { return app.setString("Title", "Viewer2"); }, true},
        {"new value", [&] { return app.setDword("Height", 0); }, true},
    };
    OtherConnection other;
    const std::string wal = hivePath(Hive::CurrentUser) + "-wal";
    for (const Case& c : cases) {
        const std::int64_t version = other.dataVersion();
        const auto walSize = std::filesystem::file_size(wal);
        const auto writes = HiveDatabase::counts().writes;
        ASSERT_EQ(c.write(), kSuccess) << c.what;
        EXPECT_EQ(other.dataVersion() != version, c.changes) << c.what;
        EXPECT_EQ(std::filesystem::file_size(wal) != walSize, c.changes) << c.what;
        EXPECT_EQ(HiveDatabase::counts().writes - writes, c.changes ? 1u : 0u) << c.what;
    }
    Value title;
    ASSERT_EQ(app.getValue("title", title), kSuccess);
    EXPECT_EQ(title.data, std::string("Viewer2", 8));
    std::string name;
    ASSERT_EQ(app.enumValue(1, name), kSuccess);
    EXPECT_EQ(name, "Title");
}

// In a batch, a value that another process changed since the batch's view began is written
// even when it equals what the view shows.
TEST(HiveBatch, WriteOfTheValueABatchSawStillReplacesAnotherProcesssChange) {
    Key app = makeApp();
    ASSERT_EQ(app.setDword("Value", 1), kSuccess);
    {
        ReadBatch batch;
        ASSERT_EQ(readDword(app, "Value"), 1u);
        ASSERT_TRUE(inChild([] { return makeApp().setDword("Value", 3) == kSuccess; }));
        ASSERT_EQ(readDword(app, "Value"), 1u);
        EXPECT_EQ(app.setDword("Value", 1), kSuccess);
    }
    EXPECT_EQ(readDword(app, "Value"), 1u);
}
