#pragma once
#include <string>

#include "foundation/xml/XMLDoc.h"

// The firm that published a bundle; its XML form is the Zevudezir element of bundle.xml.
class CPubBundlePublisher {
public:
    CPubBundlePublisher() = default;
    // Reads a Zevudezir element; a missing child leaves its member empty.
    explicit CPubBundlePublisher(const XmlNodePtr& zevudezir);

    // The filled Zevudezir element of a new scratch document (the caller inserts it), or null
    // when the template's element cannot be found. Its Client child stays empty.
    static XmlNodePtr ToElement(const CPubBundlePublisher& publisher);

    std::string m_strCompanyName;
    std::string m_strAddress;
    std::string m_strCity;
    std::string m_strState;
    std::string m_strZipCode;
    std::string m_strPhone;  // one text; read as Prefix, "(" AreaCode ")" when set, Number
    std::string m_strFax;
    std::string m_strEmail;
    std::string m_strSchedulingPage;
    std::string m_strLogo;  // file name of the logo picture in the bundle folder
    int m_nUnstored = 0;    // kept in memory only
};
