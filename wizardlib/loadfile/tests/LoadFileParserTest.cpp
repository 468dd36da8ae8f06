#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/msgbox/MessageBox.h"
#include "platform/text/Cp1252.h"
#include "tools/testsupport/TestEnvironment.h"
#include "wizardlib/loadfile/LoadFileParser.h"
#include "wizardlib/loadfile/tests/LoadFileWriter.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

class LoadFileParserTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(folder_); }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& bytes) {
        const auto path = (folder_ / ("load" + std::to_string(++files_) + ".dat")).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Every row of `bytes` read with the given delimiter characters; the row numbers are checked.
    Rows parse(const std::string& bytes, const std::string& fieldDelim = ",",
               const std::string& textQual = "\"", const std::string& typeName = "Comma Separated Values",
               const std::string& rowDelim = "\r\n") {
        CLoadFileParser parser;
        EXPECT_TRUE(parser.Open(write(bytes)));
        parser.Begin(fieldDelim, "|", textQual, rowDelim, typeName);
        Rows rows;
        std::vector<std::string> fields{"left over"};
        for (int number; (number = parser.ReadRow(fields)) != -1;) {
            EXPECT_EQ(number, static_cast<int>(rows.size()) + 1);
            rows.push_back(fields);
        }
        EXPECT_TRUE(fields.empty());
        EXPECT_EQ(parser.ReadRow(fields), -1);
        return rows;
    }

    std::filesystem::path folder_ = std::filesystem::temp_directory_path() / "loadfile-parser";
    int files_ = 0;
};

// The texts of the message boxes shown while it is the sink, each answered OK.
struct BoxTexts : plat::msgbox::Sink {
    int show(const std::string& text, const std::string&, unsigned) override {
        texts.push_back(text);
        return plat::msgbox::IDOK;
    }
    std::vector<std::string> texts;
};

struct RowCase {
    const char* name;
    std::string bytes;
    Rows rows;
};

