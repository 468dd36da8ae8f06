#pragma once
#include <string>
#include <vector>

// The outside program's work: `IN OUT -t PageInfo|WordInfo` (host, UTF-8 arguments) writes the
// page-information or word-offset file of IN into OUT with the document-viewing layer. Returns
// the exit code: 0 done, 1 bad usage, 2 failure, with the reason in `error`.
int RunCreateViewerTechXml(const std::vector<std::string>& arguments, std::string& error);
