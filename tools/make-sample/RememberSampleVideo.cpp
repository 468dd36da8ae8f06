// remember-sample-video: lets the video player find the videos that lie beside a bundle package
// (the sample keeps its deposition video beside Sample.ptz) without asking: for each transcript
// of the package whose synchronisation names a video file that lies beside the package, the
// package's folder is remembered in the user's "VideoLocations.xml", as the player remembers the
// folder in which the user found a video. A transcript that already has a remembered folder keeps
// it, as in the player.
// Usage: remember-sample-video <package.ptz>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/core/VideoLocationDoc.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/Cp1252.h"
#include "printstyles/ThemeManager.h"
#include "video/document/HistoricalVideoDocument.h"

namespace {

namespace fs = std::filesystem;

std::string FileNameOf(const std::string& source) {
    const std::size_t at = source.find_last_of("\\/");
    return at == std::string::npos ? source : source.substr(at + 1);
}

int Remember(const std::string& package) {
    if (!fs::is_regular_file(package)) {
        std::fprintf(stderr, "remember-sample-video: %s is not a file\n", package.c_str());
        return 2;
    }
    CBundleManager& manager = *CBundleManager::GetInstance();
    if (!manager.LoadBundle(plat::fs::fromHost(package))) {
        std::fprintf(stderr, "remember-sample-video: %s does not open as a bundle package\n",
                     package.c_str());
        return 1;
    }
    const fs::path folder = fs::absolute(package).parent_path();
    const std::string appData = CBundleManager::GetDefaultApplicationDataFolder();
    // The folder the viewer keeps its application data in, made when the viewer never ran.
    std::error_code ignored;
    fs::create_directories(plat::text::cp1252ToUtf8(appData), ignored);
    CVideoLocationDoc locations(appData + CVideoLocationDoc::kFileName);
    int remembered = 0;
    for (const auto& [guid, record] : manager.GetCurrentBundle()->GetTranscriptMap()) {
        CHistoricalVideoDocument document;
        if (!document.Open(CContentId(CContentId::kindTranscript, guid))) continue;
        bool beside = !document.GetVideoSources().empty();
        for (const CVideoSource& source : document.GetVideoSources())
            beside = beside && fs::is_regular_file(folder / FileNameOf(source.m_strSource));
        if (!beside) continue;
        const std::string kept = locations.GetLocation(guid);
        locations.SetLocation(guid, plat::fs::fromHost(folder.string()));
        std::printf("%s: %s\n", record.m_strTitle.c_str(),
                    kept.empty() ? plat::fs::fromHost(folder.string()).c_str() : kept.c_str());
        ++remembered;
    }
    try {
        locations.Save();
    } catch (...) {
        std::fprintf(stderr, "remember-sample-video: cannot write %s%s\n", appData.c_str(),
                     CVideoLocationDoc::kFileName);
        return 1;
    }
    if (remembered == 0) std::printf("no video of %s lies beside it\n", package.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: remember-sample-video <package.ptz>\n");
        return argc == 2 ? 0 : 2;
    }
    const int result = Remember(argv[1]);
    CBundleManager::DestroyInstance();
    CThemeManager::DestroyThemeMgr(false);
    return result;
}
