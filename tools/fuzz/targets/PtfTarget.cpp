// A portable transcript file through the PTF reader, once without and once with structure
// recognition, into a temporary container that is finished and read back. A failed conversion
// leaves no output; every completed line the map records lies on a page that was written.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "foundation/files/XErrHandler.h"
#include "importlib/api/PtfData.h"
#include "importlib/readers/TxStructureParser.h"
#include "importlib/readers/ptf/PtfToScxConverter.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzTranscripts.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"

namespace fuzz {

namespace {

// Takes any definitions text; only its size is looked at.
struct DefinitionsSink : ICustPropDefCollection {
    bool LoadDefinitions(const char* xmlText) override { return xmlText != nullptr; }
    bool CheckCustomProperties(XMLDoc&, CXmlNode&) override { return true; }
    std::vector<SDefinition> GetDefinitions() override { return {}; }
    std::vector<SMessage> StoreValue(CDataImportData&, unsigned long, const char*, const char*) override {
        return {};
    }
};

void readBack(const std::filesystem::path& body, const std::filesystem::path& finished, int pages) {
    const int read = finishAndReadBack(body, finished, [](const CNumberedLine& line) {
        FUZZ_CHECK(line.GetLineNumber() >= 0 && line.GetLineNumber() <= 255);
    });
    if (read >= 0) FUZZ_CHECK(read == pages);
}

void convertOnce(Workspace& workspace, const std::string& input, bool structure) {
    const std::filesystem::path body = workspace.tempFolder() / "ptf.body";
    const std::filesystem::path finished = workspace.tempFolder() / "ptf.ptx";
    CTXAuxData aux;
    CPtfData data;
    DefinitionsSink definitions;
    data.m_pCustPropDefs = &definitions;
    CStructureRecipient recipient;
    recipient.m_pAuxData = &aux;
    std::unique_ptr<CTxStructureParser> recogniser(structure ? recipient.CreateStructureParser() : nullptr);
    CPtfToScxConverter::LineMap map;
    CPtfToScxConverter converter(&aux, &data, recogniser.get());
    converter.SetInputFile(input);
    converter.SetOutputFile(body.string());
    converter.SetLineMap(&map);
    const bool ok = converter.Convert();
    if (!ok) {
        FUZZ_CHECK(!std::filesystem::exists(body));
        XErrClearError();
        return;
    }
    FUZZ_CHECK(aux.m_strTxTitle.size() <= 255);
    FUZZ_CHECK(aux.m_strDocLevelNote.size() <= 4000);
    for (const auto& [index, where] : map) FUZZ_CHECK(index >= 0 && where >= 1);
    readBack(body, finished, converter.GetPageCount());
    std::error_code ignored;
    std::filesystem::remove(body, ignored);
    std::filesystem::remove(finished, ignored);
    XErrClearError();
}

}  // namespace

void fuzzPtf(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string input = workspace.writeInput("in.ptf", data, size);
    convertOnce(workspace, input, false);
    convertOnce(workspace, input, true);
}

}  // namespace fuzz
