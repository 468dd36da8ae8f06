#include "bundle/xml/DtdFolder.h"

#include "foundation/files/FileText.h"
#include "foundation/files/XFileSys.h"
#include "platform/fs/FileSystem.h"
#include "platform/sys/BuildTree.h"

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
    // Beside the program (installed, "XML" leads to the prefix's share/tessaly/XML).
    const std::string program = programFolder();
    for (const char* sub : {"XML", "xml", "data", "html"}) {
        const std::string candidate = program + sub;
        if (IsFolder(candidate.c_str())) return WithTrailingSeparator(candidate);
    }
    // A program run from the build tree finds the DTDs beside their sources.
    const std::string buildTree = plat::fs::fromHost(plat::sys::buildTreePath("dtd"));
    if (!buildTree.empty() && IsFolder(buildTree.c_str())) return WithTrailingSeparator(buildTree);
    return program;
}
