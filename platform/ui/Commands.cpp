#include "platform/ui/Commands.h"

namespace plat::ui {

void CommandTarget::onNotify(int id, int code, Handler handler) {
    m_handlers[{id, code}] = std::move(handler);
}

void CommandTarget::onCommandRange(int first, int last, RangeHandler handler) {
    m_ranges.push_back(Range{first, last, std::move(handler)});
}

void CommandTarget::onUpdate(int id, UpdateHandler handler) {
    m_updates[id] = std::move(handler);
}

bool CommandTarget::handleOwn(CommandMessage& msg) {
    if (msg.update != nullptr) {
        const auto it = m_updates.find(msg.id);
        if (it == m_updates.end()) return false;
        // An update handler claims the command; it starts from "enabled" and says otherwise.
        msg.update->enabled = true;
        UpdateHandler(it->second)(*msg.update);
        return true;
    }
    // Handlers run from a copy: a handler may register handlers again (a menu rebuilt with new
    // items), which would otherwise destroy the function while it runs.
    if (const auto it = m_handlers.find({msg.id, msg.code}); it != m_handlers.end()) {
        if (!msg.probe) Handler(it->second)();
        return true;
    }
    if (msg.code == notify::kCommand) {
        for (const Range& range : m_ranges) {
            if (msg.id >= range.first && msg.id <= range.last) {
                if (!msg.probe) RangeHandler(range.handler)(msg.id);
                return true;
            }
        }
    }
    return false;
}

bool sendCommand(CommandTarget& route, int id, int code) {
    CommandMessage msg{id, code};
    return route.onCmdMsg(msg);
}

CommandUI queryCommandState(CommandTarget& route, int id, const ToolControl* control) {
    CommandUI ui;
    ui.id = id;
    ui.control = control;
    CommandMessage update{id, notify::kCommand, &ui};
    if (route.onCmdMsg(update)) {
        ui.claimed = true;
        return ui;
    }
    CommandMessage probe{id, notify::kCommand, nullptr, true};
    ui.enabled = route.onCmdMsg(probe);
    return ui;
}

}  // namespace plat::ui
