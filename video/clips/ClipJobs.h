#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "foundation/process/LongProcess.h"
#include "platform/proc/Process.h"

// The jobs that save a stretch of a video as a clip file, run behind the long-process dialog.

// True when the path's extension (any letter case) is mpg, mpe, mpeg, wmv or asf.
bool IsClipSourceSupported(const std::string& path);
// True unless the path is a Windows Media file and Windows Media support is absent.
bool EnsureWmvSupport(const std::string& path);
// Binds the clip-cutting module (once; kept for the life of the process) and asks it whether the
// media libraries can read ASF and decode and encode WMV2 and WMA2. False when the module is
// missing or lacks an entry.
bool LoadWmvCore();
// The presentation writer writes Open XML presentations: the version of that format.
int GetPowerPointVersion();

// A job for the source's extension: MPEG sources are cut in-process, Windows Media sources by the
// clip utility; none for other sources. Times in milliseconds.
std::unique_ptr<ILongProcess> CreateClipJob(const std::string& source, const std::string& target, int start,
                                            int length);

// Cuts an MPEG clip on a worker thread with the clip-cutting module, bound on the first job; the
// target changes only when the whole clip is made. A clip without a frame (a range at or past the
// end of the video) and a target that is the source fail, with the reason in the log. Without the
// module Start tells the user that a support file is missing and fails.
class CSaveMpegClip : public ILongProcess {
public:
    CSaveMpegClip(const std::string& source, const std::string& target, int start, int length);
    ~CSaveMpegClip() override;

    bool Start() override;
    bool Poll(bool& succeeded) override;
    // Asks the cut to stop and waits for it.
    void Stop() override;
    std::string GetDescription() override { return "Creating video clip..."; }

private:
    // Host (UTF-8) paths.
    std::string m_hostSource, m_hostTarget;
    std::int64_t m_start, m_end;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_result{0};
    std::jthread m_worker;
};

// Runs the clip utility "movrex" (from the program's folder, else its parent) into a "~vid"
// temporary file, which replaces the target after success and is deleted otherwise. A target
// that is the source file, or an empty clip from the utility, fails the job.
class CSaveWmvClip : public ILongProcess {
public:
    // programFolder: where the utility is looked for; empty for the running program's folder.
    CSaveWmvClip(const std::string& source, const std::string& target, int start, int length,
                 const std::string& programFolder = {});
    // Neither stops the utility nor waits for it.
    ~CSaveWmvClip() override;

    bool Start() override;
    bool Poll(bool& succeeded) override;
    // Stops the utility (SIGTERM, SIGKILL after 2 s) and deletes the temporary clip.
    void Stop() override;
    std::string GetDescription() override { return "Creating video clip..."; }

    virtual bool OnProcessSucceeded();
    virtual void OnProcessFailed();

    const std::string& GetTemporaryClip() const { return m_temporary; }
    // The command line as text, for messages and the log.
    const std::string& GetCommandLine() const { return m_commandLine; }

private:
    std::string m_source, m_target, m_temporary, m_programFolder, m_commandLine;
    std::int64_t m_start, m_length;
    plat::proc::Process m_process;
};
