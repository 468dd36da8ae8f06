/*
 * Fills a client record from its element's attribute and text.
 */
#include "bundle/model/PubBundleClient.h"

CPubBundleClient::CPubBundleClient(const XmlNodePtr& element)
    : m_strReference(XMLDoc::GetAttributeValue(element, "Reference")),
      m_strName(XMLDoc::GetNodeText(element)) {}
