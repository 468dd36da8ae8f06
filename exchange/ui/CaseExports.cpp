/*
 * Four of the export entries build an exporter on the stack and pass it to Run, which attaches the
 * progress dialog and lets the print controller drive the work. The bundle save goes its own way:
 * its exporter runs itself and makes its own progress window. CheckPathLengths measures a case
 * folder against the database format and puts up a dialog when it is too long. RegisterCaseExports
 * hands one shared object to the transcript operations.
 */
#include "exchange/ui/CaseExports.h"

#include <memory>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/ops/BundleSaveAsDlg.h"
#include "controllers/ops/TxOpsUI.h"
#include "exchange/PubCaseExportMDB.h"
#include "exchange/PubCaseExportPTF.h"
#include "exchange/PubCaseExportSBF.h"
#include "exchange/PubCaseExportTVX.h"
#include "exchange/ui/DBPathTooLong.h"
#include "exchange/ui/Pub4BundleExporter.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "printing/controller/PrintController.h"
#include "shell/kit/GenericProgress.h"

namespace {

// Fits the exporters' untyped callback to the dialog's function. The cast holds because Run
// registers a CExportProgressDlg as the callback's data.
int ShowProgress(const char* title, const char* message, int percent, void* dialog) {
    return UpdateExportProgress(title, message, percent, static_cast<CExportProgressDlg*>(dialog));
}

// Gives false when there is no print controller, the same answer as a failed export. Without a
// dialog no callback is set.
bool Run(CPubCaseExportBase& exporter, const CContentId& id, const std::string& target,
         CExportProgressDlg* progress) {
    if (progress) exporter.SetProgressCallback(&ShowProgress, progress);
    cui::CPrintController* controller = cui::GetPrintController();
    return controller && controller->RunExport(exporter, target.c_str(), id);
}

}  // namespace

bool CCaseExports::ExportBundle4(const std::string& target, plat::ui::Window* parent, bool restricted) {
    CPub4BundleExporter exporter(target, parent);
    return exporter.Export(restricted);
}

bool CCaseExports::ExportTvx(const CContentId& id, const std::string& target, CExportProgressDlg* progress) {
    CPubCaseExportTVX exporter;
    return Run(exporter, id, target, progress);
}

bool CCaseExports::ExportPtf(const CContentId& id, const std::string& target, CExportProgressDlg* progress) {
    CPubCaseExportPTF exporter;
    return Run(exporter, id, target, progress);
}

bool CCaseExports::ExportSbf(const CContentId& id, const std::string& target, CExportProgressDlg* progress) {
    CPubCaseExportSBF exporter;
    return Run(exporter, id, target, progress);
}

bool CCaseExports::ExportMdb(const CContentId& id, const std::string& target, CExportProgressDlg* progress) {
    CPubCaseExportMDB exporter;
    return Run(exporter, id, target, progress);
}

int CCaseExports::CheckPathLengths(const std::string& folder, plat::ui::Window* parent) {
    // The case folder's parent is the base path and its last part the case name.
    std::string caseFolder = folder;
    // "/cases/Smith/" becomes "/cases/Smith", which splits into "/cases" and "Smith". The size
    // test keeps a lone "/" from being emptied.
    while (caseFolder.size() > 1 && (caseFolder.back() == '/' || caseFolder.back() == '\\'))
        caseFolder.pop_back();
    const std::size_t slash = caseFolder.find_last_of("/\\");
    const std::string basePath = slash == std::string::npos ? std::string() : caseFolder.substr(0, slash);
    const std::string caseName = slash == std::string::npos ? caseFolder : caseFolder.substr(slash + 1);
    CBundleManager* bundles = GetBundleManager();
    CPubBundle* bundle = bundles ? bundles->GetCurrentBundle() : nullptr;
    const std::string bundleCaseName = bundle ? bundle->GetCaseDescriptor().m_strCaption : std::string();
    // Zero or less means the row fits; the caller gets the number either way.
    const int excess = CPubCaseExportMDB::GeneralTableExcess(caseFolder, bundleCaseName);
    if (excess >= 1) CDBPathTooLong(basePath, caseName, excess, parent).doModal();
    return excess;
}

void RegisterCaseExports() {
    RegisterCaseExport(std::make_shared<CCaseExports>());
}
