#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bundle/model/OleDateTime.h"
#include "images/exhibits/PexAuxData.h"
#include "printing/iface/CaseExport.h"

class CContentId;
class CPubBundle;
class CPubBundleTranscript;
class CTXAuxData;
class CTXFile;
class CZipTempDir;
class CCaseVideoData;
class IPEXFile;

// One link from a transcript range to an exhibit.
struct CTxLinkInfo {
    std::int32_t startPage = 0;
    std::int32_t startLine = 0;
    std::int32_t startPos = 0;
    std::int32_t endPage = 0;
    std::int32_t endLine = 0;
    std::int32_t endPos = 0;
    std::string title;
};

// One portable exhibit of the bundle as the exporters see it.
struct CCaseExhibit {
    std::string path;  // the exhibit's .pex file in the bundle folder
    CPexAuxData auxData;
    std::vector<CTxLinkInfo> links;
    std::string exhibitId;
    bool isPdf = false;  // the first file the aux data lists has the type "PDF"
};
using CCaseExhibitList = std::vector<std::unique_ptr<CCaseExhibit>>;

// The progress function of an export: title, message, percent and the caller's value; non-zero
// asks to cancel.
using CaseExportProgressFn = int (*)(const char* title, const char* message, int percent, void* user);

// A file written at a path chosen by the user: the bytes go to a temporary file in the same
// folder, which replaces the target only when Commit succeeds, so a failed export leaves an
// earlier file intact. Every failed write raises the file I/O failure.
class CExportFile {
public:
    CExportFile();
    ~CExportFile();
    CExportFile(const CExportFile&) = delete;
    CExportFile& operator=(const CExportFile&) = delete;
    // Raises the file I/O failure when the temporary file cannot be made.
    void Open(const std::string& target);
    void Write(const void* data, std::size_t size);
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    // printf-style text, written as it stands (line ends are the caller's bytes).
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Flushes, closes and moves the file onto its target.
    void Commit();
    const std::string& GetTempPath() const { return m_temp; }

private:
    void Flush();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_target;
    std::string m_temp;
    std::string m_buffer;
};

// The common base of the case exporters: progress and cancel, a working folder, the zip step
// and the lookups into the bundle folder.
class CPubCaseExportBase : public cui::ICaseExporter {
public:
    CPubCaseExportBase();
    ~CPubCaseExportBase() override;
    CPubCaseExportBase(const CPubCaseExportBase&) = delete;
    CPubCaseExportBase& operator=(const CPubCaseExportBase&) = delete;

    // Exports one transcript given as an open file.
    virtual void ExportTranscript(const std::string& target, CTXFile& file, const CTXAuxData& header) = 0;
    void Export(const char* target, CPubBundle* bundle, const CContentId& content) override = 0;
    virtual void SetProgressCallback(CaseExportProgressFn callback, void* user);
    virtual void UpdateProgress(bool deferCancel);
    virtual bool QueryFirst() { return true; }
    virtual bool QuerySecond() { return true; }

    // Helpers (public for the exporters' collaborators and tests).
    bool CreateWorkFolder(std::string& out);
    bool DeleteWorkFolder();
    // Creates parent\name (the name made safe); `out` gets the folder. An existing folder is
    // success; a name too long raises the path-too-long failure.
    bool CreateSubFolder(const std::string& parent, const std::string& name, std::string* out = nullptr);
    // Replaces < > : " / \ | * ? and control characters; a result that is empty, "." or ".."
    // becomes a single replacement character.
    static void MakeSafeFileName(std::string& out, const std::string& name, char replacement);
    // The length of the path when under 261 characters; else the path-too-long failure.
    static int CheckPathLength(const std::string& path);
    // Packs the non-empty files below the folder into a zip archive at the target (written
    // through a temporary name); entries are "prefix\folder\name" with a prefix, else the name.
    // A failure raises the file I/O failure with the zip engine's result in the details.
    bool ZipFolder(const std::string& folder, const char* extensions, const std::string& target,
                   const char* prefix, bool flag);
    // Deletes the files directly in the folder whose extension is one of the '|'-separated list.
    static void DeleteWorkFiles(const std::string& folder, const char* extensions);
    // Opens an exhibit's .pex for its stored file, logging the outcome; null when it does not open.
    static std::unique_ptr<IPEXFile> OpenExhibitPackage(const std::string& path);
    void GetBundleFolder(std::string& out) const;
    // The .ptx of the record (the bundle manager's resolution and confinement).
    void ResolveLocator(std::string& out, const CPubBundleTranscript& record) const;
    bool GetTranscriptExhibits(const CPubBundleTranscript& record, CCaseExhibitList& list);
    bool GetBundleExhibits(CCaseExhibitList& list);
    bool LoadVideoData(const CPubBundleTranscript& record, CCaseVideoData& data);
    static bool GetPageGeometry(const std::string& transcriptPath, int& firstPage, int& pageLength);
    // The same from a transcript already open.
    static bool GetPageGeometry(CTXFile& transcript, int& firstPage, int& pageLength);
    static OleDateTime GetHeaderDateTime(const CTXAuxData& header);

    // Runs an export's work and maps every failure onto a CCaseExportException.
    template <class Work>
    static void RunGuarded(Work&& work);

    int GetPercent() const { return m_percent; }
    int GetFileCount() const { return m_fileCount; }
    const std::string& GetTitle() const { return m_title; }
    const std::string& GetMessage() const { return m_message; }
    void SetTitle(std::string title) { m_title = std::move(title); }
    void SetMessage(std::string message) { m_message = std::move(message); }

protected:
    // Section writers of the text family.
    void WriteCaseInfo(CExportFile& file, const char* path, const char* name);
    void WriteTxInfo(CExportFile& file, CTXFile& transcript, const OleDateTime& date, const std::string& name,
                     int firstPage, int pageLength);
    void WriteActiveIssues(CExportFile& file);
    void WriteDeletedIssues(CExportFile& file);
    void WriteAnnotations(CExportFile& file);
    void WriteText(CExportFile& file, CTXFile& transcript);

    // The bundle folder with its trailing separator removed, joined with the parts by '\'.
    std::string BundlePath(const std::string& folder, const std::string& id, const char* extension) const;
    [[noreturn]] static void MapCurrentException();

    CPubBundle* m_bundle = nullptr;
    CaseExportProgressFn m_progressCallback = nullptr;
    void* m_progressUser = nullptr;
    std::string m_title;
    std::string m_message;
    int m_percent = 0;
    int m_fileCount = 0;
    std::unique_ptr<CZipTempDir> m_workFolder;
};

template <class Work>
void CPubCaseExportBase::RunGuarded(Work&& work) {
    try {
        work();
    } catch (...) {
        MapCurrentException();
    }
}

// Whether an id may be joined into a path as one component.
bool IsSafeExportId(const std::string& id);
