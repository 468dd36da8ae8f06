/*
 * Turns an office document into a PDF through plat::convert, once LibreOffice and its module for
 * this kind of document are known to be there. The converter's result is translated into the
 * view's own codes, and the PDF it leaves behind is moved to the path the caller asked for.
 */
#include "platform/docview/OfficeConverter.h"

#include <filesystem>

#include "platform/convert/Convert.h"

namespace plat::docview {
namespace {

// The shared library that holds LibreOffice's module for a kind of document.
const char* moduleLibrary(const Format& format) {
    const std::string package = format.officePackage;
    if (package.find("calc") != std::string::npos) return "libsclo.so";
    if (package.find("impress") != std::string::npos) return "libsdlo.so";
    // A package name with neither word in it falls to Writer's library, so a new kind of document
    // is checked against that one.
    return "libswlo.so";
}

}  // namespace

std::string findOfficeProgram(const Settings& settings) {
    return plat::convert::findOfficeProgram(settings.officeProgram);
}

std::uint32_t convertOffice(const Settings& settings, const Format& format, const std::string& input,
                            const std::string& folder, const std::string& pdfPath, std::string& details,
                            const std::function<void(const std::string&)>& logLine) {
    const std::string missing = plat::convert::missingOfficeText(format.officePackage);
    const std::string program = findOfficeProgram(settings);
    // A LibreOffice without the module for this kind converts nothing: name the missing package.
    if (program.empty() || !plat::convert::hasModule(program, moduleLibrary(format))) {
        details = missing;
        return kModuleMissing;
    }
    plat::convert::Options options;
    options.program = program;
    options.profile = settings.officeProfile;
    options.seconds = settings.convertSeconds;
    std::string produced;
    switch (plat::convert::convert(options, input, folder, "pdf", produced, details, logLine)) {
        case plat::convert::Result::Ok:
            break;
        case plat::convert::Result::Missing:
            // Replaces what the conversion may have put in `details`, so both ways to
            // kModuleMissing give the caller the same text.
            details = missing;
            return kModuleMissing;
        case plat::convert::Result::TimedOut:
            return kTimedOut;
        case plat::convert::Result::Failed:
            return kInvalidFile;
    }
    // The error_code form keeps rename from throwing. It moves within one file system and does not
    // copy; a failed move is reported as a failed conversion is.
    std::error_code error;
    std::filesystem::rename(produced, pdfPath, error);
    return error ? kInvalidFile : kOk;
}

}  // namespace plat::docview
