#pragma once
#include <functional>

namespace plat::ui {

// Work that runs when the program's events settle, such as bringing bar buttons up to date
// with their commands' state. A pass runs each handler once, after the input and messages
// that are waiting have been handled; input (mouse, keys, focus, activation) asks for one.
// Handlers run on the user-interface thread in the order they were added.
int addIdleHandler(std::function<void()> handler);  // returns the id to remove it by
void removeIdleHandler(int id);
// Asks for a pass once the waiting events are handled (after a change that input did not bring).
void requestIdlePass();
// Runs a pass now; tests call it instead of waiting for the events to settle.
void runIdlePass();

}  // namespace plat::ui
