/*
 * Runs a settings page that chooses between raw image extraction and printing PDFs to JPEG or TIFF
 * images. Load copies the controller's options into the members, onInitDialog fills the controls
 * from them, and the change handlers keep lists, labels and members in step. The colour format
 * depends on the image type, and the TIFF formats depend on the colour format, so changes are
 * passed on in that order. onKillActive turns the typed texts into numbers and has Validate judge
 * them. Store hands the members back to the controller, so it belongs after an accepted
 * onKillActive.
 */
#include "printing/options/PdfOptionsDlg.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "controllers/core/OptionsController.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/help/HtmlHelp.h"

namespace ui = plat::ui;

namespace {

constexpr int kImageType = 1045;
constexpr int kColorFormat = 1046;
constexpr int kResolution = 1047;
constexpr int kColorLabel = 1048;
constexpr int kResolutionLabel = 1049;
constexpr int kImageFormat = 1050;
constexpr int kFormatLabel = 1051;
constexpr int kQuality = 1052;
constexpr int kRawExtraction = 1053;
constexpr int kPrintToFile = 1054;

constexpr int kJpeg = 0;
constexpr int kTiff = 1;
// These are stored values, not list positions: the second colour entry stands for 1 with JPEG but
// for 2 with TIFF. FillColorList therefore attaches the value to each entry as item data, and
// OnColorFormatChanged reads it from there.
constexpr int kColor = 0;
constexpr int kGrayscale = 1;
constexpr int kMonochrome = 2;

const char* const kResolutions[] = {"72", "96", "150", "300"};

// The order of the two radio buttons gives m_nMethod: 0 for raw extraction, 1 for printing. The
// format list and the quality box share the place at 110, 110, so only one of them may be visible
// at a time. Only the resolution list lets the user type a value.
ui::DialogTemplate pdfOptionsTemplate() {
    using ui::ControlKind;
    namespace st = ui::style;
    ui::DialogTemplate t;
    t.caption = "Save As";
    t.titleBar = false;
    t.width = 285;
    t.height = 264;
    t.controls = {
        {-1, ControlKind::Static, "Save As Options for 4.0 Bundle PDF Files", 7, 7, 260, 8, 0},
        {kRawExtraction, ControlKind::RadioButton, "Convert scanned PDFs using raw image extraction", 14, 24,
         260, 10, st::kGroup | st::kTabStop},
        {kPrintToFile, ControlKind::RadioButton, "Convert text-generated PDFs by printing to file", 14, 38,
         260, 10, 0},
        {-1, ControlKind::Static, "Image type:", 28, 58, 78, 8, st::kGroup},
        {kImageType, ControlKind::ComboBox, "", 110, 56, 90, 60, st::kComboDropDownList | st::kTabStop},
        {kColorLabel, ControlKind::Static, "Color format:", 28, 76, 78, 8, 0},
        {kColorFormat, ControlKind::ComboBox, "", 110, 74, 90, 60, st::kComboDropDownList | st::kTabStop},
        {kResolutionLabel, ControlKind::Static, "Resolution (dpi):", 28, 94, 78, 8, 0},
        {kResolution, ControlKind::ComboBox, "", 110, 92, 90, 80, st::kComboDropDown | st::kTabStop},
        {kFormatLabel, ControlKind::Static, "Image quality:", 28, 112, 78, 8, 0},
        {kImageFormat, ControlKind::ComboBox, "", 110, 110, 130, 60, st::kComboDropDownList | st::kTabStop},
        {kQuality, ControlKind::Edit, "", 110, 110, 40, 12, st::kEditNumber | st::kTabStop},
    };
    return t;
}

// Called while the base class is being initialised, so the template is registered before
// PropertyPage gets its id. The static local keeps this to one registration, however many pages
// are created.
int registeredTemplate() {
    static const bool done = [] {
        ui::res::addDialog(IDD_PDF_OPTIONS, pdfOptionsTemplate());
        return true;
    }();
    return done ? IDD_PDF_OPTIONS : 0;
}

pub4compat::CPdfExportOptions* controllerOptions(int mode) {
    COptionsController* controller = RqxGetOptionsController();
    return controller != nullptr ? controller->GetPdfExportOptions(mode == 1) : nullptr;
}

std::string formatInt(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

}  // namespace

CPdfOptionsDlg::CPdfOptionsDlg(int optionsMode)
    : ui::PropertyPage(registeredTemplate()), m_nOptionsMode(optionsMode) {
    onNotify(kImageType, ui::notify::kSelChange, [this] { OnImageTypeChanged(); });
    onNotify(kColorFormat, ui::notify::kSelChange, [this] { OnColorFormatChanged(); });
    onNotify(kImageFormat, ui::notify::kSelChange,
             [this] { m_nImageFormat = item<ui::ListControl>(kImageFormat).curSel(); });
    for (int id : {kRawExtraction, kPrintToFile}) {
        onCommand(id, [this] {
            updateData(true);
            UpdateEnabling();
        });
    }
    onCommand(ui::kIdHelp, [] { ShowHelpTopic(kHelpTopic); });
}

// Defined here, where ControlAnchors is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
CPdfOptionsDlg::~CPdfOptionsDlg() = default;

void CPdfOptionsDlg::Load() {
    const pub4compat::CPdfExportOptions* stored = controllerOptions(m_nOptionsMode);
    if (stored == nullptr) return;
    m_nMethod = stored->m_nMethod;
    m_nImageType = stored->m_nImageType;
    m_nColorFormat = stored->m_nColorFormat;
    m_nImageFormat = stored->m_nImageFormat;
    m_nResolution = stored->m_nImageResolution;
    m_nQuality = stored->m_nJpegQuality;
}

bool CPdfOptionsDlg::onInitDialog() {
    // The members must hold the stored options before the base class and the list filling below
    // use them.
    Load();
    const bool result = ui::PropertyPage::onInitDialog();
    m_pAnchors = std::make_unique<ui::ControlAnchors>(*this);

    ui::ListControl types = item<ui::ListControl>(kImageType);
    types.resetContent();
    types.addString("JPEG");
    types.addString("TIFF");
    types.setCurSel(m_nImageType == kJpeg ? 0 : 1);
    FillColorList();
    if (m_nImageType != kJpeg) FillFormatList();
    FillResolutionList();
    setItemText(kQuality, formatInt(m_nQuality));
    // The handlers are run by hand to set the label, show the right one of the two overlapping
    // controls and settle the formats. The resolution text must be filled by now, since
    // OnImageTypeChanged reads it back.
    OnImageTypeChanged();
    OnColorFormatChanged();
    UpdateEnabling();
    m_bInitialised = true;
    return result;
}

// "Color", then "Grayscale" for JPEG or "Monochrome" for TIFF; a colour format the type does
// not offer becomes the one it does.
void CPdfOptionsDlg::FillColorList() {
    const bool tiff = m_nImageType != kJpeg;
    // The value is translated before the list is built, so that it always has an entry: with TIFF
    // a 1 becomes 2, with JPEG a 2 becomes 1, and 0 stays.
    if (tiff && m_nColorFormat == kGrayscale) m_nColorFormat = kMonochrome;
    if (!tiff && m_nColorFormat == kMonochrome) m_nColorFormat = kGrayscale;
    ui::ListControl colors = item<ui::ListControl>(kColorFormat);
    colors.resetContent();
    colors.setItemData(colors.addString("Color"), kColor);
    if (tiff)
        colors.setItemData(colors.addString("Monochrome"), kMonochrome);
    else
        colors.setItemData(colors.addString("Grayscale"), kGrayscale);
    colors.setCurSel(m_nColorFormat == kColor ? 0 : 1);
}

// The TIFF formats of the colour format: one fixed format for colour and greyscale, the three
// compressions for monochrome.
void CPdfOptionsDlg::FillFormatList() {
    ui::ListControl formats = item<ui::ListControl>(kImageFormat);
    formats.resetContent();
    if (m_nColorFormat == kMonochrome) {
        formats.addString("CCITT Group 4 fax");
        formats.addString("LZW compression");
        formats.addString("PackBits compression");
    } else {
        formats.addString(m_nColorFormat == kColor ? "24 bit RGB" : "8 bit grayscale");
        m_nImageFormat = 0;
    }
    // Catches an index the list does not have, such as a stored 5 against three entries, or a
    // negative one; the first entry is taken instead.
    if (m_nImageFormat < 0 || m_nImageFormat >= formats.count()) m_nImageFormat = 0;
    formats.setCurSel(m_nImageFormat);
}

// The usual resolutions; one of another value is listed after the last entry not above it.
void CPdfOptionsDlg::FillResolutionList() {
    std::vector<std::string> entries(std::begin(kResolutions), std::end(kResolutions));
    const std::string current = formatInt(m_nResolution);
    int selected = -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == current) selected = static_cast<int>(i);
    if (selected < 0) {
        // Steps past each entry not above the value: 200 passes 72, 96 and 150, stops at 300 and
        // is inserted at position 3. A value above 300 goes to the end, one below 72 to the front.
        size_t at = 0;
        while (at < entries.size() && std::atoi(entries[at].c_str()) <= m_nResolution) ++at;
        entries.insert(entries.begin() + static_cast<long>(at), current);
        selected = static_cast<int>(at);
    }
    ui::ListControl list = item<ui::ListControl>(kResolution);
    list.resetContent();
    for (const std::string& entry : entries) list.addString(entry);
    list.setCurSel(selected);
    // OnImageTypeChanged and the data exchange read the resolution from this text, not from the
    // selection.
    setItemText(kResolution, current);
}

