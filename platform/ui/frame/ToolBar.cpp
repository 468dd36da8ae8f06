/*
 * Lays out, paints and runs a bar of command controls: buttons and popups it draws itself, and
 * combo boxes, sliders and edits that are Qt widgets on top of it. The state of a control is an
 * Item shared by the bar's list, while ToolControl handles refer to it weakly. Changes go through
 * layout(), which stores the rectangles that painting and hit testing then use. Clicks and widget
 * signals become commands sent to the owner, and an idle pass asks the same owner for enabled,
 * checked and caption state. createBar() has to come before adding combo boxes, sliders or edits,
 * which need the bar's widget as their parent.
 */
#include "platform/ui/frame/ToolBar.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSlider>
#include <algorithm>
#include <map>
#include <optional>

#include "platform/gfx/DC.h"
#include "platform/gfx/QtBridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/ControlAccess.h"
#include "platform/ui/frame/CommandStrings.h"
#include "platform/ui/frame/Frame.h"
#include "platform/ui/window/Idle.h"
#include "platform/ui/window/PopupMenu.h"

namespace plat::ui {

namespace {

constexpr int kMargin = 2;
constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;
constexpr int kIconSize = 16;
constexpr int kGroupGap = 8;
constexpr int kArrowWidth = 11;
constexpr int kDefaultControlWidth = 100;
// Serves both as the width of a slider without one of its own when rows are broken and as the
// least it is stretched to.
constexpr int kMinStretchedSlider = 40;

// One store for the whole program, keyed by command id, so an icon set once appears on every bar
// with that command. As a function's static it is built at first use.
std::map<int, gfx::Image>& iconStore() {
    static std::map<int, gfx::Image> icons;
    return icons;
}

// The icon drawn for a disabled control: grey, and faded towards the bar.
gfx::Image greyed(const gfx::Image& icon) {
    gfx::Image result(icon.width(), icon.height());
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            if (icon.alpha(x, y) == 0) continue;
            const gfx::Color c = icon.pixel(x, y);
            // The weights add up to 100, so grey stays within 0 to 255. Pure red gives 76, and
            // mixing one part of it with two parts of 192 gives 153; black ends at 128 and white
            // at 213, which leaves little contrast.
            const int grey = (gfx::redOf(c) * 30 + gfx::greenOf(c) * 59 + gfx::blueOf(c) * 11) / 100;
            const int faded = (grey + 2 * 192) / 3;
            result.setPixel(x, y, gfx::rgb(faded, faded, faded));
        }
    }
    return result;
}

}  // namespace

// Shared by the bar and, for moments, by a handle that has locked it. The bar pointer is cleared
// when the bar goes, so code that reaches an Item through a handle must test it.
struct ToolControl::Item {
    ToolBar* bar = nullptr;
    int id = 0;
    ToolControlType type = ToolControlType::Button;
    std::string caption;
    // Unset means the command's own tip is used; set but empty means no tip at all.
    std::optional<std::string> tooltip;
    std::optional<std::string> reason;  // why the button is grey, from its update handler
    ToolStyle style = ToolStyle::Icon;
    // Zero stands for the icon of the control's own command id.
    int iconId = 0;
    bool beginGroup = false;
    bool rightAligned = false;
    // Zero or less leaves the width to itemWidth(), and lets a slider stretch.
    int width = 0;
    bool enabled = true;
    bool checked = false;
    bool ownerState = false;  // enabled and checked are the owner's, not the update pass's
    // In client coordinates, written by layout(). Painting skips a control whose rectangle is
    // empty.
    gfx::Rect rect;
    int separatorX = -1;  // where the group line is drawn; -1 for none
    // Null for the buttons and popups the bar paints itself. A QPointer clears itself when Qt
    // deletes the widget, for example together with the bar's window.
    QPointer<QWidget> widget;
    Menu menu;
    PopupPlacement placement;
    bool settingValue = false;  // a slider's range or position is being set by its owner
};

struct ToolBar::Impl {
    int id = kToolBarId;
    std::vector<std::shared_ptr<ToolControl::Item>> items;
    CommandTarget* owner = nullptr;
    gfx::Color background = gfx::sysColor(gfx::kColorBtnFace);
    std::optional<gfx::Color> border;
    // Points into items without owning; code that takes a control out of the list must clear hot
    // and pressed first.
    ToolControl::Item* hot = nullptr;
    ToolControl::Item* pressed = nullptr;
    int idleHandler = 0;
    // Where the last popup was put, in screen coordinates.
    gfx::Rect lastPopup;

    // The result of placing one control, kept apart from the Item so that place() can also be run
    // just to measure.
    struct Placed {
        ToolControl::Item* item;
        gfx::Rect rect;
        int separatorX;
    };
    // Places the visible controls at a width; returns the height the bar needs.
    int place(const ToolBar& bar, int width, std::vector<Placed>* placed) const;
    int itemWidth(const ToolBar& bar, const ToolControl::Item& item) const;
    int rowHeight() const;
};

