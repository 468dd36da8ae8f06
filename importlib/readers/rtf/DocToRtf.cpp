#include "importlib/readers/rtf/DocToRtf.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/fs/FileSystem.h"
#include "platform/text/Cp1252.h"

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

// The last line LibreOffice printed that is not blank, trimmed, as the system's text; the private
// folder it worked in (named `workFolder`, in a path or a file URL) is left out of the names it
// gives, which keep only the file's own name.
std::string LastWords(const std::vector<std::string>& lines, const std::string& workFolder) {
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const std::size_t first = line->find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        std::string said = line->substr(first, line->find_last_not_of(" \t\r") + 1 - first);
        std::size_t at = 0;
        while (!workFolder.empty() && (at = said.find(workFolder + "/")) != std::string::npos) {
            const std::size_t start = said.find_last_of(" \t<>'\"(", at);
            const std::size_t from = start == std::string::npos ? 0 : start + 1;
            said.erase(from, at + workFolder.size() + 1 - from);
        }
        return plat::text::utf8ToCp1252(said);
    }
    return {};
}

}  // namespace

int CDocToRtf::Convert(const std::string& source, const std::string& target) {
    m_strDetails.clear();
    m_Lines.clear();
    const std::string fileName = fs::path(source).filename().string();
    const std::string program = plat::convert::findOfficeProgram(m_Options.program);
    if (program.empty() || !plat::convert::hasModule(program, "libswlo.so")) {
        m_strDetails = MissingOffice();
        return kOfficeMissing;
    }
    // The names are the system's (Windows-1252); the files on disk carry their host names.
    const std::string hostSource = plat::fs::hostName(source);
    const std::string hostTarget = plat::fs::hostName(target);
    const auto unreadable = [&] {
        m_strDetails = "The file " + fileName + " cannot be read.";
        return kUnreadable;
    };
    std::FILE* probe = std::fopen(hostSource.c_str(), "rb");
    if (!probe) return unreadable();
    std::fclose(probe);

    fs::path folder = fs::path(hostTarget).parent_path();
    if (folder.empty()) folder = ".";
    WorkFolder work(folder);
    if (work.Path().empty()) {
        m_strDetails = "No working folder could be made beside " + target + ".";
        return kRefused;
    }
    const fs::path copy = work.Path() / ("document" + PlainExtension(source));
    std::error_code error;
    if (!fs::copy_file(hostSource, copy, error)) return unreadable();

    plat::convert::Options options = m_Options;
    options.program = program;
    options.cancel = &m_bCancel;
    std::string produced;
    std::string details;
    const plat::convert::Result result =
        plat::convert::convert(options, copy.string(), work.Path().string(), "rtf", produced, details,
                               [this](const std::string& line) { m_Lines.push_back(line); });
    if (m_bCancel) {
        m_strDetails = "The conversion of " + fileName + " was cancelled.";
        return kCancelled;
    }
    switch (result) {
        case plat::convert::Result::Ok:
            break;
        case plat::convert::Result::Missing:
            m_strDetails = MissingOffice();
            return kOfficeMissing;
        case plat::convert::Result::TimedOut:
            m_strDetails = "LibreOffice did not finish converting " + fileName + " within " +
                           std::to_string(std::max(1, m_Options.seconds)) + " s.";
            return kTimedOut;
        case plat::convert::Result::Failed: {
            // Its last words name the cause (a damaged file, a missing filter, a full disk); without
            // them the reason is ours (its exit status, a profile that cannot be made).
            const std::string said = LastWords(m_Lines, work.Path().filename().string());
            m_strDetails = "The conversion of " + fileName + " failed" +
                           (said.empty() ? ": " + details : ". LibreOffice said: " + said);
            return kRefused;
        }
    }
    fs::rename(produced, hostTarget, error);
    if (error) {
        error.clear();
        fs::copy_file(produced, hostTarget, fs::copy_options::overwrite_existing, error);
    }
    if (error) {
        m_strDetails = "The converted " + fileName + " cannot be written: " + error.message() + ".";
        return kRefused;
    }
    return kConverted;
}
