// The Sanction database reader of the main import wizard and its progress dialog.
#include <cstdio>
#include <string>
#include <vector>

#include "bundle/model/OleDateTime.h"
#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFileSys.h"
#include "foundation/zip/ZipTempDir.h"
#include "importlib/readers/PageLimit.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/readers/sanction/SanctionDB.h"
#include "importlib/readers/sanction/SanctionImport.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "platform/fs/FileSystem.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/GenericProgress.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"

namespace impora {

namespace {

using sanctionimport::SVideoSection;

std::string withExtension(const std::string& path, const char* extension) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    std::string result = path;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) result.erase(dot);
    return result + extension;
}

// Records why the database is refused, for the host and the log; 0.
int refuseSanction(const std::string& why) {
    XErrSetError("XERR_SANCTIONDB", (why + ".").c_str());
    VXLogPPWarnF("%s.", why.c_str());
    return 0;
}

}  // namespace

void CTZTxImportWiz::InitProgress(int total, const char* caption, const char* firstLine,
                                  const char* secondLine) {
    if (!m_pProgress) {
        m_pProgress = std::make_unique<CGenericProgress>(nullptr, false, false, false);
        m_pProgress->Create();
    }
    m_pProgress->Begin(caption, total);
    m_pProgress->SetMessage(firstLine);
    // An '&' is doubled so that it shows instead of marking a mnemonic.
    std::string second;
    for (const char* c = secondLine != nullptr ? secondLine : ""; *c != '\0'; ++c) {
        if (*c == '&') second += '&';
        second += *c;
    }
    m_pProgress->SetDetail(second.c_str());
    m_pProgress->Show();
}

void CTZTxImportWiz::UpdateProgress(int step, const char* secondLine, const char* firstLine) {
    if (!m_pProgress) return;
    m_pProgress->Step(step);
    if (secondLine != nullptr) m_pProgress->SetDetail(secondLine);
    if (firstLine != nullptr) m_pProgress->SetMessage(firstLine);
}

void CTZTxImportWiz::EndProgress() {
    m_pProgress.reset();
}

