/*
 * Moves one exhibit file between its Locator element and a plain value. The element constructor
 * copies attributes and child data into the members, and CreateNode fills the matching parts of a
 * fresh template element. A part added to one side has to be added to the other, or it is lost
 * once an item is read and written again.
 */
#include "bundle/model/PubBundleExhibitItem.h"

#include "bundle/xml/BundleTemplates.h"
#include "bundle/xml/BundleXMLDoc.h"
#include "bundle/xml/BundleXmlHelpers.h"

CPubBundleExhibitItem::CPubBundleExhibitItem() : m_strGUID(NewGuidString()) {}

CPubBundleExhibitItem::CPubBundleExhibitItem(const XmlNodePtr& element) {
    m_nPage = static_cast<int>(TextToLong(XMLDoc::GetAttributeValue(element, "Page")));
    m_strLocatorId = XMLDoc::GetAttributeValue(element, "ID");
    m_strIDREF = XMLDoc::GetAttributeValue(element, "IDREF");
    m_strGUID = XMLDoc::GetAttributeValue(element, "GUID");
    // The choice made here also decides where Type comes from: with both present, path and type
    // are PathV2's.
    XmlNodePtr path = ChildElement(element, "PathV2");
    if (path.isNull()) path = ChildElement(element, "Path");
    if (path) {
        m_strPath = XMLDoc::GetNodeText(path);
        m_strPathType = XMLDoc::GetAttributeValue(path, "Type");
    }
    if (const XmlNodePtr imageType = ChildElement(element, "ImageType"))
        m_strImageType = XMLDoc::GetAttributeValue(imageType, "Type");
}

XmlNodePtr CPubBundleExhibitItem::CreateNode() const {
    const XmlNodePtr element = BuildTemplateElement(bundle_templates::kExhibitItem,
                                                    {"Case", "BundleSet", "BundleExhibit", "Locator"});
    if (element.isNull()) return element;
    XMLDoc::PutAttributeValue(element, "Page", IntText(m_nPage));
    XMLDoc::PutAttributeValue(element, "ID", m_strLocatorId);
    XMLDoc::PutAttributeValue(element, "IDREF", m_strIDREF);
    XMLDoc::PutAttributeValue(element, "GUID", m_strGUID);
    // Only Path is filled, so an item read from PathV2 is written under Path.
    const XmlNodePtr path = ChildElement(element, "Path");
    XMLDoc::PutNodeText(path, m_strPath);
    XMLDoc::PutAttributeValue(path, "Type", m_strPathType);
    XMLDoc::PutAttributeValue(ChildElement(element, "ImageType"), "Type", m_strImageType);
    return element.cloneNode(true);
}
