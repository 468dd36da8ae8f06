#pragma once
#include <string>

class CPubBundle;

// "CoverPageInfo.xml", the data file that the bundle cover page's script reads: the case,
// client and publishing-company texts of the open bundle, written by hand line by line (CR LF,
// tabs, texts XML-escaped so that the file is plain ASCII). It is written into the user's
// private temporary folder, never a shared one, just before the cover page is shown.
class CBundleCoverPageXMLFile {
public:
    static constexpr const char* kFileName = "CoverPageInfo.xml";
    static constexpr const char* kBackupName = "CoverPageInfo.bak";

    // Writes the file for the bundle; the flag is not used. False (and logged) when the file
    // cannot be opened or written.
    static bool CreateXMLforBundleCoverPage(CPubBundle* bundle, bool unused = false);
    // The file's path, which the cover-page preview loads; empty when the private temporary
    // folder cannot be made.
    static std::string GetCoverPageXmlPath();
    // With the flag: deletes the temporary file. Without: copies "CoverPageInfo.bak" of the
    // application-data folder over its "CoverPageInfo.xml" and deletes the backup (names matched
    // without letter case). Failures are ignored.
    static void RestoreDefaultCoverPage(bool temporary);

    // The file's text for the bundle (what CreateXMLforBundleCoverPage writes).
    static std::string BuildText(CPubBundle& bundle);
    // The scheduling page as written: as stored when it starts with "http://" or "https://"
    // (any case), the default address when empty or of another scheme, else "http://" in front.
    static std::string SchedulingPageText(const std::string& stored);
};
