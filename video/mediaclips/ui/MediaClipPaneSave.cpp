// The clip pane's Save As: the selected clips as video files or as a presentation.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <optional>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/core/AppManager.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "platform/fs/FileSystem.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/proc/Process.h"
#include "platform/ui/frame/Desktop.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/text/TranscriptRangeText.h"
#include "video/VideoServices.h"
#include "video/clips/ClipJobs.h"
#include "video/mediaclips/PptVideoClipFile.h"
#include "video/mediaclips/ui/ClipCutService.h"
#include "video/mediaclips/ui/MediaClipPane.h"
#include "video/mediaclips/ui/SaveClipDialogs.h"
#include "video/mediaclips/ui/TranscriptSession.h"

namespace ui = plat::ui;
namespace mb = plat::msgbox;

namespace {

constexpr const char* kCreateFailed = "Failed to create video clip file to\n";

std::size_t NameStart(const std::string& path) {
    // Accepts both kinds of slash. For "C:\clips\a.mpg" the last one is at index 8 and the name
    // starts at 9; a bare file name starts at 0.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// The file name without folder and extension.
std::string FileTitle(const std::string& path) {
    // Cutting the extension shortens the path at its end, so the start found in the full path
    // still fits: "/clips/trial.wmv" gives "trial".
    return ClipPathWithoutExtension(path).substr(NameStart(path));
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Shows the end of a save that a clip job's exception stopped and frees the exception.
void ReportCutException(CVXException* e) {
    // Type 10 is reported as a cancel, other types as an error. The type is read first because
    // Delete() frees the exception.
    const bool cancelled = e->GetType() == 10;
    e->Delete();
    mb::show(cancelled ? "Video clip creation canceled" : "Error in creating video clip", "", mb::MB_OK);
}

}  // namespace

CMediaClipTranscript::CMediaClipTranscript(const std::string& path) : m_sessions(RqxGetTranscriptManager()) {
    // With no session manager or an empty path nothing is opened, so users of the class test get()
    // before they read.
    if (m_sessions != nullptr && !path.empty()) m_file = m_sessions->OpenSession(path.c_str(), nullptr);
}

CMediaClipTranscript::~CMediaClipTranscript() {
    // The session is held for the lifetime of the object, so the scope of a CMediaClipTranscript
    // decides when the transcript is closed.
    if (m_file != nullptr) m_sessions->CloseSession(m_file);
}

std::string CMediaClipPane::GetTranscriptPath() {
    CBundleManager* bundles = CBundleManager::GetInstance();
    // The empty path without a bundle manager makes CMediaClipTranscript open nothing, which its
    // callers already handle.
    return bundles ? bundles->GetTranscriptPath(m_contentId) : std::string();
}

std::string CMediaClipPane::GetTranscriptName() {
    CBundleManager* bundles = CBundleManager::GetInstance();
    CPubBundle* bundle = bundles ? bundles->GetCurrentBundle() : nullptr;
    CPubBundleTranscript record;
    // The title is empty when no bundle is open or the bundle has no record of this transcript.
    if (bundle == nullptr || !bundle->GetTranscript(m_contentId, record)) return {};
    return record.m_strTitle;
}

IClipCutService& CMediaClipPane::CutService() {
    // A service set from outside wins and stays owned by its setter. Otherwise the job service is
    // made at the first call, with this pane as the parent of its dialogs, and kept for later
    // calls.
    if (m_pCutService != nullptr) return *m_pCutService;
    if (!m_pJobCutService) m_pJobCutService = std::make_unique<CClipJobCutService>(this);
    return *m_pJobCutService;
}

std::string CMediaClipPane::CheckPath() {
    // The joined text is not the path of a real file; it serves the format checks. "a.mpg" and
    // "b.wmv" give "a.mpgb.wmv", whose extension is that of the source, and this holds with an
    // empty player path too.
    return m_videoPath + m_document.GetVideoSource(m_document.GetFirstVideoLocation()).m_strSource;
}

// Turns the transcript range into a source file, a start and a length. Example: lines at 1000,
// 4000, 4000 and 9000, with a clip over the first two. The third line is no later than the end, so
// the search goes on to 9000, and the length is 9000 - 1000 = 8000.
CVideoClip CMediaClipPane::ClipToCut(const CVideoClipForUI& clip, const std::string& suffix) {
    const CTranscriptRange& range = clip.GetRange();
    const CVideoLocation start =
        m_document.GetVideoLocation(range.GetStart().GetPage(), range.GetStart().GetLine(), -1);
    const CVideoLocation end =
        m_document.GetVideoLocation(range.GetEnd().GetPage(), range.GetEnd().GetLine(), -1);
    const CVideoSource& source = m_document.GetVideoSource(start);
    // A clip holds its last line whole: it ends where the next line of its video begins. A clip
    // over two videos stops at the end of the video it starts in.
    std::optional<int> endPosition;
    if (end.m_nSourceIndex == start.m_nSourceIndex) {
        for (const CVideoLocation* next = &m_document.GetNextVideoLocation(end);
             !next->m_bEnd && next->m_nSourceIndex == start.m_nSourceIndex;
             next = &m_document.GetNextVideoLocation(*next)) {
            // Several lines can share one position; stopping at an equal one would cut off the
            // last line of the clip.
            if (next->m_nPosition > end.m_nPosition) {
                endPosition = next->m_nPosition;
                break;
            }
        }
    }
    // Its last line is the last of its video: the clip runs to the end of the video, whose length
    // the synchronisation gives when it reaches past that line; else the cut stops where the
    // video's data end.
    int lastLine = start.m_nPosition;
    for (const CVideoLocation& location : m_document.GetVideoLocations())
        if (!location.m_bEnd && location.m_nSourceIndex == start.m_nSourceIndex)
            lastLine = std::max(lastLine, location.m_nPosition);
    if (!endPosition)
        endPosition = source.m_nDuration > lastLine ? source.m_nDuration : std::numeric_limits<int>::max();
    // Cut from the clip's own source, looked for beside the player's current file.
    return CVideoClip(ClipSourceFile(m_videoPath, source.m_strSource), start.m_nPosition,
                      std::max(0, *endPosition - start.m_nPosition), suffix);
}

// Callers may pass any extension: "x.mpg" with a source "day1.wmv" becomes "x.wmv". A source
// without an extension leaves the target as it is. The overwrite questions use this result, so it
// has to match the name the cut writes.
std::string CMediaClipPane::ClipTargetPath(const std::string& target, const CVideoClipForUI& clip) {
    const CTranscriptRange& range = clip.GetRange();
    const CVideoLocation start =
        m_document.GetVideoLocation(range.GetStart().GetPage(), range.GetStart().GetLine(), -1);
    const std::string extension = ClipPathExtension(m_document.GetVideoSource(start).m_strSource);
    if (extension.empty()) return target;
    return ClipPathWithoutExtension(target) + extension;
}

bool CMediaClipPane::CreateClipFile(const std::string& target, const CVideoClipForUI& clip,
                                    std::string& made) {
    made.clear();
    // Opened as a check that the transcript is available; its text is not read here, and the
    // session stays open until the method returns.
    CMediaClipTranscript transcript(GetTranscriptPath());
    if (transcript.get() == nullptr) return false;
    const CTranscriptRange& shown = clip.GetDisplayedRange();
    char suffix[64];
    // Gives for example " 12_3-14_20" from the printed pages and lines. Four 32-bit numbers of up
    // to ten digits, four separators and the final zero need 45 bytes, so 64 are enough.
    std::snprintf(suffix, sizeof suffix, " %u_%u-%u_%u", shown.GetStart().GetPage(),
                  shown.GetStart().GetLine(), shown.GetEnd().GetPage(), shown.GetEnd().GetLine());
    const CVideoClip cut = ClipToCut(clip, suffix);
    const std::string base = ClipPathWithoutExtension(target);
    // Without the player's file, or without the clip's source beside it, there is nothing to
    // cut: say so rather than go on with a clip file that does not exist.
    if (cut.source.empty() || !plat::fs::exists(cut.source)) {
        mb::show(kCreateFailed + ClipTargetPath(target, clip), "", mb::MB_OK | mb::MB_ICONERROR);
        return false;
    }
    // A collection of one clip, which gets the target without its extension. An exception from the
    // job is not caught here but passes to SaveClipsAsVideo() or SaveAsPpt(), which report it.
    CVideoClipCollection collection(GetTranscriptName(), CutService());
    collection.Add(cut);
    std::vector<std::string> paths;
    collection.CreateClipFiles(base, paths);
    // A failed cut has shown its message; no file was made.
    if (paths.empty()) return false;
    made = paths.front();
    return true;
}

void CMediaClipPane::SaveClipsAsVideo(const std::string& path) {
    const std::string check = CheckPath();
    // Both checks come before any question about files, so an unsupported source ends the save
    // early.
    if (!CutService().EnsureWmvSupport(check)) return;
    if (!CutService().IsClipSourceSupported(check)) {
        mb::show(
            "The application is unable to save a clip from the source video because the format of the source "
            "video file is not currently supported.",
            "", mb::MB_OK);
        return;
    }
    // Copies, because message boxes and cutting dialogs run in between and pointers into m_clips
    // would not survive a change to the list.
    std::vector<CVideoClipForUI> clips;
    for (CVideoClipForUI* clip : GetSelectedClips()) clips.push_back(*clip);
    auto askOverwrite = [](const std::string& file, unsigned buttons) {
        return mb::show("The following file already exists\n" + file + "\nOverwrite the file?", "",
                        buttons | mb::MB_ICONQUESTION);
    };
    try {
        std::string made;
        // An empty selection takes this branch too and does nothing, so below it clips.front() is
        // the one clip there is.
        if (clips.size() != 1) {
            const std::string folder = path.substr(0, NameStart(path));
            const std::string title = FileTitle(path);
            const std::string extension = ClipPathExtension(path);
            for (const CVideoClipForUI& clip : clips) {
                const std::string clipPath = folder + MakeClipFileTitle(title, clip) + extension;
                // The question names the file the cut will write.
                const std::string file = ClipTargetPath(clipPath, clip);
                if (plat::fs::exists(file)) {
                    const int answer = askOverwrite(file, mb::MB_YESNOCANCEL);
                    // Cancel ends the whole save, No skips just this clip. Clips cut before stay
                    // on disk in both cases.
                    if (answer == mb::IDCANCEL) return;
                    if (answer == mb::IDNO) continue;
                }
                // A failure stops the remaining clips as well; its message has been shown by then.
                if (!CreateClipFile(clipPath, clip, made)) return;
            }
            return;
        }
        const std::string file = ClipTargetPath(path, clips.front());
        // With a single clip there is nothing to skip to, so the question offers just Yes and No.
        if (plat::fs::exists(file) && askOverwrite(file, mb::MB_YESNO) != mb::IDYES) return;
        if (!CreateClipFile(path, clips.front(), made)) return;
        if (mb::show("Would you like to view the new video clip?", "", mb::MB_YESNO | mb::MB_ICONQUESTION) ==
            mb::IDYES) {
            // A nonzero result is an error code. The clip has been saved by then, so the failure
            // is logged and not shown.
            if (const unsigned long error = plat::proc::openDocument(made))
                VXLogPPErrorF("Cannot open %s: %lu", made.c_str(), error);
        }
    } catch (CVXException* e) {
        ReportCutException(e);
    }
}

void CMediaClipPane::SaveAsPpt(const std::string& path) {
    if (!IsPowerPointInstalled()) {
        mb::show("This option is only available if Microsoft PowerPoint is installed on this machine.", "",
                 mb::MB_OK);
        return;
    }
    // Stays true when no file exists at the path; otherwise the dialog decides, and cancelling it
    // ends the save before any clip is cut.
    bool overwrite = true;
    if (plat::fs::exists(path)) {
        CPresentationExistsDlg dialog(path, this);
        if (dialog.doModal() != ui::IDOK) return;
        overwrite = dialog.IsOverwrite();
    }
    std::vector<CVideoClipForUI> clips;
    for (CVideoClipForUI* clip : GetSelectedClips()) clips.push_back(*clip);
    CPptVideoClipFile presentation;
    const std::string folder = path.substr(0, NameStart(path));
    const std::string title = FileTitle(path);
    try {
        for (const CVideoClipForUI& clip : clips) {
            // Announces the clip as selected before it is cut, with the same event that
            // OnClipClick() sends.
            CTzVideoClipSelectionEvent selection(clip.GetRange());
            selection.m_contentId = m_contentId;
            Fire(&selection);
            std::string text;
            {
                // The inner block closes this session before CreateClipFile() opens its own.
                CMediaClipTranscript transcript(GetTranscriptPath());
                if (transcript.get() != nullptr) {
                    const CTranscriptRange& range = clip.GetRange();
                    std::vector<std::string> lines;
                    // The format puts page and line before the text, as in "12:03  ". Without a
                    // transcript the slide text stays empty.
                    GetLineRangeText(*transcript.get(), range.GetStart().GetPage(),
                                     range.GetStart().GetLine(), range.GetEnd().GetPage(),
                                     range.GetEnd().GetLine(), lines, "%d:%02d  ");
                    for (const std::string& line : lines) text += line + "\r\n";
                }
            }
            std::string made;
            // The ".mpg" is provisional: the cut uses the extension of the clip's source, and
            // `made` brings back the real name for the slide. A failure returns before the
            // presentation is saved, but clip files made so far remain.
            if (!CreateClipFile(folder + MakeClipFileTitle(title, clip) + ".mpg", clip, made)) return;
            presentation.AddSlide(std::make_shared<CTzPPTVideoSlide>(clip.GetDescription(), text, made));
        }
    } catch (CVXException* e) {
        ReportCutException(e);
        return;
    }
    // Reached when every clip has its file, so the presentation holds a slide for each of them.
    SaveClipPresentation(presentation, path, overwrite);
}

void CMediaClipPane::OnSaveClips() {
    // The panel answers at once with the player's current file.
    CTzHistoricalVideoMessageEvent ask(CTzVideoEvent::kMediaChanged, m_contentId);
    // SetMediaName() fills m_videoPath, which CheckPath() and ClipToCut() read, so the request has
    // to go out before either is used.
    Fire(&ask);
    const std::vector<CVideoClipForUI*> clips = GetSelectedClips();
    if (clips.empty()) return;
    const std::string check = CheckPath();
    if (!CutService().EnsureWmvSupport(check)) return;
    if (!CutService().IsClipSourceSupported(check)) {
        mb::show("Video clips can only be saved from MPEG and WMV video files.", "", mb::MB_OK);
        return;
    }
    std::string extension = ClipPathExtension(check);
    // The extension comes with its dot, while the filter and the dialog take it without: ".wmv"
    // becomes "wmv" and the filter starts with "Video file (*.wmv)|*.wmv".
    if (!extension.empty()) extension.erase(0, 1);
    std::string filter = "Video file (*." + extension + ")|*." + extension;
    // Versions above 14 are offered .pptx, the others .ppt. The double bar ends the filter list.
    filter += GetPowerPointVersion() > 14 ? "|PowerPoint File (*.pptx)|*.pptx||"
                                          : "|PowerPoint File (*.ppt)|*.ppt||";
    // One clip suggests a name of its own; several take the transcript's title, made fit for a
    // file name, as their common stem.
    const std::string name =
        clips.size() == 1 ? MakeSingleClipFileName(*clips.front()) : MakeFileNameSafe(GetTranscriptName());
    // The main window owns the dialog if there is one, otherwise the pane does.
    ui::Window* owner = ui::mainWindow();
    CSaveClipFileDialog dialog(extension, name, filter, owner != nullptr ? owner : this);
    if (dialog.doModal() != ui::IDOK) return;
    const std::string chosen = dialog.pathName();
    // Lower case lets ".PPTX" count as a presentation. Any other extension, or none, leads to
    // video files, whose extension is then set from the source.
    const std::string chosenExtension = Lower(ClipPathExtension(chosen));
    if (chosenExtension == ".ppt" || chosenExtension == ".pptx")
        SaveAsPpt(chosen);
    else
        SaveClipsAsVideo(chosen);
}
