/*
 * Asks about one existing file and ends with the id of the button pressed. The constructor cuts
 * the path down to its last part and wires the three answers; the data exchange then ties that
 * name to the dialog's text control.
 */
#include "shell/kit/ConfirmFileReplaceDialog.h"

#include "platform/ui/DataExchange.h"
#include "shell/kit/ShellResources.h"

namespace {

int templateId() {
    // Evaluated as an argument of the base class constructor, so the templates are registered
    // before the base receives the id.
    RegisterShellResources();
    return IDD_CONFIRM_FILE_REPLACE;
}

std::string fileNamePart(const std::string& path) {
    // Both kinds of slash count: "a\b/c.txt" gives "c.txt", and a path that ends in a slash gives
    // an empty name.
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CConfirmFileReplaceDialog::CConfirmFileReplaceDialog(const char*, const std::string& path,
                                                     bool disableYesToAll, plat::ui::Window* parent)
    : plat::ui::Dialog(templateId(), parent),
      m_strFileName(fileNamePart(path)),
      m_bDisableYesToAll(disableYesToAll) {
    for (const int answer : {plat::ui::IDYES, IDYESTOALL, plat::ui::IDNO}) {
        onCommand(answer, [this, answer] { endDialog(answer); });
    }
}

bool CConfirmFileReplaceDialog::onInitDialog() {
    const bool result = plat::ui::Dialog::onInitDialog();
    if (m_bDisableYesToAll) control(IDYESTOALL).enable(false);
    return result;
}

void CConfirmFileReplaceDialog::doDataExchange(plat::ui::DataExchange& dx) {
    plat::ui::ddxText(dx, 7003, m_strFileName);
}
