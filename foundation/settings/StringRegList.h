#pragma once
#include <string>
#include <vector>

#include "foundation/settings/KvoSettings.h"

// A most-recently-used list of texts kept in the settings: values "1" (the most recent),
// "2", ... in the section "<owner's key>\ListEntries".
class CStringRegList : public CKvoSettings {
public:
    // A stored "SRL_MaxNumEntriess" value in the section overrides `maximum`.
    CStringRegList(const std::string& keyPath, int maximum);

    const char* GetSectionKey() override { return m_Section.c_str(); }

    // Appends the stored non-empty entries to `out`; the number of entries in `out`.
    int LoadEntries(std::vector<std::string>& out);
    // Trims the text (the caller's too) and puts it first, removing any equal entry.
    void AddEntry(std::string& text);
    // With replace the list becomes `entries`; otherwise `entries` go in front of the stored
    // entries that they do not contain.
    void SetEntries(const std::vector<std::string>& entries, bool replace);
    // Writes the first entries up to the maximum and deletes the values of the places left empty.
    void SaveEntries(const std::vector<std::string>& entries);

    int GetMaxEntries() const { return m_nMaxEntries; }

private:
    std::string m_Section;
    int m_nMaxEntries;
};
