#pragma once
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/dialogs/FileDialog.h"

// The clip pane's Save As dialog: a save dialog whose type list offers the source's video type
// and presentations. Picking another type makes its extension the default one and puts it on
// the name typed so far ("clip.mpg" becomes "clip.pptx").
class CSaveClipFileDialog : public plat::ui::FileDialog {
public:
    // Explorer style, read-only box hidden, hook.
    static constexpr unsigned kFlags = 0x80024;

    CSaveClipFileDialog(const std::string& defaultExt, const std::string& fileName, const std::string& filter,
                        plat::ui::Window* parent);

protected:
    void onTypeChange(int index) override;

private:
    std::string m_filter;
};

// "Existing Power Point File": append the new slides to the presentation, or overwrite it.
class CPresentationExistsDlg : public plat::ui::Dialog {
public:
    static constexpr int IDD = 155;
    static constexpr int IDC_FILE_TEXT = 1007;
    static constexpr int IDC_APPEND = 1008;
    static constexpr int IDC_OVERWRITE = 1009;

    CPresentationExistsDlg(const std::string& path, plat::ui::Window* parent);
    static plat::ui::DialogTemplate Template();

    // After OK: the user chose to overwrite the file.
    bool IsOverwrite() const { return m_choice == 1; }

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    std::string m_path;
    int m_choice = 0;
};
