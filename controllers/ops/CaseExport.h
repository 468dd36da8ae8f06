#pragma once
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"

class CExportProgressDlg;
namespace plat::ui {
class Window;
}

// The case-export subsystem's exporters, behind an interface that subsystem registers at
// start-up. While it is absent the bundle save kinds that need it end with a message and
// write nothing.
class ICaseExport {
public:
    virtual ~ICaseExport() = default;
    // The earlier bundle-folder format.
    virtual bool ExportBundle4(const std::string& target, plat::ui::Window* parent, bool restricted) = 0;
    // One transcript as TVX or PTF; the whole bundle (an empty id) or one transcript as SBF and
    // MDB. Each answers whether the target was written.
    virtual bool ExportTvx(const CContentId& id, const std::string& target, CExportProgressDlg* progress) = 0;
    virtual bool ExportPtf(const CContentId& id, const std::string& target, CExportProgressDlg* progress) = 0;
    virtual bool ExportSbf(const CContentId& id, const std::string& target, CExportProgressDlg* progress) = 0;
    virtual bool ExportMdb(const CContentId& id, const std::string& target, CExportProgressDlg* progress) = 0;
    // The case database's path-length check for a case folder: the number of paths that would be
    // too long, after showing its dialog about them.
    virtual int CheckPathLengths(const std::string& folder, plat::ui::Window* parent) = 0;
};

ICaseExport* GetCaseExport();
// Registers the exporters (an empty pointer removes them).
void RegisterCaseExport(std::shared_ptr<ICaseExport> exporters);
