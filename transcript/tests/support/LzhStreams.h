#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace txtest {

// The bare lh5 stream of `input`, as the container stores it after the size word.
std::vector<std::uint8_t> lzhEncode(const std::vector<std::uint8_t>& input);

// A one-member LHA archive (level-0 header, method "-lh5-") holding an already coded stream,
// so that an independent extractor can check our coder.
std::string wrapInLh5Archive(const std::string& memberName, const std::vector<std::uint8_t>& original,
                             const std::vector<std::uint8_t>& coded);

// The path of an executable `name` found on the PATH, or empty.
std::string findProgram(const std::string& name);

// Runs a program from an argument vector in `folder`; its exit code, or -1.
int runProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder);

}  // namespace txtest
