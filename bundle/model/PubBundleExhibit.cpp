/*
 * Turns an exhibit element with its Locator children into a record and back. Reading collects the
 * items and then derives the sort key from name and title; CreateNode fills a template element and
 * appends one node per item. Items are looked up by GUID or by position.
 */
#include "bundle/model/PubBundleExhibit.h"

#include <iterator>

#include "bundle/xml/BundleTemplates.h"
#include "bundle/xml/BundleXMLDoc.h"
#include "bundle/xml/BundleXmlHelpers.h"
#include "platform/text/CharClass.h"

namespace {

// Ignores case, so the "TRUE" that boolText writes reads back as true; a missing attribute gives
// false.
bool readBool(const XmlNodePtr& element, const char* name) {
    return plat::text::equalNoCase(XMLDoc::GetAttributeValue(element, name), "true");
}

const char* boolText(bool value) {
    return value ? "TRUE" : "FALSE";
}

}  // namespace

CPubBundleExhibit::CPubBundleExhibit() : m_strGUID(NewGuidString()) {}

CPubBundleExhibit::CPubBundleExhibit(const XmlNodePtr& element) : m_nVersion(0) {
    const std::string version = XMLDoc::GetAttributeValue(element, "Version");
    if (!version.empty()) m_nVersion = static_cast<int>(TextToLong(version));
    m_strGUID = XMLDoc::GetAttributeValue(element, "GUID");
    // The GUID is the exhibit's key in the bundle, so an element without one gets a fresh GUID.
    if (m_strGUID.empty()) m_strGUID = NewGuidString();
    m_strExhibitName = XMLDoc::GetAttributeValue(element, "ExhibitName");
    m_strExhibitTitle = XMLDoc::GetAttributeValue(element, "ExhibitTitle");
    m_strExhibitNum = XMLDoc::GetAttributeValue(element, "ExhibitNum");
    m_bOCR = readBool(element, "OCR");
    m_bIsImage = readBool(element, "IsImage");
    if (const XmlNodePtr dateTime = ChildElement(element, "DateTime")) m_date = ReadDateTime(dateTime);
    // Asks for Locator 0, 1, 2 and so on until null comes back; an element without locators yields
    // no items.
    for (int index = 0;; ++index) {
        const XmlNodePtr locator = XMLDoc::FindChildNode(element, "Locator", index);
        if (locator.isNull()) break;
        AddExhibitItem(CPubBundleExhibitItem(locator));
    }
    // Must follow the reading of name and title, which make up the key.
    UpdateSortKey();
}

XmlNodePtr CPubBundleExhibit::CreateNode() const {
    XmlNodePtr element = BuildTemplateElement(bundle_templates::kPortableExhibit,
                                              {"Case", "BundleSet", "BundlePortableExhibit"});
    if (element.isNull()) return element;
    XMLDoc::PutAttributeValue(element, "Version", "1");
    XMLDoc::PutAttributeValue(element, "GUID", m_strGUID);
    XMLDoc::PutAttributeValue(element, "ExhibitName", m_strExhibitName);
    XMLDoc::PutAttributeValue(element, "ExhibitTitle", m_strExhibitTitle);
    XMLDoc::PutAttributeValue(element, "ExhibitNum", m_strExhibitNum);
    XMLDoc::PutAttributeValue(element, "OCR", boolText(m_bOCR));
    XMLDoc::PutAttributeValue(element, "IsImage", boolText(m_bIsImage));
    // A date value of 0.0 counts as unset and leaves the template's DateTime as it is.
    if (m_date.GetValue() != 0.0) WriteDateTime(ChildElement(element, "DateTime"), m_date);
    for (const auto& [guid, item] : m_items) {
        const XmlNodePtr locator = item.CreateNode();
        if (locator) element.appendChild(locator);
    }
    return element.cloneNode(true);
}

void CPubBundleExhibit::UpdateSortKey() {
    // Name "12" with title "Contract" sorts as "12 Contract"; an empty name, or one equal to the
    // title, leaves the title alone.
    const bool withName = !m_strExhibitName.empty() && m_strExhibitTitle != m_strExhibitName;
    m_sortKey.SetFlags(CNumericSortKey::defaultFlags);
    m_sortKey.SetText(withName ? m_strExhibitName + " " + m_strExhibitTitle : m_strExhibitTitle);
}

bool CPubBundleExhibit::AddExhibitItem(const CPubBundleExhibitItem& item) {
    m_items.emplace(item.m_strGUID, item);
    return true;
}

// The caller sets only the GUID in `item`; a hit overwrites the whole item, a miss leaves it
// untouched.
bool CPubBundleExhibit::FindExhibitItem(CPubBundleExhibitItem& item) const {
    const auto found = m_items.find(item.m_strGUID);
    if (found == m_items.end()) return false;
    item = found->second;
    return true;
}

bool CPubBundleExhibit::GetExhibitItem(int index, CPubBundleExhibitItem& item) const {
    // Checked first because std::next must not step past the end: with 3 items, 0 to 2 pass.
    if (index < 0 || index >= GetExhibitItemCount()) return false;
    item = std::next(m_items.begin(), index)->second;
    return true;
}
