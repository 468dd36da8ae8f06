/*
 * Turns the names given to the constructor into a full log file path, reads the optional XML level
 * file and starts the logger with the result. Startup calls ParseXml first, and a nonzero status
 * ends it before the logger is started. ParseXml settles the log folder, then FindLevelFile picks
 * the level file and ApplyLevelFile lets it override path, level and limits. These steps hand
 * their results on through the member fields, so their order matters. No log exists yet while they
 * run, so they report through debugOutput.
 */
#include "foundation/logstartup/VXLogInit.h"

#include <locale.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include "devkit/VXLogger.h"
#include "foundation/files/XFileName.h"
#include "foundation/settings/OsVersion.h"
#include "foundation/xml/XMLDoc.h"
#include "platform/fs/FileSystem.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/sys/DebugOutput.h"
#include "platform/sys/KnownFolders.h"
#include "platform/sys/LastError.h"
#include "platform/text/CharClass.h"

namespace {

// Result codes of the folder creation, as the shell gives them.
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorFileExists = 80;
constexpr int kErrorBadPathname = 161;
constexpr int kErrorAlreadyExists = 183;

// The index of a name is the level number handed to the logger, so the order matters: "warn" is 2
// and "error" is 3, the level kept when no file sets one.
const char* const kLevelNames[] = {"debug", "info", "warn", "error", "fatal"};
// The logger renames every backup file, one by one, each time the log fills: a level file asking
// for more backups than this (up to four billion) gets this many.
constexpr unsigned int kMostBackupFiles = 1000;
const std::string kStars(80, '*');
// The program that opens web pages and documents for the user (plat::proc::openDocument).
constexpr const char* kDesktopOpener = "/usr/bin/xdg-open";

void DebugF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugF(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    plat::sys::debugOutput(text);
}

// The leading decimal digits of a text; 0 when there are none.
unsigned int LeadingNumber(const std::string& text) {
    // The value is cut back after each digit, so at most 4294967295 * 10 + 9 is computed, which
    // fits 64 bits. "99999999999" gives 4294967295, "12MB" gives 12 and "big" gives 0.
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = std::min<unsigned long long>(value * 10 + unsigned(c - '0'), UINT_MAX);
    }
    return static_cast<unsigned int>(value);
}

// A folder's system name with its separator; the host uses '/' throughout.
std::string WithSeparator(std::string folder) {
    // An empty folder stays empty, as a separator alone would name the root folder.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

std::string ToHostSeparators(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string FolderOf(const std::string& path) {
    return XFileName(path.c_str()).GetFolder();
}

// The current local date and time in the user's locale ("%c").
std::string LocalStartTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[128] = "";
    // The empty name selects the user's locale from the environment. It lives in its own object,
    // so the locale of the process, on which other formatting depends, stays unchanged.
    locale_t userLocale = newlocale(LC_TIME_MASK, "", nullptr);
    if (userLocale) {
        strftime_l(text, sizeof text, "%c", &local, userLocale);
        freelocale(userLocale);
    } else {
        std::strftime(text, sizeof text, "%c", &local);
    }
    return text;
}

}  // namespace

// Null arguments become empty strings, because building a std::string from a null pointer is
// undefined behaviour.
CVXLogInit::CVXLogInit(const char* appName, const char* version, const char* notice, const char* logFileName,
                       const char* levelFileName, const char* logSubFolder, bool writeBanner,
                       bool writeVersions, unsigned int maxFileSize, unsigned int maxBackupIndex,
                       bool addThreadId)
    : m_strAppName(appName ? appName : ""),
      m_strVersion(version ? version : ""),
      m_strNotice(notice ? notice : ""),
      m_strLogFile(logFileName ? logFileName : ""),
      m_strLevelFileName(levelFileName ? levelFileName : ""),
      m_strLogFolder(logSubFolder ? logSubFolder : ""),
      m_bWriteBanner(writeBanner),
      m_bWriteVersions(writeVersions),
      m_nMaxFileSize(maxFileSize),
      m_nMaxBackupIndex(maxBackupIndex),
      m_bAddThreadId(addThreadId) {}

