#pragma once
#include <string>

// A new folder "vxtmp<hex>" in the process's temporary folder, removed with its contents by the
// destructor. When no folder could be made, the path is empty: never a folder to write into.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
};
