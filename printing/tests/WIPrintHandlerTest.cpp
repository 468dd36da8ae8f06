/*
 * These tests drive the word-index print handler against an image printer at 300 dots per inch and
 * compare the lines it places with pixel positions worked out from font metrics. Most tests build
 * a word list by hand, set fields of the shared word-index setup, store them with save() and then
 * paginate, because pagination reads the stored setup back. Drawing works from the setup in
 * memory, and some tests use that difference on purpose. The fixture hands its own setups to
 * global pointers and resets these afterwards. A second fixture adds a preview window with toolbar
 * and status bar to see how the handler behaves when pages are turned or the layout is cancelled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "display/tests/TestTranscript.h"
#include "foundation/events/EventProducer.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/print/PrintTestDriver.h"
#include "printing/BrevantTXPrintHandler.h"
#include "printing/PrintEngine.h"
#include "printing/PrintSetups.h"
#include "printing/PrintUtil.h"
#include "printing/WIPrintHandler.h"
#include "printing/preview/NewPreviewUI.h"
#include "printing/preview/PreviewStatusBar.h"
#include "printing/preview/PreviewToolbar.h"
#include "printing/tests/PrintTestSupport.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/TxPS.h"
#include "printstyles/WordIndexPS.h"
#include "rtf/RtfReader.h"
#include "search/words/ConcordedWord.h"
#include "search/words/WordList.h"
#include "search/words/WordOffset.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/signature/SignatureProgress.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace print = plat::ui::print;
using printtest::printerSpec;
using Placed = CWIPrintHandler::SPlacedLine;

namespace {

// A word whose references are the given transcript places.
class Word : public CConcordedWord {
public:
    // The number of points becomes the count given to the base class, so it matches what
    // GetOccurrence can serve. The offsets are filled once here and not changed later, which keeps
    // the pointers handed out by GetOccurrence valid for the word's lifetime.
    Word(const char* text, const std::vector<CTranscriptPoint>& points)
        : CConcordedWord(text, static_cast<int>(points.size()), nullptr) {
        for (const CTranscriptPoint& p : points) m_offsets.emplace_back(p);
    }
    // An index below zero or past the last reference gives null, so a word built with no points
    // has no occurrence at all.
    CWordOffset* GetOccurrence(int index) override {
        return index >= 0 && index < static_cast<int>(m_offsets.size()) ? &m_offsets[index] : nullptr;
    }

private:
    std::vector<CWordOffset> m_offsets;
};

// A word list made entry by entry.
class List : public CWordList {
public:
    List() : CWordList(nullptr, 0, true) {}
    void heading(char c) { m_entries.push_back({WordListEntry::kHeading, c, nullptr}); }
    // The entry keeps a plain pointer to the word, while m_words owns it. Each word is allocated
    // on its own, so its address stays the same when m_words grows.
    void word(const char* text, const std::vector<CTranscriptPoint>& points) {
        m_words.push_back(std::make_unique<Word>(text, points));
        m_entries.push_back({WordListEntry::kWord, 0, m_words.back().get()});
    }

private:
    std::vector<std::unique_ptr<Word>> m_words;
};

// Each pair is a page and a line, so {12, 5} is cited as "12:5". The third part of every point is
// 0.
std::vector<CTranscriptPoint> refs(std::initializer_list<std::pair<int, int>> pageLines) {
    std::vector<CTranscriptPoint> out;
    for (const auto& [page, line] : pageLines) out.emplace_back(page, line, 0);
    return out;
}

// A progress that cancels at the first pump and remembers its caption.
class CancellingProgress : public ISignatureProgress {
public:
    // The captions live in the test and are held by reference, because the progress object itself
    // is handed over in a unique_ptr and can be gone when the test looks at them.
    explicit CancellingProgress(std::vector<std::string>& captions) : m_captions(captions) {}
    void Begin(const char* caption, int* cancelFlag) override {
        m_captions.push_back(caption);
        m_cancel = cancelFlag;
    }
    // The flag belongs to whoever called Begin. Setting it to 1 here imitates a user who cancels
    // as soon as messages are handled; without a flag nothing happens.
    void PumpMessages() override {
        if (m_cancel) *m_cancel = 1;
    }
    void Update(int, int) override {}
    void End() override {}

private:
    std::vector<std::string>& m_captions;
    int* m_cancel = nullptr;
};

// The application comes before the fixture's contexts.
struct WithApplication {
    WithApplication() { ui::ensureApplication(); }
};

// Base classes are constructed before members, so the WithApplication base has run
// ensureApplication() by the time dc and the other members are made. Turning it into a member
// further down would break that order.
class WIPrintHandlerTest : public ::testing::Test, private WithApplication {
protected:
    // The settings key is set before save(), so the stored setup lands under the test's own key.
    // The setup pointers refer to members of this fixture and must not outlive it.
    void SetUp() override {
        rtf::RegisterWithWindowLayer();
        SetKvoSettingsKey("SOFTWARE\\Tessaly\\Word Index Print Test");
        print::PrinterInfo p;
        p.name = "Image 300";
        p.device = printerSpec(300);
        printers.addImagePrinter(p);
        print::setDefaultPrinter(p.name);
        SetPrintTheme(nullptr);
        CurrentPrintSetups().fullSize = &full;
        CurrentPrintSetups().wordIndex = &wi;
        CurrentPrintSetups().cover = &cover;
        // The casts give the list one element type, since the two setups have different classes.
        // Margins count in thousandths of an inch: 1000 is one inch, or 300 pixels on this
        // printer.
        for (CBasePS* s : {static_cast<CBasePS*>(&wi), static_cast<CBasePS*>(&cover)})
            s->m_nTopMargin = s->m_nBottomMargin = s->m_nLeftMargin = s->m_nRightMargin = 1000;
        wi.m_nColumnCount = 1;
        wi.m_nInternalBorder = 0;
        wi.m_strWordIndexFont = "Times New Roman";
        wi.m_nWordIndexPitch = 12;
        wi.m_bWordIndexIncludeHits = false;
        wi.m_bWordIndexWordsSeparate = false;
        wi.m_nNoCoverPagePrint = 0;
        save();
        aux.m_strTxTitle = "Smith deposition";
        // The reduction is kept statically in the print engine, so one posted by an earlier test
        // is taken here and thrown away. Otherwise the relayout test could read a value that is
        // not its own.
        int pending = 0;
        CPrintEngine::TakePageRangeReduction(&pending);
    }
    // Factories, current setups and the theme are global state. They are reset here, while the
    // fixture's members still exist, so that the next test does not start with pointers into a
    // destroyed fixture.
    void TearDown() override {
        CWIPrintHandler::SetProgressFactory(nullptr);
        cui::CBrevantTXPrintHandler::SetWordIndexPartFactory(nullptr);
        sessions.CloseAllSessions();
        CurrentPrintSetups() = SPrintSetups{};
        SetPrintTheme(nullptr);
        CThemeManager::DestroyThemeMgr(false);
        SetKvoSettingsKey("");
    }

    // The setup as a page-setup sheet leaves it: stored, so that pagination reads it back.
    void save() { wi.Save(); }

    // Paginates and draws every page on the printer's context; the lines drawn, the words
    // marked "#", the headings "=".
    std::vector<Placed> layout(CWIPrintHandler& handler) {
        std::vector<Placed> lines;
        handler.SetLineRecorder(&lines);
        const int pages = handler.Paginate(nullptr, dc);
        for (int page = 0; page < pages; ++page)
            EXPECT_TRUE(handler.OnDrawPage(dc, dc, page, 2.0f, false, 1));
        handler.SetLineRecorder(nullptr);
        return lines;
    }
    // With the default page of -1 the texts of all pages are returned; otherwise only those of
    // that zero-based page.
    static std::vector<std::string> texts(const std::vector<Placed>& lines, int page = -1) {
        std::vector<std::string> out;
        for (const Placed& l : lines)
            if (page < 0 || l.page == page) out.push_back(l.text);
        return out;
    }
    // Measures with the same font pair call and size as the body text, 12 points at factor 2.0.
    // The previous font is selected again because the tests go on using the same context.
    int heightOf(bool bold) {
        gfx::FontSpec printerFont, outFont;
        CPrintUtil::CreateFontPair(dc, dc, 12.0f, 2.0f, bold, 0, "Times New Roman", printerFont, outFont);
        const gfx::FontSpec previous = dc.selectFont(printerFont);
        const int height = dc.textMetrics().height;
        dc.selectFont(previous);
        return height;
    }
    // Adds up single character widths, which is how the expected positions are built. The loop
    // variable is unsigned so that a character above 127 indexes the 256 widths instead of going
    // negative.
    int widthOf(const std::string& text, bool bold) {
        gfx::FontSpec printerFont, outFont;
        CPrintUtil::CreateFontPair(dc, dc, 12.0f, 2.0f, bold, 0, "Times New Roman", printerFont, outFont);
        const gfx::FontSpec previous = dc.selectFont(printerFont);
        const std::vector<int> widths = dc.charWidths(0, 255);
        dc.selectFont(previous);
        int w = 0;
        for (unsigned char c : text) w += widths[c];
        return w;
    }

    print::PrintTestDriver printers;
    ui::TestDriver driver;
    // An information context at 300 dots per inch: the fractions in the tests, such as 300 / 32 =
    // 9, are pixels at this resolution, rounded down by integer division.
    gfx::DC dc = gfx::DC::information(printerSpec(300));
    CTXSessionMgr sessions;
    CTXAuxData aux;
    // Declared before the three setups because their constructors take it, and members are
    // constructed in the order of declaration.
    CHdrFtr hdrFtr{"", "", ""};
    CTxPS full{hdrFtr, "", "", "", false};
    CWordIndexPS wi{hdrFtr, "", "", ""};
    CTxPS cover{hdrFtr, "", "", "", false};
};

// Two references on page 12 merge, so {12,5}, {12,7}, {13,2} print as "12:5,7 13:2". The word "ay"
// has no references and leaves no trace in the recorded lines.
TEST_F(WIPrintHandlerTest, ReferencesOfOnePageShareALineAndWordsWithoutHitsAreLeftOut) {
    List list;
    list.heading('A');
    list.word("ax", refs({{12, 5}, {12, 7}, {13, 2}}));
    list.word("ay", {});
    list.word("az", refs({{4, 1}}));

    cui::CPubWIPrintHandler wide(nullptr, &list, false, nullptr);
    const std::vector<Placed> lines = layout(wide);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"=A", "#ax", "12:5,7 13:2", "#az", "4:1"}));
    // The references follow the word on its line, 1/32 inch after it.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2].x, wide.GetColumnLeft() + widthOf("ax", true) + 300 / 32);

    // A column just too narrow for the second page's reference after the first's.
    const int needed = widthOf("ax", true) + 300 / 32 + widthOf("12:5,7 13:2", false);
    for (int columns = 2; columns < 40; ++columns) {
        wi.m_nColumnCount = columns;
        save();
        cui::CPubWIPrintHandler probe(nullptr, &list, false, nullptr);
        probe.Paginate(nullptr, dc);
        if (probe.GetTextWidth() >= needed) continue;
        // Columns only get narrower from here, so the search ends. It then reaches the failure
        // below the loop, which keeps the test from passing without having checked a narrow
        // column.
        if (probe.GetTextWidth() < widthOf("ax", true) + 300 / 32 + widthOf("12:5,7", false)) break;
        const std::vector<Placed> narrow = layout(probe);
        EXPECT_EQ(texts(narrow), (std::vector<std::string>{"=A", "#ax", "12:5,7", "13:2", "#az", "4:1"}))
            << columns << " columns";
        ASSERT_GE(narrow.size(), 4u);
        // 300 / 8 is 37 pixels from the column's left edge, whatever the width of the word above.
        EXPECT_EQ(narrow[3].x, probe.GetColumnLeft() + 300 / 8) << "later lines are indented 1/8 inch";
        return;
    }
    ADD_FAILURE() << "no column count gives a narrow column";
}

// Every word takes the same room, so raising their number from 20 to 89 pushes heading B step by
// step down the column and over its end. Both outcomes, staying and moving, are met on the way.
TEST_F(WIPrintHandlerTest, AHeadingWithoutRoomBelowItMovesToTheNextColumn) {
    wi.m_nColumnCount = 2;
    save();
    const int h = 300;
    int moved = 0;
    for (int words = 20; words < 90; ++words) {
        List list;
        list.heading('A');
        for (int i = 0; i < words; ++i) list.word("able", refs({{i + 1, 1}}));
        list.heading('B');
        list.word("bee", refs({{1, 2}}));
        cui::CPubWIPrintHandler handler(nullptr, &list, false, nullptr);
        const std::vector<Placed> lines = layout(handler);
        const Placed* b = nullptr;
        const Placed* before = nullptr;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text == "=B") {
                b = &lines[i];
                // The line before exists for certain, because heading A and at least 20 words come
                // first. Its column and page show whether B stayed with its predecessors.
                before = &lines[i - 1];
            }
        ASSERT_NE(b, nullptr);
        const int top = handler.GetColumnTop();
        // Under the heading's first rule there is always room for its letter, its second rule
        // and a line of references.
        EXPECT_LE(b->y - top + heightOf(true) + h / 32, handler.GetColumnHeight()) << words;
        if (b->column != before->column || b->page != before->page) {
            // 300 / 64 is 4 pixels, the distance from the column top to the letter of a heading
            // that starts a column.
            EXPECT_EQ(b->y, top + h / 64) << "a moved heading starts its column";
            ++moved;
        }
    }
    // Proves that the sweep really met a moved heading; without it the check inside the branch
    // might never have run.
    EXPECT_GT(moved, 0);
}

// Each of the 1500 references lies on a page of its own, so none are merged and the one at
// zero-based position n prints as "n+1:1". That makes it possible to tell from the text where the
// second page resumes.
TEST_F(WIPrintHandlerTest, AnEntryOverAPageBreakContinuesIndentedWithoutTheWord) {
    List list;
    list.heading('L');
    std::vector<CTranscriptPoint> many;
    for (int page = 1; page <= 1500; ++page) many.emplace_back(page, 1, 0);
    list.word("long", many);
    cui::CPubWIPrintHandler handler(nullptr, &list, false, nullptr);
    const std::vector<Placed> lines = layout(handler);
    ASSERT_GE(handler.GetPageCount(), 2);
    // An entry of the page table names where a page begins: the list item and the reference within
    // it. Item 0 is the heading and item 1 the word, so the second page starts inside the word
    // with a position above zero.
    const auto [item, position] = handler.GetPageTable()[1];
    EXPECT_EQ(item, 1);
    EXPECT_GT(position, 0);
    const std::vector<std::string> second = texts(lines, 1);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(std::count(second.begin(), second.end(), "#long"), 0) << "the word is not repeated";
    // Only the text up to the first space is compared, which is the first reference of the line.
    // With a position of 700, for example, it must read "701:1".
    EXPECT_EQ(second[0].substr(0, second[0].find(' ')), std::to_string(position + 1) + ":1");
    for (const Placed& l : lines)
        if (l.page == 1) {
            EXPECT_EQ(l.x, handler.GetColumnLeft() + 300 / 8);
            EXPECT_LT(l.y, handler.GetColumnTop() + 300 / 16) << "at the top of the page";
            break;
        }
    // Every reference is printed once across the pages.
    int cited = 0;
    // Each reference contributes one colon because no two share a page. Lines marked as word or
    // heading are passed over, so the sum shows that the break neither loses nor repeats a
    // reference.
    for (const Placed& l : lines)
        if (l.text[0] != '#' && l.text[0] != '=')
            cited += static_cast<int>(std::count(l.text.begin(), l.text.end(), ':'));
    EXPECT_EQ(cited, 1500);
}

// The two options are tried in all four combinations. Including hits adds the number of
// references, here "(3)", to the word; separating puts the references on the next line at the
// column's left edge.
TEST_F(WIPrintHandlerTest, HitsInTheWordAndWordsOnTheirOwnLine) {
    const struct {
        bool hits, separate;
        const char* word;
    } cases[] = {
        {false, false, "#ax"}, {true, false, "#ax (3)"}, {false, true, "#ax"}, {true, true, "#ax (3)"}};
    List list;
    list.word("ax", refs({{12, 5}, {12, 7}, {13, 2}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word + std::string(c.separate ? " separate" : ""));
        wi.m_bWordIndexIncludeHits = c.hits;
        wi.m_bWordIndexWordsSeparate = c.separate;
        save();
        cui::CPubWIPrintHandler handler(nullptr, &list, false, nullptr);
        const std::vector<Placed> lines = layout(handler);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].text, c.word);
        EXPECT_EQ(lines[1].text, "12:5,7 13:2");
        if (c.separate) {
            EXPECT_EQ(lines[1].x, handler.GetColumnLeft());
            // 20 pixels tell the two cases apart: a 12-point line is about 50 pixels high at 300
            // dots per inch, while bold and regular text on one line differ by far less.
            EXPECT_GT(lines[1].y, lines[0].y + 20);
        } else {
            // Adding 1 skips the "#" mark, which the recorder puts in front and which takes no
            // width on the page. The hit count does take width, so it is measured along with the
            // word.
            EXPECT_EQ(lines[1].x, handler.GetColumnLeft() + widthOf(c.word + 1, true) + 300 / 32);
            EXPECT_LT(lines[1].y - lines[0].y, 20) << "on the word's line";
        }
    }
}

// Kind 3 depends on the resolution: 6 * 300 / 144 is 12 pixels after rounding down. The other
// kinds are expected at fixed pixel counts.
TEST_F(WIPrintHandlerTest, TheInternalBorderKindGivesTheGutter) {
    List list;
    list.word("ax", refs({{1, 1}}));
    const struct { int kind, gutter; } cases[] = {{0, 0}, {1, 2}, {3, 6 * 300 / 144}, {4, 4}};
    wi.m_nColumnCount = 3;
    for (const auto& c : cases) {
        wi.m_nInternalBorder = c.kind;
        save();
        cui::CPubWIPrintHandler handler(nullptr, &list, false, nullptr);
        handler.Paginate(nullptr, dc);
        EXPECT_EQ(handler.GetGutter(), c.gutter) << c.kind;
        const gfx::Rect& body = handler.GetBodyRect();
        // Three columns have two gutters between them. If the body were 1950 pixels wide and the
        // gutter 12, a column would be (1950 - 24) / 3 = 642, the step 654, and the text 642 - 2 *
        // 18 = 606.
        const int o = (body.right - c.gutter * 2 - body.left) / 3;
        EXPECT_EQ(handler.GetColumnStep(), c.gutter + o);
        EXPECT_EQ(handler.GetTextWidth(), o - 2 * (300 / 16));
        EXPECT_EQ(handler.GetColumnLeft(), body.left + 300 / 16);
        EXPECT_EQ(handler.GetColumnTop(), body.top + static_cast<int>(2.5 * (300 / 16)));
    }
}

// Runs the same list once with a cover and once without. With a cover, number 1 is index 0 but
// number 2 is index 2; without one, number n is simply index n - 1.
TEST_F(WIPrintHandlerTest, CoverPageAndNoCoverPagePrint) {
    aux.m_coverPageRTF.Set("{\\rtf1 Cover page of the word index}");
    const std::string path = WriteTestTranscriptPages("wi.ptx", TestPages(2, 25), aux, 1);
    ASSERT_FALSE(path.empty());
    CTXFile* file = sessions.OpenSession(path.c_str(), "");
    ASSERT_NE(file, nullptr);
    List list;
    for (int i = 0; i < 400; ++i) list.word("w", refs({{i + 1, 1}, {i + 2, 3}}));

    // The two setups start with different values, so that the 1 found in the cover setup after
    // pagination can only have been copied from the word-index setup.
    wi.m_nBlankDuplexAfterCover = 1;
    cover.m_nBlankDuplexAfterCover = 0;
    save();
    cui::CPubWIPrintHandler withCover(file, &list, false, nullptr);
    EXPECT_EQ(withCover.GetFileDescriptor(), "Smith deposition - Word Index");
    const int total = withCover.Paginate(nullptr, nullptr, dc, false);
    EXPECT_EQ(cover.m_nBlankDuplexAfterCover, 1) << "copied into the cover setup";
    EXPECT_EQ(withCover.GetCoverPageCount(), 1);
    EXPECT_EQ(total, 1 + withCover.GetPageCount());
    EXPECT_EQ(withCover.PageNumberToIndex(1, true), 0);
    EXPECT_EQ(withCover.PageNumberToIndex(2, true), 2);

    wi.m_nNoCoverPagePrint = 1;
    save();
    cui::CPubWIPrintHandler noCover(file, &list, false, nullptr);
    const int indexOnly = noCover.Paginate(nullptr, nullptr, dc, false);
    EXPECT_EQ(indexOnly, noCover.GetPageCount());
    EXPECT_EQ(noCover.GetCoverPageCount(), 0);
    for (int n : {1, 2, 3}) EXPECT_EQ(noCover.PageNumberToIndex(n, true), n - 1);

    cui::CPubWIPrintHandler noFile(nullptr, &list, false, nullptr);
    EXPECT_EQ(noFile.GetFileDescriptor(), "Transcript - Word Index");
}

// Two columns become one and then two again. Only the second change lowers the page count, and the
// amount posted is positive: going from 8 pages to 4 would post 4.
TEST_F(WIPrintHandlerTest, ARelayoutThatGrowsPostsNothingOneThatShrinksPostsTheDifference) {
    List list;
    for (int i = 0; i < 600; ++i) list.word("w", refs({{i + 1, 1}}));
    wi.m_nColumnCount = 2;
    save();
    cui::CPubWIPrintHandler handler(nullptr, &list, false, nullptr);
    const int two = handler.Paginate(nullptr, dc);
    ASSERT_GE(two, 2);

    int pages = 0;

    // One column in memory only (a drawing does not read the stored setup), drawn on another
    // printer context: laid out again, more pages.
    gfx::DC other = gfx::DC::information(printerSpec(300));
    // Deliberately not saved. Calling Paginate here would read the stored two columns back, so the
    // change is brought in through OnDrawPage instead.
    wi.m_nColumnCount = 1;
    ASSERT_TRUE(handler.OnDrawPage(other, other, 0, 2.0f, false, 1));
    const int one = handler.GetPageCount();
    EXPECT_GT(one, two);
    EXPECT_FALSE(CPrintEngine::TakePageRangeReduction(&pages)) << "no reduction flag without a reduction";

    wi.m_nColumnCount = 2;
    ASSERT_TRUE(handler.OnDrawPage(dc, dc, 0, 2.0f, false, 1));
    EXPECT_EQ(handler.GetPageCount(), two);
    EXPECT_TRUE(CPrintEngine::TakePageRangeReduction(&pages));
    EXPECT_EQ(pages, one - two);
}

// Fires the word-index setup's change, as the page-setup sheet does.
class SetupSheet : public CEventProducer {
public:
    const char* GetRegistryName() override { return "SetupSheet"; }
};

// A second Paginate on the same context reuses the layout, so the count stays at 1. The fired
// change only marks the handler as needing a prepass; the new layout is made by the next Paginate.
TEST_F(WIPrintHandlerTest, AChangedWordIndexSetupLaysTheIndexOutAgain) {
    List list;
    list.word("ax", refs({{1, 1}}));
    cui::CPubWIPrintHandler handler(nullptr, &list, false, nullptr);
    handler.Paginate(nullptr, dc);
    handler.Paginate(nullptr, dc);
    EXPECT_EQ(handler.GetLayoutCount(), 1);
    SetupSheet sheet;
    sheet.RegisterProducer(14300, 13);
    sheet.Fire(14300, 13);
    EXPECT_TRUE(handler.NeedsPrepass());
    handler.Paginate(nullptr, dc);
    EXPECT_EQ(handler.GetLayoutCount(), 2);
    sheet.Fire(14300, 12);
    handler.Paginate(nullptr, dc);
    EXPECT_EQ(handler.GetLayoutCount(), 2) << "other codes are not heard";
}

TEST_F(WIPrintHandlerTest, ColumnSeparatorsAreDrawnWithTheBodyBorder) {
    List list;
    for (int i = 0; i < 200; ++i) list.word("w", refs({{i + 1, 1}}));
    wi.m_nColumnCount = 3;
    wi.m_nInternalBorder = 3;
    for (int border : {0, 1}) {
        wi.m_nBorderBody = border;
        save();
        // 850 by 1100 pixels at 100 dots per inch is a page of 8.5 by 11 inches. Drawing goes into
        // a real image here because separators are not text lines and have to be found as pixels.
        gfx::Image page(850, 1100);
        page.setResolution(100, 100);
        page.fill(printtest::kWhite);
        gfx::DC printer(page);
        cui::CPubWIPrintHandler handler(nullptr, &list, false, nullptr);
        ASSERT_GE(handler.Paginate(nullptr, printer), 1);
        ASSERT_TRUE(handler.OnDrawPage(printer, printer, 0, 2.0f, false, 1));
        const int g = 100 / 16;
        const int y = handler.GetColumnTop() + handler.GetColumnHeight() / 2;
        for (int k = 0; k < 2; ++k) {
            // Text is inset by g on both sides, so column left plus text width plus g is the
            // column's right edge. The pixel one further right lies in the gutter, and half the
            // column height keeps clear of both ends.
            const int x = handler.GetColumnLeft() + k * handler.GetColumnStep() + handler.GetTextWidth() + g;
            EXPECT_EQ(page.pixel(x + 1, y) & 0xFFFFFF, border ? gfx::rgb(0, 0, 0) : printtest::kWhite)
                << "border " << border << " separator " << k;
        }
    }
}

// The word-index setup still asks for a cover and the file has one, so the cover count of 0 comes
// from being embedded. Registering the part has to come before the transcript handler is
// constructed.
TEST_F(WIPrintHandlerTest, EmbeddedInATranscriptPrintItHasNoCoverAndNumbersOnFromTheTranscript) {
    aux.m_coverPageRTF.Set("{\\rtf1 Cover page}");
    const std::string path = WriteTestTranscriptPages("emb.ptx", TestPages(5, 25), aux, 56);
    CTXFile* file = sessions.OpenSession(path.c_str(), "");
    ASSERT_NE(file, nullptr);
    List list;
    for (int i = 0; i < 300; ++i) list.word("w", refs({{i + 1, 1}}));
    cui::CPubWIPrintHandler::RegisterAsWordIndexPart();
    full.m_nAppendWordIndex = 1;
    // The transcript has 5 pages numbered from 56, so its last is 60 and the index goes on at 61.
    full.m_nStartFullSized = full.m_nEndFullSized = -1;
    full.m_nTopMargin = full.m_nBottomMargin = full.m_nLeftMargin = full.m_nRightMargin = 1000;
    cui::CBrevantTXPrintHandler transcript(file, &aux, 1, &full, false, &list);
    auto* part = dynamic_cast<cui::CPubWIPrintHandler*>(transcript.GetWordIndexPart());
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->IsEmbedded());
    const int total = transcript.Paginate(nullptr, nullptr, dc, false);
    EXPECT_EQ(part->GetCoverPageCount(), 0);
    ASSERT_GE(part->GetPageCount(), 2);
    EXPECT_EQ(total, transcript.GetTranscriptPartPages() + part->GetPageCount());
    // Pages 56-60, then the index from 61; 61 in the Print dialog is its first page.
    EXPECT_EQ(transcript.GetLastPageNumber(total), 60 + part->GetPageCount());
    EXPECT_EQ(transcript.PageNumberToIndex(61, true), transcript.GetTranscriptPartPages());
}

TEST_F(WIPrintHandlerTest, TheTranscriptsWatermarkGoesOnTheListedPagesInLightGrey) {
    aux.m_wFlagWord |= CTXAuxData::kFlagCustomWatermark;
    aux.m_strAuxText3 = "COPY";
    aux.m_strAuxText4 = "2";
    const std::string path = WriteTestTranscriptPages("wm.ptx", TestPages(2, 25), aux, 1);
    CTXFile* file = sessions.OpenSession(path.c_str(), "");
    ASSERT_NE(file, nullptr);
    List list;
    for (int i = 0; i < 200; ++i) list.word("w", refs({{i + 1, 1}}));
    wi.m_nNoCoverPagePrint = 1;
    save();
    cui::CPubWIPrintHandler handler(file, &list, false, nullptr);
    ASSERT_NE(handler.GetAuxData(), nullptr);
    EXPECT_EQ(handler.GetAuxData()->GetWatermarkText(), "COPY");
    EXPECT_EQ(handler.GetAuxData()->GetWatermarkPageText(), "2");
    gfx::Image probe(850, 1100);
    probe.setResolution(100, 100);
    gfx::DC layoutDC(probe);
    ASSERT_GE(handler.Paginate(nullptr, layoutDC), 2);
    // The light grey pixels of each page with the page list naming page 2, then page 3.
    int grey[2][2] = {};
    for (int list : {0, 1}) {
        // Changed after pagination: the list is consulted when a page is drawn, so the same
        // handler can be drawn with both lists.
        handler.GetAuxData()->m_strAuxText4 = list == 0 ? "2" : "3";
        for (int index : {0, 1}) {
            gfx::Image page(850, 1100);
            page.setResolution(100, 100);
            page.fill(printtest::kWhite);
            gfx::DC printer(page);
            ASSERT_TRUE(handler.OnDrawPage(printer, printer, index, 2.0f, false, 1));
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    grey[list][index] += (page.pixel(x, y) & 0xFFFFFF) == gfx::rgb(192, 192, 192);
        }
    }
    // The margin of 500 pixels asks for a real piece of lettering and not a few stray grey dots.
    EXPECT_GT(grey[0][1], grey[1][1] + 500) << "page 2 carries the watermark when listed";
    EXPECT_EQ(grey[0][0], grey[1][0]) << "page 1 never";
}

// On a back page left and right margins change places, so the text moves by (1000 - 1500) * 300 /
// 1000 = -150 pixels. The setup is shared, so its margins must read as before once the page is
// drawn.
TEST_F(WIPrintHandlerTest, ABackPageMirrorsTheMarginsAndPutsThemBack) {
    List list;
    list.word("ax", refs({{12, 5}}));
    wi.m_nLeftMargin = 1500;
    wi.m_nRightMargin = 1000;
    save();
    cui::CPubWIPrintHandler handler(nullptr, &list, false, nullptr);
    std::vector<Placed> front, back;
    ASSERT_EQ(handler.Paginate(nullptr, dc), 1);
    handler.SetLineRecorder(&front);
    ASSERT_TRUE(handler.OnDrawPage(dc, dc, 0, 2.0f, false, 1));
    handler.SetLineRecorder(&back);
    ASSERT_TRUE(handler.OnDrawPage(dc, dc, 0, 2.0f, true, 1));
    ASSERT_EQ(front.size(), 2u);
    ASSERT_EQ(back.size(), 2u);
    for (int i : {0, 1}) EXPECT_EQ(back[i].x - front[i].x, (1000 - 1500) * 300 / 1000);
    EXPECT_EQ(wi.m_nLeftMargin, 1500);
    EXPECT_EQ(wi.m_nRightMargin, 1000);
}

// The preview window over a word-index handler.
class WIPreviewTest : public WIPrintHandlerTest {
protected:
    void SetUp() override {
        WIPrintHandlerTest::SetUp();
        ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, {30, 30, 630, 530}, "Print Preview"));
        host.show();
        ASSERT_TRUE(toolbar.CreateBar(&host));
        toolbar.moveWindow({0, 0, 600, 26});
        ASSERT_TRUE(status.Create(&host));
    }

    // Declared first and so destroyed last: the toolbar and status bar were created on this window
    // and go before it.
    ui::Window host;
    CPreviewToolbarVX toolbar;
    CPreviewStatusBar status;
};

TEST_F(WIPreviewTest, CancellingTheFirstLayoutLeavesNothingToPreview) {
    List list;
    for (int i = 0; i < 50; ++i) list.word("w", refs({{i + 1, 1}}));
    std::vector<std::string> captions;
    CWIPrintHandler::SetProgressFactory(
        [&](ui::Window*) { return std::make_unique<CancellingProgress>(captions); });
    // The third argument is true here, unlike in the other tests, and lets the progress appear.
    // Its first pump sets the cancel flag, pagination gives up, and ShowPreview returns 0 after
    // the message.
    cui::CPubWIPrintHandler handler(nullptr, &list, true, nullptr);
    CNewPreviewUI preview(&toolbar, &status, &host);
    preview.SetOwner(&host, [] {});
    EXPECT_EQ(preview.ShowPreview({0, 26, 600, 470}, &handler, 0, nullptr), 0);
    EXPECT_EQ(captions, std::vector<std::string>{"Preparing word index page layout..."})
        << "the progress shows on the first pagination only";
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "Nothing to preview.");
}

TEST_F(WIPreviewTest, PageTurnsDoNotLayTheIndexOutAgain) {
    List list;
    for (int i = 0; i < 2500; ++i) list.word("w", refs({{i + 1, 1}}));
    cui::CPubWIPrintHandler handler(nullptr, &list, false, nullptr);
    CNewPreviewUI preview(&toolbar, &status, &host);
    ASSERT_EQ(preview.ShowPreview({0, 26, 600, 470}, &handler, 0, nullptr), 1);
    ASSERT_GE(preview.GetPageCount(), 11);
    const int layouts = handler.GetLayoutCount();
    EXPECT_GE(layouts, 1);
    for (int turn = 0; turn < 10; ++turn) {
        // Command 55 goes one page forward, so ten turns from page 0 end on page 10 and need at
        // least 11 pages. The immediate repaint makes each page really draw, which is when a
        // needless layout would show up.
        preview.OnPreviewCommand(55);
        preview.GetCanvas()->repaintNow();
    }
    EXPECT_EQ(preview.GetCurrentPage(), 10);
    EXPECT_EQ(handler.GetLayoutCount(), layouts);
}

}  // namespace
