#pragma once
#include <memory>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "platform/ui/Resources.h"
#include "platform/ui/frame/MenuBar.h"
#include "shell/app/BasePubMainFrm.h"
#include "shell/kit/frame/TabPage.h"

namespace apptest {

constexpr int kThrowingCommand = 40003;
constexpr int kBarCommand = 40002;
constexpr int kPaneCommand = 40001;

// A small menu 129 of the viewer's kind, with one command that throws.
inline void registerMenu() {
    plat::ui::Menu bar;
    plat::ui::Menu& file = bar.appendPopup("&File");
    file.append(32869, "Open\tCtrl+O");
    file.append(kThrowingCommand, "Broken");
    file.append(kBarCommand, "Bar's own");
    plat::ui::Menu& window = bar.appendPopup("Window");
    window.append(32771, "Close All");
    plat::ui::res::addMenu(129, bar);
}

// A menu bar with a handler of its own.
class BarWithCommand : public plat::ui::MenuBar {
public:
    int handled = 0;
    BarWithCommand() {
        onCommand(kBarCommand, [this] { ++handled; });
    }
};

// A frame of the kind the viewer derives, recording what reaches it.
class TestFrame : public CBasePubMainFrm {
public:
    int titleUpdates = 0;
    std::vector<std::string> opened;
    bool throwOnOpen = false;
    BarWithCommand* bar = nullptr;

    void UpdateFrameTitle() override { ++titleUpdates; }
    int GetMenuResourceId() const override { return 129; }
    void OpenFileFromCommandLine(const std::string& path) override {
        opened.push_back(path);
        if (throwOnOpen) ThrowVXExceptionFn(2, "The bundle is damaged.", "test", __FILE__, __LINE__, true);
    }
    using CBasePubMainFrm::SetNavigationPane;

protected:
    std::unique_ptr<plat::ui::MenuBar> CreateMenuBar() override {
        auto made = std::make_unique<BarWithCommand>();
        bar = made.get();
        return made;
    }
};

}  // namespace apptest
