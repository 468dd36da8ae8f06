#pragma once
// For the window layer's .cpp files only: the two parts of a command's string-table text,
// "prompt\ntip": the prompt the status bar shows and the tip of a bar button.
#include <string>

#include "platform/ui/Resources.h"

namespace plat::ui {

inline std::string commandPrompt(int id) {
    const std::string text = res::loadString(id).value_or(std::string());
    return text.substr(0, text.find('\n'));
}

inline std::string commandTip(int id) {
    const std::string text = res::loadString(id).value_or(std::string());
    const std::size_t newline = text.find('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

}  // namespace plat::ui
