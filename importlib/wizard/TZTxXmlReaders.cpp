// The XML transcript readers of the main import wizard.
#include "importlib/readers/ImportStrings.h"
#include "importlib/readers/xml/XMLToScxConverter.h"
#include "importlib/wizard/ImportDialogs.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "transcript/auxdata/TXAuxData.h"

namespace impora {

// Each failing step returns 0 at once, and so do a declined update and a transcript without pages.
// The date stamp and the output paths come first, because the converter is then given file names
// held in the wizard's members.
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
    // The page figures are copied only after Convert has succeeded, so a failed conversion leaves
    // these members as they were.
    m_nLinesPerPage = converter.GetPageLength();
    m_nFirstPage = converter.GetFirstPageNumber();
    m_nPageCount = converter.GetPagesWritten();
    // An earlier input's video file never carries over to a document without one.
    m_strXmlVideoFile = converter.GetVideoSyncFile();
    m_bXmlStructure = converter.GetNeedsStructure() ? 1 : 0;
    if (m_nMode == 2 && !ConfirmUpdate(m_strRawTranscript, aux)) return 0;
    // A conversion can succeed and still write no pages. The members set above keep their new
    // values even though 0 is returned.
    if (m_nPageCount == 0) {
        plat::ui::messageBox(kImportStr3318, "", plat::msgbox::MB_OK);
        return 0;
    }
    return 1;
}

}  // namespace impora
