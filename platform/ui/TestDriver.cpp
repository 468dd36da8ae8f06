#include "platform/ui/TestDriver.h"

#include "platform/ui/Dialog.h"

namespace plat::ui {

namespace mb = plat::msgbox;

int firstButtonAnswer(unsigned flags) {
    switch (flags & 0xF) {
        case mb::MB_ABORTRETRYIGNORE:
            return mb::IDABORT;
        case mb::MB_YESNOCANCEL:
        case mb::MB_YESNO:
            return mb::IDYES;
        case mb::MB_RETRYCANCEL:
            return mb::IDRETRY;
        default:
            return mb::IDOK;
    }
}

TestDriver::TestDriver() : m_previous(setModalDriver(this)) {}

TestDriver::~TestDriver() {
    setModalDriver(m_previous);
}

int TestDriver::runDialog(Dialog& dialog) {
    m_captions.push_back(dialog.text());
    if (m_dialogActions.empty()) return IDCANCEL;
    DialogAction action = std::move(m_dialogActions.front());
    m_dialogActions.pop_front();
    return action(dialog);
}

int TestDriver::answerMessageBox(const MessageBoxRequest& box) {
    m_boxes.push_back(box);
    if (m_answers.empty()) return firstButtonAnswer(box.flags);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

}  // namespace plat::ui
