/*
 * Runs one clip job from its command line and turns the outcome into an exit code. Arguments are
 * checked first, then logging starts, then the source's extension is checked, and only then does
 * the cutter run. Wrong arguments therefore leave a message on stderr but no log entry, while a
 * refused source or a failed cut is reported in both places.
 */
#include "clipcutter/movrex/Movrex.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "clipcutter/cut/ClipCut.h"
#include "devkit/VXLogger.h"
#include "foundation/logstartup/VXLogInit.h"

namespace {

constexpr int kInfo = 1;
constexpr int kError = 3;

// Drops the text when there is no logger or the level is off, so callers can log whether or not
// startup worked.
void logAt(int level, const std::string& text) {
    CVXLogger* logger = CVXLogger::GetLogger();
    if (logger && logger->LoggingAtLevel(level)) logger->Log(level, text.c_str());
}

// A time: 1 to 18 decimal digits, nothing else (no sign, no blanks), so that it fits 64 bits.
std::optional<std::int64_t> readMilliseconds(const std::string& text) {
    // The length limit keeps the sum below from overflowing: 18 nines are under 10^18, and a
    // signed 64-bit value holds about 9.2 * 10^18.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The extension of the last path component, without its dot, in lower case.
std::string lowerExtension(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.rfind('.');
    // A dot before the last separator belongs to a folder: "a.wmv/clip" has no extension, while
    // "a.b/clip.WMV" gives "wmv".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

constexpr const char* kUsage =
    "Usage: movrex SOURCE TARGET START END\n"
    "Cuts the stretch from START to END of the Windows Media video SOURCE (a .wmv or .asf file, or\n"
    "a stream address beginning \"mms:\") into the new file TARGET, which is never SOURCE itself.\n"
    "START and END are milliseconds from the beginning of SOURCE, in decimal digits.\n"
    "Exit status: 0 the clip was made; 254 wrong arguments; 255 a source that is not Windows Media;\n"
    "3 no clip was made (the reason is printed and logged).\n";

void say(const std::string& text) {
    std::fprintf(stderr, "movrex: %s\n", text.c_str());
}

void startLogging() {
    // The banner's notice line names the media libraries that do the cutting.
    const std::string notice = "Media libraries: " + plat::media::libraryVersions();
    CVXLogInit init("Video Clipping (VZ-ZRT)", "6.6.0.48", notice.c_str(), "VideoClipping.log",
                    "VideoClipping.xml", kSuiteLogSubFolder, true, false, CVXLogger::k_nMaxFileSize,
                    CVXLogger::k_nMaxBackupIndex, false);
    init.Startup();  // without a log the clip is still cut
}

}  // namespace

int RunMovrex(const std::vector<std::string>& arguments, const std::atomic<bool>* stop) {
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (arguments.size() != 4) {
        std::fputs(kUsage, stderr);
        // A POSIX exit status keeps only the low 8 bits, so -2 is seen as 254 and the -1 below as
        // 255, the numbers the usage text gives.
        return -2;
    }
    const auto start = readMilliseconds(arguments[2]);
    const auto end = readMilliseconds(arguments[3]);
    if (!start || !end) {
        // When both times are bad, only the start is named.
        say("the " + std::string(!start ? "start" : "end") + " \"" + arguments[!start ? 2 : 3] +
            "\" is not a time in milliseconds (decimal digits)");
        std::fputs(kUsage, stderr);
        return -2;
    }
    const std::string& source = arguments[0];
    const std::string& target = arguments[1];

    startLogging();
    logAt(kInfo, "MOVREX.exe command line param Input File: " + source + " Output file: " + target +
                     " Start offset: " + std::to_string(*start) + " End: " + std::to_string(*end));

    const std::string extension = lowerExtension(source);
    if (extension != "wmv" && extension != "asf") {
        const std::string message =
            "cannot cut " + source + ": only Windows Media sources (.wmv, .asf) are cut by this program";
        logAt(kError, message);
        say(message);
        return -1;
    }

    // Stream addresses ("mms:", letter case significant) are recompressed; files are trimmed.
    const bool stream = source.compare(0, 4, "mms:") == 0;
    plat::media::CutReport report;
    const int result = stream ? plat::media::transcode(source, target, *start, *end, stop, &report)
                              : plat::media::cut(source, target, *start, *end, stop, &report);
    // A stop request also lands in the failure branch, since kCutStopped is not 0.
    if (result == 0) {
        if (!report.note.empty()) say(report.note);  // the cutter has logged it
        return 0;
    }
    logAt(kError, std::string(stream ? "Recompressing" : "Trimming") + " failed with code " +
                      std::to_string(result) + ": " + report.error);
    say(report.error);
    // The cutter's own code goes to the log only. As an exit status it would be cut to 8 bits,
    // -1001 showing as 23.
    return kMovrexCutFailed;
}
