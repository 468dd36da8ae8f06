#pragma once
#include <string>

#include "foundation/xml/XMLDoc.h"

// The client of a bundle: the Client element's Reference attribute and its text.
class CPubBundleClient {
public:
    CPubBundleClient() = default;
    explicit CPubBundleClient(const XmlNodePtr& element);

    std::string m_strReference;
    std::string m_strName;
};