// Tells when an edit on the bar loses the focus.
class EditFocusWatch : public QObject {
public:
    EditFocusWatch(QObject* parent, std::function<void()> lost) : QObject(parent), m_lost(std::move(lost)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) m_lost();
        // The event is only observed; the edit must still get it to end its own focus handling.
        return false;
    }

private:
    std::function<void()> m_lost;
};

// Mouse input of the bar's own window: hot tracking, presses, clicks and tips.
class ToolBarInput : public QObject {
public:
    ToolBarInput(ToolBar& bar, QWidget* widget) : QObject(widget), m_bar(bar) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ToolControl::Item* itemAt(const QPoint& p) const;
    void setHot(ToolControl::Item* item);
    ToolBar& m_bar;
};

// ToolControl ----------------------------------------------------------------------------------

namespace {
std::string tipOf(const ToolControl::Item& item) {
    // A grey button tells why it is grey, when its update handler gives the reason.
    if (!item.enabled && item.reason) return *item.reason;
    // The tip is chosen in order: the reason for being grey, the tooltip set by the owner, then
    // the command's tip.
    return item.tooltip ? *item.tooltip : commandTip(item.id);
}
}  // namespace

bool ToolControl::isValid() const {
    // A handle keeps nothing alive: it becomes invalid once the bar's list lets go of the control.
    // The getters then return defaults and the setters do nothing.
    return !m_item.expired();
}
int ToolControl::id() const {
    const auto item = m_item.lock();
    return item ? item->id : 0;
}
ToolControlType ToolControl::type() const {
    const auto item = m_item.lock();
    return item ? item->type : ToolControlType::Button;
}

namespace {
// Ask for a new layout when the change can move controls or alter a tip, since tips are registered
// by layout(); otherwise a repaint is enough.
void repaintBar(const std::shared_ptr<ToolControl::Item>& item, bool relayout) {
    if (!item || item->bar == nullptr) return;
    if (relayout) item->bar->layout();
    item->bar->invalidate();
}
}  // namespace

void ToolControl::setCaption(const std::string& caption) {
    const auto item = m_item.lock();
    if (!item || item->caption == caption) return;
    item->caption = caption;
    // An icon-only button does not show its caption, so its width cannot change.
    repaintBar(item, item->style != ToolStyle::Icon);
}
std::string ToolControl::caption() const {
    const auto item = m_item.lock();
    return item ? item->caption : std::string();
}
void ToolControl::setTooltip(const std::string& tooltip) {
    const auto item = m_item.lock();
    if (!item) return;
    item->tooltip = tooltip;
    // The tip is handed over in layout(), so a new text takes effect only by laying out again.
    repaintBar(item, true);
}
std::string ToolControl::tooltip() const {
    const auto item = m_item.lock();
    return item ? tipOf(*item) : std::string();
}
void ToolControl::setStyle(ToolStyle style) {
    const auto item = m_item.lock();
    if (!item || item->style == style) return;
    item->style = style;
    repaintBar(item, true);
}
ToolStyle ToolControl::style() const {
    const auto item = m_item.lock();
    return item ? item->style : ToolStyle::Icon;
}
void ToolControl::setIconId(int iconId) {
    const auto item = m_item.lock();
    if (!item || item->iconId == iconId) return;
    item->iconId = iconId;
    repaintBar(item, false);
}
int ToolControl::iconId() const {
    const auto item = m_item.lock();
    return item ? (item->iconId != 0 ? item->iconId : item->id) : 0;
}
void ToolControl::setBeginGroup(bool begins) {
    const auto item = m_item.lock();
    if (!item) return;
    item->beginGroup = begins;
    repaintBar(item, true);
}
bool ToolControl::beginsGroup() const {
    const auto item = m_item.lock();
    return item && item->beginGroup;
}
void ToolControl::setRightAligned(bool right) {
    const auto item = m_item.lock();
    if (!item) return;
    item->rightAligned = right;
    repaintBar(item, true);
}
bool ToolControl::isRightAligned() const {
    const auto item = m_item.lock();
    return item && item->rightAligned;
}
void ToolControl::setWidth(int width) {
    const auto item = m_item.lock();
    if (!item) return;
    item->width = width;
    repaintBar(item, true);
}
void ToolControl::setEnabled(bool enabled) {
    const auto item = m_item.lock();
    if (!item) return;
    // From here on updateControls() passes over this control entirely, its caption and grey reason
    // included. The one flag covers both states: setting the check alone also freezes enabled at
    // its present value.
    item->ownerState = true;
    item->enabled = enabled;
    if (item->widget) item->widget->setEnabled(enabled);
    repaintBar(item, false);
}
void ToolControl::setChecked(bool checked) {
    const auto item = m_item.lock();
    if (!item) return;
    item->ownerState = true;
    item->checked = checked;
    repaintBar(item, false);
}
bool ToolControl::isEnabled() const {
    const auto item = m_item.lock();
    return item && item->enabled;
}
bool ToolControl::isChecked() const {
    const auto item = m_item.lock();
    return item && item->checked;
}
gfx::Rect ToolControl::rect() const {
    const auto item = m_item.lock();
    return item ? item->rect : gfx::Rect{};
}
Control ToolControl::control() const {
    const auto item = m_item.lock();
    // A painted button has no widget behind it and gives an empty Control.
    return item && item->widget ? controlFor(item->widget) : Control();
}
namespace {
QSlider* sliderOf(const ToolControl::Item* item) {
    return item && item->type == ToolControlType::Slider ? qobject_cast<QSlider*>(item->widget.data())
                                                         : nullptr;
}
}  // namespace

