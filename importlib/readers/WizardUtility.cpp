#include "importlib/readers/WizardUtility.h"

#include "transcript/container/TXSessionMgr.h"

std::shared_ptr<CTXSessionMgr> CWizardUtility::GetWizardUtility() {
    static const std::shared_ptr<CTXSessionMgr> manager = std::make_shared<CTXSessionMgr>();
    return manager;
}
