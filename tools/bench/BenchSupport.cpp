/*
 * Supplies benchmarks with a private environment, input files, a way to run outside programs and a
 * size count. Both transcript writers end in WriteTranscriptFile: one takes the caller's pages,
 * the other gets its pages from the search corpus for a seed. MakeScratchEnvironment changes the
 * variables of the whole process, so it has to run before code that reads them, and its result is
 * the folder to remove at the end.
 */
#include "tools/bench/BenchSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "platform/proc/Process.h"
#include "tools/bench/SearchCorpus.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/container/TranscriptPage.h"

namespace bench {
namespace {

// Numbers the lines from 1 in the order given. An empty text still takes a number, so blank lines
// keep their place on the page.
std::unique_ptr<CTranscriptPage> TranscriptPage(std::uint32_t number, const std::vector<std::string>& texts) {
    std::vector<std::unique_ptr<CNumberedLine>> lines;
    int line = 0;
    for (const std::string& text : texts)
        lines.push_back(std::make_unique<CNumberedLine>(++line, text, std::nullopt));
    return std::make_unique<CTranscriptPage>(number, 0, std::move(lines));
}

void SetVariable(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 1);
}

}  // namespace

std::string MakeScratchEnvironment(const char* name) {
    namespace fs = std::filesystem;
    // The process number keeps runs at the same time apart. The lookup of the temporary folder
    // must precede the change of TMPDIR below, or the root would land inside an older scratch
    // folder.
    const fs::path root = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* sub : {"home", "config", "data", "state", "cache", "tmp"})
        fs::create_directories(root / sub);
    SetVariable("HOME", (root / "home").string());
    SetVariable("XDG_CONFIG_HOME", (root / "config").string());
    SetVariable("XDG_DATA_HOME", (root / "data").string());
    SetVariable("XDG_STATE_HOME", (root / "state").string());
    SetVariable("XDG_CACHE_HOME", (root / "cache").string());
    SetVariable("TMPDIR", (root / "tmp").string());
    return root.string();
}

// Writes the pages to a side file named after the target with ".body" added, then has the
// finishing step make the transcript from it. With no pages the loop is skipped and the finishing
// step still runs.
bool WriteTranscriptFile(const std::string& path, const std::vector<std::vector<std::string>>& pages,
                         const std::string& title, CThemeManager& themes) {
    const std::string bodyPath = path + ".body";
    bool ok = true;
    {
        // Scoped so that the writer is gone before the body is read again.
        CTXWriteFile writer;
        ok = writer.Create(bodyPath.c_str());
        // Indexes start at 0 but page numbers at 1, so pages[0] becomes page 1. The loop ends at
        // the first page that fails.
        for (std::size_t page = 0; ok && page < pages.size(); ++page)
            ok = writer.WriteLump(*TranscriptPage(static_cast<std::uint32_t>(page + 1), pages[page]));
        // Calls Close whatever happened before, and a failure on either side makes the whole
        // result false.
        ok = writer.Close() && ok;
    }
    if (ok) {
        CTXAuxData aux;
        aux.m_strTxTitle = title;
        CRawTXFile raw(themes);
        ok = raw.FinalizeTranscript(bodyPath.c_str(), path.c_str(), {}, aux);
    }
    // The error is dropped, so trouble in removing the body changes neither the result nor throws.
    std::error_code error;
    std::filesystem::remove(bodyPath, error);
    return ok;
}

// The seed picks the text and also appears in the title, so volumes made with different seeds can
// be told apart.
bool WriteDepositionTranscript(const std::string& path, int pageCount, unsigned seed, CThemeManager& themes) {
    return WriteTranscriptFile(path, DepositionPages(pageCount, seed),
                               "Deposition volume " + std::to_string(seed), themes);
}

// Writes fresh random words block by block, 512 KiB at a time, with the last block cut to the
// bytes still wanted. The same seed gives the same bytes on machines of the same byte order.
bool WriteIncompressibleFile(const std::string& path, std::size_t size, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::vector<std::uint64_t> block(1 << 16);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; out && written < size;) {
        for (std::uint64_t& word : block) word = rng();
        const std::size_t count = std::min(size - written, block.size() * sizeof block[0]);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(count));
        written += count;
    }
    // A full disk may show only when the buffer is written out here, hence the check after
    // closing.
    out.close();
    return static_cast<bool>(out);
}

int RunTool(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& folder) {
    std::string found;
    const char* path = std::getenv("PATH");
    // Falls back to two standard folders when PATH is not set. Each pass cuts one folder off the
    // front, and without a further colon the rest becomes empty and ends the search.
    for (std::string rest = path ? path : "/usr/bin:/bin"; found.empty() && !rest.empty();) {
        const std::size_t colon = rest.find(':');
        const std::string candidate = rest.substr(0, colon) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) found = candidate;
        rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    }
    if (found.empty()) return -1;
    // The child starts in the current folder; the benchmark runs on one thread.
    const std::filesystem::path before = std::filesystem::current_path();
    // The child inherits this folder. It is a setting of the whole process, so another thread
    // using relative paths would be affected until it is put back; a folder that does not exist
    // throws here.
    std::filesystem::current_path(folder);
    plat::proc::Process process;
    const unsigned long started = plat::proc::Process::start(found, arguments, process);
    std::filesystem::current_path(before);
    // Waits for the child to end, so time measured around this call includes its whole run.
    return started == 0 ? static_cast<int>(process.wait()) : -1;
}

void RemoveTree(const std::string& folder) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

std::uintmax_t FolderSize(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A single file is measured directly, so callers can pass either kind of path.
    if (!fs::is_directory(path, error)) return fs::file_size(path, error);
    std::uintmax_t total = 0;
    // Goes through all levels but counts regular files only, so folders add nothing of their own.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path, error))
        if (entry.is_regular_file(error)) total += entry.file_size(error);
    return total;
}

}  // namespace bench
