#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "search/query/HitRanges.h"
#include "search/query/WildCardWordFilter.h"
#include "search/query/tests/HandMadeIndex.h"
#include "search/words/NoiseWordSet.h"

using querytest::HandMadeIndex;
using querytest::word;

namespace {

// The words a typed pattern finds, as text in table order, or "no prefix" when Run says none
// has it, or "not run" for a pattern that matches nothing without reading the table.
std::string expand(HandMadeIndex& index, WordTextOrder::Kind kind, const CNoiseWordSet& noise,
                   const std::string& typed) {
    std::string text = typed;
    for (char& c : text) c = c == '!' ? '%' : c == '*' ? '_' : c;
    const SWildCardPattern pattern = MakeWildCardPattern(text.c_str());
    if (!IsRunnablePattern(pattern)) return "not run";
    CMainWildCardWordFilter filter(index.lookText, index.text, noise, WordTextOrder(kind));
    CMatchedWordList words;
    if (!filter.Run(pattern, words)) return words.empty() ? "no prefix" : "no prefix but words";
    std::string out;
    for (const auto& matched : words) {
        const auto* main = dynamic_cast<CMainLocatableWord*>(matched.get());
        const SLookTextRow* row = nullptr;
        for (std::uint32_t i = 0; i < index.lookText.GetCount(); ++i)
            if (index.lookText.Goto(i)->wordId == main->GetWordId()) row = index.lookText.Goto(i);
        if (!out.empty()) out += ' ';
        out += static_cast<const char*>(index.text.GetData()) + row->textOffset;
    }
    return out;
}

CNoiseWordSet noiseOf(std::initializer_list<const char*> words) {
    CNoiseWordSet noise;
    CNoiseWordSet::WordMap map;
    for (const char* w : words) map[w] = 0;
    noise.Assign(map);
    return noise;
}

}  // namespace

TEST(WildCardWordFilter, PatternsExpandToTheirWords) {
    HandMadeIndex index({word("at"), word("bat"), word("cat"), word("chat"), word("hat"), word("tax"),
                         word("taxation"), word("taxes"), word("taxi"), word("woman"), word("womaen"),
                         word("women"), word("womn"), word("zoo")},
                        WordTextOrder::Kind::CodeUnits);
    const CNoiseWordSet noise = noiseOf({"taxi", "the"});
    struct Case {
        const char* typed;
        const char* words;
    } cases[] = {
        {"tax!", "tax taxation taxes"},       // not the noise word taxi
        {"tax!ation", "tax taxation taxes"},  // everything after the first ! is ignored
        {"wom*n", "woman women"},             // not womn or womaen
        {"*at", "bat cat hat"},               // the whole table, three letters ending in at
        {"!tax", "not run"},                  //
        {"qu!", "no prefix"},                 //
        {"a!", "at"},                         // the table's first word
        {"z!", "zoo"},                        // its last
        {"ta*!", ""},                         // both kinds: the % is an ordinary character
        {"c!", "cat chat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand(index, WordTextOrder::Kind::CodeUnits, noise, c.typed), c.words) << c.typed;
}

// A transcript's table is sorted without regard to case and keeps the spellings it met; the
// lower-case query terms find them.
TEST(WildCardWordFilter, CaseFoldedTablesAreSearchedInTheirOwnOrder) {
    HandMadeIndex index({word("aardvark"), word("Able"), word("Smith"), word("smile"), word("The"),
                         word("theory"), word("SMOG"), word("zoo")},
                        WordTextOrder::Kind::CaseInsensitive);
    const CNoiseWordSet noise = noiseOf({"the"});
    struct Case {
        const char* typed;
        const char* words;
    } cases[] = {
        {"smi!", "smile Smith"}, {"aa!", "aardvark"},
        {"ab!", "Able"},         {"th!", "theory"},  // The is the noise word the
        {"sm*g", "SMOG"},        {"z!", "zoo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand(index, WordTextOrder::Kind::CaseInsensitive, noise, c.typed), c.words) << c.typed;
}

TEST(WildCardWordFilter, ComparePatternSigns) {
    const WordTextOrder order(WordTextOrder::Kind::CodeUnits);
    SWildCardPattern full = MakeWildCardPattern("wom_n");
    full.nPrefixLength = 5;
    EXPECT_EQ(ComparePattern(full, "women", order), 0);
    EXPECT_GT(ComparePattern(full, "wom", order), 0);     // shorter word
    EXPECT_LT(ComparePattern(full, "womenx", order), 0);  // longer word
    EXPECT_LT(ComparePattern(full, "wumen", order), 0);   // o before u
    EXPECT_EQ(ComparePattern(full, "womzn", order), 0);
    const SWildCardPattern prefix = MakeWildCardPattern("tax%");
    EXPECT_EQ(ComparePattern(prefix, "taxes", order), 0);
    EXPECT_GT(ComparePattern(prefix, "tap", order), 0);
    EXPECT_LT(ComparePattern(prefix, "tea", order), 0);
}
