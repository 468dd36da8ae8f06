/*
 * Gives the import readers one shared session manager, a way to finish a raw transcript body, and
 * the line count of a transcript's pages.
 */
#include "importlib/readers/WizardUtility.h"

#include "importlib/readers/PageLimit.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

std::shared_ptr<CTXSessionMgr> CWizardUtility::GetWizardUtility() {
    // A local static is initialised once, even when the first calls come from several threads.
    static const std::shared_ptr<CTXSessionMgr> manager = std::make_shared<CTXSessionMgr>();
    return manager;
}

bool MakeFinishedCopy(const std::string& bodyPath, const std::string& copyPath) {
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (themes == nullptr || bodyPath.empty() || copyPath.empty()) return false;
    CRawTXFile raw(*themes);
    CTXAuxData aux;
    SFinalizeOptions finalize;
    // The aux data passed along is a fresh, empty object, so the copy carries no entries from the
    // import.
    finalize.applyTheme = false;
    return raw.FinalizeTranscript(bodyPath.c_str(), copyPath.c_str(), finalize, aux);
}

int ContainerLinesPerPage(CTXFile& file) {
    for (unsigned index = 0; index < file.GetPageCount(); ++index) {
        CTranscriptPage* page = file.GetPage(index);
        if (page == nullptr) continue;
        int lines = 0;
        // Counting stops past the largest count taken: a page of many lines costs no more.
        for (const CNumberedLine* line = page->GetFirstLine();
             line != nullptr && lines <= kMaxTextLinesPerPage; line = line->GetNext())
            ++lines;
        // The page is released only after its lines have been walked, and before the return, so no
        // page stays held.
        file.ReleasePage(page);
        if (IsReadableLinesPerPage(lines)) return lines;
    }
    return 25;
}
