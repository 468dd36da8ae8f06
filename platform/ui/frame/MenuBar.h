#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Commands.h"

namespace plat::ui {

class Frame;
struct Menu;

// A menu item as it is shown now.
struct MenuItemState {
    bool exists = false;
    bool enabled = false;
    bool checked = false;
    std::string text;
    std::string reason;  // why a grey item is grey (its tip), when its update handler says
};

// A frame's menu bar, built from a menu resource whose items are its pop-ups (sub-menus nested,
// separators, grey and checked items). It is a command bar: its own handlers, registered like
// any target's, are asked before the rest of the frame's route. When a pop-up opens, each of its
// items asks the frame's route for its state; a chosen item sends its command along that route.
class MenuBar : public CommandTarget {
public:
    struct Impl;

    MenuBar();
    ~MenuBar() override;

    Frame* frame() const;
    int popupCount() const;
    std::string popupText(int index) const;

    // Opens a pop-up as the user does: the bar's pop-up path[0], then its sub-menu path[1] ...;
    // the items of each pop-up are updated as it opens. False when the path leads nowhere.
    bool openPopup(const std::vector<int>& path);
    void closePopups();
    MenuItemState itemState(int id) const;
    // Picks an item as the user does: its command goes along the frame's route, unless the item
    // is grey. False for a grey or missing item.
    bool choose(int id);
    // The mouse rests on the item: the frame's status bar shows the command's prompt.
    void highlight(int id);

    Impl& barImpl() const { return *m_impl; }

private:
    friend class Frame;
    // Builds the bar's widget in the frame from the menu.
    void attach(Frame& frame, const Menu& menu);
    // Places the bar across the top of the frame; returns its height.
    int place(int width);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat::ui
