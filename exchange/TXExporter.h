#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "bundle/model/PubBundleTranscript.h"

class CBinData;
class CTXAuxData;
class CTXFile;
class CTXSessionMgr;

// The three prologue lines of the transcript summary XML (declaration, DOCTYPE naming
// "bndr2001_02_12.dtd", the root's start tag), each ending CR LF.
std::string SummaryPrologue();

// A writer of one transcript of the open bundle into a file, in steps that ExportTranscriptXml
// runs in order. The constructor finds the transcript's record and opens the transcript; when
// either fails the exporter is marked failed.
class CTXExporter {
public:
    CTXExporter(const std::string& sourcePath, const CContentId& id, const std::string& outputPath);
    virtual ~CTXExporter();
    CTXExporter(const CTXExporter&) = delete;
    CTXExporter& operator=(const CTXExporter&) = delete;

    virtual bool OpenOutput() = 0;
    virtual bool FinishExport() = 0;
    virtual bool WriteHeader() = 0;
    // The flags are accepted and ignored.
    virtual bool WriteStructureEntries(bool flag) = 0;
    virtual bool WriteIssues(bool flag) = 0;
    virtual bool WriteAnnotations(bool flag) = 0;
    virtual bool WriteTxAndClose() = 0;

    bool HasFailed() const { return m_bFailed; }

protected:
    CPubBundleTranscript m_record;
    std::string m_strSourcePath;
    std::string m_strOutputPath;
    std::unique_ptr<CTXSessionMgr> m_sessions;
    CTXFile* m_pTxFile = nullptr;
    std::unique_ptr<CTXAuxData> m_auxData;
    CContentId m_contentId;
    bool m_bFailed = false;
};

// The transcript summary XML ("BinderTranscriptInfo"): empty structure entries, issues and
// annotations, the transcript with its head from the bundle's record, and the bundle's video
// synchronisation of the transcript. The bytes are written as they are, one CR LF per line; the
// file is written once, the video element taken into it as it is written.
class CTXXMLExporter : public CTXExporter {
public:
    CTXXMLExporter(const std::string& sourcePath, const CContentId& id, const std::string& outputPath);
    ~CTXXMLExporter() override;

    bool OpenOutput() override;
    // Closes the file; false when that fails.
    bool FinishExport() override;
    bool WriteHeader() override;
    bool WriteStructureEntries(bool flag) override;
    bool WriteIssues(bool flag) override;
    bool WriteAnnotations(bool flag) override;
    // Writes the collected text, the transcript, the bundle's video synchronisation of the
    // transcript (the VideoEx element of its video file, when the transcript lies in the bundle's
    // transcripts folder and that file loads) and the root's end tag; false on a failed write.
    bool WriteTxAndClose() override;

    // The bundle's video file of a transcript file: the path cut before its "transcripts"
    // folder (found without regard to letter case or separator kind), then "Video/<guid>.xml";
    // empty when the path has no such folder.
    static std::string VideoFileFor(const std::string& transcriptPath, const std::string& guid);

private:
    bool WriteSection(const char* name);
    // The VideoEx element of the transcript's video file as one line of markup; empty when
    // there is none.
    std::string VideoExText() const;

    std::FILE* m_pFile = nullptr;
    int m_nIndent = 0;
    CBinData* m_pHeader = nullptr;
};

// Kind 0 makes a CTXXMLExporter; any other kind, or an exporter that failed to find or open its
// transcript, gives none.
std::unique_ptr<CTXExporter> CreateTxExporter(int kind, const std::string& sourcePath, const CContentId& id,
                                              const std::string& outputPath);

// Writes the transcript summary XML of a transcript of the open bundle. False when the
// transcript is not found or does not open, the output cannot be opened, or a write or the close
// failed; the output may then be incomplete.
bool ExportTranscriptXml(const std::string& sourcePath, const CContentId& id, const std::string& outputPath);
