#pragma once
#include <memory>
#include <string>

class CTXSessionMgr;

// The import library's one transcript session manager: every transcript the library opens,
// checks, reads or closes goes through it. Made on first use, kept until the library unloads.
class CWizardUtility {
public:
    static std::shared_ptr<CTXSessionMgr> GetWizardUtility();
};

// A transcript body as a reader wrote it has no aux data or trailer yet, so the session manager
// cannot open it: this writes a finished copy of `bodyPath` to `copyPath` (the theme left out)
// that it can open. The caller deletes the copy when done. False when the copy was not made.
bool MakeFinishedCopy(const std::string& bodyPath, const std::string& copyPath);
