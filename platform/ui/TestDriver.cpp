/*
 * Stands in for the user in tests: it installs itself as the modal driver, records what it is
 * shown and answers from queues filled beforehand. Dialogs, message boxes and menus each have
 * their own queue, used first in, first out.
 */
#include "platform/ui/TestDriver.h"

#include <algorithm>
#include <vector>

#include "platform/proc/Process.h"
#include "platform/ui/Dialog.h"

namespace plat::ui {

TestDriver::TestDriver() : m_previous(setModalDriver(this)) {}

TestDriver::~TestDriver() {
    // Puts back the driver found at construction, so nested drivers must go in the reverse order
    // of their creation.
    setModalDriver(m_previous);
    for (const Answer& answer : m_answers)
        if (answer.text)
            plat::proc::recordTestFault("an answer was scripted for the message box \"" + *answer.text +
                                        "\", which never came");
}

int TestDriver::runDialog(Dialog& dialog) {
    m_captions.push_back(dialog.text());
    if (m_dialogActions.empty()) return IDCANCEL;
    // Taken off the queue before it runs: an action that opens another dialog comes back here and
    // must get the next action, not itself.
    DialogAction action = std::move(m_dialogActions.front());
    m_dialogActions.pop_front();
    return action(dialog);
}

namespace {

// The answer of a user who declines the box: its No, Cancel or Abort, else its only button.
int declineAnswer(unsigned flags) {
    const std::vector<int> answers = buttonAnswers(flags);
    // The order is the preference: a box with Yes, No and Cancel is declined with No.
    for (const int answer : {IDNO, IDCANCEL, plat::msgbox::IDABORT})
        if (std::find(answers.begin(), answers.end(), answer) != answers.end()) return answer;
    return answers.front();
}

}  // namespace

int TestDriver::answerMessageBox(const MessageBoxRequest& box) {
    m_boxes.push_back(box);
    if (m_answers.empty()) return defaultButtonAnswer(box.flags);
    // A copy, since pop_front() destroys the queued element before its answer is returned.
    const Answer answer = m_answers.front();
    if (answer.text && *answer.text != box.text) {
        plat::proc::recordTestFault("the message box \"" + box.text + "\" met the answer scripted for \"" +
                                    *answer.text + "\"");
        // The scripted answer stays queued. With "Save?" scripted, a box "Delete?" is declined and
        // recorded as a fault, and a "Save?" box after it still gets its answer.
        return declineAnswer(box.flags);
    }
    m_answers.pop_front();
    return answer.answer;
}

int TestDriver::answerMenu(const MenuRequest& menu) {
    m_menus.push_back(menu);
    if (m_menuAnswers.empty()) return 0;
    const int command = m_menuAnswers.front();
    m_menuAnswers.pop_front();
    return command;
}

}  // namespace plat::ui
