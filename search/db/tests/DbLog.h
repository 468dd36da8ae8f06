#pragma once
#include <sstream>
#include <string>
#include <vector>

namespace dbtest {

// The lines of a log text at a level ("DEBUG", "WARN", "ERROR") that hold a piece of text.
inline std::vector<std::string> logLines(const std::string& log, const char* level,
                                         const std::string& piece = "") {
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    const std::string marker = std::string(" ") + level + " ";
    while (std::getline(in, line))
        if (line.find(marker) != std::string::npos && line.find(piece) != std::string::npos)
            lines.push_back(line);
    return lines;
}

}  // namespace dbtest
