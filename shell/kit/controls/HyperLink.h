#pragma once
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Window.h"

namespace plat::ui {
class Dialog;
}

// A label that behaves as a web link: link, visited and hover colours, underlined always,
// never or while the mouse is over it, the hand cursor, and a click that opens the address
// with the desktop's opener (a beep and a message when that fails).
class CHyperLink : public plat::ui::Window {
public:
    static constexpr int kHoverTimer = 100;
    static constexpr int kUnderlineNever = 0;
    static constexpr int kUnderlineAlways = 1;
    static constexpr int kUnderlineHover = -1;
    // Results as the shell gives them: above 32 is success.
    static constexpr int kOpened = 42;
    static constexpr int kUnknownFailure = 1;

    explicit CHyperLink(plat::ui::Window* parent);
    ~CHyperLink() override;

    // Takes the place of the dialog's label with the id, keeping its text.
    bool Attach(plat::ui::Dialog& dialog, int id);
    bool Create(const plat::gfx::Rect& rect, const std::string& text, int id);

    void SetLinkAddress(const std::string& url);
    const std::string& GetLinkAddress() const { return m_strURL; }
    void SetUnderline(int mode);
    int GetUnderline() const { return m_nUnderline; }
    void SetVisited(bool visited = true);
    bool IsVisited() const { return m_bVisited; }
    void SetAutoSize(bool autoSize = true) { m_bAdjustToFit = autoSize; }
    bool IsHovering() const { return m_bOverControl; }
    plat::gfx::Color CurrentColor() const;

    // Opens the text with the desktop's opener; the result as the shell's (above 32: opened).
    // The opener's failures map to the nearest result: not found 2, no association 31, any
    // other kUnknownFailure (its code kept in LastOpenError()).
    int GotoURL(const std::string& url, int showCommand);
    unsigned long LastOpenError() const { return m_lastOpenError; }
    // "Unable to open hyperlink:\n\n" with the text of the result.
    static std::string ErrorMessage(int result, unsigned long openError = 0);

    plat::gfx::Color m_crLinkColour = plat::gfx::rgb(0, 0, 238);
    plat::gfx::Color m_crVisitedColour = plat::gfx::rgb(85, 26, 139);
    plat::gfx::Color m_crHoverColour = plat::gfx::rgb(255, 0, 0);

protected:
    void onPaint(plat::gfx::DC& dc) override;
    void onMouseMove(plat::gfx::Point point, unsigned keys) override;
    void onMouseUp(plat::ui::MouseButton button, plat::gfx::Point point, unsigned keys) override;
    void onTimer(int id) override;
    plat::ui::Cursor cursorAt(plat::gfx::Point point) override;

private:
    // The window text and address taken from each other, fonts, size and showing: the
    // common end of Attach and Create.
    void ShowLink(const std::string& text);
    void PrepareFonts();
    void PositionWindow();
    bool UnderlineShown() const;

    bool m_bOverControl = false;
    bool m_bVisited = false;
    int m_nUnderline = kUnderlineHover;
    bool m_bAdjustToFit = true;
    std::string m_strURL;
    plat::gfx::FontSpec m_normalFont;
    plat::gfx::FontSpec m_underlineFont;
    unsigned long m_lastOpenError = 0;
};
