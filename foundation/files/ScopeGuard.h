#pragma once
#include <utility>

// Runs an action when the scope ends unless Dismiss() was called: the undo of an open or a
// half-done step on every way out of a function, written once beside the step it undoes.
template <class Action>
class ScopeGuard {
public:
    explicit ScopeGuard(Action action) : m_action(std::move(action)) {}
    ~ScopeGuard() {
        if (m_active) m_action();
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

    // The work succeeded: the action is not run.
    void Dismiss() { m_active = false; }

private:
    Action m_action;
    bool m_active = true;
};
