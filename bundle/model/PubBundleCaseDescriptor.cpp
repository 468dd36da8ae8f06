/*
 * Maps the case record to and from its XML element. The constructor reads four attributes and the
 * text, and CreateNode puts the same five values into an element built from the template.
 */
#include "bundle/model/PubBundleCaseDescriptor.h"

#include "bundle/xml/BundleTemplates.h"
#include "bundle/xml/BundleXmlHelpers.h"

CPubBundleCaseDescriptor::CPubBundleCaseDescriptor(const XmlNodePtr& element)
    : m_strPlaintiff(XMLDoc::GetAttributeValue(element, "Plaintiff")),
      m_strDefendant(XMLDoc::GetAttributeValue(element, "Defendant")),
      m_strCaption(XMLDoc::GetNodeText(element)),
      m_strNumber(XMLDoc::GetAttributeValue(element, "Number")),
      m_strType(XMLDoc::GetAttributeValue(element, "Type")) {}

XmlNodePtr CPubBundleCaseDescriptor::CreateNode() const {
    const XmlNodePtr element =
        BuildTemplateElement(bundle_templates::kCaseDescriptor, {"Case", "CaseDescriptor"});
    // A null element is handed on before any attribute is written, so callers must test the
    // result.
    if (element.isNull()) return element;
    XMLDoc::PutAttributeValue(element, "Plaintiff", m_strPlaintiff);
    XMLDoc::PutAttributeValue(element, "Defendant", m_strDefendant);
    XMLDoc::PutAttributeValue(element, "Type", m_strType);
    XMLDoc::PutAttributeValue(element, "Number", m_strNumber);
    XMLDoc::PutNodeText(element, m_strCaption);
    // The deep clone has no parent, so inserting it leaves the built element's own tree unchanged.
    return element.cloneNode(true);
}
