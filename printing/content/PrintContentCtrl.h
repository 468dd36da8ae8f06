#pragma once

class CTxPS;

// Marks a print handler that stands on a content view of its own (the image view or the
// document view).
class IPrintContentCtrl {
public:
    virtual ~IPrintContentCtrl() = default;
};

// Whether the setup is the current full-size setup of the print theme: the transcript one, or
// for images and documents the theme's full-size document setup. Only then may a preview zoom
// the content.
bool IsCurrentFullSizeSetup(const CTxPS* setup);
