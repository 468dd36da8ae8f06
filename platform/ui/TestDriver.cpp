#include "platform/ui/TestDriver.h"

#include "platform/ui/Dialog.h"

namespace plat::ui {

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
    if (m_answers.empty()) return defaultButtonAnswer(box.flags);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

int TestDriver::answerMenu(const MenuRequest& menu) {
    m_menus.push_back(menu);
    if (m_menuAnswers.empty()) return 0;
    const int command = m_menuAnswers.front();
    m_menuAnswers.pop_front();
    return command;
}

}  // namespace plat::ui
