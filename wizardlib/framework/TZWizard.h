#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/sheet/WizardSheet.h"

namespace plat::ui {
class ControlAnchors;
}

class CTZWizardPage;

// Header flags of a wizard sheet (the system's values).
constexpr unsigned PSH_NOAPPLYNOW = 0x00000080;
constexpr unsigned PSH_HASHELP = 0x00000200;
constexpr unsigned PSH_WIZARDCONTEXTHELP = 0x00001000;
constexpr unsigned PSH_HEADER = 0x00080000;
constexpr unsigned PSH_USEHBMHEADER = 0x00100000;
constexpr unsigned PSH_WIZARD97 = 0x01000000;
constexpr unsigned PSH_WIZARD = 0x00000020;
constexpr unsigned PSH_WIZARD_LITE = 0x00400000;
// Page flags.
constexpr unsigned PSP_USETITLE = 0x00000008;
constexpr unsigned PSP_HASHELP = 0x00000020;
// Button bits of a page.
constexpr unsigned PSWIZB_BACK = plat::ui::kWizbBack;
constexpr unsigned PSWIZB_NEXT = plat::ui::kWizbNext;
constexpr unsigned PSWIZB_FINISH = plat::ui::kWizbFinish;
constexpr unsigned PSWIZB_DISABLEDFINISH = plat::ui::kWizbDisabledFinish;
constexpr int IDB_WIZARD_HEADER = 10797;

// The sheet of every wizard: the header picture, the button row Help, Back, Next (Finish over
// it), Cancel, context help on the caption, and pages removed and added while it runs.
class CTZWizardSheet : public plat::ui::WizardSheet {
public:
    CTZWizardSheet(plat::ui::Window* parent, bool contextHelp);
    ~CTZWizardSheet() override;

    // Removes every page, then adds those the list names.
    virtual void ReplacePages(std::list<std::string>* pages);
    // Adds the pages the list names; nothing here.
    virtual void AddPages(std::list<std::string>* pages);
    // Ends the sheet with IDCANCEL.
    virtual void CancelWizard();
    // The page to go to instead of the neighbour in sheet order when the page with this
    // page id is left (forward: Next); empty keeps the sheet order.
    virtual std::shared_ptr<CTZWizardPage> GetNextPage(unsigned pageId, bool forward);
    virtual bool NeedsPropPageDisplayed();

    // Removes the pages from the last down to the second (or the first, when asked), each
    // after its ResetLayout.
    void RemoveAllPages(bool includeFirst);
    std::vector<std::string>& GetErrorList() { return m_errors; }
    unsigned GetHeaderFlags() const { return m_headerFlags; }
    bool HasContextHelp() const { return m_contextHelp; }

    // Pages may finish the wizard before its last page.
    bool m_bFinishEarly = false;

protected:
    bool onInitDialog() override;

private:
    std::vector<std::string> m_errors;
    bool m_contextHelp;
    unsigned m_headerFlags;
};

// A page of a wizard: its own button word, entry and exit hooks for both directions, and the
// sheet's redirection of Back and Next.
class CTZWizardPage : public plat::ui::WizardPage {
public:
    CTZWizardPage(unsigned templateId, bool useTitle);
    ~CTZWizardPage() override;

    CTZWizardSheet* GetSheet() const;
    void EnableBack(bool enable);
    void EnableNext(bool enable);
    void EnableFinish(bool enable);
    // Replaces the whole button word and posts it to the sheet.
    void SetButtonFlags(unsigned flags);
    unsigned GetButtonFlags() const { return m_buttonFlags; }
    unsigned GetPageFlags() const { return m_pageFlags; }
    unsigned GetTemplateId() const { return m_templateId; }
    // The id the sheet knows the page by when it redirects Back and Next; the template id
    // unless the page sets another.
    int GetPageId() const { return m_pageId; }
    void SetPageId(int id) { m_pageId = id; }
    bool IsEnteredBackwards() const { return m_enteredBackwards; }
    void SetEnteredBackwards(bool backwards) { m_enteredBackwards = backwards; }

    // The framework's notifications.
    virtual bool OnSetActive();
    virtual bool OnKillActive();
    virtual int OnWizardBack();
    virtual int OnWizardNext();
    virtual bool OnWizardFinish();
    virtual void OnCancel();
    // Forgets the page's layout, so that it is laid out afresh when added again.
    virtual void ResetLayout();

    virtual int GetNextPageID() { return -1; }
    virtual int GetBackPageID() { return -1; }
    virtual bool OnNextEntry() { return true; }
    virtual bool CanLeaveForward() { return true; }
    virtual bool CanLeaveBackward() { return true; }
    virtual bool OnBackEntry() { return true; }
    virtual void SetupButtons() {}
    virtual void DoHelp() {}

protected:
    // The page's layout engine, made on first use.
    plat::ui::ControlAnchors& Anchors();

    bool onSetActive() override { return OnSetActive(); }
    bool onKillActive() override { return OnKillActive(); }
    int onWizardBack() override { return OnWizardBack(); }
    int onWizardNext() override { return OnWizardNext(); }
    bool onWizardFinish() override { return OnWizardFinish(); }
    void onReset() override { OnCancel(); }
    // The page this page's Back or Next led to refused to open: the sheet shows again what it
    // showed before, and the page's button word is the one shown again (what the page set on its
    // way out is gone with the move).
    void onMoveRefused(unsigned buttons) override { m_buttonFlags = buttons; }

private:
    int leave(bool forward);
    void post(int buttonId, bool setDefault);

    bool m_enteredBackwards = false;
    unsigned m_buttonFlags = 0;
    unsigned m_templateId;
    int m_pageId;
    unsigned m_pageFlags;
    std::unique_ptr<plat::ui::ControlAnchors> m_anchors;
};

// What an import wizard's sheet does when one of its pages finishes.
class IWizardFinishSteps {
public:
    virtual ~IWizardFinishSteps() = default;
    virtual void SetGroups() = 0;
    virtual void SetDVMLibData() = 0;
};

// A page of an import wizard: Finish first hands the chosen groups and the review product's
// data to the sheet's records.
class CWizardPage : public CTZWizardPage {
public:
    using CTZWizardPage::CTZWizardPage;
    bool OnWizardFinish() override;
};
