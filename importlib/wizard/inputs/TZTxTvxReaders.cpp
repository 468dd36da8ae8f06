// The Tvx package input of the main import wizard: the package extracted and turned into its
// records, the layout of a text transcript found in it, the video synchronisation of its videos
// and the save from the package's own transcript container.
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "foundation/files/XFileSys.h"
#include "foundation/zip/ZipTempDir.h"
#include "importlib/readers/PageLimit.h"
#include "importlib/readers/TxPreParser.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/readers/package/ZPFile.h"
#include "importlib/readers/tvx/TvxPackageFolder.h"
#include "importlib/readers/xml/XmlReadHelpers.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CharClass.h"
#include "shell/kit/GenericProgress.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace impora {

namespace {

namespace fs = std::filesystem;

// The file of `folder` (which ends in a separator) named `name` without regard to case, as the
// package's names are meant; empty when there is none.
std::string findInFolder(const std::string& folder, const std::string& name) {
    std::vector<plat::fs::DirEntry> entries;
    if (plat::fs::listDirectory(folder, name, entries) != 0) return {};
    for (const plat::fs::DirEntry& entry : entries)
        if (!entry.status.isDirectory) return folder + entry.name;
    return {};
}

// Hours, minutes and seconds of a time label "H:M:S"; parts the label lacks stay 0.
void splitTime(const std::string& label, int& hours, int& minutes, int& seconds) {
    int parts[3] = {0, 0, 0};
    std::size_t at = 0;
    for (int& part : parts) {
        const std::size_t colon = label.find(':', at);
        part =
            xmlimport::Decimal(label.substr(at, colon == std::string::npos ? std::string::npos : colon - at));
        if (colon == std::string::npos) break;
        at = colon + 1;
    }
    hours = parts[0];
    minutes = parts[1];
    seconds = parts[2];
}

}  // namespace

bool CTZTxImportWiz::IsPtfText(const char* path) {
    return ::IsPtfText(path);
}

int CTZTxImportWiz::PrepareTvxTranscript(std::string& path, std::vector<CTxImportData>& records) {
    if (records.empty()) return 0;
    // Each package is extracted into a folder of its own: a package chosen after another (the
    // user went back) must not find the other's transcript, exhibits or videos.
    m_pZipTempDir = std::make_unique<CZipTempDir>(nullptr, nullptr);
    m_TvxExhibits.clear();
    m_TvxVideoPoints.clear();
    const std::string folder = m_pZipTempDir->GetTempDir();
    int count = 0;
    bool extracted = false;
    if (!folder.empty()) {
        CGenericProgress progress(isCreated() ? this : nullptr, true, false, false);
        CZPFile package(&progress);
        extracted = package.Extract(path, folder, count);
    }
    if (!extracted || count == 0) {
        XErrSetError("XERR_FILEGENERIC", "Error extracting TVX file.");
        return 0;
    }

    STvxPackageFolder contents;
    const ETvxFolderResult read = ReadTvxPackageFolder(
        folder, records, contents, [](std::string& saveFile) { return MakeTempFileName("~txi", saveFile); });
    if (contents.textCopy) m_bTvxTextCopy = 1;
    switch (read) {
        case ETvxFolderResult::Annotated:
            return 1;
        case ETvxFolderResult::NoTranscript:
            XErrSetError("XERR_FILEGENERIC", "The TVX file does not contain a valid transcript.");
            return 0;
        case ETvxFolderResult::NoSaveFile:
            m_strSaveFile.clear();
            ShowTempFileError();
            return 0;
        case ETvxFolderResult::Transcript:
            break;
    }
    m_strSaveFile = contents.saveFile;
    m_TvxExhibits = std::move(contents.exhibits);
    m_strInputFile = records[1].m_sInputFile;
    return 1;
}

int CTZTxImportWiz::PreparseTvxAsciiTranscript(const char* path) {
    if (path == nullptr) {
        XErrShowError();
        return 0;
    }
    int firstPage = 0;
    int secondPage = 0;
    int linesPerPage = 0;
    if (!AnalyseTextLayout(path, firstPage, secondPage, linesPerPage)) return 0;
    m_nLinesPerPage = IsReadableLinesPerPage(linesPerPage) ? linesPerPage : 25;
    return 1;
}

std::string CTZTxImportWiz::ExportTvxVideoXML(CTxImportData& record) {
    bool incomplete = false;
    const std::string folder = m_pZipTempDir->GetTempDir();
    // A package with its own video list leaves the synchronisation to it.
    if ((folder.empty() || findInFolder(folder, "transcript.vid").empty()) && !m_TvxVideoPoints.empty()) {
        std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
        CTXFile* file = sessions->OpenSession(m_strSaveFile.c_str(), "");
        if (file != nullptr) {
            for (const STvxVideoPoint& point : m_TvxVideoPoints) {
                const auto at = m_TvxLineMap.find(point.m_nStartLine);
                if (at == m_TvxLineMap.end()) {
                    incomplete = true;
                    continue;
                }
                const int pageIndex = at->second >> 8;
                const int lineNumber = at->second & 0xFF;
                if (pageIndex < 0 || pageIndex >= file->GetPageCount()) continue;
                CTranscriptPage* page = file->GetPage(static_cast<unsigned>(pageIndex));
                if (page == nullptr) continue;
                SVideoSyncEntry entry;
                entry.m_sFileName = point.m_sFileName;
                entry.m_sBaseName = point.m_sFileName;
                // The last labelled line with the number gives the video's start time.
                for (CNumberedLine* line = page->GetFirstLine(); line != nullptr; line = line->GetNext()) {
                    const char* label = line->GetLabel();
                    if ((line->GetLineNumber() & 0xFF) != lineNumber || label == nullptr || *label == '\0')
                        continue;
                    entry.m_sStartTime = label;
                    splitTime(entry.m_sStartTime, entry.m_nHours, entry.m_nMinutes, entry.m_nSeconds);
                }
                file->ReleasePage(page);
                m_VideoSync.emplace(point.m_sFileName, std::move(entry));
            }
            sessions->CloseSession(file);
        }
    }
    if (incomplete || m_VideoSync.empty()) return {};
    record.m_VideoSync = m_VideoSync;
    return ExportPtsVideoXML(record);
}

int CTZTxImportWiz::SaveTranscript(CTxImportData& record) {
    if (!m_ImportData.empty() && m_ImportData.front().m_bFlag1 != 0) {
        for (const CTxImportData& container : m_ImportData) {
            if (container.m_eType != CTxImportData::eTxBinary) continue;
            // The save deletes its source: it gets a copy, so that the package's container is
            // there again for a later save (an update saves twice).
            std::string copy;
            if (MakeTempFileName("~txi", copy) &&
                plat::fs::copyFile(container.m_sInputFile, copy, false) == 0) {
                m_strRawTranscript = copy;
            } else {
                if (!copy.empty()) plat::fs::removeFile(copy);
                m_strRawTranscript = container.m_sInputFile;
            }
            break;
        }
    }
    return CTXImportWizard::SaveTranscript(record);
}

}  // namespace impora
