#pragma once

// Turns mouse-wheel messages into scroll steps: one notch (120) scrolls two steps, and what is
// left of a delta carries over to the next message.
class CKvoMouseWheel {
public:
    virtual ~CKvoMouseWheel() = default;

    // wParam's signed high word is the wheel delta; lParam is not used.
    void HandleMouseWheel(long first, unsigned long wParam, long lParam);

protected:
    // One step: (first, 0, 1 when scrolling back toward the user and 0 otherwise, 0).
    virtual void ScrollStep(long first, int reserved, int backward, int unused) = 0;

private:
    int m_nWheelDelta = 0;
};
