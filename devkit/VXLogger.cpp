/*
 * Writes messages with levels from 0 (debug) to 4 (fatal) to a rolling log file through one
 * log4cpp category. The VXLogPP functions fetch the shared logger from GetLogger, which builds it
 * on first use, test the level and pass the text to Log. InitLoggerWithLogFileName must run before
 * the first message for its file name and limits to count, and its calls are counted against those
 * of Destroy. Once Destroy has shut the logger down, messages are dropped until Reset puts the
 * static state back to its starting values.
 */
#include "devkit/VXLogger.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <log4cpp/BasicLayout.hh>
#include <log4cpp/Category.hh>
#include <log4cpp/PatternLayout.hh>
#include <log4cpp/Priority.hh>
#include <log4cpp/RollingFileAppender.hh>
#include <system_error>

#include "devkit/TextFormat.h"
#include "platform/sys/DebugOutput.h"
#include "platform/sys/Environment.h"
#include "platform/sys/StateFolder.h"
#include "platform/sys/Thread.h"

namespace {

using kelvra::FormatV;

const char* const kCategoryName = "tzvx";
const char* const kDefaultLogFileName = "TZlog.txt";
const char* const kPattern = "%d{%Y-%m-%d %H:%M:%S} %p %c %x: %m %n";
const unsigned kMaxPieceLength = 80;

// Lets the logger see whether the file was opened: the library keeps -1 after a failed open.
class CVXRollingFileAppender : public log4cpp::RollingFileAppender {
public:
    using log4cpp::RollingFileAppender::RollingFileAppender;
    ~CVXRollingFileAppender() override = default;

