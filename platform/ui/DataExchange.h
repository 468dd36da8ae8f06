#pragma once
#include <string>

namespace plat::ui {

class Dialog;

// The state of one data exchange between a dialog's controls and its members. A check that
// fails shows the system's message, and the exchange stops with the focus on that control.
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool save) : m_dialog(dialog), m_save(save) {}
    Dialog& dialog() const { return m_dialog; }
    bool saving() const { return m_save; }
    // Remembers the control that the following checks are about.
    void prepareControl(int id) { m_lastControl = id; }
    int lastControl() const { return m_lastControl; }
    // Shows the message (warning icon, OK) and stops the exchange.
    [[noreturn]] void fail(const std::string& message);
    // Stops the exchange without a message (the caller has told the user already).
    [[noreturn]] void fail();

    // Thrown by fail() and caught by Dialog::updateData; it never leaves the exchange.
    struct Failure {};

private:
    Dialog& m_dialog;
    bool m_save;
    int m_lastControl = 0;
};

void ddxText(DataExchange& dx, int id, std::string& value);
// An integer in an edit: "Please enter an integer." when the text is not one.
void ddxInt(DataExchange& dx, int id, int& value);
void ddxCheck(DataExchange& dx, int id, int& value);
// The index of the checked radio button of the group that starts at firstId (-1 none).
void ddxRadio(DataExchange& dx, int firstId, int& value);
// The selected index of a combo box or list box.
void ddxListIndex(DataExchange& dx, int id, int& index);
// "Please enter an integer between %d and %d." when outside min..max (saving only).
void ddvMinMaxInt(DataExchange& dx, int value, int min, int max);
// "Please enter no more than %d characters." when saving; when loading it limits the edit
// the check is about to that many characters.
void ddvMaxChars(DataExchange& dx, const std::string& value, int maxChars);

}  // namespace plat::ui
