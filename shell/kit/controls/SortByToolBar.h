#pragma once
#include <string>

#include "platform/gfx/Color.h"
#include "platform/ui/Menu.h"
#include "platform/ui/frame/ToolBar.h"

// The program's tool-bar look for bars docked at the top or bottom: a solid fill in the
// background colour and a one-pixel frame in the border colour.
class TzXTPCustomTheme_NG {
public:
    TzXTPCustomTheme_NG(plat::gfx::Color background, plat::gfx::Color border)
        : m_background(background), m_border(border) {}
    void Apply(plat::ui::ToolBar& bar) const { bar.setColors(m_background, m_border); }
    plat::gfx::Color GetBackground() const { return m_background; }
    plat::gfx::Color GetBorder() const { return m_border; }

private:
    plat::gfx::Color m_background;
    plat::gfx::Color m_border;
};

// The pop-up control of the sort bar: its menu is the first pop-up of a menu resource, its
// caption the text of that pop-up; an entry 33524 opens the secondary sort menu 801 and an entry
// 33519 the secondary sort menu 800.
class CTzXTPControlPopup {
public:
    // Sets the control of the bar up from the menu resource; false when there is no such menu.
    bool SetUp(plat::ui::ToolControl control, int menuId);
    const plat::ui::Menu& GetMenu() const { return m_menu; }
    const std::string& GetCaption() const { return m_strCaption; }

    // The menu a resource gives the control (the secondary menus put in place).
    static bool BuildMenu(int menuId, plat::ui::Menu& menu, std::string& caption);

private:
    plat::ui::Menu m_menu;
    std::string m_strCaption;
};

// A one-button tool bar whose button opens the sort menu and shows the current sort order.
class CSortByToolBar : public plat::ui::ToolBar {
public:
    static constexpr int kButtonId = 6740;

    CSortByToolBar(plat::ui::Window* parent, plat::gfx::Color background, plat::gfx::Color border,
                   int menuId);
    ~CSortByToolBar() override;

    bool Create();
    void SetIconId(int id);
    // The button's caption becomes the command's string (and its tooltip when the string
    // loads); with alsoIcon the command becomes the icon too.
    void SetSortCommand(int command, bool alsoIcon = false);
    int GetSortCommand() const { return m_nSortCommand; }
    plat::ui::ToolControl GetButton() const { return control(kButtonId); }

private:
    CTzXTPControlPopup m_popup;
    TzXTPCustomTheme_NG m_theme;
    int m_nMenuId;
    int m_nSortCommand = 0;
};

// Registers the sort menus 8137, 800 and 801, the sort commands' strings and the sort icon
// 32939; safe to call more than once.
void RegisterSortMenuResources();
