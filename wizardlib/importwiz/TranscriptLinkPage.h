#pragma once
#include <memory>
#include <string>
#include <vector>

#include "wizardlib/framework/TZWizard.h"

class CCheckboxSelectionListCtrlEx;

// The last page of the publisher's document wizard: the case's transcripts with check boxes;
// Finish links every imported record to each checked transcript.
class CTranscriptLinkPage : public CWizardPage {
public:
    static constexpr unsigned kTemplateId = 10801;
    static constexpr int kListId = 4062;

    CTranscriptLinkPage();
    ~CTranscriptLinkPage() override;

    // The names shown and the id of each, at the same index.
    void SetTranscriptNames(std::vector<std::string> names) { m_names = std::move(names); }
    void SetTranscriptIds(std::vector<std::string> ids) { m_ids = std::move(ids); }
    const std::vector<std::string>& GetTranscriptNames() const { return m_names; }
    const std::vector<std::string>& GetTranscriptIds() const { return m_ids; }
    // The list control, once the page's window exists.
    CCheckboxSelectionListCtrlEx* GetList() const { return m_list.get(); }

    bool OnSetActive() override;
    int OnWizardBack() override;
    bool OnWizardFinish() override;
    void DoHelp() override;

protected:
    bool onInitDialog() override;

private:
    std::unique_ptr<CCheckboxSelectionListCtrlEx> m_list;
    std::vector<std::string> m_names;
    std::vector<std::string> m_ids;
    std::vector<bool> m_checked;
};
