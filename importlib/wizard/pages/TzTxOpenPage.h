#pragma once
#include <list>
#include <string>
#include <vector>

#include "importlib/wizard/TXWizPage.h"
#include "platform/ui/dialogs/FileDialog.h"

namespace impora {

// The transcript file filter of the input page; its first nine entries are the input types 0-8.
inline constexpr const char* kTzTxOpenFilter =
    "Tessaly Evidence Format (*.tvx)|*.tvx|Scrivex Files (*.exe;*.ptx)|*.exe;*.ptx|Zevudezir Bundle "
    "(Bundle.xml)|Bundle.xml|PTZ Files (*.ptz)|*.ptz|Portable Transcript Format (*.ptf)|*.ptf|ASCII "
    "Transcripts "
    "(*.txt;*.asc;*.pr?;*.v*)|*.txt;*.asc;*.pr?;*.v*|XML Transcripts (*.xml)|*.xml|Summation "
    "(*.trn)|*.trn|Timaro "
    "(*.pts)|*.pts|All Files (*.*)|*.*||";

// An open dialog whose file list switches between single and multiple selection while the
// user moves through it: at each change of the typed name or of the type, AllowMultiSelect
// decides.
class CSpecialSelectFileDlg : public plat::ui::FileDialog {
public:
    using plat::ui::FileDialog::FileDialog;
    virtual bool AllowMultiSelect() { return true; }

protected:
    void onFileNameChange() override;
    void onTypeChange(int index) override;
    bool onFileNameOK() override;
};

// The input page's dialog: several files only of the types that can be imported together,
// and never in an update.
class CTxImportFileDlg : public CSpecialSelectFileDlg {
public:
    using CSpecialSelectFileDlg::CSpecialSelectFileDlg;
    bool AllowMultiSelect() override;

    unsigned char m_bUpdateMode = 0;
};

// The input page of the main wizard: the inputs the host gave, browsing for several files,
// the update choices by input type, and the page that follows.
class CTzTxOpenPage : public CTXOpenPage {
public:
    CTzTxOpenPage(int value, bool update, const std::list<std::string>* initial);

    bool OnWizardFinish() override;
    int GetNextPageId() override;
    int GetPrevPageId() override { return CPageTypes::eOpenPage; }
    bool OnNextEntry() override;
    bool OnNextExit() override;
    bool OnBackEntry() override;
    void ShowHelp() override;
    void ViewInput() override;
    std::string GetFilterString() override { return kTzTxOpenFilter; }
    void Browse() override;
    virtual std::string GetInitialFolder();
    virtual void UpdateControls();
    void SetDefaultsForType() override;

    std::list<std::string> m_initialFiles;

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;
    // The page Next led to refused the inputs: they are let go as after a refusal of this page.
    void onMoveRefused(unsigned buttons) override;

private:
    void AddInput(const std::string& path);
    void AddInitialInputs();
    // After a refusal: the inputs are let go and the field takes the refused one back, enabled.
    void LetChooseAgain(const std::vector<std::string>& refused);
    // The type of the path box, or the filter's when none is recognised.
    int TypeForControls();
};

}  // namespace impora
