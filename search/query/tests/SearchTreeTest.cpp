#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/query/SearchTree.h"

namespace {

// The query's tree as text, or its failure as "#23" / "#24".
std::string treeOf(const std::string& query, SearchQuery::EWordForm form = SearchQuery::EWordForm::Transcript) {
    CSearchTermList nodes;
    const ESCResult result = SearchQuery::ParseTerms(query, nodes, SearchQuery::kDefaultMaxTerms, nullptr, form);
    if (result != ESCR_SUCCESS) {
        EXPECT_TRUE(nodes.empty()) << query;
        return "#" + std::to_string(result);
    }
    const CSearchTree* root = SearchQuery::BuildSearchTree(nodes);
    EXPECT_TRUE(SearchQuery::IsWellFormed(root)) << query;
    return SearchQuery::FormatSearchTree(root);
}

}  // namespace

TEST(SearchTree, QueriesGiveTheirTrees) {
    struct Case {
        const char* query;
        const char* tree;
    } cases[] = {
        {"cat dog", "OR(cat,dog)"},
        {"cat OR dog", "OR(cat,dog)"},
        {"cat and dog", "AND(cat,dog)"},
        {"cat but not dog", "BUTNOT(cat,dog)"},
        {"Cat AnD Dog", "AND(cat,dog)"},
        // an ampersand inside a word is part of it, as in AT&T
        {"cat&dog", "cat&dog"},
        {"cat & dog bird", "AND(cat,OR(dog,bird))"},
        {"(cat & dog) bird", "OR(AND(cat,dog),bird)"},
        {"a & b & c", "AND(a,AND(b,c))"},
        {"a % b % c", "BUTNOT(a,BUTNOT(b,c))"},
        {"a & b % c /2 d +3 e f", "AND(a,BUTNOT(b,WITHIN 2(c,PRECEDES 3(d,OR(e,f)))))"},
        {"cat /5 dog", "WITHIN 5(cat,dog)"},
        {"cat +3 dog", "PRECEDES 3(cat,dog)"},
        {"cat /s dog", "WITHIN 0(cat,dog)"},
        {"cat / 5 dog", "WITHIN 5(cat,dog)"},
        {"\"black cat\" dog", "OR(PHRASE(black,cat),dog)"},
        {"dog \"black cat\"", "OR(dog,PHRASE(black,cat))"},
        {"\"a b c\"", "PHRASE(a,PHRASE(b,c))"},
        {"\"cat AND dog\"", "PHRASE(cat,PHRASE(and,dog))"},
        {"\"black cat \" dog", "OR(PHRASE(black,cat),dog)"},
        {"tax!", "tax%"},
        {"wom*n", "wom_n"},
        {"O'Brien-Smith", "o'brien-smith"},
        {"[3w] cat", "cat"},
        {"ca[xyz]t", "cat"},
        {"a(b", "a(b"},
        {"a( b", "#23"},
        {"AND cat", "OR(and,cat)"},
        // an operator word at either end has no blank on that side and stays a word
        {"cat OR", "OR(cat,or)"},
        // the end of the query closes a quote left open
        {"\"medical records", "PHRASE(medical,records)"},
        {"cat \"medical records", "OR(cat,PHRASE(medical,records))"},
        {"\"", "#24"},
        {"cat / dog", "#23"},
        {"& cat", "#23"},
        {"cat &", "#23"},
        {"cat & & dog", "#23"},
        {"cat &dog", "#23"},
        {"(cat", "#23"},
        {"cat)", "#23"},
        {"", "#24"},
        {"   ", "#24"},
        {"[x]", "#24"},
        // a wildcard with nothing before it cannot be searched
        {"?!", "#23"},
        {"cat !", "#23"},
        // a word processor's double quotes quote a phrase
        {"\223black cat\224 dog", "OR(PHRASE(black,cat),dog)"},
        {"dog \223black cat\"", "OR(dog,PHRASE(black,cat))"},
        // an operator typed before a quote cannot become a phrase word
        {"cat /\"black dog\"", "#23"},
    };
    for (const Case& c : cases) EXPECT_EQ(treeOf(c.query), c.tree) << "query: " << c.query;
}

