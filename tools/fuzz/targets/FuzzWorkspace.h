#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace fuzz {

// The folders one input may touch: the input file is written into a private folder below
// HOME, and the parsers' temporary files go to TMPDIR (the process's private folder there). On
// destruction it checks that the parsers left nothing behind anywhere below TMPDIR (an extracted
// name that escaped its folder would show up there) and empties the input folder for the next
// input.
class Workspace {
public:
    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Writes the input as a file of that name in the input folder; its path.
    std::string writeInput(const std::string& name, const std::uint8_t* data, std::size_t size);
    const std::filesystem::path& inputFolder() const { return m_input; }
    const std::filesystem::path& tempFolder() const { return m_temp; }

private:
    std::set<std::string> listTemp() const;

    std::filesystem::path m_input;
    std::filesystem::path m_temp;
    std::set<std::string> m_tempBefore;
};

// Whether `path` lies strictly below `folder` once both are made absolute and resolved.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder);

// Fonts and painters need an application object: one, offscreen, made at the first call and kept
// for the process.
void ensureGuiApplication();

// Little-endian reading of an input prefix, for targets that take parameters from the input.
std::uint32_t takeU32(const std::uint8_t*& data, std::size_t& size);

}  // namespace fuzz
