#pragma once
#include <string>

#include "foundation/settings/KvoSettings.h"

// The one log folder of the suite's programs (viewer, import host, clip cutter), below the
// user's Documents folder: each writes its own log file there.
constexpr const char* kSuiteLogSubFolder = "Folvia/Log/";

// Starts the kit's logger for a program: decides the log file and the optional log
// configuration file ("level file"), reads it, starts the logger, writes the start-up banner
// and applies the "AlwaysLogAtDebug" override of its settings section. Build one on the stack
// at start-up, call Startup once and discard it; the logger it started lives on.
class CVXLogInit : public CKvoSettings {
public:
    // logSubFolder lies below the user's Documents folder ("Folvia\Log\"; '\' or '/').
    CVXLogInit(const char* appName, const char* version, const char* notice, const char* logFileName,
               const char* levelFileName, const char* logSubFolder, bool writeBanner, bool writeVersions,
               unsigned int maxFileSize, unsigned int maxBackupIndex, bool addThreadId);

    // 0 success; 1 the log folder cannot be created (the logger is not started);
    // 2 the log file cannot be opened.
    int Startup();
    // Tells the user that logging is off, for a Startup result of 1 or 2, in a plain message
    // box; nothing for 0.
    void ShowStartupFailure(int result) const;

    std::string GetLogFolder() const { return m_strLogFolder; }
    std::string GetLogFile() const { return m_strLogFile; }
    int GetLastFolderError() const { return m_nLastFolderError; }

    const char* GetSectionKey() override { return "\\Settings\\Logging"; }

protected:
    int ParseXml();
    std::string FindLevelFile();
    void SetLevelFromText(const std::string& text);
    bool CreateFolder(const std::string& path);
    void WriteBanner();
    bool IsAlwaysLogAtDebug();

    std::string m_strAppName;
    std::string m_strVersion;
    std::string m_strNotice;
    std::string m_strLogFile;  // the name given, then the full path once resolved
    std::string m_strLevelFileName;
    std::string m_strLogFolder;  // the sub-folder given, then the full folder once resolved
    int m_nLevel = 3;
    bool m_bWriteBanner;
    bool m_bWriteVersions;
    int m_nLastFolderError = 0;
    unsigned int m_nMaxFileSize;
    unsigned int m_nMaxBackupIndex;
    bool m_bAddThreadId;

private:
    void ApplyLevelFile(const std::string& path, int& status);
};
