/*
 * Prepares what a benchmark runs on and measures: a private set of folders in the environment,
 * transcripts of made-up testimony, files of random bytes, outside programs and folder sizes. Text
 * and bytes come from engines started with the caller's seed, so runs of one build get equal
 * inputs. MakeScratchEnvironment belongs before anything that looks up HOME or the temporary
 * folder, and the folder it gives is what RemoveTree takes at the end. The writers report failure
 * through their result, though some of the file system calls throw instead.
 */
#include "tools/bench/BenchBundle.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "platform/proc/Process.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/container/TranscriptPage.h"

namespace bench {
namespace {

constexpr int kLinesPerPage = 25;

const char* const kSpeakers[] = {"MR. ABERNATHY", "MS. TREGARTHEN", "THE REPORTER", "THE WITNESS"};
// Some entries stop in mid-sentence so that the figures can complete them; lines made without
// figures leave them open.
const char* const kQuestions[] = {
    "Q. Where were you standing when the forklift came around the corner?",
    "Q. How many crates did you load on the ninth of February?",
    "Q. Did you speak with Mr. Pellow before the end of your shift?",
    "Q. Can you describe the lighting on bay four that evening?",
    "Q. What did the maintenance log show for the week of",
    "Q. Who else was on the loading dock at that time?",
    "Q. I am showing you what has been marked as Exhibit",
    "Q. Would you read the second paragraph into the record, please?",
};
const char* const kAnswers[] = {
    "A. Near the ramp, maybe three metres from the drain.",
    "A. I think it was forty-two, but I would have to check the sheet.",
    "A. No, he had already left for the Lantern Quay depot.",
    "A. One of the floodlights was out, the one over the ramp.",
    "A. I do not remember exactly. It was late in the evening.",
    "A. Ilse Vesey and two drivers from the night shift.",
    "A. Yes, that is the report I signed on the tenth.",
    "A. It says the drain was cleared on the first of February.",
};
const char* const kColloquy[] = {
    "Objection, form.",
    "Let the record reflect that the witness is pointing to the ramp.",
    "We are off the record at",
    "Could you repeat the question?",
    "I will ask it a different way.",
};

// A number from 0 to count - 1.
unsigned pick(std::mt19937& rng, std::size_t count) {
    // The count must not be 0. Taking the remainder of the raw engine output avoids the standard
    // distributions, whose results differ between libraries.
    return static_cast<unsigned>(rng() % count);
}

// One line of a deposition: mostly questions and answers, some colloquy, with names, dates,
// times and figures that change from line to line.
std::string DepositionLine(std::mt19937& rng) {
    // The longest result, " 11:59 p.m., item 400 of 999.", takes 29 characters and its end mark,
    // so 64 is ample.
    char figures[64];
    // Hours run from 1 to 11, minutes from 00 to 59, items from 1 to 400 and totals from 400 to
    // 999, so an item never exceeds its total. The figures are drawn even for lines that leave
    // them out.
    std::snprintf(figures, sizeof figures, " %u:%02u p.m., item %u of %u.", 1 + pick(rng, 11), pick(rng, 60),
                  1 + pick(rng, 400), 400 + pick(rng, 600));
    // Of ten equally likely draws one gives colloquy, two a question and one an answer, all with
    // figures; the other six give a bare question or answer, which repeats often.
    switch (pick(rng, 10)) {
        case 0:
            return std::string(kSpeakers[pick(rng, std::size(kSpeakers))]) + ": " +
                   kColloquy[pick(rng, std::size(kColloquy))] + figures;
        case 1:
        case 2:
            return std::string(kQuestions[pick(rng, std::size(kQuestions))]) + figures;
        case 3:
            return std::string(kAnswers[pick(rng, std::size(kAnswers))]) + figures;
        default:
            return pick(rng, 2) ? kQuestions[pick(rng, std::size(kQuestions))]
                                : kAnswers[pick(rng, std::size(kAnswers))];
    }
}

// Builds a full page whose lines are numbered from 1 to 25. The engine comes by reference, so the
// next page continues the sequence instead of repeating this text.
std::unique_ptr<CTranscriptPage> DepositionPage(std::uint32_t number, std::mt19937& rng) {
    std::vector<std::unique_ptr<CNumberedLine>> lines;
    for (int line = 1; line <= kLinesPerPage; ++line)
        lines.push_back(std::make_unique<CNumberedLine>(line, DepositionLine(rng), std::nullopt));
    // The lines are moved, so the page owns them from here on.
    return std::make_unique<CTranscriptPage>(number, 0, std::move(lines));
}

void SetVariable(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 1);
}

}  // namespace

