#include "platform/ui/dialogs/MessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/ModalDriver.h"
#include "platform/ui/WindowImpl.h"

namespace plat::ui {

namespace mb = plat::msgbox;

namespace {

std::string& captionSlot() {
    static std::string caption;
    return caption;
}

ModalDriver*& driverSlot() {
    static ModalDriver* driver = nullptr;
    return driver;
}

QMessageBox::StandardButton buttonFor(int answer) {
    switch (answer) {
        case mb::IDCANCEL:
            return QMessageBox::Cancel;
        case mb::IDABORT:
            return QMessageBox::Abort;
        case mb::IDRETRY:
            return QMessageBox::Retry;
        case mb::IDIGNORE:
            return QMessageBox::Ignore;
        case mb::IDYES:
            return QMessageBox::Yes;
        case mb::IDNO:
            return QMessageBox::No;
        default:
            return QMessageBox::Ok;
    }
}

QMessageBox::Icon iconFor(unsigned icon) {
    switch (icon) {
        case mb::MB_ICONERROR:
            return QMessageBox::Critical;
        case mb::MB_ICONQUESTION:
            return QMessageBox::Question;
        case mb::MB_ICONWARNING:
            return QMessageBox::Warning;
        case mb::MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

int answerFor(int button) {
    switch (button) {
        case QMessageBox::Cancel:
            return mb::IDCANCEL;
        case QMessageBox::Abort:
            return mb::IDABORT;
        case QMessageBox::Retry:
            return mb::IDRETRY;
        case QMessageBox::Ignore:
            return mb::IDIGNORE;
        case QMessageBox::Yes:
            return mb::IDYES;
        case QMessageBox::No:
            return mb::IDNO;
        default:
            return mb::IDOK;
    }
}

// Shows boxes with Qt, or hands them to the modal driver when one is installed.
class QtMessageBoxSink : public mb::Sink {
public:
    int show(const std::string& text, const std::string& caption, unsigned flags) override {
        const MessageBoxRequest box{text, caption.empty() ? captionSlot() : caption, flags};
        if (ModalDriver* driver = modalDriver()) return driver->answerMessageBox(box);
        // Nobody will click in an unattended process: the default button answers.
        if (mb::isUnattended())
            return mb::answerUnattended(box.text, box.caption, box.flags, defaultButtonAnswer(box.flags));
        QMessageBox::StandardButtons buttons;
        for (const int answer : buttonAnswers(box.flags)) buttons |= buttonFor(answer);
        // The box belongs to the window that is active when it comes up: the desktop keeps it
        // above that window and, when it closes, that window is made active again with the
        // focus on the control that had it. Without this the desktop may leave no window active
        // (a grey caption and no focus frame, though the keys still arrive). The box is not
        // the window's child, so that a window destroyed while the box is up does not take
        // the box with it.
        const QPointer<QWidget> owner = QApplication::activeWindow();
        const QPointer<QWidget> focused = QApplication::focusWidget();
        QMessageBox dialog(iconFor(box.icon()), gfx::qt::toQString(box.caption), gfx::qt::toQString(box.text),
                           buttons);
        dialog.setDefaultButton(buttonFor(defaultButtonAnswer(box.flags)));
        // A box of fixed size: a caption and a close button, as every dialog of the layer has.
        setDialogWindowFlags(&dialog, true);
        // The box sizes itself to its text: a short text under a long caption (the program's
        // name) would leave the desktop too little title bar to show the caption whole.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            grid->addItem(
                new QSpacerItem(captionFitWidth(&dialog), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
        }
        if (owner != nullptr) {
            owner->winId();
            dialog.winId();
            dialog.windowHandle()->setTransientParent(owner->windowHandle());
        }
        const int answer = answerFor(dialog.exec());
        dialog.hide();
        if (owner != nullptr && owner->isVisible()) {
            activateTopLevel(owner);
            if (focused != nullptr && focused->window() == owner && focused->isVisible() &&
                focused->isEnabled())
                focused->setFocus(Qt::ActiveWindowFocusReason);
        }
        return answer;
    }
};

}  // namespace

std::vector<int> buttonAnswers(unsigned flags) {
    switch (flags & 0xF) {
        case mb::MB_OKCANCEL:
            return {mb::IDOK, mb::IDCANCEL};
        case mb::MB_ABORTRETRYIGNORE:
            return {mb::IDABORT, mb::IDRETRY, mb::IDIGNORE};
        case mb::MB_YESNOCANCEL:
            return {mb::IDYES, mb::IDNO, mb::IDCANCEL};
        case mb::MB_YESNO:
            return {mb::IDYES, mb::IDNO};
        case mb::MB_RETRYCANCEL:
            return {mb::IDRETRY, mb::IDCANCEL};
        default:
            return {mb::IDOK};
    }
}

int defaultButtonAnswer(unsigned flags) {
    const std::vector<int> answers = buttonAnswers(flags);
    const auto index = static_cast<std::size_t>((flags >> 8) & 0xF);
    // A default past the last button falls back to the first, as the system does.
    return index < answers.size() ? answers[index] : answers.front();
}

int messageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return mb::show(text, caption, flags);
}

void setDefaultCaption(const std::string& caption) {
    captionSlot() = caption;
}

const std::string& defaultCaption() {
    return captionSlot();
}

void installMessageBoxSink() {
    static QtMessageBoxSink sink;
    mb::setSink(&sink);
}

// The driver is kept on the one application object too, so that every copy of the layer in the
// process (a shared library carries its own) hands its dialogs and boxes to the same driver.
namespace {
constexpr const char* kDriverProperty = "plat.ui.modalDriver";
}

ModalDriver* setModalDriver(ModalDriver* driver) {
    ModalDriver* previous = modalDriver();
    driverSlot() = driver;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kDriverProperty, QVariant::fromValue(reinterpret_cast<quintptr>(driver)));
    return previous;
}

ModalDriver* modalDriver() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        const QVariant value = app->property(kDriverProperty);
        if (value.isValid()) return reinterpret_cast<ModalDriver*>(value.value<quintptr>());
    }
    return driverSlot();
}

}  // namespace plat::ui
