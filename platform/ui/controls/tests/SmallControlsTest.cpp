/*
 * Exercises combo boxes, edits, date fields, list boxes, icons, progress bars, rich text, anchored
 * dialogs and an HTML page view through the calls and input a program would use. The fixture shows
 * a host window, make() builds controls in it through the control factory, and the input driver
 * types and clicks, after which the tests read back state, notifications or grabbed pixels. Dialog
 * and menu tests queue their answer with a TestDriver before opening anything. The RTF reader is
 * shared beyond a single control, so the test that sets it also removes it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/controls/DateEdit.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/controls/RichEditImpl.h"
#include "platform/ui/controls/SystemIcon.h"
#include "platform/ui/controls/TextBrowser.h"
#include "platform/ui/window/InputDriver.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
using ui::ControlKind;

namespace {

class SmallControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 300}, "Host");
        host.show();
    }
    // Fills in the row that the factory works from. The id is the one notifications are registered
    // under, and a className selects a class added with registerControlClass; left empty, the kind
    // alone decides. Callers assign the returned Control to the specific type they need.
    ui::Control make(int id, ControlKind kind, std::uint32_t style, const gfx::Rect& rect,
                     const std::string& className = {}) {
        ui::ControlRow row;
        row.id = id;
        row.kind = kind;
        row.style = style;
        row.className = className;
        return ui::createControl(host, row, rect);
    }
    ui::Window host;
    ui::InputDriver input;
};

}  // namespace

TEST_F(SmallControlsTest, ComboEditPartTellsItsOwnerEveryTypedChangeAndSeesKeysFirst) {
    ui::Window owner;
    owner.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 10, 10});
    ui::ComboBox combo =
        make(25055, ControlKind::ComboBox, ui::style::kComboDropDown, gfx::Rect{10, 10, 210, 300});
    // With an owner set, the edit notifications go there instead of to the parent window, which is
    // why both windows count them under the same id.
    combo.setOwner(&owner);
    combo.setLimitText(5);
    int ownerChanges = 0;
    int parentChanges = 0;
    owner.onNotify(25055, ui::notify::kComboEditChange, [&ownerChanges] { ++ownerChanges; });
    host.onNotify(25055, ui::notify::kComboEditChange, [&parentChanges] { ++parentChanges; });
    std::vector<ui::KeyStroke> seen;
    combo.setKeyFilter([&seen](const ui::KeyStroke& key) {
        seen.push_back(key);
        return key.character == 'x';  // an 'x' is taken before the edit sees it
    });
    combo.setFocus();
    // The filter takes 'x', then a, b, c, d and e fill the five places, and f and g are refused by
    // the limit. Five accepted characters give five notifications; the refused ones give none.
    input.typeText(host, "abxcdefg");
    EXPECT_EQ(combo.text(), "abcde");  // the limit
    EXPECT_EQ(ownerChanges, 5);
    EXPECT_EQ(parentChanges, 0);
    // Stops the test here if the filter saw too little, as the next lines index into the vector.
    ASSERT_GE(seen.size(), 2u);
    // One typed letter reaches the filter twice: first as the key that went down, then as the
    // character it produces.
    EXPECT_EQ(seen[0].virtualKey, 'A');
    EXPECT_EQ(seen[1].character, 'a');

    combo.addString("first");
    combo.addString("second");
    combo.setItemHeight(combo.editHeight());
    EXPECT_EQ(combo.itemHeight(), combo.editHeight());
    combo.showDropDown(true);
    EXPECT_TRUE(combo.isDroppedDown());
    // Emptied so that seen[0] is the key pressed while the list is open.
    seen.clear();
    input.keyDown(host, ui::vk::kDelete);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].virtualKey, ui::vk::kDelete);
    combo.showDropDown(false);
    EXPECT_FALSE(combo.isDroppedDown());
    EXPECT_TRUE(combo.deleteString(0));
    EXPECT_EQ(combo.itemText(0), "second");
}

TEST_F(SmallControlsTest, ComboFillsOnItsFirstPaintOnly) {
    ui::ComboBox combo =
        make(1, ControlKind::ComboBox, ui::style::kComboDropDownList, gfx::Rect{10, 10, 110, 200});
    int fills = 0;
    combo.onFirstPaint([&] {
        ++fills;
        for (const char* size : {"Auto", "10", "11"}) combo.addString(size);
        combo.setCurSel(0);
    });
    // Creating the combo and setting the hook must not fill it; the first grab below does, because
    // it paints the window.
    EXPECT_EQ(fills, 0);
    host.grab();
    // A second paint must not run the hook again, or the three sizes would be listed twice.
    host.grab();
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(combo.text(), "Auto");
}

TEST_F(SmallControlsTest, AddingItemsKeepsTheSelectionAComboHas) {
    using namespace ui::style;
    int id = 1;
    // Covers a pick-only list, one with an edit part, and a sorted one, where a new item can land
    // above the selected one. The style is printed on failure to tell which round it was.
    for (const std::uint32_t style : {kComboDropDownList, kComboDropDown, kComboDropDownList | kComboSort}) {
        ui::ComboBox combo = make(id++, ControlKind::ComboBox, style, gfx::Rect{10, 10, 110, 200});
        const bool editable = style == kComboDropDown;
        if (editable) combo.setText("typed");
        combo.addString("pear");
        EXPECT_EQ(combo.curSel(), -1) << style;
        combo.addString("apple");
        EXPECT_EQ(combo.curSel(), -1) << style;
        if (editable) {
            EXPECT_EQ(combo.text(), "typed");
        }
        // A selection, once made, stays on its item when later items are added before it.
        combo.setCurSel(combo.findStringExact("pear"));
        // In the sorted combo "pear" moves from index 1 to 2, since "apricot" goes between "apple"
        // and "pear". The check below therefore compares the text at the selection, not its index.
        combo.addString("apricot");
        combo.addString("zucchini");
        EXPECT_EQ(combo.itemText(combo.curSel()), "pear") << style;
    }
}

TEST_F(SmallControlsTest, LibraryKindFiltersTypedCharacters) {
    ui::registerControlClass(
        "FloatEdit", [](ui::Window& parent, const ui::ControlRow& row, const gfx::Rect& r) {
            // Works on a copy of the row with the class name cleared, so the nested createControl
            // call asks for a plain edit and not for "FloatEdit" again.
            ui::ControlRow edit = row;
            edit.kind = ControlKind::Edit;
            edit.className.clear();
            ui::Edit control = ui::createControl(parent, edit, r);
            // The cast is needed because isdigit is undefined for negative char values. Backspace
            // arrives as the character '\b', so it has to be let through for deleting to work.
            control.setCharFilter(
                [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '\b'; });
            return control;
        });
    ui::Control edit = make(6729, ControlKind::Edit, 0, gfx::Rect{10, 10, 110, 30}, "FloatEdit");
    ASSERT_TRUE(edit.isValid());
    EXPECT_EQ(edit.kind(), ControlKind::Edit);
    edit.setFocus();
    // 'a' and 'x' are dropped and the rest is kept in order, leaving "12.5".
    input.typeText(host, "1a2.5x");
    EXPECT_EQ(edit.text(), "12.5");
    input.keyDown(host, ui::vk::kBack);
    EXPECT_EQ(edit.text(), "12.");
}

TEST_F(SmallControlsTest, DateEditShowsTheSystemFormat) {
    ui::DateEdit date = make(1236, ControlKind::DateTime, 0, gfx::Rect{10, 10, 200, 30});
    // The leading space and the spaces around the slashes are literal text and must show up
    // unchanged; MM and dd pad to two digits, so 3 becomes 03.
    date.setFormat(" MM / dd / yyyy");
    EXPECT_TRUE(date.setDate({2024, 3, 7}));
    EXPECT_EQ(date.shownText(), " 03 / 07 / 2024");
    // 2023 is not a leap year, so the date is refused and the one set before stays.
    EXPECT_FALSE(date.setDate({2023, 2, 29}));
    EXPECT_EQ(date.date(), (ui::DateEdit::Date{2024, 3, 7}));
    date.setFormat("MMM d, yyyy h:mm tt");
    // No time has been set yet, so the field shows midnight, which is 12:00 AM on a twelve-hour
    // clock.
    EXPECT_EQ(date.shownText(), "Mar 7, 2024 12:00 AM");
    ASSERT_TRUE(date.setTime({14, 5}));
    EXPECT_EQ(date.time(), (ui::DateEdit::Time{14, 5}));
    // Hour 14 is shown as 2 PM without padding, while mm pads 5 to 05.
    EXPECT_EQ(date.shownText(), "Mar 7, 2024 2:05 PM");
    // Hours run from 0 to 23.
    EXPECT_FALSE(date.setTime({24, 0}));
}

TEST_F(SmallControlsTest, DateEditHoldsNoDateUntilOneIsSet) {
    ui::DateEdit date = make(1236, ControlKind::DateTime, 0, gfx::Rect{10, 10, 200, 30});
    date.setFormat("M/d/yyyy");
    // A real date is set first, so that setNone() is seen to clear it and not just to leave a new
    // field as it was.
    ASSERT_TRUE(date.setDate({1999, 12, 30}));
    EXPECT_FALSE(date.isNone());
    date.setNone();
    EXPECT_TRUE(date.isNone());
    // In the empty state the date reads as a default-constructed one; isNone() is the way to ask
    // for that state.
    EXPECT_EQ(date.date(), (ui::DateEdit::Date{}));
    EXPECT_EQ(date.shownText(), "None");
    // Setting a date, also one long past, leaves the empty state.
    ASSERT_TRUE(date.setDate({1899, 12, 30}));
    EXPECT_FALSE(date.isNone());
    EXPECT_EQ(date.date(), (ui::DateEdit::Date{1899, 12, 30}));
    EXPECT_EQ(date.shownText(), "12/30/1899");
}

TEST_F(SmallControlsTest, SortedListBoxSelectsSeveralRowsWithControlClicks) {
    ui::ListControl list =
        make(33043, ControlKind::ListBox, ui::style::kListSort | ui::style::kListExtendedSel,
             gfx::Rect{10, 10, 210, 200});
    for (const char* name : {"Everyone", "Smith & Jones; Court", "Alpha Reporting"}) list.addString(name);
    // Sorting puts "Alpha Reporting" first, "Everyone" second and "Smith & Jones; Court" last,
    // whatever the order of adding.
    EXPECT_EQ(list.itemText(0), "Alpha Reporting");
    EXPECT_EQ(list.itemText(2), "Smith & Jones; Court");
    int changes = 0;
    host.onNotify(33043, ui::notify::kSelChange, [&changes] { ++changes; });
    const gfx::Rect r = list.rect();
    // Eight pixels below the list's top edge lies inside the first row.
    input.click(host, gfx::Point{r.left + 20, r.top + 8});
    EXPECT_EQ(list.selCount(), 1);
    // The third row, where the list widget has put it.
    QListWidget* widget = nullptr;
    // Looks the Qt widget up by its object name, "id" followed by the control's id, under the
    // top-level windows, and keeps the first match.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (widget == nullptr) widget = top->findChild<QListWidget*>(QStringLiteral("id33043"));
    }
    ASSERT_NE(widget, nullptr);
    // Row heights are Qt's choice, so the row's centre is asked for instead of computed. It comes
    // in viewport coordinates and is mapped to the window, because the click is given relative to
    // the host.
    const QRect third = widget->visualItemRect(widget->item(2));
    const QPoint at = widget->viewport()->mapTo(widget->window(), third.center());
    // With Control held, the click adds row 2 and leaves row 0 selected; row 1 between them stays
    // out, unlike a range selection.
    input.click(host, gfx::Point{at.x(), at.y()}, ui::MouseButton::Left, ui::mk::kControl);
    EXPECT_EQ(list.selCount(), 2);
    EXPECT_TRUE(list.isSelected(0));
    EXPECT_FALSE(list.isSelected(1));
    EXPECT_TRUE(list.isSelected(2));
    // One notification for each of the two clicks.
    EXPECT_EQ(changes, 2);
    list.setSel(2, false);
    EXPECT_EQ(list.selCount(), 1);
}

TEST_F(SmallControlsTest, StaticShowsTheSystemWarningIcon) {
    ui::Control icon = make(6872, ControlKind::Static, ui::style::kStaticIcon, gfx::Rect{10, 10, 42, 42});
    // Counts pixels with strong red and green and little blue inside the icon's 32 by 32 square.
    // Thresholds are used instead of one exact colour, so the icon's shading does not matter.
    const auto yellowish = [](const gfx::Image& image) {
        int n = 0;
        for (int y = 10; y < 42; ++y) {
            for (int x = 10; x < 42; ++x) {
                const gfx::Color c = image.pixel(x, y);
                n += gfx::redOf(c) > 180 && gfx::greenOf(c) > 140 && gfx::blueOf(c) < 110 ? 1 : 0;
            }
        }
        return n;
    };
    // A count of zero beforehand shows that the yellow found later comes from the icon.
    EXPECT_EQ(yellowish(host.grab()), 0);
    EXPECT_TRUE(ui::setSystemIcon(icon, ui::SystemIcon::Warning));
    EXPECT_GT(yellowish(host.grab()), 50);
    // A control that is not a static is refused.
    EXPECT_FALSE(ui::setSystemIcon(make(1, ControlKind::Edit, 0, gfx::Rect{}), ui::SystemIcon::Warning));
}

TEST_F(SmallControlsTest, BusyProgressBarMovesWithoutAPosition) {
    ui::ProgressBar bar =
        make(6869, ControlKind::ProgressBar, ui::style::kProgressMarquee, gfx::Rect{10, 10, 300, 30});
    EXPECT_TRUE(bar.isMarquee());
    // The control's rectangle is given by its edges, 10 to 300 and 10 to 30, while copy() takes a
    // size, hence 290 by 20.
    const gfx::Image before = host.grab().copy(10, 10, 290, 20);
    // The bar moves on its own timer: its picture changes.
    const auto differing = [&] {
        const gfx::Image after = host.grab().copy(10, 10, 290, 20);
        int count = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 290; ++x) count += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
        }
        return count;
    };
    // Grabs again and compares until some pixel differs, running events between tries; without
    // them the bar's timer could not fire and the picture would never change.
    EXPECT_TRUE(testsupport::waitUntil([&] { return differing() > 0; }, [] { ui::runEventsFor(20); }));
    bar.setMarquee(false);
    EXPECT_FALSE(bar.isMarquee());
    // Once the busy mode is off, the bar takes and reports a position like an ordinary one.
    bar.setPos(40);
    EXPECT_EQ(bar.pos(), 40);
}

TEST_F(SmallControlsTest, RichEditStreamsRtfInChunksThroughTheRegisteredReader) {
    ui::RichEdit edit = make(25258, ControlKind::RichEdit, 0, gfx::Rect{0, 0, 400, 300});
    std::string rtf = "{\\rtf1 ";
    // The 2000 numbered words make 16,890 characters; with the header's 7 and the 4 of "end}" the
    // text is 16,901 long, well over two blocks of 4096.
    for (int i = 0; i < 2000; ++i) rtf += "line" + std::to_string(i) + " ";
    rtf += "end}";
    ASSERT_GT(rtf.size(), 4096u * 2);
    std::size_t position = 0;
    int calls = 0;
    // Hands out the next piece: as much as the buffer holds or as remains, whichever is less, and
    // 0 once the text is used up. The cap keeps position from passing the end. Text and position
    // are captured by reference, so the test can rewind the reader or give it other text.
    const auto reader = [&](char* buffer, long size) {
        ++calls;
        const std::size_t n = std::min(static_cast<std::size_t>(size), rtf.size() - position);
        rtf.copy(buffer, n, position);
        position += n;
        return static_cast<long>(n);
    };
    // Without a reader RTF cannot be read.
    EXPECT_FALSE(ui::hasRtfReader());
    EXPECT_EQ(edit.streamIn(ui::kStreamRtf, reader), 0);
    // A reader of the program's kind: here one that takes the text between the header and '}'.
    ui::setRtfReader([](std::string_view text, ui::RtfTarget& target) {
        // Returning false reports text this reader cannot handle. The header is 7 characters long,
        // and with the closing brace that makes the 8 taken off: 16,893 of the 16,901 characters
        // are inserted. The length is passed along because a string_view need not end in a zero.
        if (text.substr(0, 7) != "{\\rtf1 ") return false;
        QTextCursor cursor(target.document);
        cursor.insertText(QString::fromLatin1(text.substr(7, text.size() - 8).data(),
                                              static_cast<qsizetype>(text.size() - 8)));
        return true;
    });
    EXPECT_TRUE(ui::hasRtfReader());
    // Rewound, as the failed attempt above may already have taken some of the text.
    position = 0;
    calls = 0;
    EXPECT_EQ(edit.streamIn(ui::kStreamRtf, reader), static_cast<long>(rtf.size()));
    // At least three calls show that the text was fetched in pieces, not in one read.
    EXPECT_GE(calls, 3);
    EXPECT_EQ(edit.text().substr(0, 12), "line0 line1 ");
    EXPECT_EQ(edit.text().substr(edit.text().size() - 3), "end");
    position = 0;
    // The same reader now delivers this text from its start. It replaces the rich text in the
    // control, and the result is its 10 characters.
    rtf = "plain text";
    EXPECT_EQ(edit.streamIn(ui::kStreamText, reader), 10);
    EXPECT_EQ(edit.text(), "plain text");
    // The registration outlives this edit control, and the test starts by expecting no reader, so
    // it must leave none behind.
    ui::setRtfReader(nullptr);
    EXPECT_FALSE(ui::hasRtfReader());
}

TEST_F(SmallControlsTest, AnchoredControlsFollowTheResizedDialog) {
    ui::DialogTemplate t;
    t.caption = "Bundle Properties";
    t.width = 200;
    t.height = 100;
    t.controls = {{1011, ControlKind::ComboBox, "", 10, 10, 80, 60, ui::style::kComboDropDown},
                  {6977, ControlKind::Static, "D&efendant:", 95, 12, 30, 8, 0},
                  {25258, ControlKind::RichEdit, "", 10, 30, 180, 60, 0},
                  {1, ControlKind::Button, "OK", 150, 10, 40, 14, ui::style::kDefaultButton}};
    ui::TestDriver driver;
    // Has to be queued before doModal(), which does not return until the dialog ends. The callback
    // runs while the dialog is open, and the value it returns closes it.
    driver.onNextDialog([](ui::Dialog& d) {
        ui::ControlAnchors anchors(d);
        // The two points anchor the top left and bottom right corners, as fractions of the
        // dialog's growth. Here the left edge stays and the right edge follows half the added
        // width, so the combo widens; the label below has both corners at one half and moves
        // without widening.
        anchors.setAnchor(1011, ui::kAnchorTopLeft, ui::AnchorPoint{0.5, 0});
        anchors.setAnchor(6977, ui::AnchorPoint{0.5, 0}, ui::AnchorPoint{0.5, 0});
        anchors.setAnchor(25258, ui::kAnchorTopLeft, ui::kAnchorBottomRight);
        anchors.setAnchor(1, ui::kAnchorTopRight, ui::kAnchorTopRight);
        // The starting rectangles are read from the dialog, so the checks depend on differences
        // and not on how template units turn into pixels.
        const gfx::Rect combo = d.control(1011).rect();
        const gfx::Rect label = d.control(6977).rect();
        const gfx::Rect text = d.control(25258).rect();
        const gfx::Rect ok = d.control(1).rect();
        const gfx::Rect client = d.clientRect();
        const gfx::Rect frame = d.windowRect();
        // Grows the dialog by 100 by 50. Half of 100 moves the combo's right edge and the label by
        // 50, the text box gains the full 100 and 50, and OK moves right by 100.
        d.moveWindow(gfx::Rect{frame.left, frame.top, frame.right + 100, frame.bottom + 50});
        // Lets the resize reach the controls before their rectangles are read.
        ui::processEvents();
        EXPECT_EQ(d.clientRect().width(), client.width() + 100);
        EXPECT_EQ(d.control(1011).rect().right, combo.right + 50);
        EXPECT_EQ(d.control(6977).rect().left, label.left + 50);
        EXPECT_EQ(d.control(25258).rect(),
                  (gfx::Rect{text.left, text.top, text.right + 100, text.bottom + 50}));
        EXPECT_EQ(d.control(1).rect().left, ok.left + 100);
        // Never smaller than the layout the anchors were made for.
        d.moveWindow(gfx::Rect{frame.left, frame.top, frame.right - 50, frame.bottom - 50});
        ui::processEvents();
        // The request for 50 less in both directions ends at the original size, with the text box
        // back where it began.
        EXPECT_EQ(d.clientRect().width(), client.width());
        EXPECT_EQ(d.control(25258).rect(), text);
        return ui::IDOK;
    });
    ui::Dialog dlg(t, nullptr);
    EXPECT_EQ(dlg.doModal(), ui::IDOK);
}

// A dialog that anchors its controls as it starts stays one the user may resize: its smallest
// size is its layout's, its largest unbounded.
TEST_F(SmallControlsTest, ADialogAnchoredAtItsStartStaysResizable) {
    class AnchoredDialog : public ui::Dialog {
    public:
        using ui::Dialog::Dialog;

    protected:
        bool onInitDialog() override {
            anchors = std::make_unique<ui::ControlAnchors>(*this);
            anchors->setAnchor(25258, ui::kAnchorTopLeft, ui::kAnchorBottomRight);
            return ui::Dialog::onInitDialog();
        }
        // Held by the dialog, so the anchors still act after onInitDialog() returns, and are
        // destroyed before the Dialog base they refer to.
        std::unique_ptr<ui::ControlAnchors> anchors;
    };
    ui::DialogTemplate t;
    t.caption = "Signed";
    t.width = 200;
    t.height = 100;
    t.controls = {{25258, ControlKind::RichEdit, "", 10, 10, 180, 60, 0},
                  {1, ControlKind::Button, "OK", 150, 80, 40, 14, ui::style::kDefaultButton}};
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        const QWidget* w = ui::widgetOf(&d);
        // A dialog of fixed size would have equal minimum and maximum sizes. Here the minimum is
        // the present size, and the maximum is Qt's value for no limit.
        EXPECT_EQ(w->minimumSize(), w->size());
        EXPECT_EQ(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        return ui::IDOK;
    });
    AnchoredDialog dlg(t, nullptr);
    EXPECT_EQ(dlg.doModal(), ui::IDOK);
}

namespace {

// Records the browser's callbacks in the order they come, so a test can compare whole sequences.
// It also treats one address as a command: it notes the request and cancels the navigation, which
// leaves the current page in place.
class CoverPage : public ui::TextBrowser {
public:
    using ui::TextBrowser::TextBrowser;
    std::vector<std::string> before;
    std::vector<std::string> complete;
    std::vector<bool> selections;
    bool closeRequested = false;

protected:
    void onBeforeNavigate(const std::string& url, bool& cancel) override {
        before.push_back(url);
        if (url == "app:closewindow") {
            closeRequested = true;
            cancel = true;
        }
    }
    void onDocumentComplete(const std::string& url) override { complete.push_back(url); }
    void onSelectionChange(bool has) override { selections.push_back(has); }
};

// Writes a file into the folder named by TMPDIR, which must be set, and returns its path. The
// stream is a temporary that closes at the end of its statement, so the file is complete before a
// page loads it.
std::string writeFile(const std::string& name, const std::string& text) {
    const std::string path = std::string(std::getenv("TMPDIR")) + "/" + name;
    std::ofstream(path) << text;
    return path;
}

}  // namespace

TEST_F(SmallControlsTest, TextBrowserAsksBeforeEachNavigationAndTellsSelectionChanges) {
    const std::string first =
        writeFile("cover.html",
                  "<html><body><p>Cover page of the bundle</p>"
                  "<a href=\"second.html\">next</a> <a href=\"app:closewindow\">close</a>"
                  "<script>document.write('scripted')</script></body></html>");
    // Written next to the first page, so that the relative link "second.html" resolves to it.
    writeFile("second.html", "<html><body>Second page</body></html>");
    CoverPage page(&host);
    ASSERT_TRUE(page.createBrowser(gfx::Rect{0, 0, 400, 300}, 1000));
    EXPECT_TRUE(page.navigate(first));
    EXPECT_NE(page.pageText().find("Cover page of the bundle"), std::string::npos);
    EXPECT_EQ(page.pageText().find("scripted"), std::string::npos);  // no scripts
    EXPECT_EQ(page.complete, std::vector<std::string>{first});

    // The cancelled link reports false, and the cover page's text is still there afterwards.
    EXPECT_FALSE(page.followLink("app:closewindow"));
    EXPECT_TRUE(page.closeRequested);
    EXPECT_NE(page.pageText().find("Cover page"), std::string::npos);
    EXPECT_TRUE(page.followLink("second.html"));
    EXPECT_EQ(page.pageText(), "Second page");
    // The cancelled address counts too: the first page, the close link and the second page make
    // three. The last is recorded as a full file address, although the link was relative.
    ASSERT_EQ(page.before.size(), 3u);
    EXPECT_EQ(page.before[2], "file://" + std::string(std::getenv("TMPDIR")) + "/second.html");

    // The selection: told when it begins and when it ends, not for a change in between.
    page.selectText(0, 3);
    // Extends a selection that already exists, so no further callback is expected.
    page.selectText(0, 5);
    page.clearSelection();
    EXPECT_EQ(page.selections, (std::vector<bool>{true, false}));

    // The page's menu: none over plain text; over selected text the page's own, whose Select
    // All the page carries out itself.
    ui::TestDriver driver;
    page.contextMenuAt(gfx::Point{50, 50});
    EXPECT_TRUE(driver.menus().empty());
    page.selectText(0, 6);
    // The answer must be waiting before the menu opens, on the next line.
    driver.answerNextMenu(57642);
    page.contextMenuAt(gfx::Point{50, 50});
    // One menu in total also confirms that the earlier call, without a selection, opened none.
    ASSERT_EQ(driver.menus().size(), 1u);
    EXPECT_FALSE(driver.menus()[0].menu.items[0].grayed);  // Copy, with a selection
    page.clearSelection();
    EXPECT_FALSE(page.hasTextSelection());
}

TEST_F(SmallControlsTest, ComboEditSelectionPutsTheCaretOrSelectsARange) {
    ui::ComboBox editable =
        make(25056, ControlKind::ComboBox, ui::style::kComboDropDown, gfx::Rect{10, 10, 210, 300});
    editable.setText("130%");
    // Equal ends select nothing and put the caret there, here between "130" and the percent sign;
    // 0 to 3 below selects the number without the sign.
    editable.setEditSel(3, 3);
    EXPECT_EQ(editable.editSel(), (std::pair<int, int>{3, 3}));
    editable.setEditSel(0, 3);
    EXPECT_EQ(editable.editSel(), (std::pair<int, int>{0, 3}));
    ui::ComboBox pickOnly =
        make(25057, ControlKind::ComboBox, ui::style::kComboDropDownList, gfx::Rect{10, 40, 210, 300});
    // A pick-only combo has no edit part, so setting a range has no effect and reading it gives
    // zeros.
    pickOnly.setEditSel(1, 2);
    EXPECT_EQ(pickOnly.editSel(), (std::pair<int, int>{0, 0}));
}
