#pragma once
#include <string>

// A resource of type "BINFILE" of the program written out as a file: into a path of the
// caller's, or into a new file of the user's private temporary folder (name starting with
// "ppt") that is deleted with the object.
class CResFile {
public:
    explicit CResFile(unsigned short resourceId);
    virtual ~CResFile();
    CResFile(const CResFile&) = delete;
    CResFile& operator=(const CResFile&) = delete;

    // The temporary file's path; empty when the resource could not be written.
    std::string CreateTempFile();
    // Writes every byte of the resource to the path; false when the resource is missing (the
    // path is left alone) or the file cannot be written.
    bool Extract(const std::string& path);

    const std::string& GetPath() const { return m_strPath; }

private:
    unsigned short m_nResourceId;
    std::string m_strPath;
};
