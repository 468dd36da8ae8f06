#pragma once
#include <gtest/gtest.h>

#include <string>

#include "foundation/settings/KvoSettings.h"
#include "platform/ui/Application.h"
#include "shell/app/FolviaApp.h"
#include "shell/app/ViewerMainFrame.h"

namespace apptest {

// The viewer started as the program starts, with a file on its command line; it exits cleanly
// when the test is done with it. A test driver made before it takes the dialogs it shows.
class StartedViewer {
public:
    explicit StartedViewer(const std::string& file) {
        app.SetCommandLine({file});
        if (app.InitInstance()) frame = dynamic_cast<CViewerMainFrame*>(app.GetMainFrame());
        plat::ui::processEvents();
    }
    ~StartedViewer() {
        if (frame != nullptr) {
            EXPECT_EQ(app.ExitInstance(), 0);
        }
        SetKvoSettingsKey("");
    }
    StartedViewer(const StartedViewer&) = delete;
    StartedViewer& operator=(const StartedViewer&) = delete;

    CFolviaApp app;
    CViewerMainFrame* frame = nullptr;  // null when the start failed
};

}  // namespace apptest
