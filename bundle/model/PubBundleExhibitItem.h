#pragma once
#include <string>

#include "foundation/xml/XMLDoc.h"

// One file of a portable exhibit, written as a Locator element; a copyable value.
class CPubBundleExhibitItem {
public:
    // Empty texts, page 0 and a new GUID.
    CPubBundleExhibitItem();
    // Reads a Locator element; PathV2 wins over Path. Missing parts stay empty.
    explicit CPubBundleExhibitItem(const XmlNodePtr& element);

    // A new Locator element (a deep clone the caller inserts); null when the template lacks it.
    XmlNodePtr CreateNode() const;

    std::string m_strPathType;
    std::string m_strPath;
    std::string m_strImageType;  // "PEX" for a portable exhibit file
    std::string m_strGUID;       // the key in its exhibit
    std::string m_strUnstored;   // kept in memory only
    std::string m_strLocatorId;
    std::string m_strIDREF;
    int m_nPage = 0;
};
