#pragma once
#include <atomic>
#include <string>
#include <vector>

// The clip utility: cuts [start, end) milliseconds of a Windows Media source into a target.
// Arguments after the program's name: source, target, start, end (1 to 18 decimal digits each).
// "--help" (or "-h") alone prints the usage on stdout and returns 0. Otherwise returns the exit
// code: 0 the clip was made; -2 a wrong argument count or a time that is not
// such a number (with the usage on stderr); -1 a source whose extension is not wmv or asf; 3 a
// failed cut, a clip without a frame or a target that is the source (the reason, naming the file
// or the times, on stderr and in the log). A source beginning "mms:" is recompressed, anything
// else trimmed. `stop` (may be null) ends a running cut with nothing written.
int RunMovrex(const std::vector<std::string>& arguments, const std::atomic<bool>* stop = nullptr);

// The exit code of a failed cut.
inline constexpr int kMovrexCutFailed = 3;
