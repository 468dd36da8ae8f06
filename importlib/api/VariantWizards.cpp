/*
 * Connects the public wizard classes to the classes of the same names in namespace impora. Each
 * constructor builds its implementation and hands ownership to the CTXImportWizard base; nothing
 * else is kept here.
 */
#include "importlib/api/VariantWizards.h"

#include "importlib/wizard/variants/VariantWizards.h"

// The impora:: qualifier is needed, since the bare name would mean this wrapper.
CPubTxImportWiz::CPubTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks, int mode,
                                 int reserved)
    : CTXImportWizard(std::make_unique<impora::CPubTxImportWiz>(parent, callbacks, mode, reserved)) {}

CPubTxImportWiz::~CPubTxImportWiz() = default;

// The file list is unnamed because it is not passed on.
CVlmTxImportWiz::CVlmTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks,
                                 const std::vector<std::string>*, int reserved)
    : CTXImportWizard(std::make_unique<impora::CVlmTxImportWiz>(parent, callbacks, reserved)) {}

CVlmTxImportWiz::~CVlmTxImportWiz() = default;

CScxMgrTxImportWiz::CScxMgrTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks,
                                       std::string& saveDir, const std::vector<std::string>*, int reserved,
                                       CThemeManager* themeMgr)
    : CTXImportWizard(
          std::make_unique<impora::CScxMgrTxImportWiz>(parent, callbacks, saveDir, reserved, themeMgr)) {}

CScxMgrTxImportWiz::~CScxMgrTxImportWiz() = default;
