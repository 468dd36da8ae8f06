#pragma once
#include <string>

#include "foundation/xml/XMLDoc.h"

// A node that must exist: constructing one from a null node throws the common exception
// (CVXException*), and so does asking for an attribute it does not have.
class CXmlNode {
public:
    CXmlNode(const XmlNodePtr& node);
    // The attribute node of that name (exact case); throws when absent.
    XmlNodePtr GetAttribute(const std::string& name) const;
    class CXmlNodeList GetChildNodes() const;

    const XmlNodePtr& GetNode() const { return m_pNode; }
    const XmlNodePtr* operator->() const { return &m_pNode; }
    operator const XmlNodePtr&() const { return m_pNode; }

private:
    XmlNodePtr m_pNode;
    XmlNodeListPtr m_pAttributes;
};

// A node list that must exist; copies share the list.
class CXmlNodeList {
public:
    CXmlNodeList(const XmlNodeListPtr& list);
    // Throws the common exception when there is no item at that index.
    CXmlNode GetItem(long index) const;
    long GetLength() const;

    const XmlNodeListPtr& GetList() const { return m_pList; }

private:
    XmlNodeListPtr m_pList;
};

// Stores XMLDoc::FindChildNode (node, name, index) in the out node; true when one was found.
bool GetChildNode(const XmlNodePtr& node, const std::string& name, XmlNodePtr& out, int index = 0);
// Stores XMLDoc::SelectNodes (node, expression) in the out list; true when a list came back.
bool SelectNodes(const XmlNodePtr& node, const std::string& expression, XmlNodeListPtr& out);
