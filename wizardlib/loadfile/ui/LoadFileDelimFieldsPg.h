#pragma once
#include <string>

#include "wizardlib/framework/TZWizard.h"
#include "wizardlib/loadfile/LoadFileMgr.h"
#include "wizardlib/loadfile/LoadFileParser.h"
#include "wizardlib/loadfile/ui/LoadFileRows.h"

namespace plat::ui {
class ListView;
}

class CWizardSheet;

// The load-file page on which the user picks the load file's type and corrects its field
// delimiter, text qualifier and row delimiter while a preview shows the file split with them.
// It edits the current settings of the sheet's load-file manager, which the field-mapping page
// then uses, and can store the delimiters as a new type.
class CLoadFileDelimFieldsPg : public CWizardPage {
public:
    enum ControlId {
        kFileType = 4043,
        kFieldDelim = 4044,
        kTextQual = 4045,
        kPreview = 4047,
        kRowDelim = 4048,
        kRowAsterisk = 4055,
        kFieldAsterisk = 4058,
        kQualAsterisk = 4059,
        kRowDelimLabel = 4060,
        kSaveType = 4068
    };
    static constexpr int kHelpTopic = 3007;
    static constexpr int kTipWidth = 600;
    static const char* const kInvalidInputMessage;

    CLoadFileDelimFieldsPg();
    ~CLoadFileDelimFieldsPg() override;

    // Splits the load file with the delimiters the three boxes show and lists every row; does
    // nothing (the asterisks tell why) while one of them is not valid.
    void Preview();
    // Shows the asterisk beside each box whose text is not a valid delimiter; true when all
    // three are valid.
    bool CheckDelimiters();

    bool OnSetActive() override;
    bool OnKillActive() override;
    int OnWizardNext() override;
    void DoHelp() override;

    virtual void OnFileTypeChange();
    // A delimiter box's entry picked (selection), or its text typed (edit update).
    virtual void OnDelimiterSelChange(int boxId);
    virtual void OnDelimiterEditUpdate(int boxId);
    virtual void OnSaveFileType();

    plat::ui::ListView* GetPreviewList() const { return m_list; }
    const CLoadFileRows& GetRows() const { return m_rows; }

protected:
    bool onInitDialog() override;
    CWizardSheet* Sheet() const;

private:
    CLoadFileMgr* Manager() const;
    void FillDelimiterBox(int boxId, const CLoadFileMgr::MarkerMap& choices, const std::string& start);
    // The current settings' delimiter of that box, set from the box's text.
    void SetDelimiterFromBox(int boxId);
    CLoadFileMarker* MarkerOf(int boxId) const;
    void SizeColumns();

    CLoadFileParser m_parser;
    CLoadFileRows m_rows;
    plat::ui::ListView* m_list = nullptr;
};
