#pragma once
#include <string>
#include <utility>

#include "foundation/settings/KvoSettings.h"
#include "importlib/api/TxImportData.h"
#include "wizardlib/framework/TZWizard.h"

namespace plat::ui {
class ListView;
}

class CTXAuxData;

namespace impora {

class CTXImportWizard;

// Gives a transcript its witness's full name ("Last, First") from the witness's last and first
// names, taking them from the title ("Last, First, ...") when no last name is set; a last name
// "transcript" (any case) counts as none. The three names are kept to 127 characters.
void DeriveWitnessName(CTXAuxData& aux);

// The ids by which the import pages name each other.
struct CPageTypes {
    enum PageType : int {
        eOpenPage = 1,
        eLayoutPage = 2,
        eRepaginatePage = 3,
        eLengthPage2 = 4,
        ePropsPage = 5,
        eSavePage = 6,
        eAdvancedPage1 = 7,
        eAdvancedPage2 = 8,
        eLengthPage = 9,
        eThemePage = 10,
        eStructurePage = 12,
        eSummaryPage = 13,
        eSecurityPage = 14,
    };
};
// String resources of the wizard's buttons.
constexpr int IDS_NEXT = 9400;
constexpr int IDS_CANCEL = 9401;
constexpr int IDS_CLOSE = 9403;
constexpr int IDS_FINISH = 9404;
constexpr int IDS_AGAIN = 138;

// The header title and subtitle of a page built on this template.
std::pair<std::string, std::string> PageHeaderTexts(unsigned templateId, bool updateCompleted);
// The string resource formatted printf-style with the arguments; empty when there is none.
std::string LoadFormattedString(int id, ...);

// The base of every import page. The sheet drives it through the protocol below: activation
// runs OnNextEntry, or OnBackEntry when the page was entered with Back; Next and Back run the
// exit operations and move to the page their ids name (the sheet order when none). Pages keep
// no copy of the import state: they read and write the wizard's members.
class CTXWizPage : public CTZWizardPage, public CKvoSettings {
public:
    CTXWizPage(unsigned dialogId, bool update);
    ~CTXWizPage() override;

    const char* GetSectionKey() override { return "ImportWiz"; }
    CTXImportWizard* Wizard() const;
    bool IsUpdate() const { return m_bUpdate; }

    // The protocol.
    virtual int GetNextPageId() { return -1; }
    virtual int GetPrevPageId() { return -1; }
    // Runs the import of every input and reports to the host; always 1.
    bool OnNextEntry() override;
    virtual bool OnNextExit() { return true; }
    virtual bool OnBackExit() { return true; }
    bool OnBackEntry() override { return true; }
    virtual void UpdateWizardButtons();
    virtual void ShowHelp() {}
    virtual void ViewInput() {}
    virtual void ComplainAboutNoSig(bool& notify);
    // Ends the sheet with IDCANCEL.
    void OnCancel() override;
    // Empty here; a properties page derives its defaults again from it.
    virtual void ResetDerivedDefaults() {}

    // Checks the selection when the input page is left, fixes the options and reads or prepares
    // the first input; 1 to leave, 0 to stay.
    virtual int SetupFilelist();
    // The first record's type, kept in the record and the sheet.
    int DetectInputType();
    void CancelWizard();
    // The inputs in the path box: one path, or the quoted recognised names in lower case.
    void ShowInputList();
    bool CanImportTogether();
    virtual void SetDefaultsForType() {}
    // The import run's reading and saving of the inputs by input type; true when the user
    // cancelled the progress (the records not reached are marked so).
    virtual bool ImportInputs(int type);
    // Shows why the input named was refused: the reason a reader recorded, else that no
    // transcript could be read from it.
    void ExplainRefusal(const std::string& fileName);
    // False, with the refusal recorded, when a text input has more pages than a transcript holds.
    bool WithinPageLimit(const std::vector<CTxImportData>& records);
    // After a refusal on a page past the first: Enter presses Back (Cancel where Back is off),
    // not the Next that would start the refused work again.
    void DefaultToBackAfterRefusal();
    // The list the import run fills; the summary page's.
    virtual plat::ui::ListView* SummaryList() { return nullptr; }

    unsigned char m_bTextInput = 0;
    unsigned char m_bEnteredByBack = 0;
    unsigned char m_bNotifyNotSigned = 0;
    int m_bReplaceText = 0;
    int m_bImportExhibits = 0;
    int m_nExhibitLinks = 0;
    int m_bImportAnnotations = 0;
    int m_nAnnotations = 0;
    int m_bImportSummary = 0;
    int m_nSummary = 0;
    int m_bImportDesignations = 0;
    int m_nDesignations = 0;

protected:
    int GetNextPageID() final { return GetNextPageId(); }
    int GetBackPageID() final { return GetPrevPageId(); }
    bool CanLeaveForward() final { return OnNextExit(); }
    bool CanLeaveBackward() final { return OnBackExit(); }
    void SetupButtons() final { UpdateWizardButtons(); }
    void DoHelp() final { ShowHelp(); }

    bool m_bUpdate;

private:
    int PrepareTvxPackage(bool& notify);
    int PrepareBundle(bool& notify);
    void DefaultTitleFromFile();
    int RefuseSelection(const std::string& text);
    void ReportFailures();
    void FillSummaryList(int type);
};

// The base of the input pages: the log, structure and binary-mode settings, the path box and
// Browse.
class CTXOpenPage : public CTXWizPage {
public:
    static constexpr int kIdOptions = 1086, kIdNoSections = 1011, kIdBrowse = 1013, kIdPath = 1000,
                         kIdLogging = 1001;

    CTXOpenPage(int value, bool update);

    virtual std::string GetFilterString() { return {}; }
    virtual void Browse() {}
    virtual std::string GetPageName() { return "CTxOpenPage"; }

    // The file dialog's type last used (from 1).
    int m_nFilterIndex = 1;

protected:
    bool onInitDialog() override;

    int m_nValue;
    int m_nReserved = 0;
};

}  // namespace impora
