/*
 * Looks up a path by name in a text file of name=path lines beside the program. The file is read
 * on the first call and its entries are kept for the rest of the run; without it every lookup
 * gives "".
 */
#include "platform/sys/BuildTree.h"

#include <fstream>
#include <map>

#include "platform/sys/KnownFolders.h"

namespace plat::sys {

std::string buildTreePath(const std::string& name) {
    // Read once: the file does not change while the program runs.
    static const std::map<std::string, std::string> paths = [] {
        std::map<std::string, std::string> read;
        const std::string folder = knownFolder(KnownFolder::ProgramFolder);
        if (folder.empty()) return read;
        std::ifstream in(folder + "/" + kBuildTreeFile);
        for (std::string line; std::getline(in, line);) {
            // Only the first '=' splits, so "lib=/a=b" gives "/a=b". Lines without a name are
            // skipped, and a repeated name keeps its last path.
            const auto equals = line.find('=');
            if (equals != std::string::npos && equals > 0) read[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return read;
    }();
    const auto found = paths.find(name);
    return found == paths.end() ? std::string() : found->second;
}

}  // namespace plat::sys
