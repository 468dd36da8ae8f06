/*
 * Holds the lookup tables that give RTF words their characters and RTF character sets their code
 * pages. A font's page is settled from three numbers: its own, the one rtfCharsetCodePage gives
 * for its character set, and the document's from rtfDocumentCodePage.
 */
#include "platform/text/RtfCharacters.h"

#include <utility>

#include "platform/text/CodePage.h"

namespace plat::text {

// The match is exact and case-sensitive. An empty result means an unknown word, whereas a
// contained 0 means a known symbol that shows nothing, so callers must test for presence and not
// for zero.
std::optional<char16_t> rtfCharacter(std::string_view word) {
    static constexpr std::pair<std::string_view, char16_t> kCharacters[] = {
        {"emdash", 0x2014},
        {"endash", 0x2013},
        {"emspace", 0x2003},
        {"enspace", 0x2002},
        {"qmspace", 0x2005},
        {"bullet", 0x2022},
        {"lquote", 0x2018},
        {"rquote", 0x2019},
        {"ldblquote", 0x201C},
        {"rdblquote", 0x201D},
        {"~", 0x00A0},
        {"_", 0x2011},
        {"zwbo", 0x200B},
        {"zwnbo", 0x2060},
        {"zwj", 0x200D},
        {"zwnj", 0x200C},
        {"ltrmark", 0x200E},
        {"rtlmark", 0x200F},
        {"-", 0},
        {"|", 0},
        {":", 0},
    };
    for (const auto& [name, character] : kCharacters)
        if (word == name) return character;
    return std::nullopt;
}

int rtfCharsetCodePage(long charset) {
    static constexpr std::pair<int, int> kCharsets[] = {
        {0, 1252},   {2, 1252},   {77, 10000}, {128, 932},  {129, 949},  {134, 936},
        {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
        {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {255, 437},
    };
    for (const auto& [set, codePage] : kCharsets)
        if (charset == set) return codePage;
    return 0;
}

// A cpg that find does not know gives way to the character set's page: with charset 204 the number
// becomes 1251. The last fallback ensures that there is a page to refer to.
const CodePage& rtfFontCodePage(int cpg, int charsetCodePage, int documentCodePage) {
    int number = documentCodePage;
    if (CodePage::find(cpg) != nullptr)
        number = cpg;
    else if (charsetCodePage != 0)
        number = charsetCodePage;
    const CodePage* page = CodePage::find(number);
    return page != nullptr ? *page : CodePage::windows1252();
}

int rtfDocumentCodePage(std::string_view word) {
    if (word == "ansi") return 1252;
    if (word == "mac") return 10000;
    if (word == "pc") return 437;
    if (word == "pca") return 850;
    return 0;
}

}  // namespace plat::text
