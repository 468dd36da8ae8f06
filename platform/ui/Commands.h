#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat::ui {

class ToolControl;

// Notification codes that controls send with their id (the system's values).
namespace notify {
constexpr int kCommand = 0;  // a menu command, accelerator or button click
constexpr int kButtonClicked = 0;
constexpr int kEditSetFocus = 0x100;
constexpr int kEditKillFocus = 0x200;
constexpr int kEditChange = 0x300;
constexpr int kSelChange = 1;  // combo box and list box
constexpr int kDoubleClick = 2;
constexpr int kComboSetFocus = 3;
constexpr int kComboKillFocus = 4;
constexpr int kComboEditChange = 5;  // the user changed the text of the edit part
constexpr int kComboSelEndOk = 9;    // the user picked an entry
constexpr int kDateTimeChange = -759;
constexpr int kUpDownDeltaPos = -722;
constexpr int kSliderMoved = 100;  // the user moved a tool bar's slider
}  // namespace notify

// The state that update handlers give a command: enabled, checked and its text. When a bar's
// control asks (a button, a combo box), control points to it, so that the handler can reach it.
struct CommandUI {
    int id = 0;
    bool enabled = false;
    bool checked = false;
    std::optional<std::string> text;
    // The status bar's prompt while the mouse rests on the command, in place of the command's
    // string (why a disabled command cannot run, for instance).
    std::optional<std::string> prompt;
    const ToolControl* control = nullptr;
    bool claimed = false;  // an update handler answered (else only enabled means anything)

    void enable(bool on = true) { enabled = on; }
    void setCheck(bool on = true) { checked = on; }
    void setText(std::string value) { text = std::move(value); }
    void setPrompt(std::string value) { prompt = std::move(value); }
};

// One command or notification on its way along a route. With `update` set, the route is asked
// for the command's state; with `probe` set, only whether someone handles it.
struct CommandMessage {
    int id = 0;
    int code = notify::kCommand;
    CommandUI* update = nullptr;
    bool probe = false;
};

// A table of handlers by command id (and notification code). A class registers its handlers in
// its constructor; a window that routes further overrides onCmdMsg and asks the next targets
// in its route after (or before) its own table.
class CommandTarget {
public:
    using Handler = std::function<void()>;
    using RangeHandler = std::function<void(int id)>;
    using UpdateHandler = std::function<void(CommandUI&)>;

    virtual ~CommandTarget() = default;

    void onCommand(int id, Handler handler) { onNotify(id, notify::kCommand, std::move(handler)); }
    void onNotify(int id, int code, Handler handler);
    void onCommandRange(int first, int last, RangeHandler handler);
    void onUpdate(int id, UpdateHandler handler);

    // Offers the message to this target; true when it was handled (or, for an update, claimed).
    virtual bool onCmdMsg(CommandMessage& msg) { return handleOwn(msg); }

protected:
    // This target's own table only.
    bool handleOwn(CommandMessage& msg);

private:
    std::map<std::pair<int, int>, Handler> m_handlers;
    std::map<int, UpdateHandler> m_updates;
    struct Range {
        int first;
        int last;
        RangeHandler handler;
    };
    std::vector<Range> m_ranges;
};

// Sends a command or notification along the target's route; false when nobody handled it.
bool sendCommand(CommandTarget& route, int id, int code = notify::kCommand);

// The state of a command along a route: what an update handler says; without one, enabled
// exactly when some target handles the command. An unclaimed command is disabled. A bar's
// control passes itself as the control asking.
CommandUI queryCommandState(CommandTarget& route, int id, const ToolControl* control = nullptr);

}  // namespace plat::ui
