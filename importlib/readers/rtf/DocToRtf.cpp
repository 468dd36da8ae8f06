#include "importlib/readers/rtf/DocToRtf.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/fs/FileSystem.h"

namespace fs = std::filesystem;

namespace {

std::string MissingOffice() {
    return plat::convert::missingOfficeText("libreoffice-writer-nogui");
}

// The source's extension when it is a plain one (LibreOffice picks its filter by it); the copy
// never carries a name from outside.
std::string PlainExtension(const std::string& source) {
    const std::string extension = fs::path(source).extension().string();
    if (extension.size() < 2 || extension.size() > 9) return "";
    for (std::size_t i = 1; i < extension.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(extension[i]))) return "";
    return extension;
}

// A private folder beside the target, removed with everything in it when the conversion ends.
class WorkFolder {
public:
    explicit WorkFolder(const fs::path& beside) {
        std::string pattern = (beside / ".docrtf-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~WorkFolder() {
        std::error_code error;
        if (!m_path.empty()) fs::remove_all(m_path, error);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

}  // namespace

int CDocToRtf::Convert(const std::string& source, const std::string& target) {
    m_strDetails.clear();
    const std::string program = plat::convert::findOfficeProgram(m_Options.program);
    if (program.empty() || !plat::convert::hasModule(program, "libswlo.so")) {
        m_strDetails = MissingOffice();
        return -1;
    }
    // The names are the system's (Windows-1252); the files on disk carry their host names.
    const std::string hostSource = plat::fs::hostName(source);
    const std::string hostTarget = plat::fs::hostName(target);
    std::FILE* probe = std::fopen(hostSource.c_str(), "rb");
    if (!probe) return -2;
    std::fclose(probe);

    fs::path folder = fs::path(hostTarget).parent_path();
    if (folder.empty()) folder = ".";
    WorkFolder work(folder);
    if (work.Path().empty()) return -3;
    const fs::path copy = work.Path() / ("document" + PlainExtension(source));
    std::error_code error;
    if (!fs::copy_file(hostSource, copy, error)) return -2;

    plat::convert::Options options = m_Options;
    options.program = program;
    std::string produced;
    switch (plat::convert::convert(options, copy.string(), work.Path().string(), "rtf", produced,
                                   m_strDetails, [](const std::string&) {})) {
        case plat::convert::Result::Ok:
            break;
        case plat::convert::Result::Missing:
            m_strDetails = MissingOffice();
            return -1;
        case plat::convert::Result::TimedOut:
        case plat::convert::Result::Failed:
            return -3;
    }
    fs::rename(produced, hostTarget, error);
    if (error) {
        error.clear();
        fs::copy_file(produced, hostTarget, fs::copy_options::overwrite_existing, error);
    }
    return error ? -3 : 0;
}
