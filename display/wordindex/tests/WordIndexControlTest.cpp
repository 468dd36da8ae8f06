/*
 * Exercises the word-index control, its preview tips, the search box and the window that stacks
 * them. The fixture supplies a host window, a control over a sample item and a fake request that
 * logs the calls it receives as strings, so tests compare whole call sequences. Pointer and key
 * input goes through an input driver, and painting is checked by grabbing a window and looking at
 * its pixels. Previews are tested in two ways: through hovering and the rest timer, or by calling
 * DrawPreview directly for document kinds whose reference is made by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "controllers/core/DisplayOptions.h"
#include "devkit/VXException.h"
#include "display/wordindex/PubWordIndexWnd.h"
#include "display/wordindex/TooltipWordIndexControl.h"
#include "display/wordindex/WISearchComboBox.h"
#include "display/wordindex/tests/WordIndexFixture.h"
#include "foundation/events/EventConsumer.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/text/CharClass.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/window/InputDriver.h"
#include "shell/kit/controls/HistoryComboBox.h"
#include "shell/kit/frame/WindowHelpers.h"

namespace fs = std::filesystem;
namespace gfx = plat::gfx;
namespace ui = plat::ui;
using wordindextest::ControlFixture;
using wordindextest::FakeDocument;

namespace {

using ControlTest = ControlFixture<>;
using TipTest = ControlFixture<CTooltipWordIndexControl>;

// The overridden docType() makes the fixture set its control up for an image document.
class ImageTipTest : public ControlFixture<CTooltipWordIndexControl> {
protected:
    NDocumentsTbl::EDocType docType() const override { return NDocumentsTbl::eOcrImage; }
};

// Builds a search row by hand. The braces zero the fields that are not set here, so a test depends
// just on the three values it passes.
SWordWheelRowEx row(std::uint32_t point, std::uint32_t second, std::uint16_t page) {
    SWordWheelRowEx r{};
    r.wordId = 1;
    r.point = point;
    r.secondPoint = second;
    r.page = page;
    return r;
}

// Collects the content id of each click event. The subscription is made in the constructor, so the
// listener has to exist before the click.
class ClickListener : public CEventConsumer {
public:
    ClickListener() {
        Subscribe(CSimpleWordIndexControlEvent::kCategory, CSimpleWordIndexControlEvent::kCode);
    }
    const char* GetRegistryName() override { return "ClickListener"; }
    void OnEvent(CKvoEvent* event) override {
        auto* click = dynamic_cast<CSimpleWordIndexControlEvent*>(event);
        // A fatal assertion returns from OnEvent, so an event of another type is reported and not
        // dereferenced.
        ASSERT_NE(click, nullptr);
        ids.push_back(click->m_contentId.m_strId);
    }
    std::vector<std::string> ids;
};

// Takes the control's place behind the search box and records the words it is asked to go to, in
// order.
class Driver : public IWordDriverMessageInterface {
public:
    void GoToWord(const std::string& text) override { words.push_back(text); }
    std::vector<std::string> words;
};

// Returns the shared options object by reference, so an assignment in a test reaches the options
// without going through the control.
CWordIndexDisplayOptions& previewOptions() {
    return *RqxGetOptionsController()->GetWordIndexDisplayOptions();
}

}  // namespace

// Page 0 gives kind 1 even when the second value holds a reserved code, as the second case shows.
// With a page, the high half decides: 0xFFFF, 0xFFFE and 0xFFFD give 3, 4 and 5, and 0xFFFE0012
// shows that the low half may be set. Other values give 2, including 0xFFFC0000 just below the
// reserved ones.
TEST(WordIndexControl, HitKindsComeFromPageAndReservedCode) {
    const struct {
        std::uint32_t second;
        std::uint16_t page;
        int kind;
    } cases[] = {{0x00010203, 0, 1}, {0xFFFF0000, 0, 1}, {0xFFFF0000, 3, 3}, {0xFFFE0012, 3, 4},
                 {0xFFFD0000, 9, 5}, {0x00400030, 3, 2}, {0xFFFC0000, 2, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(CSimpleWordIndexControl::ClassifySearchHit(row(0, c.second, c.page)), c.kind)
            << std::hex << c.second;
}

// The last argument of DisplayReference decides whether earlier hits are cleared: the call for
// "quay" passes false, and no second ClearHits appears. The log is emptied between the stages
// because each comparison covers the whole of it.
TEST_F(ControlTest, DisplayReferenceAsksTheWindowByKind) {
    control->DisplayReference(
        row(CTranscriptPoint(4, 7, 2).GetValue(), CTranscriptPoint(5, 8, 0).GetValue(), 0), "harbor", true);
    control->DisplayReference(row(CTranscriptPoint(6, 1, 0).GetValue(), 0, 0), "quay", false);
    EXPECT_EQ(request.calls,
              (std::vector<std::string>{
                  "ClearHits", "AddHitPoints 1 harbor",
                  "DisplayHit 1 " + std::to_string(CTranscriptPoint(4, 7, 2).GetValue()) + " 0 0 0 0",
                  "AddHitPoints 2 quay",
                  "DisplayHit 1 " + std::to_string(CTranscriptPoint(6, 1, 0).GetValue()) + " 0 0 0 0"}));

    request.calls.clear();
    // A rectangle on page 3: left 0x30, top 0x40, right 0x90, bottom 0xA0.
    control->DisplayReference(row(0x00400030, 0x00A00090, 3), "crate", true);
    // Each value packs two coordinates, the vertical one in the high half: 0x00400030 is top 64
    // and left 48. The image call lists left, top, right, bottom, while DisplayHit lists top,
    // bottom, left, right.
    EXPECT_EQ(request.calls, (std::vector<std::string>{"ClearHits", "Image 48 64 144 160 3 crate",
                                                       "DisplayHit 2 64 160 48 144 3"}));

    request.calls.clear();
    // Without a document to read from, the hit has no text and its range is empty, 1234 to 1234.
    // The word passed in is not used as a substitute.
    control->DisplayReference(row(1234, 0xFFFF0000, 2), "hit", true);
    EXPECT_EQ(request.calls,
              (std::vector<std::string>{"ClearHits", "Text 1234 ", "DisplayHit 3 1234 1234 0 0 2"}));
    FakeDocument document;
    control->SetDocumentContentRequest(&document);
    request.calls.clear();
    // With a document the text comes from there, "Hit" and not the "hit" passed in, and its three
    // characters extend the range to 1237.
    control->DisplayReference(row(1234, 0xFFFD0000, 2), "hit", true);
    EXPECT_EQ(request.calls,
              (std::vector<std::string>{"ClearHits", "Text 1234 Hit", "DisplayHit 5 1234 1237 0 0 2"}));
}

TEST_F(ControlTest, ClickingAReferenceShowsItTellsTheSearchBoxAndFires) {
    ClickListener listener;
    CWISearchComboBox box(request.id.m_strId);
    ASSERT_TRUE(box.Create(&host, gfx::Rect{0, 0, 300, 20}, control.get()));
    control.reset();
    control = std::make_unique<CSimpleWordIndexControl>();
    ASSERT_TRUE(control->Initialize(&request, &box, request.id, "", &host, gfx::Rect{0, 30, 300, 400},
                                    NDocumentsTbl::eTranscript));
    control->Show(true);
    control->Update(true);
    control->repaintNow();

    const gfx::Point on = referencePoint();
    ASSERT_GE(on.y, 0);
    ui::InputDriver input;
    // The right button goes first, while the log is still empty, so that anything it activated
    // would show.
    input.press(*control, on, ui::MouseButton::Right);
    input.release(*control, on, ui::MouseButton::Right);
    EXPECT_TRUE(request.calls.empty());  // the right button activates nothing
    input.click(*control, on);
    // Fatal, because the checks below index the first three calls.
    ASSERT_GE(request.calls.size(), 3u);
    EXPECT_EQ(request.calls[0], "ClearHits");
    // Searching backwards from position 0 is a prefix test; the rest of the call depends on which
    // reference was hit.
    EXPECT_EQ(request.calls[2].rfind("DisplayHit 1 ", 0), 0u);
    const std::string word = control->GetSelectedWord()->GetText();
    EXPECT_EQ(request.calls[1], "AddHitPoints 1 " + word);
    EXPECT_EQ(listener.ids, (std::vector<std::string>{"tx-1"}));
    EXPECT_EQ(box.GetHistoryCombo()->Combo().text(), word);
    // The word is not just written into the edit field but also added to the history list.
    EXPECT_GE(box.GetHistoryCombo()->Combo().findStringExact(word), 0);
}

// Typing in lower case reaches the word and the collected text is upper case, so the letters' case
// does not matter to the search.
TEST_F(ControlTest, TypeAheadGoesToTheTypedWordAndKeepsAtMost32Characters) {
    // Records message boxes for as long as it lives, so it is made before the first key and counts
    // those of both controls.
    ui::TestDriver boxes;
    const int target = wordEntry(9);
    const std::string text = wordText(target);
    ui::InputDriver input;
    for (char c : plat::text::toLower(text)) input.typeText(*control, std::string(1, c));
    EXPECT_EQ(control->GetFirstVisible(), target);
    EXPECT_EQ(control->GetTypeAhead(), plat::text::toUpper(text));

    // Backspace with nothing typed leaves the list where it is.
    CSimpleWordIndexControl fresh;
    ASSERT_TRUE(fresh.Initialize(&request, nullptr, request.id, "", &host, gfx::Rect{0, 0, 100, 100},
                                 NDocumentsTbl::eTranscript));
    fresh.Update(true);
    // Moves away from the top first; otherwise a backspace that wrongly went to the start could
    // not be told from one that did nothing.
    fresh.ScrollBy(100);
    const int first = fresh.GetFirstVisible();
    fresh.OnChar('\b');
    EXPECT_EQ(fresh.GetFirstVisible(), first);
    EXPECT_EQ(fresh.GetTypeAhead(), "");

    // Eight of the 40 characters are beyond the limit and are dropped. The backspace then takes
    // one of the 32 kept, not one of the dropped ones.
    for (int i = 0; i < 40; ++i) fresh.OnChar('z');
    EXPECT_EQ(fresh.GetTypeAhead(), std::string(32, 'Z'));
    fresh.OnChar('\b');
    EXPECT_EQ(fresh.GetTypeAhead(), std::string(31, 'Z'));
    // What is left is no word of the index: the exclusion message tells why.
    EXPECT_EQ(boxes.messageBoxes().size(), 1u);
}

TEST_F(ControlTest, GoToWordMovesToTheWordAndAnEmptyTextToTheTop) {
    const int target = wordEntry(9);
    control->GoToWord(wordText(target));
    EXPECT_EQ(control->GetFirstVisible(), target);
    // Leaves the list partway into an entry, so the empty text has to reset the pixel offset as
    // well as the entry and the scroll bar.
    control->ScrollBy(5);
    control->GoToWord("");
    EXPECT_EQ(control->GetFirstVisible(), 0);
    EXPECT_EQ(control->GetPixelOffset(), 0);
    EXPECT_EQ(control->scrollPos(ui::ScrollBar::Vertical), 0);
}

// A word typed as the page shows it, between parentheses and before a comma, goes to the word as
// the index lists it: a number with its marks ("555-0142", "9:30").
TEST_F(ControlTest, GoToWordGoesToAWordTypedWithItsMarks) {
    // Picks the first word that starts with a digit and has a mark inside it, so the test does not
    // depend on a fixed index in the sample.
    int target = -1;
    for (int i = 0; i < list().GetEntryCount() && target < 0; ++i) {
        const WordListEntry* e = list().GetEntry(i);
        if (!e || e->kind != WordListEntry::kWord) continue;
        const std::string text = e->word->GetText();
        if (text[0] >= '0' && text[0] <= '9' && text.find_first_of(",.:-/") != std::string::npos) target = i;
    }
    ASSERT_GE(target, 0);
    // Where the word itself goes (numbers come last: the list may stop short of it).
    control->GoToWord(wordText(target));
    const int there = control->GetFirstVisible();
    // A position above 0 is needed: the list goes back to the top next, and just then does
    // arriving here again prove that the marked text was found.
    ASSERT_GT(there, 0);
    control->GoToWord("");
    control->GoToWord("(" + wordText(target) + "),");
    EXPECT_EQ(control->GetFirstVisible(), there) << wordText(target);
}

// The item's index lives in a folder named after its id. Both the manager's entry and the folder
// have to exist before the reset, or their absence afterwards would prove nothing.
TEST_F(ControlTest, DestructionReleasesTheItemsIndex) {
    const fs::path folder = fs::path(request.root) / request.id.m_strId;
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_EQ(RqxGetWordIndexManager()->GetItemCount(), 1u);
    control.reset();
    EXPECT_EQ(RqxGetWordIndexManager()->GetItemCount(), 0u);
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(ControlTest, HoveredReferenceTurnsBlueOnGreyAndBack) {
    const gfx::Point on = referencePoint();
    ASSERT_GE(on.y, 0);
    ui::InputDriver input;
    input.moveTo(*control, on);
    control->repaintNow();
    const gfx::Rect hover = control->GetHoverRect();
    ASSERT_FALSE(hover.isEmpty());
    gfx::Image picture = control->grab();
    // The last pixel of the top row is taken as background, away from the text.
    EXPECT_EQ(picture.pixel(hover.right - 1, hover.top), gfx::rgb(200, 200, 200));
    // Counts pure blue pixels and asks for at least one, which does not tie the test to the shapes
    // of the letters.
    int blue = 0;
    for (int y = hover.top; y < hover.bottom; ++y)
        for (int x = hover.left; x < hover.right; ++x)
            blue += picture.pixel(x, y) == gfx::rgb(0, 0, 255) ? 1 : 0;
    EXPECT_GT(blue, 0);
    // A point near the pane's lower right corner, away from the hovered reference.
    input.moveTo(*control, gfx::Point{290, 395});
    control->repaintNow();
    picture = control->grab();
    EXPECT_NE(picture.pixel(hover.right - 1, hover.top), gfx::rgb(200, 200, 200));
}

// The preview of a reference in the middle of the transcript: the tip's lines.
TEST_F(TipTest, TranscriptTipShowsNumLinesAroundTheHit) {
    previewOptions().m_bShowPreview = true;
    previewOptions().m_bPreviewByQA = false;
    control->GoToWord(wordText(wordEntry(20)));
    control->repaintNow();
    const gfx::Point on = referencePoint();
    ASSERT_GE(on.y, 0);
    // The expected height is measured with the stock font that the pane also uses for its entries,
    // so it follows the platform's font size.
    gfx::DC dc = control->measuringDC();
    dc.selectFont(gfx::stockFont(gfx::StockFont::AnsiVar));
    const int lineHeight = dc.textMetrics().height;
    for (int lines : {2, 5}) {
        previewOptions().m_nNumLines = lines;
        ui::InputDriver input;
        // On the second pass the pointer already rests on the reference. Going one pixel aside and
        // back gives the control a real move each time.
        input.moveTo(*control, gfx::Point{on.x + 1, on.y});
        input.moveTo(*control, on);
        // Firing the rest timer by hand spares the test the wait.
        control->fireTimer(CTipUI::kRestTimer);
        ui::Window* tip = control->GetTipUI()->TipWindow();
        ASSERT_NE(tip, nullptr);
        // One text line height per preview line and 2 pixels more: at a line height of 16, two
        // lines give 34 and five give 82.
        EXPECT_EQ(tip->windowRect().height(), lines * lineHeight + 2) << lines;
        const gfx::Point refScreen = control->clientToScreen(gfx::Point{control->GetSelectedRect().right, 0});
        // The tip opens 2 pixels to the right of the reference, compared in screen coordinates
        // because the tip is a window of its own.
        EXPECT_EQ(tip->windowRect().left, refScreen.x + 2);
        EXPECT_GT(tip->windowRect().width(), 10);
        tip->repaintNow();
        const gfx::Image picture = tip->grab();
        // Counts dark pixels, to show that the tip has text in it and not just the right size.
        int ink = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) ink += gfx::redOf(picture.pixel(x, y)) < 100 ? 1 : 0;
        EXPECT_GT(ink, 20);
        // Taken down before the next pass, so that the tip found there was opened with the new
        // line count.
        control->GetTipUI()->HideTip();
    }

    // Hiding the pane takes its tip away.
    ui::InputDriver again;
    again.moveTo(*control, gfx::Point{on.x + 1, on.y});
    again.moveTo(*control, on);
    control->fireTimer(CTipUI::kRestTimer);
    ASSERT_NE(control->GetTipUI()->TipWindow(), nullptr);
    control->Show(false);
    EXPECT_EQ(control->GetTipUI()->TipWindow(), nullptr);
    control->Show(true);

    // Preview off: no tip.
    previewOptions().m_bShowPreview = false;
    ui::InputDriver input;
    input.moveTo(*control, on);
    // The timer is fired here too, so it is the option and not a missing timer that keeps the tip
    // away.
    control->fireTimer(CTipUI::kRestTimer);
    EXPECT_EQ(control->GetTipUI()->TipWindow(), nullptr);
}

TEST_F(TipTest, TipAtTheWorkAreasRightEdgeOpensLeftOfTheReference) {
    previewOptions().m_bShowPreview = true;
    previewOptions().m_bPreviewByQA = false;
    previewOptions().m_nNumLines = 3;
    const gfx::Rect work = ui::workArea();
    // Leaves 120 pixels of the host inside the work area and puts 200 beyond it: with a right edge
    // at 1920 the host runs from 1800 to 2120. A tip to the right of the reference then has no
    // room.
    host.moveWindow(gfx::Rect{work.right - 120, 40, work.right + 200, 460});
    control->repaintNow();
    const gfx::Point on = referencePoint();
    ASSERT_GE(on.y, 0);
    ui::InputDriver input;
    input.moveTo(*control, on);
    // The tip comes from the pane's own rest timer, run by the event loop.
    ASSERT_TRUE(testsupport::waitUntil([&] { return control->GetTipUI()->TipWindow() != nullptr; },
                                       [] { ui::runEventsFor(20); }));
    ui::Window* tip = control->GetTipUI()->TipWindow();
    const int referenceLeft = control->clientToScreen(gfx::Point{control->GetSelectedRect().left, 0}).x;
    // The same 2-pixel gap as on the other side, now between the tip's right edge and the
    // reference's left.
    EXPECT_EQ(tip->windowRect().right, referenceLeft - 2);
}

TEST_F(ImageTipTest, ImageTipReadsImage) {
    // An image document's word index cannot be built here: the preview is asked directly.
    SWordWheelRowEx hit = row(0x00400030, 0x00A00090, 3);
    CSimpleWordOffset reference;
    // The offset points to the row and does not hold it, so the row has to live as long as the
    // offset is in use.
    reference.m_pRow = &hit;
    control->SetSelectedOffset(&reference);
    ui::Window tip;
    ASSERT_TRUE(tip.create(ui::WindowKind::Popup, gfx::Rect{0, 0, 300, 100}));
    gfx::DC measure = tip.measuringDC();
    control->DrawPreview(tip, measure, true);
    gfx::DC bold = tip.measuringDC();
    bold.selectFont(CreateBoldFont());
    // DrawPreview resizes the window it is given: the 300 by 100 tip shrinks to the bold text plus
    // 6 pixels across and 3 down.
    EXPECT_EQ(tip.windowRect().width(), bold.textExtent("[Image]").cx + 6);
    EXPECT_EQ(tip.windowRect().height(), bold.textMetrics().height + 3);
}

TEST_F(ControlTest, SearchBoxMovesTheListAsTheUserTypesAndKeepsHistoryPerItem) {
    Driver driver;
    CWISearchComboBox box("tx-1");
    ASSERT_TRUE(box.Create(&host, gfx::Rect{0, 0, 300, 20}, &driver));
    box.show();
    ui::ComboBox combo = box.GetHistoryCombo()->Combo();
    EXPECT_EQ(combo.id(), CWISearchComboBox::kComboId);
    EXPECT_EQ(combo.rect().left, 2);
    EXPECT_EQ(combo.rect().top, 2);
    EXPECT_EQ(combo.itemHeight(), combo.editHeight());
    combo.setFocus();
    combo.typeText("a");
    // Events run after each character so that the request to move the list is handled while the
    // text is still "a". The recorded words then show one move per character.
    ui::processEvents();
    combo.typeText("b");
    ui::processEvents();
    EXPECT_EQ(driver.words, (std::vector<std::string>{"a", "ab"}));

    box.SetSelectedWord("harbor");
    EXPECT_EQ(combo.text(), "harbor");
    // A box for another item has its own history, so "harbor" from the first one is not found
    // there and the index is negative.
    CWISearchComboBox other("tx-2");
    ASSERT_TRUE(other.Create(&host, gfx::Rect{0, 0, 300, 20}, &driver));
    EXPECT_LT(other.GetHistoryCombo()->Combo().findStringExact("harbor"), 0);
    EXPECT_EQ(box.GetHistoryName(), "SearchCombotx-1");
}

// Sized as its pane sizes it (a 20-pixel band), the box stays inside the band, shows what is
// typed into it and moves the list with every character.
TEST_F(ControlTest, SearchBoxSizedByItsPaneShowsWhatIsTypedAndMovesTheList) {
    Driver driver;
    CWISearchComboBox box("tx-3");
    ASSERT_TRUE(box.Create(&host, gfx::Rect{0, 0, 300, 20}, &driver));
    box.show();
    box.moveWindow(gfx::Rect{0, 0, 320, 20});
    ui::ComboBox combo = box.GetHistoryCombo()->Combo();
    // The combo keeps 2 pixels free at the side: a box 320 wide puts its right edge at 318.
    EXPECT_EQ(combo.rect().right, 318);
    EXPECT_LE(combo.rect().bottom, 20);
    // Counts dark pixels, those whose three channels add up to less than 200; each comparison adds
    // 0 or 1.
    const auto inkIn = [](const gfx::Image& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const gfx::Color c = image.pixel(x, y);
                dark += gfx::redOf(c) + gfx::greenOf(c) + gfx::blueOf(c) < 200;
            }
        return dark;
    };
    ui::processEvents();
    // Taken after pending events have run and before typing, so the later difference comes from
    // the letters and not from the box's own border and button.
    const int before = inkIn(box.grab());
    combo.setFocus();
    ui::InputDriver input;
    for (const char c : std::string("harb")) {
        // The keys are sent to the box while its combo has the focus, and have to reach the edit
        // field from there.
        input.typeText(box, std::string(1, c));
        ui::processEvents();
    }
    EXPECT_EQ(combo.text(), "harb");
    EXPECT_EQ(driver.words, (std::vector<std::string>{"h", "ha", "har", "harb"}));
    EXPECT_GT(inkIn(box.grab()), before + 20) << "the typed letters are drawn inside the band";
}

// The three parts fill the window's height: 20 for the box, 7 for the band and the remaining 73 of
// 100 for the list.
TEST_F(ControlTest, WordIndexWindowStacksBoxBandAndList) {
    CViewerWordIndexWnd window(&host);
    ASSERT_TRUE(window.create(ui::WindowKind::Child, gfx::Rect{0, 0, 200, 100}));
    window.show();
    control.reset();  // the window makes its own control for the item
    window.SetContentInfo(request.id, NDocumentsTbl::eTranscript, "Sample", true, &request, nullptr);
    ASSERT_NE(window.GetControl(), nullptr);
    EXPECT_NE(dynamic_cast<CTooltipWordIndexControl*>(window.GetControl()), nullptr);
    auto height = [](ui::Window& w) { return w.windowRect().height(); };
    EXPECT_EQ(height(*window.GetSearchBox()), 20);
    EXPECT_EQ(height(*window.GetSplit()), 7);
    EXPECT_EQ(height(*window.GetControl()), 73);
    EXPECT_GT(window.GetControl()->GetWordList()->GetEntryCount(), 0);
    window.GetSplit()->repaintNow();
    EXPECT_EQ(window.GetSplit()->grab().pixel(50, 3), gfx::rgb(180, 210, 248));
}

TEST_F(ControlTest, WordIndexWindowStaysEmptyWhenTheControlCannotBeMade) {
    // A content window whose index cannot be opened.
    class Broken : public wordindextest::FakeRequest {
    public:
        std::string GetSearchFilesFolder() override {
            // Thrown as a pointer, which a handler for std::exception references does not match.
            // The std::runtime_error below is thrown by value, so the two cases need different
            // handlers.
            throw new CVXException(1, "index unavailable", nullptr, "", 0);
        }
    };
    for (bool devkitError : {true, false}) {
        CPubWordIndexWnd window(&host);
        ASSERT_TRUE(window.create(ui::WindowKind::Child, gfx::Rect{0, 0, 200, 100}));
        Broken broken;
        class Odd : public wordindextest::FakeRequest {
        public:
            std::string GetSearchFilesFolder() override { throw std::runtime_error("odd"); }
        } odd;
        // The cast gives both branches of the conditional a common type; the two local classes are
        // unrelated to each other and their pointers would not convert.
        window.SetContentInfo(CContentId(0, "tx-9"), NDocumentsTbl::eTranscript, "Sample", true,
                              devkitError ? static_cast<IBaseContentDisplayRequest*>(&broken) : &odd,
                              nullptr);
        EXPECT_EQ(window.GetControl(), nullptr);
        EXPECT_EQ(window.GetSplit(), nullptr);
    }
}

namespace {
// Like the image fixture, but for a native document, whose preview text comes from the document
// content request.
class DocumentTipTest : public ControlFixture<CTooltipWordIndexControl> {
protected:
    NDocumentsTbl::EDocType docType() const override { return NDocumentsTbl::eNativeDocument; }
};
}  // namespace

TEST_F(DocumentTipTest, DocumentTipShowsTheLinesAroundTheWordOrSaysTheTextIsUnavailable) {
    SWordWheelRowEx hit = row(1234, 0xFFFF0000, 2);
    CSimpleWordOffset reference;
    reference.m_pRow = &hit;
    control->SetSelectedOffset(&reference);
    ui::Window tip;
    ASSERT_TRUE(tip.create(ui::WindowKind::Popup, gfx::Rect{0, 0, 300, 100}));
    gfx::DC text = tip.measuringDC();
    text.selectFont(gfx::stockFont(gfx::StockFont::AnsiVar));
    const int lineHeight = text.textMetrics().height;

    gfx::DC measure = tip.measuringDC();
    control->DrawPreview(tip, measure, true);
    gfx::DC bold = tip.measuringDC();
    bold.selectFont(CreateBoldFont());
    // Until a document is set there is nothing to quote, and the tip is sized to this bold notice.
    EXPECT_EQ(tip.windowRect().width(), bold.textExtent("[Text Unavailable]").cx + 6);

    FakeDocument document;
    control->SetDocumentContentRequest(&document);
    previewOptions().m_nNumLines = 3;
    control->DrawPreview(tip, measure, true);
    // One line before, the hit line (its tab cleaned to a blank) and one after.
    EXPECT_EQ(tip.windowRect().height(), 3 * lineHeight + 2);
    gfx::DC sized = tip.measuringDC();
    sized.selectFont(gfx::stockFont(gfx::StockFont::AnsiVar));
    // The hit word is drawn bold between plain text, so the two parts are measured with different
    // fonts and added. The two blanks in "lead  tail" are those on either side of the word.
    const int hitLine = sized.textExtent("lead  tail").cx + bold.textExtent("Hit").cx;
    // The widest line sets the tip's width, with the same 6 pixels added as for a notice.
    EXPECT_EQ(tip.windowRect().width(), std::max(hitLine, sized.textExtent("before 1").cx) + 6);
}
