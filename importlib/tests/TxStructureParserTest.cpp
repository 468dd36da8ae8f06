/*
 * Checks which headings, examinations and witnesses are recognised in a transcript, and where. The
 * same recogniser results are collected along two paths: while a plain text is being converted,
 * and when the finished transcript is parsed again. Both paths report through StructureCallBack,
 * which the test classes override to fill a Recorder, so the two lists can be compared entry by
 * entry. The last tests go below that, to the parser's limit of lines on a page and to the way it
 * sets the case of a word.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "importlib/readers/TextToScxConverter.h"
#include "importlib/readers/TxStructureParser.h"
#include "importlib/tests/support/TextTranscriptGen.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TranscriptPage.h"

namespace {

using Entry =
    std::tuple<int, int, int, int, std::string, std::string>;  // page, line, kind, subkind, text, text2

struct Recorder {
    std::vector<Entry> entries;
    // A null text is stored as an empty string, since a std::string cannot be built from a null
    // pointer. An entry without a second text then equals the "" in the expected rows.
    void Add(int page, int line, int kind, int subkind, const char* text, const char* text2) {
        entries.emplace_back(page, line, kind, subkind, text ? text : "", text2 ? text2 : "");
    }
};

struct RecordingConverter : CTextToScxStructure {
    Recorder rec;
    int StructureCallBack(int page, int line, int kind, int subkind, const char* text,
                          const char* text2) override {
        rec.Add(page, line, kind, subkind, text, text2);
        return 1;
    }
};

// The override takes the place of the storing that the base class does, so what is found here goes
// to the recorder and not into the aux data.
struct RecordingRecipient : CStructureRecipient {
    Recorder rec;
    int StructureCallBack(int page, int line, int kind, int subkind, const char* text,
                          const char* text2) override {
        rec.Add(page, line, kind, subkind, text, text2);
        return 1;
    }
};

// Running text with the given lines replaced: (page, line) -> text.
importtest::TextTranscriptLayout Pages(int pages, std::map<std::pair<int, int>, std::string> lines) {
    importtest::TextTranscriptLayout l;
    l.pages = pages;
    // The map is captured by value because the layout is used after this function has returned.
    l.text = [lines](int page, int line) {
        auto it = lines.find({page, line});
        return it != lines.end() ? it->second
                                 : "the witness said that it was " + importtest::LineText(page, line);
    };
    return l;
}

// Put before a heading to move it towards the middle of the line.
const std::string kCentre(20, ' ');

class TxStructureParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKvoSettingsKey("SOFTWARE\\Tessaly\\ImportStructureTest");
        dir = testsupport::makeTempDir("struct");
    }
    void TearDown() override { SetKvoSettingsKey(""); }

    // Converts the layout to a body file and returns the entries reported on the way. If finished
    // is given, the body is also made into a complete transcript and its path is stored there,
    // ready to be parsed again.
    std::vector<Entry> Convert(const importtest::TextTranscriptLayout& layout, const std::string& name,
                               std::string* finished = nullptr) {
        const auto input = dir / (name + ".txt");
        importtest::WriteTextTranscript(input, layout);
        RecordingConverter c;
        c.SetOptions(false, 25, 1, 0, false, false, true, 2147483647, true);
        c.SetInputPath(input.string());
        const std::string body = (dir / (name + ".body")).string();
        c.SetOutputPath(body);
        // Set before Convert, because the entries are reported during the conversion.
        c.SetStructureWanted(true);
        EXPECT_TRUE(c.Convert());
        if (finished) {
            *finished = (dir / (name + ".ptx")).string();
            CTXAuxData aux;
            CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
            EXPECT_TRUE(raw.FinalizeTranscript(body.c_str(), finished->c_str(), {}, aux));
        }
        return c.rec.entries;
    }
    std::filesystem::path dir;
};

}  // namespace

// The third number of an entry is its kind: 1 for the witness, 2 for the examinations and 3 for
// the headings in these rows. A certificate gives no entry at all.
TEST_F(TxStructureParserTest, FindsHeadingsExaminationsAndWitnesses) {
    struct Row {
        const char* name;
        importtest::TextTranscriptLayout layout;
        std::vector<Entry> expected;
    };
    const Row rows[] = {
        {"centred capitals heading",
         Pages(2, {{{1, 3}, kCentre + "APPEARANCES"}}),
         {{0, 3, 3, 0, "Appearances", ""}}},
        {"examination with its examiner",
         Pages(2, {{{1, 10}, "DIRECT EXAMINATION BY MR. SMITH:"}, {{1, 11}, "Q.  Where were you?"}}),
         {{0, 10, 2, 0, "Direct Examination by Mr. Smith", "Mr. Smith"}}},
        {"examiner on the next page",
         Pages(3, {{{1, 25}, "CROSS-EXAMINATION"}, {{2, 1}, "BY MS. JONES:"}, {{2, 2}, "Q.  And then?"}}),
         {{0, 25, 2, 0, "Cross Examination by Ms. Jones", "Ms. Jones"}}},
        {"sworn witness",
         Pages(2, {{{1, 5}, kCentre + "JOHN DOE,"}, {{1, 7}, "having been first duly sworn, testified"}}),
         {{0, 5, 1, 0, "John Doe", ""}}},
        {"repeated and continued headings",
         Pages(3, {{{1, 2}, kCentre + "PROCEEDINGS"},
                   {{2, 2}, kCentre + "PROCEEDINGS"},
                   {{2, 4}, kCentre + "PROCEEDINGS (Continued)"}}),
         {{0, 2, 3, 0, "Proceedings", ""}}},
        {"certificate", Pages(2, {{{1, 3}, kCentre + "REPORTER'S CERTIFICATE"}}), {}},
        {"letter-spaced word",
         Pages(2, {{{1, 3}, kCentre + "S T I P U L A T I O N S"}}),
         {{0, 3, 3, 0, "Stipulations", ""}}},
        {"index page and PAGE column",
         Pages(2, {{{1, 1}, kCentre + "INDEX"},
                   {{1, 3}, "DIRECT EXAMINATION"},
                   {{1, 9}, "CROSS EXAMINATION            PAGE"}}),
         {{0, 1, 3, 0, "Index", ""}}},
    };
    // Numbers the files, so no row writes over the input or body of another.
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Convert(row.layout, "row" + std::to_string(n++)), row.expected);
    }
}

TEST_F(TxStructureParserTest, TheWrittenTranscriptGivesTheSameEntries) {
    const auto layout = Pages(4, {{{1, 3}, kCentre + "APPEARANCES"},
                                  {{2, 5}, kCentre + "JOHN DOE,"},
                                  {{2, 6}, "having been duly sworn, testified"},
                                  {{2, 8}, "DIRECT EXAMINATION BY MR. SMITH:"},
                                  {{3, 20}, "CROSS-EXAMINATION"},
                                  {{3, 21}, "BY MS. JONES:"}});
    std::string path;
    const auto converted = Convert(layout, "same", &path);
    // Without this check, two empty lists would pass as equal below.
    ASSERT_EQ(converted.size(), 4u);
    RecordingRecipient again;
    CTXAuxData aux;
    ASSERT_TRUE(again.ParseStructureFromTranscript(path.c_str(), &aux, false, true));
    EXPECT_EQ(again.rec.entries, converted);
    // The default recipient stores them in the aux data.
    CStructureRecipient store;
    ASSERT_TRUE(store.ParseStructureFromTranscript(path.c_str(), &aux, false, true));
    // The same aux data went through the recording parse before, and there are still just the four
    // items.
    ASSERT_EQ(aux.m_structItems.GetCount(), 4u);
    EXPECT_EQ(aux.m_structItems.m_ppItems[1]->m_strItemName, "John Doe");
    // Pages count from 0 here as well: the witness stands on page 2 of the layout.
    EXPECT_EQ(aux.m_structItems.m_ppItems[1]->m_wFirst, 1);
}

TEST_F(TxStructureParserTest, APageOfThreeHundredLinesIsBounded) {
    // A container from elsewhere may hold far more lines on a page than the recogniser's arrays.
    const std::string body = (dir / "long.body").string(), path = (dir / "long.ptx").string();
    {
        CTXWriteFile writer;
        ASSERT_TRUE(writer.Create(body.c_str()));
        std::vector<std::unique_ptr<CNumberedLine>> lines;
        // The numbers run from 2 to 250, start again at 1 and end at 51, so they stay within 250
        // while the page really holds 300 lines.
        for (int i = 1; i <= 300; ++i)
            lines.push_back(
                std::make_unique<CNumberedLine>(i % 250 + 1, "JANE ROE, line text", std::nullopt));
        CTranscriptPage page(1, 0, std::move(lines));
        ASSERT_TRUE(writer.WriteLump(page));
        ASSERT_TRUE(writer.Close());
        CTXAuxData aux;
        CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
        ASSERT_TRUE(raw.FinalizeTranscript(body.c_str(), path.c_str(), {}, aux));
    }
    RecordingRecipient r;
    CTXAuxData aux;
    EXPECT_TRUE(r.ParseStructureFromTranscript(path.c_str(), &aux, false, true));

    CTxStructureParser parser(nullptr);
    STxToken word;
    word.m_nKind = eTokWord;
    word.m_sText = "WORD";
    // A page takes 255 lines. The next one is refused and not counted, so the parser stays at 255.
    for (int i = 0; i < 255; ++i) ASSERT_TRUE(parser.FeedLine(i + 1, &word, 1, 0, 0));
    EXPECT_FALSE(parser.FeedLine(256, &word, 1, 0, 0));
    EXPECT_EQ(parser.GetLinesFed(), 255);
    parser.EndPage(0);
    EXPECT_TRUE(parser.FeedLine(1, &word, 1, 0, 0));
}

// A word in capitals gets one capital and small letters, but NATO and III keep theirs and OF
// becomes small throughout. Small letters already in a word are kept: McDONALD turns into McDonald
// and deLuca stays. A token that is not a word comes back unchanged.
TEST(TxStructureWordCase, NormalizeWordCase) {
    struct Case {
        const char* word;
        int kind;
        const char* shown;
    } const cases[] = {
        {"SMITH", eTokWord, "Smith"}, {"McDONALD", eTokWord, "McDonald"},
        {"NATO", eTokWord, "NATO"},   {"III", eTokWord, "III"},
        {"OF", eTokWord, "of"},       {"deLuca", eTokWord, "deLuca"},
        {"12", eTokInteger, "12"},
    };
    for (const Case& c : cases) {
        STxToken t;
        t.m_nKind = c.kind;
        t.m_sText = c.word;
        EXPECT_EQ(CTxStructureParser::NormalizeWordCase(t), c.shown) << c.word;
    }
}
