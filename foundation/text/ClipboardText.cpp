/*
 * Replaces the clipboard's content with one text in the order open, empty, set, close. A failure
 * at any step is logged, and once the clipboard has been opened each way out closes it, because a
 * clipboard left open blocks others.
 */
#include "foundation/text/ClipboardText.h"

#include <exception>
#include <string>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/clip/Clipboard.h"

namespace {

// Without a logger, or with the level switched off, it returns before any message is built.
void logFailure(int level, const char* what) {
    CVXLogger* logger = CVXLogger::GetLogger();
    if (!logger || !logger->LoggingAtLevel(level)) return;
    CLogWin32Error error;
    VXLogPP(level, KVO_LOG_LOCATION(std::string(what) + error.ToString()).c_str());
}

}  // namespace

bool CopyTextToClipboard(const void*, const char* text) {
    plat::clip::Provider& clipboard = plat::clip::provider();
    if (!clipboard.open()) {
        logFailure(3, "OpenClipboard() failed.");
        return false;
    }
    if (!clipboard.empty()) {
        logFailure(3, "EmptyClipboard() failed.");
        clipboard.close();
        return false;
    }
    bool result = false;
    try {
        // A null text is copied as an empty one.
        result = clipboard.setText(text ? text : "");
        if (!result) logFailure(3, "Failed to set clipboard data.");
    } catch (const std::exception& e) {
        CVXLogger* logger = CVXLogger::GetLogger();
        if (logger && logger->LoggingAtLevel(3))
            VXLogPPError(
                KVO_LOG_LOCATION("CSharedFile threw an exception. " + std::string(e.what()).substr(0, 512))
                    .c_str());
        result = false;
    }
    // A failed close is logged at level 2 but does not change the result, which tells whether the
    // text was set.
    if (!clipboard.close()) logFailure(2, "CloseClipboard() failed.");
    return result;
}