// A term is cut as the word index cuts its words, and takes the form of the words of the index
// searched: a transcript's keep their marks, an OCR text's are letters and digits only, and a
// native document's marks other than - ' / & stand between two words.
TEST(SearchTree, TermsAreCutByTheWordRuleInTheFormOfTheIndex) {
    using SearchQuery::EWordForm;
    struct Case {
        const char* query;
        const char* transcript;
        const char* ocr;
        const char* document;
    } cases[] = {
        {"$39,347.20", "39,347.20", "3934720", "PHRASE(39,PHRASE(347,20))"},
        {"\"paid $39,347.20.\"", "PHRASE(paid,39,347.20)", "PHRASE(paid,3934720)",
         "PHRASE(paid,PHRASE(39,PHRASE(347,20)))"},
        {"3.5%", "3.5", "35", "PHRASE(3,5)"},
        {"35%", "35%", "35", "35"},
        {"35% fee", "OR(35%,fee)", "OR(35,fee)", "OR(35,fee)"},
        {"-35% fee", "OR(35,fee)", "OR(35,fee)", "OR(35,fee)"},
        {"35 % fee", "BUTNOT(35,fee)", "BUTNOT(35,fee)", "BUTNOT(35,fee)"},
        {"04/10/2023", "04/10/2023", "04102023", "04102023"},
        {"cat /5 04/10/2023", "WITHIN 5(cat,04/10/2023)", "WITHIN 5(cat,04102023)", "WITHIN 5(cat,04102023)"},
        {"3:10 p.m.", "OR(3:10,p.m)", "OR(310,pm)", "OR(PHRASE(3,10),PHRASE(p,m))"},
        {"O'Brien's", "o'brien's", "obriens", "obriens"},
        {"'tis", "tis", "tis", "tis"},
        {"AT&T & fee", "AND(at&t,fee)", "AND(att,fee)", "AND(att,fee)"},
        {"\"AT & T\"", "PHRASE(at,t)", "PHRASE(at,t)", "PHRASE(at,t)"},
        {"jdoe@firm.com", "jdoe@firm.com", "jdoefirmcom", "PHRASE(jdoe,PHRASE(firm,com))"},
        {"\xA7 1983", "1983", "1983", "1983"},
        {"(555) 123-4567", "OR(555,123-4567)", "OR(555,1234567)", "OR(555,1234567)"},
        {"(fee & 2(a)) tax", "OR(AND(fee,2(a)),tax)", "OR(AND(fee,2a),tax)", "OR(AND(fee,PHRASE(2,a)),tax)"},
        {"CV-2023-04!", "cv-2023-04%", "cv202304%", "cv202304%"},
        {"e-mail", "e-mail", "email", "email"},
        {"$ & fee", "#23", "#23", "#23"},
        // a mark typed right before a wildcard is the term's; where the index keeps no such mark,
        // the wildcard follows the letters and digits before it, and with none the term cannot
        // be searched
        {"100%!", "100%%", "100%", "100%"},
        {"file_!", "file_%", "file%", "file%"},
        {"file_*", "file__", "file_", "file_"},
        {"a.!", "a.%", "a%", "a%"},
        {"O\222!", "o'%", "o%", "OR(o%,PHRASE(o,%))"},
        {"'!", "#23", "#23", "#23"},
        // closing punctuation and quotes end a word, but for one apostrophe; a dash between two
        // words parts them, and typed as it stands is the phrase of the two, or in a transcript's
        // index written before, the word with the dash (an OCR word runs on over it)
        {"\221Certainly,\222 notice.'", "OR(certainly,notice)", "OR(certainly,notice)",
         "OR(certainly,notice)"},
        {"'lease' witnesses\222", "OR(lease',witnesses')", "OR(lease,witnesses)", "OR(lease,witnesses)"},
        {"went\227I mean", "OR(OR(went\227i,PHRASE(went,i)),mean)", "OR(wenti,mean)",
         "OR(PHRASE(went,i),mean)"},
        {"went--I \"no'---later\"", "OR(OR(went--i,PHRASE(went,i)),OR(no'---later,PHRASE(no',later)))",
         "OR(wenti,nolater)", "OR(PHRASE(went,i),PHRASE(no,later))"},
        {"well-known 10\22612", "OR(well-known,10-12)", "OR(wellknown,1012)",
         "OR(wellknown,OR(1012,PHRASE(10,12)))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(treeOf(c.query, EWordForm::Transcript), c.transcript);
        EXPECT_EQ(treeOf(c.query, EWordForm::Ocr), c.ocr);
        EXPECT_EQ(treeOf(c.query, EWordForm::Document), c.document);
    }
    // The index keeps the first 255 characters of a longer word.
    const std::string longWord(300, 'x');
    EXPECT_EQ(treeOf(longWord), std::string(255, 'x'));
}

// A word processor's marks typed inside a term are the keyboard's, as the word rule reads them in
// the text. A native document's term where such a mark was typed is also sought cut there, as an
// index written before such marks joined words holds it: the word OR the phrase of its parts,
// bound tighter than anything around it. (\222 is the curly apostrophe, \226 the en dash.)
TEST(SearchTree, AWordProcessorsMarksInATermAreTheKeyboards) {
    using SearchQuery::EWordForm;
    struct Case {
        const char* query;
        const char* transcript;
        const char* document;
    } cases[] = {
        {"O\222Brien", "o'brien", "OR(obrien,PHRASE(o,brien))"},
        {"O'Brien", "o'brien", "obrien"},
        {"10\22612", "10-12", "OR(1012,PHRASE(10,12))"},
        {"o\222br!", "o'br%", "OR(obr%,PHRASE(o,br%))"},
        // a curly quote at a word's edge is the apostrophe, as a straight one there is
        {"\221lease\222", "lease'", "lease"},
        {"witnesses\222", "witnesses'", "witnesses"},
        {"\222tis", "tis", "tis"},
        {"O\222Brien-Hale\222s", "o'brien-hale's", "OR(obrienhales,PHRASE(o,PHRASE(brienhale,s)))"},
        {"\"pages 10\22612 on\"", "PHRASE(pages,PHRASE(10-12,on))",
         "PHRASE(pages,PHRASE(OR(1012,PHRASE(10,12)),on))"},
        {"O\222Brien,Hale & tax", "AND(o'brien,hale,tax)",
         "AND(PHRASE(OR(obrien,PHRASE(o,brien)),hale),tax)"},
        {"cat /3 O\222Brien", "WITHIN 3(cat,o'brien)", "WITHIN 3(cat,OR(obrien,PHRASE(o,brien)))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(treeOf(c.query, EWordForm::Transcript), c.transcript);
        EXPECT_EQ(treeOf(c.query, EWordForm::Document), c.document);
    }
    EXPECT_EQ(SearchQuery::IndexWordOf("O\222Br", EWordForm::Transcript), "O'Br");
    EXPECT_EQ(SearchQuery::IndexWordOf("10\2261", EWordForm::Document), "101");
}

// An index written before a word processor's marks were read as the keyboard's holds a word as
// its text had it: the spellings it may hold a typed word in.
TEST(SearchTree, MarkSpellingsAreTheWaysAWordProcessorWritesTheMarks) {
    using Spellings = std::vector<std::string>;
    EXPECT_EQ(SearchQuery::MarkSpellings("lease"), Spellings{"lease"});
    EXPECT_EQ(SearchQuery::MarkSpellings("o'brien"), (Spellings{"o'brien", "o\222brien", "o\221brien"}));
    EXPECT_EQ(SearchQuery::MarkSpellings("10-12"), (Spellings{"10-12", "10\22612"}));
    // marks at the ends are no part of a word an index holds written otherwise
    EXPECT_EQ(SearchQuery::MarkSpellings("joneses'"), Spellings{"joneses'"});
    EXPECT_EQ(SearchQuery::MarkSpellings("o'neil-hart").size(), 6u);
    // Past the bound, the apostrophes in one form and the hyphens in another.
    const Spellings many = SearchQuery::MarkSpellings("a-b-c-d-e'f");
    EXPECT_EQ(many.size(), 6u);
    EXPECT_EQ(many[0], "a-b-c-d-e'f");
    EXPECT_NE(std::find(many.begin(), many.end(), "a\226b\226c\226d\226e\222f"), many.end());
    EXPECT_LE(SearchQuery::MarkSpellings(std::string(255, '-')).size(), SearchQuery::kMaxMarkSpellings);
}

// What the word wheel looks for when a word is typed: the typed text's first word in the form of
// the wheel's words.
TEST(SearchTree, TypedTextStandsForTheWordOfTheIndex) {
    using SearchQuery::EWordForm;
    struct Case {
        const char* typed;
        const char* transcript;
        const char* ocr;
        const char* document;
    } cases[] = {
        {"$39,347.20", "39,347.20", "3934720", "39"},
        {"O'Br", "O'Br", "OBr", "OBr"},
        {"(555) 123", "555", "555", "555"},
        {"3.5% of", "3.5", "35", "3"},
        {"\xA7 1983", "1983", "1983", "1983"},
        {" ... ", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(SearchQuery::IndexWordOf(c.typed, EWordForm::Transcript), c.transcript);
        EXPECT_EQ(SearchQuery::IndexWordOf(c.typed, EWordForm::Ocr), c.ocr);
        EXPECT_EQ(SearchQuery::IndexWordOf(c.typed, EWordForm::Document), c.document);
    }
}

// A term repeated in a chain of ORs or ANDs is searched once; elsewhere each copy stays.
TEST(SearchTree, RepeatedTermsOfAChainAreDropped) {
    struct Case {
        const char* query;
        const char* tree;
    } cases[] = {
        {"the the the", "the"},
        {"a b a c b", "OR(a,OR(b,c))"},
        {"a & b & a", "AND(a,b)"},
        {"s! s! s", "OR(s%,s)"},
        {"\"the the\" the", "OR(PHRASE(the,the),the)"},
        {"(a b a) & (c c)", "AND(OR(a,b),c)"},
        {"a /3 a", "WITHIN 3(a,a)"},
    };
    for (const Case& c : cases) {
        CSearchTermList nodes;
        ASSERT_EQ(SearchQuery::ParseTerms(c.query, nodes), ESCR_SUCCESS) << c.query;
        const CSearchTree* root = SearchQuery::DropRepeatedTerms(SearchQuery::BuildSearchTree(nodes));
        EXPECT_TRUE(SearchQuery::IsWellFormed(root)) << c.query;
        EXPECT_EQ(SearchQuery::FormatSearchTree(root), c.tree) << c.query;
    }
}

TEST(SearchTree, NormalizingLeavesQuotedOperatorsAndResumesAfterEachMatch) {
    struct Case {
        const char* query;
        const char* normal;
    } cases[] = {
        {"a and b", "A & B"},     {"a or b", "A B"},
        {"a but not b", "A % B"}, {"a and and b", "A & & B"},
        {"a or or b", "A OR B"},  {"\"a and b\" and c", "\"A AND B\" & C"},
        {"\"a and b", "\"A & B"}, {"x \"a or b\" or \"c and d\"", "X \"A OR B\" \"C AND D\""},
    };
    for (const Case& c : cases) EXPECT_EQ(SearchQuery::NormalizeQuery(c.query), c.normal) << c.query;
}

TEST(SearchTree, NodesCarryDepthKindAndKey) {
    CSearchTermList nodes;
    ASSERT_EQ(SearchQuery::ParseTerms("(a /7 b) & c", nodes), ESCR_SUCCESS);
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_EQ(nodes[1]->m_nKind, CSearchTree::kWithin);
    EXPECT_EQ(nodes[1]->m_nDistance, 7);
    EXPECT_EQ(nodes[1]->m_nDepth, 1u);
    EXPECT_EQ(nodes[1]->GetPrecedenceKey(), (1u << 16) | 2u);
    EXPECT_EQ(nodes[3]->GetPrecedenceKey(), 0u);
    EXPECT_EQ(nodes[4]->GetPrecedenceKey(), 0x0FFFFFFFu);
    EXPECT_FALSE(nodes[0]->m_bWildCard);
    ASSERT_EQ(SearchQuery::ParseTerms("tax! wom*n", nodes), ESCR_SUCCESS);
    EXPECT_TRUE(nodes[0]->m_bWildCard);
    EXPECT_TRUE(nodes[2]->m_bWildCard);
}

// A pasted page: ten thousand words, and thousands of nested parentheses, parse and link on a
// flat stack in linear time (the sanitizer build runs this with its small stack checks).
TEST(SearchTree, TenThousandTermsParseAndLinkWithoutRecursion) {
    std::string query;
    for (int i = 0; i < 10000; ++i) query += (i % 3 == 0 ? "alpha & " : i % 3 == 1 ? "beta " : "gamma /2 ");
    query += "omega";
    CSearchTermList nodes;
    ASSERT_EQ(SearchQuery::ParseTerms(query, nodes, 10001), ESCR_SUCCESS);
    EXPECT_EQ(nodes.size(), 20001u);
    CSearchTree* root = SearchQuery::BuildSearchTree(nodes);
    EXPECT_TRUE(SearchQuery::IsWellFormed(root));
    EXPECT_EQ(root->m_nKind, CSearchTree::kAnd);
    int terms = 0;
    SearchQuery::VisitPreOrder(root, [&](CSearchTree* node) { terms += node->IsTerm(); });
    EXPECT_EQ(terms, 10001);

    std::string nested(4095, '(');
    nested += "a b";
    nested += std::string(4095, ')');
    ASSERT_EQ(SearchQuery::ParseTerms(nested, nodes), ESCR_SUCCESS);
    EXPECT_EQ(SearchQuery::FormatSearchTree(SearchQuery::BuildSearchTree(nodes)), "OR(a,b)");
}

// Limits that keep a query's meaning and cost: parentheses nested deeper than the precedence
// can tell apart, and more terms than the caller allows, are not well formed.
TEST(SearchTree, TooDeepOrTooLongQueriesAreNotWellFormed) {
    const auto nestedQuery = [](int depth, const std::string& inside, const std::string& after) {
        return std::string(std::size_t(depth), '(') + inside + std::string(std::size_t(depth), ')') + after;
    };
    const auto terms = [](int count) {
        std::string query = "t0";
        for (int i = 1; i < count; ++i) query += " t" + std::to_string(i);
        return query;
    };
    struct Case {
        const char* name;
        std::string query;
        std::uint32_t maxTerms;
        ESCResult result;
    };
    const Case cases[] = {
        {"4,095 deep", nestedQuery(4095, "a & b", " c"), 1000, ESCR_SUCCESS},
        // One more level would group "a & b" with the c at depth 4,095 the wrong way.
        {"4,096 deep", nestedQuery(4096, "a & b", " c"), 1000, ESCR_QUERY_MALFORMED},
        {"ten thousand deep", nestedQuery(10000, "a b", ""), 1000, ESCR_QUERY_MALFORMED},
        {"a second nesting past the depth", "(a) " + nestedQuery(4096, "b", ""), 1000, ESCR_QUERY_MALFORMED},
        {"as many terms as allowed", terms(1000), 1000, ESCR_SUCCESS},
        {"one term more", terms(1001), 1000, ESCR_QUERY_MALFORMED},
        {"phrase words count", "a \"b c d\"", 3, ESCR_QUERY_MALFORMED},
        {"phrase words within the count", "a \"b c\"", 3, ESCR_SUCCESS},
        {"ten thousand terms by default", terms(10000), SearchQuery::kDefaultMaxTerms, ESCR_QUERY_MALFORMED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSearchTermList nodes;
        EXPECT_EQ(SearchQuery::ParseTerms(c.query, nodes, c.maxTerms), c.result);
        EXPECT_EQ(nodes.empty(), c.result != ESCR_SUCCESS);
    }
    // The deepest allowed nesting still groups as written.
    CSearchTermList nodes;
    ASSERT_EQ(SearchQuery::ParseTerms(nestedQuery(4095, "a & b", " c"), nodes), ESCR_SUCCESS);
    EXPECT_EQ(SearchQuery::FormatSearchTree(SearchQuery::BuildSearchTree(nodes)), "OR(AND(a,b),c)");
}