int CVXLogInit::Startup() {
    plat::sys::debugOutput("CVXLogInit::Startup\n");
    const int status = ParseXml();
    if (status != 0) return status;

    // Keeps the configured level apart from the logger's working level, which the banner and
    // AlwaysLogAtDebug change below.
    CVXLogger::m_nStatedLogLevel = m_nLevel;
    const std::string hostLogFile = plat::fs::hostName(m_strLogFile);
    CVXLogger::InitLoggerWithLogFileName(hostLogFile.c_str(), m_nMaxFileSize, m_nMaxBackupIndex,
                                         m_bAddThreadId);
    CVXLogger* logger = CVXLogger::GetLogger();
    // An empty file name is how the logger shows that it could not open the file.
    if (!logger || logger->GetLogFileName().empty()) {
        plat::sys::debugOutput("CVXLogInit::Startup failed\n");
        return 2;
    }

    // The banner is written at info even when the configured level is higher.
    logger->SetLogLevel(m_bWriteBanner ? 1 : m_nLevel);
    WriteBanner();
    if (m_bWriteBanner) logger->SetLogLevel(m_nLevel);
    // Comes last so that the setting beats the level file as well as the level restored after the
    // banner.
    if (IsAlwaysLogAtDebug()) logger->SetLogLevel(0);
    return 0;
}

// Reads the folder, file and error code that Startup left in the members, so it must be called on
// the same object. Text too long for the buffer is cut.
void CVXLogInit::ShowStartupFailure(int result) const {
    char text[2048];
    if (result == 1)
        std::snprintf(text, sizeof text, "Failed to create log folder %s (%d).\nLogging will be disabled.",
                      m_strLogFolder.c_str(), m_nLastFolderError);
    else if (result == 2)
        std::snprintf(text, sizeof text, "Failed to create log file %s.\nLogging will be disabled.",
                      m_strLogFile.c_str());
    else
        return;
    plat::msgbox::show(text, "", plat::msgbox::MB_OK);
}

// A file name with an existing folder is taken as it is. A bare name such as "Folvia.log" goes
// below Documents in the sub-folder, giving ".../Documents/Folvia/Log/Folvia.log". Returns 0, or 1
// when the log folder tried last could not be created.
int CVXLogInit::ParseXml() {
    int status = 0;
    plat::sys::debugOutput("CVXLogInit::ParseXml Begin.\n");

    XFileName logName(m_strLogFile.c_str());
    const std::string name = logName.GetFileName();
    const std::string folder = logName.GetFolder();
    const bool folderExists = !folder.empty() && plat::fs::isDirectory(folder);
    DebugF("Filename %s Directory %s Open Status %d\n", name.c_str(), folder.c_str(), folderExists ? 1 : 0);

    if (!folderExists) {
        plat::sys::debugOutput("Not fully qualified file name with existing directory.\n");
        const std::string documents =
            WithSeparator(plat::fs::fromHost(plat::sys::knownFolder(plat::sys::KnownFolder::Documents)));
        // The member turns from sub-folder into full path even if the creation below fails, so
        // that the failure message can name the whole folder.
        m_strLogFolder = WithSeparator(documents + ToHostSeparators(m_strLogFolder));
        DebugF("Default directory %s.\n", m_strLogFolder.c_str());
        if (CreateFolder(m_strLogFolder)) {
            m_strLogFile = m_strLogFolder + m_strLogFile;
            DebugF("Default log filename %s.\n", m_strLogFile.c_str());
        } else {
            plat::sys::debugOutput("Unable to create default log file directory.\n");
            // No return yet: the level file may name another log file, and ApplyLevelFile then
            // sets the status anew.
            status = 1;
        }
    }

    const std::string levelFile = FindLevelFile();
    plat::fs::Status fileStatus;
    // A missing level file is no failure: the status, the level and the constructor's limits stay
    // as they are.
    if (plat::fs::status(levelFile, fileStatus) == 0 && !fileStatus.isDirectory) {
        plat::sys::debugOutput("Log level file exists. Begin parsing.\n");
        ApplyLevelFile(levelFile, status);
        plat::sys::debugOutput("Log level file exists. End parsing.\n");
    }

    DebugF("CVXLogInit::ParseXml End status %d.\n", status);
    return status;
}

