#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/process/LongProcess.h"

namespace plat::proc {
class Process;
}

// Shows the runner's messages for the user (a missing program, a failed start).
class IExecProcessUICallback {
public:
    virtual ~IExecProcessUICallback() = default;
    virtual void ShowMessage(const char* text) = 0;
};

// Shows the messages in a message box with an OK button and no icon.
class IExecProcessUICallbackDefault : public IExecProcessUICallback {
public:
    void ShowMessage(const char* text) override;
};

// What a job tells the user when a file it runs or loads is not installed.
std::string MissingSupportFileMessage(const std::string& file);

// Runs an outside program without a window as a long job. The parameters are one text, split
// into arguments the way a Windows program reads its command line; no shell sees them.
class CExecProcess : public ILongProcess {
public:
    // A program without a root is taken from the running program's folder. The callback is
    // not owned and may be null (then failures are silent).
    CExecProcess(const char* program, const char* description, const char* parameters,
                 IExecProcessUICallback* callback);
    // Neither stops the child nor waits for it.
    ~CExecProcess() override;

    bool Start() override;
    bool Poll(bool& succeeded) override;
    // Asks the child to end, kills it when it does not, and waits for it.
    void Stop() override;
    std::string GetDescription() override { return m_Description; }

    // Called when the child ended with exit code 0; its result is the job's outcome.
    virtual bool OnSucceeded() { return true; }
    // Called when the child ended with any other code.
    virtual void OnFailed() {}

    void SetParameters(const char* parameters);
    // The program, a blank and the parameters (for messages).
    std::string GetCommandLine() const;
    // The child's exit code, 259 while it runs, all bits set when there is none to read.
    std::uint32_t GetExitCode();

    const std::string& GetProgram() const { return m_Program; }

private:
    void showMessage(const std::string& text);

    std::string m_Program;
    std::string m_Parameters;
    std::unique_ptr<plat::proc::Process> m_Process;
    std::string m_Description;
    IExecProcessUICallback* m_pCallback;
};
