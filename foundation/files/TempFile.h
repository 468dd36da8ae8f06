#pragma once
#include <string>

// A temporary file ("~tt" names in the temporary folder) deleted by the destructor.
class CTempFile {
public:
    // With create: a new, empty temporary file.
    explicit CTempFile(bool create = true);
    // With copy: a new temporary file holding a copy of source. Without copy: adopts
    // source as the path (deleted with the object).
    CTempFile(const char* source, bool copy);
    ~CTempFile();
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    bool Rename(const char* newPath);
    const std::string& GetPath() const { return m_path; }
    bool IsFailed() const { return m_failed; }

private:
    void CreateTempFile(const char* source);

    std::string m_path;
    bool m_failed = false;
};
