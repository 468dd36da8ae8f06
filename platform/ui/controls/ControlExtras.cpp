// The parts of the basic control handles (Controls.h) that later controls needed: the key
// filter of edits, list rows selected several at a time, deleting list rows, busy bars.
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "platform/ui/Controls.h"
#include "platform/ui/controls/ControlAccess.h"

namespace plat::ui {

namespace {

// Drops the typed characters the filter refuses before the edit sees them.
class CharFilter : public QObject {
public:
    explicit CharFilter(QObject* edit) : QObject(edit) { setObjectName(QStringLiteral("platCharFilter")); }
    std::function<bool(char)> accept;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !accept) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Shortcuts (Ctrl+V pastes) and keys without text are no typed characters.
        if (key->text().isEmpty() || (key->modifiers() & Qt::ControlModifier)) return false;
        const QChar ch = key->text().at(0);
        const char typed = ch.unicode() < 0x100 ? static_cast<char>(ch.unicode()) : '?';
        return !accept(typed);
    }
};

}  // namespace

void Edit::setCharFilter(std::function<bool(char)> accept) {
    QWidget* w = widgetOfControl(*this);
    if (qobject_cast<QLineEdit*>(w) == nullptr && qobject_cast<QPlainTextEdit*>(w) == nullptr) return;
    auto* filter = w->findChild<CharFilter*>(QStringLiteral("platCharFilter"), Qt::FindDirectChildrenOnly);
    if (filter == nullptr) {
        filter = new CharFilter(w);
        w->installEventFilter(filter);
    }
    filter->accept = std::move(accept);
}

bool ListControl::deleteString(int index) {
    QWidget* w = widgetOfControl(*this);
    if (auto* list = qobject_cast<QListWidget*>(w); list != nullptr && list->item(index) != nullptr) {
        delete list->takeItem(index);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && index >= 0 && index < combo->count()) {
        combo->removeItem(index);
        return true;
    }
    return false;
}

int ListControl::selCount() const {
    auto* list = qobject_cast<QListWidget*>(widgetOfControl(*this));
    return list != nullptr ? static_cast<int>(list->selectedItems().size()) : 0;
}

bool ListControl::isSelected(int index) const {
    auto* list = qobject_cast<QListWidget*>(widgetOfControl(*this));
    return list != nullptr && list->item(index) != nullptr && list->item(index)->isSelected();
}

void ListControl::setSel(int index, bool selected) {
    auto* list = qobject_cast<QListWidget*>(widgetOfControl(*this));
    if (list != nullptr && list->item(index) != nullptr) list->item(index)->setSelected(selected);
}

void ProgressBar::setMarquee(bool on) {
    auto* bar = qobject_cast<QProgressBar*>(widgetOfControl(*this));
    if (bar == nullptr) return;
    // Qt's bar shows its busy animation while its range is empty.
    if (on) {
        bar->setRange(0, 0);
    } else if (bar->maximum() == 0 && bar->minimum() == 0) {
        bar->setRange(0, 100);
    }
}

bool ProgressBar::isMarquee() const {
    auto* bar = qobject_cast<QProgressBar*>(widgetOfControl(*this));
    return bar != nullptr && bar->minimum() == 0 && bar->maximum() == 0;
}

}  // namespace plat::ui