void ToolControl::setRange(int lower, int upper) {
    const auto item = m_item.lock();
    if (QSlider* slider = sliderOf(item.get())) {
        // Narrowing a range can push the position along and make Qt emit valueChanged; the flag
        // keeps that from being sent as a move by the user. An upper bound below the lower is
        // raised to it, so 10 and 5 give the range 10 to 10.
        item->settingValue = true;
        slider->setRange(lower, std::max(lower, upper));
        item->settingValue = false;
    }
}

void ToolControl::setPos(int pos) {
    const auto item = m_item.lock();
    if (QSlider* slider = sliderOf(item.get())) {
        item->settingValue = true;
        slider->setValue(pos);
        item->settingValue = false;
    }
}

int ToolControl::pos() const {
    const QSlider* slider = sliderOf(m_item.lock().get());
    return slider ? slider->value() : 0;
}

int ToolControl::rangeMin() const {
    const QSlider* slider = sliderOf(m_item.lock().get());
    return slider ? slider->minimum() : 0;
}

int ToolControl::rangeMax() const {
    const QSlider* slider = sliderOf(m_item.lock().get());
    return slider ? slider->maximum() : 0;
}

void ToolControl::setPopupMenu(const Menu& menu) {
    // No layout is needed: the width of a popup button does not depend on its menu, whose size is
    // measured when it opens.
    if (const auto item = m_item.lock()) item->menu = menu;
}

Menu ToolControl::popupMenu() const {
    const auto item = m_item.lock();
    return item ? item->menu : Menu();
}

ToolBar* ToolControl::bar() const {
    const auto item = m_item.lock();
    return item ? item->bar : nullptr;
}

// Layout --------------------------------------------------------------------------------------

int ToolBar::Impl::rowHeight() const {
    // All rows share one height, that of the tallest widget on the bar but at least a button's, so
    // a combo box in one row makes the others higher too.
    int height = kButtonHeight;
    for (const auto& item : items) {
        if (item->widget) height = std::max(height, item->widget->sizeHint().height());
    }
    return height;
}

int ToolBar::Impl::itemWidth(const ToolBar& bar, const ToolControl::Item& item) const {
    if (item.type == ToolControlType::ComboBox || item.type == ToolControlType::Edit) {
        const int width = item.width > 0 ? item.width : kDefaultControlWidth;
        // A combo box shows its entries whole ("100%", not "100" and a cut-off sign): it is
        // never narrower than its widest entry needs.
        const auto* combo = qobject_cast<const QComboBox*>(item.widget.data());
        if (combo != nullptr && combo->count() > 0) return std::max(width, combo->sizeHint().width());
        return width;
    }
    if (item.type == ToolControlType::Slider) return item.width > 0 ? item.width : kMinStretchedSlider;
    // A width set by the owner wins over the measured one for painted buttons as well.
    if (item.width > 0) return item.width;
    const QFontMetrics metrics(gfx::qt::toQFont(bar.font(), 96));
    const int text = metrics.horizontalAdvance(gfx::qt::toQString(item.caption));
    int width = kButtonWidth;
    if (item.style == ToolStyle::Caption) {
        // Six pixels on each side of the text, matching where onPaint() starts it.
        width = text + 12;
    } else if (item.style == ToolStyle::IconAndCaption && !item.caption.empty()) {
        width = kButtonWidth + text + 6;
    }
    // A popup with icon and a caption 40 pixels wide takes 23 + 40 + 6 for those and 11 for the
    // arrow, 80 in all.
    if (item.type == ToolControlType::Popup) width += kArrowWidth;
    return width;
}

