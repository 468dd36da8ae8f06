#pragma once
#include <memory>
#include <string>

#include "bundle/model/BundleElements.h"
#include "bundle/xml/BundleXMLDoc.h"

// A read view of one bundle.xml: counts and element wrappers, without building the open bundle.
// Unlike the open bundle it also reads documents of the 2001 formats.
class CBundle : public CBundleXMLDoc {
public:
    CBundle(const std::string& path, bool readOnly);
    // Saves the document back when it was marked modified and is writable.
    ~CBundle() override;

    bool IsLoaded() const { return m_bLoaded; }
    // BundleTranscript elements plus the Locator children of every BundleExhibit, counted on load.
    int GetFileCount() const { return m_nFileCount; }

    int GetTranscriptCount();
    int GetPortableExhibitCount();
    int GetExhibitCount();
    // Wrappers of the element at that index; null when out of range or not loaded.
    std::unique_ptr<CBundleTranscript> GetTranscript(int index);
    std::unique_ptr<CBundlePortableExhibit> GetPortableExhibit(int index);
    std::unique_ptr<CBundleExhibit> GetExhibit(int index);
    // The first transcript with that GUID; null when there is none.
    std::unique_ptr<CBundleTranscript> GetTranscriptByGUID(const std::string& guid);

    // Writes the root's Version attribute (the modified flag is left alone).
    void SetVersion(int version);

    // Set by users to have the document saved when the view goes.
    bool m_bModified = false;

private:
    XmlNodePtr Element(const char* name, int index);

    bool m_bReadOnly;
    bool m_bLoaded = false;
    int m_nFileCount = 0;
};
