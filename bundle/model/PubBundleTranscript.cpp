/*
 * Reads a BundleTranscript element into a value and builds a new element from one. On reading, the
 * title goes through SetTitle, because its sort key has to be rebuilt along with it. CreateNode
 * fills a template element and hands back a copy of it.
 */
#include "bundle/model/PubBundleTranscript.h"

#include "bundle/xml/BundleTemplates.h"
#include "bundle/xml/BundleXmlHelpers.h"
#include "platform/text/CharClass.h"

namespace {

// Case does not matter, so "yes" counts as well as the "Yes" written by flagText; other text, or
// none, is false.
bool readFlag(const XmlNodePtr& flags, const char* name) {
    return plat::text::equalNoCase(XMLDoc::GetAttributeValue(flags, name), "YES");
}

const char* flagText(bool value) {
    return value ? "Yes" : "No";
}

}  // namespace

CPubBundleTranscript::CPubBundleTranscript() : m_date(OleDateTime::Now()) {}

CPubBundleTranscript::CPubBundleTranscript(const XmlNodePtr& element) : m_nPID(0) {
    m_nPID = static_cast<int>(TextToLong(XMLDoc::GetAttributeValue(element, "PID")));
    m_strKind = XMLDoc::GetAttributeValue(element, "Type");
    m_strGUID = XMLDoc::GetAttributeValue(element, "GUID");
    SetTitle(ChildText(element, "Name"));
    // Without a DateTime child, m_date keeps OleDateTime's own default; only the default
    // constructor takes the current time.
    if (const XmlNodePtr dateTime = ChildElement(element, "DateTime")) m_date = ReadDateTime(dateTime);
    const XmlNodePtr locator = ChildElement(element, "Locator");
    // The ID is taken only together with a Path: a Locator without one leaves all three locator
    // members empty.
    if (const XmlNodePtr path = ChildElement(locator, "Path")) {
        m_strLocatorId = XMLDoc::GetAttributeValue(locator, "ID");
        m_strLocatorPath = XMLDoc::GetNodeText(path);
        m_strLocatorType = XMLDoc::GetAttributeValue(path, "Type");
    }
    if (const XmlNodePtr flags = ChildElement(element, "Flags")) {
        m_bIsDraft = readFlag(flags, "IsDraft");
        m_bIsSigned = readFlag(flags, "IsSigned");
        m_bIsMediaPresent = readFlag(flags, "IsMediaPresent");
    }
    XmlNodePtr history = ChildElement(element, "GuidHistoryList");
    // Ends at the first index without an item. Empty items are skipped, and the set drops repeats
    // and sorts: B, A, B is kept as A, B and written in that order.
    for (int index = 0;; ++index) {
        const XmlNodePtr item = XMLDoc::FindChildNode(history, "GuidHistoryItem", index);
        if (item.isNull()) break;
        const std::string guid = XMLDoc::GetNodeText(item);
        if (!guid.empty()) m_guidHistory.insert(guid);
    }
}

// Assigning m_strTitle directly would leave m_titleSortKey on the old title.
void CPubBundleTranscript::SetTitle(const std::string& title) {
    m_strTitle = title;
    m_titleSortKey.SetFlags(CNumericSortKey::defaultFlags);
    m_titleSortKey.SetText(title);
}

XmlNodePtr CPubBundleTranscript::CreateNode() const {
    XmlNodePtr element =
        BuildTemplateElement(bundle_templates::kTranscript, {"Case", "BundleSet", "BundleTranscript"});
    if (element.isNull()) return element;
    XMLDoc::PutAttributeValue(element, "PID", IntText(m_nPID));
    XMLDoc::PutAttributeValue(element, "Type", m_strKind);
    XMLDoc::PutAttributeValue(element, "GUID", m_strGUID);
    PutChildText(element, "Name", m_strTitle);
    WriteDateTime(ChildElement(element, "DateTime"), m_date);
    const XmlNodePtr path = ChildElement(ChildElement(element, "Locator"), "Path");
    XMLDoc::PutNodeText(path, m_strLocatorPath);
    XMLDoc::PutAttributeValue(path, "Type", m_strLocatorType);
    const XmlNodePtr flags = ChildElement(element, "Flags");
    XMLDoc::PutAttributeValue(flags, "IsDraft", flagText(m_bIsDraft));
    XMLDoc::PutAttributeValue(flags, "IsSigned", flagText(m_bIsSigned));
    XMLDoc::PutAttributeValue(flags, "IsMediaPresent", flagText(m_bIsMediaPresent));
    XmlNodePtr history = ChildElement(element, "GuidHistoryList");
    if (history) {
        for (const std::string& guid : m_guidHistory) {
            // The item is created by the document that owns the element it is appended under.
            XmlNodePtr item = element.ownerDocument().createElement("GuidHistoryItem");
            item.setText(guid);
            history.appendChild(item);
        }
    }
    return element.cloneNode(true);
}
