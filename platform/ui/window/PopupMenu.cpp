/*
 * Shows a menu and carries the choice back to the command route. trackPopupMenu() works on its own
 * copy: updateItems() sets the items' state from the route, ask() gets a command from the modal
 * driver or from a Qt menu made by fill(), and a command other than 0 is sent to the route.
 * Separately, contextMenuResource() looks up pop-ups kept inside a menu resource.
 */
#include "platform/ui/window/PopupMenu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/ModalDriver.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WindowImpl.h"

namespace plat::ui {

namespace {

void updateItems(Menu& menu, CommandTarget& route) {
    for (MenuItem& item : menu.items) {
        if (item.popup) {
            // Copying a menu shares its pop-ups, so each is cloned before its items change;
            // otherwise the caller's menu would change too.
            auto updated = std::make_shared<Menu>(*item.popup);
            updateItems(*updated, route);
            item.popup = updated;
        } else if (!item.separator && item.id != 0) {
            const CommandUI state = queryCommandState(route, item.id);
            item.grayed = !state.enabled;
            item.checked = state.checked;
            if (state.text) item.text = *state.text;
        }
    }
}

void fill(QMenu& target, const Menu& menu) {
    for (const MenuItem& item : menu.items) {
        if (item.separator) {
            target.addSeparator();
        } else if (item.popup) {
            QMenu* sub = target.addMenu(gfx::qt::toQString(item.text));
            fill(*sub, *item.popup);
        } else {
            QAction* action = target.addAction(gfx::qt::toQString(item.text));
            // The id travels with the action, and ask() reads it back from the one chosen.
            action->setData(item.id);
            action->setEnabled(!item.grayed);
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
        }
    }
}

int ask(const Menu& menu, gfx::Point screen, Window* owner, int minWidth) {
    if (ModalDriver* driver = modalDriver()) {
        const int command = driver->answerMenu(MenuRequest{menu, screen, minWidth});
        // A grey item cannot be picked.
        const MenuItem* item = menu.find(command);
        // An id that is not in the menu counts as dismissed too.
        return item != nullptr && !item->grayed ? command : 0;
    }
    QMenu popup(widgetOf(owner));
    fill(popup, menu);
    if (minWidth > 0) popup.setMinimumWidth(minWidth);
    const QAction* chosen = popup.exec(QPoint(screen.x, screen.y));
    // The action belongs to the local menu, so its id is read before that menu goes.
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

}  // namespace

int trackPopupMenu(const Menu& menu, gfx::Point screen, CommandTarget* route, Window* owner, int minWidth) {
    Menu shown = menu;
    if (route != nullptr) updateItems(shown, *route);
    const int command = ask(shown, screen, owner, minWidth);
    if (command != 0 && route != nullptr) sendCommand(*route, command);
    return command;
}

const Menu* contextMenuResource(int id, int index) {
    const Menu* resource = res::findMenu(id);
    if (resource == nullptr) return nullptr;
    for (const MenuItem& item : resource->items) {
        // Only pop-ups count: separators and plain items leave the index as it is, so 1 means the
        // second pop-up. The resource keeps ownership of the result.
        if (item.popup && index-- == 0) return item.popup.get();
    }
    return nullptr;
}

}  // namespace plat::ui
