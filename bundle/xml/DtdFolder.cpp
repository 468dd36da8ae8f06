#include "bundle/xml/DtdFolder.h"

#include "foundation/files/FileText.h"
#include "foundation/files/XFileSys.h"

#ifndef TESSALY_DTD_INSTALL_DIR
#define TESSALY_DTD_INSTALL_DIR ""
#endif
#ifndef TESSALY_DTD_BUILD_DIR
#define TESSALY_DTD_BUILD_DIR ""
#endif

namespace {

std::string& dtdFolderOverride() {
    static std::string folder;
    return folder;
}

std::string programFolder() {
    const std::string module = GetModuleFilePath();
    const auto slash = module.find_last_of('/');
    return slash == std::string::npos ? std::string() : module.substr(0, slash + 1);
}

}  // namespace

void SetDtdFolder(const std::string& folder) {
    dtdFolderOverride() = folder;
}

std::string FindDtdFolder() {
    if (!dtdFolderOverride().empty()) return WithTrailingSeparator(dtdFolderOverride());
    const std::string installed = TESSALY_DTD_INSTALL_DIR;
    if (!installed.empty() && IsFolder(installed.c_str())) return WithTrailingSeparator(installed);
    const std::string program = programFolder();
    for (const char* sub : {"XML", "xml", "data", "html"}) {
        const std::string candidate = program + sub;
        if (IsFolder(candidate.c_str())) return WithTrailingSeparator(candidate);
    }
    // A program run from the build tree finds the DTDs beside their sources.
    const std::string buildTree = TESSALY_DTD_BUILD_DIR;
    if (!buildTree.empty() && IsFolder(buildTree.c_str())) return WithTrailingSeparator(buildTree);
    return program;
}
