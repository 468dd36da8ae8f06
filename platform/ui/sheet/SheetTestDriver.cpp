/*
 * Drives a property sheet through its own tab bar, controls and commands, keeping no state but the
 * reference to the sheet.
 */
#include "platform/ui/sheet/SheetTestDriver.h"

#include "platform/gfx/QtBridge.h"
#include "platform/ui/sheet/PropertySheetImpl.h"

namespace plat::ui {

std::vector<std::string> SheetDriver::tabTitles() const {
    std::vector<std::string> titles;
    // The tab bar is null on a WizardSheet, which makes none, so the list comes back empty.
    if (const QTabBar* tabs = SheetAccess::tabs(m_sheet)) {
        for (int i = 0; i < tabs->count(); ++i) titles.push_back(gfx::qt::fromQString(tabs->tabText(i)));
    }
    return titles;
}

// Qt reports an out-of-range index as not enabled, so it is ignored; the tab already current emits
// no change.
void SheetDriver::clickTab(int index) {
    // As the tab bar answers a click: its current index changes and the sheet hears it.
    if (QTabBar* tabs = SheetAccess::tabs(m_sheet); tabs != nullptr && tabs->isTabEnabled(index))
        tabs->setCurrentIndex(index);
}

void SheetDriver::press(int buttonId) {
    m_sheet.control(buttonId).click();
}

bool SheetDriver::hasButton(int buttonId) const {
    return m_sheet.control(buttonId).isValid();
}

void SheetDriver::pressContextHelp() {
    // Sent without checking hasContextHelpButton().
    m_sheet.sysCommand(kSysContextHelp);
}

void SheetDriver::close() {
    m_sheet.close();
}

Control SheetDriver::activeControl(int id) const {
    const PropertyPage* page = m_sheet.activePage();
    return page != nullptr ? page->control(id) : Control{};
}

}  // namespace plat::ui
