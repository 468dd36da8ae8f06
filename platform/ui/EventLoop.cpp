#include "platform/ui/EventLoop.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/frame/Desktop.h"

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

int g_signalPipe[2] = {-1, -1};
volatile sig_atomic_t g_signal = 0;
// Shared libraries carry copies of this layer of their own, which the handler does not reach:
// they read the signal from the application.
constexpr const char* kSignalProperty = "platTerminationSignal";

// Async-signal-safe: notes the signal and wakes the event loop.
extern "C" void onTerminationSignal(int signal) {
    const int saved = errno;
    g_signal = signal;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

// In the event loop: the program ends as on Exit.
void endAsOnExit() {
    char buffer[16];
    while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    qApp->setProperty(kSignalProperty, static_cast<int>(g_signal));
    // A dialog's loop ends with the others; the main window is closed only when none runs, so
    // that no dialog loses its owner under it.
    if (Window* frame = mainWindow(); frame != nullptr && QApplication::activeModalWidget() == nullptr)
        callGuarded([frame] { frame->close(); });
    QApplication::exit(0);
}

}  // namespace

void endOnTerminationSignals() {
    if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    static QSocketNotifier* notifier = nullptr;
    if (notifier == nullptr) {
        notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { endAsOnExit(); });
    }
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
}

int terminationSignal() {
    if (g_signal == 0)
        if (const QCoreApplication* application = QCoreApplication::instance())
            g_signal = application->property(kSignalProperty).toInt();
    return g_signal;
}

int runEventLoop() {
    if (g_signal != 0) return 0;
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
