/*
 * Feeds flattenHtml documents built in memory, then searches the returned markup for tags and text
 * and reads the counts left in the report. Three inputs go far past ordinary pages, in nested
 * tables, nested elements or length of text, and the tests ask both that the structure is cut and
 * that the text survives it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/docview/HtmlFlatten.h"

namespace {

// Tags are passed without their closing bracket, as "<table", so a tag with attributes counts too,
// while "</table" does not match.
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(HtmlFlatten, DeepTablesBecomeParagraphs) {
    std::string html = "<html><body>";
    // The cells stay open, so table i+1 lies inside cell i; with a limit of 8, the inner four lose
    // their table tags but keep their text.
    for (int i = 0; i < 12; ++i) html += "<table><tr><td>cell" + std::to_string(i);
    for (int i = 0; i < 12; ++i) html += "</td></tr></table>";
    html += "</body></html>";
    plat::docview::FlattenReport report;
    const std::string flat = plat::docview::flattenHtml(html, 8, report);
    EXPECT_EQ(count(flat, "<table"), 8);
    EXPECT_EQ(report.tables, 1);
    for (int i = 0; i < 12; ++i) EXPECT_NE(flat.find("cell" + std::to_string(i)), std::string::npos) << i;
    EXPECT_NE(report.describe().find("tables"), std::string::npos);
}

TEST(HtmlFlatten, DeepElementsAndLongRunsAreBounded) {
    std::string html = "<html><body>";
    for (int i = 0; i < 100000; ++i) html += "<div>";
    html += "deep text";
    html += std::string(200000, 'x');
    html += "</body></html>";
    plat::docview::FlattenReport report;
    const std::string flat = plat::docview::flattenHtml(html, 8, report);
    EXPECT_LE(count(flat, "<div"), plat::docview::kMaxElementDepth);
    EXPECT_GT(report.elements, 90000);
    EXPECT_EQ(report.runs, 1);
    // Three breaks cut the run of just over 200000 characters into four pieces.
    EXPECT_EQ(count(flat, "<br>"), 3);
    EXPECT_NE(flat.find("deep text"), std::string::npos);
}

// A long run of words is broken between two words, never within one: pieces of the run end at
// its blanks, each of them whole words (UTF-8 letters of two bytes among them).
TEST(HtmlFlatten, ALongRunIsBrokenBetweenItsWords) {
    const std::string word = "caf\xC3\xA9s";
    std::string run;
    for (int i = 0; i < 40000; ++i) run += word + (i % 7 == 6 ? "\n" : " ");
    plat::docview::FlattenReport report;
    const std::string flat = plat::docview::flattenHtml(
        "<html><head><meta charset=\"utf-8\"></head><body><p>" + run + "</p></body></html>", 8, report);
    EXPECT_EQ(report.runs, 1);
    ASSERT_GE(count(flat, "<br>"), 3);
    const std::size_t from = flat.find("<p>") + 3, to = flat.find("</p>");
    ASSERT_LT(from, to);
    std::string words = flat.substr(from, to - from);
    // Each break becomes a blank, so a break inside a word would leave two fragments and fail the
    // comparison below.
    for (std::size_t at = words.find("<br>"); at != std::string::npos; at = words.find("<br>", at))
        words.replace(at, 4, " ");
    std::istringstream in(words);
    int whole = 0;
    for (std::string each; in >> each;) {
        ASSERT_EQ(each, word) << "word " << whole;
        ++whole;
    }
    EXPECT_EQ(whole, 40000);
}

TEST(HtmlFlatten, CharsetFromMetaElseWindows1252) {
    plat::docview::FlattenReport report;
    const std::string declared = plat::docview::flattenHtml(
        "<html><head><meta charset=\"utf-8\"></head><body>caf\xC3\xA9</body></html>", 8, report);
    // Byte E9 is the accented e in Windows-1252; both inputs must come out as the UTF-8 pair C3
    // A9.
    const std::string legacy = plat::docview::flattenHtml("<html><body>caf\xE9</body></html>", 8, report);
    EXPECT_NE(declared.find("caf\xC3\xA9"), std::string::npos);
    EXPECT_NE(legacy.find("caf\xC3\xA9"), std::string::npos);
}
