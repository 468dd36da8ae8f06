#include "platform/ui/EventLoop.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace plat::ui {

namespace {

// Ends the loop once no top-level window is shown. The layer hides a window it destroys rather
// than closing it, so Qt's own last-window rule does not hear it.
class LastWindowWatch : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            auto* widget = qobject_cast<QWidget*>(object);
            if (widget && widget->isWindow()) QTimer::singleShot(0, this, [this] { quitWhenNoneShown(); });
        }
        return false;
    }

private:
    void quitWhenNoneShown() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = widget->windowType();
            if (widget->isVisible() && type != Qt::ToolTip && type != Qt::Popup) return;
        }
        QApplication::exit(0);
    }
};

}  // namespace

int runEventLoop() {
    LastWindowWatch watch;
    qApp->installEventFilter(&watch);
    const int code = QApplication::exec();
    qApp->removeEventFilter(&watch);
    return code;
}

void quitEventLoop(int code) {
    QApplication::exit(code);
}

}  // namespace plat::ui
