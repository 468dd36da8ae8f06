#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ModalDriver.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace plat::ui {

// A modal driver for tests: installed while it lives. Dialogs are handed to queued actions in
// order; message boxes are recorded and answered from a queue. With nothing queued, a dialog
// is cancelled and a message box gets its default button's answer (the first button's unless
// the flags name another), as if the user pressed Enter.
//
// An answer queued with the text of its box is given to that box only: a box with another text
// is declined instead (No, Cancel or Abort where the box has it) and fails the test, and so does
// an answer of that kind still queued when the driver goes (its box never came). Failures are
// test faults (plat::proc::recordTestFault).
class TestDriver : public ModalDriver {
public:
    using DialogAction = std::function<int(Dialog&)>;

    TestDriver();
    ~TestDriver() override;
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    void onNextDialog(DialogAction action) { m_dialogActions.push_back(std::move(action)); }
    void answerNextMessageBox(int answer) { m_answers.push_back({std::nullopt, answer}); }
    void answerNextMessageBox(const std::string& text, int answer) { m_answers.push_back({text, answer}); }
    // The command the next pop-up menu answers (0 dismisses it); with nothing queued a menu is
    // dismissed.
    void answerNextMenu(int command) { m_menuAnswers.push_back(command); }

    const std::vector<MessageBoxRequest>& messageBoxes() const { return m_boxes; }
    const std::vector<std::string>& dialogCaptions() const { return m_captions; }
    const std::vector<MenuRequest>& menus() const { return m_menus; }
    const std::vector<unsigned>& beeps() const { return m_beeps; }

    int runDialog(Dialog& dialog) override;
    int answerMessageBox(const MessageBoxRequest& box) override;
    int answerMenu(const MenuRequest& menu) override;
    void beep(unsigned type) override { m_beeps.push_back(type); }

private:
    ModalDriver* m_previous;
    std::deque<DialogAction> m_dialogActions;
    struct Answer {
        std::optional<std::string> text;  // the box it is for; any box when empty
        int answer;
    };
    std::deque<Answer> m_answers;
    std::deque<int> m_menuAnswers;
    std::vector<MessageBoxRequest> m_boxes;
    std::vector<std::string> m_captions;
    std::vector<MenuRequest> m_menus;
    std::vector<unsigned> m_beeps;
};

}  // namespace plat::ui
