/*
 * Shows message boxes with Qt and keeps the process's modal driver and fallback caption.
 * messageBox() passes its arguments to plat::msgbox, whose sink, once installMessageBoxSink() has
 * run, is the one defined here. That sink fills in a missing caption, then asks the modal driver
 * if one is set, and otherwise translates the flags to Qt's buttons and icon and Qt's result back
 * to an ID code.
 */
#include "platform/ui/MessageBox.h"

#include <QMessageBox>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/ModalDriver.h"

namespace plat::ui {

namespace mb = plat::msgbox;

namespace {

std::string& defaultCaption() {
    static std::string caption;
    return caption;
}

// Returns a reference to the pointer itself, so that setModalDriver() can swap it in place; null
// means that boxes go to Qt.
ModalDriver*& driverSlot() {
    static ModalDriver* driver = nullptr;
    return driver;
}

// Takes only the low four flag bits, as MessageBoxRequest::buttons() cuts them out. A value not
// listed here gives a lone OK button, so a box can still be answered.
QMessageBox::StandardButtons buttonsFor(unsigned buttons) {
    switch (buttons) {
        case mb::MB_OKCANCEL:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case mb::MB_ABORTRETRYIGNORE:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        case mb::MB_YESNOCANCEL:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case mb::MB_YESNO:
            return QMessageBox::Yes | QMessageBox::No;
        case mb::MB_RETRYCANCEL:
            return QMessageBox::Retry | QMessageBox::Cancel;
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
        // Ok lands here, and so would a result not listed above.
        default:
            return mb::IDOK;
    }
}

// Shows boxes with Qt, or hands them to the modal driver when one is installed.
class QtMessageBoxSink : public mb::Sink {
public:
    int show(const std::string& text, const std::string& caption, unsigned flags) override {
        // The caption is settled before the driver is asked, so a test sees the same caption as a
        // user would.
        const MessageBoxRequest box{text, caption.empty() ? defaultCaption() : caption, flags};
        if (ModalDriver* driver = modalDriver()) return driver->answerMessageBox(box);
        QMessageBox dialog(iconFor(box.icon()), gfx::qt::toQString(box.caption), gfx::qt::toQString(box.text),
                           buttonsFor(box.buttons()));
        return answerFor(dialog.exec());
    }
};

}  // namespace

int messageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return mb::show(text, caption, flags);
}

void setDefaultCaption(const std::string& caption) {
    defaultCaption() = caption;
}

void installMessageBoxSink() {
    // Static, because setSink() gets its address and the sink must outlive this call; a repeated
    // call hands over the same object.
    static QtMessageBoxSink sink;
    mb::setSink(&sink);
}

ModalDriver* setModalDriver(ModalDriver* driver) {
    // The caller gets the old driver back to restore it later, as TestDriver does in its
    // destructor.
    return std::exchange(driverSlot(), driver);
}

ModalDriver* modalDriver() {
    return driverSlot();
}

}  // namespace plat::ui
