// The portable-transcript reader of the main import wizard.
#include <memory>

#include "foundation/files/XErrHandler.h"
#include "importlib/readers/ImportStrings.h"
#include "importlib/readers/ptf/PtfToScxConverter.h"
#include "importlib/wizard/ImportDialogs.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "transcript/auxdata/TXAuxData.h"

namespace impora {

int CTZTxImportWiz::ReadPtfTranscript(CTxImportData& record) {
    CTXAuxData& aux = record.GetAuxData();
    m_pAuxData = &aux;
    std::unique_ptr<CTxStructureParser> recogniser;
    if (m_bStructure != 0) {
        recogniser.reset(CreateStructureParser());
        if (!recogniser) {
            XErrShowError();
            return 0;
        }
    }
    CPtfToScxConverter converter(&aux, record.m_pPtfData, recogniser.get());
    aux.Reset();
    if (!ResetOutputPaths()) return 0;
    CImportReaderUi readerUi(this);
    converter.SetProgressOwner(&readerUi, 1);
    converter.SetInputFile(m_strInputFile);
    converter.SetOutputFile(m_strRawTranscript);
    converter.SetLogFile(m_bKeepLog != 0, m_strLogFile);
    m_TvxLineMap.clear();
    converter.SetLineMap(&m_TvxLineMap);
    aux.m_structItems.Clear();
    if (!converter.Convert()) return 0;
    if (record.m_sTitle.empty()) record.m_sTitle = aux.m_strTxTitle;
    m_nLinesPerPage = converter.GetPageLength();
    m_nFirstPage = converter.GetFirstPage();
    m_nPageCount = converter.GetPageCount();
    if (m_nMode == 2 && !ConfirmUpdate(m_strRawTranscript, aux)) return 0;
    if (m_nPageCount == 0) {
        plat::ui::messageBox(kImportStr3318, "", plat::msgbox::MB_OK);
        return 0;
    }
    return 1;
}

}  // namespace impora
