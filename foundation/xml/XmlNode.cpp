/*
 * Wraps DOM handles so that a missing node, list or attribute throws instead of coming back null.
 * Node and list wrappers create each other, so a walk down the tree is checked at every step,
 * while the two free functions report absence by returning false.
 */
#include "foundation/xml/XmlNode.h"

#include "devkit/VXException.h"

CXmlNode::CXmlNode(const XmlNodePtr& node) : m_pNode(node) {
    if (!m_pNode) ThrowVXExceptionFn(0, "CXmlNode exception", "Bad node pointer", "XmlNode", __LINE__, true);
    // The list is fetched once here, and GetAttribute searches it on each call.
    m_pAttributes = m_pNode.attributes();
}

XmlNodePtr CXmlNode::GetAttribute(const std::string& name) const {
    for (std::size_t i = 0; i < m_pAttributes.length(); ++i) {
        if (m_pAttributes.item(i).name() == name) return m_pAttributes.item(i);
    }
    ThrowVXExceptionFn(0, "XML attribute not found", name.c_str(), "XmlNode", __LINE__, true);
}

CXmlNodeList CXmlNode::GetChildNodes() const {
    return CXmlNodeList(m_pNode.childNodes());
}

CXmlNodeList::CXmlNodeList(const XmlNodeListPtr& list) : m_pList(list) {
    if (!m_pList)
        ThrowVXExceptionFn(0, "CXmlNodeList exception", "Bad node list pointer", "XmlNode", __LINE__, true);
}

CXmlNode CXmlNodeList::GetItem(long index) const {
    // A negative index becomes a null node, which the CXmlNode constructor rejects, instead of a
    // huge unsigned index.
    return CXmlNode(index < 0 ? XmlNodePtr() : m_pList.item(static_cast<std::size_t>(index)));
}

long CXmlNodeList::GetLength() const {
    return static_cast<long>(m_pList.length());
}

bool GetChildNode(const XmlNodePtr& node, const std::string& name, XmlNodePtr& out, int index) {
    // The out node is overwritten even when nothing is found.
    out = XMLDoc::FindChildNode(node, name, index);
    return static_cast<bool>(out);
}

bool SelectNodes(const XmlNodePtr& node, const std::string& expression, XmlNodeListPtr& out) {
    out = XMLDoc::SelectNodes(node, expression);
    return static_cast<bool>(out);
}
