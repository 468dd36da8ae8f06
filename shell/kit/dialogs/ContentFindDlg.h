#pragma once
#include <string>

#include "platform/ui/Dialog.h"

// "Find": asks for the text to search in a content page. The "Find" button (1023) takes the
// text and ends the dialog with 1023; callers search only on that answer. The box opens with
// the keyboard focus and the last text found with (selected, so typing replaces it).
class CContentFindDlg : public plat::ui::Dialog {
public:
    static constexpr int kTemplateId = 10002;
    static constexpr int kFindEdit = 1024;
    static constexpr int kFindButton = 1023;

    explicit CContentFindDlg(plat::ui::Window* parent);

    const std::string& GetFindText() const { return m_strFindText; }
    // The dialog opens centred over this window (the content being searched); without one,
    // over its parent.
    void SetPlaceOver(plat::ui::Window* window) { m_pPlaceOver = window; }
    // The text of the last Find in this process (empty before the first).
    static const std::string& LastFindText();
    static void SetLastFindText(const std::string& text);

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    std::string m_strFindText;
    plat::ui::Window* m_pParentWnd;
    plat::ui::Window* m_pPlaceOver = nullptr;
};
