/*
 * Builds the word index's folder and file names and maps word ids to file numbers. The functions
 * keep no state. Folder names end with a separator, so a file name can be appended directly.
 */
#include "search/indexfiles/IndexFolder.h"

#include "foundation/text/TextHelpers.h"

namespace WordIndexFolder {

namespace {
std::string subFolder(const std::string& root, const std::string& name) {
    std::string folder = root;
    AddTrailingBackslash(folder);
    return folder + name + '/';
}
}  // namespace

std::string BuildFolder(const std::string& root, std::uint32_t buildId) {
    return subFolder(root, std::to_string(buildId));
}

std::string WheelFolder(const std::string& root, std::uint32_t wheelId) {
    return subFolder(root, "wheel." + std::to_string(wheelId));
}

std::uint32_t WixFileNumber(std::uint32_t wordId) {
    // File numbers start at 1: ids 0 to 255 give 1, id 256 gives 2.
    return wordId / kWordsPerWixFile + 1;
}

std::uint32_t WirFileNumber(std::uint32_t wordId, std::uint32_t wordsPerRawFile) {
    // Taking 0 as 1 avoids a division by zero. With 16 words per file, id 40 gives 40 / 16 + 1 =
    // 3.
    return wordId / (wordsPerRawFile == 0 ? 1 : wordsPerRawFile) + 1;
}

std::string WixFileName(std::uint32_t fileNumber) {
    return std::to_string(fileNumber) + ".wix";
}

std::string WirFileName(std::uint32_t fileNumber) {
    return std::to_string(fileNumber) + ".wir";
}

std::string WrdFileName(std::uint32_t docId) {
    return std::to_string(docId) + ".wrd";
}

std::string IdzFileName(std::uint32_t docId) {
    return std::to_string(docId) + ".idz";
}

std::string IdxFileName(std::uint32_t docId) {
    return std::to_string(docId) + ".idx";
}

std::uint32_t ReservedCode(NDocumentsTbl::EDocType kind) {
    switch (kind) {
        case NDocumentsTbl::eNativeDocument:
            return 0xFFFF0000;
        case NDocumentsTbl::eNativeDocument4:
            return 0xFFFE0000;
        case NDocumentsTbl::eNativeDocument5:
            return 0xFFFD0000;
        default:
            return 0;
    }
}

bool HasReservedCode(std::uint32_t secondPoint) {
    const std::uint32_t high = secondPoint >> 16;
    // One comparison is enough because the three codes of ReservedCode are the highest 16-bit
    // values; a new code there must extend this range.
    return high >= 0xFFFD;
}

}  // namespace WordIndexFolder
