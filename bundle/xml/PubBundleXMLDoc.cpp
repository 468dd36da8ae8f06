/*
 * Adapts the bundle document in two ways: where its DTDs come from and which old formats it turns
 * away. A DOCTYPE naming a 2001 DTD is renamed "Deprecated", which the base class's Load refuses.
 */
#include "bundle/xml/PubBundleXMLDoc.h"

#include "foundation/files/FileText.h"
#include "foundation/files/XFileSys.h"
#include "platform/text/CharClass.h"

namespace {

// One folder for the whole process, so setting it affects the DTD lookups of existing documents
// too.
std::string& applicationDataFolder() {
    static std::string folder;
    return folder;
}

// The deprecated form a DOCTYPE text belongs to, given its root name; false for current forms.
bool namesDeprecatedDtd(const std::string& name, const std::string& doctypeText) {
    // Lower-cased so the file name matches in any letter case; the names searched for below must
    // therefore be lower case.
    const std::string text = plat::text::toLower(doctypeText);
    if (plat::text::equalNoCase(name, "Bundle"))
        return text.find("bundle2001_12_12.dtd") != std::string::npos;
    if (plat::text::equalNoCase(name, "BundleIndex"))
        return text.find("bundleindex2001_12_11.dtd") != std::string::npos;
    return false;
}

}  // namespace

void CPubBundleXMLDoc::SetApplicationDataFolder(const std::string& folder) {
    applicationDataFolder() = folder;
}

const std::string& CPubBundleXMLDoc::GetApplicationDataFolder() {
    return applicationDataFolder();
}

std::string CPubBundleXMLDoc::FilterDoctypeName(const XmlNodePtr& doctype, const std::string& name) {
    return namesDeprecatedDtd(name, doctype.xml()) ? "Deprecated" : name;
}

std::string CPubBundleXMLDoc::GetDtdFolder() {
    const std::string& folder = applicationDataFolder();
    XFileStatus status;
    // This one file vouches for the whole folder: once it is found, the other DTDs are looked for
    // there too, with no fallback to the installed ones.
    if (!folder.empty() && GetFileStatus(JoinPath(folder, "bundle2003_07_25.dtd").c_str(), status)) {
        return WithTrailingSeparator(folder);
    }
    return CBundleXMLDoc::GetDtdFolder();
}

bool CPubBundleXMLDoc::FixDoctype() {
    const XmlDocumentPtr* document = GetDocument();
    // Must come before the repair, which replaces the DOCTYPE line and with it the DTD name this
    // test relies on.
    if (document && namesDeprecatedDtd(document->doctypeName(), document->doctype().xml())) return false;
    return CBundleXMLDoc::FixDoctype();
}
