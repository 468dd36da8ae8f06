#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "transcript/tests/support/PageItemWriter.h"

class CThemeManager;
class CTXAuxData;

namespace txtest {

struct ContainerItem {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> data;  // empty: an empty item (directory offset 0)
};

struct ContainerSpec {
    std::vector<ContainerItem> items;
    std::optional<std::vector<std::uint8_t>> auxData;  // nullopt: aux offset 0
    // Non-empty: the body and aux item are enciphered with this text as key, as given (the
    // real writer upper-cases first). Empty: a plain container padded with "blahbla".
    std::string password;
    // Bytes in front of the container (a self-extracting program); the base offset is its
    // size, which must be a multiple of 8 for an enciphered container.
    std::string executableStub;
};

// The bytes of a transcript container file with a valid trailer.
std::string buildContainer(const ContainerSpec& spec);

// A transcript container whose items are these pages, numbered from firstPageNumber, without
// aux data.
std::string buildTranscript(const std::vector<PageRecord>& pages, std::uint32_t firstPageNumber = 1,
                            const std::string& password = {});

// A transcript container whose pages, numbered from 1, hold one line each with these texts,
// with the given aux-data stream.
std::string buildOneLinePages(const std::vector<std::string>& lineTexts,
                              const std::vector<std::uint8_t>& auxData);

// Minimal program headers that the executable-container test recognises: "PE", or "NE"
// with the given module name in its resident-name table. Their size is a multiple of 8.
std::string peStub();
std::string neStub(const std::string& moduleName);

// Offsets of a built plain container, for tests that damage it on purpose.
struct ContainerLayout {
    std::uint32_t base = 0;
    std::uint32_t dirOffset = 0;  // relative to base
    std::uint32_t auxOffset = 0;  // relative to base, 0 when none
    std::vector<std::uint32_t> itemOffsets;
};
ContainerLayout layoutOf(const std::string& file);

// Rewrites the trailer CRC after a test changed bytes of a plain container.
void refreshCrc(std::string& file);

// Reads the aux data of the transcript container at `path` through a session of its own, as a
// wizard's host does: 1 when it opened, 0 when it did not.
int readAuxData(const char* path, const char* password, CThemeManager& themes, CTXAuxData& aux);

// Finishes a transcript of two one-line pages ("Q. Where were you?", "A. At home.") into
// "<dir>/<name>.ptx" with `aux`, titled `name`, and returns its path. The aux data keeps its
// theme: a new one of this name and GUID when a name is given, else the built-in one.
std::string writeTwoLineTranscript(const std::filesystem::path& dir, const std::string& name,
                                   CThemeManager& themes, CTXAuxData& aux, const std::string& themeName = {},
                                   const std::string& themeGuid = {});

}  // namespace txtest
