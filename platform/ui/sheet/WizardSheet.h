#pragma once
#include <optional>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/ui/sheet/PropertySheet.h"

namespace plat::ui {

class WizardSheet;

// Ids and messages of a wizard (the system's values).
constexpr int kIdWizBack = 12323;
constexpr int kIdWizNext = 12324;
constexpr int kIdWizFinish = 12325;
constexpr int kIdHeaderLine = 12327;  // the line below the header
constexpr int kIdHelpButton = 9;
constexpr int kMsgSetWizButtons = 0x0400 + 112;  // lParam: the kWizb* word
constexpr int kMsgSetDefId = 0x0400 + 1;         // wParam: the new default button
constexpr unsigned kWizbBack = 1;
constexpr unsigned kWizbNext = 2;
constexpr unsigned kWizbFinish = 4;
constexpr unsigned kWizbDisabledFinish = 8;

// A page of a wizard: a property page with a header title and subtitle, asked before the
// wizard leaves it with Back or Next and before it ends with Finish.
class WizardPage : public PropertyPage {
public:
    explicit WizardPage(int templateId) : PropertyPage(templateId), m_templateId(templateId) {}
    explicit WizardPage(DialogTemplate dialogTemplate, int templateId = 0)
        : PropertyPage(std::move(dialogTemplate)), m_templateId(templateId) {}

    int templateId() const { return m_templateId; }
    void setHeaderTitle(const std::string& text) { m_headerTitle = text; }
    const std::string& headerTitle() const { return m_headerTitle; }
    void setHeaderSubTitle(const std::string& text) { m_headerSubTitle = text; }
    const std::string& headerSubTitle() const { return m_headerSubTitle; }
    WizardSheet* wizard() const;

protected:
    friend class WizardSheet;
    // Back or Next was pressed: -1 stays on the page, 0 goes to the neighbour in page order,
    // any other value is the template id of the page to go to.
    virtual int onWizardBack() { return 0; }
    virtual int onWizardNext() { return 0; }
    // Finish was pressed: false keeps the wizard open.
    virtual bool onWizardFinish() { return true; }
    // Back or Next on this page led to a page that refused to become active: the wizard stays
    // on this page with what it showed before the press put back, `buttons` being the button
    // word shown again. Nothing by default.
    virtual void onMoveRefused(unsigned buttons) { (void)buttons; }

private:
    int m_templateId;
    std::string m_headerTitle;
    std::string m_headerSubTitle;
};

// A property sheet in wizard mode: no tabs; a white header with the active page's title and
// subtitle and a picture, a line (kIdHeaderLine) below it, the page, and the buttons Back, Next
// and Finish (in Next's place, shown instead of it when the button word asks for Finish),
// Cancel and Help (id 9, hidden unless the sheet has help). Back and Next ask the active page
// and show the page it names; Finish asks it and ends the run with kIdWizFinish. The button
// word and the default button also arrive as the posted messages kMsgSetWizButtons and
// kMsgSetDefId, so that the last of several calls in one handler wins. A wizard without a
// caption of its own is titled by its active page (the page's title). Resizing keeps the
// buttons at their distance from the bottom-right corner and stretches the header and its line.
// When Back or Next leads to a page that refuses to become active, the wizard stays on its page
// showing what it showed before the press: the button word, the button Enter presses, its own
// controls as they were (a button the refusing page showed goes again) and the keys where they
// were; the page that stays hears onMoveRefused.
class WizardSheet : public PropertySheet {
public:
    WizardSheet(const std::string& caption, Window* parent);
    ~WizardSheet() override;

    // The header's picture, drawn at its right (set before or after the window is made).
    void setHeaderBitmap(std::optional<gfx::Image> picture);
    // Whether the Help button shows (set before the window is made).
    void setHasHelp(bool help) { m_hasHelp = help; }
    bool hasHelp() const { return m_hasHelp; }

    // Enables and shows the buttons as the word asks, at once.
    void setWizardButtons(unsigned flags);
    unsigned wizardButtons() const { return m_flags; }
    // Presses Back, Next, Finish, Cancel or Help as the user would (nothing when it is hidden
    // or disabled).
    void pressButton(int id);
    // The header's rectangle in client coordinates.
    gfx::Rect headerRect() const;

    bool onCmdMsg(CommandMessage& msg) override;

    struct Impl;

protected:
    bool onInitDialog() override;
    void onSize(int width, int height) override;
    void onPageShown(bool keysWereOnPage) override;
    void onPageRefused(PropertyPage* page) override;
    bool onDialogKey(bool escape) override;

private:
    // What the wizard shows around its page: the button word, the default button, its own
    // controls and the control that has the keys.
    struct Shown;
    Shown shown() const;
    // Shows again what `before` holds, after a page refused to become active while `stays`
    // stayed.
    void putBack(const Shown& before, WizardPage* stays);
    void go(bool forward);
    void finishWizard();
    void layoutWizard(int width, int height);
    // Gives the keys to the active page's first control that takes them, unless the page
    // already holds them.
    void focusActivePage();
    // Whether the keyboard focus lies on the active page.
    bool keysOnActivePage() const;
    WizardPage* activeWizardPage() const;

    std::unique_ptr<Impl> m_wizard;
    unsigned m_flags = 0;
    bool m_hasHelp = false;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    std::string m_pageCaption;  // the caption last taken from a page
    bool m_keysLeftWithPage = false;  // Back or Next was pressed with the keys on the page
    int m_refusedPages = 0;           // the pages that refused to become active, counted
};

}  // namespace plat::ui
