#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "importlib/api/DesignationTypes.h"
#include "wizardlib/framework/TZWizard.h"

class CGenericProgress;

namespace plat::ui {
class ListView;
}

namespace impora {

class CDesignationsWiz;

// The base of the designations wizard's pages: the template, its header texts, and the
// wizard's settings section.
class CDesignationsPage : public CTZWizardPage, public CKvoSettings {
public:
    explicit CDesignationsPage(unsigned templateId);
    ~CDesignationsPage() override;

    const char* GetSectionKey() override { return "ImportWiz"; }
    CDesignationsWiz* Wizard() const;
    unsigned TemplateId() const { return m_nTemplate; }

protected:
    unsigned m_nTemplate;
};

// The file page: a path box and Browse for ".csv" files; Next checks the path and hands it to
// the wizard.
class CDesignationsOpenPage : public CDesignationsPage {
public:
    static constexpr int kIdPath = 6915, kIdBrowse = 6914, kIdLogging = 1001;

    explicit CDesignationsOpenPage(unsigned templateId);

    void Browse();
    void DoHelp() override;
    void SetupButtons() override;
    bool CanLeaveForward() override;

    std::string m_strFile;
    std::string m_strFolder;

protected:
    bool onInitDialog() override;
};

// Which record field a review column shows.
enum class EReviewField { Name, StartPage, StartLine, StartPos, EndPage, EndLine, EndPos, Note, Items };

// One column of a review page: heading, the setting keeping its width, and its field.
struct SReviewColumn {
    const char* heading;
    const char* setting;
    EReviewField field;
};

// The review page: has the host read the file, lists the records it hands back, and on Finish
// gives them to the host with the options. The records belong to the page from the moment
// they are accepted until the page is entered again or destroyed.
class CTxItemReviewPage : public CDesignationsPage {
public:
    static constexpr int kIdFirstRow = 6912, kIdList = 6913, kIdCaution = 6920;

    explicit CTxItemReviewPage(unsigned templateId);
    ~CTxItemReviewPage() override;

    // The handler calls of the host, passed on by the wizard.
    void InitProgress(int total);
    bool OnAddRecord(SDesignationRecord* record, int step);
    bool IsCancelled() const;

    // Parse: has the host read the file; false keeps the wizard where it is.
    bool OnNextEntry() override;
    // Finish: hands the records to the host and ends the wizard.
    int OnWizardNext() override;
    int OnWizardBack() override;
    void DoHelp() override;
    void SetupButtons() override;
    // Writes the width of every column of the page's set.
    void SaveColumnWidths();

    // The text the list shows in a cell; empty where there is no record.
    std::string CellText(int row, int column) const;
    // The issues or type column of a record under the wizard's current options.
    std::string ItemsText(const SDesignationRecord& record) const;
    void RedrawList();
    // The list's rows: the records, less the heading row when the first row holds names.
    int ShownRows() const;

    virtual const std::vector<SReviewColumn>& Columns() const = 0;

    const std::vector<SDesignationRecord*>& Records() const { return m_Records; }
    const std::map<std::string, std::vector<SDesignationRecord*>>& Transcripts() const {
        return m_Transcripts;
    }
    plat::ui::ListView* List() const { return m_pList.get(); }
    CGenericProgress* Progress() const { return m_pProgress.get(); }
    int ColumnWidth(EReviewField field) const;

    int m_nNameWidth = 90;
    int m_nStartPageWidth = 64;
    int m_nStartLineWidth = 58;
    int m_nStartPosWidth = 56;
    int m_nEndPageWidth = 57;
    int m_nEndLineWidth = 52;
    int m_nEndPosWidth = 50;
    int m_nNoteWidth = 47;
    int m_nItemsWidth = 0;
    int m_bFirstRowHasNames = 1;
    int m_nRecords = 0;

protected:
    bool onInitDialog() override;
    bool onQueryCancel() override;
    int& WidthOf(EReviewField field);

private:
    void DeleteRecords();
    void LeaveReview();

    std::unique_ptr<plat::ui::ListView> m_pList;
    std::vector<SDesignationRecord*> m_Records;
    std::map<std::string, std::vector<SDesignationRecord*>> m_Transcripts;
    std::shared_ptr<CGenericProgress> m_pProgress;
};

class CAnnotationsReviewPage : public CTxItemReviewPage {
public:
    CAnnotationsReviewPage();
    const std::vector<SReviewColumn>& Columns() const override;

protected:
    bool onInitDialog() override;
};

class CDesignationsReviewPage : public CTxItemReviewPage {
public:
    CDesignationsReviewPage();
    const std::vector<SReviewColumn>& Columns() const override;
};

}  // namespace impora
