/*
 * Collects slide objects and turns them into a presentation when saved. SaveAs waits until the
 * target is free, creates or opens the deck, appends one template copy per object, lets the object
 * fill it and writes the package. SaveClipPresentation wraps this with the messages and the offer
 * to open the result. SaveAs empties the slide list whether it succeeds or fails, so another
 * attempt needs the slides added again.
 */
#include "video/mediaclips/PptVideoClipFile.h"

#include <cctype>

#include "devkit/VXLogger.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/proc/Process.h"

bool IsPowerPointInstalled() {
    return true;
}

bool CPptVideoClipFile::AddSlide(std::shared_ptr<CTzPPTSlide> slide) {
    m_slides.push_back(std::move(slide));
    return true;
}

bool CPptVideoClipFile::IsFileLocked(const std::string& path) {
    if (!plat::fs::exists(path)) return false;
    const std::size_t slash = path.find_last_of("/\\");
    // The folder keeps its trailing separator, so "/a/b.pptx" is checked against
    // "/a/.~lock.b.pptx#"; a bare name gives an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (plat::fs::exists(folder + ".~lock." + name + "#")) return true;
    plat::fs::File file;
    // Whatever makes this open fail counts as locked, not just another program holding the file,
    // since it asks for write access and no sharing.
    if (file.open(path, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                  plat::fs::Disposition::OpenExisting) != 0)
        return true;
    file.close();
    return false;
}

bool CPptVideoClipFile::SaveAs(const std::string& path, bool overwrite) {
    // Each answer other than Cancel tests the lock again.
    while (IsFileLocked(path)) {
        if (plat::msgbox::show("The file is open in PowerPoint. Please close PowerPoint and retry.", "",
                               plat::msgbox::MB_RETRYCANCEL | plat::msgbox::MB_ICONWARNING) ==
            plat::msgbox::IDCANCEL) {
            m_slides.clear();
            return false;
        }
    }
    std::unique_ptr<office::Presentation> deck;
    // With overwrite the old file is not read; its slides are gone once Save replaces it.
    if (!plat::fs::exists(path) || overwrite) {
        VXLogPPDebugF("Opening new presentation %s", path.c_str());
        deck = std::make_unique<office::Presentation>();
    } else {
        VXLogPPDebugF("Opening and appending to presentation %s", path.c_str());
        std::string error;
        deck = office::Presentation::Open(path, error);
        // The deck stays null, so nothing is saved and the existing file is left as it was.
        if (!deck) VXLogPPErrorF("Cannot append to %s: %s", path.c_str(), error.c_str());
    }
    bool result = false;
    if (deck) {
        deck->SetAuthor(m_author);
        const office::Slide templ = office::MakeClipTemplateSlide();
        // Each slide is filled before the next AddSlide, which may move the vector's elements and
        // invalidate the returned reference.
        for (const auto& slide : m_slides) slide->UpdateSlide(deck->AddSlide(templ));
        result = deck->Save(path);
        if (!result) VXLogPPErrorF("Cannot write the presentation %s", path.c_str());
    }
    m_slides.clear();
    VXLogPPDebugF("Leaving with %d", result ? 1 : 0);
    return result;
}

namespace {

// Whether the desktop has a program that would open the written presentation. It is Open XML
// whatever its name; a name ending in ".ppt" may be typed by its name or by its content.
bool DesktopOpensPresentation(const std::string& path) {
    const char* const openXml = "application/vnd.openxmlformats-officedocument.presentationml.presentation";
    if (plat::proc::hasDesktopApplication(openXml)) return true;
    // The dot may belong to a folder: "/a.b/c" yields ".b/c", which does not equal ".ppt" and so
    // does no harm.
    const std::size_t dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".ppt" && plat::proc::hasDesktopApplication("application/vnd.ms-powerpoint");
}

}  // namespace

bool SaveClipPresentation(CPptVideoClipFile& file, const std::string& path, bool overwrite) {
    // Cancel in the lock prompt also arrives here as false and shows the same message.
    if (!file.SaveAs(path, overwrite)) {
        plat::msgbox::show("Error creating Power Point slide for video clip", "", plat::msgbox::MB_OK);
        VXLogPPError("Unable to create Power Point slide for video clip");
        return false;
    }
    // Offered only when the desktop has a program for the file: without one the answer Yes
    // could do nothing.
    if (!DesktopOpensPresentation(path)) {
        VXLogPPDebugF("No desktop program opens %s; not offering to open it", path.c_str());
        return true;
    }
    if (plat::msgbox::show("Open new slide in PowerPoint?", "", plat::msgbox::MB_YESNO) ==
        plat::msgbox::IDYES) {
        // A nonzero result is an error code. It is only logged, because the file itself has been
        // saved.
        if (const unsigned long error = plat::proc::openDocument(path))
            VXLogPPErrorF("bRetValue : 0  GetLastError() : %lu", error);
    }
    return true;
}
