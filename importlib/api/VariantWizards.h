#pragma once
#include <string>
#include <vector>

#include "importlib/api/ImportWizards.h"

class CThemeManager;

// The bundle viewer's import wizard: mode 1 import or 2 update, every input type.
class IMPORA_API CPubTxImportWiz : public CTXImportWizard {
public:
    CPubTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks, int mode, int reserved);
    ~CPubTxImportWiz() override;
};

// The court reporters' edition's import wizard: always an import; the dropped files are not used.
class IMPORA_API CVlmTxImportWiz : public CTXImportWizard {
public:
    CVlmTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks,
                    const std::vector<std::string>* dropped, int reserved);
    ~CVlmTxImportWiz() override;
};

// The transcript manager's import wizard: always an import, with the host's save folder and
// theme manager (required; used, never destroyed); the dropped files are not used.
class IMPORA_API CScxMgrTxImportWiz : public CTXImportWizard {
public:
    CScxMgrTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks, std::string& saveDir,
                       const std::vector<std::string>* dropped, int reserved, CThemeManager* themeMgr);
    ~CScxMgrTxImportWiz() override;
};
