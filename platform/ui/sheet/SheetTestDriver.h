#pragma once
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/sheet/PropertySheet.h"

namespace plat::ui {

// What a user does on a property sheet, for tests: the sheet handed to a TestDriver's dialog
// action (or a modeless one) is driven through it.
//
//   driver.onNextDialog([](Dialog& d) {
//       SheetDriver sheet(static_cast<PropertySheet&>(d));
//       sheet.clickTab(1);
//       sheet.activeControl(1001).typeText("12");
//       sheet.press(IDOK);
//       return -1;
//   });
class SheetDriver {
public:
    explicit SheetDriver(PropertySheet& sheet) : m_sheet(sheet) {}

    // The tabs' titles as they read.
    std::vector<std::string> tabTitles() const;
    // A click on a tab: the page being left may refuse it.
    void clickTab(int index);
    // Clicks one of the sheet's buttons (IDOK, IDCANCEL, kIdApplyNow); nothing when it is
    // missing or disabled.
    void press(int buttonId);
    bool hasButton(int buttonId) const;
    // The "?" button of the caption.
    void pressContextHelp();
    // The close box.
    void close();
    // A control of the active page.
    Control activeControl(int id) const;

private:
    PropertySheet& m_sheet;
};

}  // namespace plat::ui
