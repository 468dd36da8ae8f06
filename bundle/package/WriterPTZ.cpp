/*
 * Packs a bundle folder into a zip whose first member holds a digest of the members behind it.
 * CollectFiles fixes the package order; WriteNew runs one digest over the files in that order,
 * writes its text to "sign.xml" in a temporary folder, and passes the same list to the zip engine.
 * The order must match on both sides, because CReaderPTZ digests the members again by ascending
 * index. The finished zip is then copied next to the target and renamed over it.
 */
#include "bundle/package/WriterPTZ.h"

#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include "bundle/manager/BundlePaths.h"
#include "bundle/package/HashPTZ.h"
#include "devkit/VXLogger.h"
#include "foundation/files/FileText.h"
#include "foundation/files/TempFolder.h"
#include "foundation/files/XFileSys.h"
#include "foundation/zip/ZlibEngine.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CharClass.h"

namespace {

constexpr int kCompressionLevel = 6;

// Besides folders, this drops names that begin with ".." and names with ".ficache" anywhere in
// them, compared with letter case.
bool isPacked(const plat::fs::DirEntry& entry) {
    const std::string& name = entry.name;
    return !entry.status.isDirectory && name != "." && name.rfind("..", 0) != 0 &&
           name.find(".ficache") == std::string::npos;
}

// Collects in the reverse of package order: every file goes in front of those before it.
class FileCollector {
public:
    // The folder must end with '/', as names are appended to it directly; CollectFiles sees to
    // that.
    explicit FileCollector(std::string folder) : m_folder(std::move(folder)) {}

    // Takes the files directly in the subfolder and does not descend further. A folder that cannot
    // be listed adds nothing. Member names keep the subfolder, as in "Links/a.pex".
    void AddFolder(const std::string& subfolder) {
        std::vector<plat::fs::DirEntry> entries;
        if (plat::fs::listDirectory(m_folder + subfolder, "*.*", entries) != 0) return;
        for (const plat::fs::DirEntry& entry : entries) {
            if (isPacked(entry)) Add(m_folder + subfolder + "/" + entry.name, subfolder + "/" + entry.name);
        }
    }
    void AddPattern(const std::string& pattern) {
        std::vector<plat::fs::DirEntry> entries;
        if (plat::fs::listDirectory(m_folder, pattern, entries) != 0) return;
        for (const plat::fs::DirEntry& entry : entries) {
            if (isPacked(entry)) Add(m_folder + entry.name, entry.name);
        }
    }
    void AddIfPresent(const std::string& name) {
        if (plat::fs::exists(m_folder + name) && !plat::fs::isDirectory(m_folder + name))
            Add(m_folder + name, name);
    }
    std::vector<CAddFilePTZ> Files() const { return {m_files.begin(), m_files.end()}; }

private:
    // Files ending in ".ptx" or ".pex", in any letter case, are marked to be stored uncompressed.
    void Add(const std::string& path, const std::string& name) {
        const bool store =
            plat::text::endsWithNoCase(name, ".ptx") || plat::text::endsWithNoCase(name, ".pex");
        m_files.push_front(CAddFilePTZ{path, name, store});
    }

    std::string m_folder;
    std::deque<CAddFilePTZ> m_files;
};

// A file that cannot be read adds nothing to the digest.
void feedFile(CHashPTZ& digest, const std::string& path) {
    plat::fs::File file;
    if (file.open(path, plat::fs::Access::Read, plat::fs::Share::Read, plat::fs::Disposition::OpenExisting) !=
        0)
        return;
    // The buffer is 1024 digest pieces of 64 bytes, so a full read always ends on a piece
    // boundary.
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        std::size_t done = 0;
        if (file.read(buffer.data(), buffer.size(), done) != 0 || done == 0) return;
        digest.Feed(buffer.data(), done);
        // A short read counts as the end of the file, so only the last chunk may break the 64-byte
        // step. A file of 100,000 bytes is fed as 65,536 and then 34,464 bytes.
        if (done < buffer.size()) return;
    }
}

