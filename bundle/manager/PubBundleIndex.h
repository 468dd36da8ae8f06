#pragma once
#include <map>
#include <string>

#include "bundle/model/OleDateTime.h"
#include "bundle/xml/PubBundleXMLDoc.h"

// One known bundle of the user's index ("BundleIndexItem"); a copyable value.
class CPubBundleIndexItem {
public:
    // Not yet numbered (-1), dated now.
    CPubBundleIndexItem();
    // Reads a BundleIndexItem element; what it lacks stays empty or 0 (the date zero and valid).
    explicit CPubBundleIndexItem(const XmlNodePtr& element);

    // A new BundleIndexItem element (a deep clone the caller inserts); null when the template
    // lacks the element.
    XmlNodePtr CreateNode() const;

    int m_nNumber = -1;
    std::string m_strGUID;
    std::string m_strTitle;
    OleDateTime m_date;
    int m_nFileCount = 0;
    std::string m_strLocatorType;
    std::string m_strLocatorPath;
    std::string m_strMatterNumber;
    std::string m_strClientName;
    std::string m_strClientReference;
    int m_nSize = 0;
};

// The user's index of known bundles, "BundleIndex.xml". Every change rewrites the whole file;
// the change operations report whether that write succeeded.
class CPubBundleIndex : public CPubBundleXMLDoc {
public:
    // An empty index without path; set the path with SetIndexPath, then LoadIndex.
    CPubBundleIndex();

    void SetIndexPath(const std::string& path) { m_strFilePath = path; }
    // Reads the file (a missing or unreadable one gives an empty index). Always true.
    bool LoadIndex();
    // Adds the item, or replaces the entry of its GUID or, failing that, of its locator path
    // (letter case ignored). False for an item without GUID and when the file is not written.
    bool AddIndexItem(CPubBundleIndexItem& item);
    bool FindItemByGUID(const std::string& guid, CPubBundleIndexItem& item) const;
    // The first item in GUID order whose locator path equals the text, letter case ignored.
    bool FindItemByPath(const std::string& path, CPubBundleIndexItem& item) const;
    // The largest item number; 0 when the index is empty.
    int GetMaxItemID() const;
    // An item of number -1 is numbered first. False when no entry matches or the write fails.
    bool UpdateItemByGUID(CPubBundleIndexItem& item);
    bool UpdateItemByPath(CPubBundleIndexItem& item);
    bool RemoveItem(const CPubBundleIndexItem& item);
    // Rebuilds the document from the items and writes it to the index path.
    bool SaveIndex();

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    int GetIndexVersion() const { return m_nIndexVersion; }

private:
    const CPubBundleIndexItem* FindByPath(const std::string& path) const;

    std::map<std::string, CPubBundleIndexItem> m_items;  // by GUID, compared with case
    int m_nIndexVersion = 2;
    bool m_bLoaded = false;
};
