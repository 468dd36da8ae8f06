#pragma once
#include <memory>
#include <string>

class CTXFile;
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

// The lines per page the import takes for a transcript it reads as it is: the line count of its
// first readable page of 21 to 60 lines, 25 when no page has such a count.
int ContainerLinesPerPage(CTXFile& file);
