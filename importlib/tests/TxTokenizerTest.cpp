/*
 * Feeds bytes to CTxTokenizer through real files and checks the tokens, the input position and the
 * reason for stopping. Most tests use Tokenized, which writes the bytes, attaches the file and
 * reads until NextToken returns false, so a test just looks at the collected result. A normal end
 * delivers one end token before that, while an error delivers none, and GetStop tells the two
 * apart. Several inputs are sized so that a word or a character falls across the 16384-byte block
 * in which the input is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "importlib/readers/TxTokenizer.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

using Tokens = std::vector<std::pair<std::string, int>>;

// The file is declared before the tokenizer that reads from it, so it is destroyed after it.
struct Tokenized {
    XFile file;
    CTxTokenizer tokenizer;
    std::vector<STxToken> tokens;
    // Entry i is the input position right after tokens[i] was read.
    std::vector<std::uint64_t> positions;

    // The bytes come as a std::string, so they may hold NUL. The static counter gives every input
    // its own file name.
    explicit Tokenized(const std::string& bytes, bool dos = false, bool utf8 = false) {
        static int n = 0;
        const auto path = testsupport::makeTempDir("tok") / ("in" + std::to_string(n++) + ".txt");
        testsupport::writeFile(path, bytes);
        EXPECT_TRUE(file.Open(path.string().c_str(), 0));
        EXPECT_TRUE(tokenizer.AttachInput(file, dos, utf8));
        STxToken t;
        while (tokenizer.NextToken(t)) {
            tokens.push_back(t);
            positions.push_back(tokenizer.GetInputPosition());
        }
    }
    // Text and kind of every token but the last (the end of input).
    Tokens pairs() const {
        Tokens out;
        // Filters by kind rather than cutting off the last token, so a run that stopped on an
        // error, and so has no end token, loses nothing.
        for (const STxToken& t : tokens)
            if (t.m_nKind != eTokEnd) out.emplace_back(t.m_sText, t.m_nKind);
        return out;
    }
};

}  // namespace

// Near misses fall apart into their pieces: 10:3 lacks a second minute digit and 100:30 has an
// hour of three, so each gives three tokens. A blank keeps p.m. out of the clock time before it.
// One letter and a dot are two tokens, while p.m. is one. A tab comes out as a blank. CR CR LF is
// a single line end, but CR CR before a letter is two, so a CR cannot be settled until the bytes
// after it are seen.
TEST(TxTokenizer, RecognisesTheTokenKinds) {
    struct Case {
        const char* text;
        Tokens tokens;
    } const cases[] = {
        {"U.S.", {{"U.S.", 9}}},
        {"p.m.", {{"p.m.", 9}}},
        {"A.", {{"A", 11}, {".", 13}}},
        {"Mr.", {{"Mr", 11}, {".", 13}}},
        {"10:30", {{"10:30", 5}}},
        {"10:30:15", {{"10:30:15", 5}}},
        {"3:15pm", {{"3:15pm", 5}}},
        {"3:15p.m.", {{"3:15p.m.", 5}}},
        {"9:05A", {{"9:05A", 5}}},
        {"3:15 p.m.", {{"3:15", 5}, {" ", 14}, {"p.m.", 9}}},
        {"10:3", {{"10", 1}, {":", 13}, {"3", 1}}},
        {"100:30", {{"100", 1}, {":", 13}, {"30", 1}}},
        {"12/25/2001", {{"12/25/2001", 6}}},
        {"1/2", {{"1/2", 6}}},
        {"1st 22nd 33rd", {{"1st", 4}, {" ", 14}, {"22nd", 4}, {" ", 14}, {"33rd", 4}}},
        {"555-1234", {{"555-1234", 3}}},
        {"$12.50", {{"$12.50", 7}}},
        {"#12", {{"#12", 8}}},
        {"-5", {{"-5", 1}}},
        {"1,234.5", {{"1,234.5", 2}}},
        {"12b", {{"12b", 0}}},
        {"don't witness' Jones's", {{"don't", 11}, {" ", 14}, {"witness'", 11}, {" ", 14}, {"Jones's", 11}}},
        {"abc123", {{"abc123", 12}}},
        {"[clip01.mpg]", {{"[clip01.mpg]", 17}}},
        {"[CLIP-2.MPG]", {{"[CLIP-2.MPG]", 17}}},
        {"[clip01.avi]", {{"[", 13}, {"clip01", 12}, {".", 13}, {"avi", 11}, {"]", 13}}},
        {"a\tb", {{"a", 11}, {" ", 14}, {"b", 11}}},
        {"...", {{"...", 13}}},
        {"%% <", {{"%%", 15}, {" ", 14}, {"<", 16}}},
        {"a\r\n\r\nb\fc", {{"a", 11}, {"\r\n", 19}, {"\r\n", 19}, {"b", 11}, {"\f", 20}, {"c", 11}}},
        {"a\n\nb", {{"a", 11}, {"\n", 19}, {"\n", 19}, {"b", 11}}},
        {"a\r\rb\r", {{"a", 11}, {"\r", 19}, {"\r", 19}, {"b", 11}, {"\r", 19}}},
        {"a\r\r\nb", {{"a", 11}, {"\r\r\n", 19}, {"b", 11}}},
    };
    for (const Case& c : cases) {
        Tokenized run(c.text);
        EXPECT_EQ(run.pairs(), c.tokens) << c.text;
        // Checked first, because back() on an empty vector is undefined.
        ASSERT_FALSE(run.tokens.empty());
        EXPECT_EQ(run.tokens.back().m_nKind, eTokEnd) << c.text;
        EXPECT_EQ(run.tokenizer.GetStop(), EInputStop::EndOfInput);
    }
}

// The eight marks give eight values in order, the three dots counting as one mark. The values are
// bits: the semicolon has the 4 of the comma and 0x1000 besides. The blanks between the marks are
// left out by their kind.
TEST(TxTokenizer, PunctuationClassFlags) {
    Tokenized run("; , ( ] - ... ! \"");
    std::vector<std::uint32_t> flags;
    for (const STxToken& t : run.tokens)
        if (t.m_nKind == eTokPunctuation) flags.push_back(t.m_nClass);
    EXPECT_EQ(flags, (std::vector<std::uint32_t>{0x1004, 4, 16, 32, 128, 128, 8, 64}));
}

// The time is kept as hour * 256 + minute on a 24-hour clock, with the seconds dropped. Without a
// mark, 3:15 counts as afternoon and becomes 15:15, while 7:40 stays in the morning. The P moves
// 5:59:30 to 17:59. A later time replaces an earlier one, and a text without a time leaves 0.
TEST(TxTokenizer, RemembersTheLastClockTime) {
    struct Case {
        const char* text;
        std::uint16_t time;
    } const cases[] = {{"3:15", 15 * 256 + 15},
                       {"7:40", 7 * 256 + 40},
                       {"5:59:30P", 17 * 256 + 59},
                       {"6:00 then 12:01", 12 * 256 + 1},
                       {"none", 0}};
    for (const Case& c : cases) EXPECT_EQ(Tokenized(c.text).tokenizer.m_nLastTime, c.time) << c.text;
}

TEST(TxTokenizer, ControlBytesEndOrAreSkipped) {
    // The byte 0x1A ends the input, so the second word does not appear.
    Tokenized ended(std::string("one\x1Atwo", 7));
    EXPECT_EQ(ended.pairs(), (Tokens{{"one", 11}}));
    // The length is given because a string built from the bare literal would end at the first NUL.
    // The NUL parts the two words but gives no token of its own.
    Tokenized nul(std::string("wo\0rd\0", 6));
    EXPECT_EQ(nul.pairs(), (Tokens{{"wo", 11}, {"rd", 11}}));
    EXPECT_EQ(nul.tokens.back().m_nKind, eTokEnd);
    Tokenized empty("");
    ASSERT_EQ(empty.tokens.size(), 1u);
    EXPECT_EQ(empty.tokens[0].m_nKind, eTokEnd);
}

TEST(TxTokenizer, TokensSpanRefillsAndPositionsFollow) {
    // The second word of the tail crosses the end of the first 16384-byte block.
    std::string filler;
    for (int i = 0; i < 5460; ++i) filler += "ab\n";
    // The filler is 5460 * 3 = 16380 bytes. The blank ends at 16381, the nine-letter word covers
    // 16381 to 16389 and so runs over the block end at 16384, and the last letter ends at 16392.
    Tokenized run(filler + " bcdefghij k");
    // Each filler line gives two tokens, the word and its line end. The blank, the word, the
    // second blank, k and the end token make the other five.
    const std::size_t tail = 2 * 5460;
    ASSERT_EQ(run.tokens.size(), tail + 5);
    EXPECT_EQ(run.tokens[1].m_sText, "\n");
    EXPECT_EQ(run.positions[1], 3u);
    EXPECT_EQ(run.tokens[tail + 1].m_sText, "bcdefghij");
    EXPECT_EQ(run.positions[tail], 16381u);
    EXPECT_EQ(run.positions[tail + 1], 16390u);
    EXPECT_EQ(run.positions[tail + 3], 16392u);
    // Words of one block each, several refills in a row.
    std::string many;
    // Ten words of 5000 bytes and their line ends make 50010 bytes, which is also the final
    // position. Words stand at even indexes, so 2 is the second word and 18 the tenth.
    for (int i = 0; i < 10; ++i) many += std::string(5000, char('a' + i)) + "\n";
    Tokenized long10(many);
    ASSERT_EQ(long10.pairs().size(), 20u);
    EXPECT_EQ(long10.pairs()[2].first, std::string(5000, 'b'));
    EXPECT_EQ(long10.pairs()[18].first, std::string(5000, 'j'));
    EXPECT_EQ(long10.positions[19], 50010u);
}

// 8192 bytes is the longest token allowed. One byte more stops the input for good: the tokens
// before it are kept, nothing of the long one is handed out, and the text after it is not reached.
TEST(TxTokenizer, ATokenPast8192BytesStopsTheInput) {
    XErrClearError();
    Tokenized fits(std::string(8192, 'x') + " y");
    EXPECT_EQ(fits.pairs().size(), 3u);
    EXPECT_STRNE(XErrGetErrorName(), "PI_ERRTOKENTOOLONG");

    Tokenized tooLong("a " + std::string(8193, 'x') + " after");
    EXPECT_EQ(tooLong.pairs(), (Tokens{{"a", 11}, {" ", 14}}));
    // The missing end token tells a caller that the text was cut short.
    EXPECT_NE(tooLong.tokens.back().m_nKind, eTokEnd);
    EXPECT_EQ(tooLong.tokenizer.GetStop(), EInputStop::TokenTooLong);
    EXPECT_STREQ(XErrGetErrorName(), "PI_ERRTOKENTOOLONG");
    STxToken t;
    EXPECT_FALSE(tooLong.tokenizer.NextToken(t));
    XErrClearError();
}

TEST(TxTokenizer, DosTextIsConvertedBlockByBlock) {
    std::string filler;
    for (int i = 0; i < 8191; ++i) filler += "a\n";
    // With the DOS flag, byte 0x82 becomes 0xE9. The first one lies in the first block. The last
    // stands at offset 5 + 16382 = 16387, in the second, so it shows that later blocks are
    // converted too. It is no word character here and parts from caf.
    Tokenized run("caf\x82 " + filler + "\x82", true);
    ASSERT_GE(run.pairs().size(), 4u);
    EXPECT_EQ(run.pairs()[0], (std::pair<std::string, int>{"caf", 11}));
    EXPECT_EQ(run.pairs()[1], (std::pair<std::string, int>{"\xE9", 15}));
    EXPECT_EQ(run.pairs().back(), (std::pair<std::string, int>{"\xE9", 15}));
    // Without the flag the byte stays as it is.
    Tokenized plain("caf\x82");
    EXPECT_EQ(plain.pairs()[1].first, "\x82");
}

// Asked to, the input reads a text in UTF-8, with the byte-order mark or without, or in UTF-16
// with its mark, as Windows-1252; a text whose bytes are not UTF-8 is read as it is. A text
// holding a character Windows-1252 lacks, or one that cannot be read for sure, gives nothing: it
// is refused, not changed or guessed at.
TEST(TxTokenizer, Utf8TextIsReadAsWindows1252) {
    // Puts the token texts back together, line ends included, so a whole text can be compared
    // without regard to how it was split or to the token kinds.
    const auto joined = [](const Tokenized& run) {
        std::string text;
        for (const auto& [token, kind] : run.pairs()) text += token;
        return text;
    };
    std::string lines;
    for (int i = 0; i < 8191; ++i) lines += "a\n";  // 16382 bytes
    struct Row {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // Where the mark is followed by text, the literal is written in two parts: a hex escape takes
    // in every hex digit that follows, so the c of caf would become part of the last byte. In the
    // rows across a block, the 16382 bytes of lines put the first byte of the sequence at 16383,
    // or at 16382 where no b comes before it, and its last byte past 16384.
    const Row rows[] = {
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D",
         "caf\xE9 \x93q\x94"},
        {"whole sequences without a mark", "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D", "caf\xE9 \x93q\x94"},
        {"Windows-1252 stays as it is", "caf\xE9 \x93q\x94", "caf\xE9 \x93q\x94"},
        {"one byte that is no UTF-8 keeps the whole text", "caf\xC3\xA9 na\xEFve", "caf\xC3\xA9 na\xEFve"},
        {"a mark before plain ASCII",
         "\xEF\xBB\xBF"
         "abc",
         "abc"},
        {"a two-byte sequence across a block", lines + "b\xC3\xA9", lines + "b\xE9"},
        {"a three-byte sequence across a block, first byte", lines + "b\xE2\x80\x9D", lines + "b\x94"},
        {"a three-byte sequence across a block, second byte", lines + "\xE2\x80\x9D", lines + "\x94"},
        {"the mark moves the block's end", "\xEF\xBB\xBF" + lines + "\xC3\xA9\xC3\xA9", lines + "\xE9\xE9"},
        // A word processor's or spreadsheet's "Unicode text": UTF-16 with its mark.
        {"UTF-16 LE with its mark", testsupport::utf16Text(lines + "caf\xE9 \x93q\x94", true),
         lines + "caf\xE9 \x93q\x94"},
        {"UTF-16 BE with its mark", testsupport::utf16Text(lines + "caf\xE9 \x93q\x94", false),
         lines + "caf\xE9 \x93q\x94"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(joined(Tokenized(row.bytes, false, true)), row.text);
    }
    // Not asked to (a transcript read again as text), the bytes stay.
    EXPECT_EQ(joined(Tokenized("caf\xC3\xA9")), "caf\xC3\xA9");

    // A character Windows-1252 lacks, after the mark a sequence the end of the file cuts off, a
    // UTF-8 text but for one byte, UTF-16 without its mark or behind the mark of UTF-8: the input
    // is refused as a failed read, the error naming the file and why (the line and the byte where
    // there is one).
    const std::pair<std::string, std::string> refused[] = {
        {"\xE4\xB8\xAD \xC3\xA9", "cannot be kept: U+4E2D CJK UNIFIED IDEOGRAPH-4E2D (the first on line 1)."},
        {"\xEF\xBB\xBF"
         "ab\xC3",
         "it is UTF-8 but for 1 byte that is not: line 1 byte 0xC3."},
        {"caf\xC3\xA9\r\n\xC3\xA9t\xC3\xA9\rna\xFFve",
         "it is UTF-8 but for 1 byte that is not: line 3 byte 0xFF."},
        {testsupport::utf16Text("caf\xE9\r\n", true, false),
         "UTF-16 text (NUL bytes in every other place) without the byte-order mark"},
        {testsupport::utf16Text("caf\xE9\r\n", false, false),
         "UTF-16 text (NUL bytes in every other place) without the byte-order mark"},
        {"\xEF\xBB\xBF" + testsupport::utf16Text("Q. Name?\r\nA. Ana.\r\n", true, false),
         "it starts with the byte-order mark of UTF-8 but looks like UTF-16 text (NUL bytes in every other "
         "place)."},
        {"Q. Name?\r\nA. Ana.\r\n\xCE\xA9 and \xCE\xBC",
         "cannot be kept: U+03A9 GREEK CAPITAL LETTER OMEGA, U+03BC GREEK SMALL LETTER MU (the first on line "
         "3)."},
    };
    for (const auto& [bytes, named] : refused) {
        SCOPED_TRACE(named);
        const auto path = testsupport::makeTempDir("tok") / "refused.txt";
        testsupport::writeFile(path, bytes);
        XFile file;
        ASSERT_TRUE(file.Open(path.string().c_str(), 0));
        XErrClearError();
        CTxTokenizer tokenizer;
        EXPECT_FALSE(tokenizer.AttachInput(file, false, true));
        STxToken t;
        // A caller that ignores the result of AttachInput gets no tokens either, and the stop
        // reason is the one for a failed read.
        EXPECT_FALSE(tokenizer.NextToken(t));
        EXPECT_EQ(tokenizer.GetStop(), EInputStop::ReadError);
        const std::string& message = XErrGetHandler().GetErrorMessage();
        // A result of 0 means that the message begins with the file name and a line break; the
        // reason may stand anywhere after it.
        EXPECT_EQ(message.rfind("refused.txt\n", 0), 0u) << message;
        EXPECT_NE(message.find(named), std::string::npos) << message;
    }
}

TEST(TxTokenizer, NoInputAttached) {
    CTxTokenizer tokenizer;
    STxToken t;
    EXPECT_FALSE(tokenizer.NextToken(t));
    EXPECT_EQ(tokenizer.GetInputPosition(), 0u);
}

TEST(TxTokenizer, ReadTokenLineStopsAfterEachLine) {
    XFile file;
    const auto path = testsupport::makeTempDir("tok") / "lines.txt";
    testsupport::writeFile(path, "Q. Where  were you?\r\n\n  \nlast");
    ASSERT_TRUE(file.Open(path.string().c_str(), 0));
    CTxTokenizer tokenizer;
    ASSERT_TRUE(tokenizer.AttachInput(file, false));
    std::vector<STxToken> tokens;
    // count takes in every token of the line, and words leaves out the blanks but includes the
    // line end or end token. The first line has 10 tokens, its double blank being one of them, and
    // 7 without the three blanks. After the end token a further call still returns 1, with both
    // counts at 0.
    struct Line {
        int count, words;
        std::int32_t lastKind;
    } const lines[] = {
        {10, 7, eTokNewline}, {1, 1, eTokNewline}, {2, 1, eTokNewline}, {2, 2, eTokEnd}, {0, 0, 0}};
    for (const Line& line : lines) {
        int count = -1, words = -1;
        EXPECT_EQ(tokenizer.ReadTokenLine(tokens, count, words), 1);
        EXPECT_EQ(count, line.count);
        EXPECT_EQ(words, line.words);
        ASSERT_EQ(tokens.size(), static_cast<std::size_t>(count));
        // The call past the end leaves the vector empty, and there is no last token to look at.
        if (count) {
            EXPECT_EQ(tokens.back().m_nKind, line.lastKind);
        }
    }
}

namespace {

// A file whose second read fails.
class FailingFile : public XFile {
public:
    // The first read goes to the real file. Every later one fails, not just the second, so trying
    // again does not help.
    int Read(void* buffer, int count) override {
        if (++m_reads > 1) return -1;
        return XFile::Read(buffer, count);
    }

private:
    int m_reads = 0;
};

}  // namespace

TEST(TxTokenizer, AReadErrorEndsTheTokensWithoutTheEndToken) {
    const auto path = testsupport::makeTempDir("tok") / "failing.txt";
    // The first block ends inside "words": the word cannot be finished.
    std::string filler;
    // 16380 bytes of filler leave room for four more in the first block, so it ends after "word"
    // and the fifth letter would need the read that fails.
    for (int i = 0; i < 5460; ++i) filler += "ab\n";
    testsupport::writeFile(path, filler + "words tail");
    FailingFile file;
    ASSERT_TRUE(file.Open(path.string().c_str(), 0));
    CTxTokenizer tokenizer;
    ASSERT_TRUE(tokenizer.AttachInput(file, false));
    STxToken token;
    std::vector<STxToken> tokens;
    while (tokenizer.NextToken(token)) tokens.push_back(token);
    EXPECT_EQ(tokenizer.GetStop(), EInputStop::ReadError);
    // The four letters already read are not handed out as a word: just the filler's tokens arrive,
    // two for each line.
    ASSERT_EQ(tokens.size(), 2u * 5460);
    EXPECT_EQ(tokens.back().m_nKind, eTokNewline);
    // The position stays at the end of the last finished token, before the broken word.
    EXPECT_EQ(tokenizer.GetInputPosition(), 16380u);
    EXPECT_FALSE(tokenizer.NextToken(token));
}
