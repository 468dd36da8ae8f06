#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "tools/testsupport/TestEnvironment.h"

// Side files of the shapes the document-viewing layer writes, made by the tests themselves.
namespace contenttest {

struct BodyRun {
    unsigned start;
    unsigned end;
};

struct Para {
    unsigned position;
    std::string text;  // UTF-8 (and markup) as it stands in the file
};

// A page-info file: one page per list of body runs, ordinals from 1, names from 101.
inline std::string pageInfoXml(const std::vector<std::vector<BodyRun>>& pages) {
    std::string xml = "<?xml version=\"1.0\"?>\n<pageml>\n";
    for (std::size_t i = 0; i < pages.size(); ++i) {
        xml += "  <page ordinal=\"" + std::to_string(i + 1) + "\" name=\"" + std::to_string(i + 101) +
               "\">\n    <body>\n";
        for (const auto& run : pages[i])
            xml += "      <run startoffset=\"" + std::to_string(run.start) + "\" endoffset=\"" +
                   std::to_string(run.end) + "\"/>\n";
        xml += "    </body>\n  </page>\n";
    }
    return xml + "</pageml>\n";
}

// A word-offset file with one "p" per paragraph inside a document of the given type.
inline std::string wordOffsetXml(const std::vector<Para>& paragraphs,
                                 const std::string& documentType = "Text") {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<searchml><document type=\"" +
                      documentType + "\"><doc_content>";
    for (const auto& p : paragraphs)
        xml += "<p offset=\"" + std::to_string(p.position) + "\">" + p.text + "</p>";
    return xml + "</doc_content></document></searchml>\n";
}

inline std::string writeTestFile(const std::string& name, const std::string& bytes) {
    const auto path = testsupport::testRoot() / name;
    testsupport::writeFile(path, bytes);
    return path.string();
}

// Collects the log of one test at the given level; text() ends the log. The logger starts
// afresh on the test's own file, whatever earlier tests of the process did with it.
class LogCapture {
public:
    explicit LogCapture(int level = 0) : m_path(testsupport::testRoot() / "content.log") {
        CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
        CVXLogger::InitLoggerWithLogFileName(m_path.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(level);
    }
    std::string text() {
        CVXLogger::Destroy();
        return testsupport::readFile(m_path);
    }

private:
    std::filesystem::path m_path;
};

}  // namespace contenttest
