#include "importlib/readers/PageLimit.h"

#include <fstream>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/text/LogLocation.h"

std::string TooManyPagesReason(std::size_t ceiling) {
    return "it has more than " + std::to_string(ceiling) + " pages, more than a transcript can hold";
}

void RecordTooManyPages(const std::string& inputFile, std::size_t ceiling) {
    const std::string text = "The file " + inputFile + " cannot be imported: " + TooManyPagesReason(ceiling) + ".";
    XErrSetError(kTooManyPagesErrorName, text.c_str());
    if (CVXLogger* logger = CVXLogger::GetLogger(); logger && logger->LoggingAtLevel(2))
        logger->Log(2, KVO_LOG_LOCATION(text).c_str());
}

std::size_t CountFormFeedPages(const std::string& hostPath, std::size_t stopAbove) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return 0;
    std::vector<char> buffer(1 << 16);
    std::size_t pages = 0;
    bool textOnPage = false;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        for (std::streamsize i = 0; i < got; ++i) {
            const char c = buffer[static_cast<std::size_t>(i)];
            if (c == '\f') {
                if (textOnPage && ++pages > stopAbove) return pages;
                textOnPage = false;
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\x1A') {
                textOnPage = true;
            }
        }
    }
    if (textOnPage) ++pages;
    return pages;
}

std::string LinesPerPageReason(int linesPerPage) {
    return "it gives " + std::to_string(linesPerPage) + " lines per page; a transcript page holds " +
           std::to_string(kMinTextLinesPerPage) + " to " + std::to_string(kMaxTextLinesPerPage) + " lines";
}
