#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "importlib/api/DesignationTypes.h"
#include "wizardlib/framework/TZWizard.h"

namespace plat::ui {
class ControlAnchors;
}

namespace impora {

class CDesignationsOpenPage;
class CTxItemReviewPage;

// The sheet's button that opens the import options.
constexpr int kIdImportOptions = 1352;

// The two-page wizard that brings designations or annotations from a comma-separated file into
// the host's case. The host reads the file and hands the rows back through the handler this
// sheet implements; the review page lists them, and Finish gives them to the host with the
// options chosen through the sheet's options button.
class CDesignationsWiz : public CTZWizardSheet, public IDesignationRecordHandler {
public:
    // The parent may be null. Sets the library's settings root.
    CDesignationsWiz(IImportDesignations* callbacks, plat::ui::Window* parent, bool annotations);
    ~CDesignationsWiz() override;

    // The file page (template 403 or 1470), then the review page.
    void AddPages(std::list<std::string>* unused) override;
    // Makes the options button left of the sheet's buttons, once the window exists.
    void CreateOptionsButton();
    void OnBtnClickedOptions();
    // The active page's help, or the help contents when no page is active.
    void OnHelpInfo();

    IImportDesignations* Callbacks() const { return m_pCallbacks; }
    std::string& GetFileName() { return m_strFileName; }
    void SetFile(const char* path) { m_strFileName = path != nullptr ? path : ""; }
    bool IsAnnotations() const { return m_bAnnotations; }
    SDesignationImportOptions& Options() { return m_Options; }
    CDesignationsOpenPage* OpenPage() const { return m_pOpenPage.get(); }
    CTxItemReviewPage* ReviewPage() const { return m_pReviewPage.get(); }
    // When the review page has a window: the options take the mode and the items, and the list
    // is redrawn to show what the import would give.
    void ApplyToReviewPage(int mode, const std::vector<SDesignationItem>& chosen);

    bool OnAddRecord(SDesignationRecord* record, int step) override;
    void InitProgress(int total) override;
    bool IsCancelled() override;

    std::string m_strFileName;
    IImportDesignations* m_pCallbacks;
    bool m_bAnnotations;
    std::shared_ptr<CDesignationsOpenPage> m_pOpenPage;
    std::shared_ptr<CTxItemReviewPage> m_pReviewPage;
    SDesignationImportOptions m_Options;

protected:
    bool onInitDialog() override;
    void onSysCommand(int command) override;
    bool onKeyDown(int virtualKey) override;

private:
    std::unique_ptr<plat::ui::ControlAnchors> m_anchors;
};

}  // namespace impora
