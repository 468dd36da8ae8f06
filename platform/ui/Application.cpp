#include "platform/ui/Application.h"

#include <algorithm>
#include <QApplication>
#include <QPointer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>
#include <cstdio>

#include "platform/ui/ModalDriver.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace plat::ui {

namespace {

ExceptionReporter& reporter() {
    static ExceptionReporter instance;
    return instance;
}

void report(const std::exception_ptr& error) {
    if (reporter()) {
        reporter()(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "An exception escaped a window handler: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "An exception escaped a window handler\n");
    }
}

// The application object: every event reaches its handler through notify(), the last place
// where an exception from a handler can be stopped before it unwinds the event loop.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            report(std::current_exception());
            return false;
        }
    }
};

}  // namespace

void setExceptionReporter(ExceptionReporter handler) {
    reporter() = std::move(handler);
}

bool callGuarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (...) {
        report(std::current_exception());
        return false;
    }
}

void ensureApplication() {
    if (QApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "tessaly";
        static char* argv[] = {name, nullptr};
        new Application(argc, argv);  // lives as long as the process
        // A driver set before the application existed is known only to this copy of the layer:
        // it goes onto the application now, where the copies in shared libraries find it too.
        if (ModalDriver* driver = modalDriver()) setModalDriver(driver);
    }
    installMessageBoxSink();
    installClipboardProvider();
}

void processEvents() {
    QApplication::processEvents(QEventLoop::AllEvents);
}

void runEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace {

// Holds back the user's mouse and keys while a nested wait runs, whether they come from the
// window system or were posted, and hands them back to the queue when the wait ends.
class UserInputHold : public QObject {
public:
    UserInputHold() { qApp->installEventFilter(this); }
    ~UserInputHold() override {
        qApp->removeEventFilter(this);
        for (auto& [target, event] : m_held)
            if (target) QCoreApplication::postEvent(target, event.release());
    }
    bool eventFilter(QObject* target, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
                if (target->isWidgetType()) {
                    m_held.emplace_back(QPointer<QObject>(target), std::unique_ptr<QEvent>(event->clone()));
                    return true;
                }
                return false;
            default:
                return false;
        }
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};

}  // namespace

bool waitForEvents(const std::function<bool()>& done, int timeoutMilliseconds) {
    if (done()) return true;
    UserInputHold hold;
    const std::uint64_t deadline = tickCount() + std::uint64_t(std::max(0, timeoutMilliseconds));
    while (!done()) {
        const std::uint64_t now = tickCount();
        if (now >= deadline) return false;
        // Sleeps in the event queue until an event comes or a slice of the time has passed.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents,
                                        int(std::min<std::uint64_t>(deadline - now, 50)));
    }
    return true;
}

std::uint64_t tickCount() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace plat::ui
