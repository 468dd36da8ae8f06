/*
 * Hands the clip collection's checks and cuts over to the global clip job functions, running a cut
 * modally behind a progress dialog.
 */
#include "video/mediaclips/ui/ClipCutService.h"

#include "shell/kit/LongProcessDlg.h"
#include "video/clips/ClipJobs.h"

// The leading :: picks the global function; without it the method would call itself without end.
bool CClipJobCutService::IsClipSourceSupported(const std::string& path) {
    return ::IsClipSourceSupported(path);
}

bool CClipJobCutService::EnsureWmvSupport(const std::string& path) {
    return ::EnsureWmvSupport(path);
}

int CClipJobCutService::RunClipJob(const std::string& source, const std::string& target, int startMs,
                                   int lengthMs) {
    std::unique_ptr<ILongProcess> job = CreateClipJob(source, target, startMs, lengthMs);
    if (!job) return 0;
    CLongProcessDlg dialog(job.get(), m_parent);
    return dialog.DoModal();
}