void CPdfOptionsDlg::OnImageTypeChanged() {
    const int sel = item<ui::ListControl>(kImageType).curSel();
    m_nImageType = sel == 1 ? kTiff : kJpeg;
    // Must come before FillFormatList, which chooses its entries by the colour format that this
    // call may change.
    FillColorList();
    const bool tiff = m_nImageType != kJpeg;
    setItemText(kFormatLabel, tiff ? "Image format:" : "Image quality:");
    control(kImageFormat).show(tiff);
    control(kQuality).show(!tiff);
    if (tiff) FillFormatList();
    // The typed resolution is kept when the list is rebuilt.
    const std::string typed = itemText(kResolution);
    // An empty box keeps the earlier value. Text without leading digits gives 0, which Validate
    // refuses when printing is chosen.
    if (!typed.empty()) m_nResolution = std::atoi(typed.c_str());
    FillResolutionList();
}

void CPdfOptionsDlg::OnColorFormatChanged() {
    ui::ListControl colors = item<ui::ListControl>(kColorFormat);
    const int sel = colors.curSel();
    if (sel >= 0) m_nColorFormat = static_cast<int>(colors.itemData(sel));
    if (m_nImageType != kJpeg) {
        if (m_nColorFormat == kGrayscale) m_nColorFormat = kMonochrome;
        FillFormatList();
    } else if (m_nColorFormat == kMonochrome) {
        m_nColorFormat = kGrayscale;
    }
}