std::string MakeScratchEnvironment(const char* name) {
    namespace fs = std::filesystem;
    // The temporary folder is looked up before TMPDIR is changed below. A second call in the same
    // process would look it up again and nest its folder in the first one's tmp.
    const fs::path root = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    // Process numbers are reused, so a folder of this name may be left from an earlier run.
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

// Works in two stages: the pages go into a body file beside the target, then the finishing step
// turns that body and the case details into the transcript. The first failure stops the page loop
// and skips the finishing step.
bool WriteDepositionTranscript(const std::string& path, int pageCount, unsigned seed, CThemeManager& themes) {
    std::mt19937 rng(seed);
    const std::string bodyPath = path + ".body";
    bool ok = true;
    {
        // The block ends the writer's life before the finishing step opens the body file.
        CTXWriteFile writer;
        ok = writer.Create(bodyPath.c_str());
        for (int page = 1; ok && page <= pageCount; ++page) {
            const std::unique_ptr<CTranscriptPage> content =
                DepositionPage(static_cast<std::uint32_t>(page), rng);
            ok = writer.WriteLump(*content);
        }
        // Close stands first so that it runs even after a failed page; the other way round, the &&
        // would skip it.
        ok = writer.Close() && ok;
    }
    if (ok) {
        CTXAuxData aux;
        aux.m_strTxTitle = "Deposition of Harlan Vesey, volume " + std::to_string(seed);
        aux.m_strWitness = "Harlan Vesey";
        aux.m_strCaseName = "Vesey v. Coldmere Freight Ltd.";
        aux.m_strCaseNumber = "CV-2023-0417";
        CRawTXFile raw(themes);
        ok = raw.FinalizeTranscript(bodyPath.c_str(), path.c_str(), {}, aux);
    }
    // Runs after success and failure alike. A body that was never created is no error here, but
    // other failures throw.
    std::filesystem::remove(bodyPath);
    return ok;
}

bool WriteIncompressibleFile(const std::string& path, std::size_t size, unsigned seed) {
    std::mt19937_64 rng(seed);
    // 65,536 words of eight bytes, so 512 KiB a block.
    std::vector<std::uint64_t> block(1 << 16);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; out && written < size;) {
        // Refilled for each block, since a repeated block could be compressed away.
        for (std::uint64_t& word : block) word = rng();
        // The last block is cut to fit: for 1,000,000 bytes the writes are 524,288 and 475,712. A
        // size of 0 leaves an empty file and counts as success.
        const std::size_t count = std::min(size - written, block.size() * sizeof block[0]);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(count));
        written += count;
    }
    // Closing writes out what is still buffered and may fail, so the stream is judged only
    // afterwards.
    out.close();
    return static_cast<bool>(out);
}

int RunTool(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& folder) {
    std::string found;
    const char* path = std::getenv("PATH");
    // Takes the folders of PATH from left to right and stops at the first that holds an executable
    // of this name.
    for (std::string rest = path ? path : "/usr/bin:/bin"; found.empty() && !rest.empty();) {
        const std::size_t colon = rest.find(':');
        const std::string candidate = rest.substr(0, colon) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) found = candidate;
        rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    }
    if (found.empty()) return -1;
    // The child starts in the current folder; the benchmark runs on one thread.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    plat::proc::Process process;
    const unsigned long started = plat::proc::Process::start(found, arguments, process);
    // Put back as soon as the child has started, or failed to start, and before the wait.
    std::filesystem::current_path(before);
    // A start result of 0 means success. A caller cannot tell a failed start from a program
    // missing on PATH, as both give -1.
    return started == 0 ? static_cast<int>(process.wait()) : -1;
}

void RemoveTree(const std::string& folder) {
    // Takes the error instead of an exception, so a failed clean-up does not end the benchmark.
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

std::uintmax_t FolderSize(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    // For a path that does not exist this gives the largest uintmax_t value, not 0.
    if (!fs::is_directory(path, error)) return fs::file_size(path, error);
    std::uintmax_t total = 0;
    // A folder that cannot be opened yields no entries and so a total of 0.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path, error))
        if (entry.is_regular_file(error)) total += entry.file_size(error);
    return total;
}

}  // namespace bench
