/*
 * Takes a client's reference and name from one XML element at construction.
 */
#include "bundle/PubBundleClient.h"

CPubBundleClient::CPubBundleClient(const XmlNodePtr& element)
    : m_strReference(XMLDoc::GetAttributeValue(element, "Reference")),
      m_strName(XMLDoc::GetNodeText(element)) {}
