#pragma once
#include <memory>
#include <string>

#include "display/wordindex/WordIndexInterfaces.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Window.h"

class CHistoryComboBoxEx;

// The search box above a word index: an editable combo box with a history per content item.
// Every character typed and every entry picked moves the list to the box's text; the word of an
// activated reference is written into it.
class CWISearchComboBox : public plat::ui::Window, public IWordSelectionNotifier {
public:
    static constexpr int kComboId = 25055;
    // Asks the box to move the list to its current text.
    static constexpr int kGoToWordMessage = 0x53F;

    explicit CWISearchComboBox(std::string contentIdText);
    ~CWISearchComboBox() override;

    bool Create(plat::ui::Window* parent, const plat::gfx::Rect& rect, IWordDriverMessageInterface* driver);
    void SetSelectedWord(const std::string& word) override;

    CHistoryComboBoxEx* GetHistoryCombo() const { return m_pCombo.get(); }
    std::string GetHistoryName() const;

protected:
    void onSize(int width, int height) override;
    void onDestroy() override;

private:
    std::unique_ptr<CHistoryComboBoxEx> m_pCombo;
    plat::ui::Window* m_pParent = nullptr;
    plat::gfx::FontSpec m_font;
    IWordDriverMessageInterface* m_pDriver = nullptr;
    std::string m_strContentId;
};

// The thin band between the search box and the list.
class CWISearchComboSplit : public plat::ui::Window {
public:
    using plat::ui::Window::Window;
    bool Create(const plat::gfx::Rect& rect);

protected:
    void onPaint(plat::gfx::DC& dc) override;
};
