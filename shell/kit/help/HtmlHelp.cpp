/*
 * Shows the help file and opens documents and web addresses through the desktop. ShowHelpTopic
 * fetches the stored path and hands it to ShowHelpFile, which sends an HTML file to KvoHtml5Help
 * and any other straight to OpenWithDesktop, where KvoHtml5Help ends up too. Results travel back
 * as error codes, with 0 for success. An opener set through SetDesktopOpener takes the place of
 * the platform's own routines for all of these.
 */
#include "shell/kit/help/HtmlHelp.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "devkit/VXLogger.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/proc/Process.h"
#include "platform/text/CharClass.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"
#include "shell/kit/frame/HelpFile.h"

namespace {

// Returned by reference so that SetDesktopOpener can replace the one instance; while it is empty,
// OpenWithDesktop uses the platform's routines.
DesktopOpener& opener() {
    static DesktopOpener instance;
    return instance;
}

// The log lines carry the unit's name as their source.
void logError(const std::string& text, int line, const char* function) {
    VXLogPPError((text + "\tHtmlHelpWrapper " + std::to_string(line) + " " + function).c_str());
}

}  // namespace

void SetDesktopOpener(DesktopOpener replacement) {
    opener() = std::move(replacement);
}

unsigned long OpenWithDesktop(const std::string& pathOrUrl) {
    if (opener()) return opener()(pathOrUrl);
    // A web address goes to a browser that shows it in a window, never to a text-mode one that
    // would run unseen.
    if (plat::text::startsWithNoCase(pathOrUrl, "http://") ||
        plat::text::startsWithNoCase(pathOrUrl, "https://") ||
        plat::text::startsWithNoCase(pathOrUrl, "mailto:"))
        return plat::proc::openWebPage(pathOrUrl);
    return plat::proc::openDocument(pathOrUrl);
}

// Takes the code OpenWithDesktop returned; 0 means the page opened, and no box is shown.
void ReportDesktopOpenFailure(const std::string& address, unsigned long error) {
    if (error == 0) return;
    std::string text = "The page " + address + " could not be opened";
    if (error == 2)  // "not found": the desktop's opener (xdg-open) is not installed
        text += ": no program to open web pages was found (xdg-open is not installed).";
    else if (error == plat::proc::kNoWebBrowser)
        text += ": no web browser was found. Open the address in a web browser.";
    else
        text += " (error " + std::to_string(error) + ").";
    plat::ui::messageBox(text, {}, plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
}

void GetHelpFilePath(char* buffer, int size) {
    if (!buffer || size <= 0) return;
    const std::string& path = GetHelpFilePath();
    // One byte is kept back for the terminator, so a buffer of 260 holds at most 259 bytes of the
    // path.
    const std::size_t n = std::min(path.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
}

plat::ui::Window* GetHelpOwnerWindow() {
    return plat::ui::mainWindow();
}

// The contents command goes on with data 0; any other value is itself the context id of the topic.
void ShowHelpTopic(int command) {
    char path[260];
    GetHelpFilePath(path, sizeof path);
    if (command == kHelpContents)
        ShowHelpFile(path, kHelpContents, 0);
    else
        ShowHelpFile(path, kHelpContextId, command);
}

void ShowHelpFile(const std::string& path, int command, int data) {
    char message[1024];
    std::error_code error;
    // With an error code passed in, exists does not throw, and a path that cannot be looked up
    // counts as missing.
    if (path.empty() || !std::filesystem::exists(path, error)) {
        std::snprintf(message, sizeof message, "Failed to locate help file %s", path.c_str());
        plat::ui::messageBox(message, {}, plat::msgbox::MB_OK | plat::msgbox::MB_ICONERROR);
        return;
    }
    // This also matches .html.
    if (path.find(".htm") != std::string::npos) {
        KvoHtml5Help(path, data);
        return;
    }
    // There is no compiled-help viewer here: any other help file goes to the desktop's opener.
    if (OpenWithDesktop(path) != 0) {
        std::snprintf(message, sizeof message, "Failed to display help!\n%s\nCommand = %d, Data = %d",
                      path.c_str(), command, data);
        plat::ui::messageBox(message, {}, plat::msgbox::MB_OK | plat::msgbox::MB_ICONERROR);
    }
}

void KvoHtml5Help(const std::string& path, int contextId) {
    // An absolute path already brings the third slash of the address.
    const std::string url =
        "file:///" + path.substr(path.starts_with('/') ? 1 : 0) + "#cshid=" + std::to_string(contextId);
    const unsigned long result = OpenWithDesktop(url);
    if (result != 0)
        logError("Failed to launch the HTML Help with this URL " + url + "Error:" + std::to_string(result),
                 __LINE__, __PRETTY_FUNCTION__);
}
