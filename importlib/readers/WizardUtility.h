#pragma once
#include <memory>

class CTXSessionMgr;

// The import library's one transcript session manager: every transcript the library opens,
// checks, reads or closes goes through it. Made on first use, kept until the library unloads.
class CWizardUtility {
public:
    static std::shared_ptr<CTXSessionMgr> GetWizardUtility();
};
