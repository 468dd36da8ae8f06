#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace seedgen {

// Writes one seed file of the corpus, making its folder first.
inline void writeSeedFile(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bytes of a file, empty when it cannot be read.
inline std::string readSeedFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace seedgen
