// An index of page and line numbers beside a plain-text transcript: the bytes as a ZPX index
// (its records read, then the indexed conversion of a short text that uses it) and as a ZPN list
// (the same conversion with the list in the index's place). Whatever the index says, the
// conversion writes every page of the text and the finished transcript reads back.
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/XErrHandler.h"
#include "foundation/tzfc/TzfcException.h"
#include "importlib/readers/TextToScxConverter.h"
#include "importlib/readers/ZpxFile.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzTranscripts.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "transcript/container/NumberedLine.h"

namespace fuzz {

namespace {

constexpr int kPages = 3;

std::string ShortText() {
    std::string text;
    for (int page = 0; page < kPages; ++page) {
        if (page) text += "\f";
        for (int line = 1; line <= 25; ++line)
            text += (line % 7 == 0 ? "      " : "") + std::string("Page ") + std::to_string(page + 1) + " line " +
                    std::to_string(line) + "\r\n";
    }
    return text;
}

void convert(Workspace& workspace) {
    const std::string text = ShortText();
    const std::string input = workspace.writeInput(
        "depo.txt", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const std::filesystem::path body = workspace.tempFolder() / "indexed.body";
    const std::filesystem::path finished = workspace.tempFolder() / "indexed.ptx";
    {
        CTextToScxStructure converter;
        converter.SetOptions(false, 25, 1, 0, true, false, true, 2147483647, true);
        converter.SetInputPath(input);
        converter.SetOutputPath(body.string());
        converter.SetStructureWanted(true);
        FUZZ_CHECK(converter.ConvertIndexed());
        FUZZ_CHECK(converter.GetPagesWritten() == kPages);
    }
    std::size_t lines = 0;
    FUZZ_CHECK(finishAndReadBack(body, finished, [&lines](const CNumberedLine&) { ++lines; }) == kPages);
    // Joined continuation lines can only make fewer output lines than the text has.
    FUZZ_CHECK(lines <= 25u * kPages);
    std::error_code ignored;
    std::filesystem::remove(body, ignored);
    std::filesystem::remove(finished, ignored);
    XErrClearError();
}

}  // namespace

void fuzzZpxZpn(const std::uint8_t* data, std::size_t size) {
    {
        Workspace workspace;
        const std::string zpx = workspace.writeInput("depo.zpx", data, size);
        LZPXFile* index = new LZPXFile(zpx);
        std::vector<SZPXRecord> records;
        try {
            index->GetRecords(records);
            FUZZ_CHECK(size < LZPXFile::kHeaderSize ? records.empty()
                                                    : records.size() == (size - LZPXFile::kHeaderSize) / LZPXFile::kRecordSize);
        } catch (const TZFC::LFileException&) {
            FUZZ_CHECK(records.empty());
        }
        index->Release();
        convert(workspace);
    }
    {
        Workspace workspace;
        workspace.writeInput("depo.zpn", data, size);
        convert(workspace);
    }
}

}  // namespace fuzz
