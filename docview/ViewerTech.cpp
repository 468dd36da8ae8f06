#include "docview/ViewerTech.h"

#include <atomic>
#include <mutex>

#include "devkit/VXLogger.h"
#include "platform/docview/Docview.h"

namespace {

std::atomic<int> g_startCount{0};
std::mutex g_startMutex;
bool g_started = false;

// The layer's log lines go to the program's log.
void logFromLayer(int level, const std::string& text) {
    CVXLogger* logger = CVXLogger::GetLogger();
    if (logger && logger->LoggingAtLevel(level)) logger->Log(level, text.c_str());
}

bool startLayer() {
    // The scratch folder lies in the process's temporary folder (the settings name no root).
    const plat::docview::Settings settings = plat::docview::settingsFromRegistry();
    plat::docview::setLogSink(logFromLayer);
    return plat::docview::init(settings);
}

}  // namespace

bool ViewerTechInit() {
    std::lock_guard<std::mutex> lock(g_startMutex);
    if (++g_startCount == 1) g_started = startLayer();
    if (!g_started) {
        --g_startCount;
        return false;
    }
    return true;
}

void ViewerTechDeInit() {
    std::lock_guard<std::mutex> lock(g_startMutex);
    const int count = --g_startCount;
    if (count <= 0) {
        if (count == 0 && g_started) {
            plat::docview::deinit();
            g_started = false;
        }
        g_startCount = 0;
    }
}

int ViewerTechStartCount() {
    return g_startCount;
}
