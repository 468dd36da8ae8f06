#pragma once
#include <string>

#include "platform/ui/Dialog.h"

// Asks whether an existing file may be replaced. Ends with 6 (Yes), 2020 (Yes to All), 7 (No)
// or 2 (Cancel).
class CConfirmFileReplaceDialog : public plat::ui::Dialog {
public:
    static constexpr int IDYESTOALL = 2020;

    // The first text is not shown; the file part of the path is. The last file of a list
    // passes disableYesToAll.
    CConfirmFileReplaceDialog(const char* unused, const std::string& path, bool disableYesToAll,
                              plat::ui::Window* parent);

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    std::string m_strFileName;
    bool m_bDisableYesToAll;
};
