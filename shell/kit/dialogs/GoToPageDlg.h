#pragma once
#include "platform/ui/Dialog.h"

// Asks for a page number within first..last; the edit starts with the current page selected.
// A number outside the range shows the layer's range message and keeps the dialog open.
class CGoToPageDlg : public plat::ui::Dialog {
public:
    static constexpr int IDD = 8151;
    static constexpr int kPageEdit = 9000;

    explicit CGoToPageDlg(plat::ui::Window* parent = nullptr);
    void SetPageRange(int current, int first, int last);
    int GetPage() const { return m_nPage; }

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    int m_nPage = 0;
    int m_nFirst = 0;
    int m_nLast = 0;
};
