/*
 * Builds the print dialog and its properties dialog from control templates, fills them from a
 * PrintRequest and the chosen printer's settings, and writes the user's choices back on OK. The
 * constructor wires the controls to their handlers, doModal() checks that there is a printer, and
 * onInitDialog() sets up the controls before the caller's hook sees them. The name in the printer
 * list is the key by which settings and details are looked up. m_settings holds the working
 * settings of the selected printer: picking another printer reloads it, the properties dialog
 * replaces it, and only onOK() stores it and builds the printer context from it.
 */
#include "platform/ui/print/PrintDialog.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Controls.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace plat::ui::print {

namespace {

using K = ControlKind;
namespace st = style;

constexpr int kBaseHeight = 170;  // the standard controls, above the extension and the buttons

// Ids of the properties dialog.
constexpr int kPaper = 1120;
constexpr int kPortrait = 1101;
constexpr int kLandscape = 1102;
constexpr int kDuplexNone = 1111;
constexpr int kDuplexLong = 1112;
constexpr int kDuplexShort = 1113;

// Lays the dialog out in three bands: the standard controls, the extension, then OK and Cancel. An
// extension 60 high gives a dialog 254 high with its buttons at 234; without one the height is 194
// and the buttons sit at 174.
DialogTemplate printTemplate(const DialogTemplate* extension) {
    DialogTemplate t;
    t.caption = "Print";
    t.width = 300;
    const int extra = extension ? extension->height : 0;
    t.height = kBaseHeight + extra + 24;
    t.controls = {
        {-1, K::GroupBox, "Printer", 7, 7, 286, 88},
        {-1, K::Static, "&Name:", 14, 20, 36, 8},
        {pdc::kPrinterList, K::ComboBox, "", 52, 18, 152, 150, st::kComboDropDownList | st::kTabStop},
        {pdc::kProperties, K::Button, "&Properties", 212, 17, 74, 14, st::kTabStop},
        {-1, K::Static, "Status:", 14, 36, 36, 8},
        {pdc::kStatus, K::Static, "", 52, 36, 234, 8, st::kStaticNoPrefix},
        {-1, K::Static, "Type:", 14, 48, 36, 8},
        {pdc::kType, K::Static, "", 52, 48, 234, 8, st::kStaticNoPrefix},
        {-1, K::Static, "Where:", 14, 60, 36, 8},
        {pdc::kWhere, K::Static, "", 52, 60, 234, 8, st::kStaticNoPrefix},
        {-1, K::Static, "Comment:", 14, 72, 36, 8},
        {pdc::kComment, K::Static, "", 52, 72, 150, 8, st::kStaticNoPrefix},
        {pdc::kPrintToFile, K::CheckBox, "Print to fi&le", 212, 78, 74, 12, st::kTabStop},
        {-1, K::GroupBox, "Print range", 7, 100, 140, 64},
        {pdc::kAll, K::RadioButton, "&All", 14, 112, 64, 12, st::kGroup | st::kTabStop},
        {pdc::kPages, K::RadioButton, "Pa&ges", 14, 127, 34, 12},
        {pdc::kSelection, K::RadioButton, "&Selection", 14, 144, 64, 12},
        {-1, K::Static, "&from:", 50, 129, 20, 8, st::kGroup},
        {pdc::kFrom, K::Edit, "", 70, 127, 26, 12, st::kEditNumber | st::kTabStop},
        {-1, K::Static, "&to:", 100, 129, 12, 8},
        {pdc::kTo, K::Edit, "", 114, 127, 26, 12, st::kEditNumber | st::kTabStop},
        {-1, K::GroupBox, "Copies", 153, 100, 140, 64},
        {-1, K::Static, "Number of &copies:", 160, 114, 68, 8},
        {pdc::kCopies, K::Edit, "", 232, 112, 32, 12, st::kEditNumber | st::kTabStop},
        {pdc::kCollatePicture, K::Static, "", 160, 130, 60, 24},
        {pdc::kCollate, K::CheckBox, "C&ollate", 232, 140, 50, 12, st::kTabStop},
    };
    if (extension) {
        // Each row is taken by value, so the caller's template keeps its own coordinates: a row at
        // y 5 there lands at 175 here.
        for (ControlRow row : extension->controls) {
            row.y += kBaseHeight;
            t.controls.push_back(std::move(row));
        }
    }
    const int buttons = kBaseHeight + extra + 4;
    t.controls.push_back({IDOK, K::Button, "OK", 180, buttons, 50, 14, st::kDefaultButton | st::kTabStop});
    t.controls.push_back({IDCANCEL, K::Button, "Cancel", 236, buttons, 50, 14, st::kTabStop});
    return t;
}

DialogTemplate propertiesTemplate() {
    DialogTemplate t;
    t.caption = "Properties";
    t.width = 200;
    t.height = 120;
    t.controls = {
        {-1, K::Static, "Paper:", 7, 9, 40, 8},
        {kPaper, K::Static, "", 50, 9, 140, 8, st::kStaticNoPrefix},
        {-1, K::GroupBox, "Orientation", 7, 24, 90, 50},
        {kPortrait, K::RadioButton, "&Portrait", 14, 36, 76, 12, st::kGroup | st::kTabStop},
        {kLandscape, K::RadioButton, "&Landscape", 14, 52, 76, 12},
        {-1, K::GroupBox, "Two-sided", 103, 24, 90, 66, st::kGroup},
        {kDuplexNone, K::RadioButton, "&None", 110, 36, 76, 12, st::kGroup | st::kTabStop},
        {kDuplexLong, K::RadioButton, "Long &edge", 110, 52, 76, 12},
        {kDuplexShort, K::RadioButton, "&Short edge", 110, 68, 76, 12},
        {IDOK, K::Button, "OK", 88, 100, 50, 14, st::kDefaultButton | st::kGroup | st::kTabStop},
        {IDCANCEL, K::Button, "Cancel", 143, 100, 50, 14, st::kTabStop},
    };
    return t;
}

// The paper as the properties show it: its size in inches at the device's resolution.
std::string paperText(const gfx::DeviceSpec& device) {
    // Adding half the dpi before dividing rounds to the nearest hundredth: 2550 pixels at 300 dpi
    // give 850, shown as "8.5", and 3300 give "11". A resolution of zero or less gives "0" instead
    // of a division by zero.
    const auto inches = [](int pixels, int dpi) {
        const int hundredths = dpi > 0 ? (pixels * 100 + dpi / 2) / dpi : 0;
        std::string text = std::to_string(hundredths / 100);
        if (hundredths % 100 != 0) {
            // The tenths digit is written even when it is 0, so 805 becomes "8.05"; a hundredths
            // digit of 0 is dropped.
            text += '.' + std::to_string(hundredths % 100 / 10);
            if (hundredths % 10 != 0) text += std::to_string(hundredths % 10);
        }
        return text;
    };
    return inches(device.paper.cx, device.dpiX) + " x " + inches(device.paper.cy, device.dpiY) + " in";
}

// Sets every button of the group explicitly, so earlier checks are cleared; an id outside the
// group would leave none checked.
void checkOne(Dialog& dialog, std::initializer_list<int> group, int checked) {
    for (int id : group) dialog.item<Button>(id).setCheck(id == checked ? 1 : 0);
}

bool isChecked(Dialog& dialog, int id) {
    return dialog.item<Button>(id).checked() == 1;
}

// A number typed in a box; nullopt when it holds none.
std::optional<int> number(const std::string& text) {
    int value = 0;
    // The whole text must be one number: an empty box, "12a", a leading space or a value too large
    // for int all give nullopt. A negative number does parse, so callers check the range
    // themselves.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Paper, orientation and duplex of one printer; duplex only where the printer makes it.
class PropertiesDialog : public Dialog {
public:
    // Works on its own copies of the printer and settings, so cancelling leaves the caller's
    // settings as they were.
    PropertiesDialog(PrinterInfo printer, PrinterSettings settings, Window* parent)
        : Dialog(propertiesTemplate(), parent), m_printer(std::move(printer)), m_settings(settings) {}
    const PrinterSettings& settings() const { return m_settings; }

protected:
    bool onInitDialog() override {
        setItemText(kPaper, paperText(m_printer.device));
        checkOne(*this, {kPortrait, kLandscape},
                 m_settings.orientation == gfx::Orientation::Landscape ? kLandscape : kPortrait);
        const int duplex = m_settings.duplex == gfx::Duplex::LongEdge    ? kDuplexLong
                           : m_settings.duplex == gfx::Duplex::ShortEdge ? kDuplexShort
                                                                         : kDuplexNone;
        // A printer without duplex shows None whatever its settings say, and since onOK() reads
        // the buttons back, OK then stores None.
        checkOne(*this, {kDuplexNone, kDuplexLong, kDuplexShort}, m_printer.canDuplex ? duplex : kDuplexNone);
        for (int id : {kDuplexNone, kDuplexLong, kDuplexShort}) control(id).enable(m_printer.canDuplex);
        return true;
    }
    // Changes only orientation and duplex; the other settings pass through as they came in. With
    // neither Long nor Short checked the result is None.
    void onOK() override {
        m_settings.orientation =
            isChecked(*this, kLandscape) ? gfx::Orientation::Landscape : gfx::Orientation::Portrait;
        m_settings.duplex = isChecked(*this, kDuplexLong)    ? gfx::Duplex::LongEdge
                            : isChecked(*this, kDuplexShort) ? gfx::Duplex::ShortEdge
                                                             : gfx::Duplex::None;
        endDialog(IDOK);
    }

private:
    PrinterInfo m_printer;
    PrinterSettings m_settings;
};

}  // namespace

// The request is held by reference and written in onOK(), so it must outlive the dialog. The
// extension is only read while the template is built.
PrintDialog::PrintDialog(PrintRequest& request, Window* parent, const DialogTemplate* extension)
    : Dialog(printTemplate(extension), parent), m_request(request) {
    onNotify(pdc::kPrinterList, notify::kSelChange, [this] { printerChanged(); });
    onCommand(pdc::kProperties, [this] { runProperties(); });
    // From and To can be edited only while Pages is chosen; the three range buttons share this
    // handler.
    const auto rangeClicked = [this] {
        const bool pages = isChecked(*this, pdc::kPages);
        control(pdc::kFrom).enable(pages);
        control(pdc::kTo).enable(pages);
    };
    onCommand(pdc::kAll, rangeClicked);
    onCommand(pdc::kPages, rangeClicked);
    onCommand(pdc::kSelection, rangeClicked);
}

PrintDialog::~PrintDialog() = default;

// The list is refreshed first, so the test sees the current printers. With none, -1 is returned
// before the base class runs, and no hook is called.
int PrintDialog::doModal() {
    refreshPrinters();
    if (printers().empty()) return -1;
    return Dialog::doModal();
}

std::string PrintDialog::selectedPrinter() const {
    return control(pdc::kPrinterList).text();
}

bool PrintDialog::onInitDialog() {
    ListControl list = item<ListControl>(pdc::kPrinterList);
    for (const PrinterInfo& printer : printers()) list.addString(printer.name);
    // The named printer, else the one chosen last, else the default, else the first.
    for (const std::string& name : {m_request.printer, rememberedPrinter(), defaultPrinter()}) {
        // An empty name is skipped, and a name no longer in the list gives a negative index, so
        // the next candidate is tried.
        const int index = name.empty() ? -1 : list.findStringExact(name);
        if (index >= 0) {
            list.setCurSel(index);
            break;
        }
    }
    if (list.curSel() < 0 && list.count() > 0) list.setCurSel(0);
    // Must follow the selection above, because the settings are looked up by the selected name.
    m_settings = printerSettings(selectedPrinter());
    showPrinter();

    const unsigned flags = m_request.flags;
    // Pages wins when both range flags are set; with neither, All is checked.
    const int range = (flags & pd::kPageNums)    ? pdc::kPages
                      : (flags & pd::kSelection) ? pdc::kSelection
                                                 : pdc::kAll;
    checkOne(*this, {pdc::kAll, pdc::kPages, pdc::kSelection}, range);
    control(pdc::kSelection).enable(!(flags & pd::kNoSelection));
    control(pdc::kPages).enable(!(flags & pd::kNoPageNums));
    setItemText(pdc::kFrom, std::to_string(m_request.fromPage));
    setItemText(pdc::kTo, std::to_string(m_request.toPage));
    control(pdc::kFrom).enable(range == pdc::kPages);
    control(pdc::kTo).enable(range == pdc::kPages);
    // A request for zero or fewer copies is shown as 1, the same floor onOK() applies.
    setItemText(pdc::kCopies, std::to_string(std::max(1, m_request.copies)));
    item<Button>(pdc::kCollate).setCheck((flags & pd::kCollate) ? 1 : 0);
    item<Button>(pdc::kPrintToFile).setCheck((flags & pd::kPrintToFile) ? 1 : 0);
    // Called last, so the hook finds every standard control filled in and can override it.
    if (m_hook.onInit) m_hook.onInit(*this);
    return true;
}

// A name that is not found blanks all four lines, so no details of the previous printer remain.
void PrintDialog::showPrinter() {
    const auto info = findPrinter(selectedPrinter());
    setItemText(pdc::kStatus, info ? info->status : "");
    setItemText(pdc::kType, info ? info->type : "");
    setItemText(pdc::kWhere, info ? info->where : "");
    setItemText(pdc::kComment, info ? info->comment : "");
}

// Replaces m_settings with those of the new printer, so unsaved choices made in Properties for the
// previous one are dropped. The hook runs last and sees the new settings.
void PrintDialog::printerChanged() {
    m_settings = printerSettings(selectedPrinter());
    showPrinter();
    if (m_hook.onPrinterChange) m_hook.onPrinterChange(*this);
}

bool PrintDialog::pickPrinter(const std::string& name) {
    ListControl list = item<ListControl>(pdc::kPrinterList);
    const int index = list.findStringExact(name);
    if (index < 0) return false;
    // Picking the printer already selected still returns true but reloads nothing, which keeps the
    // choices made in Properties.
    if (index != list.curSel()) {
        list.setCurSel(index);
        printerChanged();
    }
    return true;
}

// The result goes only into m_settings; it is kept for the printer when the print dialog itself
// ends with OK.
void PrintDialog::runProperties() {
    const auto info = findPrinter(selectedPrinter());
    if (!info) return;
    PropertiesDialog properties(*info, m_settings, this);
    if (properties.doModal() == IDOK) m_settings = properties.settings();
}

void PrintDialog::onOK() {
    // The hook may veto before anything is read or written, and it can still change the controls
    // that are read below.
    if (m_hook.onOK && !m_hook.onOK(*this)) return;
    const std::string name = selectedPrinter();
    // Clears just the four bits the controls decide and keeps the rest: 0x36 becomes 0x4, then
    // gains 0x2 again if Pages is checked. All is the absence of both range bits.
    unsigned flags = m_request.flags & ~(pd::kPageNums | pd::kSelection | pd::kCollate | pd::kPrintToFile);
    if (isChecked(*this, pdc::kPages)) {
        const auto from = number(itemText(pdc::kFrom));
        const auto to = number(itemText(pdc::kTo));
        // Empty boxes are ruled out before the values are used. Checking from against the minimum,
        // to against the maximum and from against to bounds both ends: with pages 1 to 250, 3 to
        // 300 and 9 to 4 are both refused. The request is still untouched here, so the dialog
        // simply stays open.
        if (!from || !to || *from < m_request.minPage || *to > m_request.maxPage || *from > *to) {
            messageBox("This value is not within the page range.\nPlease enter a value between " +
                           std::to_string(m_request.minPage) + " and " + std::to_string(m_request.maxPage) +
                           ".",
                       "Print", plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
            control(pdc::kFrom).setFocus();
            return;
        }
        flags |= pd::kPageNums;
        // Written only for a page range; with All or Selection the request keeps the pages it came
        // with.
        m_request.fromPage = *from;
        m_request.toPage = *to;
    } else if (isChecked(*this, pdc::kSelection)) {
        flags |= pd::kSelection;
    }
    const auto copies = number(itemText(pdc::kCopies));
    // An empty, unreadable or non-positive count becomes 1 without a message, unlike a bad page
    // range.
    m_request.copies = copies && *copies > 0 ? *copies : 1;
    if (isChecked(*this, pdc::kCollate)) flags |= pd::kCollate;
    if (isChecked(*this, pdc::kPrintToFile)) flags |= pd::kPrintToFile;
    m_request.flags = flags;
    m_request.printer = name;
    // Copies and collation must be in m_settings before it is stored and before the context is
    // created, since both calls take them from there.
    m_settings.copies = m_request.copies;
    m_settings.collate = (flags & pd::kCollate) != 0;
    keepPrinterSettings(name, m_settings);
    rememberPrinter(name);
    // The request owns the new context; assigning it releases one left from an earlier run.
    m_request.dc = createPrinterContext(name, m_settings);
    endDialog(IDOK);
}

bool activateWindowByCaption(const std::string& caption) {
    const QString wanted = gfx::qt::toQString(caption);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The caption must match exactly, case included, and hidden windows are passed over. If
        // several match, the first one Qt lists is taken.
        if (w->isVisible() && w->windowTitle() == wanted) {
            // raise() only changes the stacking order; activateWindow() asks for the keyboard
            // focus as well.
            w->raise();
            w->activateWindow();
            return true;
        }
    }
    return false;
}

}  // namespace plat::ui::print
