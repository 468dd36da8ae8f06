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
#include "importlib/readers/TxPreParser.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/readers/package/ZPFile.h"
#include "importlib/readers/xml/XmlReadHelpers.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "importlib/wizard/inputs/TvxFolderList.h"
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

constexpr const char* kStars = "*********************************************************";
// The record type of a package file that is neither video, exhibit list nor container.
constexpr auto kTvxOtherFile = static_cast<CTxImportData::ETxFileTypes>(11);
// Longest line start looked at for the annotated-text mark.
constexpr std::size_t kLineRoom = 2047;

// The file of `folder` (which ends in a separator) named `name` without regard to case, as the
// package's names are meant; empty when there is none.
std::string findInFolder(const std::string& folder, const std::string& name) {
    std::vector<plat::fs::DirEntry> entries;
    if (plat::fs::listDirectory(folder, name, entries) != 0) return {};
    for (const plat::fs::DirEntry& entry : entries)
        if (!entry.status.isDirectory) return folder + entry.name;
    return {};
}

// Reads one line of at most `room` characters (the rest of a longer line is passed over),
// without its line end; false at the end of the file.
bool readLine(std::FILE* file, std::size_t room, std::string& line) {
    line.clear();
    int c = std::fgetc(file);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file))
        if (line.size() < room) line += static_cast<char>(c);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// The first two lines of a text (empty when missing or when the file cannot be opened).
void firstTwoLines(const std::string& path, std::string& first, std::string& second) {
    first.clear();
    second.clear();
    std::FILE* file = std::fopen(plat::fs::hostPath(path).value_or(path).c_str(), "r");
    if (file == nullptr) return;
    if (readLine(file, kLineRoom, first)) readLine(file, kLineRoom, second);
    std::fclose(file);
}

// Moves a file; a failure is not reported (the record then names a file its reader cannot open).
void moveFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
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

bool CTvxFolderList::ExcludeFile(const char* extension) {
    if (extension == nullptr) return false;
    for (const char* excluded : {".eex", ".xml", ".ptf", ".zip"})
        if (plat::text::equalNoCase(extension, excluded)) return true;
    return false;
}

bool CTZTxImportWiz::IsPtfText(const char* path) {
    std::FILE* file =
        path != nullptr ? std::fopen(plat::fs::hostPath(path).value_or(path).c_str(), "r") : nullptr;
    if (file == nullptr) return false;
    std::string line;
    bool ptf = false;
    if (readLine(file, 19, line) && line == "begin=Head")
        ptf = readLine(file, 19, line) && line == "type=ptf";
    std::fclose(file);
    return ptf;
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

    // The transcript: an annotated text wins at once; otherwise XML over PTF over text.
    const std::string text = findInFolder(folder, "transcript.txt");
    records.front().m_sSavedFile = text.empty() ? folder + "transcript.txt" : text;
    CTxImportData transcript;
    if (!text.empty()) {
        if (IsPtfText(text.c_str())) {
            const std::string ptf = folder + "transcript.ptf";
            moveFile(text, ptf);
            transcript.m_eType = CTxImportData::eTxPtf;
            transcript.m_sInputFile = ptf;
            m_bTvxTextCopy = 1;
        } else {
            transcript.m_eType = CTxImportData::eTxAscii;
            std::string first;
            std::string second;
            firstTwoLines(text, first, second);
            if (first.rfind("<TRN>", 0) == 0 || second.rfind("<TRN>", 0) == 0) {
                CTxImportData annotated(records.front());
                annotated.m_eType = CTxImportData::eTxTrn;
                const std::string trn = folder + "transcript.trn";
                moveFile(text, trn);
                annotated.m_sInputFile = trn;
                records.clear();
                records.push_back(annotated);
                return 1;
            }
            if (first.find("<%xml") != std::string::npos) m_bTvxTextCopy = 1;
            transcript.m_sInputFile = text;
        }
    } else if (const std::string ptf = findInFolder(folder, "transcript.ptf"); !ptf.empty()) {
        transcript.m_eType = CTxImportData::eTxPtf;
        transcript.m_sInputFile = ptf;
        m_bTvxTextCopy = 1;
    }
    std::string xml = findInFolder(folder, "transcript.xml");
    if (xml.empty()) xml = findInFolder(folder, "transcript-dom.xml");
    if (!xml.empty()) {
        transcript.m_eType = CTxImportData::eTxTvxXml;
        transcript.m_sInputFile = xml;
    }
    if (transcript.m_sInputFile.empty()) {
        XErrSetError("XERR_FILEGENERIC", "The TVX file does not contain a valid transcript.");
        return 0;
    }
    if (!MakeTempFileName("~txi", m_strSaveFile)) {
        ShowTempFileError();
        return 0;
    }
    transcript.m_sSavedFile = m_strSaveFile;
    records.push_back(transcript);

    // Every other file of the package: its video list, exhibit list, transcript container and
    // the exhibits themselves.
    CTvxFolderList files;
    std::string root = folder;
    std::string relative;
    std::string pattern = "*.*";
    files.CollectFiles(root, relative, pattern);
    VXLogPPInfo(kStars);
    VXLogPPInfo("*");
    VXLogPPInfo("*TVX Import");
    VXLogPPInfoF("*    TVX File: %s", records.front().m_sFileName.c_str());
    for (const std::string& file : files.GetFiles()) {
        const std::string name = fs::path(file).filename().string();
        const std::string lowerName = plat::text::toLower(name);
        if (lowerName.find("transcript.txt") != std::string::npos) continue;
        CTxImportData::ETxFileTypes type = kTvxOtherFile;
        if (lowerName.find("transcript.vid") != std::string::npos) {
            type = CTxImportData::eTxVideo;
            VXLogPPInfo("*    transcript.vid");
        } else if (lowerName.find("transcript.exh") != std::string::npos) {
            type = CTxImportData::eTxExhibits;
            VXLogPPInfo("*    transcript.exh");
        } else if (lowerName.find("scriv.ptx") != std::string::npos) {
            type = CTxImportData::eTxBinary;
            VXLogPPInfo("*    scriv.ptx");
            // The package carries a transcript container of its own: the save takes it.
            records.front().m_bFlag1 = 1;
        }
        CTxImportData record;
        record.m_eType = type;
        record.m_sInputFile = file;
        record.m_sFileName = name;
        VXLogPPInfoF("*    Exhibit File: %s", name.c_str());
        STvxExhibitEntry entry;
        entry.m_sFileName = name;
        entry.m_sFullPath = file;
        const std::string key = plat::text::toLower(fs::path(name).stem().string());
        VXLogPPInfoF("*    Map %s to %s", key.c_str(), name.c_str());
        if (type != CTxImportData::eTxExhibits && type != CTxImportData::eTxBinary)
            m_TvxExhibits.emplace(key, std::move(entry));
        records.push_back(std::move(record));
    }
    VXLogPPInfoF("* TVX temp folder: %s", folder.c_str());
    VXLogPPInfo(kStars);

    m_strInputFile = records[1].m_sInputFile;
    // The record's maps hold texts: each exhibit's key with the file it names.
    records[1].m_Map2.clear();
    for (const auto& [key, entry] : m_TvxExhibits) records[1].m_Map2[key] = entry.m_sFullPath;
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
    m_nLinesPerPage = linesPerPage >= 21 && linesPerPage <= 60 ? linesPerPage : 25;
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
