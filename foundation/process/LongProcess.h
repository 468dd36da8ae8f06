#pragma once
#include <string>

// A long-running job that the long-process dialog starts, polls every half second and stops
// when the user cancels.
class ILongProcess {
public:
    virtual ~ILongProcess() = default;
    // False when the job cannot start.
    virtual bool Start() = 0;
    // Never blocks: false while the job runs; true once it has finished, with `succeeded` set.
    virtual bool Poll(bool& succeeded) = 0;
    // Ends the job and returns only when it has ended; also releases a finished job.
    virtual void Stop() = 0;
    // The text shown while the job runs.
    virtual std::string GetDescription() = 0;
};
