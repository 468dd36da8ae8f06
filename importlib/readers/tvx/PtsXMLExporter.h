#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "importlib/api/TxImportData.h"

class CBinData;
class CTXAuxData;
class CTXFile;
class CTXSessionMgr;
struct SStructureItem;

// Writes the video synchronisation of a saved transcript as a "BinderTranscriptInfo" XML file:
// its structure entries, empty issue and annotation lists, the video sources with the offset of
// every transcript line, and the transcript itself. The base holds the two paths, the opened
// transcript and the output file; the derived class writes the sections.
class CPtsExporter {
public:
    // Opens the transcript through the import library's session manager; when that fails the
    // exporter is marked failed and Run answers false without writing anything.
    CPtsExporter(CTXAuxData* auxData, const std::string& transcriptPath, const std::string& xmlPath);
    virtual ~CPtsExporter();
    CPtsExporter(const CPtsExporter&) = delete;
    CPtsExporter& operator=(const CPtsExporter&) = delete;

    virtual bool Open() = 0;
    virtual bool Close() = 0;
    virtual bool WriteHeader() = 0;
    virtual bool WriteStructureEntries() = 0;
    virtual bool WriteIssues() = 0;
    virtual bool WriteAnnotations() = 0;
    virtual bool Finish() = 0;

protected:
    std::string m_strTranscript;
    std::string m_strXmlFile;
    std::string m_strPassword;
    CTXFile* m_pTxFile = nullptr;
    CTXAuxData* m_pAuxData = nullptr;
    int m_bFailed = 0;
    std::FILE* m_pFile = nullptr;

private:
    std::shared_ptr<CTXSessionMgr> m_sessions;
};

// The XML writer. Every section is built in memory; the file is written once, in binary with one
// CR LF per line. A failure anywhere (the file cannot be created, a write or the close fails)
// makes Run answer false and leaves no file behind.
class CPtsXMLExporter : public CPtsExporter {
public:
    // The video sources are taken from the map in its key order: the entry's file name is the
    // source path, its base name the media label, its start time the time stamp of the
    // transcript line at which the video begins.
    CPtsXMLExporter(CTXAuxData* auxData, const VideoSyncMap& videoSources, const std::string& transcriptPath,
                    const std::string& xmlPath);
    ~CPtsXMLExporter() override;

    // Open, the sections in file order, Finish, Close; false (and no file) on any failure.
    bool Run();

    bool Open() override;
    bool Close() override;
    bool WriteHeader() override;
    bool WriteStructureEntries() override;
    bool WriteIssues() override;
    bool WriteAnnotations() override;
    bool WriteVideoEx();
    bool Finish() override;

    // Milliseconds of an "H:M:S" time stamp less `base`; 12 hours are added to a negative value.
    static long long TimeStampToMilliseconds(const std::string& stamp, long long base);

private:
    struct SPosition {
        int page = 0;
        int subLine = 0;
    };

    bool AppendLine(const std::string& text);
    bool WriteStructureEntry(std::size_t& index);
    // The sub-line index at which line `lineNumber` (from 1) of page `pageIndex` starts; every
    // earlier line counts one, and one more when it holds a line feed.
    int StructureSubLine(int pageIndex, int lineNumber);
    // The position of the first line, from the scan page on, whose label is `stamp`; with a null
    // stamp (or when no line carries it) the last page and its sub-line count. `back` answers
    // the sub-line just before the line found.
    SPosition FindTimeStamp(const std::string* stamp, bool back);
    int LastPageIndex() const;

    int m_nIndent = 0;
    std::unique_ptr<CBinData> m_pBuffer;
    VideoSyncMap m_VideoSources;
    int m_nScanPage = 0;
    int m_nScanLine = 0;
    // The last time stamp met while writing the offsets, over all sources.
    std::string m_strLastStamp;
};
