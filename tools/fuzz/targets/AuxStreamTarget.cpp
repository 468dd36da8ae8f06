// The aux-data stream reader, fed through a one-page transcript whose aux item is the input;
// a record it read must survive the writer and read back.
#include <string>
#include <vector>

#include "printstyles/ThemeManager.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace fuzz {

namespace {
std::string writeTranscript(Workspace& workspace, const std::string& name, const std::vector<std::uint8_t>& aux) {
    txtest::ContainerSpec spec;
    txtest::PageRecord page;
    page.lines = {{1, "Q. Good morning.", ""}};
    spec.items.push_back({7, txtest::serializePage(page)});
    spec.auxData = aux;
    const std::string bytes = txtest::buildContainer(spec);
    return workspace.writeInput(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// 1 when the whole stream read; -1 when the transcript did not open.
int readAux(const std::string& path, CThemeManager& themes, CTXAuxData& aux) {
    CTXFile file(4);
    if (!file.Open(path.c_str(), nullptr)) return -1;
    std::uint16_t mark = 0;
    CAuxDataReader reader(file, themes);
    CTXAuxData header, prefix;
    reader.ReadHeader(header);
    std::uint32_t version = 0;
    reader.ReadAuxDataThroughPtxVersion11(prefix, mark, version);
    return reader.ReadAuxData(aux, mark, SAuxReadOptions{});
}
}  // namespace

void fuzzAuxStream(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    FUZZ_CHECK(themes != nullptr);
    {
        CTXAuxData aux;
        const std::string path = writeTranscript(workspace, "input.ptx", std::vector<std::uint8_t>(data, data + size));
        if (readAux(path, *themes, aux) == 1) {
            for (int i = 0; i < aux.m_nPictureCount; ++i) aux.GetSignatureBitmap(i);
            std::vector<std::uint8_t> stream;
            if (BuildAuxDataStream(aux, *themes, SAuxWriteOptions{}, stream)) {
                CTXAuxData back;
                FUZZ_CHECK(readAux(writeTranscript(workspace, "again.ptx", stream), *themes, back) == 1);
                FUZZ_CHECK(back.m_nSignatureCount == aux.m_nSignatureCount && back.m_strTxTitle == aux.m_strTxTitle);
            }
        }
    }
    // A fresh manager for every input keeps inputs independent of each other.
    CThemeManager::DestroyThemeMgr(false);
}

}  // namespace fuzz
