#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/Image.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"

namespace plat::ui {

// Storage for the objects embedded in a rich-edit control: a root holds named children, each
// holding the bytes of one object. It lives in memory, beside the control's text.
class ObjectStorage {
public:
    explicit ObjectStorage(std::string name) : m_name(std::move(name)) {}
    const std::string& name() const { return m_name; }
    // A new child; null when a child of that name exists already.
    std::shared_ptr<ObjectStorage> createChild(const std::string& name);
    std::shared_ptr<ObjectStorage> child(const std::string& name) const;
    std::size_t childCount() const { return m_children.size(); }
    std::string data;

private:
    std::string m_name;
    std::map<std::string, std::shared_ptr<ObjectStorage>> m_children;
};

// The state of a rich-edit control that decides its context menu.
struct RichEditSelection {
    bool empty = true;
    bool objectSelected = false;
    bool canPaste = false;
};

// Context-menu commands that a rich-edit control carries out itself.
constexpr int kRichEditCut = 510;
constexpr int kRichEditCopy = 511;
constexpr int kRichEditPaste = 512;

// What a rich-edit control asks of its owner for embedded objects.
class RichEditCallback {
public:
    virtual ~RichEditCallback() = default;
    // Storage for an object being inserted or pasted; null refuses the object.
    virtual std::shared_ptr<ObjectStorage> newStorage() = 0;
    // Fills the context menu for the selection; false when there is none to show.
    virtual bool contextMenu(const RichEditSelection& selection, Menu& menu) = 0;
};

// The embedded-object side of a rich-edit control. The control holds it; owners share it.
class RichEditOle {
public:
    virtual ~RichEditOle() = default;
    virtual int objectCount() const = 0;
    // Ends the editing of an object edited in place (none here; kept for the owners' order).
    virtual void deactivateInPlace() = 0;
};

// Stream formats (the system's SF_ values).
constexpr int kStreamText = 0x1;
constexpr int kStreamRtf = 0x2;

// The document an RTF reader fills; the window layer's own .cpp files know its inside.
struct RtfTarget;
// Reads RTF into a rich-edit document: the program's RTF reader registers itself here (the
// layer has none of its own). Answers false for RTF it cannot read.
using RtfReader = std::function<bool(std::string_view rtf, RtfTarget& target)>;
void setRtfReader(RtfReader reader);
// Whether a reader is registered: commands that show RTF are offered only then.
bool hasRtfReader();

// A rich-edit control (kind RichEdit). On any other control every call fails or does nothing.
class RichEdit : public Control {
public:
    using Control::Control;
    RichEdit(const Control& c) : Control(c) {}

    // Registers (or with null removes) the callback; false when this is no rich-edit control.
    bool setCallback(RichEditCallback* callback);
    // Null when this is no rich-edit control.
    std::shared_ptr<RichEditOle> oleInterface() const;

    // Embeds a picture at the caret, kept in storage from the callback; false when refused.
    bool insertImage(const gfx::Image& image);
    int objectCount() const;
    void setSel(int start, int end);  // character positions; -1 for the end
    RichEditSelection selection() const;
    void cut();
    void copy();
    void paste();
    // The context menu the control shows now; empty without a callback or when it declines.
    Menu contextMenu() const;
    // Carries out a context-menu command: cut, copy and paste here, any other id goes to the
    // control's window as a command.
    void runMenuCommand(int id);
    // Replaces the text with what the callback gives, chunk by chunk (it fills the buffer with
    // up to size bytes and answers how many it gave; 0 ends): plain text, or RTF read by the
    // registered reader. Answers the bytes taken in; 0 when the RTF could not be read.
    long streamIn(int format, const std::function<long(char* buffer, long size)>& read);
};

}  // namespace plat::ui
