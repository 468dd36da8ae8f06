/*
 * Saves a stretch of a video as a clip file, choosing the method by the source's extension.
 * CreateClipJob makes a job; the caller starts it, calls Poll until it returns true and then reads
 * the succeeded flag, or ends it early with Stop. MPEG cutting runs on a worker thread that
 * reports through atomics, while Windows Media runs an external utility that writes a temporary
 * file. That file reaches the target only after exit code 0 and a check for content. When Start
 * returns false, the user has already been told why.
 */
#include "video/clips/ClipJobs.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFileSys.h"
#include "foundation/process/ExecProcess.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/ClipCutModule.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/sys/KnownFolders.h"
#include "platform/sys/LastError.h"

namespace fs = std::filesystem;

namespace {

// A dot before the last separator belongs to a folder, so "/a.b/clip" has no extension, while
// "CLIP.MPG" gives "mpg". Only A to Z are lowered, whatever the locale.
std::string lowerExtension(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

bool isMpeg(const std::string& path) {
    const std::string e = lowerExtension(path);
    return e == "mpg" || e == "mpe" || e == "mpeg";
}

bool isWindowsMedia(const std::string& path) {
    const std::string e = lowerExtension(path);
    return e == "wmv" || e == "asf";
}

void showMessage(const std::string& text) {
    plat::msgbox::show(text, "", plat::msgbox::MB_OK);
}

std::string errorText(std::uint32_t code) {
    std::string text;
    return GetWin32ErrorText(text, code);
}

// The program's names are Windows-1252 text; the files, the cutting module and the clip utility
// take host (UTF-8) paths, so a name with an accented letter is the file the user chose.
using plat::fs::hostName;

std::string quoteWithSpace(const std::string& path) {
    return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

// Replaces the target with a complete copy of the clip: copied beside it, then renamed over it.
std::error_code replaceWithCopy(const std::string& clip, const std::string& target) {
    std::error_code error;
    const fs::path t(target);
    // The partial file sits in the target's own folder ("/v/clip.wmv" gives "/v/.clip.wmv.~part")
    // because rename cannot cross file systems and the temporary clip may be on another one. Until
    // the rename, an old target stays whole.
    const fs::path part = t.parent_path() / ("." + t.filename().string() + ".~part");
    fs::copy_file(clip, part, fs::copy_options::overwrite_existing, error);
    if (!error) fs::rename(part, t, error);
    if (error) {
        std::error_code ignored;
        fs::remove(part, ignored);
    }
    return error;
}

void logError(const std::string& text) {
    if (CVXLogger* logger = CVXLogger::GetLogger(); logger && logger->LoggingAtLevel(3))
        logger->Log(3, text.c_str());
}

// The clip-cutting module's entry points, bound on first need; null (with a log line naming the
// module and the loader's reason) when it is missing or lacks an entry.
const plat::media::ClipCutEntries* clipCutEntries() {
    std::string error;
    const plat::media::ClipCutEntries* entries = plat::media::clipCutModule(&error);
    if (entries == nullptr) logError("Failed to load the clip-cutting module: " + error);
    return entries;
}

}  // namespace

bool IsClipSourceSupported(const std::string& path) {
    return isMpeg(path) || isWindowsMedia(path);
}

bool LoadWmvCore() {
    const plat::media::ClipCutEntries* entries = clipCutEntries();
    return entries != nullptr && entries->windowsMediaSupported() != 0;
}

bool EnsureWmvSupport(const std::string& path) {
    return !isWindowsMedia(path) || LoadWmvCore();
}

int GetPowerPointVersion() {
    return 16;
}

// Uses the same two extension tests as IsClipSourceSupported, so the result is null exactly when
// that function says false; callers must check for it.
std::unique_ptr<ILongProcess> CreateClipJob(const std::string& source, const std::string& target, int start,
                                            int length) {
    if (isMpeg(source)) return std::make_unique<CSaveMpegClip>(source, target, start, length);
    if (isWindowsMedia(source)) return std::make_unique<CSaveWmvClip>(source, target, start, length);
    return nullptr;
}

// Both values are widened before the addition: a start of 2000000000 and a length of 1000000000
// end at 3000000000, which a 32-bit int cannot hold.
CSaveMpegClip::CSaveMpegClip(const std::string& source, const std::string& target, int start, int length)
    : m_hostSource(hostName(source)),
      m_hostTarget(hostName(target)),
      m_start(start),
      m_end(static_cast<std::int64_t>(start) + static_cast<std::int64_t>(length)) {}

CSaveMpegClip::~CSaveMpegClip() {
    // Stop comes first because the thread uses this object's members. The jthread destructor would
    // join too, but without setting m_stop it would wait out the whole cut.
    Stop();
}

bool CSaveMpegClip::Start() {
    const plat::media::ClipCutEntries* entries = clipCutEntries();
    if (entries == nullptr) {
        showMessage(MissingSupportFileMessage(plat::media::kClipCutModuleFile));
        return false;
    }
    // The thread holds a raw this, so the job must stay alive until Stop has joined. m_result is
    // written before m_done: once Poll sees m_done set, the result is final.
    m_worker = std::jthread([this, cut = entries->cut] {
        m_result = cut(m_hostSource.c_str(), m_hostTarget.c_str(), m_start, m_end, &m_stop);
        m_done = true;
    });
    return true;
}

bool CSaveMpegClip::Poll(bool& succeeded) {
    // No thread means the job never started or was stopped, and both count as ended without
    // success. The outcome therefore has to be read before Stop is called.
    if (!m_worker.joinable()) {
        succeeded = false;
        return true;
    }
    if (!m_done) return false;
    succeeded = m_result == 0;
    return true;
}

void CSaveMpegClip::Stop() {
    // The cut was given a pointer to this flag. Nothing clears it again, so a job object serves
    // for one run.
    m_stop = true;
    if (m_worker.joinable()) m_worker.join();
}

CSaveWmvClip::CSaveWmvClip(const std::string& source, const std::string& target, int start, int length,
                           const std::string& programFolder)
    : m_source(source), m_target(target), m_programFolder(programFolder), m_start(start), m_length(length) {
    MakeTempFileName("~vid", m_temporary);
    if (m_programFolder.empty())
        m_programFolder = plat::sys::knownFolder(plat::sys::KnownFolder::ProgramFolder);
}

CSaveWmvClip::~CSaveWmvClip() = default;

bool CSaveWmvClip::Start() {
    if (!LoadWmvCore()) {
        showMessage(
            "WMV support is not installed!\nThe application cannot save video clips from the transcript at "
            "this time.");
        return false;
    }
    // A clip never replaces its own video: the job fails without running the utility (Poll
    // reports the failure, as for a job that never started).
    if (plat::fs::sameFile(m_source, m_target)) {
        logError("Failed to create video clip: the target " + m_target + " is its source video");
        return true;
    }
    std::string program = m_programFolder + "/movrex";
    std::error_code error;
    if (!fs::is_regular_file(program, error)) program = m_programFolder + "/../movrex";
    // The utility gets host paths and a start and end time, not a length: start 5000 with length
    // 3000 passes "5000" and "8000".
    const std::vector<std::string> arguments = {hostName(m_source), hostName(m_temporary),
                                                std::to_string(m_start), std::to_string(m_start + m_length)};
    // This text keeps the names as the program holds them and is for display; the process is
    // started from the argument list, so the quoting here does not affect it.
    m_commandLine = quoteWithSpace(program) + " " + quoteWithSpace(m_source) + " " +
                    quoteWithSpace(m_temporary) + " " + arguments[2] + " " + arguments[3];
    if (CVXLogger* logger = CVXLogger::GetLogger(); logger && logger->LoggingAtLevel(1))
        logger->Log(1, ("Creating video clip: " + m_commandLine).c_str());
    plat::proc::StartOptions options;
    options.hostArguments = true;
    const unsigned long result = plat::proc::Process::start(program, arguments, options, m_process);
    if (result != 0) {
        showMessage("Failed to CreateProcess to run:\n" + m_commandLine + "\n" +
                    errorText(static_cast<std::uint32_t>(result)));
        return false;
    }
    return true;
}

bool CSaveWmvClip::Poll(bool& succeeded) {
    if (!m_process.isStarted()) {
        succeeded = false;
        return true;
    }
    std::uint32_t exitCode = 0;
    switch (m_process.poll(exitCode)) {
        case plat::proc::State::Running:
            succeeded = true;
            return false;
        case plat::proc::State::Failed:
            showMessage("Internal error while creating video clip!\n" +
                        errorText(static_cast<std::uint32_t>(plat::sys::errorFromErrno(errno))));
            succeeded = false;
            return true;
        case plat::proc::State::Exited:
            break;
    }
    if (exitCode != 0) {
        succeeded = false;
        OnProcessFailed();
        return true;
    }
    // Exit code 0 is not yet success: the hook still has to find a clip and copy it over the
    // target.
    succeeded = OnProcessSucceeded();
    return true;
}

void CSaveWmvClip::Stop() {
    if (m_process.isStarted()) {
        std::uint32_t exitCode = 0;
        // The process has to be gone before the file is removed, or it could go on writing.
        if (m_process.poll(exitCode) == plat::proc::State::Running) m_process.stop(std::chrono::seconds(2));
    }
    // The utility has ended: its temporary clip is of no use now.
    std::error_code error;
    // After a successful job the file is already gone, which remove does not treat as an error.
    if (!m_temporary.empty()) fs::remove(hostName(m_temporary), error);
}

bool CSaveWmvClip::OnProcessSucceeded() {
    // A utility that reports success must have made a clip: an empty file is none.
    std::error_code sizeError;
    const auto size = fs::file_size(hostName(m_temporary), sizeError);
    if (sizeError || size == 0) {
        logError("Failed to create video clip: the clip utility made no clip in " + m_temporary);
        OnProcessFailed();
        return false;
    }
    if (const std::error_code error = replaceWithCopy(hostName(m_temporary), hostName(m_target))) {
        showMessage("Failed to copy\n" + m_temporary + "\nto\n" + m_target + "\n" +
                    errorText(static_cast<std::uint32_t>(plat::sys::errorFromErrno(error.value()))));
        return false;
    }
    std::error_code error;
    fs::remove(hostName(m_temporary), error);
    return true;
}

void CSaveWmvClip::OnProcessFailed() {
    std::error_code error;
    fs::remove(hostName(m_temporary), error);
}