// Applies the settings of the level file in a fixed order. A configured log file path
// replaces the default folder, and with it an earlier failure to create that folder.
void CVXLogInit::ApplyLevelFile(const std::string& path, int& status) {
    XMLDoc doc(1);
    if (!doc.Load(path)) return;
    const XmlNodePtr root = doc.GetDocumentElement();

    if (XmlNodePtr logFile = XMLDoc::FindChildNode(root, "LogFile")) {
        const std::string filePath = XMLDoc::GetAttributeValue(logFile, "Path");
        if (!filePath.empty()) {
            m_strLogFile = filePath;
            m_strLogFolder = FolderOf(filePath);
            // Sets the status both ways: a folder that can be made clears an earlier 1, and one
            // that cannot gives 1 even if the default folder was ready.
            status = CreateFolder(m_strLogFolder) ? 0 : 1;
        }
    }
    if (XmlNodePtr level = XMLDoc::FindChildNode(root, "LogLevel"))
        SetLevelFromText(XMLDoc::GetAttributeValue(level, "Level"));
    // The flag is a static of the logger, not part of this object. If the element is present, a
    // missing Format or one other than "true" turns it off; without the element it keeps its
    // value.
    if (XmlNodePtr format = XMLDoc::FindChildNode(root, "FormatDate"))
        CVXLogger::m_bFormatTimestamp =
            plat::text::equalNoCase(XMLDoc::GetAttributeValue(format, "Format"), "TRUE");
    if (XmlNodePtr limits = XMLDoc::FindChildNode(root, "LogLimits")) {
        const std::string maxFileSize = XMLDoc::GetAttributeValue(limits, "MaxFileSize");
        // An empty attribute keeps the constructor's limit, while text without leading digits sets
        // 0.
        if (!maxFileSize.empty()) m_nMaxFileSize = LeadingNumber(maxFileSize);
        const std::string maxBackupIndex = XMLDoc::GetAttributeValue(limits, "MaxBackupIndex");
        if (!maxBackupIndex.empty()) {
            m_nMaxBackupIndex = LeadingNumber(maxBackupIndex);
            // 1000 passes and 1001 becomes 1000. LeadingNumber has already cut larger numbers to
            // UINT_MAX, so they end here too instead of wrapping round to a small count.
            if (m_nMaxBackupIndex > kMostBackupFiles) {
                DebugF("MaxBackupIndex %u is over the most backup files the logger keeps (%u): %u kept.\n",
                       m_nMaxBackupIndex, kMostBackupFiles, kMostBackupFiles);
                m_nMaxBackupIndex = kMostBackupFiles;
            }
        }
    }
}

// Tries the given name if its folder exists, then the settings value named after the file, then
// the log folder, then the program folder. Only the log folder is checked for the file itself; the
// other answers may name a missing file, which ParseXml tests before loading. A settings value
// therefore ends the search even if its file is gone.
std::string CVXLogInit::FindLevelFile() {
    XFileName levelName(m_strLevelFileName.c_str());
    const std::string folder = levelName.GetFolder();
    const bool folderExists = !folder.empty() && plat::fs::isDirectory(folder);
    DebugF("Filename %s Directory %s Open Status %d\n", levelName.GetFileName().c_str(), folder.c_str(),
           folderExists ? 1 : 0);
    if (folderExists) return m_strLevelFileName;

    plat::sys::debugOutput("Not fully qualified log level file name with existing directory.\n");
    std::string registryPath;
    ReadString(m_strLevelFileName.c_str(), registryPath, "", 260);
    DebugF("Registry read Key %s Value %s\n", m_strLevelFileName.c_str(), registryPath.c_str());
    if (!registryPath.empty()) {
        plat::sys::debugOutput("Successfully read default log level filename from registry.\n");
        return registryPath;
    }

    const std::string inLogFolder = m_strLogFolder + m_strLevelFileName;
    if (plat::fs::exists(inLogFolder)) return inLogFolder;

    const std::string inProgramFolder =
        WithSeparator(plat::fs::fromHost(plat::sys::knownFolder(plat::sys::KnownFolder::ProgramFolder))) +
        m_strLevelFileName;
    DebugF("Setting log level filename to module location %s\n", inProgramFolder.c_str());
    return inProgramFolder;
}

