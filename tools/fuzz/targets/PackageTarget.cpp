// The bundle package (.ptz) reader with its signature check, and the bundle it unpacks, which
// must keep every locator inside its folder.
#include <filesystem>
#include <string>

#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleTranscript.h"
#include "bundle/package/ReaderPTZ.h"
#include "platform/fs/FileSystem.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {
// Every file the reader left in the folder lies inside it (symbolic links included).
void checkFolder(const std::string& folder) {
    const std::optional<std::string> host = plat::fs::hostPath(folder);
    FUZZ_CHECK(host.has_value());
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(*host, error), end; !error && it != end;
         it.increment(error)) {
        FUZZ_CHECK(!it->is_symlink());
        FUZZ_CHECK(isInside(it->path(), *host));
    }
}

void readBundle(const std::string& folder) {
    CPubBundle bundle(folder + "bundle.xml");
    if (!bundle.IsLoaded()) return;
    bundle.SetConfinedToFolder(true);
    CPubBundleTranscript transcript;
    auto& transcripts = bundle.GetTranscriptIterator();
    for (transcripts.Reset(); transcripts.Next(transcript);)
        bundle.IsInsideBundleFolder(transcript.m_strLocatorPath);
}
}  // namespace

void fuzzPackage(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("input.ptz", data, size);
    for (bool bundleOnly : {true, false}) {
        CReaderPTZ reader;
        std::string folder;
        const int result = reader.Open(path.c_str(), folder, bundleOnly);
        FUZZ_CHECK(result >= CReaderPTZ::ok && result <= CReaderPTZ::badSignature);
        if (result != CReaderPTZ::ok) {
            FUZZ_CHECK(folder.empty() || !plat::fs::exists(folder));
            continue;
        }
        checkFolder(folder);
        readBundle(folder);
        reader.Close();
        FUZZ_CHECK(!plat::fs::exists(folder));
    }
}

}  // namespace fuzz
