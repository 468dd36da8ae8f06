/*
 * Reads a bundle.xml by walking its elements in place: counts and getters go through Element,
 * which finds the nth child of a given name under Case/BundleSet. The wrappers handed out hold
 * copies, so changing one does not change the document that the destructor may save.
 */
#include "bundle/model/Bundle.h"

#include "bundle/xml/BundleXmlHelpers.h"

CBundle::CBundle(const std::string& path, bool readOnly) : m_bReadOnly(readOnly) {
    m_strFilePath = path;
    // Must be set before the counts are taken, since Element gives null until then and they would
    // come out 0. Two transcripts and one exhibit with three locators give 5.
    m_bLoaded = Load(path, true);
    m_nFileCount = GetTranscriptCount();
    for (int index = 0; index < GetExhibitCount(); ++index)
        m_nFileCount += GetExhibit(index)->GetLocatorCount();
}

CBundle::~CBundle() {
    if (m_bModified && !m_bReadOnly && !m_strFilePath.empty()) Save();
}

XmlNodePtr CBundle::Element(const char* name, int index) {
    if (!m_bLoaded || index < 0) return XmlNodePtr();
    const XmlNodePtr bundleSet = ChildElement(ChildElement(GetDocumentElement(), "Case"), "BundleSet");
    return FindChildNode(bundleSet, name, index);
}

int CBundle::GetTranscriptCount() {
    // Element is asked for index 0, 1, 2 and so on until it gives null; the index that fails is
    // the count.
    int count = 0;
    while (Element("BundleTranscript", count)) ++count;
    return count;
}

int CBundle::GetPortableExhibitCount() {
    int count = 0;
    while (Element("BundlePortableExhibit", count)) ++count;
    return count;
}

int CBundle::GetExhibitCount() {
    int count = 0;
    while (Element("BundleExhibit", count)) ++count;
    return count;
}

std::unique_ptr<CBundleTranscript> CBundle::GetTranscript(int index) {
    const XmlNodePtr element = Element("BundleTranscript", index);
    return element ? std::make_unique<CBundleTranscript>(*GetDocument(), element) : nullptr;
}

std::unique_ptr<CBundlePortableExhibit> CBundle::GetPortableExhibit(int index) {
    const XmlNodePtr element = Element("BundlePortableExhibit", index);
    return element ? std::make_unique<CBundlePortableExhibit>(*GetDocument(), element) : nullptr;
}

std::unique_ptr<CBundleExhibit> CBundle::GetExhibit(int index) {
    const XmlNodePtr element = Element("BundleExhibit", index);
    return element ? std::make_unique<CBundleExhibit>(*GetDocument(), element) : nullptr;
}

std::unique_ptr<CBundleTranscript> CBundle::GetTranscriptByGUID(const std::string& guid) {
    // Compared in code: an id taken from a file never becomes part of a query.
    for (int index = 0;; ++index) {
        const XmlNodePtr element = Element("BundleTranscript", index);
        if (element.isNull()) return nullptr;
        // The comparison is exact, letter case included.
        if (GetAttributeValue(element, "GUID") == guid)
            return std::make_unique<CBundleTranscript>(*GetDocument(), element);
    }
}

// The change stays in memory unless the document is saved; the destructor does that only when
// m_bModified is set too.
void CBundle::SetVersion(int version) {
    PutAttributeValue(GetDocumentElement(), "Version", IntText(version));
}
