#pragma once
#include <string>
#include <vector>

namespace plat::ui {

// A pop-up menu as data: the window layer shows it and sends the chosen id as a command.
struct MenuItem {
    int id = 0;
    std::string text;
    bool separator = false;
    bool grayed = false;  // shown grey and not selectable
    bool checked = false;
};

struct Menu {
    std::vector<MenuItem> items;
    void append(int id, std::string text, bool grayed = false) {
        items.push_back(MenuItem{id, std::move(text), false, grayed});
    }
    void appendSeparator() { items.push_back(MenuItem{0, {}, true}); }
};

}  // namespace plat::ui
