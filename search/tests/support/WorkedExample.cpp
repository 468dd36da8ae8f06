/*
 * Supplies the expected bytes of a small word index, file by file, and can write such a set of
 * files to disk. Rows are given as structures and turned into bytes by copying their memory, so
 * the row types themselves define the layout.
 */
#include "search/tests/support/WorkedExample.h"

#include <filesystem>

#include "search/indexfiles/IndexFolder.h"
#include "search/indexfiles/IndexRows.h"
#include "search/tests/support/IndexFileWriter.h"

namespace searchtest {

namespace {

template <typename Row>
std::string bytesOf(const std::vector<Row>& rows) {
    // The length is given explicitly because rows contain zero bytes, which would otherwise end
    // the string early.
    return std::string(reinterpret_cast<const char*>(rows.data()), rows.size() * sizeof(Row));
}

std::string inBuild(const char* name) {
    return std::string("0/") + name;
}

}  // namespace

std::vector<IndexFile> WorkedExampleFiles() {
    using namespace WordIndexFolder;
    // These are strings and not literals, so that adding '\0' appends a NUL character. The text
    // table is therefore 12 bytes long, and the text look-up rows give offsets 0 and 6. Corners
    // are packed with y in the high half and x in the low half: 0x0014000A is (10, 20) and
    // 0x001E0032 is (50, 30).
    const std::string hello = "hello";
    const std::string world = "world";
    // Row 0 of every lookup by word or document id is unused and zero.
    return {
        {kWordsPerFileName,
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><WordsPerFile><RAW>16</RAW></WordsPerFile>"},
        {inBuild(kLoginLockName), ""},
        {inBuild(kBuildLockName), ""},
        {inBuild(kTextName), hello + '\0' + world + '\0'},
        {inBuild(kParaName), bytesOf<SSpeechIndexRow>({{0x00010000, 0x00010001, 8}})},
        {inBuild(kPageName), bytesOf<SPageIndexRow>({{0x00010100}})},
        {inBuild(kVTPageName), ""},
        {inBuild(kLookWordName), bytesOf<SLookWordRow>({{0, 0}, {0, 0}, {1, 1}})},
        {inBuild(kLookTextName), bytesOf<SLookTextRow>({{1, 0}, {2, 6}})},
        {inBuild(kLookParaName), bytesOf<SLookSpeechRow>({{0, 0}, {0, 0}})},
        {inBuild(kLookPageName), bytesOf<SLookPageRow>({{0, 0}, {0, 0}})},
        {inBuild(kVTLookPageName), bytesOf<SLookPageRow>({{0, 0}, {0, 0xFFFFFFFF}})},
        {inBuild(kLookDocName), bytesOf<SLookDocIdRow>({{0, 0}, {1, 2}})},
        {inBuild(kLookVTImageName), ""},
        {"0/" + WixFileName(1),
         bytesOf<SWordIndexRow>({{1, 0x0014000A, 0x001E0032, 1}, {1, 0x0014003C, 0x001E0064, 1}})},
        {"wheel.0/" + WrdFileName(1), hello + '\0' + world + '\0' + '\0' + '\0'},
        {"wheel.0/" + IdzFileName(1), bytesOf<SWordWheelRowEx>({{1, 1, 0x0014000A, 0x001E0032, 0, 1},
                                                                {2, 1, 0x0014003C, 0x001E0064, 1, 1}})},
    };
}

bool WriteIndexFiles(const std::string& root, const std::vector<IndexFile>& files) {
    std::error_code error;
    for (const IndexFile& file : files) {
        const std::filesystem::path path = std::filesystem::path(root) / file.path;
        // An existing folder is no error here. For a file directly below the root, the parent is
        // the root itself.
        std::filesystem::create_directories(path.parent_path(), error);
        // Stops at the first failure and leaves the files written so far in place.
        if (error || !writeIndexFile(path.string(), file.bytes.data(), file.bytes.size())) return false;
    }
    return true;
}

}  // namespace searchtest
