#include "platform/ui/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>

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

std::uint64_t tickCount() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace plat::ui