// Flows the controls from left to right, breaking rows at the right margin, then puts the
// right-aligned ones at the end. It changes no Item, so heightForWidth() and layout() share it and
// cannot disagree about where a row breaks. With a null placed it only measures.
int ToolBar::Impl::place(const ToolBar& bar, int width, std::vector<Placed>* placed) const {
    const int row = rowHeight();
    const int right = std::max(width - kMargin, kMargin);
    int x = kMargin;
    int y = kMargin;
    const auto put = [&](ToolControl::Item* item, int left, int separatorX, int w) {
        if (placed != nullptr)
            placed->push_back(Placed{item, gfx::Rect{left, y, left + w, y + row}, separatorX});
    };
    // Summed before anything is placed, because a stretched slider has to leave this much free.
    int rightWidth = 0;
    for (const auto& item : items) {
        if (!item->rightAligned) continue;
        rightWidth += itemWidth(bar, *item) + (item->beginGroup ? kGroupGap : 0);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        if (item->rightAligned) continue;
        int w = itemWidth(bar, *item);
        // A group gap separates a control from the one before it, so the first in a row has none.
        // A 23-wide button at 2 followed by one that begins a group puts the second at 33 and the
        // line at 29, the middle of the gap.
        int gap = item->beginGroup && x > kMargin ? kGroupGap : 0;
        // The first control of a row is never moved down: one wider than the bar stays there and
        // runs past the edge, where breaking again would only leave empty rows.
        if (x > kMargin && x + gap + w > right) {
            x = kMargin;
            y += row;
            gap = 0;
        }
        if (item->type == ToolControlType::Slider && item->width <= 0) {
            // A stretched slider takes what the controls after it and those at the right leave.
            int after = 0;
            for (std::size_t k = i + 1; k < items.size(); ++k) {
                if (items[k]->rightAligned) continue;
                after += itemWidth(bar, *items[k]) + (items[k]->beginGroup ? kGroupGap : 0);
            }
            // On a bar 300 wide right is 298. A slider at x = 2 with one 23-wide button after it
            // and another at the right gets 298 - 23 - 23 - 2 = 250 and ends at 252, so the three
            // fill the row. When little is left it keeps its minimum, and later controls may break
            // into a new row.
            w = std::max(kMinStretchedSlider, right - rightWidth - after - x - gap);
        }
        put(item.get(), x + gap, gap > 0 ? x + gap / 2 : -1, w);
        x += gap + w;
    }
    // The controls aligned right go after the others, at the right end of the last row.
    if (rightWidth > 0) {
        // The group at the right stays together: if it does not fit behind the last control, all
        // of it goes to a new row.
        if (x > kMargin && x + rightWidth > right) y += row;
        // A group wider than the bar starts at the left margin and is cut at the right, not at the
        // left.
        int rx = std::max(right - rightWidth, kMargin);
        for (const auto& item : items) {
            if (!item->rightAligned) continue;
            // Unlike in the flow above, the first control here keeps its gap too, since rightWidth
            // has counted it.
            const int gap = item->beginGroup ? kGroupGap : 0;
            const int w = itemWidth(bar, *item);
            put(item.get(), rx + gap, gap > 0 ? rx + gap / 2 : -1, w);
            rx += gap + w;
        }
    }
    // y is the top of the last row, so one row of plain buttons needs 2 + 22 + 2 = 26 pixels. A
    // bar without controls gets the same height.
    return y + row + kMargin;
}

// ToolBar -------------------------------------------------------------------------------------

ToolBar::ToolBar(Window* parent) : Window(parent), m_bar(std::make_unique<Impl>()) {}

ToolBar::~ToolBar() {
    // The idle handler captures this bar and must not run after it is gone.
    if (m_bar->idleHandler != 0) removeIdleHandler(m_bar->idleHandler);
    // Handles that outlive the bar answer empty.
    for (const auto& item : m_bar->items) item->bar = nullptr;
}

bool ToolBar::createBar(int id) {
    if (!create(WindowKind::Child, gfx::Rect{0, 0, 0, 0})) return false;
    m_bar->id = id;
    QWidget* w = widgetOf(this);
    // Hot tracking needs moves while no button is held, which Qt sends only with tracking on.
    w->setMouseTracking(true);
    w->setAttribute(Qt::WA_Hover);
    w->installEventFilter(new ToolBarInput(*this, w));
    // Once events settle, every visible bar asks its controls' state along its owner's route.
    m_bar->idleHandler = addIdleHandler([this] {
        if (isVisible()) updateControls();
    });
    return true;
}

int ToolBar::barId() const {
    return m_bar->id;
}

namespace {
// Fills in what all kinds of controls share. The callers add the widget or menu before putting the
// item on the list, so layout() meets it complete.
std::shared_ptr<ToolControl::Item> newItem(ToolBar* bar, int id, ToolControlType type, bool beginGroup) {
    auto item = std::make_shared<ToolControl::Item>();
    item->bar = bar;
    item->id = id;
    item->type = type;
    item->beginGroup = beginGroup;
    return item;
}
}  // namespace

