/*
 * Builds the preview's toolbar from the table GetButtons() returns and keeps its zoom box filled
 * and in place. CreateBar() cuts the picture strip into icons, makes the bar, adds the entries
 * from left to right and lets CreateControls() set widths and prepare the zoom box. The image
 * toolbar changes only the table, the strip and the Best Fit state, through virtual functions.
 * Creation therefore has to stay out of the constructor, where those calls would not reach the
 * derived class.
 */
#include "printing/preview/PreviewToolbar.h"

#include <string>

#include "platform/gfx/DC.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ComboBox.h"
#include "printing/preview/PreviewResources.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr int kZoomPresets[] = {50, 75, 87, 100, 125, 150, 200};
constexpr int kCloseId = 52;
constexpr int kBestFitId = 5002;
// The width a separator has unless its command's width is set.
constexpr int kSeparatorWidth = 8;

// Drawing knows a separator by its id alone, so a new separator id in a button table must be added
// here too, or it gets no line.
bool isSeparatorId(int id) {
    return id == 0 || id == 59 || id == 61;
}

}  // namespace

CPreviewToolbarVX::CPreviewToolbarVX() : ToolBar(nullptr) {
    RegisterPreviewResources();
}

CPreviewToolbarVX::~CPreviewToolbarVX() = default;

std::vector<CPreviewToolbarVX::SButton> CPreviewToolbarVX::GetButtons() const {
    return {{50, 0}, {51, 1}, {52, 2}, {59, -1, true}, {60, -1, true}, {61, -1, true},
            {53, 3}, {54, 4}, {55, 5}, {56, 6},        {59, -1, true}};
}

std::vector<CPreviewToolbarVX::SButton> CImagePreviewToolbar::GetButtons() const {
    return {{50, 0},   {51, 1},   {59, -1, true}, {60, -1, true}, {61, -1, true},
            {53, 2},   {54, 3},   {55, 4},        {56, 5},        {0, -1, true},
            {5002, 6}, {5000, 7}, {5001, 8},      {0, -1, true},  {52, 9}};
}

bool CPreviewToolbarVX::CreateBar(ui::Window* parent) {
    CreateImageLists();
    const std::vector<SButton> buttons = GetButtons();
    if (parent == nullptr || !setParent(parent) || !createBar()) return false;
    for (const SButton& b : buttons) {
        // This test must come first: the zoom box's entry also has its separator flag set and
        // would otherwise become a disabled button.
        if (b.command == kZoomBoxId) {
            addComboBox(kZoomBoxId, 64);
        } else if (b.separator) {
            // A separator is an empty, disabled entry that draws its line over itself.
            ui::ToolControl separator = addButton(b.command);
            separator.setEnabled(false);
            separator.setWidth(kSeparatorWidth);
        } else {
            addButton(b.command);
        }
    }
    if (!CreateControls()) return false;
    show();
    return true;
}

bool CPreviewToolbarVX::CreateImageLists() {
    const std::optional<gfx::Image> strip = ui::res::loadBitmap(GetBitmapId());
    if (!strip) return false;
    for (const SButton& b : GetButtons()) {
        if (b.image < 0) continue;
        gfx::Image icon(16, 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Image 3 is read from columns 48 to 63. The mask keeps the three colour bytes for
                // the comparison with white.
                const gfx::Color c = strip->pixel(16 * b.image + x, y) & 0xFFFFFF;
                if (c != gfx::rgb(255, 255, 255)) icon.setPixel(x, y, c);  // white stays transparent
            }
        }
        setCommandIcon(b.command, icon);
    }
    return true;
}

bool CPreviewToolbarVX::CreateControls() {
    // Widths go by command: the first control with the id gets it.
    const struct {
        int id;
        int width;
    } widths[] = {{kZoomBoxId, 64}, {kCloseId, 40}, {59, 12}, {61, 12}};
    // Only the first 59 grows to 12 pixels; the transcript bar's second one keeps kSeparatorWidth.
    for (const auto& w : widths) control(w.id).setWidth(w.width);
    ui::ComboBox zoom = GetZoomBox();
    if (!zoom.isValid()) return false;
    zoom.setFont(gfx::stockFont(gfx::StockFont::DefaultGui));
    zoom.setItemHeight(18);
    // The zoom box is placed by its entry's rectangle, so the layout comes first.
    layout();
    PlaceZoomBox();
    ShowZoomPercent(100);
    return true;
}

int CPreviewToolbarVX::GetHeight() {
    // Zero means not measured yet.
    if (m_nHeight == 0) {
        m_nHeight = windowRect().height();
        if (m_nHeight == 0) m_nHeight = 26;
    }
    return m_nHeight;
}

void CPreviewToolbarVX::ShowZoomPercent(int percent) {
    ui::ComboBox zoom = GetZoomBox();
    zoom.resetContent();
    bool added = false;
    const auto add = [&zoom, percent](int value) {
        const int index = zoom.addString(std::to_string(value) + "%");
        if (value == percent) zoom.setCurSel(index);
    };
    // For 110 the list reads 50, 75, 87, 100, 110, 125, 150, 200. For 100 the preset itself sets
    // added, which keeps 125 from adding 100 again.
    for (const int preset : kZoomPresets) {
        if (percent < preset && !added) {
            add(percent);
            added = true;
        }
        if (preset == percent) added = true;
        add(preset);
    }
}

ui::ComboBox CPreviewToolbarVX::GetZoomBox() const {
    return ui::ComboBox(control(kZoomBoxId).control());
}

void CPreviewToolbarVX::EnableButton(int command, bool enable) {
    control(command).setEnabled(enable);
}

void CPreviewToolbarVX::onSize(int width, int height) {
    ToolBar::onSize(width, height);
    PlaceZoomBox();
}

void CPreviewToolbarVX::PlaceZoomBox() {
    ui::ComboBox zoom = GetZoomBox();
    const gfx::Rect item = control(kZoomBoxId).rect();
    // The box follows its entry sideways but keeps rows 2 to 22; an empty rectangle leaves it
    // where it was.
    if (zoom.isValid() && !item.isEmpty()) zoom.move(gfx::Rect{item.left, 2, item.right, 22});
}

void CPreviewToolbarVX::onDrawButtonOver(gfx::DC& dc, const ui::ToolControl& button) {
    const gfx::Rect r = button.rect();
    if (button.type() == ui::ToolControlType::Button && isSeparatorId(button.id())) {
        // An entry from 100 to 112 gets its line at x = 106.
        const int x = (r.left + r.right) / 2;
        dc.setPen(gfx::sysColor(gfx::kColorBtnShadow));
        dc.moveTo(x, r.top + 3);
        dc.lineTo(x, r.bottom - 3);
        return;
    }
    // Close has an empty picture, so its caption is drawn here.
    if (button.id() != kCloseId) return;
    dc.selectFont(gfx::stockFont(gfx::StockFont::DefaultGui));
    dc.setBkMode(gfx::BkMode::Transparent);
    dc.setTextColor(gfx::rgb(0, 0, 0));
    gfx::Rect caption = r;
    caption.top += 4;
    dc.drawText("&Close", caption, gfx::dt::kCenter);
}

void CImagePreviewToolbar::SetBestFitState(bool on) {
    ui::ToolControl bestFit = control(kBestFitId);
    bestFit.setEnabled(true);
    bestFit.setChecked(on);
}
