#pragma once

namespace uicore {

// How a long job on the user-interface thread reports its progress. The job's owner creates
// the implementation, calls Create, Show and Begin, then any number of the updates; the job
// stops as soon as Step or SetPos answers false (the user cancelled). The owner deletes the
// object through this interface.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void Create() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // A negative range asks for an indeterminate (busy) bar.
    virtual void Begin(const char* caption, int range) = 0;
    virtual bool Step(int delta) = 0;
    virtual bool SetPos(int position) = 0;
    virtual void SetMessage(const char* text) = 0;
    virtual void SetDetail(const char* text) = 0;
    // Ends the current message level.
    virtual void PopMessage() {}
};

}  // namespace uicore
