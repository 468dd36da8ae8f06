#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CTXAuxData;

struct TestLine {
    int number;
    std::string text;
    std::string label;  // empty: none
};
struct TestPage {
    std::vector<TestLine> lines;
    std::uint32_t flags = 0;
};

// Writes a transcript with our writer: `pages` pages of `lines` lines each ("Page p line n"),
// numbered from `firstNumber`, every page with the given page flags. Returns its path.
std::string WriteTestTranscript(const std::string& name, int pages, int lines, std::uint32_t firstNumber = 1,
                                std::uint32_t pageFlags = 0);

// Writes the pages, numbered from `firstNumber`, with the aux data `aux`. Returns its path.
std::string WriteTestTranscriptPages(const std::string& name, const std::vector<TestPage>& pages,
                                     CTXAuxData& aux, std::uint32_t firstNumber = 1);
// A short deposition of four pages of 25 lines, written as a reporter would: a caption page,
// then testimony holding amounts, dates, times, hyphenated words, names and contractions with
// apostrophes, an e-mail address, section and paragraph marks, exhibit, case, telephone and
// form numbers, beside look-alikes ("139,347.20", "O'Brien's", "thirty-six kilos", "Dont").
// Lines that hold nothing of note read "A. Yes." or "Q. Go on.".
std::vector<TestPage> DepositionPages();
// The pages WriteTestTranscript writes.
std::vector<TestPage> TestPages(int pages, int lines, std::uint32_t pageFlags = 0);

// An uncompressed 8-bit grey TIFF of width x height, black where `ink` says so and white
// elsewhere, as a signature picture is stored in the aux data.
std::vector<std::uint8_t> GreyTiff(int width, int height, bool (*ink)(int x, int y));