ToolControl ToolBar::addButton(int id, bool beginGroup) {
    auto item = newItem(this, id, ToolControlType::Button, beginGroup);
    m_bar->items.push_back(item);
    layout();
    return ToolControl(item);
}

ToolControl ToolBar::addComboBox(int id, int width, bool editable, bool beginGroup) {
    QWidget* host = widgetOf(this);
    // Without the bar's window there is no parent for the widget, and the caller gets an empty
    // handle.
    if (host == nullptr) return ToolControl();
    auto item = newItem(this, id, ToolControlType::ComboBox, beginGroup);
    item->width = width;
    auto* combo = new QComboBox(host);
    combo->setEditable(editable);
    // Its size hint follows its entries; a change asks the bar to lay out again.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    markControl(combo, id, ControlKind::ComboBox);
    applyFont(combo, font());
    // Picking an entry, or Enter in the edit part, runs the control's command.
    QObject::connect(combo, &QComboBox::activated, host, [this, host, id] {
        if (!ownsWidget(*this, host)) return;
        // The route is looked up when the command is sent, not when the control is added, so a
        // later setOwner() takes effect. With neither owner nor parent the bar itself is the
        // target.
        callGuarded([this, id] { sendCommand(owner() != nullptr ? *owner() : *this, id); });
    });
    item->widget = combo;
    // Qt leaves a child hidden when it is added to a parent already on the screen, so it is shown
    // explicitly.
    combo->show();
    m_bar->items.push_back(item);
    layout();
    return ToolControl(item);
}

ToolControl ToolBar::addSlider(int id, int width, bool beginGroup) {
    QWidget* host = widgetOf(this);
    if (host == nullptr) return ToolControl();
    auto item = newItem(this, id, ToolControlType::Slider, beginGroup);
    item->width = width;
    auto* slider = new QSlider(Qt::Horizontal, host);
    // Moving the slider leaves the keyboard focus where it was.
    slider->setFocusPolicy(Qt::NoFocus);
    // Only the user's moves are told: the owner setting the range or position hears nothing.
    QObject::connect(slider, &QSlider::valueChanged, host, [this, host, raw = item.get(), id] {
        // Ownership is tested first; the item behind the raw pointer is read only when the bar
        // still has the widget.
        if (!ownsWidget(*this, host) || raw->settingValue) return;
        callGuarded(
            [this, id] { sendCommand(owner() != nullptr ? *owner() : *this, id, notify::kSliderMoved); });
    });
    item->widget = slider;
    slider->show();
    m_bar->items.push_back(item);
    layout();
    return ToolControl(item);
}

ToolControl ToolBar::addEdit(int id, int width, bool beginGroup) {
    QWidget* host = widgetOf(this);
    if (host == nullptr) return ToolControl();
    auto item = newItem(this, id, ToolControlType::Edit, beginGroup);
    item->width = width;
    auto* edit = new QLineEdit(host);
    markControl(edit, id, ControlKind::Edit);
    applyFont(edit, font());
    QObject::connect(edit, &QLineEdit::returnPressed, host, [this, host, id] {
        if (!ownsWidget(*this, host)) return;
        callGuarded([this, id] { sendCommand(owner() != nullptr ? *owner() : *this, id); });
    });
    // The user's changes and the loss of the focus go along the route as the edit's
    // notifications, as a bar's edit control sends them to its owner.
    QObject::connect(edit, &QLineEdit::textEdited, host, [this, host, id] {
        if (!ownsWidget(*this, host)) return;
        callGuarded(
            [this, id] { sendCommand(owner() != nullptr ? *owner() : *this, id, notify::kEditChange); });
    });
    // The watch is a child of the edit and is deleted with it.
    edit->installEventFilter(new EditFocusWatch(edit, [this, host, id] {
        if (!ownsWidget(*this, host)) return;
        callGuarded(
            [this, id] { sendCommand(owner() != nullptr ? *owner() : *this, id, notify::kEditKillFocus); });
    }));
    item->widget = edit;
    edit->show();
    m_bar->items.push_back(item);
    layout();
    return ToolControl(item);
}

ToolControl ToolBar::addPopup(int id, int menuId, bool beginGroup) {
    auto item = newItem(this, id, ToolControlType::Popup, beginGroup);
    item->style = ToolStyle::IconAndCaption;
    // When there is no menu with this id the control is still added, with an empty menu that
    // setPopupMenu() can replace.
    if (const Menu* menu = contextMenuResource(menuId)) item->menu = *menu;
    m_bar->items.push_back(item);
    layout();
    return ToolControl(item);
}

void ToolBar::setPopupPlacement(int id, PopupPlacement placement) {
    for (const auto& item : m_bar->items) {
        if (item->id == id) item->placement = std::move(placement);
    }
}

gfx::Rect ToolBar::lastPopupRect() const {
    return m_bar->lastPopup;
}

