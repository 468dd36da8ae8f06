/*
 * Holds the one registered document-properties dialog; callers borrow a raw pointer, which
 * registering another dialog may leave dangling.
 */
#include "controllers/docprops/DocPropDialog.h"

namespace {
std::shared_ptr<IDocPropDialogs>& registered() {
    static std::shared_ptr<IDocPropDialogs> dialogs;
    return dialogs;
}
}  // namespace

IDocPropDialogs* GetDocPropDialogs() {
    return registered().get();
}

void RegisterDocPropDialogs(std::shared_ptr<IDocPropDialogs> dialogs) {
    registered() = std::move(dialogs);
}
