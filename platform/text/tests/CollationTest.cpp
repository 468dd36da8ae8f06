/*
 * Holds byte-wise comparison of sort keys to the collating comparisons over one shared list of
 * texts, in the standard and the Spanish collation. It also checks character classes at the edges
 * of the Windows-1252 ranges, and how the process picks its collation from the environment or a
 * given locale name. That last test changes environment variables and the collation kept for the
 * process, so it restores the variables row by row and ends on the "C" locale.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/CharClass.h"
#include "platform/text/ProcessCollation.h"

using namespace plat::text;

namespace {

// Reduces a comparison to -1, 0 or 1. std::string::compare() promises only the sign of its result,
// so raw values could differ where the orders agree.
int sign(int value) {
    return (value > 0) - (value < 0);
}

// Texts that meet at every level: case, accents, two-letter letters, digits, superscripts,
// punctuation, control characters, a NUL byte, prefixes and the Spanish Ñ.
const std::vector<std::string> kTexts = {
    "",
    "a",
    "A",
    "ab",
    "Smith",
    "smith",
    "SMITH",
    "co-op",
    "coop",
    "co",
    "cote",
    "C\xF4te",
    "c\xF4t\xE9",
    "co\xEEt",
    "\xC6on",
    "AEon",
    "aeon",
    "stra\xDF"
    "e",
    "strasse",
    "1999",
    "\xB2",
    "2",
    "-x",
    "!",
    "\x7F",
    "\x01",
    std::string("a\0b", 3),
    std::string("a\0", 2),
    "a\x01",
    "ab\xA0",
    "ca\xF1o",
    "cano",
    "canz",
    "cao",
    "CA\xD1O",
    "\x80",
    "zebra",
    "\x8A"
    "a",
    "sa",
    "\x9F",
    "y",
    "\xFF",
};

}  // namespace

// Takes the pairs both ways round and each text with itself, so ties and reversed orders are
// checked too. std::string compares its bytes as unsigned and goes on past a NUL, so bytes from
// 0x80 up in a key rank above the ASCII ones.
TEST(SortKey, OrdersExactlyAsTheComparisons) {
    for (Collation collation : {Collation::Standard, Collation::Spanish}) {
        for (const std::string& a : kTexts) {
            const std::string keyA = sortKey(a, collation);
            const std::string foldedA = sortKeyNoCase(a, collation);
            for (const std::string& b : kTexts) {
                SCOPED_TRACE(a + " / " + b);
                EXPECT_EQ(sign(keyA.compare(sortKey(b, collation))), sign(collate(a, b, collation)));
                EXPECT_EQ(sign(foldedA.compare(sortKeyNoCase(b, collation))),
                          sign(collateNoCase(a, b, collation)));
            }
        }
    }
}

// Keys without case may merge only what differs in case: the hyphen of "co-op" still has to show
// in them.
TEST(SortKey, SeparatesWhatTheOrderSeparates) {
    EXPECT_NE(sortKey("Smith"), sortKey("smith"));
    EXPECT_NE(sortKey("co-op"), sortKey("coop"));
    EXPECT_EQ(sortKeyNoCase("Smith"), sortKeyNoCase("smith"));
    EXPECT_NE(sortKeyNoCase("co-op"), sortKeyNoCase("coop"));
    // Spanish: Ñ after every N; standard: right after its plain N.
    EXPECT_LT(sortKey("ca\xF1o"), sortKey("canz"));
    EXPECT_GT(sortKey("ca\xF1o", Collation::Spanish), sortKey("canz", Collation::Spanish));
}

// The classes are not exclusive: 0x88 is punctuation and a wide letter at once, while 0xB2 is
// punctuation but no alphanumeric. 0x81, which Windows-1252 leaves unassigned, belongs to none of
// the three.
TEST(CharClass, PunctuationAndWideClassesAtTheEdges) {
    struct Case {
        unsigned char byte;
        bool punct, wideAlpha, wideAlnum;
    } cases[] = {
        {'a', false, true, true},    {'5', false, false, true},
        {' ', false, false, false},  {'-', true, false, false},
        {0x7F, false, false, false}, {0x80, true, false, false},  // euro sign
        {0x81, false, false, false}, {0x83, false, true, true},
        {0x88, true, true, true},  // modifier circumflex
        {0x98, true, false, false},  {0xA0, false, false, false},
        {0xB2, true, false, false},  // superscript two
        {0xB5, false, true, true},   {0xD7, true, false, false},
        {0xE9, false, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.byte));
        // Where char is signed, bytes from 0x80 up become negative here, and the class functions
        // must still tell them apart.
        const char c = static_cast<char>(k.byte);
        EXPECT_EQ(isPunct(c), k.punct);
        EXPECT_EQ(isWideAlpha(c), k.wideAlpha);
        EXPECT_EQ(isWideAlphaNumeric(c), k.wideAlnum);
    }
}

namespace {

// Sets or clears an environment variable for the test's duration.
class ScopedEnv {
public:
    // The old value is copied before the change, since setenv() may invalidate the pointer
    // getenv() returned. A null value removes the variable, while "" sets it to empty; the test
    // needs both.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Not copied: the name must outlive the object, as the string literals passed here do.
    const char* m_name;
    std::optional<std::string> m_old;
};

}  // namespace

// LC_ALL goes before LC_COLLATE, and that before LANG: with "de_DE@euro", "es_ES", "es_ES" the
// language is "de". The whole language code counts, so "est_EE" is not taken for "es".
TEST(ProcessCollation, ChosenFromTheFirstLocaleVariableSet) {
    struct Case {
        const char *all, *collate, *lang;
        Collation collation;
        const char* language;
    } cases[] = {
        {nullptr, nullptr, "es_ES.UTF-8", Collation::Spanish, "Spanish"},
        {nullptr, nullptr, "fr_FR.UTF-8", Collation::Standard, "fr"},
        {nullptr, "es_MX", "de_DE.UTF-8", Collation::Spanish, "Spanish"},
        {"de_DE@euro", "es_ES", "es_ES", Collation::Standard, "de"},
        {"", "", "es", Collation::Spanish, "Spanish"},  // empty counts as unset
        {nullptr, nullptr, "Spanish_Spain.1252", Collation::Spanish, "Spanish"},
        {nullptr, nullptr, "est_EE", Collation::Standard, "est"},
        {nullptr, nullptr, nullptr, Collation::Standard, "C"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lang ? k.lang : "(none)");
        // The three guards must live until the checks below are done; they put the old values back
        // at the end of each round.
        const ScopedEnv all("LC_ALL", k.all), collate("LC_COLLATE", k.collate), lang("LANG", k.lang);
        setProcessCollationLocale("");
        EXPECT_EQ(processCollation(), k.collation);
        EXPECT_EQ(processCollationLanguage(), k.language);
    }
    setProcessCollationLocale("es_ES");
    EXPECT_EQ(processCollation(), Collation::Spanish);
    setProcessCollationLocale("C");
    EXPECT_EQ(processCollation(), Collation::Standard);
    EXPECT_EQ(processCollationLanguage(), "C");
}
