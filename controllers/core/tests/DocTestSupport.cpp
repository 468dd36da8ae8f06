/*
 * Stands in for the exhibit-files service in document tests and adds sample documents to a bundle.
 * Calls that would write are logged in `calls` before they act, so a test can check their order
 * and arguments. Native extraction and copying also leave real files behind, while saving pages
 * only logs and answers.
 */
#include "DocTestSupport.h"

#include <filesystem>

#include "devkit/VXException.h"

bool FakeExhibitFiles::ReadMetadata(const std::string& path, SExhibitMetadata& out) {
    if (throwOnRead) ThrowVXExceptionFn(0, "Damaged exhibit", path.c_str(), "Fake", 1, false);
    // Looked up by file name alone, so a test can register "a.pex" without knowing the folder. The
    // file must also exist on disk, or the read fails despite the entry.
    const auto found = metadata.find(std::filesystem::path(path).filename().string());
    if (found == metadata.end() || !std::filesystem::exists(path)) return false;
    out = found->second;
    return true;
}

bool FakeExhibitFiles::ExtractNativeFile(const std::string& path, const std::string& target) {
    calls.push_back("native " + target);
    testsupport::writeFile(target, "native of " + std::filesystem::path(path).filename().string());
    return true;
}

bool FakeExhibitFiles::CopyWithMetadata(const std::string& path, const std::string& target,
                                        const SExhibitMetadata& data) {
    calls.push_back("pex " + target + " " + data.m_strName);
    // The bytes are copied unchanged; the metadata shows up only as the name in the log. A missing
    // source makes copy_file throw.
    std::filesystem::copy_file(path, target, std::filesystem::copy_options::overwrite_existing);
    return true;
}

bool FakeExhibitFiles::SavePagesAs(const std::string&, const std::string& folder, const std::string& title,
                                   const std::string& extension) {
    calls.push_back("pages " + folder + " " + title + " " + extension);
    // Extensions are compared with their dot and exact case, so ".tif" is accepted and "tif" is
    // not.
    for (const std::string& type : writable)
        if (type == extension) return true;
    return false;
}

std::string FakeExhibitFiles::BuildSaveAsFilter(const std::vector<std::string>& names,
                                                std::vector<std::string>& firsts) {
    std::string filter;
    for (const std::string& name : names) {
        // Taken without the dot: "page.tif" gives "Image tif (*.tif)|*.tif|" and "tif" in
        // `firsts`. For a name without a dot, npos + 1 wraps to 0 and the whole name is used.
        const std::string extension = name.substr(name.rfind('.') + 1);
        filter += "Image " + extension + " (*." + extension + ")|*." + extension + "|";
        firsts.push_back(extension);
    }
    return filter;
}

CContentId AddDocument(CBundleManager& bundles, const std::string& guid, const std::string& bytes) {
    const std::string folder = bundles.GetExhibitsFolder();
    testsupport::writeFile(folder + guid + ".pex", bytes);
    CPubBundleExhibit exhibit;
    exhibit.m_strGUID = guid;
    exhibit.m_strExhibitTitle = guid;
    CPubBundleExhibitItem item;
    item.m_strGUID = guid + "-item";
    // The bundle stores a relative path with backslashes, while the file above is written through
    // the real folder path; both must name the same .pex file.
    item.m_strPath = ".\\Exhibits\\" + guid + ".pex";
    item.m_strPathType = "Relative";
    item.m_strImageType = "PEX";
    exhibit.AddExhibitItem(item);
    bundles.GetCurrentBundle()->AddExhibit(exhibit, false);
    return CContentId(CContentId::kindDocument, guid);
}
