#pragma once
#include <memory>

#include "controllers/docprops/DocPropDialog.h"
#include "wizardlib/api/WizardApi.h"

// The document-properties dialog as the viewer's properties command runs it: the library's
// document dialog, built from the command's arguments. The host registers it at start-up.
WIZARD_API std::shared_ptr<IDocPropDialogs> CreateDocPropDialogs();