namespace {

// The size of a menu as the layer shows it.
void addItems(QMenu& target, const Menu& menu) {
    for (const MenuItem& item : menu.items) {
        if (item.separator) {
            target.addSeparator();
        } else if (item.popup) {
            addItems(*target.addMenu(gfx::qt::toQString(item.text)), *item.popup);
        } else {
            target.addAction(gfx::qt::toQString(item.text));
        }
    }
}

// Builds a throwaway QMenu just to ask its size; it is never shown. openPopup() needs the size
// beforehand to offer a rectangle to the placement.
gfx::Size menuSize(const Menu& menu, QWidget* owner) {
    QMenu sized(owner);
    addItems(sized, menu);
    const QSize size = sized.sizeHint();
    return gfx::Size{size.width(), size.height()};
}

}  // namespace

void ToolBar::openPopup(ToolControl::Item& item) {
    const gfx::Point topLeft = clientToScreen(gfx::Point{item.rect.left, item.rect.top});
    const gfx::Rect button{topLeft.x, topLeft.y, topLeft.x + item.rect.width(),
                           topLeft.y + item.rect.height()};
    const gfx::Size size = menuSize(item.menu, widgetOf(this));
    // By default the menu hangs under the button, left edges in line: a button at 100, 50 on the
    // screen and 22 high has its menu at 100, 72. A placement gets both rectangles and returns the
    // one to use.
    gfx::Rect menu{button.left, button.bottom, button.left + size.cx, button.bottom + size.cy};
    if (item.placement) menu = item.placement(menu, button);
    m_bar->lastPopup = menu;
    // A copy, so that the menu on display stays whole if the item's own menu is replaced while it
    // is open.
    const Menu shown = item.menu;
    // A placement that widens the menu widens its items with it.
    trackPopupMenu(shown, gfx::Point{menu.left, menu.top}, owner() != nullptr ? owner() : this, this,
                   item.placement ? menu.width() : 0);
}

bool ToolBar::loadToolBar(int resourceId) {
    const res::ToolBarResource* resource = res::findToolBar(resourceId);
    if (resource == nullptr) return false;
    loadCommandIcons(resourceId);
    bool group = false;
    for (const int id : resource->items) {
        // An id of 0 is a separator and becomes a flag on the next button. Several in a row count
        // as one, and one at the end has no effect: 10, 0, 0, 11 gives two buttons, the second
        // beginning a group.
        if (id == 0) {
            group = true;
            continue;
        }
        addButton(id, group);
        group = false;
    }
    return true;
}

ToolControl ToolBar::control(int id) const {
    // With the same id on several controls the first one added is returned.
    for (const auto& item : m_bar->items) {
        if (item->id == id) return ToolControl(item);
    }
    return ToolControl();
}

std::vector<ToolControl> ToolBar::controls() const {
    std::vector<ToolControl> result;
    for (const auto& item : m_bar->items) result.emplace_back(item);
    return result;
}

void ToolBar::setOwner(CommandTarget* route) {
    m_bar->owner = route;
}

CommandTarget* ToolBar::owner() const {
    // Null from setOwner() goes back to the parent, which is also the route of a bar that was
    // given no owner.
    return m_bar->owner != nullptr ? m_bar->owner : parent();
}

// Runs each time the program becomes idle while the bar is visible, so it compares before it acts:
// without a difference there is no layout and no repaint.
void ToolBar::updateControls() {
    CommandTarget& route = owner() != nullptr ? *owner() : *this;
    bool changed = false;
    for (const auto& item : m_bar->items) {
        if (item->ownerState) continue;
        const ToolControl handle(item);
        const CommandUI ui = queryCommandState(route, item->id, &handle);
        // Only an update handler checks a button or changes its caption.
        const bool checked = ui.claimed ? ui.checked : item->checked;
        // The prompt counts as a reason only for a disabled control; once enabled it is dropped
        // and the normal tip comes back.
        const std::optional<std::string> reason = !ui.enabled ? ui.prompt : std::nullopt;
        // The tips are laid out with the buttons: a new reason lays them out again.
        changed =
            changed || ui.enabled != item->enabled || checked != item->checked || reason != item->reason;
        item->enabled = ui.enabled;
        item->checked = checked;
        item->reason = reason;
        if (ui.text && *ui.text != item->caption) {
            item->caption = *ui.text;
            changed = true;
        }
        if (item->widget) item->widget->setEnabled(ui.enabled);
    }
    if (changed) {
        layout();
        invalidate();
    }
}

int ToolBar::heightForWidth(int width) const {
    // Gives the height for a width the bar need not have yet, moving nothing.
    return m_bar->place(*this, width, nullptr);
}

