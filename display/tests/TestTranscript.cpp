#include "display/tests/TestTranscript.h"

#include <memory>

#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/container/TranscriptPage.h"

std::string WriteTestTranscript(const std::string& name, int pages, int lines, std::uint32_t firstNumber,
                                std::uint32_t pageFlags) {
    const auto folder = testsupport::makeTempDir("transcripts");
    const std::string body = (folder / (name + ".body")).string();
    const std::string path = (folder / name).string();
    CTXWriteFile writer;
    if (!writer.Create(body.c_str())) return {};
    for (int p = 0; p < pages; ++p) {
        std::vector<std::unique_ptr<CNumberedLine>> content;
        for (int n = 1; n <= lines; ++n)
            content.push_back(std::make_unique<CNumberedLine>(
                n, "Page " + std::to_string(p + 1) + " line " + std::to_string(n), std::nullopt));
        CTranscriptPage page(firstNumber + static_cast<std::uint32_t>(p), pageFlags, std::move(content));
        if (!writer.WriteLump(page)) return {};
    }
    if (!writer.Close()) return {};
    CTXAuxData aux;
    aux.m_strTxTitle = "Display test";
    CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
    if (!raw.FinalizeTranscript(body.c_str(), path.c_str(), {}, aux)) return {};
    return path;
}
