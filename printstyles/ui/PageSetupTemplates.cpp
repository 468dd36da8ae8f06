// The dialog templates and strings of the page-setup pages.
#include "platform/ui/Resources.h"
#include "printstyles/ui/SetupPages.h"

namespace ui = plat::ui;
using ui::ControlKind;
using ui::ControlRow;
namespace st = ui::style;

namespace {

// Entries stay in the order they are added, because kComboSort is left out. Boxes that are filled
// and then picked by index, as CSpecialCombo does, depend on that.
constexpr std::uint32_t kList = st::kComboDropDownList | st::kTabStop;
// The box sorts the names itself, so an entry's index need not match the order of adding.
// CFontCombo therefore has to look its entry up by name after filling the box.
constexpr std::uint32_t kFontList = st::kComboDropDownList | st::kComboSort | st::kTabStop;

// An id of -1 is shared by many labels, so page code cannot pick one of them out; a label that has
// to be hidden or reworded needs an id of its own. An & in the text marks the access key, which by
// dialog convention moves to the next field in the list, so a caption's row has to come right
// before its field's row.
ControlRow Label(int id, const char* text, int x, int y, int w, std::uint32_t style = 0) {
    return {id, ControlKind::Static, text, x, y, w, 8, style};
}
// A separator is an empty static one unit high. It carries an id so that it can be hidden together
// with the group it belongs to.
ControlRow Line(int id, int x, int y, int w, std::uint32_t style = 0) {
    return {id, ControlKind::Static, "", x, y, w, 1, style};
}
// The height of 100 is, by the usual combo convention, the room for the dropped list and not the
// height of the closed box, so it may overlap the rows below. A style passed in replaces kList
// instead of adding to it: a caller that wants a hidden list must pass kList | kHidden to keep the
// list type and the tab stop.
ControlRow Combo(int id, int x, int y, int w, std::uint32_t style = kList) {
    return {id, ControlKind::ComboBox, "", x, y, w, 100, style};
}
// Edits are 12 units high and labels 8, so a field is placed 2 units above its caption to share
// its centre: a label at y 40 and an edit at y 38 both centre on 44.
ControlRow Edit(int id, int x, int y, int w, std::uint32_t style = st::kTabStop) {
    return {id, ControlKind::Edit, "", x, y, w, 12, style};
}
// Here too a given style replaces the default. A row passed kHidden alone also loses its tab stop,
// so making the box visible later does not by itself put it in the Tab order.
ControlRow Check(int id, const char* text, int x, int y, int w, std::uint32_t style = st::kTabStop) {
    return {id, ControlKind::CheckBox, text, x, y, w, 10, style};
}
// Radio buttons exclude each other within a group, and a group runs from a row with kGroup to the
// next row with kGroup. The order of the rows decides this, not their place on the dialog, so
// moving a row can change which buttons belong together.
ControlRow Radio(int id, const char* text, int x, int y, int w, std::uint32_t style = st::kTabStop) {
    return {id, ControlKind::RadioButton, text, x, y, w, 10, style};
}
// At 14 units a button is 4 higher than a check box, so it starts 2 units above one on the same
// line: "Edit Text..." at y 78 and its switch at y 80 both centre on 85.
ControlRow Push(int id, const char* text, int x, int y, int w, std::uint32_t style = st::kTabStop) {
    return {id, ControlKind::Button, text, x, y, w, 14, style};
}

// Width and height use the same units as the rows. A separator at x 7 with width 271 ends at 278,
// which leaves the same 7 units free at the right of a page 285 wide. The rows come by value and
// are moved into the template, so the list is not copied again here.
ui::DialogTemplate Page(const char* caption, int width, int height, std::vector<ControlRow> rows) {
    ui::DialogTemplate t;
    t.caption = caption;
    t.width = width;
    t.height = height;
    t.controls = std::move(rows);
    return t;
}

// The Page page: 1548 with everything, the others with the switch and "Edit Text..." but no
// fonts, cover options or "Header and footer" label.
ui::DialogTemplate PageTemplate(bool full) {
    // Combined with | into a row's style, 0 changes nothing and kHidden hides the row. The reduced
    // variants therefore still contain these controls under the same ids, and code that looks them
    // up finds them in either variant.
    const std::uint32_t fullOnly = full ? 0 : st::kHidden;
    // The orientation and watermark rows start hidden in both variants and have to be shown by
    // code. Labels 7136 and 7138 also start empty. A row that differs between the variants must
    // repeat its normal style next to fullOnly, since the helpers' defaults no longer apply once a
    // style is passed.
    std::vector<ControlRow> rows = {
        Label(-1, "Margins", 7, 7, 100),
        Label(-1, "&Settings:", 14, 22, 40),
        Combo(6733, 60, 20, 110),
        Label(-1, "Le&ft:", 14, 40, 40),
        Edit(6729, 60, 38, 40),
        Label(-1, "inches", 104, 40, 30),
        Label(-1, "&Right:", 144, 40, 40),
        Edit(6730, 190, 38, 40),
        Label(-1, "inches", 234, 40, 30),
        Label(-1, "T&op:", 14, 56, 40),
        Edit(6731, 60, 54, 40),
        Label(-1, "inches", 104, 56, 30),
        Label(-1, "&Bottom:", 144, 56, 40),
        Edit(6732, 190, 54, 40),
        Label(-1, "inches", 234, 56, 30),
        Line(6964, 7, 74, 271),
        Check(7051, "Print header and footer", 7, 80, 150),
        Push(7053, "Edit Text...", 200, 78, 70),
        Label(6966, "Fon&t:", 14, 98, 30, fullOnly),
        Combo(6767, 50, 96, 120, kFontList | fullOnly),
        Label(6967, "Si&ze:", 178, 98, 24, fullOnly),
        Combo(6766, 204, 96, 40, kList | fullOnly),
        Check(6768, "Bol&d", 14, 114, 60, st::kTabStop | fullOnly),
        Check(6912, "Print on each &condensed page", 80, 114, 160, st::kTabStop | fullOnly),
        Line(6965, 7, 132, 271, fullOnly),
        Check(6879, "Pr&int cover page if available", 7, 138, 200, st::kTabStop | fullOnly),
        Check(6880, "Print bl&ank page after cover if printing duplex", 14, 152, 220,
              st::kTabStop | fullOnly),
        Label(7128, "Orientation", 7, 170, 60, st::kHidden),
        Line(7129, 7, 180, 271, st::kHidden),
        Radio(7135, "Landscape", 14, 186, 60, st::kHidden | st::kGroup),
        Label(7136, "", 80, 186, 10, st::kHidden),
        Radio(7137, "Portrait", 14, 200, 60, st::kHidden),
        Label(7138, "", 80, 200, 10, st::kHidden),
        Check(7076, "Print Watermark", 7, 220, 100, st::kHidden),
        Edit(7078, 110, 218, 160, st::kHidden),
    };
    // This label has the same position and width as check box 7051, so only one of the two can be
    // visible at a time. It starts hidden, which leaves the check box showing until code swaps
    // them.
    if (full) rows.push_back(Label(7070, "Header and footer", 7, 80, 150, st::kHidden));
    // The full variant is 15 units higher, 279 against 264. The lowest row, the watermark edit at
    // y 218, ends at 230 and so fits both.
    return Page("Page", full ? 285 : 285, full ? 279 : 264, std::move(rows));
}

// Row 6952 is written out in full because Label fixes the height at 8, while this text needs 20
// units to wrap onto a second line; it starts empty. Check boxes 6916 and 6917 start hidden and
// without a tab stop. Separator 6892 and the headings 6951 and 6952 have ids, unlike the captions
// of the external border.
ui::DialogTemplate BorderTemplate() {
    return Page("Border", 285, 264,
                {Label(-1, "External border", 7, 7, 100),
                 Label(-1, "&Style:", 14, 22, 40),
                 Combo(6745, 60, 20, 100),
                 Check(6873, "&Left", 14, 40, 50),
                 Check(6874, "&Right", 70, 40, 50),
                 Check(6875, "&Top", 126, 40, 50),
                 Check(6876, "&Bottom", 182, 40, 50),
                 Check(6743, "S&hadow", 14, 56, 60),
                 Label(6951, "Internal border", 7, 80, 100),
                 Line(6892, 7, 90, 271),
                 Label(-1, "Styl&e:", 14, 98, 40),
                 Combo(6740, 60, 96, 100),
                 {6952, ControlKind::Static, "", 14, 116, 260, 20, 0},
                 Check(6916, "Tr&anscript pages", 14, 140, 100, st::kHidden),
                 Check(6917, "&Cover page", 120, 140, 100, st::kHidden)});
}

// There are two radio groups: 6948 with 6775 for the spacing, and 7105 with 7106 for the speaker
// bolding. Without kGroup on 7105 all four would form one group, and choosing a speaker option
// would clear the spacing choice. Combo 6840 is a kComboDropDown, so a value can be typed as well
// as picked, while the font and size boxes only offer their lists.
ui::DialogTemplate TextTemplate() {
    return Page("Text", 285, 264,
                {Label(-1, "Full-sized transcript pages", 7, 7, 150),
                 Label(-1, "F&ont:", 14, 22, 30),
                 Combo(6764, 50, 20, 120, kFontList),
                 Label(-1, "&Size:", 178, 22, 24),
                 Combo(6763, 204, 20, 40),
                 Check(6801, "&Bold", 14, 38, 50),
                 Check(6844, "E&xpand font by:", 70, 38, 80),
                 Combo(6840, 152, 36, 50, st::kComboDropDown | st::kComboSort | st::kTabStop),
                 Label(6845, "between letters", 206, 38, 70),
                 Check(6762, "No hea&der/footer first page", 14, 54, 130),
                 Check(6761, "Line numbers in &margin", 150, 54, 120),
                 Check(6947, "Sp&acing", 14, 70, 50),
                 Radio(6948, "Double spa&cing", 70, 70, 80, st::kTabStop | st::kGroup),
                 Radio(6775, "Use full page &height", 156, 70, 100),
                 Label(-1, "Alternate font pages", 7, 90, 150),
                 Label(-1, "Fo&nt:", 14, 104, 30),
                 Combo(6918, 50, 102, 120, kFontList),
                 Label(-1, "Si&ze:", 178, 104, 24),
                 Combo(6766, 204, 102, 40),
                 Check(6802, "Bo&ld", 14, 120, 50),
                 Label(-1, "&First:", 70, 122, 26),
                 Edit(6919, 98, 120, 26),
                 Label(-1, "and the las&t", 130, 122, 50),
                 Edit(6920, 182, 120, 26),
                 Label(-1, "pages", 212, 122, 30),
                 Label(-1, "Q/A bolding", 14, 142, 60),
                 Combo(6921, 80, 140, 120),
                 Check(6922, "Sp&eaker bolding", 14, 160, 80),
                 Radio(7105, "Speaker only", 100, 160, 70, st::kTabStop | st::kGroup),
                 Radio(7106, "Speaker plus text", 176, 160, 90)});
}

// Page numbers come first, line numbers start at y 110 and timestamps at y 176. In the last two
// blocks the captions and separators have ids, so either block can be hidden whole; the
// page-number captions mostly use -1 and stay. Control ids are unique only within one template:
// 6767 is the timestamp size here but the header and footer font on the Page page, so an id must
// be read together with its dialog.
ui::DialogTemplate NumberingTemplate() {
    return Page("Numbering", 285, 264,
                {Label(-1, "Page numbers", 7, 7, 100),
                 Label(-1, "Fon&t:", 14, 20, 30),
                 Combo(6941, 50, 18, 120, kFontList),
                 Label(-1, "&Size:", 178, 20, 24),
                 Combo(6942, 204, 18, 40),
                 Check(6943, "&Bold", 14, 36, 50),
                 Label(-1, "&Align:", 70, 38, 26),
                 Combo(6748, 98, 36, 80),
                 Combo(6749, 184, 36, 70),
                 Check(6923, "Page number in &brackets [1]", 14, 52, 130),
                 Check(6868, "&Inside header/footer", 150, 52, 120),
                 Check(6770, "Pri&nt 'Page' with Page number", 14, 66, 130),
                 Check(6804, "S&wap sides on even-numbered duplex pages", 14, 80, 200),
                 Label(7109, "Do not display page numbers on the first", 14, 94, 150),
                 Edit(6807, 168, 92, 26),
                 Label(7110, "pages", 198, 94, 30),
                 Label(6977, "Line numbers", 7, 110, 100),
                 Line(6978, 7, 120, 271),
                 Label(6785, "&Font:", 14, 126, 30),
                 Combo(6926, 50, 124, 120, kFontList),
                 Label(6979, "Si&ze:", 178, 126, 24),
                 Combo(6927, 204, 124, 40),
                 Check(6928, "Bo&ld", 14, 142, 50),
                 Check(6924, "Line numbers in &parentheses (25)", 70, 142, 150),
                 Label(6980, "S&kip first:", 14, 158, 40),
                 Edit(6929, 56, 156, 26),
                 Label(6981, "and the &last", 86, 158, 50),
                 Edit(6930, 138, 156, 26),
                 Label(6982, "pages", 168, 158, 30),
                 Label(6983, "Print timestamps", 7, 176, 100),
                 Line(6984, 7, 186, 271),
                 Label(6985, "F&ont:", 14, 192, 30),
                 Combo(6765, 50, 190, 120, kFontList),
                 Label(6986, "&Size:", 178, 192, 24),
                 Combo(6767, 204, 190, 40),
                 Check(6803, "&Bold", 14, 208, 50),
                 Label(6987, "Ali&gn:", 70, 210, 26),
                 Combo(6750, 98, 208, 80),
                 Combo(6751, 184, 208, 70)});
}

// Edit 6934 sits beside radio button 6933 but is listed after all three buttons, and its kGroup
// ends their group. Listed next to 6933 with that style, it would cut 6936 and 6817 off from the
// first button, and two choices could be on at once. Ids 6748 to 6751 are also used in
// NumberingTemplate, where they stand for other settings.
ui::DialogTemplate CondensedTemplate() {
    return Page("Condensed", 285, 264,
                {Label(6988, "F&ont:", 7, 9, 40),
                 Combo(6765, 50, 7, 120, kFontList),
                 Label(6989, "La&yout:", 7, 27, 40),
                 Combo(6734, 50, 25, 150),
                 Label(6990, "Order:", 7, 45, 40),
                 Combo(6749, 50, 43, 80),
                 Label(6999, "Page", 7, 63, 40),
                 Line(7000, 7, 73, 271),
                 Label(7001, "Nu&mbers:", 14, 81, 40),
                 Combo(6748, 56, 79, 80),
                 Label(7002, "&Order:", 144, 81, 34),
                 Combo(6751, 180, 79, 80),
                 Label(6950, "&Range:", 14, 99, 40),
                 Combo(6752, 56, 97, 80),
                 Label(7019, "Print these pages full-sized", 7, 119, 150),
                 Line(7020, 7, 129, 271),
                 Radio(6933, "T&he first ", 14, 137, 50, st::kTabStop | st::kGroup),
                 Radio(6936, "All &unnumbered pages", 14, 153, 100),
                 Radio(6817, "&None", 14, 167, 100),
                 Edit(6934, 66, 135, 26, st::kTabStop | st::kGroup),
                 Label(6824, "and the la&st", 96, 137, 50),
                 Edit(6935, 148, 135, 26),
                 Label(6825, "pages", 178, 137, 30),
                 Label(7021, "Space for handwritten notes", 7, 187, 150),
                 Line(7022, 7, 197, 271),
                 Label(7023, "&Align:", 14, 205, 40),
                 Combo(6750, 56, 203, 110),
                 Check(6746, "Add c&enter column note space", 14, 223, 150)});
}

// The half sign is a single Windows-1252 byte. The space after it also ends the hex escape, which
// would otherwise take in any hex digit that followed. Ids 6817 and 6873 are check boxes here, but
// a radio button on the Condensed page and the left border on the Border page.
ui::DialogTemplate AdvancedTemplate() {
    // The rows with this style start hidden and without a tab stop. Their check boxes, and label
    // 7107, have no text either, so code that shows them has to set the captions too.
    const std::uint32_t h = st::kHidden;
    return Page(
        "Advanced", 285, 264,
        {Check(6817, "&Append word index", 7, 9, 150),
         Label(-1, "&Vertical space inside header/footer:", 7, 27, 150), Edit(6870, 160, 25, 26),
         Label(-1, "\xBD pts", 190, 27, 30),  // Windows-1252 one half
         Label(-1, "&Horizontal space to right of line numbers:", 7, 45, 150), Edit(6871, 160, 43, 26),
         Label(-1, "chars", 190, 45, 30),
         Check(6866, "Print &unique identifier at bottom of every page", 7, 63, 240),
         Check(6869, "Print signature &details at bottom of every page", 7, 79, 240),
         Check(6872, "Print signature &image on signature page", 7, 95, 240),
         Check(6873, "Print signature &seal on signature page", 7, 111, 240),
         Label(6960, "Annotations", 7, 131, 100, h), Line(6961, 7, 141, 271, h),
         Check(6957, "", 14, 147, 100, h), Check(6958, "", 14, 161, 100, h), Check(6959, "", 14, 175, 100, h),
         Label(7107, "", 7, 195, 100, h), Line(7108, 7, 205, 271, h), Check(7104, "", 14, 211, 100, h)});
}

// 6820 opens the radio group and 6821 joins it because it has no kGroup of its own. Edit 6816
// stands on the line of 6821 and holds the starting number for that choice.
ui::DialogTemplate WordIndexTemplate() {
    return Page(
        "Word Index", 286, 264,
        {Label(-1, "&Columns:", 7, 9, 40), Combo(6739, 50, 7, 100), Label(-1, "F&ont:", 7, 27, 40),
         Combo(6822, 50, 25, 120, kFontList), Label(-1, "&Size:", 178, 27, 24), Combo(6823, 204, 25, 40),
         Check(6944, "Include &number of hits next to words", 7, 45, 200),
         Check(6945, "&Display words on separate line", 7, 61, 200), Label(-1, "Page numbering", 7, 81, 100),
         Radio(6820, "&Automatic", 14, 95, 60, st::kTabStop | st::kGroup),
         Radio(6821, "Sta&rt at:", 14, 109, 50), Edit(6816, 66, 107, 30)});
}

// The controls have the ids and positions of the page-number block in NumberingTemplate, so a
// change to one layout usually belongs in both. Two things differ: font box 6941 also accepts
// typed text, and position box 6749 is present but hidden, so a lookup by id still finds it.
ui::DialogTemplate WINumberingTemplate() {
    return Page("Numbering", 285, 264,
                {Label(-1, "Page numbers", 7, 7, 100), Label(-1, "F&ont:", 14, 20, 30),
                 Combo(6941, 50, 18, 120, st::kComboDropDown | st::kComboSort | st::kTabStop),
                 Label(-1, "&Size:", 178, 20, 24), Combo(6942, 204, 18, 40), Check(6943, "&Bold", 14, 36, 50),
                 Label(-1, "&Align:", 70, 38, 26), Combo(6748, 98, 36, 80),
                 Combo(6749, 184, 36, 70, kList | st::kHidden),
                 Check(6923, "Page number in &brackets [1]", 14, 52, 130),
                 Check(6868, "&Inside header/footer", 150, 52, 120),
                 Check(6770, "Pri&nt 'Page' with Page number", 14, 66, 130),
                 Check(6804, "S&wap sides on even-numbered duplex pages", 14, 80, 200)});
}

}  // namespace

// Has to run before a page is created from one of these template ids. Repeated calls cost nothing,
// because the static's initializer runs once, on the first call, and the language makes concurrent
// first calls wait for it.
void RegisterPageSetupResources() {
    static const bool registered = [] {
        ui::res::addDialog(1548, PageTemplate(true));
        // The three reduced ids get equal but separate templates, so each can later be given its
        // own layout without touching the others.
        ui::res::addDialog(1559, PageTemplate(false));
        ui::res::addDialog(1560, PageTemplate(false));
        ui::res::addDialog(1564, PageTemplate(false));
        ui::res::addDialog(1550, BorderTemplate());
        ui::res::addDialog(1551, TextTemplate());
        ui::res::addDialog(1552, NumberingTemplate());
        ui::res::addDialog(1553, CondensedTemplate());
        ui::res::addDialog(1554, AdvancedTemplate());
        ui::res::addDialog(1555, WordIndexTemplate());
        ui::res::addDialog(1556, WINumberingTemplate());
        // String ids are registered through a call of their own and do not clash with control ids:
        // 6751 and 6752 are also combo boxes on the Condensed page.
        ui::res::addString(6751, "column");
        ui::res::addString(6752, "columns");
        return true;
    }();
    (void)registered;
}
