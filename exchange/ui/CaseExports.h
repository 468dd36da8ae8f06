#pragma once
#include <string>

#include "controllers/ops/CaseExport.h"

// The case exporters as the transcript operations see them: each entry makes its exporter,
// shows its progress on the command's export progress dialog and runs it through the print
// controller, which reports a failure.
class CCaseExports : public ICaseExport {
public:
    bool ExportBundle4(const std::string& target, plat::ui::Window* parent, bool restricted) override;
    bool ExportTvx(const CContentId& id, const std::string& target, CExportProgressDlg* progress) override;
    bool ExportPtf(const CContentId& id, const std::string& target, CExportProgressDlg* progress) override;
    bool ExportSbf(const CContentId& id, const std::string& target, CExportProgressDlg* progress) override;
    bool ExportMdb(const CContentId& id, const std::string& target, CExportProgressDlg* progress) override;
    int CheckPathLengths(const std::string& folder, plat::ui::Window* parent) override;
};

// Registers the case exporters with the transcript operations (start-up).
void RegisterCaseExports();
