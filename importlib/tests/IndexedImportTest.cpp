/*
 * Checks how index files give a plain text its page and line numbers on import. The first tests
 * read .zpx files straight through LZPXFile. The fixture's tests put a Depo.zpx or Depo.zpn beside
 * Depo.txt, run the indexed conversion and read the finished pages back, so the index has to be
 * written before Convert is called. Some also search the log, which closes the logger and
 * therefore comes after the last conversion. The final test drives the renumbering in
 * CTZV8to10PreParser alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/tzfc/TzfcException.h"
#include "importlib/readers/TextToScxConverter.h"
#include "importlib/readers/TxIndexedPreParser.h"
#include "importlib/readers/ZpxFile.h"
#include "importlib/tests/support/TranscriptReadBack.h"
#include "importlib/tests/support/ZpxWriter.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;
using importtest::ZpxEntry;

namespace {

// The file object is given up through Release and not delete, so a thrown error needs its own
// Release before it goes on to the caller.
std::vector<SZPXRecord> Records(const std::string& path) {
    std::vector<SZPXRecord> records;
    LZPXFile* file = new LZPXFile(path);
    try {
        file->GetRecords(records);
    } catch (...) {
        file->Release();
        throw;
    }
    file->Release();
    return records;
}

// Turns a failed read into its message and a good one into an empty string, so one comparison
// covers both. Only LFileException is caught; any other exception reaches the test and fails it.
std::string FailureOf(const std::string& path) {
    try {
        Records(path);
    } catch (const TZFC::LFileException& e) {
        return e.What();
    }
    return "";
}

// A file too short for a header counts as empty, not as an error, and bytes after the last whole
// record are passed over. A wrong version is refused with a message.
TEST(ZpxFileTest, SizesHeadersAndFailures) {
    const fs::path dir = testsupport::makeTempDir("zpx");
    const std::vector<ZpxEntry> two = {{0, 0, "1"}, {1, 0, "101"}};
    struct Row {
        const char* name;
        std::string bytes;
        std::size_t records;
        std::string failure;
    } rows[] = {
        {"header only", importtest::MakeZpx({}), 0, ""},
        {"shorter than a header", std::string(267, 'x'), 0, ""},
        {"two records and 10 bytes", importtest::MakeZpx(two) + std::string(10, 'z'), 2, ""},
        {"wrong version", importtest::MakeZpx(two, "2.0"), 0, "Incorrect ZPX file format"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = (dir / "index.zpx").string();
        testsupport::writeFile(path, row.bytes);
        EXPECT_EQ(FailureOf(path), row.failure);
        // A refused file has no records to look at, and calling Records again would throw out of
        // the test.
        if (!row.failure.empty()) continue;
        const auto records = Records(path);
        ASSERT_EQ(records.size(), row.records);
        if (row.records == 2) {
            // The second entry comes back with its kind and ordinal, and RecordValue turns its
            // text "101" into a number.
            EXPECT_EQ(records[1].m_nKind, 1);
            EXPECT_EQ(records[1].m_nIndex, 0);
            EXPECT_EQ(LZPXFile::RecordValue(records[1]), 101);
        }
    }
    // The message begins with the full path, so the expected text is built from the same path.
    EXPECT_EQ(FailureOf((dir / "none.zpx").string()), (dir / "none.zpx").string() + " does not exist");
}

// One LZPXFile object is asked three times while the file under it changes. Size and time decide
// whether it reads again; the content is not compared.
TEST(ZpxFileTest, ReadsTheFileAgainOnlyWhenItChanged) {
    const fs::path dir = testsupport::makeTempDir("zpx");
    const std::string path = (dir / "index.zpx").string();
    testsupport::writeFile(path, importtest::MakeZpx({{0, 0, "7"}}));
    // Taken before the first read, so the original times can be put back after the file is
    // rewritten.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    LZPXFile* file = new LZPXFile(path);
    std::vector<SZPXRecord> records;
    file->GetRecords(records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(LZPXFile::RecordValue(records[0]), 7);

    // Same size and time: the stored records stay.
    testsupport::writeFile(path, importtest::MakeZpx({{0, 0, "8"}}));
    // Rewriting the file moved its modification time. Putting the old times back, with one digit
    // replaced by another, leaves nothing but the content different, and the answer must still be
    // 7.
    timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    file->GetRecords(records);
    EXPECT_EQ(LZPXFile::RecordValue(records[0]), 7);

    // Touched: read again.
    times[1].tv_sec += 5;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    file->GetRecords(records);
    EXPECT_EQ(LZPXFile::RecordValue(records[0]), 8);
    file->Release();
}

// A plain text of pages separated by form feeds, each page's lines as given.
std::string Text(const std::vector<std::vector<std::string>>& pages) {
    std::string out;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // Only between pages, so pages {"a"} and {"b"} give "a\r\n\fb\r\n" with no empty page at
        // the end.
        if (p) out += "\f";
        for (const std::string& line : pages[p]) out += line + "\r\n";
    }
    return out;
}

std::vector<std::string> Lines(int count, const char* prefix) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back(std::string(prefix) + " line " + std::to_string(i));
    return lines;
}

// Both ends are included: 0 to 24 gives 25 numbers. A first above last gives none.
std::vector<int> Numbers(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    return out;
}

class IndexedImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The key is set outside the fixture object and would stay in force after the test, so
        // TearDown sets it again.
        SetKvoSettingsKey("SOFTWARE\\Tessaly\\IndexedImportTest");
        dir = testsupport::makeTempDir("indexed");
        logPath = dir / "import.log";
        // Clears any logger left from before, so that this test's messages go to its own file.
        // GetLogger is used only once the logger has been set up.
        CVXLogger::Reset();
        CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(0);
    }
    void TearDown() override {
        CVXLogger::Destroy();
        SetKvoSettingsKey("");
    }
    // Closes the logger before reading, so that all messages are in the file. Nothing starts it
    // again, so call this after the last Convert of a test; TearDown then calls Destroy a second
    // time.
    std::string Log() {
        CVXLogger::Destroy();
        return testsupport::readFile(logPath);
    }
    // Converts "depo.txt" with its index files through the indexed pre-parser.
    std::vector<importtest::ReadPage> Convert(const std::string& text, int startingPage = 1,
                                              const std::string& name = "Depo.txt") {
        // The converter is told only this path and finds the index through it, so the stem must
        // match the Depo of the index files.
        const fs::path input = dir / name;
        testsupport::writeFile(input, text);
        CTextToScxStructure converter;
        converter.SetOptions(false, 25, startingPage, 0, true, false, true, 2147483647, true);
        converter.SetInputPath(input.string());
        converter.SetOutputPath((dir / "out.body").string());
        // Shows up in the log messages, where a test looks for "Smith".
        converter.SetTranscriptName("Smith");
        // Does not stop on failure: the read-back still runs, and the caller's own checks on the
        // page count follow.
        EXPECT_TRUE(converter.ConvertIndexed());
        return importtest::FinalizeAndReadBack((dir / "out.body").string());
    }
    // Replaces the index of an earlier pass, so a loop over rows converts with its own entries
    // each time.
    void WriteZpx(const std::vector<ZpxEntry>& entries) {
        testsupport::writeFile(dir / "Depo.zpx", importtest::MakeZpx(entries));
    }

    fs::path dir, logPath;
};

// The starting page given to the converter is 7 in each row, so 7, 8, 9 appear only where the
// index is not used for page numbers. In the last row page 2 has no record and becomes 40 + 1 =
// 41, while page 3 keeps its own 45.
TEST_F(IndexedImportTest, PageNumbersFromTheIndex) {
    const std::string text = Text({Lines(25, "a"), Lines(25, "b"), Lines(25, "c")});
    struct Row {
        const char* name;
        std::vector<int> pageNumbers;
        std::vector<int> expected;
    } rows[] = {
        {"three numbers whatever the starting page", {101, 102, 103}, {101, 102, 103}},
        {"a single entry is ignored", {101}, {7, 8, 9}},
        {"a missing ordinal follows the one before", {40, 0, 45}, {40, 41, 45}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<ZpxEntry> entries =
            importtest::ZpxPages({Numbers(1, 25), Numbers(1, 25), Numbers(1, 25)}, row.pageNumbers);
        // A zero page number stands for a page record that is not there.
        std::erase_if(entries, [](const ZpxEntry& e) { return e.kind == 1 && e.text == "0"; });
        WriteZpx(entries);
        const auto pages = Convert(text, 7);
        ASSERT_EQ(pages.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(pages[i].number, row.expected[i]) << i;
            ASSERT_EQ(pages[i].lines.size(), 25u);
            EXPECT_EQ(pages[i].lines[9].first, 10);
        }
        EXPECT_EQ(pages[1].lines[9].second, "b line 10");
    }
}

// The index numbers the second page 0 to 24. The whole page moves up by one to 1 to 25, and no
// line is dropped or taken as a continuation because of its zero.
TEST_F(IndexedImportTest, AFirstLineOfZeroRaisesThePageByOneAndIsLogged) {
    std::vector<int> second = Numbers(0, 24);
    WriteZpx(importtest::ZpxPages({Numbers(1, 25), second}, {1, 2}));
    const auto pages = Convert(Text({Lines(25, "a"), Lines(25, "b")}));
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[1].lines.size(), 25u);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(pages[1].lines[i].first, i + 1);
    const std::string log = Log();
    EXPECT_NE(log.find("TRANSCRIPT PAGE NUMBER CHANGE: In \"Smith\", on page # 2 the line numbers were "
                       "incremented by one."),
              std::string::npos);
    // Page 1 starts at 1 already, so it must not be reported. This guards against a message
    // written for every page.
    EXPECT_EQ(log.find("on page # 1 the line"), std::string::npos);
}

// A zero inside a page means something else than a zero at its start: the line has no number and
// is joined to the one above. The 26 text lines therefore give 25 numbered ones.
TEST_F(IndexedImportTest, AContinuationLineJoinsTheLineBeforeAndClockTimesStay) {
    // Text line 4 carries 0 in the index: it continues line 3.
    std::vector<std::string> lines = Lines(26, "a");
    // The line opens with digits that could pass for a line number or label. They must stay in the
    // text, with the label empty.
    lines[0] = "10:15:02 Q. Where were you?";
    lines[4] = "      indented continuation";
    std::vector<int> numbers = Numbers(1, 4);
    // Goes to ordinal 4, the indented line. Later lines carry 5 to 25, so there is one number for
    // each of the 26 lines.
    numbers.push_back(0);
    for (int n = 5; n <= 25; ++n) numbers.push_back(n);
    WriteZpx(importtest::ZpxPages({numbers}, {1}));
    const auto pages = Convert(Text({lines}));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].lines.size(), 25u);
    EXPECT_EQ(pages[0].lines[0].second, "10:15:02 Q. Where were you?");
    EXPECT_EQ(pages[0].labels[0], "");
    EXPECT_EQ(pages[0].lines[3].first, 4);
    // The join keeps a line break and the indent, so the continuation still looks as it did in the
    // text.
    EXPECT_EQ(pages[0].lines[3].second, "a line 4\n      indented continuation");
    EXPECT_EQ(pages[0].lines[4].first, 5);
    EXPECT_EQ(pages[0].lines[4].second, "a line 6");
    EXPECT_EQ(pages[0].lines[24].second, "a line 26");
}

// No index is written here, so the lines are numbered without one. The two lengths lie on either
// side of the wrap limit: 100 columns only draws the display warning, 300 draws both warnings and
// is split.
TEST_F(IndexedImportTest, LongLinesAreLoggedAndWrapAfter253Columns) {
    std::vector<std::string> lines = Lines(23, "a");
    std::string hundred, threeHundred;
    while (hundred.size() < 100) hundred += "word ";
    // Drops the space at the end and closes with a letter, so the line is exactly 100 columns and
    // trimming could not shorten it.
    hundred.resize(99);
    hundred += "x";
    while (threeHundred.size() < 300) threeHundred += "abcd ";
    lines.insert(lines.begin() + 2, hundred);         // physical line 3
    lines.insert(lines.begin() + 10, threeHundred);  // physical line 11
    const auto pages = Convert(Text({lines}));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].lines.size(), 26u);  // the long line became two physical lines
    EXPECT_EQ(pages[0].lines[2].second, hundred);
    EXPECT_LE(pages[0].lines[10].second.size(), 253u);
    // The lower bound leaves room to break between words but not far too early. Each word takes
    // five columns with its space, so a break after a space at 250 fits.
    EXPECT_GT(pages[0].lines[10].second.size(), 240u);
    // The wrap loses nothing: the two physical lines together are the line.
    EXPECT_EQ(pages[0].lines[10].second + pages[0].lines[11].second, threeHundred);
    const std::string log = Log();
    EXPECT_NE(log.find("Line may not display properly Page: 1 Line: 3"), std::string::npos);
    EXPECT_NE(log.find("Line may not display properly Page: 1 Line: 11"), std::string::npos);
    EXPECT_NE(log.find("Line exeeds 254 characters Page: 1 Line: 11"), std::string::npos);
    // The 100-column line must not get the stronger warning.
    EXPECT_EQ(log.find("Line exeeds 254 characters Page: 1 Line: 3"), std::string::npos);
}

// Mixes lines the reader must pass over with good ones: no equals sign, a key of 130 letters, and
// a value of 21 digits that no int can hold. The page numbers 31 and 32 must come through
// unharmed.
TEST_F(IndexedImportTest, AZpnListStandsInForAMissingIndex) {
    std::vector<ZpxEntry> entries = importtest::ZpxPages({Numbers(1, 25), Numbers(1, 25)}, {31, 32});
    std::string zpn = "garbage without equals\r\nP9\r\n" + std::string(130, 'L') + "=4\r\n" +
                      importtest::MakeZpn(entries) + "P5=123456789012345678901\r\n";
    // Cuts the final CR LF so the next statement can put it back with one more entry after it,
    // which then ends at the end of the file.
    zpn.resize(zpn.size() - 2);  // the last line ends without a line break
    zpn += "\r\nL1=3,extra";
    testsupport::writeFile(dir / "Depo.zpn", zpn);
    const auto pages = Convert(Text({Lines(25, "a"), Lines(25, "b")}));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].number, 31);
    EXPECT_EQ(pages[1].number, 32);
    EXPECT_EQ(pages[0].lines[1].first, 2);  // "L1=3" came after L1=2: the first value stays
    EXPECT_NE(Log().find("Can't find an .zpx file"), std::string::npos);
}

// LF, CR LF and CR each end a list line: the second page and a later line keep their numbers.
TEST_F(IndexedImportTest, AZpnListReadsWithEveryLineEnd) {
    // The page numbers come from the list alone: the text carries none.
    const std::string crlf =
        importtest::MakeZpn(importtest::ZpxPages({Numbers(1, 25), Numbers(1, 25)}, {31, 32}));
    // The list is rebuilt for each kind of line end from the same entries, so a difference in the
    // result can only come from the line ends.
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        std::string zpn;
        // Cuts the list at each CR LF and skips both characters with next + 2. A last piece
        // without a line end gets none, so the loop adds no extra line.
        for (std::size_t at = 0, next; at < crlf.size(); at = next + 2) {
            next = crlf.find("\r\n", at);
            if (next == std::string::npos) next = crlf.size();
            zpn += crlf.substr(at, next - at) + (next < crlf.size() ? end : "");
        }
        testsupport::writeFile(dir / "Depo.zpn", zpn);
        const auto pages = Convert(Text({Lines(25, "a"), Lines(25, "b")}));
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[0].number, 31);
        EXPECT_EQ(pages[1].number, 32);
        ASSERT_EQ(pages[1].lines.size(), 25u);
        EXPECT_EQ(pages[1].lines[1].first, 2);
        // The last line of the second page lies far into the list, so a reader that stopped after
        // the first line, or merged lines, would lose its number.
        EXPECT_EQ(pages[1].lines[24].first, 25);
    }
}

// An ordinal of two billion must not make the work grow with its size, as filling each place up to
// it would. The two stray records lie far past the text and must leave its pages as they are.
TEST_F(IndexedImportTest, AHugeOrdinalConvertsPromptly) {
    std::vector<ZpxEntry> entries = importtest::ZpxPages({Numbers(1, 25), Numbers(1, 25)}, {1, 2});
    entries.push_back({0, 2000000000, "1"});
    entries.push_back({1, 2000000000, "2000000000"});
    WriteZpx(entries);
    const double start = testsupport::threadCpuSeconds();
    const auto pages = Convert(Text({Lines(25, "a"), Lines(25, "b")}));
    // Measures the thread's own processor time, so a busy machine does not make the test fail.
    EXPECT_LT(testsupport::threadCpuSeconds() - start, 5.0) << "s of CPU";
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].number, 2);

    // The same gap given to the parser directly. The small bound on the map shows that the
    // ordinals between the two entries are not filled in.
    CTZV8to10PreParser parser(false);
    parser.AddLineNumber(0, 1);
    parser.AddLineNumber(2000000000, 1);
    EXPECT_TRUE(parser.RenumberLines());
    EXPECT_LE(parser.LineMap().size(), 30u);
}

// Numbering starts at a 1 and counts on through the zeros after it until the next number: 1, 0, 1,
// 0, 0 becomes 1, 2, 1, 2, 3. Zeros with no 1 before them stay, even after a 5.
TEST(IndexedPreParser, RenumberLinesNumbersShortRunsOfZeros) {
    struct Row {
        const char* name;
        std::vector<std::pair<int, int>> entries;
        std::vector<int> expected;  // values of ordinals 0..n-1 afterwards
    } rows[] = {
        {"a run of zeros after 1", {{0, 1}, {1, 0}, {2, 0}, {3, 0}}, {1, 2, 3, 4}},
        {"two runs", {{0, 1}, {1, 0}, {2, 1}, {3, 0}, {4, 0}}, {1, 2, 1, 2, 3}},
        {"numbered runs stay", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}}, {1, 2, 3, 4, 5, 6}},
        {"before the first 1 nothing changes", {{0, 0}, {1, 0}, {2, 1}, {3, 0}}, {0, 0, 1, 2}},
        {"no 1 at all", {{0, 0}, {1, 5}, {2, 0}}, {0, 5, 0}},
        {"a run longer than a page stays", {{0, 1}, {30, 0}}, {1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTZV8to10PreParser parser(false);
        // Sets what counts as a page for the last row, where ordinals 1 to 30 after the 1 are more
        // than 25 and so are left alone.
        parser.SetLinesPerPage(25);
        for (auto [k, v] : row.entries) parser.AddLineNumber(k, v);
        EXPECT_TRUE(parser.RenumberLines());
        for (std::size_t k = 0; k < row.expected.size(); ++k) {
            const auto it = parser.LineMap().find(static_cast<int>(k));
            // An ordinal absent from the map counts as 0, so a row need not tell a missing entry
            // from a stored zero.
            EXPECT_EQ(it == parser.LineMap().end() ? 0 : it->second, row.expected[k]) << k;
        }
    }
}

}  // namespace
