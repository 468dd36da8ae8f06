#pragma once
#include <memory>
#include <string>

#include "display/wordindex/WIRenderer.h"
#include "platform/ui/Window.h"
#include "shell/kit/KvoMouseWheel.h"

class CWIOptions;
class CWordList;

// Something a host can ask to bring its display up to date.
class CUpdatableUI {
public:
    virtual ~CUpdatableUI() = default;
    virtual int Update(bool force) = 0;
};

// The scrolling window of a word index: letter headings and words with their references, of
// varying heights, scrolled by entries and pixels. It owns the keys, the mouse presses on
// references, the word-index options and the search for a word; what a click on a reference
// does is the derived control's.
class CWordIndexUI : public plat::ui::Window,
                     public CWIScreenRenderer,
                     public CUpdatableUI,
                     public CKvoMouseWheel {
public:
    static constexpr int kLineStep = 16;

    CWordIndexUI();
    ~CWordIndexUI() override;

    // Takes both objects, loads the options and creates the pane (the rectangle's left and
    // top as position, its right and bottom as size). 1, or 0 when the window cannot be made
    // (the objects stay owned then).
    int Create(plat::ui::Window* parent, const plat::gfx::Rect& rect, std::unique_ptr<CWIOptions> options,
               std::shared_ptr<CWordList> list);
    void DestroyWindow();
    virtual int Show(bool show);

    // Moves the list to the first word equal to or after the text; for a word the index does not
    // hold, may tell the user why (the options' "DisplayExcludeMsg"). Always 1.
    virtual int FindWord(const char* text);
    virtual void OnChar(char ch) { (void)ch; }
    // A press on a reference ended inside it.
    virtual void OnReferenceClicked(bool rightButton, int x, int y) = 0;
    virtual void OnButtonUp(int x, int y, bool rightButton);
    // Whether a reference lies under the client point (its selection left alone).
    bool IsReferenceAt(plat::gfx::Point point);

    int Update(bool force) override;
    virtual void OnVScroll(int code, int pos);

    // The height of entry `index` as the pane lays it out; 0 past the end.
    int GetEntryHeight(int index);
    void ScrollBy(int dy);

    int GetFirstVisible() const { return m_nFirstVisible; }
    int GetPixelOffset() const { return m_nPixelOffset; }
    CWIOptions* GetOptions() const { return m_pOptions.get(); }
    bool IsTracking() const { return m_bTracking != 0; }
    bool IsPressedInside() const { return m_bPressedInside != 0; }

protected:
    int EntryCount() const;
    // Shows entry `index` at the top (pixel offset 0) with the scroll bar following.
    void ShowEntryAtTop(int index);
    // Walks the visible entries from the first, hit-testing the point; true on a hit.
    bool HitTestVisible(plat::gfx::Point point, bool select);
    void RepaintPressed();

    void onPaint(plat::gfx::DC& dc) override;
    bool onKeyDown(int virtualKey) override;
    bool onChar(int character) override;
    void onVScroll(int code, int pos) override;
    void onMouseMove(plat::gfx::Point point, unsigned keys) override;
    void onMouseDown(plat::ui::MouseButton button, plat::gfx::Point point, unsigned keys) override;
    void onMouseUp(plat::ui::MouseButton button, plat::gfx::Point point, unsigned keys) override;
    bool onMouseWheel(int delta, plat::gfx::Point screen, unsigned keys) override;
    plat::ui::Cursor cursorAt(plat::gfx::Point point) override;
    // The capture taken away ends a press without activating anything.
    void onCaptureLost() override;
    void ScrollStep(long first, int reserved, int backward, int unused) override;

    plat::ui::Window* m_pParent = nullptr;
    std::shared_ptr<CWIOptions> m_pOptions;
    char m_szTypeAhead[256] = {};
    int m_nTypeAhead = 0;
    int m_bPressedInside = 0;
    int m_bTracking = 0;
    int m_nFirstVisible = 0;
    int m_nPixelOffset = 0;
};
