#include "platform/ui/window/Idle.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <map>
#include <vector>

namespace plat::ui {

namespace {

// Sees every event of the program and asks for a pass after those a user makes, and after a
// window changes size (the user or the desktop resized or maximised it): what its views show
// then, such as a page's zoom fitted to the new width, is what the bars must say.
class InputWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Resize:
                if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) requestIdlePass();
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel:
            case QEvent::FocusIn:
            case QEvent::WindowActivate:
            case QEvent::Show:
                requestIdlePass();
                break;
            default:
                break;
        }
        return false;
    }
};

struct IdleState {
    std::map<int, std::function<void()>> handlers;
    int nextId = 1;
    bool pending = false;
    InputWatch* watch = nullptr;
};

IdleState& idle() {
    static IdleState state;
    return state;
}

}  // namespace

int addIdleHandler(std::function<void()> handler) {
    IdleState& state = idle();
    if (state.watch == nullptr && QApplication::instance() != nullptr) {
        state.watch = new InputWatch;
        state.watch->setParent(QApplication::instance());
        QApplication::instance()->installEventFilter(state.watch);
    }
    const int id = state.nextId++;
    state.handlers[id] = std::move(handler);
    requestIdlePass();
    return id;
}

void removeIdleHandler(int id) {
    idle().handlers.erase(id);
}

void requestIdlePass() {
    IdleState& state = idle();
    if (state.pending || QApplication::instance() == nullptr) return;
    state.pending = true;
    // A zero timer fires once the events waiting now have been handled.
    QTimer::singleShot(0, QApplication::instance(), [] { runIdlePass(); });
}

void runIdlePass() {
    IdleState& state = idle();
    state.pending = false;
    // A handler may add or remove handlers: the pass walks the ids it started with.
    std::vector<int> ids;
    for (const auto& [id, handler] : state.handlers) ids.push_back(id);
    for (int id : ids) {
        const auto it = state.handlers.find(id);
        if (it == state.handlers.end()) continue;
        const std::function<void()> handler = it->second;
        handler();
    }
}

}  // namespace plat::ui
