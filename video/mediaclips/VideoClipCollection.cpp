/*
 * Cuts a list of clips into files, one after the other. CreateClipFiles first makes the suffixes
 * unique, then CreateClipFile builds each target name and CutClip checks the format and runs the
 * job through the cut service. The service is held by reference and must outlive the collection.
 * The path helpers accept both '/' and '\' as separators.
 */
#include "video/mediaclips/VideoClipCollection.h"

#include <set>

#include "devkit/VXException.h"
#include "platform/msgbox/MessageBox.h"

namespace {

std::size_t NameStart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string ClipPathExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    // A dot before the name belongs to a folder, so "/a.b/clip" has no extension.
    if (dot == std::string::npos || dot < NameStart(path)) return {};
    return path.substr(dot);
}

std::string ClipPathWithoutExtension(const std::string& path) {
    return path.substr(0, path.size() - ClipPathExtension(path).size());
}

std::string ClipSourceFile(const std::string& playerFile, const std::string& sourcePath) {
    if (playerFile.empty() || sourcePath.empty()) return {};
    // For example "/media/x.wmv" and "C:\old\day1.mpg" give "/media/day1.mpg".
    return playerFile.substr(0, NameStart(playerFile)) + sourcePath.substr(NameStart(sourcePath));
}

void CVideoClipCollection::MakeSuffixesUnique() {
    std::set<std::string> taken;
    for (CVideoClip& clip : m_clips) {
        // Suffixes "A", "A", "A (2)" become "A", "A (2)", "A (2) (2)": the second clip takes the
        // name first, so the third must give way.
        if (taken.count(clip.suffix)) {
            for (int n = 2; n <= 65534; ++n) {
                std::string candidate = clip.suffix + " (" + std::to_string(n) + ")";
                if (!taken.count(candidate)) {
                    clip.suffix = std::move(candidate);
                    break;
                }
            }
        }
        taken.insert(clip.suffix);
    }
}

void CVideoClipCollection::CreateClipFiles(const std::string& base, std::vector<std::string>& made) {
    MakeSuffixesUnique();
    // Skipped clips count here, so one real clip beside a skipped one still gets its suffix.
    const bool several = m_clips.size() > 1;
    for (const CVideoClip& clip : m_clips) {
        if (clip.skip) continue;
        std::string target;
        // The target is set before cutting starts, so the failure message can name it. Files
        // already in `made` stay there.
        if (!CreateClipFile(clip, base, several, target)) {
            plat::msgbox::show("Failed to create video clip file to\n" + target, "",
                               plat::msgbox::MB_OK | plat::msgbox::MB_ICONERROR);
            return;
        }
        made.push_back(target);
    }
}

bool CVideoClipCollection::CreateClipFile(const CVideoClip& clip, const std::string& base, bool several,
                                          std::string& target) {
    target = base + (several ? clip.suffix : std::string()) + ClipPathExtension(clip.source);
    return CutClip(clip, target);
}

bool CVideoClipCollection::CutClip(const CVideoClip& clip, const std::string& target) {
    // Testing the target also covers the source, because CreateClipFile gives both the same
    // extension.
    if (!m_cutter.IsClipSourceSupported(target)) {
        plat::msgbox::show("Video clips can only be created from MPEG and WMV video files.", "",
                           plat::msgbox::MB_OK);
        return false;
    }
    if (!m_cutter.EnsureWmvSupport(target)) {
        plat::msgbox::show("Failed to install WMF support.", "", plat::msgbox::MB_OK);
        return false;
    }
    const int result = m_cutter.RunClipJob(clip.source, target, clip.start, clip.length);
    // The exception passes through CreateClipFiles, so a cancel shows no failure message and
    // `made` keeps the files finished before it.
    if (result == 2)
        ThrowVXExceptionFn(10, "The user cancelled the operation.", nullptr, "VideoClipCollection", __LINE__,
                           false);
    return result == 1;
}
