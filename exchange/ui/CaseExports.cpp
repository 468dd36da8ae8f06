#include "exchange/ui/CaseExports.h"

#include <memory>

#include "controllers/ops/BundleSaveAsDlg.h"
#include "controllers/ops/TxOpsUI.h"
#include "exchange/PubCaseExportPTF.h"
#include "exchange/PubCaseExportSBF.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "printing/controller/PrintController.h"
#include "shell/kit/GenericProgress.h"

namespace {

int ShowProgress(const char* title, const char* message, int percent, void* dialog) {
    return UpdateExportProgress(title, message, percent, static_cast<CExportProgressDlg*>(dialog));
}

bool Run(CPubCaseExportBase& exporter, const CContentId& id, const std::string& target,
         CExportProgressDlg* progress) {
    if (progress) exporter.SetProgressCallback(&ShowProgress, progress);
    cui::CPrintController* controller = cui::GetPrintController();
    return controller && controller->RunExport(exporter, target.c_str(), id);
}

bool NotYet(int kind) {
    plat::ui::messageBox(cui::CTxOpsUI::BundleKindNotAvailableText(kind));
    return false;
}

}  // namespace

bool CCaseExports::ExportBundle4(const std::string&, plat::ui::Window*, bool) {
    return NotYet(CBundleSaveAsDlg::kBundle4);
}

bool CCaseExports::ExportTvx(const CContentId&, const std::string&, CExportProgressDlg*) {
    return NotYet(CBundleSaveAsDlg::kTvx);
}

bool CCaseExports::ExportPtf(const CContentId& id, const std::string& target, CExportProgressDlg* progress) {
    CPubCaseExportPTF exporter;
    return Run(exporter, id, target, progress);
}

bool CCaseExports::ExportSbf(const CContentId& id, const std::string& target, CExportProgressDlg* progress) {
    CPubCaseExportSBF exporter;
    return Run(exporter, id, target, progress);
}

bool CCaseExports::ExportMdb(const CContentId&, const std::string&, CExportProgressDlg*) {
    return NotYet(CBundleSaveAsDlg::kMdb);
}

int CCaseExports::CheckPathLengths(const std::string&, plat::ui::Window*) {
    return 0;
}

void RegisterCaseExports() {
    RegisterCaseExport(std::make_shared<CCaseExports>());
}
