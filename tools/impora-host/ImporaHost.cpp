#include "tools/impora-host/ImporaHost.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "foundation/logstartup/VXLogInit.h"
#include "platform/proc/Process.h"
#include "platform/sys/BuildTree.h"
#include "platform/sys/KnownFolders.h"
#include "platform/sys/TempFolders.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tools/impora-host/WizardRunners.h"

namespace imporahost {

namespace fs = std::filesystem;

int RunHost(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    HostOptions options;
    std::string error;
    if (!ParseArguments(args, options, error)) {
        err << "impora-host: " << error << std::endl;
        return kExitBadArguments;
    }
    if (options.help) {
        out << UsageText();
        return kExitDone;
    }
    // The wizards are windows: without a display there is nothing to show them on, and the
    // window system library would end the program with its own words.
    std::string missing = MissingDisplay();
    if (missing.empty()) missing = UnreachableDisplay();
    if (!missing.empty()) {
        err << "impora-host: no display to show the " << options.wizardName << " wizard on (" << missing
            << ")" << std::endl;
        return kExitBadArguments;
    }
    StartLogging(err);
    plat::ui::ensureApplication();
    plat::ui::setDefaultCaption("impora-host");
    StartAsTheSuiteDoes();
    return RunWizard(options, out, err);
}

namespace {

// The viewer's log start-up with the host's file, at warning level by default: a refused
// input is logged as a warning, and the log is where a person looks for why.
class HostLogInit : public CVXLogInit {
public:
    HostLogInit()
        : CVXLogInit("impora-host", "6.6.0.48", "Copyright (c) Tessaly. All rights reserved.", kLogFileName,
                     "TZLogLevel.xml", kLogSubFolder, true, false, 20971520, 5, true) {
        m_nLevel = 2;
    }
};

}  // namespace

bool StartLogging(std::ostream& err) {
    HostLogInit init;
    const int result = init.Startup();
    if (result == 0) return true;
    err << "impora-host: "
        << (result == 1 ? "the log folder " + HostText(init.GetLogFolder()) + " cannot be created"
                        : "the log file " + HostText(init.GetLogFile()) + " cannot be opened")
        << "; nothing is logged" << std::endl;
    return false;
}

std::string MissingDisplay() {
    const auto value = [](const char* name) {
        const char* text = std::getenv(name);
        return std::string(text != nullptr ? text : "");
    };
    const bool x11 = !value("DISPLAY").empty();
    const bool wayland = !value("WAYLAND_DISPLAY").empty();
    const std::string platforms = value("QT_QPA_PLATFORM");
    if (platforms.empty())
        return x11 || wayland ? std::string() : "neither DISPLAY nor WAYLAND_DISPLAY is set";
    // The window library tries the platforms named, separated by ';', in turn; each may carry
    // options after a ':'. The X11 and Wayland ones need their display, the others (offscreen,
    // a frame buffer, VNC) none. A list that names a display the user has not set and falls
    // back on a platform without one would run the wizard unseen: refused as well.
    bool displayMissing = false;
    for (const std::string& entry : PlatformEntries(platforms)) {
        const std::string name = entry.substr(0, entry.find(':'));
        if (name == "xcb") {
            if (x11) return {};
            displayMissing = true;
        } else if (name.rfind("wayland", 0) == 0) {
            if (wayland) return {};
            displayMissing = true;
        } else if (!displayMissing) {
            return {};
        } else {
            break;
        }
    }
    return "QT_QPA_PLATFORM is \"" + platforms + "\", but " +
           (platforms.find("wayland") != std::string::npos && platforms.find("xcb") == std::string::npos
                ? "WAYLAND_DISPLAY"
                : "DISPLAY") +
           " is not set";
}

void StartAsTheSuiteDoes() {
    // A logout, a service stop or Ctrl+C ends the wizard as its Cancel does, and the host's own
    // way out removes its temporary folder.
    plat::ui::endOnTerminationSignals();
    // What ended processes left in the temporary folder goes, as at the viewer's start.
    plat::sys::removeStaleTempFolders();
}

int RunWizard(const HostOptions& options, std::ostream& out, std::ostream& err) {
    if (IsTranscriptWizard(options.wizard)) return RunTranscriptWizard(options, out, err);
    if (options.wizard == WizardKind::Designations) return RunDesignationsWizard(options, out, err);
    return RunDocumentWizard(options, out, err);
}

std::string TranscriptFileName(const std::string& title, const std::string& fallback) {
    std::string name;
    for (const char c : title) {
        const auto byte = static_cast<unsigned char>(c);
        // The folder separator, and the characters other systems refuse in a name, so that the
        // folder can be copied anywhere.
        const bool refused = byte < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                             c == '"' || c == '<' || c == '>' || c == '|';
        name += refused ? '_' : c;
    }
    const std::size_t first = name.find_first_not_of(" .");
    name = first == std::string::npos ? std::string() : name.substr(first);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    if (name.empty()) name = fallback.empty() ? "transcript" : fallback;
    // A file name holds at most 255 bytes: a longer title is cut before the character that
    // would cross 250, never inside one.
    if (name.size() > 250) {
        std::size_t cut = 250;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return name + ".ptx";
}

std::string HostText(const std::string& systemText) {
    return plat::text::cp1252ToUtf8(systemText);
}

std::string HostField(std::string hostText) {
    for (char& c : hostText)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return hostText;
}

std::string Field(const std::string& systemText) {
    return HostField(HostText(systemText));
}

std::string ViewerProgram() {
    std::error_code ec;
    const fs::path beside = fs::path(plat::sys::modulePath()).parent_path() / "Folvia";
    if (fs::is_regular_file(beside, ec)) return beside.string();
    // A program of the build tree starts the build's viewer.
    const std::string built = plat::sys::buildTreePath("viewer");
    if (!built.empty() && fs::is_regular_file(built, ec)) return built;
    return {};
}

bool StartViewer(const std::string& transcript, std::ostream& err) {
    const std::string viewer = ViewerProgram();
    if (viewer.empty()) {
        err << "impora-host: the viewer Folvia was not found beside " << plat::sys::modulePath() << std::endl;
        return false;
    }
    plat::proc::StartOptions start;
    start.hostArguments = true;
    plat::proc::Process process;
    if (const unsigned long failure = plat::proc::Process::start(viewer, {transcript}, start, process);
        failure != 0) {
        err << "impora-host: " << viewer << " could not be started (error " << failure << ")" << std::endl;
        return false;
    }
    // The viewer runs on after this program ends.
    process.detach();
    return true;
}

}  // namespace imporahost
