#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes a transcript with our writer: `pages` pages of `lines` lines each ("Page p line n"),
// numbered from `firstNumber`, every page with the given page flags. Returns its path.
std::string WriteTestTranscript(const std::string& name, int pages, int lines, std::uint32_t firstNumber = 1,
                                std::uint32_t pageFlags = 0);
