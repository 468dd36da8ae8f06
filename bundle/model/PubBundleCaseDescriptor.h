#pragma once
#include <string>

#include "foundation/xml/XMLDoc.h"

// The case of a bundle: the CaseDescriptor element's attributes and its text (the caption).
class CPubBundleCaseDescriptor {
public:
    CPubBundleCaseDescriptor() = default;
    // A missing attribute gives an empty text.
    explicit CPubBundleCaseDescriptor(const XmlNodePtr& element);

    // A new CaseDescriptor element (a deep clone the caller inserts); null when the template lacks it.
    XmlNodePtr CreateNode() const;

    std::string m_strPlaintiff;
    std::string m_strDefendant;
    std::string m_strCaption;
    std::string m_strNumber;
    std::string m_strType;
};
