#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::msi {
class Context;
struct Target;
}  // namespace plat::msi

// What every custom action shares: the install handle, logging into the installer's log,
// properties, parameter lists and message boxes.

// The installer context of the action that runs; each action stores its own on entry.
plat::msi::Context* InstallHandle();
void SetInstallHandle(plat::msi::Context* install);

// Sends a text to the installer's log as an information message. Without an install handle the
// text goes to stderr, after a line saying so.
void LogInstallMessage(const std::string& text);
// printf-style; the result is cut to 1023 characters.
void LogInstallMessageF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A failed call: the source unit, the line and the error code.
#define TZ_LOG_ERROR(unit, code) \
    LogInstallMessageF("TZ_ERROR: %s:%d, %d", unit, __LINE__, static_cast<int>(code))

// Whether a text holds a NUL byte; the text that refuses one in `what` ("The property X").
bool HoldsNul(const std::string& text);
std::string NulText(const std::string& what);

// The property's text; a property holding a NUL byte is reported as a failure and read as "".
// An empty property is logged as a failed read (code 0) and gives "".
std::string GetInstallProperty(const std::string& name);
// Reads a property that must fit a buffer of `capacity` characters with its terminator:
// 234 (more data) when it does not, 87 (reported) when it holds a NUL byte, else 0.
std::uint32_t GetInstallPropertyLimited(const std::string& name, std::size_t capacity, std::string& value);

// The non-empty items of a "?"-separated list, in order: a run of "?" is one separator.
std::vector<std::string> SplitParameters(const std::string& list);

// Whole-text comparison without regard to letter case (ASCII).
bool EqualsNoCase(const std::string& a, const std::string& b);

// A message box of the installer with the product's caption; the answer.
int InstallMessageBox(const std::string& text, unsigned flags);
// The box that tells the user a custom action failed.
void ShowFailureBox();

// The Windows error number of the calling thread's last POSIX error.
unsigned long LastErrorFromErrno();

// Tells whoever installs what failed, which file or folder and why, beside the log line that
// keeps its own form: "<what> <path>: <why>" ("Could not write /h/.config/mimeapps.list:
// Read-only file system"). Without an install handle the text goes to stderr.
void ReportFailure(const std::string& what, const std::string& path, const std::string& why);
void ReportFailure(const std::string& text);
// The system's text for a POSIX error number, and for a Windows error number.
std::string ErrnoText(int error);
std::string WindowsErrorText(unsigned long error);

// The text given when the installation has no home folder to write into: what HOME holds (unset,
// or a relative path) and that the password database gives none.
std::string NoHomeText();

// The absolute `path` with every symbolic link on it followed, dangling ones included, and the
// parts that do not exist taken as written: the place that a write there would reach. Empty when
// the path is not absolute, holds a NUL byte, or its links loop.
std::string ReachedPath(const std::string& path);
// Whether the absolute, normal `path` is `folder` itself or lies below it.
bool LiesWithin(const std::string& path, const std::string& folder);

// The folder that `folder` of the installation must stay in, links followed: the home (the root
// given for it) when it lies there as written, else the XDG data or config folder it lies in (one
// given outside the home); empty when it lies in none.
std::string ConfiningFolder(const plat::msi::Target& target, const std::string& folder);
// When `path`, its links followed, leaves `base` (whose own links are followed): which part of it
// leads out, and to where ("/r/.config: it leads out of /r through a link, to /x"). Empty when it
// stays inside.
std::string LeadsOutText(const std::string& path, const std::string& base);
// Whether a folder of the installation stays inside the folder that confines it (see
// ConfiningFolder). When not, reports "<what> <part>: it leads out of ..." and gives false; an
// action writes nothing before its folders passed.
bool FolderConfined(const plat::msi::Target& target, const std::string& folder, const std::string& what);

// Whether `path` lies, its links followed, inside the installation's home (the folder given as
// the root, for a stand-in home) or, unless `homeOnly`, inside an XDG data or config folder given
// outside the home. `resolved` is the place it reaches; a path that is not absolute lies nowhere.
bool InsideTarget(const std::string& path, std::string& resolved, bool homeOnly = false);
// The text that refuses `path` for `action`: not absolute, leading out through a link, or outside
// the home or root (only the home itself when `homeOnly`).
std::string OutsideTargetText(const std::string& action, const std::string& path, bool homeOnly = false);
