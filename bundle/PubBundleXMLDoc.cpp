/*
 * Adapts the bundle document to published bundles: it prefers DTDs from an application data folder
 * and singles out two old DOCTYPE forms. The folder is shared by all documents of the process and
 * has to be set before a load for that load to use it. Old forms are renamed "Deprecated", the
 * name AcceptLoadedDoctype refuses, and are not repaired.
 */
#include "bundle/PubBundleXMLDoc.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

#include "bundle/FileText.h"
#include "foundation/files/XFileSys.h"

namespace {

// A static inside the function is built on first use, so it is ready even for calls made during
// static initialisation.
std::string& applicationDataFolder() {
    static std::string folder;
    return folder;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The deprecated form a DOCTYPE text belongs to, given its root name; false for current forms.
bool namesDeprecatedDtd(const std::string& name, const std::string& doctypeText) {
    // Lowered so that the DTD names below match in whatever case the file spells them.
    const std::string text = lowerCase(doctypeText);
    if (strcasecmp(name.c_str(), "Bundle") == 0)
        return text.find("bundle2001_12_12.dtd") != std::string::npos;
    if (strcasecmp(name.c_str(), "BundleIndex") == 0)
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
    // The bundle DTD stands for the whole set: if it is missing, the base class's folder is used
    // for every DTD.
    if (!folder.empty() && GetFileStatus(JoinPath(folder, "bundle2003_07_25.dtd").c_str(), status)) {
        return folder.back() == '/' ? folder : folder + "/";
    }
    return CBundleXMLDoc::GetDtdFolder();
}

bool CPubBundleXMLDoc::FixDoctype() {
    const XmlDocumentPtr* document = GetDocument();
    // Returning false means no copy is written and the path stays as it was. The document pointer
    // can be null, in which case the ordinary repair goes ahead.
    if (document && namesDeprecatedDtd(document->doctypeName(), document->doctype().xml())) return false;
    return CBundleXMLDoc::FixDoctype();
}
