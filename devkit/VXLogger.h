#pragma once
#include <memory>
#include <string>

#include "devkit/KelvraApi.h"

// The process-wide logger. All state is static so that every module loaded into one
// process shares the one log; the instance itself carries no data.
//
// Callers test GetLogger() for null and LoggingAtLevel(level) before building a message.
// Levels: 0 debug, 1 info, 2 warn, 3 error, 4 fatal. Logging never throws.
class KELVRA_API CVXLogger {
public:
    static const unsigned int k_nMaxFileSize = 20971520;
    static const unsigned int k_nMaxBackupIndex = 5;

    // Chooses the timestamp pattern layout (true) or the basic layout; read at creation.
    static bool m_bFormatTimestamp;
    // The level the log configuration stated; kept for the start-up code, unused here.
    static int m_nStatedLogLevel;

    // The instance, created on first use; null once the logger has been shut down.
    static CVXLogger* GetLogger();
    // Reference-counted start with the log file and its limits; only the first call
    // counts for the settings, and only when nothing has been logged before it.
    static void InitLoggerWithLogFileName(const char* fileName, unsigned int maxFileSize,
                                          unsigned int maxBackupIndex, bool addThreadId);
    // Reference-counted end; the last one shuts the logger down for good.
    static void Destroy();
    // Ends the logger whatever its count and forgets it was ever used, as in a new process: the
    // next message or start opens a log again (the default file in the state folder of that time,
    // or the file the next start names), with the settings a new process starts with. For a
    // process that runs several lives of the logger one after another, such as a test program.
    static void Reset();

    bool LoggingAtLevel(int level) const;
    // Writes one message at a level without testing the threshold.
    void Log(int level, const char* text);
    // 0..4 set that level; any other value sets error.
    void SetLogLevel(int level);
    // Values of variables whose names contain PASSWORD, SECRET, TOKEN or KEY are written as "***".
    void LogEnvironmentalVariables(int level);
    // Empty while the default file is in use and when the file could not be opened.
    std::string GetLogFileName() const;

    CVXLogger& operator=(const CVXLogger&) { return *this; }

protected:
    CVXLogger();
    ~CVXLogger();
    bool Initialize();
    bool DeInitialize();

    // Deletes the instance and marks the logger shut down, so that nothing logged during the
    // process's exit brings it back.
    static void DeleteLogger(CVXLogger* logger);
    static std::unique_ptr<CVXLogger, void (*)(CVXLogger*)> g_pLogger;
    static bool m_bShutDown;
    static int m_nRefCount;
    static std::string m_czLogFileName;
    static unsigned int m_nMaxFileSize;
    static unsigned int m_nMaxBackupIndex;
    static bool m_bAddThreadId;
    static int m_nLogLevel;
};

// Fixed-level log functions: nothing is written when the logger is gone or the level is off.
KELVRA_API void VXLogPP(int level, const char* text);
KELVRA_API void VXLogPPDebug(const char* text);
KELVRA_API void VXLogPPInfo(const char* text);
KELVRA_API void VXLogPPWarn(const char* text);
KELVRA_API void VXLogPPError(const char* text);
KELVRA_API void VXLogPPFatal(const char* text);

// printf forms: every '%' of the formatted text becomes '_'.
KELVRA_API void VXLogPPF(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
KELVRA_API void VXLogPPDebugF(const char* format, ...) __attribute__((format(printf, 1, 2)));
KELVRA_API void VXLogPPInfoF(const char* format, ...) __attribute__((format(printf, 1, 2)));
KELVRA_API void VXLogPPWarnF(const char* format, ...) __attribute__((format(printf, 1, 2)));
KELVRA_API void VXLogPPErrorF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a long text at debug in pieces of at most 80 characters, broken after a blank.
KELVRA_API void VXLogParts(const std::string& text);