// Text that matches no name leaves the level alone: "verbose" keeps 3, while "WARN" gives 2.
void CVXLogInit::SetLevelFromText(const std::string& text) {
    for (int level = 0; level < 5; ++level) {
        if (plat::text::equalNoCase(text, kLevelNames[level])) {
            m_nLevel = level;
            return;
        }
    }
}

// Creates the folder with its missing parents; an existing folder counts as created. The
// result code is kept for the failure message.
bool CVXLogInit::CreateFolder(const std::string& path) {
    if (path.empty()) {
        m_nLastFolderError = kErrorBadPathname;
    } else if (std::optional<std::string> host = plat::fs::hostPath(path); !host) {
        m_nLastFolderError = kErrorPathNotFound;  // a drive or network name cannot exist here
    } else {
        // The overloads that take an error_code report through it instead of throwing, so a
        // failure ends as a result code for the caller.
        std::error_code error;
        const std::filesystem::path folder(*host);
        if (std::filesystem::is_directory(folder, error)) {
            m_nLastFolderError = kErrorAlreadyExists;
        } else if (std::filesystem::exists(folder, error)) {
            m_nLastFolderError = kErrorFileExists;
        } else {
            std::filesystem::create_directories(folder, error);
            m_nLastFolderError = error ? static_cast<int>(plat::sys::errorFromErrno(error.value())) : 0;
        }
    }
    return m_nLastFolderError == 0 || m_nLastFolderError == kErrorFileExists ||
           m_nLastFolderError == kErrorAlreadyExists;
}

// Writes only if the logger lets info through and does not ask m_bWriteBanner itself. Startup has
// set the level to info when that flag is on; when it is off, the banner still appears if the
// configured level is info or debug.
void CVXLogInit::WriteBanner() {
    CVXLogger* logger = CVXLogger::GetLogger();
    if (!logger || !logger->LoggingAtLevel(1)) return;

    VXLogPPInfo(kStars.c_str());
    VXLogPPInfo((m_strAppName + " Start Up").c_str());
    VXLogPPInfo(m_strNotice.c_str());
    VXLogPPInfoF("Start Time: %s", LocalStartTime().c_str());
    VXLogPPInfo(kStars.c_str());
    VXLogPPInfo("Version numbers:");
    VXLogPPInfoF("  %s Version: %s", m_strAppName.c_str(), m_strVersion.c_str());
    VXLogPPInfoF("  Operating System: %s", GetHostOSDescription().c_str());
    VXLogPPInfo(("  Operating System Bits: " + std::to_string(GetOSBits())).c_str());
    VXLogPPInfo(("  Log File Path: " + m_strLogFile).c_str());
    if (m_bWriteVersions) {
        // The browser, media player and graphics components of the other desktop have no
        // counterpart to report here; web pages and help open through the desktop's opener.
        std::error_code error;
        VXLogPPInfoF("  Desktop opener (xdg-open): %s",
                     std::filesystem::exists(kDesktopOpener, error) ? kDesktopOpener : "not installed");
    }
    // The environment is not written: it holds the user's tokens and passwords.
    VXLogPPInfo(kStars.c_str());
}

// Any nonzero value counts as on.
bool CVXLogInit::IsAlwaysLogAtDebug() {
    std::uint32_t value = 0;
    ReadDWord("AlwaysLogAtDebug", value, 0);
    return value != 0;
}
