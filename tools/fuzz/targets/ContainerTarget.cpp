// The transcript container reader, the whole-file checks and the transcript document over it,
// on damaged and hostile files, with and without a password.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "transcript/container/IndexLumpFile.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TranscriptFileChecks.h"

namespace fuzz {

namespace {
// Items and pages looked at per input: enough to reach every code path, few enough for speed.
constexpr std::uint32_t kItemsRead = 16;
constexpr unsigned kPagesRead = 8;

// Reads items by index, then raw bytes by offset, then the body checksum. A file that does not
// open, for instance under the wrong password, ends here without a failed check.
void readContainer(const std::string& path, const char* password) {
    CIndexLumpFile file;
    std::uint32_t itemCount = 0;
    if (!file.Open(path.c_str(), itemCount, password)) return;
    FUZZ_CHECK(itemCount == file.GetItemCount());
    // The extra round asks for one index past the end when the file has at most 16 items: 3 items
    // give indexes 0 to 3, while 20 items give 0 to 16, all of them valid.
    for (std::uint32_t i = 0; i < std::min(itemCount, kItemsRead) + 1; ++i) {
        std::optional<std::vector<std::uint8_t>> data;
        std::uint32_t id = 0;
        // A read past the end may report success, but then it must leave the data unset.
        if (file.ReadItem(i, data, id) && i >= itemCount) FUZZ_CHECK(!data);
    }
    std::uint8_t bytes[100];
    FUZZ_CHECK(file.ReadAt(file.GetAuxOffset(), bytes, sizeof bytes) <= sizeof bytes);
    // The offset is 2^64 - 11, so adding the 100 bytes asked for wraps round to 89. A range check
    // done by plain addition would accept it; the read must give nothing.
    FUZZ_CHECK(file.ReadAt(~std::uint64_t{0} - 10, bytes, sizeof bytes) == 0);
    // The checksum may be unavailable, but one that is computed must equal the one the file object
    // reports.
    const std::optional<std::uint32_t> crc = file.ComputeBodyCrc();
    FUZZ_CHECK(!crc || *crc == file.GetBodyCrc());
}

void readDocument(const std::string& path, const char* password) {
    CTXFile transcript(3);
    if (!transcript.Open(path.c_str(), password)) return;
    const unsigned pages = std::min<unsigned>(transcript.GetPageCount(), kPagesRead);
    for (unsigned index = 0; index < pages; ++index) {
        // Each page obtained here is handed back by ReleasePage at the end of the round; a null
        // page is skipped and needs no release.
        CTranscriptPage* page = transcript.GetPage(index);
        if (!page) continue;
        std::string line;
        int offset = 0, lineNumber = 0, flags = 0;
        // Only a false return ends this loop, so a reader that never runs out of physical lines
        // would hang the target. With a limit of 80, a line may hold 79 characters at most.
        for (int physical = 0; page->GetPhysicalLine(physical, line, 80, offset, lineNumber, flags); ++physical)
            FUZZ_CHECK(line.size() < 80);
        for (const CNumberedLine* numbered = page->GetFirstLine(); numbered; numbered = numbered->GetNext()) {
            int start = 0;
            transcript.GetLineText(index, numbered->GetLineNumber(), line, 40, 5, start);
            int physicalIndex = 0;
            transcript.GetPhysicalLineIndex(index, numbered->GetLineNumber(), 3, physicalIndex);
        }
        transcript.CountPhysicalLines(index, 2, 10);
        transcript.ReleasePage(page);
    }
    std::uint16_t leading = 0, trailing = 0;
    transcript.GetUnnumberedPageCounts(leading, trailing);
    transcript.GetMaxLabelLength();
    transcript.GetMaxLineLength();
    transcript.FindPageIndex(2, false);
    // The greatest 32-bit page number probes the far end of the search; the answer itself is not
    // checked.
    transcript.FindPageIndex(0xFFFFFFFFu, true);
}

// The answers are dropped: these calls only have to return on whatever bytes the file holds.
void checkFile(const std::string& path, const char* password) {
    IsEncryptedTranscriptFile(path.c_str());
    IsTranscriptFileIntact(path.c_str());
    IsExecutableTranscriptContainer(path.c_str());
    if (password) CheckTranscriptPassword(path.c_str(), password);
}

void copyPlain(const Workspace& workspace, const std::string& path, const char* password) {
    const std::string target = (workspace.inputFolder() / "copy.ptx").string();
    bool passwordNeeded = false;
    std::uint32_t auxOffset = 0;
    std::string used;
    WritePlainTranscriptCopy(target.c_str(), path.c_str(), passwordNeeded, auxOffset, password, used, false);
}

// The steps share only the path, and a refusal in one does not stop the next, so a file that fails
// to open as a container still reaches the document and the plain copy.
void fuzzContainerWith(const std::uint8_t* data, std::size_t size, const char* password) {
    Workspace workspace;
    const std::string path = workspace.writeInput("input.ptx", data, size);
    checkFile(path, password);
    readContainer(path, password);
    readDocument(path, password);
    copyPlain(workspace, path, password);
}
}  // namespace

void fuzzContainer(const std::uint8_t* data, std::size_t size) {
    fuzzContainerWith(data, size, nullptr);
}

// The corpus of this target is enciphered with this password.
void fuzzContainerPassword(const std::uint8_t* data, std::size_t size) {
    fuzzContainerWith(data, size, "SECRET");
}

}  // namespace fuzz
