/*
 * Hosts a search box that moves a word list to the text typed or picked in it, and a plain
 * coloured strip. Keystrokes and list choices both post kGoToWordMessage, whose handler hands the
 * box's current text to the driver. Create loads the history; destroying the window or setting a
 * word from outside saves it.
 */
#include "display/wordindex/WISearchComboBox.h"

#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ControlFactory.h"
#include "shell/kit/controls/HistoryComboBox.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr int kHistoryEntries = 10;
constexpr int kTextLimit = 100;
constexpr int kInset = 2;

}  // namespace

CWISearchComboBox::CWISearchComboBox(std::string contentIdText) : m_strContentId(std::move(contentIdText)) {
    // Posted rather than called directly, so the text is read after the combo box has finished
    // updating it.
    onNotify(kComboId, ui::notify::kComboSelEndOk, [this] { postMessage(kGoToWordMessage); });
    onMessage(kGoToWordMessage, [this](std::uintptr_t, std::intptr_t) -> std::intptr_t {
        // A posted message can arrive once the box is hidden, and is then ignored.
        if (isVisible() && m_pCombo && m_pDriver != nullptr) m_pDriver->GoToWord(m_pCombo->Combo().text());
        return 0;
    });
}

CWISearchComboBox::~CWISearchComboBox() {
    // Destroying the window here, while m_pCombo still exists, lets onDestroy save the history;
    // from the base destructor the call would no longer reach this class's override.
    destroy();
}

std::string CWISearchComboBox::GetHistoryName() const {
    return "SearchCombo" + m_strContentId;
}

bool CWISearchComboBox::Create(ui::Window* parent, const gfx::Rect& rect,
                               IWordDriverMessageInterface* driver) {
    m_pParent = parent;
    m_pDriver = driver;
    setParent(parent);
    if (!create(ui::WindowKind::Child, rect)) return false;

    m_pCombo = std::make_unique<CHistoryComboBoxEx>(GetHistoryName(), kHistoryEntries, kTextLimit, this);
    // The history of a search box lasts only while the box exists.
    m_pCombo->SetDropHistory(true);
    ui::ControlRow row;
    row.id = kComboId;
    row.kind = ui::ControlKind::ComboBox;
    row.style = ui::style::kComboDropDown;
    // Relative to this window, not the parent: a 200 by 24 box gives 2 to 198 across and 2 to 22
    // down.
    const gfx::Rect inner{kInset, kInset, rect.width() - kInset, rect.height() - kInset};
    ui::Control combo = ui::createControl(*this, row, inner);
    if (!combo.isValid()) return false;
    m_pCombo->Attach(ui::ComboBox(combo));
    // The resolution comes from this window's own context, so it must already have been created.
    m_font = gfx::FontSpec{"MS Sans Serif", gfx::heightForPoints(10, measuringDC().dpiY()), 400};
    m_pCombo->Combo().setFont(m_font);
    // Every character typed moves the list after the box has taken it.
    m_pCombo->Combo().setKeyFilter([this](const ui::KeyStroke& key) {
        if (key.character != 0) postMessage(kGoToWordMessage);
        // False lets the box handle the key itself; keys that carry no character post nothing.
        return false;
    });
    m_pCombo->LoadHistory();
    m_pCombo->Combo().setItemHeight(m_pCombo->Combo().editHeight());
    if (m_pCombo->Combo().count() > 0) m_pCombo->Combo().setCurSel(0);
    show();
    return true;
}

void CWISearchComboBox::onSize(int width, int height) {
    ui::Window::onSize(width, height);
    // The box is its edit field: the dropped list opens as a pop-up of its own, so a box as tall
    // as the list would centre its text far below the band it shows in.
    if (m_pCombo) m_pCombo->Combo().move(gfx::Rect{kInset, kInset, width - kInset, height - kInset});
}

void CWISearchComboBox::onDestroy() {
    if (m_pCombo) m_pCombo->SaveHistory();
    ui::Window::onDestroy();
}

void CWISearchComboBox::SetSelectedWord(const std::string& word) {
    if (!m_pCombo) return;
    // No kGoToWordMessage is posted here, so showing a word chosen elsewhere does not itself ask
    // the driver to move.
    m_pCombo->Combo().setText(word);
    m_pCombo->SaveHistory();
}

bool CWISearchComboSplit::Create(const gfx::Rect& rect) {
    if (!create(ui::WindowKind::Child, rect)) return false;
    show();
    return true;
}

void CWISearchComboSplit::onPaint(gfx::DC& dc) {
    dc.fillRect(clientRect(), gfx::rgb(180, 210, 248));
}
