#include "importlib/readers/WizardUtility.h"

#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

std::shared_ptr<CTXSessionMgr> CWizardUtility::GetWizardUtility() {
    static const std::shared_ptr<CTXSessionMgr> manager = std::make_shared<CTXSessionMgr>();
    return manager;
}

bool MakeFinishedCopy(const std::string& bodyPath, const std::string& copyPath) {
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (themes == nullptr || bodyPath.empty() || copyPath.empty()) return false;
    CRawTXFile raw(*themes);
    CTXAuxData aux;
    SFinalizeOptions finalize;
    finalize.applyTheme = false;
    return raw.FinalizeTranscript(bodyPath.c_str(), copyPath.c_str(), finalize, aux);
}
