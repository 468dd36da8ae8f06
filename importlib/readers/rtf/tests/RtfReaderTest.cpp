/*
 * Feeds small RTF documents through CRtfReader as real files and checks the characters, error
 * codes and collected tables that come out. A subclass overrides the reader's two character hooks:
 * body text gathers in a string, header and footer text in a map keyed by destination, and the
 * group state at the latest body character is kept for the property tests. The recorded text is
 * not cleared between reads, so each document gets a new recording reader. Most expectations are
 * literals, while the code page and LibreOffice tests derive theirs from UTF-8 text through the
 * platform's Windows-1252 helpers.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "importlib/readers/rtf/RtfReader.h"
#include "platform/text/Cp1252.h"
#include "tools/testsupport/RtfCodePages.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// Records what the reader hands on, and the group state at the last body character.
class RecordingReader : public CRtfReader {
public:
    int Read(const std::string& bytes) {
        // The counter is static, so calls on different reader objects also get different file
        // names.
        static int n = 0;
        const auto path = testsupport::makeTempDir("rtfread") / ("in" + std::to_string(n++) + ".rtf");
        testsupport::writeFile(path, bytes);
        // The result of ReadFile is dropped on purpose of the comparison: the tables expect a
        // particular code, kRtfOk included, and GetLastError gives it.
        ReadFile(path.string());
        return GetLastError();
    }
    std::string body;
    std::map<int, std::string> headerFooter;
    SRtfGroupState last;

protected:
    int BodyChar(int c) override {
        body += static_cast<char>(c);
        // This has to be a copy taken now. Closing a group restores the outer state, so by the
        // time ReadFile returns, m_State no longer holds what applied to the character.
        last = m_State;
        return kRtfOk;
    }
    int HeaderFooterChar(int dest, int c) override {
        // The first character creates the entry, so a destination that delivered no text has none
        // in the map until a test asks for it by index.
        headerFooter[dest] += static_cast<char>(c);
        return kRtfOk;
    }
};

}  // namespace

TEST(RtfReader, ReadsTextAndStopsWithTheCodeOfTheFirstError) {
    struct Row {
        const char* name;
        std::string input;
        int error;
        // What reached BodyChar, also when the read fails: "a}}" delivers "a" before the
        // underflow, and a refused text is still delivered whole, with "?" for each character that
        // Windows-1252 lacks.
        std::string body;
    };
    const Row rows[] = {
        {"plain text and paragraphs", "{\\rtf1 Hello\\par World\\line}", kRtfOk, "Hello\nWorld\n"},
        {"line ends in the source are not text", "{\\rtf1 a\r\nb\\\nc}", kRtfOk, "ab\nc"},
        {"control symbols: the no-break space a blank, the optional hyphen nothing, the no-break "
         "hyphen a hyphen; the quotes curly and the bullet as the document holds them",
         "{\\rtf1 \\{\\}\\\\\\~\\-\\_\\tab\\ldblquote\\rdblquote\\lquote\\rquote\\bullet}", kRtfOk,
         "{}\\ -\t\x93\x94\x91\x92\x95"},
        {"dashes and fixed spaces as their characters",
         "{\\rtf1 Pages 10\\endash 12, yes\\emdash I did\\emspace a\\enspace b\\qmspace c}", kRtfOk,
         "Pages 10\x96"
         "12, yes\x97I did a b c"},
        {"marks of no width show nothing",
         "{\\rtf1 a\\zwj b\\zwnj c\\ltrmark d\\rtlmark e\\zwbo f\\zwnbo g\\:h\\|i}", kRtfOk, "abcdefghi"},
        {"a character word that stands in for a Unicode character is dropped",
         "{\\rtf1 a\\u8212\\emdash b\\uc0\\u8211\\endash c}", kRtfOk,
         "a\x97"
         "b\x96\x96"
         "c"},
        {"unknown words are dropped with their parameter", "{\\rtf1 \\foo-12 x\\bar y}", kRtfOk, "xy"},
        {"an ignorable group with another word is skipped", "{\\rtf1 A{\\*\\generator Tool;}B}", kRtfOk,
         "AB"},
        {"an ignorable field instruction is read, not shown",
         "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt L}}}", kRtfOk, "L"},
        {"skipped destinations", "{\\rtf1 {\\info{\\title T}{\\author A}}{\\colortbl;\\red1;}x}", kRtfOk,
         "x"},
        {"hexadecimal character", "{\\rtf1 \\'e9\\'41}", kRtfOk,
         "\xe9"
         "A"},
        {"binary data goes through unread", "{\\rtf1 \\bin3 {}\\Y}", kRtfOk, "{}\\Y"},
        {"a section break ends the page before the text that follows", "{\\rtf1 a\\sect b\\par}", kRtfOk,
         "a\fb\n"},
        {"a section break named inside a group", "{\\rtf1 a\\par{\\sect}b\\par}", kRtfOk, "a\n\fb\n"},
        {"the next section's kind decides", "{\\rtf1 \\sbknone a\\sect\\sectd\\sbkpage b\\sect\\sbknone c}",
         kRtfOk, "a\fbc"},
        {"a section without a page break", "{\\rtf1 \\sbknone a\\sect\\par}", kRtfOk, "a\n"},
        {"a section break at the end starts no page", "{\\rtf1 a\\par\\sect}", kRtfOk, "a\n"},
        {"a Unicode character replaces its stand-in", "{\\rtf1 caf\\u233\\'3f \\u8220?q\\u8221?}", kRtfOk,
         "caf\xe9 \x93q\x94"},
        {"a negative value is a unit above 0x7FFF: half a character, which the code page lacks",
         "{\\rtf1 \\u-10179?}", kRtfUnkeepable, "?"},
        {"a character Windows-1252 lacks replaces its stand-in, and the text is refused",
         "{\\rtf1 \\u20013\\'3f\\u8364?}", kRtfUnkeepable, "?\x80"},
        {"uc gives the number of stand-ins, words count as one",
         "{\\rtf1 \\uc2\\u8364 EU x\\u8364\\'80\\tab y}", kRtfOk, "\x80 x\x80y"},
        {"without stand-ins a missing character is refused as well", "{\\rtf1 \\uc0\\u20013 x\\u233 y}",
         kRtfUnkeepable, "?x\xe9y"},
        {"a group ends the stand-ins and restores uc", "{\\rtf1 {\\uc3\\u233}ab\\u233?c}", kRtfOk,
         "\xe9"
         "ab\xe9"
         "c"},
        {"a control word of 32 letters", "{\\rtf1 \\" + std::string(32, 'x') + " a}", kRtfOk, "a"},
        {"an open group at the end", "{\\rtf1 abc", kRtfUnmatchedBrace, "abc"},
        {"an extra closing brace", "{\\rtf1 a}}", kRtfStackUnderflow, "a"},
        {"a bad hexadecimal digit", "{\\rtf1 a\\'g1}", kRtfInvalidHex, "a"},
        {"the end of the file after a backslash", "{\\rtf1 a\\", kRtfEndOfFile, "a"},
        {"a control word of 33 letters", "{\\rtf1 \\" + std::string(33, 'x') + " a}", kRtfKeywordTooLong, ""},
        {"a parameter of 31 digits", "{\\rtf1 \\fs" + std::string(31, '1') + " a}", kRtfParamTooLong, ""},
        {"a parameter of 30 digits", "{\\rtf1 \\fs" + std::string(30, '9') + " a}", kRtfOk, "a"},
        {"groups nested too deep", std::string(1001, '{') + std::string(1001, '}'), kRtfStackOverflow, ""},
        {"groups nested to the bound", std::string(1000, '{') + "a" + std::string(1000, '}'), kRtfOk, "a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingReader reader;
        EXPECT_EQ(reader.Read(row.input), row.error);
        EXPECT_EQ(reader.body, row.body);
    }
}

// Letters in the code page the document or the font declares come in as Windows-1252 when it
// holds them all; a text with letters it lacks is refused, naming them, as a text file in UTF-8
// holding them is. Only the text counts: a font's name is none.
TEST(RtfReader, ReadsTheDeclaredCodePageAndRefusesLettersWindows1252Lacks) {
    for (const testsupport::RtfCodePageCase& c : testsupport::rtfCodePageCases()) {
        SCOPED_TRACE(c.name);
        RecordingReader reader;
        // All three expectations derive from the case's UTF-8 text: the code from whether it fits,
        // the body from its conversion, and the named characters from the same text. The newline
        // is added because the body ends with a paragraph mark that the text leaves out.
        EXPECT_EQ(reader.Read(c.rtf), plat::text::fitsCp1252(c.text) ? kRtfOk : kRtfUnkeepable);
        EXPECT_EQ(reader.body, plat::text::utf8ToCp1252(c.text) + "\n");
        EXPECT_EQ(reader.GetUnkeepable(), plat::text::charactersOutsideCp1252(c.text, true));
    }
    RecordingReader named;
    // The font's name is written in bytes of charset 128. It must neither reach the body nor make
    // the document refused, so the read succeeds with "Yes." alone.
    EXPECT_EQ(
        named.Read(R"({\rtf1{\fonttbl{\f1\fnil\fcharset128 \'82\'6c\'82\'72 \'96\'be\'92\'a9;}}\f1 Yes.})"),
        kRtfOk);
    EXPECT_EQ(named.body, "Yes.");
    // Thirteen letters: the first twelve are named.
    RecordingReader many;
    // Fourteen escapes hold thirteen different letters: e0 to eb are twelve, e0 comes a second
    // time, and ec is the one that turns the list into "and more".
    EXPECT_EQ(
        many.Read(R"({\rtf1\ansi\ansicpg1251 \'e0\'e1\'e2\'e3\'e4\'e5\'e6\'e7\'e8\'e9\'ea\'eb\'e0\'ec})"),
        kRtfUnkeepable);
    const std::string twelve = plat::text::charactersOutsideCp1252("абвгдежзийкл", true);
    EXPECT_EQ(many.GetUnkeepable(), twelve + " and more");
}

// LibreOffice's own RTF of Czech and Russian prose: every word as LibreOffice reads it, each letter
// Windows-1252 lacks named.
TEST(RtfReader, LibreOfficesRtfIsReadAsLibreOfficeReadsIt) {
    const testsupport::OfficeRtf office = testsupport::officeRtfOfCzechAndRussian();
    // This check comes before the assertion because the failure text also carries the reason for
    // skipping. In the other order a machine that cannot supply the document would fail the test
    // instead of skipping it.
    if (office.missing) GTEST_SKIP() << office.failure;
    ASSERT_TRUE(office.failure.empty()) << office.failure;
    RecordingReader reader;
    EXPECT_EQ(reader.Read(office.rtf), kRtfUnkeepable);
    // Words are compared, not the whole body, so differences in spacing and line ends between the
    // two readings do not count.
    EXPECT_EQ(testsupport::wordsOf(reader.body), testsupport::wordsOf(plat::text::utf8ToCp1252(office.text)));
    EXPECT_EQ(reader.GetUnkeepable(), plat::text::charactersOutsideCp1252(office.text, true));
}

TEST(RtfReader, KeywordsSetPropertiesWithTheirDefaults) {
    RecordingReader reader;
    // fs, paperh, margl and deftab stand without a parameter and must take their defaults, while b
    // without one means on and i0 means off. The sign of li and sl must survive.
    ASSERT_EQ(
        reader.Read("{\\rtf1 \\fs\\qc5\\paperh\\margl\\b\\i0\\li-360\\sl-480\\slmult1\\deftab\\pgnstart7 x}"),
        kRtfOk);
    EXPECT_EQ(reader.last.chars.fontSize, 24);
    // The 5 of qc5 is ignored: the word itself fixes the value, here 2 for centred.
    EXPECT_EQ(reader.last.para.justify, 2);
    EXPECT_EQ(reader.last.doc.paperHeight, 15480);
    EXPECT_EQ(reader.last.doc.marginLeft, 1800);
    EXPECT_EQ(reader.last.chars.bold, 1);
    EXPECT_EQ(reader.last.chars.italic, 0);
    EXPECT_EQ(reader.last.para.leftIndent, -360);
    EXPECT_EQ(reader.last.para.lineSpacing, -480);
    EXPECT_EQ(reader.last.para.lineSpacingMultiple, 1);
    EXPECT_EQ(reader.last.doc.defaultTab, 720);
    EXPECT_EQ(reader.last.doc.pageStart, 7);

    // Underline is "ul"; "u" is a Unicode character. A paragraph may ask for a new page.
    RecordingReader underline;
    // The state is recorded at "b", after pard has cleared the page break and ulnone the
    // underline. That the words were set at all needs the second document, which ends at "a".
    ASSERT_EQ(underline.Read("{\\rtf1 \\ul\\pagebb a\\par\\pard\\ulnone b}"), kRtfOk);
    EXPECT_EQ(underline.body, "a\nb");
    EXPECT_EQ(underline.last.chars.underline, 0);
    EXPECT_EQ(underline.last.para.pageBreakBefore, 0);
    RecordingReader pagebb;
    ASSERT_EQ(pagebb.Read("{\\rtf1 \\ul\\pagebb a}"), kRtfOk);
    EXPECT_EQ(pagebb.last.chars.underline, 1);
    EXPECT_EQ(pagebb.last.para.pageBreakBefore, 1);

    // A group restores what it changed; pard and plain reset.
    RecordingReader groups;
    ASSERT_EQ(groups.Read("{\\rtf1 \\b\\li720 {\\b0\\li0\\margt99 a}\\pard\\plain b}"), kRtfOk);
    EXPECT_EQ(groups.last.chars.bold, 0);
    EXPECT_EQ(groups.last.para.leftIndent, 0);
    // The top margin is back at its value before the group, since document properties are saved
    // and restored with the group as well; pard and plain do not touch margins.
    EXPECT_EQ(groups.last.doc.marginTop, 0);
    RecordingReader restored;
    // Without pard and plain, only the closing brace can bring back bold and the indent of 720.
    ASSERT_EQ(restored.Read("{\\rtf1 \\b\\li720 {\\b0\\li0\\margt99 a}b}"), kRtfOk);
    EXPECT_EQ(restored.last.chars.bold, 1);
    EXPECT_EQ(restored.last.para.leftIndent, 720);
}

TEST(RtfReader, CollectsFontsStylesFieldsAndHeaderText) {
    RecordingReader reader;
    ASSERT_EQ(reader.Read("{\\rtf1{\\fonttbl{\\f0\\froman Times;}{\\f2\\fmodern Courier New;}}"
                          "{\\stylesheet{\\b\\fs30 Heading;}{\\*\\cs10 Default;}}"
                          "{\\header H1\\par}{\\footerl F\\par}"
                          "{\\field{\\*\\fldinst {\\cs16 PAGE }}{\\fldrslt {\\cs16 7}}}x}"),
              kRtfOk);
    // The size is asserted first because the entries are then read by index. The index is the
    // order in the table, not the font's number: f2 sits at 1. The semicolon that ends a name is
    // not part of it.
    ASSERT_EQ(reader.GetFonts().size(), 2u);
    EXPECT_EQ(reader.GetFonts()[1].number, 2);
    EXPECT_EQ(reader.GetFonts()[1].name, "Courier New");
    EXPECT_TRUE(reader.GetFonts()[1].complete);
    ASSERT_EQ(reader.GetStyles().size(), 2u);
    EXPECT_EQ(reader.GetStyles()[0].name, "Heading");
    EXPECT_EQ(reader.GetStyles()[0].chars.fontSize, 30);
    EXPECT_EQ(reader.GetStyles()[1].name, "Default");
    EXPECT_EQ(reader.headerFooter[kRtfDestHeader], "H1\n");
    EXPECT_EQ(reader.headerFooter[kRtfDestFooterLeft], "F\n");
    // A page field's result is its placeholder, never the number the file carries.
    EXPECT_EQ(reader.GetFieldResult(), "%p");
    EXPECT_EQ(reader.body, "x");
}

TEST(RtfReader, AFileThatCannotBeOpenedIsAFailure) {
    CRtfReader reader;
    // This is the one place that checks the result of ReadFile itself, which the recording reader
    // drops.
    EXPECT_FALSE(reader.ReadFile((testsupport::makeTempDir("rtfmissing") / "absent.rtf").string()));
}
