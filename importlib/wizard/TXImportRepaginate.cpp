/*
 * Makes the repaginated copy of the raw transcript that the save later prefers as its source. The
 * wizard's options are copied into a plain block, the engine works on that block, and the values
 * it settles are copied back into the options. On failure the copy's path is left empty, which is
 * how the save knows that there is none.
 */
#include <cstring>
#include <string>

#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFileSys.h"
#include "importlib/readers/TxRepaginator.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/wizard/TXImportWizard.h"
#include "platform/ui/Input.h"
#include "shell/kit/TranscriptDialogs.h"
#include "transcript/container/TXSessionMgr.h"

namespace impora {

SRepaginationOptions CTXImportWizard::RepaginationOptions(const CWizardOptions& options) {
    SRepaginationOptions block;
    block.repaginate = options.m_bRepaginate;
    block.linesPerPage = options.m_nLinesPerPage;
    block.rewrap = options.m_bRewrap;
    block.rewrapWidth = options.m_nRewrapWidth;
    block.rangeMode = options.m_nRangeMode;
    block.startIgnore = options.m_nStartIgnore;
    block.endIgnore = options.m_nEndIgnore;
    block.renumberPages = options.m_bRenumberPages;
    block.firstPageNumber = options.m_nFirstPageNumber;
    block.discardLineOne = options.m_bDiscardLineOne;
    block.firstLineIsText = options.m_bFirstLineIsText;
    return block;
}

int CTXImportWizard::Repaginate() {
    plat::ui::WaitCursor wait;
    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    // A copy from an earlier run goes first, since its path is about to be overwritten and could
    // not be deleted afterwards.
    if (!m_strRepaginated.empty()) sessions->DeleteTxFile(m_strRepaginated.c_str(), nullptr);
    if (!MakeTempFileName("~txr", m_strRepaginated)) {
        m_strRepaginated.clear();
        XErrShowError();
        return 0;
    }
    CWizardOptions& options = Options();
    // Set before the block is built, because the block is a copy and would miss a later change.
    options.m_bFirstLineIsText = m_bLine1Varies;
    SRepaginationOptions block = RepaginationOptions(options);
    // The password of a protected source is asked in the sheet's name.
    auto prompt = [this](const std::string& path, std::string& password) {
        char buffer[1024] = {};
        // The buffer carries the path in and the password out; copying one byte less than its size
        // into zeroed memory keeps the terminator.
        std::strncpy(buffer, path.c_str(), sizeof buffer - 1);
        if (!PromptForTranscriptPassword(this, buffer, sizeof buffer)) return false;
        password = buffer;
        return true;
    };
    CTxRepaginator engine;
    if (!engine.RepaginateFile(m_strRawTranscript.c_str(), m_strRepaginated.c_str(), block,
                               &m_nRepaginatedPages, prompt)) {
        // A half-written copy must not become the source of the save.
        sessions->DeleteTxFile(m_strRepaginated.c_str(), nullptr);
        m_strRepaginated.clear();
        XErrShowError();
        return 0;
    }
    // The run fills in the first page number and the counts of range mode 2.
    options.m_nFirstPageNumber = block.firstPageNumber;
    options.m_nStartIgnore = block.startIgnore;
    options.m_nEndIgnore = block.endIgnore;
    // The new page count goes to the first record of the list only.
    if (!m_ImportData.empty()) m_ImportData.front().m_nPages = m_nRepaginatedPages;
    return 1;
}

}  // namespace impora
