/*
 * Pins down the exact results of the text, URL, image type and GUID helpers on ordinary and
 * edge-case input. Most helpers write into a string passed in, and the tests reuse it between
 * calls, so each call must replace what the last one left. ListImageFileExtensions and AppendInt
 * differ: they add to what is there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/text/GuidText.h"
#include "foundation/text/ImageTypes.h"
#include "foundation/text/TextHelpers.h"

TEST(TextHelpers, CleansAndEscapesText) {
    std::string out;
    CollapseWhiteSpace(out, "  a \t b  ");
    EXPECT_EQ(out, "a b");
    CollapseWhiteSpace(out, " \n ");
    EXPECT_EQ(out, "");

    // Braces and backslashes are escaped even with the flag false; the flag decides whether a line
    // feed becomes a paragraph mark.
    EscapeRtfText(out, "a{b}\\c", false);
    EXPECT_EQ(out, "a\\{b\\}\\\\c");
    EscapeRtfText(out, "x\ny", true);
    EXPECT_EQ(out, "x\r\\par y");
    EscapeRtfText(out, "x\ny", false);
    EXPECT_EQ(out, "x\ny");

    // The last argument says whether spaces are kept.
    ReplaceFileNameChars(out, "a:b c", '_', false);
    EXPECT_EQ(out, "a_b_c");
    ReplaceFileNameChars(out, "a:b c", '_', true);
    EXPECT_EQ(out, "a_b c");
    ReplaceFileNameChars(out, "<>\"/\\|*?\t\r\n", '-', true);
    EXPECT_EQ(out, "-----------");

    struct Case {
        const char* in;
        const char* out;
    } paths[] = {{"", "\\"},
                 {"C:\\dir", "C:\\dir\\"},
                 {"C:\\dir\\", "C:\\dir\\"},
                 {"/home/u", "/home/u/"},
                 {"/home/u/", "/home/u/"},
                 {"dir", "dir\\"}};
    // The separator follows the path's style: one that starts with a slash gets a slash, the
    // others, even the empty one, a backslash.
    for (const Case& c : paths) {
        std::string path = c.in;
        AddTrailingBackslash(path);
        EXPECT_EQ(path, c.out) << c.in;
    }
}

TEST(TextHelpers, LinesCaseAndFormatting) {
    EXPECT_EQ(GetTextLine("x\ny", 0), "x");
    EXPECT_EQ(GetTextLine("x\ny", 1), "y");
    EXPECT_EQ(GetTextLine("x\ny", 2), "");
    // Lines are cut at the line feed alone, so the carriage return stays in the text.
    EXPECT_EQ(GetTextLine("a\r\nb", 0), "a\r");

    // 0 is lower case, 1 mixed and 2 text without a lower-case letter, which is why digits and
    // empty text give 2. Accented Windows-1252 letters count as letters.
    struct CaseCase {
        const char* text;
        int expected;
    } cases[] = {{"abc", 0}, {"aBc", 1}, {"ABC", 2}, {"123", 2}, {"", 2}, {"\xE9t\xE9", 0}, {"\xC9T\xC9", 2}};
    for (const CaseCase& c : cases) EXPECT_EQ(GetTextCase(c.text), c.expected) << c.text;

    std::string out;
    FormatString(out, "%s-%03d", "page", 7);
    EXPECT_EQ(out, "page-007");
    // The number goes over the old terminator, so the buffer needs room for both parts: "n=-42"
    // takes 6 of the 16 bytes.
    char text[16] = "n=";
    AppendInt(-42, text);
    EXPECT_STREQ(text, "n=-42");
}

TEST(TextHelpers, WordLengths) {
    // Punctuation counts by what surrounds it: the point in 5.00 belongs to the word, the one
    // before a space ends it. Octal 227 is the Windows-1252 em dash and ends a word, as a double
    // hyphen does; octal 226, the en dash, joins 10 and 12 into 5 characters. A start on a space
    // gives 0.
    struct Case {
        const char* text;
        int start;
        int expected;
    } cases[] = {{"$5.00 total", 0, 5}, {"1,000 people", 0, 5},   {"O'Brien said", 0, 7},
                 {"end, then", 0, 3},   {"end. Then", 0, 3},      {"word", 0, 4},
                 {"a b", 1, 0},         {"caf\xE9s", 0, 5},       {"went\227I mean", 0, 4},
                 {"went--I", 0, 4},     {"10\22612 pages", 0, 5}, {"well-known", 0, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(GetWordLength(c.text, static_cast<int>(std::strlen(c.text)), c.start), c.expected)
            << c.text;
    // The length passed in bounds the scan, not the terminator.
    EXPECT_EQ(GetWordLength("abcdef", 3, 0), 3);
}

TEST(TextHelpers, CanonicalUrls) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://host/a b", "http://host/a%20b"},
        {"http://host/a/./b/../c", "http://host/a/c"},
        {"https://host/path?q=a b#frag", "https://host/path?q=a%20b#frag"},
        {"http://host/100%", "http://host/100%"},
        {"http://host", "http://host"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Even an empty URL must overwrite the old content.
        std::string out = "stale";
        CanonicalizeUrl(out, c.in);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(ImageTypes, TypesByExtension) {
    // The last extension decides, whatever its case, and 8 means no known type. A dot in a
    // directory name does not count, so "dir.pdf\g" gives 8.
    struct Case {
        const char* name;
        int type;
    } cases[] = {{"Scan.TIFF", 1}, {"scan.tif.bak", 8}, {"readme", 8}, {"a.pdf", 2}, {"b.JPEG", 0},
                 {"c.jbg2", 5},    {"d.png", 6},        {"e.dib", 3},  {"f.gif", 4}, {"dir.pdf\\g", 8}};
    for (const Case& c : cases) EXPECT_EQ(GetImageFileType(c.name), c.type) << c.name;
    EXPECT_TRUE(IsPdfFile("x.PDF"));
    EXPECT_TRUE(IsJpegFile("x.jpe"));
    EXPECT_TRUE(IsJbig2File("x.jb2"));
    EXPECT_FALSE(IsImageFile("x.txt"));
    EXPECT_EQ(FindImageTypeIndex("x.tif"), 1);
    // The index lookup reports an unknown type as -1, unlike the 8 above.
    EXPECT_EQ(FindImageTypeIndex("x"), -1);
    EXPECT_EQ(GetImageFileExtensions(5), "jb2|jbig2|jbg2");
    EXPECT_EQ(GetImageFileExtensions(8), "");
    EXPECT_EQ(GetImageFileFilter("a.bmp"), "Bitmap Image(*.bmp;*.dib)|*.bmp;*.dib");
    EXPECT_EQ(GetImageFileFilter("a.doc"), "");

    std::vector<std::string> list;
    ListImageFileExtensions("a.jpe", list, '.');
    EXPECT_EQ(list, (std::vector<std::string>{".jpg", ".jpe", ".jpeg"}));
    // A separator of 0 gives the bare extension. The list now holds three JPEG entries and this
    // one, and an unknown type adds none, hence the 4 below.
    ListImageFileExtensions("a.png", list, 0);
    EXPECT_EQ(list.back(), "png");
    ListImageFileExtensions("a.doc", list, '.');
    EXPECT_EQ(list.size(), 4u);
}

TEST(GuidText, RoundTripsAndRejectsOtherForms) {
    // 36 characters and the terminator.
    char text[37];
    GuidToString(GUID{}, text);
    EXPECT_STREQ(text, "00000000-0000-0000-0000-000000000000");

    GUID id;
    id.data1 = 0x12AB34CD;
    id.data2 = 0x5E6F;
    id.data3 = 0x0708;
    id.data4 = {0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07};
    GuidToString(id, text);
    EXPECT_STREQ(text, "12AB34CD-5E6F-0708-90A1-B2C3D4E5F607");
    GUID back;
    ASSERT_TRUE(GuidFromString(text, back));
    EXPECT_EQ(back, id);
    ASSERT_TRUE(GuidFromString("12ab34cd-5e6f-0708-90a1-b2c3d4e5f607", back));
    EXPECT_EQ(back, id);

    // Braces, a missing digit, letters beyond F and a null pointer are each refused with false.
    EXPECT_FALSE(GuidFromString("{12AB34CD-5E6F-0708-90A1-B2C3D4E5F607}", back));
    EXPECT_FALSE(GuidFromString("12AB34CD-5E6F-0708-90A1-B2C3D4E5F60", back));
    EXPECT_FALSE(GuidFromString("12AB34CD-5E6F-0708-90A1-B2C3D4E5F6XY", back));
    EXPECT_FALSE(GuidFromString(nullptr, back));

    // New identifiers are distinct, random version 4, and survive the text form.
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const GUID fresh = plat::sys::newGuid();
        GuidToString(fresh, text);
        // Index 14 is the first digit of the third group, after 8 and 4 digits and two hyphens; it
        // holds the version.
        EXPECT_EQ(text[14], '4');
        seen.insert(text);
        ASSERT_TRUE(GuidFromString(text, back));
        EXPECT_EQ(back, fresh);
    }
    EXPECT_EQ(seen.size(), 50u);
}
