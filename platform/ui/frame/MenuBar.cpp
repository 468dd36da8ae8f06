#include "platform/ui/frame/MenuBar.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/frame/CommandStrings.h"
#include "platform/ui/frame/Frame.h"
#include "platform/ui/frame/StatusBar.h"

namespace plat::ui {

struct MenuBar::Impl {
    Frame* frame = nullptr;
    QPointer<QMenuBar> bar;
    std::map<int, QPointer<QAction>> actions;  // the first item of each command

    void fill(QMenu* target, const Menu& menu);
    void update(QMenu* menu);
    void showPrompt(const QAction* action) const;
    QAction* action(int id) const {
        const auto it = actions.find(id);
        return it != actions.end() ? it->second.data() : nullptr;
    }
};

namespace {

// Qt reports no hover on a grey item, where the system still shows the command's prompt in the
// status bar: for a disabled command that is the reason it cannot run.
class GreyItemHover : public QObject {
public:
    GreyItemHover(MenuBar::Impl& bar, QMenu* menu) : QObject(menu), m_bar(bar) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MenuBar::Impl& m_bar;
};

}  // namespace

bool GreyItemHover::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseMove || m_bar.frame == nullptr) return false;
    auto* menu = static_cast<QMenu*>(watched);
    const QAction* action = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (action == nullptr || action->isEnabled()) return false;
    m_bar.showPrompt(action);
    return false;
}

// The prompt the item's update gave when its pop-up opened, else the command's own: the open menu
// holds the keys, and a state asked for now would no longer see the control that had them.
void MenuBar::Impl::showPrompt(const QAction* action) const {
    const QVariant id = action->property("platCommand");
    if (frame == nullptr || !id.isValid()) return;
    StatusBar* status = frame->statusBar();
    if (status == nullptr) return;
    const QVariant prompt = action->property("platPrompt");
    status->setPrompt(prompt.isValid() ? gfx::qt::fromQString(prompt.toString()) : commandPrompt(id.toInt()));
}

void MenuBar::Impl::fill(QMenu* target, const Menu& menu) {
    target->installEventFilter(new GreyItemHover(*this, target));
    // Only items given a reason carry a tip; the others show none.
    target->setToolTipsVisible(true);
    for (const MenuItem& item : menu.items) {
        if (item.separator) {
            target->addSeparator();
            continue;
        }
        if (item.popup) {
            QMenu* sub = target->addMenu(gfx::qt::toQString(item.text));
            fill(sub, *item.popup);
            continue;
        }
        QAction* action = target->addAction(gfx::qt::toQString(item.text));
        action->setProperty("platCommand", item.id);
        action->setEnabled(!item.grayed);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        if (actions.count(item.id) == 0) actions[item.id] = action;
        const int id = item.id;
        QObject::connect(action, &QAction::triggered, target, [this, id] {
            if (frame != nullptr) callGuarded([this, id] { frame->routeCommand(id); });
        });
        QObject::connect(action, &QAction::hovered, target, [this, action] { showPrompt(action); });
    }
    QObject::connect(target, &QMenu::aboutToShow, target, [this, target] { update(target); });
    QObject::connect(target, &QMenu::aboutToHide, target, [this] {
        if (frame != nullptr) frame->clearCommandPrompt();
    });
}

// Each item of a pop-up that opens asks the frame's route for its state, as the system's
// menus are updated just before they show.
void MenuBar::Impl::update(QMenu* menu) {
    if (frame == nullptr) return;
    for (QAction* action : menu->actions()) {
        const QVariant id = action->property("platCommand");
        if (!id.isValid()) continue;
        CommandUI ui;
        callGuarded([&] { ui = queryCommandState(*frame, id.toInt()); });
        action->setEnabled(ui.enabled);
        // A grey item's tip tells why it is grey, when its update handler says.
        const QString reason = !ui.enabled && ui.prompt ? gfx::qt::toQString(*ui.prompt) : QString();
        action->setProperty("platReason", reason);
        action->setToolTip(reason);
        action->setProperty("platPrompt", ui.prompt ? QVariant(gfx::qt::toQString(*ui.prompt)) : QVariant());
        // Only an update handler checks or renames an item; others keep what they had.
        if (!ui.claimed) continue;
        if (ui.checked) action->setCheckable(true);
        action->setChecked(ui.checked);
        if (ui.text) action->setText(gfx::qt::toQString(*ui.text));
    }
}

MenuBar::MenuBar() : m_impl(std::make_unique<Impl>()) {}

MenuBar::~MenuBar() {
    if (!m_impl->bar) return;
    // The widgets go later (this may run inside one of their handlers); they must not call
    // back into this bar any more.
    m_impl->frame = nullptr;
    for (QObject* part : m_impl->bar->findChildren<QObject*>()) part->disconnect();
    m_impl->bar->hide();
    m_impl->bar->deleteLater();
}

