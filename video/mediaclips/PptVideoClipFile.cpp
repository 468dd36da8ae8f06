#include "video/mediaclips/PptVideoClipFile.h"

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
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (plat::fs::exists(folder + ".~lock." + name + "#")) return true;
    plat::fs::File file;
    if (file.open(path, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                  plat::fs::Disposition::OpenExisting) != 0)
        return true;
    file.close();
    return false;
}

bool CPptVideoClipFile::SaveAs(const std::string& path, bool overwrite) {
    while (IsFileLocked(path)) {
        if (plat::msgbox::show("The file is open in PowerPoint. Please close PowerPoint and retry.", "",
                               plat::msgbox::MB_RETRYCANCEL | plat::msgbox::MB_ICONWARNING) ==
            plat::msgbox::IDCANCEL) {
            m_slides.clear();
            return false;
        }
    }
    std::unique_ptr<office::Presentation> deck;
    if (!plat::fs::exists(path) || overwrite) {
        VXLogPPDebugF("Opening new presentation %s", path.c_str());
        deck = std::make_unique<office::Presentation>();
    } else {
        VXLogPPDebugF("Opening and appending to presentation %s", path.c_str());
        std::string error;
        deck = office::Presentation::Open(path, error);
        if (!deck) VXLogPPErrorF("Cannot append to %s: %s", path.c_str(), error.c_str());
    }
    bool result = false;
    if (deck) {
        deck->SetAuthor(m_author);
        const office::Slide templ = office::MakeClipTemplateSlide();
        for (const auto& slide : m_slides) slide->UpdateSlide(deck->AddSlide(templ));
        result = deck->Save(path);
        if (!result) VXLogPPErrorF("Cannot write the presentation %s", path.c_str());
    }
    m_slides.clear();
    VXLogPPDebugF("Leaving with %d", result ? 1 : 0);
    return result;
}

bool SaveClipPresentation(CPptVideoClipFile& file, const std::string& path, bool overwrite) {
    if (!file.SaveAs(path, overwrite)) {
        plat::msgbox::show("Error creating Power Point slide for video clip", "", plat::msgbox::MB_OK);
        VXLogPPError("Unable to create Power Point slide for video clip");
        return false;
    }
    if (plat::msgbox::show("Open new slide in PowerPoint?", "", plat::msgbox::MB_YESNO) ==
        plat::msgbox::IDYES) {
        if (const unsigned long error = plat::proc::openDocument(path))
            VXLogPPErrorF("bRetValue : 0  GetLastError() : %lu", error);
    }
    return true;
}