TEST_F(LoadFileParserTest, CommaAndDoubleQuoteRows) {
    const RowCase cases[] = {
        {"qualified delimiter", "a,\"b,c\",d\r\n", {{"a", "b,c", "d"}}},
        {"doubled qualifier inside", "\"say \"\"hi\"\"\",x\r\n", {{"say \"hi\"", "x"}}},
        {"doubled qualifier outside", "a\"\"b,c\r\n", {{"a\"b", "c"}}},
        {"an empty qualified value", "a,\"\",b,\"\"\r\n\"\"\r\nc\r\n", {{"a", "", "b"}, {}, {"c"}}},
        {"a pair before more text is one qualifier", "\"\"x,\"\"\"y\"\"\"\r\n", {{"\"x\"", "\"y\""}}},
        {"two commas", ",,\r\n", {{"", ""}}},
        {"section inside a field", "ab\"c,d\"e,f\r\n", {{"abc,de", "f"}}},
        {"blanks trimmed", " a \t, b\r\n", {{"a", "b"}}},
        {"empty line", "a\r\n\r\nb\r\n", {{"a"}, {}, {"b"}}},
        {"last line untrimmed", "a\r\n b , c ", {{"a"}, {"b", " c "}}},
        {"qualifier left open", "a,\"b\r\nc,d\r\n", {{"a", "b\r\nc,d\r\n"}}},
        {"qualifier closing at the end", "a,\"b\"", {{"a", "b"}}},
        {"qualifier opening at the end", "a,b\"", {{"a", "b"}}},
        {"CR at the end", "a,b\r", {{"a", "b"}}},
        {"multi-line value", "\"1\r\n2\",\"3\"\r\nx\r\n", {{"1\r\n2", "3"}, {"x"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.bytes), c.rows) << c.name;
}

// A field beginning with a double quote is trimmed inside the quotes, whatever the qualifier.
TEST_F(LoadFileParserTest, TidyFieldLooksAtTheDoubleQuote) {
    EXPECT_EQ(parse("\" a \t\" ,b\r\n", ",", "^", "Lextranet"), (Rows{{"\"a\"", "b"}}));
    EXPECT_EQ(parse("^ x ^,\"\"\" \r\n", ",", "^", "Lextranet"), (Rows{{"x", "\"\""}}));
}

TEST_F(LoadFileParserTest, CustomKeepsItsQualifiers) {
    EXPECT_EQ(parse("\"a b\" c\r\n", " ", "\"", "Custom"), (Rows{{"\"a b\"", "c"}}));
    EXPECT_EQ(parse("\"\" c\r\n", " ", "\"", "Custom"), (Rows{{"", "c"}}));
}

TEST_F(LoadFileParserTest, WideRowStaysOneRow) {
    std::vector<std::string> values;
    for (int i = 1; i <= 151; ++i) values.push_back("v" + std::to_string(i));
    const auto rows = parse(loadfile_test::writeLoadFile({values, {"next"}}, ",", "", "\r\n"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], values);
    EXPECT_EQ(rows[1], std::vector<std::string>{"next"});
}

TEST_F(LoadFileParserTest, ConcordanceMultiLineValues) {
    const Rows rows = {{"DOC0001", "line one\r\nline two",
                        "x\xFE"
                        "y"},
                       {"DOC0002", "-",
                        "a\x14"
                        "b\nc"}};
    const auto bytes = loadfile_test::writeLoadFile(rows, "\x14", "\xFE", "\r\n");
    EXPECT_EQ(parse(bytes, "\x14", "\xFE", "Concordance"), rows);
    // Empty values are two qualifiers each; they come back empty, not as one qualifier.
    const Rows empties = {{"DOC0003", "", "z", ""}};
    EXPECT_EQ(
        parse(loadfile_test::writeLoadFile(empties, "\x14", "\xFE", "\r\n"), "\x14", "\xFE", "Concordance"),
        (Rows{{"DOC0003", "", "z"}}));
}

// Rows cross block boundaries, with a CR LF and a doubled qualifier split between two blocks.
TEST_F(LoadFileParserTest, RowsAcrossBlocks) {
    Rows rows;
    for (int i = 0; i < 3000; ++i)
        rows.push_back({"DOC" + std::to_string(i), std::string(i % 97, 'x') + "\"q\"", "a,b\r\nc"});
    EXPECT_EQ(parse(loadfile_test::writeLoadFile(rows, ",", "\"", "\r\n")), rows);
    for (std::size_t pad = 65530; pad < 65540; ++pad) {
        const std::string bytes = std::string(pad, 'p') + "\r\n\"x\"\"y\",z\r\n";
        EXPECT_EQ(parse(bytes), (Rows{{std::string(pad, 'p')}, {"x\"y", "z"}})) << pad;
    }
}

// "{newline}" stands for any line end: LF, CR LF and CR each end a row, also where a row ends
// in the middle of a CR LF cut by a block boundary. A qualified value keeps its line ends.
TEST_F(LoadFileParserTest, EveryLineEndEndsARow) {
    const Rows expected = {{"BEGBATES", "FILE"},
                           {"ACME000001", "one.pdf"},
                           {"ACME000002", "two\xE9.pdf"},
                           {},
                           {"ACME000003", "a\nb"},
                           {"ACME000004", "last"}};
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        const std::string bytes = "BEGBATES,FILE" + end + "ACME000001,one.pdf" + end + "ACME000002,two\xE9.pdf" +
                                  end + end + "ACME000003,\"a\nb\"" + end + "ACME000004,last" + end;
        for (const std::string rowDelim : {"\r\n", "\r", "\n"})
            EXPECT_EQ(parse(bytes, ",", "\"", "Comma Separated Values", rowDelim), expected)
                << testing::PrintToString(end) << " " << testing::PrintToString(rowDelim);
        // A CR LF's carriage return is the last byte of the first block.
        const std::string pad(65536 - 1, 'p');
        EXPECT_EQ(parse(pad + end + "x,y" + end + "z"), (Rows{{pad}, {"x", "y"}, {"z"}}))
            << testing::PrintToString(end);
    }
    // Carriage returns doubled before a line feed end one row.
    EXPECT_EQ(parse("a\r\r\nb\r\n"), (Rows{{"a"}, {"b"}}));
}

TEST_F(LoadFileParserTest, RowDelimiters) {
    // A single-character row delimiter, and one whose first character is the field delimiter.
    EXPECT_EQ(parse("a,b\nc\n", ",", "", "IPRO", "\n"), (Rows{{"a", "b"}, {"c"}}));
    EXPECT_EQ(parse("a;b;;c;d;;", ";", "", "Mine", ";;"), (Rows{{"a", "b"}, {"c", "d"}}));
    // No qualifier: a NUL byte is data.
    EXPECT_EQ(parse(std::string("a\0b,c\r\n", 7), ",", ""), (Rows{{std::string("a\0b", 3), "c"}}));
}

TEST_F(LoadFileParserTest, BeginStartsAgainAndOpenFailureReadsNothing) {
    CLoadFileParser parser;
    ASSERT_TRUE(parser.Open(write("h1,h2\r\na,b\r\n")));
    parser.Begin(",", "|", "\"", "\r\n", "Comma Separated Values");
    std::vector<std::string> fields;
    EXPECT_EQ(parser.ReadRow(fields), 1);
    EXPECT_EQ(parser.ReadRow(fields), 2);
    parser.Begin(",", "|", "\"", "\r\n", "Comma Separated Values");
    EXPECT_EQ(parser.ReadRow(fields), 1);
    EXPECT_EQ(fields, (std::vector<std::string>{"h1", "h2"}));

    BoxTexts sink;
    auto* previous = plat::msgbox::setSink(&sink);
    const std::string missing = (folder_ / "missing.dat").string();
    EXPECT_FALSE(parser.Open(missing));
    plat::msgbox::setSink(previous);
    EXPECT_EQ(sink.texts,
              std::vector<std::string>{"Unable to open Load File " + missing + ". CFile cause 2"});
    EXPECT_EQ(parser.GetPath(), "");
    parser.Begin(",", "|", "\"", "\r\n", "Comma Separated Values");
    EXPECT_EQ(parser.ReadRow(fields), -1);
}

// A load file saved as "Unicode text" (UTF-16 with its mark, of either byte order) gives the rows
// of its Windows-1252 twin, across blocks; one in UTF-16 without its mark, or in UTF-8 but for a
// stray byte, is refused at Open, the message saying why and where.
TEST_F(LoadFileParserTest, Utf16FilesAreReadAndUnreadableOnesRefused) {
    Rows rows = {{"BEGBATES", "NAME"}};
    for (int i = 0; i < 3000; ++i)
        rows.push_back({"DOC" + std::to_string(i), "Mu\xF1oz \x93S\xE3o Paulo\x94"});
    const std::string cp1252 = loadfile_test::writeLoadFile(rows, ",", "\"", "\r\n");
    const auto utf16 = [&](bool little, bool mark) { return testsupport::utf16Text(cp1252, little, mark); };
    EXPECT_EQ(parse(utf16(true, true)), rows);
    EXPECT_EQ(parse(utf16(false, true)), rows);

    BoxTexts sink;
    std::string stray = plat::text::cp1252ToUtf8(cp1252);
    std::size_t fifthLine = 0;
    for (int i = 0; i < 4; ++i) fifthLine = stray.find("\r\n", fifthLine) + 2;
    stray.insert(fifthLine + 5, "\xFF");
    const std::pair<std::string, std::string> refused[] = {
        {utf16(true, false), "UTF-16 text (NUL bytes in every other place) without the byte-order mark"},
        {utf16(false, false), "UTF-16 text (NUL bytes in every other place) without the byte-order mark"},
        {stray, "it is UTF-8 but for 1 byte that is not: line 5 byte 0xFF"},
    };
    for (const auto& [bytes, why] : refused) {
        SCOPED_TRACE(why);
        sink.texts.clear();
        auto* previous = plat::msgbox::setSink(&sink);
        CLoadFileParser parser;
        EXPECT_FALSE(parser.Open(write(bytes)));
        plat::msgbox::setSink(previous);
        EXPECT_EQ(sink.texts.size(), 1u);
        if (!sink.texts.empty()) {
            EXPECT_NE(sink.texts[0].find(why), std::string::npos) << sink.texts[0];
        }
        EXPECT_EQ(parser.GetPath(), "");
    }
}

}  // namespace
