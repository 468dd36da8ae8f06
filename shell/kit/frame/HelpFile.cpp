#include "shell/kit/frame/HelpFile.h"

namespace {
std::string& helpFilePath() {
    static std::string path;
    return path;
}
}  // namespace

void SetHelpFilePath(const std::string& path) {
    helpFilePath() = path;
}

const std::string& GetHelpFilePath() {
    return helpFilePath();
}
