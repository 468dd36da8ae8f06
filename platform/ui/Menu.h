#pragma once
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

struct Menu;

// A menu as data: the window layer shows it and sends the chosen id as a command.
struct MenuItem {
    int id = 0;
    std::string text;
    bool separator = false;
    bool grayed = false;  // shown grey and not selectable
    bool checked = false;
    std::shared_ptr<Menu> popup = nullptr;  // a sub-menu (its item has no command); null for a command
};

struct Menu {
    std::vector<MenuItem> items;
    void append(int id, std::string text, bool grayed = false) {
        items.push_back(MenuItem{id, std::move(text), false, grayed});
    }
    void appendSeparator() { items.push_back(MenuItem{0, {}, true}); }
    // Appends a sub-menu and returns it for filling.
    Menu& appendPopup(std::string text) {
        MenuItem item{0, std::move(text)};
        item.popup = std::make_shared<Menu>();
        items.push_back(item);
        return *items.back().popup;
    }
    // The first command item with the id, searched through the sub-menus; null when none.
    const MenuItem* find(int id) const {
        for (const MenuItem& item : items) {
            if (item.popup) {
                if (const MenuItem* inner = item.popup->find(id)) return inner;
            } else if (!item.separator && item.id == id) {
                return &item;
            }
        }
        return nullptr;
    }
};

}  // namespace plat::ui
