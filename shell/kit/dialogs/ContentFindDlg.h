#pragma once
#include <string>

#include "platform/ui/Dialog.h"

// "Find": asks for the text to search in a content page. The "Find" button (1023) takes the
// text and ends the dialog with 1023; callers search only on that answer.
class CContentFindDlg : public plat::ui::Dialog {
public:
    static constexpr int kTemplateId = 10002;
    static constexpr int kFindEdit = 1024;
    static constexpr int kFindButton = 1023;

    explicit CContentFindDlg(plat::ui::Window* parent);

    const std::string& GetFindText() const { return m_strFindText; }

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    std::string m_strFindText;
    plat::ui::Window* m_pParentWnd;
};
