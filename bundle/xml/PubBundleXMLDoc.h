#pragma once
#include <string>

#include "bundle/xml/BundleXMLDoc.h"

// The bundle document of the open bundle and of the bundle index: DTDs from the application-data
// folder when it holds them, and documents of the 2001 formats refused as "Deprecated".
class CPubBundleXMLDoc : public CBundleXMLDoc {
public:
    CPubBundleXMLDoc() = default;
    ~CPubBundleXMLDoc() override = default;

    // "Deprecated" for a Bundle or BundleIndex DOCTYPE whose text names a 2001 DTD; else the name.
    std::string FilterDoctypeName(const XmlNodePtr& doctype, const std::string& name) override;
    // The application-data folder when it holds "bundle2003_07_25.dtd", else the installed DTDs.
    std::string GetDtdFolder() override;
    // A document naming a 2001 DTD is not repaired: it stays an older format and is refused.
    bool FixDoctype() override;

    // The application-data folder of the bundle manager; empty until the manager sets it.
    static void SetApplicationDataFolder(const std::string& folder);
    static const std::string& GetApplicationDataFolder();
};
