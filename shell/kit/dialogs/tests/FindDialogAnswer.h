#pragma once
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "shell/kit/dialogs/ContentFindDlg.h"

// Answers the next Find dialog as a person does: the text typed into the find box, then Find.
inline void answerFindWith(plat::ui::TestDriver& driver, const std::string& text) {
    driver.onNextDialog([text](plat::ui::Dialog& d) {
        d.setItemText(CContentFindDlg::kFindEdit, text);
        d.control(CContentFindDlg::kFindButton).click();
        return -1;
    });
}