int CTZTxImportWiz::ReadSanctionTranscript(std::vector<CTxImportData>& records) {
    if (records.empty()) return 0;
    CSanctionDB database;
    const std::string path = records.front().m_sInputFile;
    if (std::string why; !database.OpenFile(path.c_str(), &why))
        return refuseSanction("The Sanction database " + path + " cannot be opened" +
                              (why.empty() ? "" : ": " + why));
    {
        CSanctionTranscriptDataQS check(&database, nullptr);
        if (!check.EnsureOpen() || !check.MoveFirst()) {
            refuseSanction("The Sanction database " + path +
                           " has no transcript rows: it is not of the transcript video format");
            plat::ui::messageBox(
                "This Sanction MDB does not have the correct format. Please ensure\nthat it is the "
                "transcript "
                "video format rather than the case format.",
                "", plat::msgbox::MB_OK);
            return 0;
        }
        check.Close();
    }
    if (!m_pZipTempDir) m_pZipTempDir = std::make_unique<CZipTempDir>(nullptr, nullptr);
    const std::string folder = m_pZipTempDir->GetTempDir();
    // Without a folder of its own the text would land wherever the process stands.
    if (folder.empty()) return refuseSanction("No temporary folder for the transcript text: " + TempFolderProblem());
    const std::string textPath = folder + "transcript.txt";
    records.front().m_sSavedFile = textPath;
    {
        CTxImportData text;
        text.m_eType = CTxImportData::eTxAscii;
        text.m_sInputFile = textPath;
        records.push_back(text);
    }
    std::FILE* out = std::fopen(plat::fs::hostName(textPath).c_str(), "w");
    if (out == nullptr) {
        VXLogPPErrorF("Unable to create file %s\tTzTxImportWiz %d", textPath.c_str(), __LINE__);
        return refuseSanction("The transcript text " + textPath + " cannot be created");
    }

    std::vector<SVideoSection> sections;
    {
        CMpegDataQS videos(&database, nullptr);
        if (videos.EnsureOpen() && videos.MoveFirst()) {
            do {
                sections.push_back({videos.m_nIndex, videos.m_strMediaGroup, videos.m_strID,
                                    videos.m_strFullPath, videos.m_dDuration, videos.m_dOffset});
            } while (videos.MoveNext());
            videos.Close();
        }
    }

    sanctionimport::CRowsToText lines;
    {
        CSanctionTranscriptDataQS rows(&database, nullptr);
        if (!rows.EnsureOpen() || !rows.MoveFirst()) {
            std::fclose(out);
            VXLogPPErrorF("Sanction MDB database error while importing transcript\tTzTxImportWiz %d",
                          __LINE__);
            return refuseSanction("The transcript rows of the Sanction database " + path + " cannot be read");
        }
        const int total = static_cast<int>(rows.GetSize());
        InitProgress(total, "Extracting Transcript", records.front().m_sFileName.c_str(), "Reading line");
        int counter = 1;
        do {
            VXLogPPDebugF("%d:%d %s %s", rows.m_nPageNum, rows.m_nLineNum,
                          sanctionimport::TimeText(rows.m_dTimecode).c_str(), rows.m_strText.c_str());
            const std::string line =
                lines.Add(rows.m_dTimecode, rows.m_strTemp, rows.m_nPageNum, rows.m_nLineNum, rows.m_strText);
            std::fwrite(line.data(), 1, line.size(), out);
            char progress[64];
            std::snprintf(progress, sizeof progress, "Reading line %d of %d", counter, total);
            ++counter;
            UpdateProgress(1, progress, nullptr);
        } while (rows.MoveNext());
        const bool written = std::ferror(out) == 0;
        const bool closed = std::fclose(out) == 0;
        EndProgress();
        rows.Close();
        // A text that was not written whole would import as a shorter transcript.
        if (!written || !closed) {
            VXLogPPErrorF("Unable to create file %s\tTzTxImportWiz %d", textPath.c_str(), __LINE__);
            return refuseSanction("The transcript text " + textPath + " cannot be written");
        }
    }

    CTxImportData& text = records[1];
    m_strInputFile = text.m_sInputFile;
    if (PreparseTvxAsciiTranscript(m_strInputFile.c_str()) == 0) return 0;

    CTXAuxData& aux = text.GetAuxData();
    {
        CMetaDataQS info(&database, nullptr);
        if (info.EnsureOpen() && info.MoveFirst()) {
            aux.m_strCaseName = info.m_strSourceCase.substr(0, 127);
            aux.m_strWitnessFirst = info.m_strFirstName.substr(0, 127);
            aux.m_strWitnessLast = info.m_strLastName.substr(0, 127);
            if (!info.m_strFirstName.empty() && !info.m_strLastName.empty())
                aux.m_strTxTitle = (info.m_strLastName + ", " + info.m_strFirstName).substr(0, 254);
            OleDateTime date;
            info.GetDate(date);
            if (date.IsValid())
                aux.m_dwTxDate = (static_cast<std::uint32_t>(date.GetYear()) << 16) |
                                 (static_cast<std::uint32_t>(date.GetMonth()) << 8) |
                                 static_cast<std::uint32_t>(date.GetDay());
            // A first page below 1 is none, as 0 is: the analysis's stays (pages are numbered from
            // 1; the summary leaves out a transcript whose first page is negative).
            if (info.m_nStartPage > 0) m_nFirstPage = info.m_nStartPage;
            // 0 gives no page length: the layout analysis's stays. Any other is the database's
            // own, and one the text cannot be read with refuses the database.
            const int linesPerPage = info.m_nLinesPerPage;
            info.Close();
            if (linesPerPage != 0 && !IsReadableLinesPerPage(linesPerPage))
                return refuseSanction("The Sanction database " + path +
                                      " cannot be imported: " + LinesPerPageReason(linesPerPage));
            if (linesPerPage != 0) m_nLinesPerPage = linesPerPage;
        }
    }
    // The rows delimit every page (a form feed before each page's first row): pages of any
    // length are read as they are, whatever the particulars give as the page length.
    m_bPagesDelimited = true;
    const int textRead = ReadTranscript(text, true);
    m_bPagesDelimited = false;
    if (textRead == 0) return 0;
    // ReadTranscript may have moved the list; take the record again.
    CTxImportData& read = records[1];
    read.m_sTitle = read.GetAuxData().m_strTxTitle;

    read.GetAuxData().m_guidTx = plat::sys::newGuid();
    // The video XML carries the transcript's text: the read body is finished into a scratch
    // container, which the transcript manager opens.
    std::string finished;
    CThemeManager* themes = GetThemeMgr();
    if (!sections.empty() && themes != nullptr && MakeTempFileName("~txs", finished)) {
        // Only its pages are read: the head data goes to the writer below from the record.
        CTXAuxData scratch;
        CRawTXFile raw(*themes);
        if (!raw.FinalizeTranscript(m_strRawTranscript.c_str(), finished.c_str(), {}, scratch)) {
            plat::fs::removeFile(finished);
            finished.clear();
        }
    }
    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    CTXFile* transcript = finished.empty() ? nullptr : sessions->OpenSession(finished.c_str(), nullptr);
    if (transcript != nullptr && !sections.empty()) {
        const std::string xmlPath = withExtension(m_strRawTranscript, ".xml");
        read.m_sVideoFile = xmlPath;
        if (!sanctionimport::WriteVideoXml(transcript, read.GetAuxData(), xmlPath, sections, lines.Offsets()))
            VXLogPPErrorF("Unable to write the video file %s\tTzTxImportWiz %d", xmlPath.c_str(), __LINE__);
    }
    if (transcript != nullptr) sessions->CloseSession(transcript);
    if (!finished.empty()) sessions->DeleteTxFile(finished.c_str(), nullptr);
    return 1;
}

}  // namespace impora
