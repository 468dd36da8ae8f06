/*
 * Builds a tool bar with one button that drops down a sort menu and shows the current sort order.
 * Creating the bar first registers the menus, strings and icon, then adds the button and fills its
 * pop-up from a menu resource, hanging a secondary sort menu under a marked entry. Later the owner
 * reports the chosen command, and the button takes its caption from that command's string. The
 * menu lookup depends on the registration having run, which is why Create starts with it.
 */
#include "shell/kit/controls/SortByToolBar.h"

#include <optional>

#include "platform/gfx/DC.h"
#include "platform/ui/Resources.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// The entries go into a named pop-up inside the menu and not at its top level, because BuildMenu
// reads only the pop-up of a resource's first item.
ui::Menu SortMenu(const char* name, std::initializer_list<std::pair<int, const char*>> items) {
    ui::Menu menu;
    ui::Menu& popup = menu.appendPopup(name);
    for (const auto& item : items) popup.append(item.first, item.second);
    return menu;
}

// Lines of falling length, the usual picture of sorting.
gfx::Image SortIcon() {
    gfx::Image icon(16, 16);
    gfx::DC dc(icon);
    const gfx::Color ink = gfx::rgb(40, 70, 140);
    // Each bar is 2 pixels high with a 1-pixel gap: i = 0 spans x 2 to 14 at y 2, and i = 3 spans
    // x 2 to 5 at y 11.
    for (int i = 0; i < 4; ++i) dc.fillRect(gfx::Rect{2, 2 + 3 * i, 14 - 3 * i, 4 + 3 * i}, ink);
    return icon;
}

}  // namespace

void RegisterSortMenuResources() {
    static bool done = false;
    if (done) return;
    done = true;
    ui::res::addMenu(8137, SortMenu("Key Facts Sort Menu", {{32909, "Sort by &Title"},
                                                            {32910, "Sort by &Date"},
                                                            {32911, "Sort by &Reverse Date"}}));
    ui::res::addMenu(800, SortMenu("Tx Data Groups Secondary Sort", {{40310, "Sort By &Title"},
                                                                     {40311, "Sort By &Date"},
                                                                     {40312, "Sort By &Reverse Date"}}));
    ui::res::addMenu(801, SortMenu("Doc Data Groups Secondary Sort", {{40319, "Sort By &Title"},
                                                                      {40320, "Sort By &Date"},
                                                                      {40321, "Sort By &Reverse Date"}}));
    // A string already in the resources is kept; only missing ones are added.
    for (const auto& entry : {std::pair<int, const char*>{32909, "Sort by Title"},
                              {32910, "Sort by Date"},
                              {32911, "Sort by Reverse Date"}})
        if (!ui::res::loadString(entry.first)) ui::res::addString(entry.first, entry.second);
    if (!ui::res::loadString(CSortByToolBar::kButtonId))
        ui::res::addString(CSortByToolBar::kButtonId, "Moves to the next item");
    if (ui::ToolBar::commandIcon(32939).width() == 0) ui::ToolBar::setCommandIcon(32939, SortIcon());
}

// The outputs are written only after the resource has passed its checks, so on false the caller's
// menu and caption are unchanged.
bool CTzXTPControlPopup::BuildMenu(int menuId, ui::Menu& menu, std::string& caption) {
    const ui::Menu* resource = ui::res::findMenu(menuId);
    if (resource == nullptr || resource->items.empty() || !resource->items.front().popup) return false;
    caption = resource->items.front().text;
    menu = ui::Menu{};
    ui::Menu& popup = menu.appendPopup(caption);
    // A copy, so that the submenu attached below lands in the control's own menu and not in the
    // registered resource.
    popup = *resource->items.front().popup;
    // A secondary sort entry opens its own menu.
    const int secondary = popup.find(33524) ? 801 : (popup.find(33519) ? 800 : 0);
    if (secondary == 0) return true;
    const ui::Menu* more = ui::res::findMenu(secondary);
    // Without a secondary menu the result still counts as built, and the entry stays a plain
    // command.
    if (more == nullptr || more->items.empty() || !more->items.front().popup) return true;
    for (ui::MenuItem& item : popup.items) {
        if (item.popup || (item.id != 33524 && item.id != 33519)) continue;
        item.popup = std::make_shared<ui::Menu>(*more->items.front().popup);
        // The entry now opens a menu, so it gives up its command id.
        item.id = 0;
        break;
    }
    return true;
}

bool CTzXTPControlPopup::SetUp(ui::ToolControl control, int menuId) {
    if (!BuildMenu(menuId, m_menu, m_strCaption)) return false;
    control.setPopupMenu(*m_menu.items.front().popup);
    return true;
}

CSortByToolBar::CSortByToolBar(ui::Window* parent, gfx::Color background, gfx::Color border, int menuId)
    : ToolBar(parent), m_theme(background, border), m_nMenuId(menuId) {}

CSortByToolBar::~CSortByToolBar() = default;

bool CSortByToolBar::Create() {
    RegisterSortMenuResources();
    if (!createBar(ui::kToolBarId)) return false;
    ui::ToolControl button = addPopup(kButtonId, m_nMenuId);
    button.setStyle(ui::ToolStyle::IconAndCaption);
    // The button only opens the sort menu, whose entries the owner enables: the button itself
    // is always there to be pressed, whatever the update pass finds on the owner's route.
    button.setEnabled(true);
    if (m_nMenuId != 0) m_popup.SetUp(button, m_nMenuId);
    m_theme.Apply(*this);
    return true;
}

void CSortByToolBar::SetIconId(int id) {
    ui::ToolControl button = GetButton();
    // An unchanged icon returns early and costs no repaint.
    if (!button.isValid() || button.iconId() == id) return;
    button.setIconId(id);
    invalidate();
}

void CSortByToolBar::SetSortCommand(int command, bool alsoIcon) {
    // Stored before the button is looked up, so GetSortCommand is right even when there is no
    // button yet.
    m_nSortCommand = command;
    ui::ToolControl button = GetButton();
    if (!button.isValid()) return;
    if (const std::optional<std::string> text = ui::res::loadString(command)) {
        // The caption is the prompt part of the string; the tooltip the same text.
        const std::string caption = text->substr(0, text->find('\n'));
        button.setCaption(caption);
        button.setTooltip(caption);
    } else {
        button.setCaption({});
    }
    if (alsoIcon) SetIconId(command);
    invalidate();
}
