// Load-file descriptions ("LoadFileConfig" XML) through the automatic load file: the document
// review part is read, then the description configures a load-file manager over a small load
// file. Whatever the description says, the column mappings cover the described columns, the
// field names are one per column, and the annotation units are lower case.
#include <string>

#include "platform/text/CharClass.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "wizardlib/loadfile/AutoLoadFile.h"
#include "wizardlib/loadfile/LoadFileMgr.h"

namespace fuzz {

void fuzzLoadFileDescription(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string description = workspace.writeInput("description.xml", data, size);
    const std::string rows = "a,b,c,d,e|f\r\n1,2,3,4,5\r\n";
    const std::string loadFile =
        workspace.writeInput("export.dat", reinterpret_cast<const std::uint8_t*>(rows.data()), rows.size());

    // The manager is filled once (its stored types come from the settings); each input
    // overwrites the current settings it reads.
    static CLoadFileMgr& mgr = []() -> CLoadFileMgr& {
        static CLoadFileMgr manager;
        CLoadFileDataStore store;
        manager.Init(store, nullptr);
        return manager;
    }();
    CLoadFileImportState state(mgr);
    if (state.IsValidVdvmData(description.c_str()) == 1) {
        for (const auto& document : state.m_docData)
            for (const auto& entry : document.m_entries)
                FUZZ_CHECK(entry.m_units == plat::text::toLower(entry.m_units));
    } else {
        FUZZ_CHECK(state.m_docData.empty() && !state.m_bDvmData);
    }
    if (state.IsValidAutoLoadFile(loadFile.c_str(), description.c_str()) == 1) {
        FUZZ_CHECK(mgr.GetCurrentTypeName() == "Custom");
        FUZZ_CHECK(mgr.GetCurrentSettings().m_columns.size() >= state.m_fieldNames.size());
        for (const auto& column : mgr.GetCurrentSettings().m_columns)
            FUZZ_CHECK(column.m_nNewDocMode >= 0 && column.m_nNewDocMode <= 2);
    }
}

}  // namespace fuzz
