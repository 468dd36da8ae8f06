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
        for (const TestLine& line : pages[p].lines)
            content.push_back(std::make_unique<CNumberedLine>(
                line.number, line.text,
                line.label.empty() ? std::nullopt : std::optional<std::string>(line.label)));
        CTranscriptPage page(firstNumber + static_cast<std::uint32_t>(p), pages[p].flags, std::move(content));
        if (!writer.WriteLump(page)) return {};
    }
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

std::vector<std::uint8_t> GreyTiff(int width, int height, bool (*ink)(int x, int y)) {
    std::vector<std::uint8_t> out;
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
    const std::uint32_t dataOffset = 8 + 2 + 12 * count + 4;
    out.push_back('I');
    out.push_back('I');
    u16(42);
    u32(8);
    u16(count);
    for (const auto& e : entries) {
        u16(e.tag);
        u16(e.type);
        u32(1);
        u32(e.tag == 273 ? dataOffset : e.value);
    }
    u32(0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(ink(x, y) ? 0 : 255);
    return out;
}