// Moves `from` over `to` in one step (same folder), replacing an existing file.
int replaceFile(const std::string& from, const std::string& to) {
    const auto hostFrom = plat::fs::hostPath(from);
    const auto hostTo = plat::fs::hostPath(to);
    if (!hostFrom || !hostTo) return ENOENT;
    // The rename replaces an existing target on POSIX systems; errno is read at once, before
    // another call can change it.
    return std::rename(hostFrom->c_str(), hostTo->c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::vector<CAddFilePTZ> CWriterPTZ::CollectFiles(const std::string& bundleFolder) {
    std::string folder = ForwardSlashes(bundleFolder);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    FileCollector collector(folder);
    // What is added first ends up last. The list comes out as bundle.xml, the DTDs, CoverPage.htm,
    // CoverPageUserInfo.xml, the GIFs, the JPGs, then Summaries, Transcripts, Exhibits, Video and
    // Links. Changing the calls here changes the package order.
    for (const char* subfolder : {"Links", "Video", "Exhibits", "Transcripts", "Summaries"})
        collector.AddFolder(subfolder);
    collector.AddPattern("*.jpg");
    collector.AddPattern("*.gif");
    collector.AddIfPresent("CoverPageUserInfo.xml");
    collector.AddIfPresent("CoverPage.htm");
    collector.AddPattern("*.dtd");
    collector.AddIfPresent("bundle.xml");
    return collector.Files();
}

int CWriterPTZ::WriteNew(const char* packagePath, const char* bundleFolder) {
    static const char* const kSignature = "int CWriterPTZ::WriteNew(const char*, const char*)";
    std::string folder = ForwardSlashes(bundleFolder ? bundleFolder : "");
    if (!folder.empty() && folder.back() != '/') folder += '/';
    if (packagePath == nullptr || folder.empty() || !plat::fs::exists(folder + "bundle.xml")) {
        VXLogPPErrorF("%s: Failed to access bundle.xml", kSignature);
        return noBundle;
    }
    // Holds "sign.xml" and the unfinished zip, and is removed with its contents on every return.
    CTempFolder temp;
    if (temp.GetPath().empty()) {
        VXLogPPErrorF("%s: no temporary folder for the signature: %s", kSignature, TempFolderProblem().c_str());
        return signFailed;
    }
    const std::string signPath = temp.GetPath() + "/sign.xml";
    const std::string zipPath = temp.GetPath() + "/~ziptemp.zip";

    const std::vector<CAddFilePTZ> files = CollectFiles(folder);
    CHashPTZ digest;
    // One digest object runs through all files, so its state and work block carry over from file
    // to file and the result depends on their order.
    for (const CAddFilePTZ& file : files) feedFile(digest, file.m_strPath);
    if (!WriteWholeFile(signPath, "<Sign>" + digest.Finish() + "</Sign>")) {
        VXLogPPErrorF("%s: Failed to WriteSigData", kSignature);
        return signFailed;
    }

    // These arrays hold pointers into signPath and files, so neither may change until the zip call
    // returns.
    std::vector<const char*> sources{signPath.c_str()};
    std::vector<const char*> names{"sign.xml"};
    // An array of bool, since a vector of bool cannot give a bool pointer. It starts out all
    // false, and entry 0 belongs to "sign.xml", so file i uses entry i + 1.
    const auto storeFlags = std::make_unique<bool[]>(files.size() + 1);  // sign.xml is deflated
    for (std::size_t i = 0; i < files.size(); ++i) {
        sources.push_back(files[i].m_strPath.c_str());
        names.push_back(files[i].m_strName.c_str());
        storeFlags[i + 1] = files[i].m_bStore;
    }
    ZlibEngineEx engine;
    if (engine.ZIPcompressEx(static_cast<int>(sources.size()), sources.data(), names.data(), zipPath.c_str(),
                             kCompressionLevel, storeFlags.get()) != 0) {
        VXLogPPErrorF("%s: Failed to create zip.", kSignature);
        return zipFailed;
    }
    // Copied beside the package under a unique name and renamed over it, so a failed copy leaves
    // the old package, and saves running at the same time never share a scratch file.
    const std::string target = packagePath;
    std::string partial;
    // Each step runs only if the one before succeeded, and the first error is the one logged.
    // Making the scratch file in the target's folder keeps the rename within one folder.
    int error = plat::fs::makeTempFileName(FolderOfPath(target), "~pz", partial);
    if (error == 0) error = plat::fs::copyFile(zipPath, partial, false);
    if (error == 0) error = replaceFile(partial, target);
    if (error != 0) {
        if (!partial.empty()) plat::fs::removeFile(partial);
        VXLogPPErrorF("%s: Failed to copy file: %d", kSignature, error);
        return zipFailed;
    }
    return ok;
}
