/*
 * Exercises opening, closing and querying through CMardaneDB, mostly by comparing the captured log
 * with the state of the object. Files come from the transcript writer and land under the test
 * root, while small derived classes switch on a password, a retry or access to the connection. The
 * pause between connection attempts is a function shared by the whole class, so tests that expect
 * failing opens replace it for their duration, except the one that measures the real wait.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/db/Connection.h"
#include "platform/db/tests/TranscriptDatabase.h"
#include "platform/text/Cp1252.h"
#include "search/db/MardaneDB.h"
#include "search/db/tests/DbLog.h"
#include "search/db/tests/TestSchema.h"
#include "search/tests/support/TestLog.h"
#include "tools/testsupport/TestEnvironment.h"

using dbtest::logLines;

namespace {

// Counts the pauses asked for between connection attempts instead of waiting.
class FakeSleep {
public:
    FakeSleep() {
        CMardaneDB::SetSleepFunction([this](unsigned ms) { pauses.push_back(ms); });
    }
    // The recording function holds this object's address, so it has to be replaced before the
    // object goes. What is put back really sleeps, and MissingFileWaitsBetweenAttempts depends on
    // that.
    ~FakeSleep() {
        CMardaneDB::SetSleepFunction(
            [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
    }
    std::vector<unsigned> pauses;
};

// Writes the sample lines to a Jet file under the test root. A failed write is recorded as a test
// failure, but the path is returned all the same and the caller goes on.
std::string writeJet(const char* name) {
    const auto path = (testsupport::testRoot() / name).string();
    std::string error;
    EXPECT_TRUE(dbtest::writeTranscriptJet(path, dbtest::sampleLines(), error)) << error;
    return path;
}

class PasswordDB : public CMardaneDB {
public:
    // The text before the quote is what the log is searched for, so a leak is found whether or not
    // the quote was doubled on the way.
    std::string GetPassword() override { return "s3cret\"pw"; }
};

class RetryDB : public CMardaneDB {
public:
    bool CanRetryAsExecuteSql() override { return true; }
};

}  // namespace

TEST(MardaneDB, ConstructionLogsItsConnection) {
    searchtest::LogCapture log(0, "db.log");
    {
        // The inner block destroys the database before the log is read, so an error logged by its
        // destructor would be counted too.
        CMardaneDB db;
        EXPECT_FALSE(db.IsOpen());
        EXPECT_NE(db.GetConnection(), nullptr);
        EXPECT_EQ(db.GetTableAlias(0), "");
        EXPECT_EQ(db.GetColumnName(0, 0), "");
        EXPECT_EQ(db.GetOpenOptions(), -1);
        EXPECT_EQ(db.GetUserId(), "");
        EXPECT_FALSE(db.CanRetryAsExecuteSql());
    }
    const std::string text = log.text();
    EXPECT_EQ(logLines(text, "DEBUG", "Created ADO connection object ").size(), 1u);
    EXPECT_EQ(logLines(text, "ERROR").size(), 0u);
}

TEST(MardaneDB, MissingFileIsTriedFiveTimes) {
    FakeSleep sleep;
    searchtest::LogCapture log(0, "db.log");
    CMardaneDB db;
    std::string error = "unchanged";
    const auto missing = (testsupport::testRoot() / "none.mdb").string();
    EXPECT_FALSE(db.Open(missing.c_str(), &error));
    EXPECT_NE(error.find("none.mdb"), std::string::npos) << error;
    // Five attempts have four gaps between them, and no pause follows the last one.
    EXPECT_EQ(sleep.pauses, (std::vector<unsigned>{1000, 1000, 1000, 1000}));
    const std::string text = log.text();
    // The first four failures are warnings; the fifth ends the attempts and is logged as the one
    // error.
    EXPECT_EQ(logLines(text, "WARN", error).size(), 4u);
    EXPECT_EQ(logLines(text, "ERROR", error + "\tMardaneDB ").size(), 1u);
    EXPECT_EQ(logLines(text, "DEBUG", "Connection String: \tMardaneDB").size(), 1u);
    EXPECT_EQ(logLines(text, "DEBUG", "Provider=\"Microsoft.Jet.OLEDB.4.0\";Data Source=\"" + missing + "\"")
                  .size(),
              1u);
    EXPECT_TRUE(db.GetConnection()->errors().empty());
}

TEST(MardaneDB, MissingFileWaitsBetweenAttempts) {
    CMardaneDB db;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(db.Open((testsupport::testRoot() / "none.mdb").c_str(), nullptr));
    // Four real pauses of 1000 ms give the lower bound; a steady clock keeps changes of the system
    // time out of it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
}

TEST(MardaneDB, CloseOpenAgainAndPasswordMasked) {
    FakeSleep sleep;
    searchtest::LogCapture log(0, "db.log");
    const std::string first = writeJet("first.mdb");
    const std::string second = writeJet("second.mdb");
    {
        CMardaneDB db;
        EXPECT_TRUE(db.Close());  // never opened: no call reaches the connection
        EXPECT_TRUE(db.GetConnection()->errors().empty());
        ASSERT_TRUE(db.Open(first.c_str(), nullptr));
        // Opened over the first file without a Close in between; the parameters must then name the
        // second file.
        ASSERT_TRUE(db.Open(second.c_str(), nullptr));
        std::string value;
        EXPECT_EQ(db.GetParams()->GetParam(value, "Data Source"), second);
        EXPECT_TRUE(db.Close());
        EXPECT_FALSE(db.IsOpen());
    }
    {
        PasswordDB db;
        ASSERT_FALSE(db.Open((testsupport::testRoot() / "none.mdb").c_str(), nullptr));
    }
    const std::string text = log.text();
    EXPECT_EQ(logLines(text, "DEBUG", "Data Source=\"" + second + "\"").size(), 1u);
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    // Five attempts are made with this password, yet the masked string is expected once: it is
    // logged per Open, not per attempt.
    EXPECT_EQ(logLines(text, "DEBUG", "Password=\"***\"").size(), 1u);
}

TEST(MardaneDB, CloseThatFailsLeavesTheObjectClosed) {
    // A connection closed behind the object's back makes its own Close fail.
    class Detached : public CMardaneDB {
    public:
        void dropConnection() { m_pConnection->close(); }
    };
    const std::string path = writeJet("t.mdb");
    Detached db;
    ASSERT_TRUE(db.Open(path.c_str(), nullptr));
    db.dropConnection();
    // The failure inside is not passed on: Close answers true and the object counts as closed,
    // which lets the next Open start afresh.
    EXPECT_TRUE(db.Close());
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(db.Open(path.c_str(), nullptr));  // at once, not after five attempts
}

TEST(MardaneDB, RejectedStatementIsReportedAsGiven) {
    const std::string path = writeJet("t.mdb");
    for (bool retry : {false, true}) {
        searchtest::LogCapture log(0, retry ? "retry.log" : "once.log");
        std::unique_ptr<CMardaneDB> db = retry ? std::make_unique<RetryDB>() : std::make_unique<CMardaneDB>();
        ASSERT_TRUE(db->Open(path.c_str(), nullptr));
        plat::db::Recordset set;
        std::string error;
        const char* sql = "SELECT x.a FROM 'Nowhere' AS x";
        EXPECT_FALSE(db->OpenRecordset(set, sql, 3, 1, 1, error));
        EXPECT_EQ(error, "Syntax error in query.");
        const std::string text = log.text();
        // The failure of the statement as given, also when a wrapped retry ran.
        EXPECT_EQ(
            logLines(text, "ERROR", "Syntax error in query., '" + std::string(sql) + "'\tMardaneDB").size(),
            1u);
        // With the retry on, the wrapped statement fails as well and adds a second error line.
        EXPECT_EQ(logLines(text, "ERROR").size(), retry ? 2u : 1u);
        EXPECT_EQ(text.find("sp_executesql") != std::string::npos, retry);
        EXPECT_TRUE(db->GetConnection()->errors().empty());
    }
}

TEST(MardaneDB, PathWithQuotesSemicolonsBlanksAndAccentOpensItsFile) {
    const auto folder = testsupport::makeTempDir("a \"b\"; c \xc3\xa9");
    const std::string path = (folder / "x;y \"z\".mdb").string();
    std::string error;
    ASSERT_TRUE(dbtest::writeTranscriptJet(path, dbtest::sampleLines(), error)) << error;
    dbtest::CTranscriptSchemaDB db;
    // The system's paths are Windows-1252 text.
    ASSERT_TRUE(db.OpenFile(plat::text::utf8ToCp1252(path).c_str()));
    CScrivexQuerySet set(&db);
    set.AddFieldById(dbtest::CTranscriptSchemaDB::kMpegs, 2);
    ASSERT_TRUE(set.EnsureOpen());
    // The two video rows show that the file just written is the one that was reached.
    EXPECT_EQ(set.GetSize(), 2u);
}
