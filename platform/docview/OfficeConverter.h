#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/docview/Docview.h"
#include "platform/docview/Formats.h"

namespace plat::docview {

// Converts an office document (a copy under our own name) into `pdfPath` with LibreOffice
// (plat::convert), working in `folder`. Returns kOk, kModuleMissing (with `details` naming the package to
// install), kTimedOut or kInvalidFile. Each line LibreOffice prints goes to `logLine`.
std::uint32_t convertOffice(const Settings& settings, const Format& format, const std::string& input,
                            const std::string& folder, const std::string& pdfPath, std::string& details,
                            const std::function<void(const std::string&)>& logLine);

// LibreOffice's program as the settings name it, else the first on PATH, else its Debian place;
// empty when none is there.
std::string findOfficeProgram(const Settings& settings);

}  // namespace plat::docview
