/*
 * Moves values between a dialog's controls and its variables, in the direction that saving()
 * gives, and checks them when saving. Dialog::updateData passes one DataExchange through
 * doDataExchange, and each ddx function first records its control there. A ddv check names no
 * control of its own, so it must directly follow the ddx call for its value. A failure throws and
 * skips the rest of the exchange, but variables stored before it keep their new values.
 */
#include "platform/ui/DataExchange.h"

#include <charconv>
#include <cstdio>

#include "platform/ui/Dialog.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace plat::ui {

void DataExchange::fail(const std::string& message) {
    messageBox(message, {}, plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
    // The throw comes last: it unwinds to updateData, which focuses the control prepared last.
    fail();
}

void DataExchange::fail() {
    throw Failure{};
}

void ddxText(DataExchange& dx, int id, std::string& value) {
    dx.prepareControl(id);
    if (dx.saving()) {
        value = dx.dialog().itemText(id);
    } else {
        dx.dialog().setItemText(id, value);
    }
}

void ddxInt(DataExchange& dx, int id, int& value) {
    dx.prepareControl(id);
    if (!dx.saving()) {
        dx.dialog().setItemText(id, std::to_string(value));
        return;
    }
    // Blanks around the number are allowed; anything else makes it no integer.
    const std::string text = dx.dialog().itemText(id);
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    int parsed = 0;
    // Blank text leaves first at npos, so this must throw before the pointers below are formed.
    if (first == std::string::npos) dx.fail("Please enter an integer.");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    // For " 42 " the range is just "42" and ptr reaches end. "4x" stops early, a number too large
    // for int sets ec, and a leading plus is refused. On failure value stays unchanged.
    if (ec != std::errc() || ptr != end) dx.fail("Please enter an integer.");
    value = parsed;
}

void ddxCheck(DataExchange& dx, int id, int& value) {
    dx.prepareControl(id);
    Button button = dx.dialog().item<Button>(id);
    if (dx.saving()) {
        value = button.checked();
    } else {
        button.setCheck(value);
    }
}

void ddxRadio(DataExchange& dx, int firstId, int& value) {
    dx.prepareControl(firstId);
    // The group runs over the radio buttons that follow the first one among the children, up to
    // a control that starts the next group.
    const std::vector<Control> children = dx.dialog().children();
    std::size_t start = 0;
    while (start < children.size() && children[start].id() != firstId) ++start;
    int index = 0;
    if (dx.saving()) value = -1;
    // The first button may carry the group mark itself, so only later ones are tested for it. If
    // firstId is not found, start equals children.size() and a save leaves -1.
    for (std::size_t i = start; i < children.size() && children[i].kind() == ControlKind::RadioButton &&
                                (i == start || !children[i].startsGroup());
         ++i, ++index) {
        Button radio(children[i]);
        if (dx.saving()) {
            if (radio.checked()) value = index;
        } else {
            radio.setCheck(index == value);
        }
    }
}

void ddxListIndex(DataExchange& dx, int id, int& index) {
    dx.prepareControl(id);
    ListControl list = dx.dialog().item<ListControl>(id);
    if (dx.saving()) {
        index = list.curSel();
    } else {
        list.setCurSel(index);
    }
}

void ddvMinMaxInt(DataExchange& dx, int value, int min, int max) {
    // Both bounds are inclusive: with 1 and 10, 10 passes and 11 fails.
    if (!dx.saving() || (value >= min && value <= max)) return;
    char message[128];
    std::snprintf(message, sizeof message, "Please enter an integer between %d and %d.", min, max);
    dx.fail(message);
}

void ddvMaxChars(DataExchange& dx, const std::string& value, int maxChars) {
    if (!dx.saving()) {
        // The edit takes no more than that, so the user meets the limit while typing.
        Edit(dx.dialog().control(dx.lastControl())).setLimitText(maxChars);
        return;
    }
    if (static_cast<int>(value.size()) <= maxChars) return;
    char message[128];
    std::snprintf(message, sizeof message, "Please enter no more than %d characters.", maxChars);
    dx.fail(message);
}

}  // namespace plat::ui
