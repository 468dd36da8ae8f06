/*
 * Wraps single elements of a bundle.xml for reading. Each wrapper keeps its own deep copy of the
 * element, and one made from a null element answers with empty texts, null or 0. The two functions
 * at the end turn a locator's path into a full one using the folder of the bundle document.
 */
#include "bundle/model/BundleElements.h"

#include "bundle/xml/BundleXmlHelpers.h"
#include "foundation/files/FileText.h"
#include "platform/text/CharClass.h"

// m_bValid is worked out from m_element, so m_element must stay declared before it: members are
// initialised in declaration order, not in the order written here.
CBundleElement::CBundleElement(const XmlDocumentPtr& document, const XmlNodePtr& element)
    : m_document(document),
      m_element(element ? element.cloneNode(true) : XmlNodePtr()),
      m_bValid(!m_element.isNull()) {}

std::string CBundleElement::GetGUID() const {
    return m_bValid ? XMLDoc::GetAttributeValue(m_element, "GUID") : std::string();
}

std::string CBundleLocator::GetID() const {
    return m_bValid ? XMLDoc::GetAttributeValue(m_element, "ID") : std::string();
}

// PathV2 wins over Path when both are there. GetPath and GetPathType both come through here, so
// text and type belong to the same element.
XmlNodePtr CBundleLocator::PathElement() const {
    if (!m_bValid) return XmlNodePtr();
    const XmlNodePtr pathV2 = ChildElement(m_element, "PathV2");
    return pathV2 ? pathV2 : ChildElement(m_element, "Path");
}

std::string CBundleLocator::GetPath() const {
    return XMLDoc::GetNodeText(PathElement());
}

std::string CBundleLocator::GetPathType() const {
    return XMLDoc::GetAttributeValue(PathElement(), "Type");
}

std::string CBundleTranscript::GetName() const {
    return m_bValid ? ChildText(m_element, "Name") : std::string();
}

void CBundleTranscript::GetLocator(std::string& path, std::string& type) const {
    // Unlike PathElement, this reads Path only.
    const XmlNodePtr pathElement =
        m_bValid ? ChildElement(ChildElement(m_element, "Locator"), "Path") : XmlNodePtr();
    path = XMLDoc::GetNodeText(pathElement);
    type = XMLDoc::GetAttributeValue(pathElement, "Type");
}

std::string CBundlePortableExhibit::GetExhibitName() const {
    return m_bValid ? XMLDoc::GetAttributeValue(m_element, "ExhibitName") : std::string();
}

std::unique_ptr<CBundleLocator> CBundlePortableExhibit::GetLocator(int index) const {
    if (!m_bValid) return nullptr;
    const XmlNodePtr locator = XMLDoc::FindChildNode(m_element, "Locator", index);
    if (locator.isNull()) return nullptr;
    return std::make_unique<CBundleLocator>(m_document, locator);
}

int CBundleExhibit::GetLocatorCount() const {
    if (!m_bValid) return 0;
    int count = 0;
    while (XMLDoc::FindChildNode(m_element, "Locator", count)) ++count;
    return count;
}

// Only a path of type Relative gets the bundle's folder in front, and it is kept whole; any other
// type, or no document, gives the text as stored.
std::string GetLocatorFullPath(const CBundleLocator& locator, const XMLDoc* bundleDocument) {
    const std::string path = locator.GetPath();
    if (bundleDocument && plat::text::equalNoCase(locator.GetPathType(), "Relative"))
        return FolderOfPath(bundleDocument->GetFilePath()) + path;
    return path;
}

// Changes the caller's path as well as returning it. Call it once per path, since a second call
// with type Relative would cut and prefix the full path again.
std::string ResolveRelativeBundlePath(std::string& path, const std::string& type,
                                      const XMLDoc* bundleDocument) {
    // The first two characters are dropped unchecked: .\Exhibits\a.pdf adds Exhibits\a.pdf to the
    // folder, and a text of two characters or fewer gives the folder alone.
    if (bundleDocument && plat::text::equalNoCase(type, "Relative"))
        path =
            FolderOfPath(bundleDocument->GetFilePath()) + (path.size() > 2 ? path.substr(2) : std::string());
    return path;
}
