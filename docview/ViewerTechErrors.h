#pragma once
#include <cstdint>
#include <string>

// Words for the result codes of the document-viewing layer: a short text for exceptions and
// log lines and a longer description for their details. Unknown codes, 0 included, give
// "Undefined Error." and "Unable to find error code".
std::string GetViewerTechErrorText(std::uint32_t code);
std::string GetViewerTechErrorDetails(std::uint32_t code);
