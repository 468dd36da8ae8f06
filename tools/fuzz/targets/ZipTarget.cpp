// The zip reader and the extraction of entries into a temporary folder: no entry may land
// outside the folder, and an entry extracted or read as good must be exactly what the
// archive stores.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "foundation/zip/ZipStream.h"
#include "foundation/zip/ZipTempDir.h"
#include "foundation/zip/ZipXmlDoc.h"
#include "foundation/zip/ZlibEngine.h"
#include "platform/fs/FileSystem.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {
// Bounds the work per input: extractEntries loops over the contents gathered here, so the same
// limit holds for extraction.
constexpr int kEntriesRead = 24;

// The host form of a system (Windows-1252) path.
std::string host(const std::string& path) {
    // The check comes before the dereference, so a path with no host form stops here instead of
    // reading an empty optional.
    const std::optional<std::string> mapped = plat::fs::hostPath(path);
    FUZZ_CHECK(mapped.has_value());
    return *mapped;
}

// A file that cannot be opened gives an empty vector, so callers see a missing file and an empty
// one alike.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(host(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Fills two parallel lists whose index is the entry's index in the archive; extractEntries relies
// on that to compare each extracted file with the bytes read here.
void readEntries(ZlibEngineEx& engine, ZipArchive* archive, std::vector<std::vector<std::uint8_t>>& contents,
                 std::vector<bool>& readable) {
    const int count = std::min(engine.GetEntryCount(archive), kEntriesRead);
    for (int i = 0; i < count; ++i) {
        const char* name = engine.GetEntryName(archive, i);
        FUZZ_CHECK(name != nullptr);
        // The name given out finds its entry (or an earlier one of the same name).
        const int found = engine.FindEntry(archive, name);
        FUZZ_CHECK(found >= 0 && found <= i);
        std::vector<std::uint8_t> bytes;
        const bool ok = engine.ReadWholeEntry(archive, i, bytes);
        FUZZ_CHECK(!ok || bytes.size() == engine.GetEntrySize(archive, i));
        // A refused entry is stored too: skipping it would shift every later index, and extraction
        // would be compared with the wrong entry.
        contents.push_back(std::move(bytes));
        readable.push_back(ok);
    }
    // One past the last index must give null. The full entry count is used, not the bounded one,
    // since an archive may hold more entries than were read.
    FUZZ_CHECK(engine.GetEntryName(archive, engine.GetEntryCount(archive)) == nullptr);
}

// Reads entry 0 in 512-byte pieces, then opens it afresh for the XML loader. An entry that does
// not open is no failure.
void streamFirstEntry(ZlibEngineEx& engine, ZipArchive* archive) {
    if (engine.GetEntryCount(archive) == 0 || !engine.OpenEntry(archive, 0)) return;
    FUZZ_CHECK(engine.OpenEntry(archive, 0) == nullptr);  // one open entry at a time
    CZipStream stream(&engine, archive);
    char buffer[512];
    unsigned long read = 0;
    std::uint64_t total = 0;
    while (stream.Read(buffer, sizeof buffer, &read) == 0 && read > 0) total += read;
    // Less than the stated size is accepted, because the loop also ends when a read reports an
    // error part way.
    FUZZ_CHECK(total <= engine.GetEntrySize(archive, 0));
    FUZZ_CHECK(engine.CloseEntry(archive) == 0);

    if (!engine.OpenEntry(archive, 0)) return;
    CZipXmlDoc document;
    // The result is ignored: an entry need not hold XML, and loading it has only to come through.
    document.LoadFromEntry(&engine, archive);
    engine.CloseEntry(archive);
}

void extractEntries(ZlibEngineEx& engine, ZipArchive* archive, const std::vector<std::vector<std::uint8_t>>& contents,
                    const std::vector<bool>& readable) {
    CZipTempDir temp(&engine, archive);
    for (std::size_t i = 0; i < contents.size(); ++i) {
        std::string extracted;
        // Extraction may refuse an entry; only what it claims to have written is checked.
        if (!temp.GetZipFileTemp(static_cast<int>(i), extracted)) continue;
        FUZZ_CHECK(isInside(host(extracted), host(temp.GetTempDir())));
        const std::vector<std::uint8_t> onDisk = fileBytes(extracted);
        // ReadWholeEntry refuses an empty entry; extraction makes an empty file of it.
        FUZZ_CHECK(readable[i] ? onDisk == contents[i] : onDisk.empty() && engine.GetEntrySize(archive, static_cast<int>(i)) == 0);
    }
}

void updateCopy(const Workspace& workspace, const std::uint8_t* data, std::size_t size) {
    const std::string copy = (workspace.inputFolder() / "update.zip").string();
    const std::string added = (workspace.inputFolder() / "added.txt").string();
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // update opens the file. The next line works likewise.
    std::ofstream(copy, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::ofstream(added, std::ios::binary) << "added entry";
    const char* names[] = {"added.txt"};
    const char* files[] = {added.c_str()};
    if (!UpdateZipArchive(copy.c_str(), 1, names, files, 0, nullptr)) {
        FUZZ_CHECK(fileBytes(copy) == std::vector<std::uint8_t>(data, data + size));  // untouched
        return;
    }
    ZlibEngineEx engine;
    // A new engine reads the archive back from disk. The input may already hold an added.txt, and
    // the lookup by name must still give the new text.
    ZipArchive* archive = engine.OpenArchive(copy.c_str(), "r");
    FUZZ_CHECK(archive != nullptr);
    std::vector<std::uint8_t> bytes;
    FUZZ_CHECK(engine.ReadWholeEntry(archive, engine.FindEntry(archive, "added.txt"), bytes));
    FUZZ_CHECK(std::string(bytes.begin(), bytes.end()) == "added entry");
    engine.CloseArchive(archive);
}
}  // namespace

void fuzzZip(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("input.zip", data, size);
    {
        ZlibEngineEx engine;
        ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
        // An input that does not open as an archive ends here, so updateCopy runs only for those
        // that do.
        if (!archive) return;
        std::vector<std::vector<std::uint8_t>> contents;
        std::vector<bool> readable;
        readEntries(engine, archive, contents, readable);
        streamFirstEntry(engine, archive);
        extractEntries(engine, archive, contents, readable);
        FUZZ_CHECK(engine.CloseArchive(archive) == 0);
    }
    updateCopy(workspace, data, size);
}

}  // namespace fuzz
