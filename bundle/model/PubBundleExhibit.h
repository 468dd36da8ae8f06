#pragma once
#include <map>
#include <string>

#include "bundle/model/NumericSortKey.h"
#include "bundle/model/OleDateTime.h"
#include "bundle/model/PubBundleExhibitItem.h"
#include "foundation/xml/XMLDoc.h"

// One portable exhibit of the open bundle, a copyable value; its XML form is a
// BundlePortableExhibit element with one Locator per exhibit item.
class CPubBundleExhibit {
public:
    // A new GUID, version 1, date zero.
    CPubBundleExhibit();
    // Reads a BundlePortableExhibit element; an element without GUID gets a new one.
    explicit CPubBundleExhibit(const XmlNodePtr& element);

    // A new BundlePortableExhibit element (a deep clone the caller inserts); null when the
    // template lacks the element.
    XmlNodePtr CreateNode() const;

    // Sort text: ExhibitName, a blank and ExhibitTitle when the name is set and differs from the
    // title; otherwise ExhibitTitle.
    void UpdateSortKey();
    bool IsImage() const { return m_bIsImage; }
    void SetIsImage(bool isImage) { m_bIsImage = isImage; }

    // Stores a copy under the item's GUID; an item already stored there is kept. Always true.
    bool AddExhibitItem(const CPubBundleExhibitItem& item);
    // Copies the stored item with the given item's GUID into it; false when there is none.
    bool FindExhibitItem(CPubBundleExhibitItem& item) const;
    // Copies the item at that position in GUID order; false when the index is out of range.
    bool GetExhibitItem(int index, CPubBundleExhibitItem& item) const;
    int GetExhibitItemCount() const { return static_cast<int>(m_items.size()); }

    std::string m_strGUID;
    std::string m_strExhibitName;
    std::string m_strExhibitTitle;
    std::string m_strExhibitNum;
    bool m_bOCR = false;
    bool m_bIsImage = false;
    OleDateTime m_date;
    int m_nUnstored = 0;  // kept in memory only
    int m_nVersion = 1;
    CNumericSortKey m_sortKey;
    std::map<std::string, CPubBundleExhibitItem> m_items;  // by the item's GUID
};
