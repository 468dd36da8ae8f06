/*
 * Writes a finished transcript from a body, then reopens that file by path in a new session and
 * walks its pages and lines, so `check` sees what reading the file gives back.
 */
#include "tools/fuzz/targets/FuzzTranscripts.h"

#include "printstyles/ThemeManager.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace fuzz {

int finishAndReadBack(const std::filesystem::path& body, const std::filesystem::path& finished,
                      const std::function<void(const CNumberedLine&)>& check) {
    CTXAuxData aux;
    CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
    // A refused body is an ordinary outcome and is returned to the caller; a finished file that
    // then fails to open stops the process.
    if (!raw.FinalizeTranscript(body.string().c_str(), finished.string().c_str(), {}, aux)) return -1;
    CTXSessionMgr sessions;
    CTXFile* file = sessions.OpenSession(finished.string().c_str(), nullptr);
    FUZZ_CHECK(file != nullptr);
    if (!file) return 0;
    int pages = 0;
    for (unsigned i = 0; i < file->GetPageCount(); ++i) {
        CTranscriptPage* page = file->GetPage(i);
        FUZZ_CHECK(page != nullptr);
        if (!page) break;
        ++pages;
        for (CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext()) check(*line);
        // Released only after its last line was checked, so `check` should copy what it keeps.
        file->ReleasePage(page);
    }
    sessions.CloseSession(file);
    return pages;
}

}  // namespace fuzz