    bool IsOpen() const { return _fd != -1; }
};

log4cpp::Category& Category() {
    return log4cpp::Category::getInstance(kCategoryName);
}

// The two scales run in opposite directions: a higher level here is more severe, while log4cpp
// gives severe priorities the lower numbers. Level 3 is served by the default case.
log4cpp::Priority::Value PriorityOf(int level) {
    switch (level) {
        case 0:
            return log4cpp::Priority::DEBUG;
        case 1:
            return log4cpp::Priority::INFO;
        case 2:
            return log4cpp::Priority::WARN;
        case 4:
            return log4cpp::Priority::FATAL;
        default:
            return log4cpp::Priority::ERROR;
    }
}

// The file used until a program names its own: TZlog.txt in the user's state folder.
std::string DefaultLogFilePath() {
    std::filesystem::path folder = plat::sys::stateFolder();
    std::error_code ignored;
    // A failure is not reported here; it shows later, when the appender cannot open its file.
    std::filesystem::create_directories(folder, ignored);
    return (folder / kDefaultLogFileName).string();
}

// Names that say the variable holds a secret: its value never reaches the log file.
bool IsSecretName(std::string name) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // plain char can hold for non-ASCII bytes.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Matches anywhere in the upper-cased name, so "api_key" is hidden and so is "KEYBOARD".
    for (const char* word : {"PASSWORD", "SECRET", "TOKEN", "KEY"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}

void LogFormatted(int level, const char* format, va_list args) {
    CVXLogger* logger = CVXLogger::GetLogger();
    // Tested before formatting, so a message below the current level costs no formatting work.
    if (!logger || !logger->LoggingAtLevel(level)) return;
    std::string text;
    try {
        text = FormatV(format, args);
    } catch (...) {
        // Running out of memory while formatting loses the message but does not reach the caller.
        return;
    }
    // A formatted text never shows a percent sign.
    for (char& c : text)
        if (c == '%') c = '_';
    logger->Log(level, text.c_str());
}

}  // namespace

const unsigned int CVXLogger::k_nMaxFileSize;
const unsigned int CVXLogger::k_nMaxBackupIndex;
bool CVXLogger::m_bFormatTimestamp = true;
int CVXLogger::m_nStatedLogLevel = 1;
// The deleter is DeleteLogger, so destroying a logger held here also sets m_bShutDown, and
// GetLogger then refuses to build another until Reset.
std::unique_ptr<CVXLogger, void (*)(CVXLogger*)> CVXLogger::g_pLogger{nullptr, &CVXLogger::DeleteLogger};
bool CVXLogger::m_bShutDown = false;
// Calls of InitLoggerWithLogFileName not yet matched by Destroy. A logger built by a first log
// message is not counted.
int CVXLogger::m_nRefCount = 0;
std::string CVXLogger::m_czLogFileName;
unsigned int CVXLogger::m_nMaxFileSize = CVXLogger::k_nMaxFileSize;
unsigned int CVXLogger::m_nMaxBackupIndex = CVXLogger::k_nMaxBackupIndex;
bool CVXLogger::m_bAddThreadId = false;
int CVXLogger::m_nLogLevel = 1;

CVXLogger::CVXLogger() = default;
CVXLogger::~CVXLogger() = default;

void CVXLogger::DeleteLogger(CVXLogger* logger) {
    if (!logger) return;
    m_bShutDown = true;
    delete logger;
}

CVXLogger* CVXLogger::GetLogger() {
    if (g_pLogger) return g_pLogger.get();
    if (m_bShutDown) return nullptr;
    // A logger that fails to initialise is dropped without counting as a shutdown.
    std::unique_ptr<CVXLogger, void (*)(CVXLogger*)> logger(new (std::nothrow) CVXLogger,
                                                            [](CVXLogger* failed) { delete failed; });
    // A failed start leaves g_pLogger empty and m_bShutDown clear, so the next call tries again.
    if (!logger || !logger->Initialize()) return nullptr;
    // Ownership moves from the plain deleter to the one that marks a shutdown.
    g_pLogger.reset(logger.release());
    return g_pLogger.get();
}

void CVXLogger::InitLoggerWithLogFileName(const char* fileName, unsigned int maxFileSize,
                                          unsigned int maxBackupIndex, bool addThreadId) {
    plat::sys::debugOutput("CVXLogger::InitLoggerWithLogFileName\n");
    ++m_nRefCount;
    // Only the first call configures the logger; later ones just add a user. After two calls, the
    // first Destroy lowers the count to 1 and returns, and the second closes the log.
    if (m_nRefCount > 1) return;
    if (g_pLogger) {
        VXLogPPWarn(
            "CVXLogger::InitLoggerWithLogFileName called after CVXLogger was initialized. "
            "CVXLogger will continue to use the default log name.");
        return;
    }
    try {
        m_czLogFileName = fileName ? fileName : "";
    } catch (...) {
        m_czLogFileName.clear();
    }
    m_nMaxFileSize = maxFileSize;
    m_nMaxBackupIndex = maxBackupIndex;
    m_bAddThreadId = addThreadId;
    plat::sys::debugOutput("CVXLogger::InitLoggerWithLogFileName calling GetLogger\n");
    // Builds the logger at once. The settings above must be stored by now, because Initialize
    // reads them when it opens the file.
    GetLogger();
}

void CVXLogger::Destroy() {
    --m_nRefCount;
    if (m_nRefCount != 0) return;
    if (g_pLogger) {
        // Set before g_pLogger is emptied: with no logger and the flag still clear, a log call
        // during the shutdown would make GetLogger build a new one.
        m_bShutDown = true;
        auto logger = std::move(g_pLogger);
        logger->DeInitialize();
    }
}

void CVXLogger::Reset() {
    if (g_pLogger) {
        auto logger = std::move(g_pLogger);
        logger->DeInitialize();
    } else {
        // A logger that never opened its file, or one shut down, leaves no appender; this
        // makes sure.
        try {
            Category().removeAllAppenders();
        } catch (...) {
        }
    }
    // Must come after the block above, because the deleter that runs at its end sets this flag.
    // Left set, it would keep GetLogger from ever building a logger again.
    m_bShutDown = false;
    m_nRefCount = 0;
    m_czLogFileName.clear();
    m_nMaxFileSize = k_nMaxFileSize;
    m_nMaxBackupIndex = k_nMaxBackupIndex;
    m_bAddThreadId = false;
    m_nLogLevel = 1;
    m_bFormatTimestamp = true;
    m_nStatedLogLevel = 1;
}

bool CVXLogger::Initialize() {
    try {
        plat::sys::debugOutput("CVXLogger::Initialize\n");
        std::string fileName = m_czLogFileName.empty() ? DefaultLogFilePath() : m_czLogFileName;
        plat::sys::debugOutput("CVXLogger::Initialize creating new log file " + fileName + "\n");

        // Opens the file for appending, so earlier runs are kept up to the size limit, with read
        // access for everyone and write access for the owner.
        auto appender = std::make_unique<CVXRollingFileAppender>(
            "RollingFileAppender", fileName, m_nMaxFileSize, m_nMaxBackupIndex, true, 0644);
        log4cpp::Category& category = Category();
        if (!appender->IsOpen()) {
            // The logger still exists but has nowhere to write; the empty name tells the
            // start-up code that the file could not be opened.
            plat::sys::debugOutput("CVXLogger::Initialize failed to open log file.\n");
            m_czLogFileName.clear();
            category.setAdditivity(false);
            return true;
        }

        log4cpp::Layout* layout = nullptr;
        if (m_bFormatTimestamp) {
            auto* pattern = new log4cpp::PatternLayout;
            pattern->setConversionPattern(kPattern);
            layout = pattern;
        } else {
            layout = new log4cpp::BasicLayout;
        }
        appender->setLayout(layout);
        // Without this, messages would also climb to the appenders of the root category.
        category.setAdditivity(false);
        category.addAppender(appender.release());  // the category owns it from here
        // -1 is out of range, so SetLogLevel chooses 3: only errors and fatal messages pass until
        // a caller sets another level.
        SetLogLevel(-1);
        // Calls Log directly because g_pLogger is still empty; VXLogPP would enter GetLogger again
        // and start a second logger.
        Log(0, "CVXLogger Initialized ++++++++++++++++++++++++++");
        return true;
    } catch (...) {
        return false;
    }
}

bool CVXLogger::DeInitialize() {
    // Has to precede shutdown(), which removes the appenders. That call acts on every log4cpp
    // category in the process, not only this one.
    Log(0, "CVXLogger DeInitialized ------------------------");
    try {
        log4cpp::Category::shutdown();
    } catch (...) {
        return false;
    }
    return true;
}

bool CVXLogger::LoggingAtLevel(int level) const {
    return level >= m_nLogLevel;
}

// Does not consult m_nLogLevel; the category's own priority does the filtering for direct callers.
// A level outside 1 to 4 is written as debug.
void CVXLogger::Log(int level, const char* text) {
    try {
        std::string message;
        if (m_bAddThreadId) {
            message = "[" + std::to_string(plat::sys::currentThreadId()) + "] ";
        }
        message += text ? text : "";
        // The message is passed as a plain string, never as a format, so '%' reaches the
        // file unchanged.
        log4cpp::Category& category = Category();
        switch (level) {
            case 1:
                category.info(message);
                break;
            case 2:
                category.warn(message);
                break;
            case 3:
                category.error(message);
                break;
            case 4:
                category.fatal(message);
                break;
            default:
                category.debug(message);
                break;
        }
    } catch (...) {
        // Logging never throws to its caller.
    }
}

void CVXLogger::SetLogLevel(int level) {
    // The level is kept twice, here for LoggingAtLevel and in the category for Log, and both must
    // change together. A level of 7 becomes 3, after which warnings are dropped.
    m_nLogLevel = (level >= 0 && level <= 4) ? level : 3;
    try {
        Category().setPriority(PriorityOf(m_nLogLevel));
    } catch (...) {
    }
}

void CVXLogger::LogEnvironmentalVariables(int level) {
    Log(level, "Environment Variables:");
    try {
        for (const std::string& entry : plat::sys::environmentEntries()) {
            // Windows keeps per-drive folders in entries that start with '='; they have no usable
            // name.
            if (entry.empty() || entry[0] == '=') continue;
            size_t equals = entry.find('=');
            std::string name = entry.substr(0, equals);
            // An entry without '=' is all name: substr(0, npos) above took the whole text, and the
            // value stays empty.
            std::string value = equals == std::string::npos ? std::string() : entry.substr(equals + 1);
            if (IsSecretName(name)) value = "***";
            std::string line = "  " + name;
            // Lines up the equals signs: "PATH" gets 20 blanks, while a name of 24 or more
            // characters gets none.
            if (name.size() < 24) line.append(24 - name.size(), ' ');
            line += "= " + value;
            Log(level, line.c_str());
        }
    } catch (...) {
    }
}

std::string CVXLogger::GetLogFileName() const {
    // Holds only a name given to InitLoggerWithLogFileName. Initialize keeps the default path in a
    // local variable, so this is empty while the default file is in use.
    return m_czLogFileName;
}

void VXLogPP(int level, const char* text) {
    CVXLogger* logger = CVXLogger::GetLogger();
    if (!logger || !logger->LoggingAtLevel(level)) return;
    logger->Log(level, text);
}

void VXLogPPDebug(const char* text) {
    VXLogPP(0, text);
}

void VXLogPPInfo(const char* text) {
    VXLogPP(1, text);
}

void VXLogPPWarn(const char* text) {
    VXLogPP(2, text);
}

void VXLogPPError(const char* text) {
    VXLogPP(3, text);
}

void VXLogPPFatal(const char* text) {
    VXLogPP(4, text);
}

void VXLogPPF(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogFormatted(level, format, args);
    va_end(args);
}

void VXLogPPDebugF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogFormatted(0, format, args);
    va_end(args);
}

void VXLogPPInfoF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogFormatted(1, format, args);
    va_end(args);
}

void VXLogPPWarnF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogFormatted(2, format, args);
    va_end(args);
}

void VXLogPPErrorF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogFormatted(3, format, args);
    va_end(args);
}

// A piece ends after the last blank of its window, so words are not split unless a single
// word is longer than a whole window.
void VXLogParts(const std::string& text) {
    try {
        size_t position = 0;
        while (position < text.size()) {
            size_t windowLength = std::min<size_t>(text.size() - position, kMaxPieceLength);
            size_t pieceLength = windowLength;
            if (text[position + windowLength - 1] != ' ') {
                size_t lastBlank = text.rfind(' ', position + windowLength - 1);
                // rfind searches back to the start of the text and may find a blank of an earlier
                // piece. With position 75 and a blank at 74 the length would be 0 and the loop
                // would never advance. A blank at 74 with position 0 gives a piece of 75
                // characters.
                if (lastBlank != std::string::npos && lastBlank >= position)
                    pieceLength = lastBlank - position + 1;
            }
            VXLogPPDebug(text.substr(position, pieceLength).c_str());
            position += pieceLength;
        }
    } catch (...) {
    }
}
