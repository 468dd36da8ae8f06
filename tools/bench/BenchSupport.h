#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class CThemeManager;

// What the benchmarks share: a private environment, inputs made with the project's own writers,
// outside tools and folder sizes.
namespace bench {

// Points HOME, the XDG folders and TMPDIR at a fresh folder below the system's temporary
// folder, so that a run touches none of the user's settings; gives that folder.
std::string MakeScratchEnvironment(const char* name);

// Writes a transcript of the pages' lines (line 1 first, "" for a blank line) with the transcript
// writer and the transcript's finishing step, as the sample maker writes its own; `title` is the
// transcript's title.
bool WriteTranscriptFile(const std::string& path, const std::vector<std::vector<std::string>>& pages,
                         const std::string& title, CThemeManager& themes);

// Writes a transcript of `pageCount` pages of the search corpus's deposition-like text.
bool WriteDepositionTranscript(const std::string& path, int pageCount, unsigned seed, CThemeManager& themes);

// Fills a file with `size` bytes that do not compress (a stand-in for video and scans).
bool WriteIncompressibleFile(const std::string& path, std::size_t size, unsigned seed);

// Runs `program` (found on PATH) in `folder` with the arguments; its exit code, or -1 when it
// cannot be started.
int RunTool(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder);

// Removes a folder tree.
void RemoveTree(const std::string& folder);
// The bytes of a file, or of all files below a folder.
std::uintmax_t FolderSize(const std::string& path);

using Clock = std::chrono::steady_clock;
inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace bench
