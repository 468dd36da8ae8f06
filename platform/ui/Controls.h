#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/DialogTemplate.h"

namespace plat::ui {

// A handle to one control of a window. Handles are cheap to copy; a handle whose control is
// gone (or a kind-specific call on a control of another kind) does nothing and answers
// empty, as a message to the wrong window would.
class Control {
public:
    Control() = default;
    struct Ref;
    explicit Control(std::shared_ptr<Ref> ref) : m_ref(std::move(ref)) {}

    bool isValid() const;
    int id() const;
    ControlKind kind() const;
    bool startsGroup() const;  // the template row carried the group style
    std::string text() const;
    void setText(const std::string& text);
    // The characters of the text shown that the system's Windows-1252 text cannot hold, named as
    // plat::text::charactersOutsideCp1252 names them; empty when text() holds them all.
    std::string unkeptCharacters() const;
    void enable(bool enabled = true);
    bool isEnabled() const;
    // A disabled control that shows a value to read (a field of a read-only dialog) draws its
    // text in the normal colours, not in the faint ones of a control that is unavailable.
    void setReadableWhenDisabled();
    void show(bool visible = true);
    bool isVisible() const;  // shown by its own flag (the window may still be hidden)
    void setFocus();
    bool hasFocus() const;
    gfx::Rect rect() const;  // in the parent's client coordinates
    void move(const gfx::Rect& rect);
    void setFont(const gfx::FontSpec& font);
    gfx::FontSpec font() const;
    // Clicks a button as the user would (a check box toggles, then its command is sent).
    void click();
    // Types text into an edit control key by key, so that its input rules apply.
    void typeText(const std::string& text);

protected:
    std::shared_ptr<Ref> m_ref;
};

// Push buttons, check boxes and radio buttons.
class Button : public Control {
public:
    using Control::Control;
    Button(const Control& c) : Control(c) {}
    int checked() const;  // 0 clear, 1 checked
    void setCheck(int state);
};

class Edit : public Control {
public:
    using Control::Control;
    Edit(const Control& c) : Control(c) {}
    void setLimitText(int characters);
    void setReadOnly(bool readOnly);
    // Selects characters [start, end) as EM_SETSEL does: (0, -1) selects all, (-1, ...) none.
    void setSel(int start, int end);
    // The selection as [start, end); start == end is the caret without a selection.
    std::pair<int, int> getSel() const;
    // Typed characters (backspace as '\b') reach the edit only when the filter accepts them;
    // pasted text is not filtered. An empty filter takes every character again.
    void setCharFilter(std::function<bool(char)> accept);
};

// Combo boxes and list boxes share the list operations; indexes start at 0, -1 is "none".
class ListControl : public Control {
public:
    using Control::Control;
    ListControl(const Control& c) : Control(c) {}
    int addString(const std::string& text);
    int count() const;
    std::string itemText(int index) const;
    void resetContent();
    int curSel() const;
    void setCurSel(int index);
    int findStringExact(const std::string& text) const;
    void setItemData(int index, long long data);
    long long itemData(int index) const;
    bool deleteString(int index);
    // Rows of a list box that selects several (kListExtendedSel): how many are selected,
    // whether one is, and selecting or clearing one from code.
    int selCount() const;
    bool isSelected(int index) const;
    void setSel(int index, bool selected);
};

class UpDown : public Control {
public:
    using Control::Control;
    UpDown(const Control& c) : Control(c) {}
    void setRange(int lower, int upper);
    void setPos(int pos);
    int pos() const;
    void step(int delta);  // as one click on an arrow: +1 up, -1 down
};

class ProgressBar : public Control {
public:
    using Control::Control;
    ProgressBar(const Control& c) : Control(c) {}
    void setRange(int lower, int upper);
    void setPos(int pos);
    int pos() const;
    // Busy: no position, a block moving along the bar (the marquee style); off goes back to
    // the range 0..100.
    void setMarquee(bool on);
    bool isMarquee() const;
};

// Plays an animation resource frame by frame.
class Animation : public Control {
public:
    using Control::Control;
    Animation(const Control& c) : Control(c) {}
    bool open(int resourceId);  // false when there is no such animation
    // Plays frames from..to (to -1: the last) repeat times (-1: without end).
    bool play(int from, int to, int repeat);
    void stop();
    bool isPlaying() const;
    int currentFrame() const;
};

}  // namespace plat::ui
