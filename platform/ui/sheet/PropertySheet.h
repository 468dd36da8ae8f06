#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace plat::ui {

class PropertySheet;

// Ids of the sheet's buttons and commands (the system's values).
constexpr int kIdApplyNow = 12321;       // the Apply button
constexpr int kIdHelp = 57670;           // the framework's help command
constexpr int kSysContextHelp = 0xF180;  // the system command of the caption's "?" button

// One page of a property sheet: a child dialog from a template (usually 285 x 264 dialog
// units), titled on its tab by the template's caption. Its window is made the first time the
// page is shown and lives until the sheet's window goes. Its controls' commands and notices
// reach the page's own table; the sheet sends it the commands no one before it handled.
class PropertyPage : public Dialog {
public:
    explicit PropertyPage(int templateId);
    explicit PropertyPage(DialogTemplate dialogTemplate);
    ~PropertyPage() override;

    PropertySheet* sheet() const { return m_sheet; }
    // The tab's title: the template's caption unless set.
    std::string title() const;
    void setTitle(const std::string& title);
    // Marks the page changed (enables the sheet's Apply button) or unchanged (Apply is disabled
    // once no page is changed).
    void setModified(bool changed = true);
    bool isModified() const { return m_modified; }

    // A page's commands are its own table's only (its OK and Cancel are the sheet's).
    bool onCmdMsg(CommandMessage& msg) override;

protected:
    friend class PropertySheet;
    // The page becomes the active one. The default exchanges the members into the controls,
    // except the first time (the page's initialisation did). False keeps the page from
    // becoming active.
    virtual bool onSetActive();
    // The page is left (another page, Apply or OK). The default runs the data exchange with
    // validation; false (a failed check) keeps the user on the page.
    virtual bool onKillActive();
    // Apply or OK was pressed; sent to every page whose window exists. withOK tells whether OK
    // started it. The default calls onOK() and answers true; false stops the apply and keeps
    // this page.
    virtual bool onApply(bool withOK);
    // Cancel was pressed; sent to every page whose window exists. The default calls onCancel().
    virtual void onReset();
    // Cancel was pressed on this page, the active one; false refuses to cancel.
    virtual bool onQueryCancel();
    // Nothing by default: a page never ends the sheet itself.
    void onOK() override;
    void onCancel() override;
    // Enter and Escape go on to the sheet.
    bool onDialogKey(bool escape) override;
    // The sheet sizes its pages to its page area.
    bool isResizable() const override { return true; }

private:
    PropertySheet* m_sheet = nullptr;
    std::string m_title;
    bool m_titleSet = false;
    bool m_modified = false;
    bool m_shownOnce = false;  // onSetActive has run since the page's window was made
};

// A property sheet: pages on tabs, the active page's window shown below them, and OK, Cancel
// and Apply below the pages. Pages are not owned; they are added before or after the sheet's
// window exists. Run modal with doModal() (IDOK or IDCANCEL) or modeless with create(); a
// modeless sheet keeps its three buttons, and OK or Cancel only hide it.
//
// The notifications, in the system's order:
//  - showing a page: kill-active to the page being left (a false answer stays there), then the
//    new page's window is made (its onInitDialog) and it hears set-active;
//  - Apply and OK: kill-active to the active page, then apply to every page whose window exists,
//    in page order (a false answer stops it there); Apply then sends set-active to the active
//    page again, disables Apply and marks every page unchanged; OK ends or hides the sheet;
//  - Cancel (also Escape and the close box): query-cancel to the active page (false refuses),
//    then reset to every page whose window exists, then the sheet ends or hides.
// Commands from the sheet's buttons are its own; other commands go to the sheet's table, then
// to the active page.
class PropertySheet : public Dialog {
public:
    PropertySheet(const std::string& caption, Window* parent, int startPage = 0);
    ~PropertySheet() override;

    void addPage(PropertyPage* page);
    void removePage(int index);
    void removePage(PropertyPage* page);
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    PropertyPage* page(int index) const;
    int pageIndex(const PropertyPage* page) const;  // -1 when not on this sheet

    // The active page and its index. Before the window exists this sets the start page; after,
    // it leaves the active page as the user would (its kill-active may refuse).
    bool setActivePage(int index);
    bool setActivePage(PropertyPage* page);
    int activeIndex() const;
    PropertyPage* activePage() const;

    // "Page Setup - %s" style captions set at any time.
    void setTitle(const std::string& title);

    // No Apply button (set before the window is made).
    void setNoApplyButton(bool none = true) { m_noApply = none; }
    bool hasApplyButton() const { return !m_noApply; }
    // The "?" button of the caption (set before the window is made). It reaches the sheet as
    // the system command kSysContextHelp, or, with helpToActivePage, as the command kIdHelp
    // sent along the active page's route.
    void setContextHelpButton(bool shown = true, bool helpToActivePage = false);
    bool hasContextHelpButton() const { return m_contextHelp; }

    // Makes the sheet's window modeless, owned by the parent given at construction.
    bool create();
    // Runs the sheet modal (IDOK or IDCANCEL); its pages' windows go with the sheet's window.
    int doModal();

    // A system command of the caption (the "?" button's kSysContextHelp); the default sends
    // kIdHelp to the active page when the sheet was set up so, else does nothing (the
    // system's context-help mode is not built).
    virtual void onSysCommand(int command);
    // As the caption sends it; tests and the driver use it.
    void sysCommand(int command);

    // The sheet's own notifications of a page's change (setModified).
    void pageChanged(PropertyPage* page, bool changed);
    bool isApplyEnabled() const;

    // The rectangle pages take, in the sheet's client coordinates.
    gfx::Rect pageRect() const;

    bool onCmdMsg(CommandMessage& msg) override;

    struct Impl;

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onCancel() override;
    void onSize(int width, int height) override;
    // The pages and buttons follow the sheet's size (at least the size the largest page needs).
    bool isResizable() const override { return true; }
    // A page has become the active one and is shown; keysWereOnPage tells whether the keyboard
    // focus was inside the page left. Nothing by default.
    virtual void onPageShown(bool keysWereOnPage) { (void)keysWereOnPage; }
    // A page asked to become the active one answered its set-active with false: the page that
    // was active stays. Nothing by default.
    virtual void onPageRefused(PropertyPage* page) { (void)page; }

private:
    friend class PropertyPage;
    friend struct SheetAccess;
    bool apply(bool withOK);
    bool showPage(int index);
    bool makePageWindow(PropertyPage* page);
    void layout();
    void updateApplyButton();
    void finish(int result);

    std::vector<PropertyPage*> m_pages;
    int m_active = 0;
    bool m_noApply = false;
    bool m_contextHelp = false;
    bool m_helpToActivePage = false;
    bool m_modeless = false;
    std::unique_ptr<Impl> m_sheet;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace plat::ui
