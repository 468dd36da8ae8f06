#pragma once
#include <string>

#include "platform/ui/Dialog.h"

// "About": the program's name and version, its notice, the maker's contact lines and the
// third-party libraries this build links, with their licences.
class CViewerAboutBoxDlg : public plat::ui::Dialog {
public:
    static constexpr int IDD = 8203;
    static constexpr int kVersion = 6706;
    static constexpr int kNotice = 6913;
    static constexpr int kAcknowledgements = 7034;

    explicit CViewerAboutBoxDlg(plat::ui::Window* parent);

    // One line per library, CR LF between them.
    static std::string AcknowledgementText();

protected:
    bool onInitDialog() override;
    void onPaint(plat::gfx::DC& dc) override;
};
