/*
 * Checks the reading-order ranks that RankWordWheelRows gives to word rows, and the files in which
 * CWordWheelFileWriter stores such rows. The ranking tests build rows by hand or from seeded
 * random numbers, pass them through ranksOf and compare the ranks by buffer position: with fixed
 * lists, with a stable sort by ReadsBefore or with the ranks of the same rows shuffled. The writer
 * tests open a writer, add words and references, finish and close, then read the files back or
 * expect Close to report a failed write. The tests share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "search/build/WordWheelFileWriter.h"
#include "search/indexers/FileIndexer.h"
#include "search/mapfile/LookupTable.h"
#include "search/tests/support/TestLog.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// Copies a row's field, so that the reference parameters of push_back and of the gtest macros bind
// to a temporary and not to the field itself.
template <typename T>
T byValue(T value) {
    return value;
}

// An OCR row: word id, page and its rectangle.
SWordWheelRowEx box(std::uint32_t wordId, std::uint16_t page, unsigned left, unsigned top, unsigned right,
                    unsigned bottom) {
    // Each corner is packed with the vertical part in the high half: left 10, top 20 gives
    // 0x0014000A. Coordinates must stay below 65536, or left and right would spill into top and
    // bottom.
    return {wordId, 1, (top << 16) | left, (bottom << 16) | right, 0, page};
}

// Takes the rows by value, so the caller's rows keep rank 0. Entry i of the result is the rank of
// row i, not the row at rank i.
std::vector<std::uint32_t> ranksOf(std::vector<SWordWheelRowEx> rows) {
    RankWordWheelRows(rows);
    std::vector<std::uint32_t> ranks;
    for (const SWordWheelRowEx& row : rows) ranks.push_back(byValue(row.rank));
    return ranks;
}

using searchtest::LogCapture;

}  // namespace

TEST(WordWheelRanking, ReadingOrderOfTranscriptAndOcrRows) {
    struct Case {
        const char* name;
        std::vector<SWordWheelRowEx> rows;
        std::vector<std::uint32_t> ranks;
    };
    const std::uint32_t page2line3 = (1u << 16) | (3u << 8), page1line30 = (30u << 8);
    // Tops 100 and 104 differ by 4, within half of the height 20, so left edge 10 goes before 60.
    // Tops 100 and 115 differ by 15, so the upper box goes first although it lies further right.
    // In the last case point 5 goes before 40 although its row is on the later page.
    const Case cases[] = {
        {"transcript rows by point",
         {{1, 1, page2line3, page2line3, 0, 0}, {2, 1, page1line30, page1line30, 0, 0}},
         {1, 0}},
        {"one line: by left edge", {box(1, 1, 60, 100, 90, 120), box(2, 1, 10, 104, 50, 124)}, {1, 0}},
        {"two lines: by top", {box(1, 1, 10, 115, 50, 135), box(2, 1, 60, 100, 90, 120)}, {1, 0}},
        {"heights 20 and 6 disagree: by top",
         {box(1, 1, 10, 104, 50, 110), box(2, 1, 60, 100, 90, 120)},
         {1, 0}},
        {"pages first", {box(1, 2, 10, 10, 50, 30), box(2, 1, 60, 500, 90, 520)}, {1, 0}},
        {"equal keys keep buffer order",
         {box(7, 1, 10, 10, 50, 30), box(3, 1, 10, 10, 50, 30), box(5, 1, 10, 10, 50, 30)},
         {0, 1, 2}},
        {"native rows with a reserved code by point",
         {{1, 1, 40, 0xFFFF0000, 0, 1}, {2, 1, 5, 0xFFFF0000, 0, 2}},
         {1, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ranksOf(c.rows), c.ranks) << c.name;
}

TEST(WordWheelRanking, BoxesOnTheEdgeOfOneLineAreLogged) {
    LogCapture log;
    // Tops 100 and 104: within half of 20, not within half of 6.
    EXPECT_EQ(ranksOf({box(11, 3, 60, 104, 90, 110), box(12, 3, 10, 100, 50, 120)}),
              (std::vector<std::uint32_t>{1, 0}));
    // Either order of the two ids passes, so the test does not fix which box the ranking names
    // first.
    const std::string text = log.text();
    EXPECT_TRUE(text.find("FirstWord :11 second word id :12 on page: 3") != std::string::npos ||
                text.find("FirstWord :12 second word id :11 on page: 3") != std::string::npos)
        << text;
}

TEST(WordWheelRanking, RandomBoxesGetEveryRankOnce) {
    // The line test is not transitive; the ranks must still be a permutation.
    std::mt19937 random(20261214);
    for (int round = 0; round < 20; ++round) {
        std::vector<SWordWheelRowEx> rows;
        const int count = 1 + static_cast<int>(random() % 600);
        for (int i = 0; i < count; ++i) {
            // Heights run from 0 to 39, so flat boxes occur too, and bottom is at most 438, well
            // inside its 16 bits.
            const unsigned top = random() % 400, left = random() % 400;
            rows.push_back(box(static_cast<std::uint32_t>(i), static_cast<std::uint16_t>(1 + random() % 3),
                               left, top, left + random() % 80, top + random() % 40));
        }
        std::vector<std::uint32_t> ranks = ranksOf(rows);
        // Once sorted, the ranks must read 0, 1, 2 and so on, so a rank given twice or left out
        // shows as a mismatch.
        std::sort(ranks.begin(), ranks.end());
        std::vector<std::uint32_t> expected(rows.size());
        std::iota(expected.begin(), expected.end(), 0u);
        ASSERT_EQ(ranks, expected) << "round " << round;
    }
}

TEST(WordWheelRanking, OcrLinesAreFoundOnceWhateverTheBufferOrder) {
    // Tops 100, 108 and 116, each 20 high: the first two are on one line and so are the last two,
    // but not the first and the last. The line opened at 100 takes the box at 108; the one at 116
    // opens the next line, even though it lies left of both.
    const std::vector<SWordWheelRowEx> chain = {box(1, 1, 50, 100, 90, 120), box(2, 1, 10, 108, 40, 128),
                                                box(3, 1, 5, 116, 8, 136)};
    EXPECT_EQ(ranksOf(chain), (std::vector<std::uint32_t>{1, 0, 2}));

    // Boxes at distinct places get one rank each whatever order the buffer holds them in.
    std::mt19937 random(1215);
    for (int round = 0; round < 20; ++round) {
        std::vector<SWordWheelRowEx> rows;
        // Equal boxes would be ranked by buffer order and so change with the shuffle. A top and
        // left already used is therefore drawn again, even if the page would differ.
        std::set<std::pair<unsigned, unsigned>> places;
        while (rows.size() < 300) {
            const unsigned top = random() % 300, left = random() % 300;
            if (!places.insert({top, left}).second) continue;
            rows.push_back(box(static_cast<std::uint32_t>(rows.size()),
                               static_cast<std::uint16_t>(1 + random() % 2), left, top,
                               left + 1 + random() % 60, top + 2 + random() % 30));
        }
        const std::vector<std::uint32_t> ranks = ranksOf(rows);
        std::vector<SWordWheelRowEx> shuffled = rows;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        const std::vector<std::uint32_t> shuffledRanks = ranksOf(shuffled);
        // The word id is the row's index before the shuffle, so it finds the rank the same box had
        // there.
        for (std::size_t i = 0; i < shuffled.size(); ++i)
            ASSERT_EQ(shuffledRanks[i], ranks[byValue(shuffled[i].wordId)])
                << "round " << round << " row " << i;
    }
}

TEST(WordWheelRanking, ManyRowsByPointRankAsTheStableReadingOrder) {
    // Transcript rows (page 0) and native rows (a reserved code) of one buffer: points drawn from
    // the 81 values whose four bytes are each 0x01, 0x80 or 0xFE, so that equal points are many
    // and each byte alone tells some points apart. The ranks must be those of a stable sort with
    // ReadsBefore.
    std::mt19937 random(7);
    std::vector<std::uint32_t> values;
    // The four base-3 digits of i choose the bytes, lowest first: i = 5 has the digits 2, 1, 0, 0
    // and gives 0x010180FE.
    for (std::uint32_t i = 0; i < 81; ++i) {
        std::uint32_t value = 0;
        for (std::uint32_t digits = i, byte = 0; byte < 4; ++byte, digits /= 3)
            value |= std::uint32_t{digits % 3 == 0 ? 0x01u : digits % 3 == 1 ? 0x80u : 0xFEu} << (8 * byte);
        values.push_back(value);
    }
    for (const bool native : {false, true}) {
        std::vector<SWordWheelRowEx> rows;
        for (std::uint32_t i = 0; i < 5000; ++i) {
            const std::uint32_t point = values[random() % values.size()];
            rows.push_back({i, 1, point, native ? 0xFFFD0000u | (i & 0xFFFF) : point, 0,
                            static_cast<std::uint16_t>(native ? 1 + i % 7 : 0)});
        }
        std::vector<std::size_t> order(rows.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // The sort must be stable, since rows with equal points are ranked in buffer order.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return ReadsBefore(rows[a], rows[b]); });
        // Turns the row at each rank into the rank of each row: an order of 2, 0, 1 gives the
        // ranks 1, 2, 0.
        std::vector<std::uint32_t> expected(rows.size());
        for (std::size_t rank = 0; rank < order.size(); ++rank)
            expected[order[rank]] = static_cast<std::uint32_t>(rank);
        EXPECT_EQ(ranksOf(rows), expected) << (native ? "native" : "transcript");
    }
}

TEST(WordWheelFileWriter, WritesTheWordListAndRankedRowsOfADocument) {
    const std::string folder = testsupport::makeTempDir("wheel").string() + "/";
    {
        CWordWheelFileWriter writer(folder, 3, 9, NDocumentsTbl::eNativeDocument4);
        ASSERT_TRUE(writer.OpenForWrite());
        EXPECT_TRUE(writer.WriteWord("beta"));
        EXPECT_TRUE(writer.AddReference(4, CWordLocator{50, 0x00000002, 1}));
        EXPECT_TRUE(writer.WriteWord("alpha"));
        EXPECT_TRUE(writer.AddReference(2, CWordLocator{10, 0x00000001, 1}));
        EXPECT_TRUE(writer.AddReference(2, CWordLocator{90, 0x00000007, 2}));
        EXPECT_TRUE(writer.Finish());
        EXPECT_TRUE(writer.Close());
    }
    // Words stay in the order written, not sorted. The length is passed because the text holds
    // NULs: 5 bytes for beta, 6 for alpha and 2 closing NULs make 13.
    EXPECT_EQ(testsupport::readFile(folder + "3.wrd"), std::string("beta\0alpha\0\0\0", 13));
    TLookupTable<SWordWheelRowEx> idz;
    ASSERT_TRUE(idz.OpenRead(folder + "3.idz", false));
    ASSERT_EQ(idz.GetCount(), 3u);
    // Rows keep the order in which they were added; their points 50, 10 and 90 give these ranks.
    const std::uint32_t ranks[] = {1, 0, 2};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const SWordWheelRowEx* row = idz.Goto(i);
        EXPECT_EQ(byValue(row->localDocId), 9u);
        EXPECT_EQ(byValue(row->secondPoint), 0xFFFE0000u);  // kind 4: the bare code
        EXPECT_EQ(byValue(row->rank), ranks[i]);
    }
}

TEST(WordWheelFileWriter, FailsWhenItsFilesCannotBeMadeOrWritten) {
    const std::string folder = testsupport::makeTempDir("wheelfail").string() + "/";
    {
        CWordWheelFileWriter writer(folder + "missing/", 1, 1, NDocumentsTbl::eOcrImage);
        EXPECT_FALSE(writer.OpenForWrite());
    }
    // /dev/full opens like a file but refuses written data for lack of space. The link must be
    // there before the writer opens its files.
    std::filesystem::create_symlink("/dev/full", folder + "1.idz");
    CWordWheelFileWriter writer(folder, 1, 1, NDocumentsTbl::eOcrImage);
    ASSERT_TRUE(writer.OpenForWrite());
    // These results are not checked, as buffered data may reach the device late; Close is where
    // the failure must show.
    writer.WriteWord("hello");
    writer.AddReference(1, CWordLocator{0x0014000A, 0x001E0032, 1});
    writer.Finish();
    EXPECT_FALSE(writer.Close());
}
