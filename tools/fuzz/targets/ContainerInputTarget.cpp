// A transcript container as the import's container input takes it: its type from the name and
// the container check, the plain copy the import reads (without a password, then with the one
// the seeds use), the container opened with its aux data, its lines per page taken as the import
// takes them and the copy's first page number. Whatever the file holds, the type is a
// container's or none, a copy is there exactly when it is reported, and the reads end.
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/files/XErrHandler.h"
#include "importlib/api/TxImportData.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/wizard/TxFileType.h"
#include "printstyles/ThemeManager.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// The password of the password seeds.
constexpr const char* kSeedPassword = "SECRET";

void readContainer(CTXSessionMgr& sessions, const std::string& input, const std::string& copy,
                   const std::string& password) {
    CTXFile* file = sessions.OpenSession(input.c_str(), password.c_str());
    if (file == nullptr) return;
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    CTXAuxData aux;
    std::uint16_t mark = 0;
    file->ReadAuxData(*themes, aux, mark);
    FUZZ_CHECK(aux.m_strTxTitle.size() <= 255);
    // The lines per page the import takes, by the import's own reading of the pages.
    const int linesPerPage = ContainerLinesPerPage(*file);
    FUZZ_CHECK(linesPerPage >= 21 && linesPerPage <= 60);
    sessions.CloseSession(file);
    sessions.GetPageNumber(copy.c_str(), 0, nullptr);
}

}  // namespace

void fuzzContainerInput(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    for (const char* name : {"input.ptx", "input.exe"}) {
        const std::string input = workspace.writeInput(name, data, size);
        const int type = CTxFileTypes::_TxFileType(input.c_str());
        FUZZ_CHECK(type == -1 || type == CTxImportData::eTxBinary);
        if (std::string(name) == "input.exe" && !CTXSessionMgr::IsExecutableContainer(input.c_str()))
            continue;
        const std::string copy = (workspace.tempFolder() / "~txi-copy.ptx").string();
        bool passwordNeeded = false;
        std::uint32_t auxOffset = 0;
        std::string used;
        bool copied = CTXSessionMgr::WritePlainCopy(copy.c_str(), input.c_str(), passwordNeeded, auxOffset,
                                                    nullptr, used, false);
        std::string password = used;
        if (!copied && passwordNeeded) {
            password = kSeedPassword;
            copied = CTXSessionMgr::WritePlainCopy(copy.c_str(), input.c_str(), passwordNeeded, auxOffset,
                                                   kSeedPassword, used, false);
        }
        FUZZ_CHECK(copied == fs::exists(copy));
        if (copied) readContainer(*sessions, input, copy, password);
        sessions->CloseAllSessions();
        std::error_code ignored;
        fs::remove(copy, ignored);
    }
    XErrClearError();
}

}  // namespace fuzz
