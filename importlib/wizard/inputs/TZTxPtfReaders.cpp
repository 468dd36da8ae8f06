// The portable-transcript reader of the main import wizard.
#include <algorithm>
#include <memory>

#include "foundation/files/XErrHandler.h"
#include "importlib/readers/ImportStrings.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/readers/ptf/PtfToScxConverter.h"
#include "importlib/wizard/ImportDialogs.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace impora {

// Takes the head data of a package's binary container into that container's own record, not into
// the record being read. A missing package, container or session counts as nothing to do and gives
// true; false comes only from a failed StampDate, and ReadPtfTranscript then stops the import.
bool CTZTxImportWiz::ReadPackageContainer() {
    if (m_ImportData.empty() || m_ImportData.front().m_eType != CTxImportData::eTxTvxPackage ||
        m_ImportData.front().m_bFlag1 == 0)
        return true;
    const auto container = std::find_if(m_ImportData.begin(), m_ImportData.end(), [](const CTxImportData& r) {
        return r.m_eType == CTxImportData::eTxBinary;
    });
    if (container == m_ImportData.end()) return true;
    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    CTXFile* file = sessions->OpenSession(container->m_sInputFile.c_str(), "");
    if (file == nullptr) return true;
    CTXAuxData& aux = container->GetAuxData();
    ReadContainerAuxData(container->m_sInputFile, "", aux);
    // A date of 0 means the container gave none, so one has to be stamped. The session is closed
    // on this early way out as well as on the normal one.
    if (aux.m_dwTxDate == 0 && !StampDate(aux)) {
        sessions->CloseSession(file);
        return false;
    }
    sessions->CloseSession(file);
    bool notify = true;
    ReadBool("NotifyNotSigned", notify, true);
    if (notify && (aux.m_wFlagWord & CTXAuxData::kFlagElectronicSignatures) == 0) ComplainAboutNoSig(notify);
    return true;
}

// Converts the PTF input into m_strRawTranscript and returns 1, or 0 when a step fails, the user
// refuses the update or no page results.
int CTZTxImportWiz::ReadPtfTranscript(CTxImportData& record) {
    CTXAuxData& aux = record.GetAuxData();
    m_pAuxData = &aux;
    // Declared before the converter, which receives its raw pointer, so that it is destroyed after
    // it. It stays null when m_bStructure is 0.
    std::unique_ptr<CTxStructureParser> recogniser;
    if (m_bStructure != 0) {
        recogniser.reset(CreateStructureParser());
        if (!recogniser) {
            XErrShowError();
            return 0;
        }
    }
    CPtfToScxConverter converter(&aux, record.m_pPtfData, recogniser.get());
    // The reset has to come before Convert, or it would wipe the title read from aux below.
    aux.Reset();
    if (!ReadPackageContainer()) return 0;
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
    // A conversion can succeed and still yield no page; that ends as a failed read with a message.
    if (m_nPageCount == 0) {
        plat::ui::messageBox(kImportStr3318, "", plat::msgbox::MB_OK);
        return 0;
    }
    return 1;
}

}  // namespace impora
