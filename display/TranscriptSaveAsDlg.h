#pragma once
#include <string>

#include "display/SaveTXAsSettings.h"
#include "platform/ui/dialogs/FileDialog.h"

constexpr int IDD_SAVE_TX_AS_PANEL = 1540;

// "Save As" for a transcript: the save dialog with eight file types and, below, the panel of
// layout options for a plain-text copy. The options show the chosen style ("Custom..." lets
// the user change them) and are enabled only for the text type; whatever the panel shows when
// the dialog closes (with Save or Cancel) becomes the process-wide record and is saved.
class CTranscriptSaveAsDlg : public plat::ui::FileDialog {
public:
    static constexpr const char* kFilter =
        "Scrivex File(*.ptx)|*.ptx|Text File (*.txt)|*.txt|Scrivex XML File(*.xml)|*.xml|Rich Text "
        "File(*.rtf)|*.rtf|Vivuri XML File(*.xml)|*.xml|Portable Transcript Format (*.ptf)|*.ptf|Summation "
        "SBF "
        "File (*.sbf)|*.sbf|Sanction MDB File (*.mdb)|*.mdb||";
    static constexpr int kFormatCount = 8;
    static constexpr int kAsciiFormat = 2;

    // format 1..8 as the type list's position.
    CTranscriptSaveAsDlg(int format, const std::string& fileName, plat::ui::Window* parent);

    int GetFormat() const { return m_nFormat; }
    const std::string& GetTitle() const { return m_strTitle; }

    // "ptx", "txt", ... and "Scrivex", "ASCII", ... for a format; empty outside 1..8.
    static std::string DefaultExtension(int format);
    static std::string FormatName(int format);

protected:
    bool onInitDialog() override;
    void onTypeChange(int index) override;
    void onClosing() override;

private:
    void RefreshPanel(bool ascii);
    void EnableStyleList(bool enable);
    void EnableDependent();

    int m_nFormat;
    std::string m_strFileName;
    std::string m_strTitle;
    CSaveTXAsSettings m_settings;
    std::string m_strDefaultFolder;
};
