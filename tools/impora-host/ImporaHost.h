#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "foundation/logstartup/VXLogInit.h"
#include "tools/impora-host/HostOptions.h"

// impora-host: runs one import wizard of the import library or of the wizard library on the
// display, as a host program runs it, and does with the result what a host does: imported
// transcripts are copied to the output folder under their titles, and every record handed back
// is printed as one line.
namespace imporahost {

// Exit codes.
constexpr int kExitDone = 0;
constexpr int kExitNotAll = 1;
constexpr int kExitBadArguments = 2;
constexpr int kExitViewerNotStarted = 3;

// The whole program after the window layer has started: the arguments without the program's
// name; the records go to `out`, messages about the arguments and the viewer to `err`.
int RunHost(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Why the wizards have no display to be shown on, from the environment (DISPLAY,
// WAYLAND_DISPLAY and the window library's QT_QPA_PLATFORM); empty when they have one.
std::string MissingDisplay();

// The entries of a QT_QPA_PLATFORM value ("xcb;offscreen"), in order, empty ones left out.
std::vector<std::string> PlatformEntries(const std::string& platforms);

// Whether the window library can be started on the display the environment names: tried in a
// short-lived child process, platform by platform as the library tries them, before any window
// of this process exists. Empty when it can; else which display (or platform) could not be
// opened, also when only a fall-back platform without a display could (the wizard would run
// unseen). Platforms that need no display (offscreen, minimal) named first are not tried.
std::string UnreachableDisplay();

// The log the host writes: "impora-host.log" in the viewer's log folder ("Folvia/Log" in the
// user's Documents folder), at warning level unless "TZLogLevel.xml" says otherwise, so that
// the wizards' refusals and failures reach it. The name of the log file, as the system gives it.
constexpr const char* kLogFileName = "impora-host.log";
constexpr const char* kLogSubFolder = kSuiteLogSubFolder;

// Starts the process's logger on the host's log; false, with the reason on `err`, when the
// log cannot be written (the wizard still runs).
bool StartLogging(std::ostream& err);

// The start every program of the suite makes once its window layer runs: the temporary
// folders of ended processes removed, and SIGTERM, SIGHUP and SIGINT ending the run as the
// wizard's Cancel does, the temporary folder removed on the way out.
void StartAsTheSuiteDoes();

// Runs the wizard that the options name (the options are checked already).
int RunWizard(const HostOptions& options, std::ostream& out, std::ostream& err);

// The file name a transcript is written under in the output folder: its title with the
// characters a file name cannot hold replaced, or the fallback when the title is empty, and
// ".ptx". Host (UTF-8) text in, host text out.
std::string TranscriptFileName(const std::string& title, const std::string& fallback);

// The viewer beside this program (installed), else the one of the build tree; empty when
// there is none.
std::string ViewerProgram();

}  // namespace imporahost
