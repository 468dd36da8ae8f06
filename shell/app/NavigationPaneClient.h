#pragma once

// What the navigation pane asks of the frame that holds it.
class INavigationPaneClient {
public:
    virtual ~INavigationPaneClient() = default;
    // Narrows the pane to the width, remembering the width it had.
    virtual void CollapsePane(int width) = 0;
    // Gives the pane back the remembered width (180 when none).
    virtual void RestorePane() = 0;
    // A panel became the active one; the frame tells every listener.
    virtual void OnPanelActivated(void* panel) = 0;
};
