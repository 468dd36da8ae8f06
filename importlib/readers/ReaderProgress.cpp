/*
 * Drives the progress window of a reader as a single phase as long as the input. Begin disables
 * the owner window and opens the display, Step reports a position and passes on whether to
 * continue, and End restores the owner and closes the display. Without a user interface each of
 * them does nothing and the run goes on.
 */
#include <algorithm>

#include "foundation/files/XErrHandler.h"
#include "importlib/readers/ImportReaderUi.h"

namespace {
// A size of 5000000000 becomes 4294967295, the most a phase can hold.
std::uint32_t ClampUnits(std::uint64_t units) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(units, 0xFFFFFFFFu));
}
}  // namespace

bool CReaderProgress::Begin(IImportReaderUi* ui, std::uint64_t size, const std::string& path, int firstPage,
                            int pageLength, const std::string& caption) {
    m_pUi = ui;
    m_bShown = false;
    if (!m_pUi) return true;
    m_bOwnerWasEnabled = m_pUi->DisableOwner();
    m_Phases.Clear();
    // The owner is already disabled here, so End is needed after a failed Begin too.
    if (!m_Phases.SetPhaseSize(0, ClampUnits(size))) return false;
    m_Phases.Reset();
    if (!m_pUi->CreateProgress()) {
        XErrReport("XERR_OUTOFMEMORY");
        return false;
    }
    m_bShown = true;
    m_pUi->SetProgressInfo(path, firstPage, pageLength);
    if (!caption.empty()) m_pUi->SetProgressCaption(caption);
    m_pUi->ShowProgressDialog();
    m_pUi->ShowProgress(firstPage, 1, 1, 0, m_Phases);
    return true;
}

bool CReaderProgress::Step(std::uint64_t position, int page, int line, int pagesWritten,
                           int pagesWithoutLineNumbers) {
    if (!m_bShown) return true;
    m_Phases.SetPhasePos(ClampUnits(position));
    return m_pUi->ShowProgress(page, line ? line : 1, pagesWritten, pagesWithoutLineNumbers, m_Phases);
}

void CReaderProgress::End(bool showLast, int page, int line, int pagesWritten, int pagesWithoutLineNumbers) {
    if (!m_pUi) return;
    if (m_bShown) {
        // Finishing the phase shows it as full, wherever the last Step stood.
        m_Phases.NextPhase();
        if (showLast) m_pUi->ShowProgress(page, line, pagesWritten, pagesWithoutLineNumbers, m_Phases);
    }
    if (m_bOwnerWasEnabled) m_pUi->EnableOwner();
    m_bOwnerWasEnabled = false;
    if (m_bShown) m_pUi->DestroyProgress();
    m_bShown = false;
    m_pUi = nullptr;
}
