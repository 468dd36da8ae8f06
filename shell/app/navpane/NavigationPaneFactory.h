#pragma once
#include <memory>

class INavigationPaneClient;
namespace plat::ui {
class Window;
}

// Creates the viewer's navigation pane (the Transcripts and Documents panels) as a child window
// of the frame, which attaches it to its docking pane; null when the pane cannot be created.
std::unique_ptr<plat::ui::Window> CreateViewerNavigationPane(plat::ui::Window* frame,
                                                             INavigationPaneClient* client);
