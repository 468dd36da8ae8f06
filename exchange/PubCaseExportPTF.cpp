/*
 * Turns one transcript into a PTF text file, section by section: head, case info, transcript info,
 * issues, annotations, then the text. Export looks the transcript up in the bundle and hands its
 * record to WritePtfFile, which opens the stored file in a session; ExportTranscript takes a
 * transcript already open and writes fewer sections. Both run inside RunGuarded and call Commit
 * only after the last section.
 */
#include "exchange/PubCaseExportPTF.h"

#include "bundle/model/PubBundle.h"
#include "exchange/CaseExportException.h"
#include "exchange/CaseVideoData.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

CPubCaseExportPTF::CPubCaseExportPTF() = default;

CPubCaseExportPTF::~CPubCaseExportPTF() = default;

// A dot counts as the start of an extension only after the last slash or backslash: "out.v1/smith"
// gives "out.v1/smith.vid", and "out/smith.ptf" gives "out/smith.vid".
std::string CPubCaseExportPTF::VideoPathFor(const std::string& target) {
    const std::size_t slash = target.find_last_of("\\/");
    const std::size_t dot = target.rfind('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? target.substr(0, dot)
                                 : target;
    return stem + ".vid";
}

void CPubCaseExportPTF::WriteHead(CExportFile& file) {
    file.Write("begin=Head\r\ntype=ptf\r\nversion=1.3\r\nend=Head\r\n");
}

void CPubCaseExportPTF::Export(const char* target, CPubBundle* bundle, const CContentId& content) {
    RunGuarded([&] {
        // Set before WritePtfFile runs, which reads the case caption through m_bundle.
        m_bundle = bundle;
        CPubBundleTranscript record;
        if (!bundle || !target || !bundle->GetTranscript(content, record))
            ThrowCaseExportInvalidData(__FILE__, __LINE__);
        WritePtfFile(target, record);
    });
}

void CPubCaseExportPTF::WritePtfFile(const std::string& target, const CPubBundleTranscript& record) {
    CExportFile file;
    file.Open(target);
    WriteHead(file);

    std::string transcriptPath;
    ResolveLocator(transcriptPath, record);
    WriteCaseInfo(file, nullptr, m_bundle->GetCaseDescriptor().m_strCaption.c_str());

    // One session serves the page geometry and the sections.
    if (transcriptPath.empty() || !CTXSessionMgr::IsFileIntact(transcriptPath.c_str()))
        ThrowCaseExportInvalidData(__FILE__, __LINE__);
    CTXSessionMgr sessions;
    CTXFile* transcript = sessions.OpenSession(transcriptPath.c_str(), nullptr);
    if (!transcript) ThrowCaseExportInvalidData(__FILE__, __LINE__);
    int firstPage = 1;
    int pageLength = 25;
    GetPageGeometry(*transcript, firstPage, pageLength);
    // When a section fails, the session is closed before the exception travels on, and Commit is
    // not reached.
    try {
        WriteTxInfo(file, *transcript, record.m_date, record.m_strTitle, firstPage, pageLength);
        WriteActiveIssues(file);
        WriteDeletedIssues(file);
        WriteAnnotations(file);
        WriteText(file, *transcript);
    } catch (...) {
        sessions.CloseSession(transcript);
        throw;
    }
    sessions.CloseSession(transcript);
    file.Commit();

    // The PTF file is already committed here, so a failure in the video part comes too late to
    // hold it back. Video data that can't be loaded or has no sources means no VID file, without
    // an error.
    if (record.m_bIsMediaPresent) {
        CCaseVideoData video;
        if (LoadVideoData(record, video) && !video.sources.empty())
            CCaseExportVID().WriteVideoFile(VideoPathFor(target), video, transcriptPath);
    }
}

void CPubCaseExportPTF::ExportTranscript(const std::string& target, CTXFile& transcript,
                                         const CTXAuxData& header) {
    RunGuarded([&] {
        CExportFile file;
        file.Open(target);
        WriteHead(file);
        // No bundle is at hand, so the caption is null, issues and annotations are left out, and
        // date and title come from the header.
        WriteCaseInfo(file, nullptr, nullptr);
        int firstPage = 1;
        int pageLength = 25;
        GetPageGeometry(transcript, firstPage, pageLength);
        WriteTxInfo(file, transcript, GetHeaderDateTime(header), header.m_strTxTitle, firstPage, pageLength);
        WriteText(file, transcript);
        file.Commit();
    });
}
