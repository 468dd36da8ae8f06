// The XML transcript readers of the main import wizard.
#include <filesystem>
#include <memory>
#include <system_error>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "importlib/readers/AnnotationPlaces.h"
#include "importlib/readers/ImportStrings.h"
#include "importlib/readers/tvx/TrnAnnotations.h"
#include "importlib/readers/xml/XMLToScxConverter.h"
#include "importlib/wizard/ImportDialogs.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "transcript/auxdata/TXAuxData.h"

namespace impora {

namespace {

// The text copy beside the input: its ".xml" extension, in any case, made ".txt"; the folder
// and the name keep their spelling.
std::string textCopyPath(const std::string& input) {
    // Only the last extension is exchanged: "a.b.xml" becomes "a.b.txt", and a name without one
    // gets ".txt" appended.
    std::filesystem::path path(input);
    path.replace_extension(".txt");
    return path.string();
}

}  // namespace

// Converts a plain XML transcript into m_strRawTranscript and copies the layout figures from the
// converter to the wizard. Each failing step returns 0 at once, so the members set after Convert
// change only when the conversion succeeded.
int CTZTxImportWiz::ReadXMLTranscript(CTxImportData& record) {
    CTXAuxData& aux = record.GetAuxData();
    m_pAuxData = &aux;
    CXMLToScxConverter converter(&aux, record.m_pPtfData);
    aux.Reset();
    if (!StampDate(aux)) return 0;
    if (!ResetOutputPaths()) return 0;
    CImportReaderUi readerUi(this);
    converter.SetProgressOwner(&readerUi, 1);
    converter.SetInputFile(m_strInputFile);
    converter.SetOutputFile(m_strRawTranscript);
    converter.SetLogFile(m_bKeepLog != 0, m_strLogFile);
    aux.m_structItems.Clear();
    if (!converter.Convert()) return 0;
    m_nLinesPerPage = converter.GetPageLength();
    m_nFirstPage = converter.GetFirstPageNumber();
    m_nPageCount = converter.GetPagesWritten();
    // An earlier input's video file never carries over to a document without one.
    m_strXmlVideoFile = converter.GetVideoSyncFile();
    m_bXmlStructure = converter.GetNeedsStructure() ? 1 : 0;
    // Only mode 2 asks the user, and a refusal ends the read like a failure.
    if (m_nMode == 2 && !ConfirmUpdate(m_strRawTranscript, aux)) return 0;
    if (m_nPageCount == 0) {
        plat::ui::messageBox(kImportStr3318, "", plat::msgbox::MB_OK);
        return 0;
    }
    return 1;
}

// Reads the package's XML twice: the converter writes the transcript and fills the line map, then
// the annotation parser takes the annotations from the same file and FixupTvxPageNumbers places
// them through that map.
int CTZTxImportWiz::ReadTzXMLTranscript(CTxImportData& record) {
    CTXAuxData& aux = record.GetAuxData();
    m_pAuxData = &aux;
    CTzXMLToScxConverter converter(&aux, record.m_pPtfData);
    m_TvxLineMap.clear();
    converter.m_pLineMap = &m_TvxLineMap;
    converter.m_pVideoPoints = &m_TvxVideoPoints;
    converter.m_pExhibits = &m_TvxExhibits;
    if (m_bTvxTextCopy != 0) converter.SetTextCopy(textCopyPath(m_strInputFile).c_str());
    aux.Reset();
    // A record without a title takes the file name of the first record, so this has to happen
    // before the title is cut to 254 characters for aux.
    if (record.m_sTitle.empty() && !m_ImportData.empty()) record.m_sTitle = m_ImportData.front().m_sFileName;
    aux.m_strTxTitle = record.m_sTitle.substr(0, 254);
    if (!StampDate(aux)) return 0;
    if (!ResetOutputPaths()) return 0;
    if (!record.m_sSavedFile.empty()) {
        std::error_code ec;
        // remove also returns false when the file was not there, but then leaves ec clear; only a
        // real failure is logged, and the read goes on regardless.
        if (!std::filesystem::remove(record.m_sSavedFile, ec) && ec)
            VXLogPPErrorF("Failed to delete: %s  %s", ec.message().c_str(), record.m_sSavedFile.c_str());
    }
    record.m_sSavedFile = m_strRawTranscript;
    CImportReaderUi readerUi(this);
    converter.SetProgressOwner(&readerUi, 1);
    converter.SetInputFile(m_strInputFile);
    converter.SetOutputFile(m_strRawTranscript);
    converter.SetLogFile(m_bKeepLog != 0, m_strLogFile);
    aux.m_structItems.Clear();
    if (!converter.Convert()) return 0;

    delete record.m_pPtfData;
    // Parse may throw, and without this the record would keep a pointer to the data just deleted.
    record.m_pPtfData = nullptr;
    try {
        CParseTzXmlAnnotations annotations;
        std::string description;
        record.m_pPtfData = annotations.Parse(m_strInputFile, description);
        // Needs the complete line map, so it can only follow Convert.
        FixupTvxPageNumbers(record);
    } catch (CVXException* error) {
        VXLogPPWarnF("Exception: %s\n", error->GetError().substr(0, 255).c_str());
        delete error;
        return 0;
    }

    m_nLinesPerPage = converter.GetPageLength();
    m_nFirstPage = converter.GetFirstPageNumber();
    m_nPageCount = converter.GetPagesWritten();
    m_strXmlVideoFile = converter.GetVideoSyncFile();
    m_bXmlStructure = converter.GetNeedsStructure() ? 1 : 0;
    // An update is saved before the user is asked, unlike in ReadXMLTranscript, so a refusal has a
    // file to take back.
    if (m_nMode == 2) {
        if (SaveTranscript(record) == 0) {
            record.m_sError = "Error saving output transcript.";
            return 0;
        }
        // SaveTranscript may have pointed m_strRawTranscript at a copy of the package's container;
        // from here on it names the record's saved file.
        m_strRawTranscript = record.m_sSavedFile;
        // A refused update leaves nothing behind: the transcript just saved goes again.
        if (!ConfirmUpdate(record.m_sInputFile, aux)) {
            std::error_code ec;
            // With an error code given, a failed removal does not throw. Both names are cleared in
            // either case, so nothing refers to the refused transcript.
            std::filesystem::remove(record.m_sSavedFile, ec);
            record.m_sSavedFile.clear();
            m_strRawTranscript.clear();
            return 0;
        }
    }
    if (m_nPageCount == 0) {
        plat::ui::messageBox(kImportStr3318, "", plat::msgbox::MB_OK);
        return 0;
    }
    return 1;
}

// A record without annotation data has nothing to place. Otherwise m_TvxLineMap must still be the
// one filled for this record.
void CTZTxImportWiz::FixupTvxPageNumbers(CTxImportData& record) {
    if (record.m_pPtfData != nullptr) PlaceTvxAnnotationLines(*record.m_pPtfData, m_TvxLineMap);
}

}  // namespace impora
