#pragma once

// How a signature validation shows that it is waiting for the notary service. The window
// layer implements it with its long-process dialog; without one the wait runs unseen.
class ISignatureProgress {
public:
    virtual ~ISignatureProgress() = default;
    // Disables the parent window, remembering whether it was enabled, and opens the progress
    // window with a cancel button that sets *cancelFlag to 1.
    virtual void Begin(const char* caption, int* cancelFlag) = 0;
    // Dispatches waiting window events, so that the cancel button works.
    virtual void PumpMessages() = 0;
    // Moves the bar to pos of range and repaints it.
    virtual void Update(int pos, int range) = 0;
    // Closes the progress window and enables the parent again when it was enabled at Begin.
    virtual void End() = 0;
};
