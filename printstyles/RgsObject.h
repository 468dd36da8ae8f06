#pragma once
#include <string>

#include "foundation/settings/KvoSettings.h"

// The settings object of one part of a print theme. Its section is named from the theme's root
// key, the theme's own key name (its GUID) and the part's sub-key; with an empty root the
// section is the sub-key alone, directly below the settings key.
class CRgsObject : public CKvoSettings {
public:
    // Null texts leave the key strings empty.
    CRgsObject(const char* root, const char* name, const char* subKey);
    // Copies the three key strings and the full key; the file name and the settings base start fresh.
    CRgsObject(const CRgsObject& source);
    // Copies root, sub-key and full key; the target keeps its own name and file name.
    CRgsObject& operator=(const CRgsObject& source);
    ~CRgsObject() override;

    // The full key, computed first when it is empty.
    const char* GetSectionKey() override;

    std::string GetRoot() const { return m_strRoot; }
    std::string GetName() const { return m_strName; }
    virtual std::string GetSubKey() const { return m_strSubKey; }

    // Sets the section directly (the theme manager puts the built-in theme's header and footer
    // and its print setups into their fixed keys this way).
    void SetFullKey(const std::string& fullKey) { m_strFullKey = fullKey; }
    const std::string& GetFullKey() const { return m_strFullKey; }

    const std::string& GetFileName() const { return m_strFileName; }
    void SetFileName(const std::string& fileName) { m_strFileName = fileName; }

protected:
    // Root\Name[\SubKey], or the sub-key alone when the root is empty.
    std::string BuildFullKey() const;

    std::string m_strRoot;
    std::string m_strName;
    std::string m_strSubKey;
    std::string m_strFullKey;
    std::string m_strFileName;
};