namespace {

// The letter after a single '&' of a text (upper case); none when the text has no mnemonic.
std::optional<QChar> mnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] != QLatin1Char('&')) return text[i + 1].toUpper();
        ++i;  // "&&" is an ampersand
    }
    return std::nullopt;
}

// The bar's pop-up titles: one without a mnemonic opens with Alt and its first letter, as the
// system's menu bars do, unless another pop-up uses that letter already.
std::vector<QString> titlesWithMnemonics(const Menu& menu) {
    std::vector<QString> titles;
    std::set<QChar> used;
    for (const MenuItem& item : menu.items) {
        titles.push_back(gfx::qt::toQString(item.text));
        if (const std::optional<QChar> letter = mnemonicOf(titles.back())) used.insert(*letter);
    }
    for (std::size_t i = 0; i < titles.size(); ++i) {
        QString& title = titles[i];
        if (!menu.items[i].popup || mnemonicOf(title) || title.contains(QLatin1Char('&'))) continue;
        for (qsizetype at = 0; at < title.size(); ++at) {
            if (!title[at].isLetterOrNumber()) continue;
            if (used.insert(title[at].toUpper()).second) title.insert(at, QLatin1Char('&'));
            break;
        }
    }
    return titles;
}

}  // namespace

void MenuBar::attach(Frame& frame, const Menu& menu) {
    m_impl->frame = &frame;
    m_impl->bar = new QMenuBar(widgetOf(&frame));
    m_impl->bar->setNativeMenuBar(false);
    const std::vector<QString> titles = titlesWithMnemonics(menu);
    for (std::size_t index = 0; index < menu.items.size(); ++index) {
        const MenuItem& item = menu.items[index];
        if (item.popup) {
            QMenu* popup = m_impl->bar->addMenu(titles[index]);
            m_impl->fill(popup, *item.popup);
        } else if (!item.separator) {
            // A command straight on the bar.
            QAction* action = m_impl->bar->addAction(gfx::qt::toQString(item.text));
            action->setProperty("platCommand", item.id);
            if (m_impl->actions.count(item.id) == 0) m_impl->actions[item.id] = action;
            const int id = item.id;
            QObject::connect(action, &QAction::triggered, m_impl->bar,
                             [this, id] { callGuarded([this, id] { m_impl->frame->routeCommand(id); }); });
        }
    }
    m_impl->bar->show();
}

int MenuBar::place(int width) {
    if (!m_impl->bar) return 0;
    const int height = m_impl->bar->sizeHint().height();
    m_impl->bar->setGeometry(0, 0, width, height);
    return height;
}

Frame* MenuBar::frame() const {
    return m_impl->frame;
}

namespace {
QList<QMenu*> popupsOf(const QMenuBar* bar) {
    QList<QMenu*> result;
    if (bar == nullptr) return result;
    for (QAction* action : bar->actions()) {
        if (action->menu() != nullptr) result.push_back(action->menu());
    }
    return result;
}
}  // namespace

int MenuBar::popupCount() const {
    return static_cast<int>(popupsOf(m_impl->bar).size());
}

std::string MenuBar::popupText(int index) const {
    const QList<QMenu*> popups = popupsOf(m_impl->bar);
    return index >= 0 && index < popups.size() ? gfx::qt::fromQString(popups[index]->title()) : std::string();
}

bool MenuBar::openPopup(const std::vector<int>& path) {
    QList<QMenu*> level = popupsOf(m_impl->bar);
    for (const int index : path) {
        if (index < 0 || index >= level.size()) return false;
        QMenu* menu = level[index];
        // What the system does as a pop-up opens: it asks for the state of the items first.
        Q_EMIT menu->aboutToShow();
        level.clear();
        for (QAction* action : menu->actions()) {
            if (action->menu() != nullptr) level.push_back(action->menu());
        }
    }
    return true;
}

void MenuBar::closePopups() {
    for (QMenu* menu : popupsOf(m_impl->bar)) menu->hide();
    if (m_impl->frame != nullptr) m_impl->frame->clearCommandPrompt();
}

MenuItemState MenuBar::itemState(int id) const {
    MenuItemState state;
    const QAction* action = m_impl->action(id);
    if (action == nullptr) return state;
    state.exists = true;
    state.enabled = action->isEnabled();
    state.checked = action->isChecked();
    state.text = gfx::qt::fromQString(action->text());
    state.reason = gfx::qt::fromQString(action->property("platReason").toString());
    return state;
}

bool MenuBar::choose(int id) {
    QAction* action = m_impl->action(id);
    if (action == nullptr || !action->isEnabled()) return false;
    action->trigger();
    return true;
}

void MenuBar::highlight(int id) {
    if (QAction* action = m_impl->action(id)) action->hover();
}

}  // namespace plat::ui
