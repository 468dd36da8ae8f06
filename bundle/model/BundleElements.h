#pragma once
#include <memory>
#include <string>

#include "foundation/xml/XMLDoc.h"

// Read-only wrappers of single elements of a bundle.xml, handed out by the read view CBundle.
// Each holds the bundle's DOM (shared) and a deep clone of its element, so it never sees later
// changes of the document and may outlive the view.
class CBundleElement {
public:
    CBundleElement(const XmlDocumentPtr& document, const XmlNodePtr& element);
    virtual ~CBundleElement() = default;

    // Both the document and the element are there.
    bool IsValid() const { return m_bValid; }
    // The element's GUID attribute.
    std::string GetGUID() const;

protected:
    XmlDocumentPtr m_document;
    XmlNodePtr m_element;
    bool m_bValid;
};

class CBundleLocator : public CBundleElement {
public:
    using CBundleElement::CBundleElement;
    std::string GetID() const;
    // The text of PathV2, or of Path when there is no PathV2.
    std::string GetPath() const;
    // The Type attribute of the same child.
    std::string GetPathType() const;

private:
    XmlNodePtr PathElement() const;
};

class CBundleTranscript : public CBundleElement {
public:
    using CBundleElement::CBundleElement;
    std::string GetName() const;
    void GetLocator(std::string& path, std::string& type) const;
};

class CBundlePortableExhibit : public CBundleElement {
public:
    using CBundleElement::CBundleElement;
    std::string GetExhibitName() const;
    // The Locator child at that index, or null.
    std::unique_ptr<CBundleLocator> GetLocator(int index) const;
};

class CBundleExhibit : public CBundleElement {
public:
    using CBundleElement::CBundleElement;
    int GetLocatorCount() const;
};

// The locator's path; for a "Relative" locator (any letter case) and a given document, the
// document's folder followed by the locator's path as it stands.
std::string GetLocatorFullPath(const CBundleLocator& locator, const XMLDoc* bundleDocument);
// For a "Relative" type and a given document: the document's folder followed by the path
// without its first two characters (the ".\" of relative locators). Otherwise unchanged.
std::string ResolveRelativeBundlePath(std::string& path, const std::string& type,
                                      const XMLDoc* bundleDocument);
