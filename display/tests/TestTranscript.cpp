/*
 * Builds the input of the display tests: transcript files on disk and small TIFF pictures in
 * memory. TestPages and DepositionPages describe pages as plain data; WriteTestTranscriptPages
 * turns them into numbered lines, writes them page by page to a body file and has CRawTXFile
 * finalize that body, with the aux data, into the transcript whose path it returns. A failed step
 * gives an empty path, which callers must check. GreyTiff stands apart and lays out its file byte
 * by byte.
 */
#include "display/tests/TestTranscript.h"

#include <memory>

#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/container/TranscriptPage.h"

std::vector<TestPage> TestPages(int pages, int lines, std::uint32_t pageFlags) {
    std::vector<TestPage> out(static_cast<std::size_t>(pages));
    for (int p = 0; p < pages; ++p) {
        out[p].flags = pageFlags;
        for (int n = 1; n <= lines; ++n)
            out[p].lines.push_back({n, "Page " + std::to_string(p + 1) + " line " + std::to_string(n), ""});
    }
    return out;
}

std::string WriteTestTranscriptPages(const std::string& name, const std::vector<TestPage>& pages,
                                     CTXAuxData& aux, std::uint32_t firstNumber) {
    const auto folder = testsupport::makeTempDir("transcripts");
    const std::string body = (folder / (name + ".body")).string();
    const std::string path = (folder / name).string();
    CTXWriteFile writer;
    if (!writer.Create(body.c_str())) return {};
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::vector<std::unique_ptr<CNumberedLine>> content;
        // An empty label becomes nullopt, so the line is written as having no label rather than an
        // empty one.
        for (const TestLine& line : pages[p].lines)
            content.push_back(std::make_unique<CNumberedLine>(
                line.number, line.text,
                line.label.empty() ? std::nullopt : std::optional<std::string>(line.label)));
        // Page numbers run on from firstNumber: index 2 with firstNumber 5 gives page 7. The page
        // takes over the lines, which is why content is built anew for each page.
        CTranscriptPage page(firstNumber + static_cast<std::uint32_t>(p), pages[p].flags, std::move(content));
        if (!writer.WriteLump(page)) return {};
    }
    // The body must be complete and closed before FinalizeTranscript is given its path.
    if (!writer.Close()) return {};
    CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
    if (!raw.FinalizeTranscript(body.c_str(), path.c_str(), {}, aux)) return {};
    return path;
}

std::string WriteTestTranscript(const std::string& name, int pages, int lines, std::uint32_t firstNumber,
                                std::uint32_t pageFlags) {
    CTXAuxData aux;
    aux.m_strTxTitle = "Display test";
    return WriteTestTranscriptPages(name, TestPages(pages, lines, pageFlags), aux, firstNumber);
}

std::vector<TestPage> DepositionPages() {
    // The section and paragraph marks are single bytes, not UTF-8. The space after each also ends
    // the hex escape, which would otherwise take in following hex digits. The empty last entry
    // gives a page of filler lines.
    const std::vector<std::vector<std::string>> text = {
        {"UNITED STATES DISTRICT COURT", "JANE VESEY,                          Case No. CV-2023-0417",
         "O'BRIEN FREIGHT LINES, INC., a Delaware corporation,",
         "DEPOSITION OF JANE VESEY, taken April 10, 2023, at 10:02 a.m."},
        {"Q. Mr. O'Brien's invoice is Exhibit 12-A, correct?",
         "A. Yes. It billed $39,347.20, and a late fee of 3.5% on",
         "04/10/2023. I don't have the other one, 139,347.20.", "Q. The shipment was twenty-six",
         "kilos? Not thirty-six kilos?", "A. Twenty-six kilos, yes. Call me at (555) 867-5309 or",
         "write jvesey@example.com, Mr. O'Brien."},
        {"Q. Under \xA7 1983 and \xB6 12 of the complaint, Form W-9",
         "was filed. Dont guess; don't speculate.", "THE REPORTER: We are off the record at 3:10 p.m.",
         "(Whereupon, the deposition concluded at 3:10 p.m.)"},
        {},
    };
    std::vector<TestPage> pages(text.size());
    for (std::size_t p = 0; p < text.size(); ++p) {
        for (int n = 1; n <= 25; ++n) {
            const std::size_t i = static_cast<std::size_t>(n - 1);
            pages[p].lines.push_back({n,
                                      i < text[p].size() ? text[p][i]
                                      : n % 2            ? "A. Yes."
                                                         : "Q. Go on.",
                                      ""});
        }
    }
    pages[3].lines[23].text = "Q. So twenty-six kilos in all?";
    return pages;
}

std::vector<std::uint8_t> GreyTiff(int width, int height, bool (*ink)(int x, int y)) {
    std::vector<std::uint8_t> out;
    // Low byte first, as the "II" mark at the start of the file promises: 42 is written as 2A 00.
    auto u16 = [&](unsigned v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    constexpr unsigned kShort = 3;
    constexpr unsigned kLong = 4;
    // TIFF wants directory entries in ascending order of tag, so a new one must go in at its
    // place.
    const struct {
        unsigned tag, type;
        std::uint32_t value;
    } entries[] = {
        {256, kLong, static_cast<std::uint32_t>(width)},   // width
        {257, kLong, static_cast<std::uint32_t>(height)},  // length
        {258, kShort, 8},                                  // bits per sample
        {259, kShort, 1},                                  // no compression
        {262, kShort, 1},                                  // black is zero
        {273, kLong, 0},                                   // strip offset, set below
        {277, kShort, 1},                                  // samples per pixel
        {278, kLong, static_cast<std::uint32_t>(height)},  // rows per strip
        {279, kLong, static_cast<std::uint32_t>(width * height)},
    };
    const std::uint32_t count = sizeof entries / sizeof entries[0];
    // Header 8, entry count 2, nine entries of 12 bytes and the 4-byte link to the next directory:
    // 8 + 2 + 108 + 4 = 122.
    const std::uint32_t dataOffset = 8 + 2 + 12 * count + 4;
    out.push_back('I');
    out.push_back('I');
    u16(42);
    u32(8);
    u16(count);
    for (const auto& e : entries) {
        u16(e.tag);
        u16(e.type);
        // One value per entry. Writing a short as 32 bits is right here because in little-endian
        // order its two bytes come first in the field.
        u32(1);
        u32(e.tag == 273 ? dataOffset : e.value);
    }
    // No further directory follows; these are the last 4 bytes counted in dataOffset.
    u32(0);
    // Rows go from top to bottom without padding, so the strip holds exactly the width * height
    // bytes declared above.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(ink(x, y) ? 0 : 255);
    return out;
}
