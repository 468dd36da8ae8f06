/*
 * Writes the sample depositions into temporary folders, opens them again through CTXFile and
 * CAuxDataReader, and compares what is read back with what DescribeDeposition and SamplePageCount
 * promise. One test takes a single deposition through a plain and an enciphered round; the other
 * goes through the whole set, its exhibit links and an index out of range. Both fetch the theme
 * manager first, because the writer and the aux data reader take it by reference, and destroy it
 * once the last file has been handled.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <tuple>
#include <vector>

#include "printstyles/ThemeManager.h"
#include "tools/make-sample/SampleTranscript.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TranscriptFileChecks.h"

namespace {

TEST(SampleTranscript, PlainAndProtectedSamplesOpenWithTheirPagesAndAuxData) {
    CThemeManager& themes = *CThemeManager::GetThemeMgr(0);
    const auto folder = testsupport::makeTempDir("sample");
    for (const char* password : {"", "Quill7"}) {
        SCOPED_TRACE(password);
        // The password becomes part of the name, so the two rounds write separate files:
        // "sample.ptx" and "sampleQuill7.ptx".
        const std::string path = (folder / (std::string("sample") + password + ".ptx")).string();
        sample::SampleOptions options;
        options.password = password;
        ASSERT_TRUE(sample::WriteSampleTranscript(path, options, themes));
        EXPECT_TRUE(IsTranscriptFileIntact(path.c_str()));
        // The first character of an empty password is the terminating zero, so the file must count
        // as enciphered in the second round only.
        EXPECT_EQ(IsEncryptedTranscriptFile(path.c_str()), *password != 0);

        CTXFile file(256);
        // The file was written with "Quill7" but opens with "QUILL7", since the writer stores the
        // password upper-cased. The plain file is opened with a null password.
        ASSERT_TRUE(file.Open(path.c_str(), *password ? "QUILL7" : nullptr));
        ASSERT_EQ(file.GetPageCount(), sample::SamplePageCount());
        EXPECT_GE(file.GetPageCount(), 5);
        std::uint16_t leading = 0, trailing = 0;
        file.GetUnnumberedPageCounts(leading, trailing);
        EXPECT_EQ(leading, 1);
        std::string line;
        int start = 0;
        ASSERT_TRUE(file.GetLineText(2, 3, line, 200, 0, start));
        EXPECT_EQ(line, "Q. Please state your name for the record.");

        CTXAuxData aux;
        std::uint16_t mark = 0;
        ASSERT_EQ(CAuxDataReader(file, themes).ReadAuxData(aux, mark, {}), 1);
        EXPECT_EQ(aux.m_strWitness, "Harlan Vesey");
        EXPECT_EQ(aux.m_strCaseNumber, "CV-2023-0417");
        EXPECT_EQ(aux.m_nPageCount, sample::SamplePageCount());
        EXPECT_TRUE(aux.m_coverPageRTF.IsPresent());
        // The case name is looked for in a second object, after the fields have been instantiated
        // into it; `aux` itself is only asked whether it has a cover page.
        CTXAuxData shown;
        aux.InstantiateFieldsInto(shown, nullptr);
        EXPECT_NE(shown.m_coverPageRTF.text.find("Vesey v. Coldmere Freight Ltd."), std::string::npos);
    }
    CThemeManager::DestroyThemeMgr(false);
}

// The three depositions differ in witness, reporter and length, and every link the bundle
// makes points at a line that really mentions its exhibit.
TEST(SampleTranscript, EachDepositionHasItsOwnWitnessAndLinksLandOnExhibitMentions) {
    CThemeManager& themes = *CThemeManager::GetThemeMgr(0);
    const auto folder = testsupport::makeTempDir("depositions");
    // Sets drop duplicates, so their sizes after the loop tell whether the depositions really
    // differ.
    std::set<std::string> witnesses, reporters, exhibits;
    std::set<int> pageCounts;
    for (int i = 0; i < sample::kDepositionCount; ++i) {
        const sample::SampleDeposition deposition = sample::DescribeDeposition(i);
        SCOPED_TRACE(deposition.fileStem);
        const std::string path = (folder / (deposition.fileStem + ".ptx")).string();
        sample::SampleOptions options;
        options.deposition = i;
        ASSERT_TRUE(sample::WriteSampleTranscript(path, options, themes));

        CTXFile file(256);
        ASSERT_TRUE(file.Open(path.c_str(), nullptr));
        EXPECT_EQ(file.GetPageCount(), deposition.pageCount);
        EXPECT_GE(deposition.pageCount, 4);
        EXPECT_LE(deposition.pageCount, 10);
        pageCounts.insert(deposition.pageCount);

        CTXAuxData aux;
        std::uint16_t mark = 0;
        ASSERT_EQ(CAuxDataReader(file, themes).ReadAuxData(aux, mark, {}), 1);
        EXPECT_EQ(aux.m_strWitness, deposition.witness);
        EXPECT_EQ(aux.m_strCaseName, "Vesey v. Coldmere Freight Ltd.");
        // The day the deposition was taken, as its aux data gives it.
        EXPECT_EQ(aux.m_dwTxDate,
                  static_cast<std::uint32_t>(deposition.year << 16 | deposition.month << 8 | deposition.day));
        // A line's label is its time stamp, which the depositions do not have: prints and the
        // display would show speaker names in the time-stamp column.
        EXPECT_EQ(file.GetMaxLabelLength(), 0);
        witnesses.insert(aux.m_strWitness);
        reporters.insert(aux.m_strReporter);

        // Without this check a deposition with no links would skip the loop below and pass
        // unexamined.
        ASSERT_FALSE(deposition.links.empty());
        for (const sample::SampleLink& link : deposition.links) {
            // The page is an index: the examination starts on the third page (index 2).
            ASSERT_GE(link.pageIndex, 2u);
            // The last page is ruled out as well: in a deposition of 6 pages a link may point at
            // index 2, 3 or 4, but not 5.
            ASSERT_LT(link.pageIndex, static_cast<unsigned>(deposition.pageCount - 1));
            std::string line;
            int start = 0;
            ASSERT_TRUE(
                file.GetLineText(link.pageIndex, static_cast<int>(link.firstLine), line, 200, 0, start));
            // Cutting three characters removes "Ex ", so "Ex 10" is looked for in the line as
            // "Exhibit 10".
            EXPECT_NE(line.find("Exhibit " + link.exhibit.substr(3)), std::string::npos) << line;
            // Each link covers a single line, which is why reading the first line is enough.
            EXPECT_EQ(link.lastLine, link.firstLine);
            exhibits.insert(link.exhibit);
        }
    }
    // Three depositions must give three distinct values in each set; two with the same page count,
    // for example, would leave 2 here.
    EXPECT_EQ(witnesses.size(), 3u);
    EXPECT_EQ(reporters.size(), 3u);
    EXPECT_EQ(pageCounts.size(), 3u);
    // This is the union over all depositions, so an exhibit mentioned in several counts once. The
    // set compares names as text, which puts "Ex 10" before "Ex 2".
    EXPECT_EQ(exhibits, (std::set<std::string>{"Ex 1", "Ex 10", "Ex 12", "Ex 2", "Ex 3"}));
    // The time of day of the title pages' date lines, an afternoon one on the 24-hour clock.
    for (const auto& [index, hour, minute] :
         std::vector<std::tuple<int, int, int>>{{0, 13, 30}, {1, 9, 30}, {2, 10, 0}}) {
        const sample::SampleDeposition deposition = sample::DescribeDeposition(index);
        EXPECT_EQ(deposition.hour, hour) << index;
        EXPECT_EQ(deposition.minute, minute) << index;
    }

    sample::SampleOptions outOfRange;
    // The count itself is the first index past the end, 3 where 0 to 2 are valid. The call must
    // fail without leaving a file under the requested name.
    outOfRange.deposition = sample::kDepositionCount;
    EXPECT_FALSE(sample::WriteSampleTranscript((folder / "none.ptx").string(), outOfRange, themes));
    EXPECT_FALSE(std::filesystem::exists(folder / "none.ptx"));
    CThemeManager::DestroyThemeMgr(false);
}

}  // namespace
