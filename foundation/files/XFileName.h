#pragma once
#include <string>

#include "foundation/files/XObj.h"

// A path split into root (drive "C:" or network root "\\server\share"), directory,
// title and extension. The full path is rebuilt from the parts only when it is asked for
// after a part changed. The grammar is the Windows one (backslashes); a host path that
// uses '/' throughout is split the same way and joined with '/'.
class XBaseFileName : public XObj {
public:
    XBaseFileName() = default;
    virtual ~XBaseFileName() = default;

    virtual const char* GetClassName() const;
    // Takes the path as a folder that keeps the current file name.
    virtual void SetPath(const char* path);
    virtual void SetDrive(const char* root);
    // Whether the root is acceptable for the class.
    virtual bool IsValid() const;
    virtual void SplitRoot(const std::string& path, std::string& root, std::string& rest) const;

    void SetFullPath(const char* path);
    void SetDirectory(const char* directory);
    void SetTitle(const char* title);
    void SetExtension(const char* extension);
    void SetFileName(const char* name);
    void AppendPath(const char* relative);
    void Clear();

    std::string GetFullPath() const;
    std::string GetDrive() const;
    std::string GetDirectory() const;
    std::string GetTitle() const;
    std::string GetExtension() const;
    std::string GetFileExtension() const;
    std::string GetFileName() const;
    std::string GetFolder() const;
    std::string GetPathWithoutRoot() const;
    std::string GetPathWithoutExtension() const;
    int GetLevelCount() const;
    std::string GetLevel(int index) const;

    bool IsValidPath() const;
    bool HasDrive() const;
    bool IsRelative() const;
    bool IsRootDirectory() const;

    static bool CollapseBackslashes(std::string& path);
    // Replaces every character of GetInvalidFileNameChars(); returns the text's length.
    static int ReplaceInvalidChars(std::string& text, char replacement);

protected:
    void SplitFullPath();
    void RebuildIfNeeded() const;
    char Separator() const;

    mutable std::string m_fullPath;
    std::string m_root;
    std::string m_directory;
    std::string m_title;
    std::string m_extension;
    mutable bool m_rebuild = false;
};

// Roots are drive letters ("C:").
class XDOSFileName : public virtual XBaseFileName {
public:
    XDOSFileName() = default;
    explicit XDOSFileName(const char* path);
    const char* GetClassName() const override;
    void SetDrive(const char* root) override;
    bool IsValid() const override;
    void SplitRoot(const std::string& path, std::string& root, std::string& rest) const override;
};

// Roots are network roots ("\\server\share").
class XUNCFileName : public virtual XBaseFileName {
public:
    XUNCFileName() = default;
    explicit XUNCFileName(const char* path);
    const char* GetClassName() const override;
    void SetDrive(const char* root) override;
    bool IsValid() const override;
    void SplitRoot(const std::string& path, std::string& root, std::string& rest) const override;
};

// The file name the system uses: a drive or a network root.
class XFileName : public XDOSFileName, public XUNCFileName {
public:
    XFileName() = default;
    explicit XFileName(const char* path);

    const char* GetClassName() const override;
    void SetDrive(const char* root) override;
    bool IsValid() const override;
    void SplitRoot(const std::string& path, std::string& root, std::string& rest) const override;

    // The full path in the object's own buffer; valid until the object changes.
    const char* GetPath();
    void SetToModulePath();
    bool IsUNC() const;
    bool IsUNCShare() const;
    // Whether the path exists on this host (plat::fs name mapping).
    bool Exists() const;
    // Removes the read-only attribute; false when the attributes cannot be read.
    bool ClearReadOnly() const;

private:
    std::string m_pathBuffer;
};

// Whether a name starts with a drive letter and colon or with two backslashes (a UNC name).
bool HasDriveOrUncRoot(const char* path);

// Keeps the first two characters, then turns each pair of backslashes into one, left to
// right in one pass; true when the length changed.
bool CollapseBackslashes(std::string& path);

// The characters that may not stand in a file name.
const std::string& GetInvalidFileNameChars();
