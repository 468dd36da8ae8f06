/*
 * Checks the progress wrapper through a sink that writes down what it is told: texts, positions,
 * and the calls that begin and end a build. The log lives outside the wrapper's scope in the tests
 * that check the end, because the closing calls arrive when the wrapper is destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "search/indexers/BuildProgress.h"
#include "search/indexers/BuildProgressWrap.h"

namespace {

// Everything a sink was told, in order.
struct SinkLog {
    std::vector<std::string> calls;
    std::vector<std::pair<int, int>> positions;
    std::string status, detail;
    int cancelAtReport = -1;  // sets the cancel flag at this position report (0 = the first)
};

class RecordingSink : public CBuildProgress {
public:
    explicit RecordingSink(SinkLog& log) : m_log(log) {}
    void SetRange(int low, int high) override {
        m_log.calls.push_back("range " + std::to_string(low) + "-" + std::to_string(high));
    }
    void SetProgress(int file, int overall, bool* cancel) override {
        // The size before the append is the number of the present report, so 0 cancels at the
        // first one. With -1 nothing matches and the flag is left alone.
        if (static_cast<int>(m_log.positions.size()) == m_log.cancelAtReport) *cancel = true;
        m_log.positions.emplace_back(file, overall);
    }
    void Complete() override { m_log.calls.push_back("complete"); }
    void SetStatusText(const char* text) override { m_log.status = text; }
    void SetDetailText(const char* text) override { m_log.detail = text; }
    void End(bool cancelled) override { m_log.calls.push_back(cancelled ? "end cancelled" : "end"); }

private:
    SinkLog& m_log;
};

}  // namespace

// Every step's detail line carries its count in decimal, across the counts' changes of length.
TEST(BuildProgressWrap, EachStepShowsItsCount) {
    SinkLog log;
    CBuildProgressWrap wrap(std::make_unique<RecordingSink>(log));
    ASSERT_TRUE(wrap.StartFile(1200));
    // Reaches 1200 to cross the steps from 9 to 10, 99 to 100 and 999 to 1000, where a text
    // updated in place could go wrong.
    for (unsigned page = 1; page <= 1200; ++page) {
        ASSERT_TRUE(wrap.NextPage());
        ASSERT_EQ(log.detail, "Page Count: " + std::to_string(page));
    }
    ASSERT_TRUE(wrap.StartMerge(1200));
    for (unsigned row = 1; row <= 1200; ++row) {
        ASSERT_TRUE(wrap.NextRow());
        ASSERT_EQ(log.detail, "Row: " + std::to_string(row));
    }
}

TEST(BuildProgressWrap, ReportsTextsAndPositionsOfABuild) {
    SinkLog log;
    {
        CBuildProgressWrap wrap(std::make_unique<RecordingSink>(log));
        EXPECT_EQ(log.status, "Initializing files...");
        EXPECT_EQ(log.calls, std::vector<std::string>{"range 0-10000"});

        EXPECT_TRUE(wrap.StartFile(20));
        EXPECT_EQ(log.status, "Indexing file");
        EXPECT_EQ(log.detail, "Loading document into memory ...");
        // Starting the file has reported positions too, so the page reports are counted from here.
        const std::size_t beforePages = log.positions.size();
        for (int page = 0; page < 20; ++page) EXPECT_TRUE(wrap.NextPage());
        EXPECT_EQ(log.detail, "Page Count: 20");
        EXPECT_EQ(wrap.GetPagesDone(), 20u);
        // A position every 10th page: halfway and at the end of the file's span.
        ASSERT_EQ(log.positions.size(), beforePages + 2);
        // The first number is the file's own progress, the second the whole build's. Pages move
        // the build from 1000 to 9000, so page 10 of 20 gives 1000 + 8000 / 2 = 5000.
        EXPECT_EQ(log.positions[beforePages], std::make_pair(5000, 5000));
        EXPECT_EQ(log.positions[beforePages + 1], std::make_pair(10000, 9000));
        EXPECT_TRUE(wrap.FileDone());
        EXPECT_EQ(wrap.GetFilesDone(), 1u);

        EXPECT_TRUE(wrap.SetDetail("Opening Content..."));
        EXPECT_EQ(log.detail, "Opening Content...");

        EXPECT_TRUE(wrap.StartMerge(500));
        EXPECT_EQ(log.status, "Merging index files...");
        EXPECT_EQ(log.detail, "");
        const std::size_t beforeRows = log.positions.size();
        // Stops one short of the announced 500, so that the report due at the last row stays out
        // of the count.
        for (int row = 0; row < 499; ++row) EXPECT_TRUE(wrap.NextRow());
        EXPECT_EQ(log.detail, "Row: 499");
        ASSERT_EQ(log.positions.size(), beforeRows + 1);  // at row 250 only
        // Merging takes the build from 9000 to 9900, so row 250 of 500 gives 9000 + 900 / 2 =
        // 9450.
        EXPECT_EQ(log.positions[beforeRows], std::make_pair(5000, 9450));

        EXPECT_TRUE(wrap.Optimizing());
        EXPECT_EQ(log.status, "Optimizing index...");
        EXPECT_EQ(log.positions.back().second, 9900);
    }
    // Checked after the scope, since "complete" and "end" come from the wrapper's destructor.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"range 0-10000", "complete", "end"}));
    EXPECT_EQ(log.positions.front(), std::make_pair(0, 0));
    EXPECT_EQ(log.positions[1], std::make_pair(0, 1000));
}

TEST(BuildProgressWrap, ACancelFromTheSinkStopsEveryStep) {
    SinkLog log;
    log.cancelAtReport = 2;  // the report of page 10
    {
        CBuildProgressWrap wrap(std::make_unique<RecordingSink>(log));
        EXPECT_TRUE(wrap.StartFile(100));
        for (int page = 1; page < 10; ++page) EXPECT_TRUE(wrap.NextPage());
        // The sink sets the flag during this very call, and the same call already returns false.
        EXPECT_FALSE(wrap.NextPage());
        EXPECT_TRUE(wrap.IsCancelled());
        EXPECT_FALSE(wrap.FileDone());
        EXPECT_FALSE(wrap.SetDetail("x"));
        EXPECT_FALSE(wrap.Optimizing());
    }
    // A cancelled build ends without "complete".
    EXPECT_EQ(log.calls, (std::vector<std::string>{"range 0-10000", "end cancelled"}));
}

TEST(BuildProgressWrap, ABorrowedSinkIsNeitherBegunNorEnded) {
    SinkLog log;
    RecordingSink sink(log);
    {
        CBuildProgressWrap wrap(sink);
        // A file announced with 0 pages can still take a step, and the step is counted.
        EXPECT_TRUE(wrap.StartFile(0));
        EXPECT_TRUE(wrap.NextPage());
    }
    // A sink passed by reference gets texts, but no range, completion or end call.
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(log.detail, "Page Count: 1");
}
