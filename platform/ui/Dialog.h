#pragma once
#include <memory>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Window.h"

namespace plat::ui {

class DataExchange;

// Answers of dialogs and message boxes (the system's values).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// A dialog built from a template: controls at their converted positions, each found by its id
// (object name "id<N>"). Buttons send their id as a command: IDOK runs onOK(), IDCANCEL (also
// Escape and the close box) onCancel(), unless the dialog's table handles them first.
class Dialog : public Window {
public:
    Dialog(DialogTemplate dialogTemplate, Window* parent);
    // The template with this resource id; a dialog without one fails to create.
    Dialog(int templateId, Window* parent);
    ~Dialog() override;

    // Runs the dialog modal: the parent is disabled while it runs, and the result of
    // endDialog() is returned (-1 when the dialog could not be created). With a modal driver
    // installed, the driver runs it instead of the user. A handler may delete the dialog while
    // it runs: the run then ends with the result given to endDialog(), else IDCANCEL.
    int doModal();
    // Creates the dialog modeless; shown at once when its template is visible.
    bool createModeless();
    // While it shows, a modeless dialog that keeps input takes the user's mouse and keys from the
    // program's other windows (its owner included) as a modal one does, while the code that made
    // it goes on running: a progress dialog over work done on the user-interface thread. Takes
    // effect the next time the dialog is shown.
    void setKeepsInput(bool keeps);
    void endDialog(int result);
    bool isEnded() const { return m_ended; }
    int result() const { return m_result; }

    // Runs the data exchange: controls to members with save=false, members to controls with
    // validation with save=true. A failed check has shown its message and focused the control.
    bool updateData(bool save = true);

    // Typed handles: dlg.item<ListControl>(1001).addString("x").
    template <typename T = Control>
    T item(int id) const {
        return T(control(id));
    }
    // The default push button: the one Enter presses when the focus is on no push button. One
    // per dialog; making another the default takes it from the one before. IDOK when none is.
    void setDefaultButton(int id);
    int defaultButton() const;

    std::string itemText(int id) const { return control(id).text(); }
    void setItemText(int id, const std::string& text) { control(id).setText(text); }

    // Dialog units of the template's font to pixels.
    gfx::Rect mapDialogRect(const gfx::Rect& dialogUnits) const;
    gfx::Size baseUnits() const { return m_baseUnits; }
    const DialogTemplate& dialogTemplate() const { return m_template; }

    bool onCmdMsg(CommandMessage& msg) override;

protected:
    // The controls exist; the default runs updateData(false). Returns whether the keys should
    // start where a dialog starts them (focusFirstField of the dialog itself); false when the
    // dialog gave the focus to a control of its own choice.
    virtual bool onInitDialog();
    virtual void onOK();      // updateData(true), then endDialog(IDOK)
    virtual void onCancel();  // endDialog(IDCANCEL)
    virtual void doDataExchange(DataExchange& dx);

    void onClose() override;
    bool onDialogKey(bool escape) override;
    // Whether the user may resize the dialog's window. A dialog laid out from its template keeps
    // its controls where the template placed them, so its window has a fixed size by default
    // (the desktop then offers no border or grip to drag); a dialog that lays itself out again
    // at every size says true, as does one given ControlAnchors. The program still sizes a fixed
    // dialog (moveWindow), which then stays fixed at its new size.
    virtual bool isResizable() const { return false; }
    // Gives the keys to the first control of `holder` (this dialog or one of its pages) that the
    // user fills in and that takes them now (push buttons and read-only fields are passed over;
    // an edit's text is selected, so that typing replaces it); without one, to the default
    // button, else to the first push button that takes them.
    void focusFirstField(const Window& holder);

private:
    bool build();
    void createControl(const ControlRow& row);
    // Just before the dialog's window first shows: a window that is not resizable gets its size
    // as its smallest and largest.
    void fixSizeUnlessResizable();

    DialogTemplate m_template;
    bool m_hasTemplate = true;
    gfx::Size m_baseUnits;
    int m_result = 0;
    bool m_ended = false;
    bool m_keepsInput = false;
    struct Loop;
    Loop* m_loop = nullptr;  // the modal run under way, kept on doModal's stack
};

}  // namespace plat::ui