void ToolBar::layout() {
    std::vector<Impl::Placed> placed;
    m_bar->place(*this, clientRect().width(), &placed);
    // Old positions are wiped first, so a control that got no place would be neither painted nor
    // hit.
    for (const auto& item : m_bar->items) {
        item->rect = gfx::Rect{};
        item->separatorX = -1;
    }
    // Each button is a tool tip tool of the bar's window, the tip the control's.
    removeToolTips();
    // The number counts widgets too, though they get no tip from here, so a tool's id is its
    // position in the order of placing.
    int tool = 1;
    for (const Impl::Placed& p : placed) {
        p.item->rect = p.rect;
        p.item->separatorX = p.separatorX;
        if (!p.item->widget) {
            // The tip is fixed at this point, which is why a change of tooltip or grey reason has
            // to come through here again.
            const std::string tip = tipOf(*p.item);
            if (!tip.empty()) addToolTip(tool, p.rect, tip);
        }
        ++tool;
        if (p.item->widget) {
            // The control keeps its own height, centred in the row.
            const int h = std::min(p.rect.height(), p.item->widget->sizeHint().height());
            // A widget 20 high in a row of 24 starts two pixels down; one that wants more than the
            // row is held to the row's height.
            const int top = p.rect.top + (p.rect.height() - h) / 2;
            p.item->widget->setGeometry(p.rect.left, top, p.rect.width(), h);
        }
    }
    invalidate();
}

void ToolBar::setColors(gfx::Color background, gfx::Color border) {
    m_bar->background = background;
    m_bar->border = border;
    invalidate();
}

void ToolBar::setCommandIcon(int commandId, const gfx::Image& icon) {
    // Replaces an icon already stored for the command. No bar is repainted by this.
    iconStore()[commandId] = icon;
}

gfx::Image ToolBar::commandIcon(int commandId) {
    const auto it = iconStore().find(commandId);
    return it != iconStore().end() ? it->second : gfx::Image();
}

bool ToolBar::loadCommandIcons(int resourceId) {
    const res::ToolBarResource* resource = res::findToolBar(resourceId);
    if (resource == nullptr) return false;
    // A resource without a picture is a valid one; its buttons just have no icons from here.
    if (resource->strip.isNull()) return true;
    int index = 0;
    for (const int id : resource->items) {
        // Separators take no cell in the strip. With items 10, 0, 11 and cells 16 wide, 10 is cut
        // at x = 0 and 11 at x = 16.
        if (id == 0) continue;
        const int x = index * resource->buttonWidth;
        // A strip with fewer cells than buttons leaves the last ones without a new icon instead of
        // reading past its edge.
        if (x + resource->buttonWidth <= resource->strip.width())
            setCommandIcon(id, resource->strip.copy(x, 0, resource->buttonWidth, resource->buttonHeight));
        ++index;
    }
    return true;
}

void ToolBar::onSize(int, int) {
    layout();
}

// Paints from the rectangles layout() stored, back to front: bar, group lines, highlight, icon,
// caption, arrow and finally the owner's additions.
void ToolBar::onPaint(gfx::DC& dc) {
    const gfx::Rect client = clientRect();
    dc.fillRect(client, m_bar->background);
    if (m_bar->border) dc.frameRect(client, *m_bar->border);
    dc.selectFont(font());
    dc.setBkMode(gfx::BkMode::Transparent);
    for (const auto& item : m_bar->items) {
        const gfx::Rect r = item->rect;
        if (r.isEmpty()) continue;
        // Drawn before widgets are skipped, as a combo box, slider or edit can begin a group too.
        if (item->separatorX >= 0) {
            dc.setPen(gfx::sysColor(gfx::kColorBtnShadow));
            dc.moveTo(item->separatorX, r.top + 3);
            dc.lineTo(item->separatorX, r.bottom - 3);
        }
        if (item->widget) continue;  // a combo box or edit paints itself
        const bool hot = item->enabled && m_bar->hot == item.get();
        // The pressed look needs the pointer still on the button: dragging off shows it released,
        // and coming back shows it pressed again, which matches what a release there would do.
        const bool down = item->enabled && m_bar->pressed == item.get() && hot;
        // A checked button has the pressed look whether or not it is enabled or under the mouse.
        if (down || item->checked) {
            dc.fillRect(r, gfx::rgb(255, 201, 107));
            dc.frameRect(r, gfx::rgb(255, 171, 63));
        } else if (hot) {
            dc.fillRect(r, gfx::rgb(255, 231, 162));
            dc.frameRect(r, gfx::rgb(255, 189, 105));
        }
        int textLeft = r.left + 6;
        if (item->style != ToolStyle::Caption) {
            // The item's own icon id goes first, the command id after it, as in
            // ToolControl::iconId().
            const gfx::Image icon = commandIcon(item->iconId != 0 ? item->iconId : item->id);
            if (!icon.isNull()) {
                const int top = r.top + (r.height() - kIconSize) / 2;
                dc.drawImage(gfx::Rect{r.left + 3, top, r.left + 3 + kIconSize, top + kIconSize},
                             item->enabled ? icon : greyed(icon));
            }
            // The caption starts behind the icon's place even when no icon was found, so captions
            // stay in line.
            textLeft = r.left + kButtonWidth;
        }
        if (item->style != ToolStyle::Icon && !item->caption.empty()) {
            dc.setTextColor(gfx::sysColor(item->enabled ? gfx::kColorBtnText : gfx::kColorGrayText));
            gfx::Rect text{textLeft, r.top,
                           r.right - (item->type == ToolControlType::Popup ? kArrowWidth : 0), r.bottom};
            dc.drawText(item->caption, text, gfx::dt::kSingleLine | gfx::dt::kVCenter | gfx::dt::kLeft);
        }
        if (item->type == ToolControlType::Popup) {
            // The drop-down arrow: a small triangle pointing down.
            const int cx = r.right - kArrowWidth / 2 - 1;
            const int cy = r.top + r.height() / 2;
            dc.setPen(gfx::sysColor(item->enabled ? gfx::kColorBtnText : gfx::kColorGrayText));
            // Three lines of falling length, from cx - 2 to cx + 3, then cx - 1 to cx + 2, then cx
            // to cx + 1, form the triangle.
            for (int i = 0; i < 3; ++i) {
                dc.moveTo(cx - 2 + i, cy - 1 + i);
                dc.lineTo(cx + 3 - i, cy - 1 + i);
            }
        }
        onDrawButtonOver(dc, ToolControl(item));
        dc.selectFont(font());  // the owner's drawing may have chosen another
        dc.setBkMode(gfx::BkMode::Transparent);
    }
}

