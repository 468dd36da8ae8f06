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
