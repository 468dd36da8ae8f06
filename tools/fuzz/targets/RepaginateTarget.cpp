// A transcript container repaginated and rewrapped as the import's repagination does it. The
// input's first four bytes are the run's choices (bit 0 repaginate, bit 1 rewrap, bits 2-3 the
// page range mode, bit 4 renumber pages, bit 5 drop line one, bit 6 line one is text, bit 7 the
// source's first page number; then the lines per page, the rewrap width and the pages left out
// at the start and end), the rest the container. Whatever the container holds, a run either
// fails with its reason or writes a transcript body that finishes into a transcript whose pages
// read back with lines numbered within a byte.
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/files/XErrHandler.h"
#include "importlib/readers/TxRepaginator.h"
#include "importlib/readers/WizardUtility.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzTranscripts.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXSessionMgr.h"

namespace fuzz {

void fuzzRepaginate(const std::uint8_t* data, std::size_t size) {
    const std::uint32_t choices = takeU32(data, size);
    SRepaginationOptions options;
    options.repaginate = (choices & 0x1) != 0;
    options.rewrap = (choices & 0x2) != 0;
    options.rangeMode = std::min<int>((choices >> 2) & 0x3, 2);
    options.renumberPages = (choices & 0x10) != 0;
    options.discardLineOne = (choices & 0x20) != 0;
    options.firstLineIsText = (choices & 0x40) != 0;
    options.firstPageNumber = (choices & 0x80) != 0 ? 0 : 1;
    options.linesPerPage = (choices >> 8) & 0xFF;
    options.rewrapWidth = static_cast<int>((choices >> 16) & 0xFF);
    options.startIgnore = static_cast<std::uint16_t>((choices >> 24) & 0xF);
    options.endIgnore = static_cast<std::uint16_t>((choices >> 28) & 0xF);

    Workspace workspace;
    const std::string source = workspace.writeInput("source.ptx", data, size);
    const std::filesystem::path target = workspace.tempFolder() / "~txr-target.ptx";
    int pages = -1;
    CTxRepaginator engine;
    const bool ok = engine.RepaginateFile(source.c_str(), target.string().c_str(), options, &pages);
    if (ok) {
        // The run writes a transcript body: finished, every page reads back.
        const std::filesystem::path finished = workspace.tempFolder() / "~txr-finished.ptx";
        const int read = finishAndReadBack(target, finished, [](const CNumberedLine& line) {
            FUZZ_CHECK(line.GetLineNumber() >= 0 && line.GetLineNumber() <= 255);
        });
        FUZZ_CHECK(read >= 0);
        std::error_code ignored;
        std::filesystem::remove(finished, ignored);
    } else {
        FUZZ_CHECK(XErrGetErrorName()[0] != '\0');
    }
    CWizardUtility::GetWizardUtility()->CloseAllSessions();
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    std::filesystem::remove(target.string() + ".rd", ignored);
    XErrClearError();
}

}  // namespace fuzz