// A hook for derived bars, called after each painted button is complete; widgets get no call.
void ToolBar::onDrawButtonOver(gfx::DC&, const ToolControl&) {}

// Input ---------------------------------------------------------------------------------------

ToolControl::Item* ToolBarInput::itemAt(const QPoint& p) const {
    for (const auto& item : m_bar.barImpl().items) {
        // Widgets handle their own mouse input and are left out. Disabled buttons are found, so
        // their prompt still shows; the release handler is what keeps them from running.
        if (!item->widget && item->rect.contains(gfx::Point{p.x(), p.y()})) return item.get();
    }
    return nullptr;
}

void ToolBarInput::setHot(ToolControl::Item* item) {
    ToolBar::Impl& bar = m_bar.barImpl();
    // Moves within one button end here, without repainting or setting the prompt again.
    if (bar.hot == item) return;
    bar.hot = item;
    m_bar.invalidate();
    // The frame around the bar shows the hot command's prompt in its status bar.
    for (Window* w = m_bar.parent(); w != nullptr; w = w->parent()) {
        if (auto* frame = dynamic_cast<Frame*>(w)) {
            if (item != nullptr) {
                frame->showCommandPrompt(item->id);
            } else {
                frame->clearCommandPrompt();
            }
            // Only the nearest frame is told, not one further out.
            break;
        }
    }
}

bool ToolBarInput::eventFilter(QObject* watched, QEvent* event) {
    // The filter returns false on every path, so it never withholds an event from the window's
    // other handlers.
    if (!ownsWidget(m_bar, watched)) return false;
    ToolBar::Impl& bar = m_bar.barImpl();
    switch (event->type()) {
        case QEvent::MouseMove:
            // A point between the buttons gives null, which clears both the highlight and the
            // prompt.
            setHot(itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
            break;
        case QEvent::LayoutRequest:
            // A combo box's entries changed its width.
            m_bar.layout();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            // A bar that goes away under the mouse (its window closed by a key) gets no Leave:
            // its prompt must not stay in the frame's status bar.
            setHot(nullptr);
            break;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            ToolControl::Item* item = itemAt(mouse->position().toPoint());
            setHot(item);
            // Only remembered here; the command waits for the release, so the user can still back
            // out by moving away.
            bar.pressed = item;
            m_bar.invalidate();
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            ToolControl::Item* item = itemAt(mouse->position().toPoint());
            ToolControl::Item* pressed = bar.pressed;
            // Cleared before the command runs, since a command may open a dialog and handle
            // further events before it returns; the button must not look held down meanwhile.
            bar.pressed = nullptr;
            m_bar.invalidate();
            // A click counts when press and release hit the same button and it is enabled at the
            // release. Two misses are both null and are ruled out by the first test.
            if (item != nullptr && item == pressed && item->enabled) {
                if (item->type == ToolControlType::Popup) {
                    callGuarded([this, item] { m_bar.openPopup(*item); });
                } else {
                    const int id = item->id;
                    CommandTarget& route = m_bar.owner() != nullptr ? *m_bar.owner() : m_bar;
                    callGuarded([&route, id] { sendCommand(route, id); });
                }
            }
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace plat::ui
