/*
 * Copies a publisher's data between a Zevudezir element and the text members of a value. Most
 * members are texts of child elements, while phone, fax and scheduling page sit in attributes of
 * theirs. Reading joins the parts of a phone or fax number into one text, and writing keeps that
 * text whole.
 */
#include "bundle/model/PubBundlePublisher.h"

#include "bundle/xml/BundleTemplates.h"
#include "bundle/xml/BundleXmlHelpers.h"

namespace {

// Prefix 1, AreaCode 212 and Number 5550100 give "1(212)5550100"; without an AreaCode the brackets
// are left out as well, giving "15550100".
std::string readNumber(const XmlNodePtr& element) {
    std::string text = XMLDoc::GetAttributeValue(element, "Prefix");
    const std::string areaCode = XMLDoc::GetAttributeValue(element, "AreaCode");
    if (!areaCode.empty()) text += "(" + areaCode + ")";
    return text + XMLDoc::GetAttributeValue(element, "Number");
}

}  // namespace

CPubBundlePublisher::CPubBundlePublisher(const XmlNodePtr& zevudezir)
    : m_strCompanyName(ChildText(zevudezir, "CompanyName")),
      m_strAddress(ChildText(zevudezir, "Address")),
      m_strCity(ChildText(zevudezir, "City")),
      m_strState(ChildText(zevudezir, "State")),
      m_strZipCode(ChildText(zevudezir, "ZipCode")),
      m_strPhone(readNumber(ChildElement(zevudezir, "Phone"))),
      m_strFax(readNumber(ChildElement(zevudezir, "Fax"))),
      m_strEmail(ChildText(zevudezir, "Email")),
      m_strSchedulingPage(XMLDoc::GetAttributeValue(ChildElement(zevudezir, "SchedulingPage"), "URL")),
      m_strLogo(ChildText(zevudezir, "Logo")) {}

XmlNodePtr CPubBundlePublisher::ToElement(const CPubBundlePublisher& publisher) {
    const XmlNodePtr element = BuildTemplateElement(bundle_templates::kPublisher, {"Zevudezir"});
    if (element.isNull()) return element;
    PutChildText(element, "CompanyName", publisher.m_strCompanyName);
    PutChildText(element, "Address", publisher.m_strAddress);
    PutChildText(element, "City", publisher.m_strCity);
    PutChildText(element, "State", publisher.m_strState);
    PutChildText(element, "ZipCode", publisher.m_strZipCode);
    // The joined text goes into Number alone. Prefix and AreaCode keep whatever the template
    // holds, and a later read would put that in front.
    if (const XmlNodePtr phone = ChildElement(element, "Phone"))
        XMLDoc::PutAttributeValue(phone, "Number", publisher.m_strPhone);
    if (const XmlNodePtr fax = ChildElement(element, "Fax"))
        XMLDoc::PutAttributeValue(fax, "Number", publisher.m_strFax);
    PutChildText(element, "Email", publisher.m_strEmail);
    if (const XmlNodePtr page = ChildElement(element, "SchedulingPage"))
        XMLDoc::PutAttributeValue(page, "URL", publisher.m_strSchedulingPage);
    PutChildText(element, "Logo", publisher.m_strLogo);
    return element;
}
