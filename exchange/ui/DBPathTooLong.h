#pragma once
#include <string>

#include "platform/ui/Dialog.h"

// Tells the user how many characters to take from the case name and the base path so that a
// case database fits the database's record limit.
class CDBPathTooLong : public plat::ui::Dialog {
public:
    enum { IDD = 101, IDC_BASE_PATH = 1001, IDC_MESSAGE = 1002, IDC_ICON = 1003, IDC_CASE_NAME = 1004 };

    CDBPathTooLong(const std::string& basePath, const std::string& caseName, int excessBytes,
                   plat::ui::Window* parent);

    // The dialog as data (template 101).
    static plat::ui::DialogTemplate Template();
    // ceil(excess / 11) in single precision (`chars`), plus the blanks and dots that end the case
    // name, which the export removes anyway.
    static int CharactersToRemove(int excessBytes, const std::string& caseName, int* chars = nullptr);

protected:
    bool onInitDialog() override;

private:
    std::string m_basePath;
    std::string m_caseName;
    int m_excessBytes;
};
