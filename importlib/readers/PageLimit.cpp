#include "importlib/readers/PageLimit.h"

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