void CPdfOptionsDlg::UpdateEnabling() {
    const bool printing = m_nMethod == 1;
    for (int id : {kImageType, kColorFormat, kResolution, kImageFormat, kQuality})
        control(id).enable(printing);
}

void CPdfOptionsDlg::doDataExchange(ui::DataExchange& dx) {
    ui::ddxRadio(dx, kRawExtraction, m_nMethod);
    // A negative index, as from a group with no button checked, is taken as raw extraction.
    if (m_nMethod < 0) m_nMethod = 0;
    if (dx.saving()) {
        ui::ddxText(dx, kResolution, m_strResolution);
        ui::ddxText(dx, kQuality, m_strQuality);
    }
}

// Judges the members, not the controls, so the typed texts have to be converted first. With raw
// extraction no value is checked. A bad resolution returns at once, so one attempt shows at most
// one message.
bool CPdfOptionsDlg::Validate() {
    m_bValid = true;
    if (m_nMethod != 1) return m_bValid;
    char message[128];
    if (m_nResolution < kMinResolution || m_nResolution > kMaxResolution) {
        std::snprintf(message, sizeof message, "Please enter an Image resolution value between %d and %d.",
                      kMinResolution, kMaxResolution);
        ui::messageBox(message, {}, plat::msgbox::MB_OK | plat::msgbox::MB_ICONINFORMATION);
        control(kResolution).setFocus();
        m_bValid = false;
        return m_bValid;
    }
    if (m_nQuality < 0 || m_nQuality > 100) {
        // With TIFF the quality box is hidden and the user could not correct it, so a value such
        // as 150 becomes 75 without a message.
        if (m_nImageType != kJpeg) {
            m_nQuality = kDefaultQuality;
            setItemText(kQuality, formatInt(m_nQuality));
        } else {
            std::snprintf(message, sizeof message, "Please enter an Image quality value between %d and %d.",
                          0, 100);
            ui::messageBox(message, {}, plat::msgbox::MB_OK | plat::msgbox::MB_ICONINFORMATION);
            control(kQuality).setFocus();
            m_bValid = false;
        }
    }
    return m_bValid;
}

// Returning false keeps the page active. The order matters: updateData fills m_nMethod and the two
// strings, atoi makes numbers of the strings, and Validate reads those numbers.
bool CPdfOptionsDlg::onKillActive() {
    if (!updateData(true)) return false;
    m_nResolution = std::atoi(m_strResolution.c_str());
    m_nQuality = std::atoi(m_strQuality.c_str());
    return Validate();
}

void CPdfOptionsDlg::Store() {
    // A page never shown holds only the header's defaults, which would replace the stored options
    // without this load.
    if (!m_bInitialised) Load();
    pub4compat::CPdfExportOptions* stored = controllerOptions(m_nOptionsMode);
    if (stored == nullptr) return;
    // Starting from a copy keeps the fields this page does not edit and hands over the changes in
    // one call.
    pub4compat::CPdfExportOptions changed(*stored);
    changed.m_nMethod = m_nMethod;
    changed.m_bMethodFlag = m_nMethod == 0;
    changed.m_nImageType = m_nImageType;
    changed.m_nColorFormat = m_nColorFormat;
    changed.m_nImageFormat = m_nImageFormat;
    changed.m_nImageResolution = m_nResolution;
    changed.m_nOutputResolution = m_nResolution;
    changed.m_nJpegQuality = m_nQuality;
    stored->SetOptions(changed);
}
