// Word-index builds and queries beside SQLite FTS5 on the same lines, in the same run.
//
// The corpus comes from search_corpus (made once, its transcripts written through the transcript
// writer): "p1/*.ptx" (the transcripts indexed one after another), "p3/*.ptx" (one long
// transcript) and an OCR XML document. Cases:
//   Baseline/read_p1       open every p1 transcript and read every line: the floor of any index
//   FTS5/build_p1, _p3     a contentless FTS5 table, one row per line (blank lines included),
//                          rowid = transcript number * 10,000,000 + page * 100 + line; timed from a
//                          new database file through CREATE, BEGIN, the inserts and COMMIT, the
//                          transcripts read as the rows are inserted (as our build reads them), with
//                          'optimize' timed apart (counter optimize_s)
//   FTS5/build_p1_all, _p3_all   the same with a table of one row per page and one of one row per
//                          transcript beside the line table (what the queries below use)
//   Ours/build_p1, _p3,    the word index of each transcript (and of the OCR document) built
//   _ocr                   into its own folder, as the program builds an item's index
//   Ours/build_p1_pool     the p1 transcripts on the worker pool, one worker per processor
//   Ours/build_p1_inplace  the p1 transcripts each written in its folder directly (no rename)
//   --query-json FILE      instead of the cases above: every query of the queries file on both
//                          sides, round by round (--repetitions rounds, the side going first
//                          alternating), each round opening the indexes afresh and timing the
//                          first search (cold) apart from the warm ones; ours: Search into a fresh
//                          result set, every row's location read, the set closed, on the p1 indexes
//                          in turn with the rows summed (corpus1), on the worker pool
//                          (corpus, --query-workers, default one per processor) and as the
//                          program chooses between them (corpus_choice), on the long transcript
//                          (p3) and on T001 (t001); FTS5: the statement of the query's table
//                          prepared, every rowid fetched; the growth of the resident set per side
//   --count-instructions   instead of the cases above, run under valgrind --tool=callgrind
//                          --instr-atstart=no: the builds of p1 and of p3 on both sides (as the
//                          cases Ours/build_* and FTS5/build_* build them), each a callgrind
//                          dump named "<side>/build/<scope>"; then every query of the queries file
//                          on both sides, on the p1 transcripts (ours one index after another) and
//                          on the long one, its first search after opening (the open included)
//                          and a warm search counted in instructions, each count a callgrind dump
//                          named "<side>/<first|warm>/<query>/<scope>": figures the machine's load
//                          does not change, so that a regression of a few per cent shows
//   --build-into DIR       instead of the cases above: the index of every corpus file built into
//                          DIR/p1, DIR/p3 and DIR/ocr and kept (two builds compare with diff -r)
//   Ours/wordlist/first_load, _rest   the word-index list of the long transcript: its first 50
//                          entries, then the rest (CSimpleWordList)
//   FTS5/wordlist/first_load, _rest   the first 50 terms of the FTS5 vocabulary of the same
//                          lines, then the rest
// Counters: pages, lines, tokens and tokens/s (word-character runs of the lines, the same count
// for both sides), distinct words, bytes on disk, files created (in a separate untimed run),
// peak RSS of the process (run one case per process for a per-case figure).
//
// Usage: search_bench --ptx DIR --ocr FILE --work DIR [--queries FILE] [--wildcards FILE]
//                     [--repetitions N] [Google Benchmark flags]
// --wildcards FILE adds to the --query-json run the hostile queries of the file (broad wildcards
// and the like) asked of the long transcript: time, peak memory, the longest CPU time between two
// progress reports and the time to stop after a cancel, beside FTS5 where it has such a query;
// and the search's estimate of its work beside its CPU time searched whole (a query refused on
// its estimate searched again with the work bound lifted) and their ratio, printed as a table.
// The work folder holds the indexes and databases; put it on a real disk, not tmpfs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define SEARCH_BENCH_CALLGRIND 1
#endif
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "search/ESCResult.h"
#include "search/build/IndexFolderPrep.h"
#include "search/build/ItemIndexBuild.h"
#include "search/client/SearchClient.h"
#include "search/client/SearchVX.h"
#include "search/indexfiles/IndexFolder.h"
#include "search/indexfiles/IndexRows.h"
#include "search/mapfile/LookupTable.h"
#include "search/query/IndexesSearch.h"
#include "search/query/ModalProgressBar.h"
#include "search/tests/support/IndexSequence.h"
#include "search/wordlist/SimpleWordList.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"
#include "tools/bench/FileCounter.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TranscriptPage.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    fs::path ptx;
    fs::path ocr;
    fs::path work;
    fs::path queries;
    // The wildcard classes asked of the long transcript in the interleaved query run.
    fs::path wildcards;
    // Where the interleaved query run writes its figures; without it the build and word-list
    // cases run through Google Benchmark.
    fs::path queryJson;
    // Where --build-into builds the index of every corpus file (p1, p3 and the OCR document), each
    // in its folder, and keeps them: two builds of the same corpus compare with diff -r.
    fs::path buildInto;
    // Count the queries' instructions under callgrind instead of timing anything.
    bool countInstructions = false;
    // Workers searching the corpus's indexes on the pool (--query-workers; default the processors).
    unsigned queryWorkers = std::max(1u, std::thread::hardware_concurrency());
    int repetitions = 5;
};
Options g_options;

// ---- the corpus ----

std::vector<fs::path> transcriptsIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".ptx") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The transcript number of a corpus file: the digits of its name ("T007" is 7).
std::int64_t transcriptNumber(const fs::path& path) {
    std::int64_t number = 0;
    for (char c : path.stem().string())
        if (c >= '0' && c <= '9') number = number * 10 + (c - '0');
    return number;
}

// Runs of letters and digits (bytes above 127 count as letters): the tokens of a line, counted
// the same way for both sides.
std::size_t tokenCount(const std::string& text) {
    std::size_t count = 0;
    bool inWord = false;
    for (unsigned char c : text) {
        const bool wordChar = std::isalnum(c) || c >= 0x80;
        count += wordChar && !inWord;
        inWord = wordChar;
    }
    return count;
}

struct LineCounts {
    std::size_t pages = 0;
    std::size_t lines = 0;
    std::size_t tokens = 0;
    std::size_t textBytes = 0;
};

// Opens a transcript and hands every physical line with its page and line number to `visit`.
bool readTranscript(const fs::path& path,
                    const std::function<void(std::uint32_t, int, const std::string&)>& visit,
                    LineCounts& counts) {
    CTXFile file(16);
    if (!file.Open(path.c_str(), nullptr)) return false;
    std::string text;
    for (unsigned p = 0; p < file.GetPageCount(); ++p) {
        CTranscriptPage* page = file.GetPage(p);
        if (!page) return false;
        ++counts.pages;
        int offset = 0, number = 0, flags = 0;
        for (int k = 0; page->GetPhysicalLine(k, text, 256, offset, number, flags); ++k) {
            ++counts.lines;
            counts.textBytes += text.size();
            visit(page->GetPageNumber(), number, text);
        }
        file.ReleasePage(page);
    }
    return true;
}

const std::vector<fs::path>& p1Transcripts() {
    static const std::vector<fs::path> files = transcriptsIn(g_options.ptx / "p1");
    return files;
}
const std::vector<fs::path>& p3Transcripts() {
    static const std::vector<fs::path> files = transcriptsIn(g_options.ptx / "p3");
    return files;
}

const std::vector<fs::path>& scopeTranscripts(const std::string& scope) {
    return scope == "p1" ? p1Transcripts() : p3Transcripts();
}

// Pages, lines and tokens of a scope's transcripts, counted in a pass of their own so that no
// timed pass pays for it.
const LineCounts& scopeCounts(const std::string& scope) {
    static std::map<std::string, LineCounts> counted;
    const auto found = counted.find(scope);
    if (found != counted.end()) return found->second;
    LineCounts counts;
    for (const fs::path& path : scopeTranscripts(scope))
        readTranscript(
            path, [&](std::uint32_t, int, const std::string& text) { counts.tokens += tokenCount(text); },
            counts);
    return counted[scope] = counts;
}

// Pages, lines and tokens of the OCR document: its "Page", "Line" and "Word" elements, the
// tokens of the words' texts.
const LineCounts& ocrCounts() {
    static const LineCounts counts = [] {
        LineCounts c;
        std::ifstream in(g_options.ocr, std::ios::binary);
        const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t at = 0; (at = xml.find('<', at)) != std::string::npos; ++at) {
            if (xml.compare(at, 6, "<Page>") == 0 || xml.compare(at, 6, "<Page ") == 0) ++c.pages;
            if (xml.compare(at, 6, "<Line>") == 0 || xml.compare(at, 6, "<Line ") == 0) ++c.lines;
            if (xml.compare(at, 6, "<Word ") == 0 || xml.compare(at, 6, "<Word>") == 0) {
                const std::size_t text = xml.find('>', at) + 1;
                const std::size_t end = xml.find('<', text);
                c.tokens += tokenCount(xml.substr(text, end - text));
                c.textBytes += end - text;
            }
        }
        return c;
    }();
    return counts;
}

// ---- shared counters ----

double peakRssMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void setCounts(benchmark::State& state, const LineCounts& counts, double seconds) {
    state.counters["pages"] = static_cast<double>(counts.pages);
    state.counters["lines"] = static_cast<double>(counts.lines);
    state.counters["tokens"] = static_cast<double>(counts.tokens);
    state.counters["tokens_per_s"] = seconds > 0 ? static_cast<double>(counts.tokens) / seconds : 0;
    state.counters["peak_rss_mib"] = peakRssMiB();
}

using Clock = bench::Clock;

// Times one build. The first build of a case also counts the files created below `folder`
// (the files a build removes again included): watching costs little beside a build, and the
// median of the repetitions passes over one slower run, so no extra build is needed. Later
// builds report the count of the first.
std::pair<bool, double> timeBuild(benchmark::State& state, const std::string& key, const fs::path& folder,
                                  const std::function<bool()>& build) {
    static std::map<std::string, std::size_t> filesCreated;
    bool built = false;
    double seconds = 0;
    const auto run = [&] {
        const Clock::time_point start = Clock::now();
        built = build();
        seconds = bench::SecondsSince(start);
    };
    if (filesCreated.count(key))
        run();
    else
        filesCreated[key] = bench::CountCreatedFiles(folder.string(), run);
    state.counters["files_created"] = static_cast<double>(filesCreated[key]);
    return {built, seconds};
}

// ---- the baseline ----

void BaselineReadP1(benchmark::State& state) {
    LineCounts counts;
    for (auto _ : state) {
        counts = {};
        const Clock::time_point start = Clock::now();
        for (const fs::path& path : p1Transcripts()) {
            if (!readTranscript(
                    path,
                    [&](std::uint32_t, int, const std::string& text) {
                        benchmark::DoNotOptimize(text.data());
                    },
                    counts)) {
                state.SkipWithError(("cannot read " + path.string()).c_str());
                return;
            }
        }
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        counts.tokens = scopeCounts("p1").tokens;
        setCounts(state, counts, seconds);
    }
}

// ---- FTS5 ----

struct Database {
    sqlite3* db = nullptr;
    ~Database() { sqlite3_close(db); }
};

bool execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void removeDatabase(const fs::path& path) {
    std::error_code error;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(path.string() + suffix, error);
}

// What an FTS5 build writes: the line table alone (the row of every line), or beside it a table
// of one row per page (its lines joined, for proximity across lines) and one of one row per
// transcript (for AND and BUT NOT per document), so that FTS5 can answer the questions ours does.
enum class Fts5Tables { Lines, All };

// Row ids: a line transcript * 10,000,000 + page * 100 + line; a page the same with line 0; a
// transcript its number.
constexpr std::int64_t kTranscriptRowids = 10'000'000;

// Inserts rows through one prepared statement per table.
class Fts5Inserter {
public:
    Fts5Inserter(sqlite3* db, Fts5Tables tables) : m_db(db) {
        m_ok = prepare("INSERT INTO lines(rowid, text) VALUES(?, ?)", m_lines);
        if (tables == Fts5Tables::All)
            m_ok = m_ok && prepare("INSERT INTO pages(rowid, text) VALUES(?, ?)", m_pages) &&
                   prepare("INSERT INTO docs(rowid, text) VALUES(?, ?)", m_docs);
    }
    ~Fts5Inserter() {
        for (sqlite3_stmt* statement : {m_lines, m_pages, m_docs}) sqlite3_finalize(statement);
    }
    Fts5Inserter(const Fts5Inserter&) = delete;
    Fts5Inserter& operator=(const Fts5Inserter&) = delete;

    bool ok() const { return m_ok; }

    // Streams one transcript: each line as it is read, each page when the next one starts.
    bool addTranscript(const fs::path& path, LineCounts& counts) {
        const std::int64_t base = transcriptNumber(path) * kTranscriptRowids;
        std::int64_t page = -1;
        m_page.clear();
        m_doc.clear();
        const bool read = readTranscript(
            path,
            [&](std::uint32_t pageNumber, int line, const std::string& text) {
                if (m_pages && pageNumber != page) {
                    if (page >= 0) insert(m_pages, base + page * 100, m_page);
                    m_page.clear();
                    page = pageNumber;
                }
                insert(m_lines, base + static_cast<std::int64_t>(pageNumber) * 100 + line, text);
                if (m_pages) {
                    m_page.append(text).push_back('\n');
                    m_doc.append(text).push_back('\n');
                }
            },
            counts);
        if (m_pages && page >= 0) insert(m_pages, base + page * 100, m_page);
        if (m_docs) insert(m_docs, transcriptNumber(path), m_doc);
        return read && m_ok;
    }

private:
    bool prepare(const char* sql, sqlite3_stmt*& statement) {
        return sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK;
    }
    void insert(sqlite3_stmt* statement, std::int64_t rowid, const std::string& text) {
        if (!m_ok) return;
        sqlite3_bind_int64(statement, 1, rowid);
        sqlite3_bind_text(statement, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        m_ok = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_reset(statement);
    }

    sqlite3* m_db;
    sqlite3_stmt* m_lines = nullptr;
    sqlite3_stmt* m_pages = nullptr;
    sqlite3_stmt* m_docs = nullptr;
    std::string m_page;
    std::string m_doc;
    bool m_ok = false;
};

// Builds the tables from a new database file, reading the transcripts as it inserts (as our
// build reads them); false with the message in `error`.
bool buildFts5(const fs::path& path, const std::vector<fs::path>& transcripts, Fts5Tables tables,
               Database& database, LineCounts& counts, std::string& error) {
    removeDatabase(path);
    counts = {};
    if (sqlite3_open(path.c_str(), &database.db) != SQLITE_OK ||
        !execute(database.db, "CREATE VIRTUAL TABLE lines USING fts5(text, content='')") ||
        (tables == Fts5Tables::All &&
         (!execute(database.db, "CREATE VIRTUAL TABLE pages USING fts5(text, content='')") ||
          !execute(database.db, "CREATE VIRTUAL TABLE docs USING fts5(text, content='')"))) ||
        !execute(database.db, "BEGIN")) {
        error = sqlite3_errmsg(database.db);
        return false;
    }
    bool ok = true;
    {
        Fts5Inserter inserter(database.db, tables);
        ok = inserter.ok();
        for (std::size_t i = 0; ok && i < transcripts.size(); ++i)
            ok = inserter.addTranscript(transcripts[i], counts);
    }
    if (!ok || !execute(database.db, "COMMIT")) {
        error = sqlite3_errmsg(database.db);
        return false;
    }
    return true;
}

bool optimizeFts5(sqlite3* db, Fts5Tables tables) {
    bool ok = execute(db, "INSERT INTO lines(lines) VALUES('optimize')");
    if (tables == Fts5Tables::All)
        ok = ok && execute(db, "INSERT INTO pages(pages) VALUES('optimize')") &&
             execute(db, "INSERT INTO docs(docs) VALUES('optimize')");
    return ok;
}

std::int64_t distinctFts5Words(sqlite3* db) {
    std::int64_t count = -1;
    sqlite3_stmt* statement = nullptr;
    if (execute(db, "CREATE VIRTUAL TABLE temp.vocabulary USING fts5vocab(main, lines, 'row')") &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM temp.vocabulary", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

void Fts5Build(benchmark::State& state, const char* scope, Fts5Tables tables) {
    const std::vector<fs::path>& transcripts = scopeTranscripts(scope);
    if (transcripts.empty()) {
        state.SkipWithError("the corpus transcripts cannot be read");
        return;
    }
    const std::string key = std::string("fts5-") + scope + (tables == Fts5Tables::All ? "-all" : "");
    const fs::path folder = g_options.work / key;
    const fs::path path = folder / "lines.db";
    std::string error;
    for (auto _ : state) {
        fs::create_directories(folder);
        Database database;
        LineCounts counts;
        const auto [built, seconds] = timeBuild(state, key, folder, [&] {
            return buildFts5(path, transcripts, tables, database, counts, error);
        });
        state.SetIterationTime(seconds);
        if (!built) {
            state.SkipWithError(("FTS5 build: " + error).c_str());
            return;
        }
        state.counters["bytes_on_disk"] = static_cast<double>(bench::FolderSize(path.string()));
        const Clock::time_point optimizeStart = Clock::now();
        if (!optimizeFts5(database.db, tables)) {
            state.SkipWithError("FTS5 optimize failed");
            return;
        }
        state.counters["optimize_s"] = bench::SecondsSince(optimizeStart);
        state.counters["bytes_optimized"] = static_cast<double>(bench::FolderSize(path.string()));
        state.counters["distinct_words"] = static_cast<double>(distinctFts5Words(database.db));
        counts.tokens = scopeCounts(scope).tokens;
        setCounts(state, counts, seconds);
    }
    bench::RemoveTree(folder.string());
}

// ---- our word index ----

// One index folder per item inside the base, as the program keeps them.
struct IndexItem {
    std::string id;
    fs::path path;
    NDocumentsTbl::EDocType type;
};

std::vector<IndexItem> indexItems(const std::string& scope) {
    std::vector<IndexItem> items;
    if (scope == "ocr") {
        items.push_back({"OCR", g_options.ocr, NDocumentsTbl::eOcrImage});
    } else {
        for (const fs::path& path : scopeTranscripts(scope))
            items.push_back({path.stem().string(), path, NDocumentsTbl::eTranscript});
    }
    return items;
}

// The build of buildIndexes that writes each item's files in its folder directly, as the program
// did before items were built beside their folders and renamed into place.
constexpr unsigned kInPlace = ~0u;

// Builds every item's index into its folder inside `base` as the program does (each beside its
// folder, then renamed into place; the clients are not made ready for searching, which the
// query cases time with the opening): one after another, or with `workers` on the worker pool (0:
// one after another). The open clients and folders go to `kept` and `folders`, or the clients
// are let go at once as the program's manager does after a build. The failing item's name and
// result in `error`.
bool buildIndexes(const fs::path& base, const std::vector<IndexItem>& items, std::string& error,
                  std::vector<std::shared_ptr<CSearchVX>>* kept = nullptr,
                  std::vector<std::string>* folders = nullptr, unsigned workers = 0) {
    std::vector<SItemIndexJob> jobs;
    for (const IndexItem& item : items) jobs.push_back({item.id, item.path.string(), item.type});
    std::vector<SItemIndexOutcome> outcomes(jobs.size());
    if (workers == kInPlace) {
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            std::string folder;
            MakeItemIndexFolder(base.string(), jobs[i].id, folder);
            outcomes[i].rc = searchtest::openItemIndex(base.string(), folder, jobs[i].path, jobs[i].type,
                                                       outcomes[i].client);
            if (outcomes[i].rc != ESCR_SUCCESS) break;
        }
    } else if (workers > 0) {
        BuildItemIndexes(base.string(), jobs, searchtest::builtinNoiseWords(), workers, outcomes, {}, false);
    } else {
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            outcomes[i].rc = BuildItemIndex(base.string(), jobs[i], searchtest::builtinNoiseWords(),
                                            outcomes[i].client, nullptr, nullptr, false);
            if (outcomes[i].rc != ESCR_SUCCESS) break;
        }
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (outcomes[i].rc != ESCR_SUCCESS) {
            error = "building the index of " + jobs[i].path + " gave " + std::to_string(outcomes[i].rc);
            return false;
        }
        if (kept) kept->push_back(std::move(outcomes[i].client));
        std::string folder;
        MakeItemIndexFolder(base.string(), jobs[i].id, folder);
        if (folders) folders->push_back(folder);
    }
    return true;
}

// Distinct words of the indexes below a folder: the rows of every "lookword.idx" but its first.
std::size_t distinctIndexWords(const fs::path& base) {
    std::size_t words = 0;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(base, error))
        if (entry.path().filename() == WordIndexFolder::kLookWordName) {
            const std::size_t rows = entry.file_size(error) / sizeof(SLookWordRow);
            words += rows > 0 ? rows - 1 : 0;
        }
    return words;
}

void OursBuild(benchmark::State& state, const char* scope, unsigned workers) {
    const std::vector<IndexItem> items = indexItems(scope);
    if (items.empty() || (std::string(scope) == "ocr" && !fs::exists(g_options.ocr))) {
        state.SkipWithError("no corpus files for this case");
        return;
    }
    const std::string key = std::string("ours-") + scope +
                            (workers == kInPlace ? "-inplace"
                             : workers           ? "-pool"
                                                 : "");
    const fs::path base = g_options.work / key;
    std::string error;
    if (workers && workers != kInPlace) state.counters["workers"] = ItemIndexWorkers(workers, items.size());
    for (auto _ : state) {
        bench::RemoveTree(base.string());
        fs::create_directories(base);
        const auto [built, seconds] = timeBuild(
            state, key, base, [&] { return buildIndexes(base, items, error, nullptr, nullptr, workers); });
        state.SetIterationTime(seconds);
        if (!built) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.counters["bytes_on_disk"] = static_cast<double>(bench::FolderSize(base.string()));
        state.counters["distinct_words"] = static_cast<double>(distinctIndexWords(base));
        setCounts(state, std::string(scope) == "ocr" ? ocrCounts() : scopeCounts(scope), seconds);
    }
    bench::RemoveTree(base.string());
}

// ---- queries ----
//
// Both sides answer the same question on the same transcripts. Our search works per document for
// AND and BUT NOT and, for proximity, counts words across lines; FTS5 gets the matching tables:
// "docs:A;lines:B" asks the line table for B within the transcripts whose document row matches A,
// "pages:A" asks the page table, anything else the line table. The queries are run round by
// round, each query on both sides in turn (the side going first alternating), so that a change of
// load touches both alike. In each round the indexes are opened afresh and the first search is
// timed apart (cold) from the warm repetitions that follow.

struct Query {
    std::string name;
    std::string ours;
    std::string fts5;
    std::string scopes = "corpus,p3,t001";
    bool runsOn(const std::string& scope) const {
        return ("," + scopes + ",").find("," + scope + ",") != std::string::npos;
    }
};

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
        const std::size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) return fields;
        at = tab + 1;
    }
}

// Lines "name<TAB>our query<TAB>FTS5 query[<TAB>scopes]"; "-" where a side has no query; "#"
// starts a comment.
std::vector<Query> readQueries(const fs::path& path) {
    std::vector<Query> queries;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = splitTabs(line);
        if (fields.size() < 3) {
            std::fprintf(stderr, "search_bench: skipping the query line \"%s\" (fewer than three fields)\n",
                         line.c_str());
            continue;
        }
        Query query;
        query.name = fields[0];
        query.ours = fields[1] == "-" ? std::string() : fields[1];
        query.fts5 = fields[2] == "-" ? std::string() : fields[2];
        if (fields.size() > 3 && !fields[3].empty()) query.scopes = fields[3];
        queries.push_back(std::move(query));
    }
    return queries;
}

// The FTS5 statement of a query and its MATCH arguments.
struct Fts5Question {
    std::string sql;
    std::vector<std::string> arguments;
};

Fts5Question fts5Question(const std::string& query) {
    const auto startsWith = [&](const char* prefix) { return query.rfind(prefix, 0) == 0; };
    if (startsWith("docs:")) {
        const std::size_t lines = query.find(";lines:");
        return {
            "SELECT rowid FROM lines WHERE lines MATCH ?2 AND rowid / 10000000 IN "
            "(SELECT rowid FROM docs WHERE docs MATCH ?1)",
            {query.substr(5, lines - 5), lines == std::string::npos ? "" : query.substr(lines + 7)}};
    }
    if (startsWith("pages:")) return {"SELECT rowid FROM pages WHERE pages MATCH ?1", {query.substr(6)}};
    return {"SELECT rowid FROM lines WHERE lines MATCH ?1", {query}};
}

// The resident set now and its peak since the last reset, in MiB, from /proc/self/status.
std::pair<double, double> residentMiB() {
    std::ifstream in("/proc/self/status");
    double now = 0, peak = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) now = std::atof(line.c_str() + 6) / 1024.0;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atof(line.c_str() + 6) / 1024.0;
    }
    return {now, peak};
}

// Sets the peak of the resident set back to what is resident now (Linux 4.0 and later).
void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A query scope: our indexes (one folder per transcript) and the FTS5 database of the same
// transcripts, built once, untimed, and opened afresh for every round.
struct QueryScope {
    std::string name;
    std::vector<std::string> folders;
    std::vector<std::shared_ptr<CSearchVX>> clients;
    fs::path fts5Path;
    Database fts5;
};

// Opens our indexes as the program opens them (OpenItemIndex): what a search derives from an
// index is made when a query first needs it, in the first search's time; false when one fails.
bool openOurs(QueryScope& scope) {
    scope.clients.clear();
    for (const std::string& folder : scope.folders) {
        std::shared_ptr<CSearchVX> client;
        if (OpenItemIndex(folder, NDocumentsTbl::eTranscript, searchtest::builtinNoiseWords(), client,
                          false) != ESCR_SUCCESS)
            return false;
        scope.clients.push_back(std::move(client));
    }
    return true;
}

bool openFts5(QueryScope& scope) {
    sqlite3_close(scope.fts5.db);
    scope.fts5.db = nullptr;
    return sqlite3_open_v2(scope.fts5Path.c_str(), &scope.fts5.db, SQLITE_OPEN_READONLY, nullptr) ==
           SQLITE_OK;
}

// Builds both sides of a scope: "corpus" the p1 transcripts, "p3" the long one, "t001" the first
// p1 transcript (ours only).
bool prepareScope(QueryScope& scope, std::string& error) {
    std::vector<IndexItem> items = indexItems(scope.name == "p3" ? "p3" : "p1");
    if (scope.name == "t001") items.resize(std::min<std::size_t>(items.size(), 1));
    const fs::path base = g_options.work / ("ours-query-" + scope.name);
    bench::RemoveTree(base.string());
    fs::create_directories(base);
    if (items.empty() || !buildIndexes(base, items, error, nullptr, &scope.folders)) return false;
    if (scope.name == "t001") return openOurs(scope);
    scope.fts5Path = g_options.work / ("fts5-query-" + scope.name + ".db");
    Database database;
    LineCounts counts;
    if (!buildFts5(scope.fts5Path, scopeTranscripts(scope.name == "p3" ? "p3" : "p1"), Fts5Tables::All,
                   database, counts, error) ||
        !optimizeFts5(database.db, Fts5Tables::All)) {
        error = "FTS5: " + error;
        return false;
    }
    return openOurs(scope) && openFts5(scope);
}

// Runs our query on every client into a fresh result set, reads every row's location and closes
// the set (which deletes its file): one client after another, or with `workers` through
// SearchIndexes, on the worker pool from the start or as the program chooses (`pool`). The rows
// summed, or -1 with the failing result in `rc`.
std::int64_t runOurQuery(const std::vector<std::shared_ptr<CSearchVX>>& clients, const std::string& query,
                         unsigned workers, EIndexesPool pool, std::int64_t& locationSum, ESCResult& rc) {
    std::int64_t rows = 0;
    if (workers > 0) {
        std::vector<std::vector<SResultSetRow>> found;
        rc = SearchIndexes(clients, query, workers, found, pool);
        if (rc != ESCR_SUCCESS) return -1;
        for (const auto& item : found)
            for (const SResultSetRow& row : item) {
                locationSum += row.page + row.point;
                ++rows;
            }
        return rows;
    }
    for (const std::shared_ptr<CSearchVX>& client : clients) {
        TLookupTable<SResultSetRow> resultSet;
        rc = client->Search(query, &resultSet, nullptr, 0, nullptr, 0);
        if (rc != ESCR_SUCCESS) return -1;
        for (const SResultSetRow* row = resultSet.First(); row; row = resultSet.Next()) {
            locationSum += row->page + row->point;
            ++rows;
        }
        resultSet.Close();
    }
    return rows;
}

// Our rows counted in FTS5's unit for the query: the distinct lines of each index (a row's point
// without its word byte) or, for a query of FTS5's page table, the distinct pages (its point's
// high half). Ours gives a row per word hit: a phrase's every word, both words of a proximity
// match, each occurrence of a word on a line. -1 when a search fails.
std::int64_t ourRowsInFts5Unit(const std::vector<std::shared_ptr<CSearchVX>>& clients,
                               const std::string& query, bool pages) {
    std::int64_t units = 0;
    for (const std::shared_ptr<CSearchVX>& client : clients) {
        TLookupTable<SResultSetRow> resultSet;
        if (client->Search(query, &resultSet, nullptr, 0, nullptr, 0) != ESCR_SUCCESS) return -1;
        std::set<std::uint32_t> keys;
        for (const SResultSetRow* row = resultSet.First(); row; row = resultSet.Next())
            keys.insert(row->point >> (pages ? 16 : 8));
        units += static_cast<std::int64_t>(keys.size());
        resultSet.Close();
    }
    return units;
}

// Prepares the statement, runs it and fetches every rowid with its location; the row count, or -1.
std::int64_t runFts5Query(sqlite3* db, const Fts5Question& question, std::int64_t& locationSum) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, question.sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return -1;
    for (std::size_t i = 0; i < question.arguments.size(); ++i)
        sqlite3_bind_text(statement, static_cast<int>(i + 1), question.arguments[i].c_str(), -1,
                          SQLITE_TRANSIENT);
    std::int64_t rows = 0;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const std::int64_t rowid = sqlite3_column_int64(statement, 0);
        locationSum += rowid % kTranscriptRowids / 100 + rowid % 100;  // page and line
        ++rows;
    }
    sqlite3_finalize(statement);
    return step == SQLITE_DONE ? rows : -1;
}

constexpr double kQueryBudgetSeconds = 20;

struct Timings {
    std::vector<double> open;  // opening the scope's indexes before the first search
    std::vector<double> cold;
    std::vector<double> warm;  // the median of each round's warm runs
    double peakMiB = 0;        // the most the resident set grew over its start in a round
    std::int64_t rows = -1;
    // ours: the rows counted as FTS5 counts them (ourRowsInFts5Unit), from one untimed search
    std::int64_t unitRows = -1;
    std::string error;
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One round of one side: close what the round before opened (untimed), open afresh, time the
// first run, then warm runs for at least a fifth of a second (3 to 50 of them). `run` gives the
// rows or -1.
void timeRound(Timings& timings, const std::function<void()>& close, const std::function<bool()>& open,
               const std::function<std::int64_t()>& run, const std::function<std::string()>& failure) {
    if (!timings.error.empty()) return;
    close();
    const double startMiB = residentMiB().first;
    resetPeakResident();
    Clock::time_point start = Clock::now();
    if (!open()) {
        timings.error = "cannot open";
        return;
    }
    timings.open.push_back(bench::SecondsSince(start));
    start = Clock::now();
    std::int64_t rows = run();
    const double cold = bench::SecondsSince(start);
    if (rows < 0) {
        timings.error = failure();
        return;
    }
    timings.rows = rows;
    timings.cold.push_back(cold);
    if (cold > kQueryBudgetSeconds) {
        char message[96];
        std::snprintf(message, sizeof message, "one run took %.1f s, over the budget of %.0f s", cold,
                      kQueryBudgetSeconds);
        timings.error = message;
        return;
    }
    std::vector<double> warm;
    const Clock::time_point roundStart = Clock::now();
    while (warm.size() < 3 || (warm.size() < 50 && bench::SecondsSince(roundStart) < 0.2)) {
        start = Clock::now();
        run();
        warm.push_back(bench::SecondsSince(start));
    }
    timings.warm.push_back(median(warm));
    timings.peakMiB = std::max(timings.peakMiB, residentMiB().second - startMiB);
}

void writeTimingJson(std::ostream& out, bool& first, const std::string& name, const Timings& timings) {
    const auto entry = [&](const std::string& kind, const std::vector<double>& seconds) {
        out << (first ? "" : ",\n") << "  {\"run_name\": \"" << name.substr(0, name.find('/') + 1) << kind
            << name.substr(name.find('/', name.find('/') + 1)) << "\", \"aggregate_name\": \"median\", ";
        first = false;
        if (!timings.error.empty())
            out << "\"error_occurred\": true, \"error_message\": \"" << timings.error << "\", ";
        out << "\"real_time\": " << median(seconds) * 1e6
            << ", \"time_unit\": \"us\", \"rows\": " << timings.rows
            << ", \"unit_rows\": " << timings.unitRows << ", \"peak_mib\": " << timings.peakMiB
            << ", \"rounds\": " << seconds.size() << "}";
    };
    entry("query", timings.warm);
    entry("query_cold", timings.cold);
    entry("query_open", timings.open);
}

// ---- wildcard classes: broad wildcards and other hostile queries on the long transcript ----

struct WildcardQuery {
    std::string name;
    std::string ours;
    std::string fts5;
};

// The long transcript's own words from its hundredth page on, as they are written: the
// quotations of the hostile queries come from them.
const std::vector<std::string>& longTranscriptWords() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> out;
        LineCounts counts;
        for (const fs::path& path : p3Transcripts())
            readTranscript(
                path,
                [&](std::uint32_t, int, const std::string& text) {
                    if (counts.pages < 100) return;
                    std::size_t at = 0;
                    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
                        const std::size_t end = std::min(text.find(' ', at), text.size());
                        out.push_back(text.substr(at, end - at));
                        at = end;
                    }
                },
                counts);
        return out;
    }();
    return words;
}

// "{words N}": N consecutive words of the long transcript, blank-separated, from the first run
// of N that holds no figure or double quote (an amount such as "$39,347.20" is indexed otherwise
// than a query splits it). "{words N JOINT}": its first N words that hold letters, joined by
// " JOINT " ("/5", "+1"), each without its punctuation and figures, the operator words AND, OR,
// BUT and NOT left out. Empty when the transcript has too few.
std::string transcriptWords(const std::string& spec) {
    std::istringstream in(spec);
    std::string keyword, joint;
    std::size_t count = 0;
    in >> keyword >> count >> joint;
    const std::vector<std::string>& words = longTranscriptWords();
    if (!joint.empty()) {
        std::string out;
        std::size_t taken = 0;
        for (std::size_t k = 0; k < words.size() && taken < count; ++k) {
            std::string word;
            for (char c : words[k])
                if (std::isalpha(static_cast<unsigned char>(c))) word += c;
            std::string upper = word;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (word.empty() || upper == "AND" || upper == "OR" || upper == "BUT" || upper == "NOT") continue;
            out += (taken++ ? " " + joint + " " : "") + word;
        }
        return taken == count ? out : std::string();
    }
    const auto plain = [](const std::string& word) {
        return std::none_of(word.begin(), word.end(),
                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '"' || c == '$'; });
    };
    std::size_t run = 0;
    for (std::size_t k = 0; k < words.size(); ++k) {
        run = plain(words[k]) ? run + 1 : 0;
        if (run < count) continue;
        std::string out;
        for (std::size_t i = k + 1 - count; i <= k; ++i) out += (out.empty() ? "" : " ") + words[i];
        return out;
    }
    return {};
}

// Lines "name<TAB>our query<TAB>FTS5 query[<TAB>repeat]" ("-": no FTS5 query); with a repeat the
// query is written that many times, blank-separated (FTS5: joined by OR), "{n}" becoming the
// number of the copy. "{words N}" and "{words N JOINT}" in either query become words of the long
// transcript (transcriptWords).
std::vector<WildcardQuery> readWildcardQueries(const fs::path& path) {
    std::vector<WildcardQuery> queries;
    std::ifstream in(path);
    const auto withWords = [](std::string text) {
        for (std::size_t at; (at = text.find("{words ")) != std::string::npos;) {
            const std::size_t end = text.find('}', at);
            if (end == std::string::npos) break;
            text.replace(at, end + 1 - at, transcriptWords(text.substr(at + 1, end - at - 1)));
        }
        return text;
    };
    const auto repeated = [](const std::string& text, int count, const char* separator) {
        if (text.empty() || count <= 1) return text;
        std::string out;
        for (int n = 0; n < count; ++n) {
            std::string copy = text;
            for (std::size_t at; (at = copy.find("{n}")) != std::string::npos;)
                copy.replace(at, 3, std::to_string(n));
            out += (n ? separator : "") + copy;
        }
        return out;
    };
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = splitTabs(line);
        if (fields.size() < 3) {
            std::fprintf(stderr,
                         "search_bench: skipping the wildcard line \"%s\" (fewer than three fields)\n",
                         line.c_str());
            continue;
        }
        const int count = fields.size() > 3 ? std::max(1, std::atoi(fields[3].c_str())) : 1;
        queries.push_back({fields[0], repeated(withWords(fields[1]), count, " "),
                           fields[2] == "-" ? std::string() : repeated(withWords(fields[2]), count, " OR ")});
    }
    return queries;
}

double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A search's sink that notes the CPU time between its calls and, when asked, cancels once the
// search has used `cancelAfter` seconds of CPU.
class CpuTimedSink : public IModalProgressBar {
public:
    explicit CpuTimedSink(double cancelAfter = -1) : m_cancelAfter(cancelAfter) {}
    bool Step(std::size_t, std::size_t) override {
        const double now = threadCpuSeconds();
        maxGap = std::max(maxGap, now - last);
        last = now;
        ++calls;
        if (m_cancelAfter >= 0 && now - start >= m_cancelAfter) {
            cancelledAt = now;
            return false;
        }
        return true;
    }
    double start = threadCpuSeconds();
    double last = start;
    double maxGap = 0;
    double cancelledAt = -1;
    std::size_t calls = 0;

private:
    double m_cancelAfter;
};

struct WildcardTimings {
    std::vector<double> seconds;
    std::vector<double> cpu;
    double peakMiB = 0;
    double maxGapMs = 0;
    double cancelMs = -1;  // the longest from a cancel to the search's end; -1 when none was run
    std::int64_t rows = -1;
    int rc = 0;
    std::string refusal;
    double estimateMs = -1;  // what the search estimated it to cost
    // the CPU time of the query searched whole: its own run, or for a query refused on its
    // estimate a run with the work bound lifted; empty when it could not be run whole
    std::vector<double> wholeCpu;
    std::vector<double> fts5Seconds;
    double fts5PeakMiB = 0;
    std::int64_t fts5Rows = -1;
    std::string fts5Error;
};

// One round of the wildcard classes on the scope's first index: each query searched once with
// its time, CPU, peak memory and the gaps between its progress reports, then (when it ran over a
// fifth of a second) once more, cancelled after a tenth of a second of CPU; beside it the FTS5
// query, the side going first alternating by round.
void wildcardRound(QueryScope& scope, const std::vector<WildcardQuery>& queries, int round,
                   std::map<std::string, WildcardTimings>& timings) {
    CSearchVX& client = *scope.clients.front();
    for (const WildcardQuery& q : queries) {
        WildcardTimings& t = timings[q.name];
        const auto ours = [&] {
            const double startMiB = residentMiB().first;
            resetPeakResident();
            CpuTimedSink sink;
            TLookupTable<SResultSetRow> resultSet;
            const Clock::time_point start = Clock::now();
            t.rc = client.Search(q.ours, &resultSet, nullptr, 0, &sink, 0);
            const double seconds = bench::SecondsSince(start);
            const double cpu = threadCpuSeconds() - sink.start;
            t.seconds.push_back(seconds);
            t.cpu.push_back(cpu);
            t.maxGapMs = std::max(t.maxGapMs, 1000 * std::max(sink.maxGap, threadCpuSeconds() - sink.last));
            t.rows = t.rc == ESCR_SUCCESS ? resultSet.GetCount() : 0;
            if (auto* searchClient = dynamic_cast<CSearchClient*>(&client)) {
                t.refusal = searchClient->GetSearchRefusal();
                t.estimateMs = searchClient->GetSearchEstimate() / 1e6;
            }
            resultSet.Close();
            t.peakMiB = std::max(t.peakMiB, residentMiB().second - startMiB);
            if (t.rc == ESCR_SUCCESS) t.wholeCpu.push_back(cpu);
            auto* bounded = dynamic_cast<CSearchClient*>(&client);
            if (t.rc == ESCR_QUERY_MALFORMED && bounded && !t.refusal.empty()) {
                // Refused on its estimate: timed with the bound lifted, to hold the estimate
                // against what the search takes.
                bounded->SetMaxSearchWork(1e18);
                TLookupTable<SResultSetRow> wholeSet;
                const double wholeStart = threadCpuSeconds();
                const int rc = client.Search(q.ours, &wholeSet, nullptr, 0, nullptr, 0);
                const double wholeCpu = threadCpuSeconds() - wholeStart;
                bounded->SetMaxSearchWork(0);
                if (rc == ESCR_SUCCESS) t.wholeCpu.push_back(wholeCpu);
                wholeSet.Close();
            }
            if (cpu > 0.2) {
                CpuTimedSink cancelling(0.1);
                TLookupTable<SResultSetRow> cancelledSet;
                client.Search(q.ours, &cancelledSet, nullptr, 0, &cancelling, 0);
                if (cancelling.cancelledAt >= 0)
                    t.cancelMs = std::max(t.cancelMs, 1000 * (threadCpuSeconds() - cancelling.cancelledAt));
            }
        };
        const auto theirs = [&] {
            if (q.fts5.empty() || !scope.fts5.db) return;
            const double startMiB = residentMiB().first;
            resetPeakResident();
            std::int64_t locationSum = 0;
            const Clock::time_point start = Clock::now();
            t.fts5Rows = runFts5Query(scope.fts5.db, fts5Question(q.fts5), locationSum);
            t.fts5Seconds.push_back(bench::SecondsSince(start));
            if (t.fts5Rows < 0) t.fts5Error = sqlite3_errmsg(scope.fts5.db);
            t.fts5PeakMiB = std::max(t.fts5PeakMiB, residentMiB().second - startMiB);
            benchmark::DoNotOptimize(locationSum);
        };
        if (round % 2 == 0) {
            ours();
            theirs();
        } else {
            theirs();
            ours();
        }
    }
}

// The estimate over the CPU time of the query searched whole; -1 when either is missing.
double estimateRatio(const WildcardTimings& t) {
    if (t.wholeCpu.empty() || t.estimateMs <= 0) return -1;
    const double cpuMs = 1000 * median(t.wholeCpu);
    return cpuMs > 0 ? t.estimateMs / cpuMs : -1;
}

// Each hostile query's estimate beside its CPU time searched whole, and their ratio.
void printEstimates(const std::map<std::string, WildcardTimings>& timings) {
    std::printf("%-28s %14s %14s %8s  %s\n", "hostile query", "estimate ms", "whole cpu ms", "ratio", "refusal");
    for (const auto& [name, t] : timings) {
        const double ratio = estimateRatio(t);
        std::printf("%-28s %14.2f %14.2f %8s  %s\n", name.c_str(), t.estimateMs,
                    t.wholeCpu.empty() ? -1.0 : 1000 * median(t.wholeCpu),
                    ratio < 0 ? "-" : std::to_string(ratio).substr(0, 6).c_str(), t.refusal.c_str());
    }
}

void writeWildcardJson(std::ostream& out, bool& first,
                       const std::map<std::string, WildcardTimings>& timings) {
    const auto quoted = [](const std::string& text) {
        std::string q = "\"";
        for (char c : text) q += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        return q + "\"";
    };
    for (const auto& [name, t] : timings) {
        out << (first ? "" : ",\n") << "  {\"run_name\": \"Ours/wildcard/" << name
            << "/p3\", \"aggregate_name\": \"median\", \"real_time\": " << median(t.seconds) * 1e6
            << ", \"time_unit\": \"us\", \"cpu_s\": " << median(t.cpu) << ", \"rows\": " << t.rows
            << ", \"rc\": " << t.rc << ", \"refusal\": " << quoted(t.refusal)
            << ", \"estimate_ms\": " << t.estimateMs
            << ", \"whole_cpu_ms\": " << (t.wholeCpu.empty() ? -1 : 1000 * median(t.wholeCpu))
            << ", \"estimate_ratio\": " << estimateRatio(t)
            << ", \"peak_mib\": " << t.peakMiB << ", \"max_gap_ms\": " << t.maxGapMs
            << ", \"cancel_ms\": " << t.cancelMs << ", \"rounds\": " << t.seconds.size() << "}";
        first = false;
        if (t.fts5Seconds.empty()) continue;
        out << ",\n  {\"run_name\": \"FTS5/wildcard/" << name << "/p3\", \"aggregate_name\": \"median\", ";
        if (!t.fts5Error.empty())
            out << "\"error_occurred\": true, \"error_message\": " << quoted(t.fts5Error) << ", ";
        out << "\"real_time\": " << median(t.fts5Seconds) * 1e6
            << ", \"time_unit\": \"us\", \"rows\": " << t.fts5Rows << ", \"peak_mib\": " << t.fts5PeakMiB
            << ", \"rounds\": " << t.fts5Seconds.size() << "}";
    }
}

// The interleaved query run; writes Google Benchmark's JSON shape (medians only) to `jsonPath`.
int runQueries(const std::vector<Query>& queries, const std::vector<WildcardQuery>& wildcards,
               const fs::path& jsonPath) {
    std::vector<std::unique_ptr<QueryScope>> scopes;
    for (const char* name : {"corpus", "p3", "t001"}) {
        bool used = std::string(name) == "p3" && !wildcards.empty();
        for (const Query& q : queries) used = used || (q.runsOn(name) && !q.ours.empty());
        if (!used) continue;
        auto scope = std::make_unique<QueryScope>();
        scope->name = name;
        std::string error;
        std::fprintf(stderr, "search_bench: building the %s indexes for the queries\n", name);
        if (!prepareScope(*scope, error)) {
            std::fprintf(stderr, "search_bench: %s\n", error.c_str());
            return 1;
        }
        scopes.push_back(std::move(scope));
    }
    std::map<std::string, Timings> ours, theirs;
    std::map<std::string, WildcardTimings> wildcardTimings;
    for (int round = 0; round < g_options.repetitions; ++round) {
        for (const auto& scope : scopes)
            if (scope->name == "p3" && !wildcards.empty()) {
                if (!openOurs(*scope) || !openFts5(*scope)) {
                    std::fprintf(stderr, "search_bench: cannot open the p3 indexes\n");
                    return 1;
                }
                wildcardRound(*scope, wildcards, round, wildcardTimings);
            }
        for (const Query& q : queries) {
            for (const auto& scope : scopes) {
                if (!q.runsOn(scope->name)) continue;
                const std::string key = q.name + "/" + scope->name;
                std::int64_t locationSum = 0;
                ESCResult rc = ESCR_SUCCESS;
                // The corpus is searched one transcript after another ("corpus1"), on the pool
                // ("corpus") and as the program chooses ("corpus_choice").
                const auto runOurs = [&] {
                    if (q.ours.empty()) return;
                    struct Way {
                        const char* scope;
                        unsigned workers;
                        EIndexesPool pool;
                    };
                    std::vector<Way> ways{{nullptr, 0, EIndexesPool::Choose}};
                    if (scope->name == "corpus")
                        ways = {{"corpus1", 0, EIndexesPool::Choose},
                                {"corpus", g_options.queryWorkers, EIndexesPool::Always},
                                {"corpus_choice", g_options.queryWorkers, EIndexesPool::Choose}};
                    for (const Way& way : ways) {
                        timeRound(
                            ours[way.scope ? q.name + "/" + way.scope : key], [&] { scope->clients.clear(); },
                            [&] { return openOurs(*scope); },
                            [&] {
                                return runOurQuery(scope->clients, q.ours, way.workers, way.pool, locationSum,
                                                   rc);
                            },
                            [&] { return "search gave " + std::to_string(rc); });
                        Timings& done = ours[way.scope ? q.name + "/" + way.scope : key];
                        if (done.unitRows < 0 && done.error.empty() && !q.fts5.empty())
                            done.unitRows =
                                ourRowsInFts5Unit(scope->clients, q.ours, q.fts5.rfind("pages:", 0) == 0);
                    }
                };
                const Fts5Question question = fts5Question(q.fts5);
                const auto runTheirs = [&] {
                    if (q.fts5.empty() || scope->fts5Path.empty()) return;
                    timeRound(
                        theirs[key],
                        [&] {
                            sqlite3_close(scope->fts5.db);
                            scope->fts5.db = nullptr;
                        },
                        [&] { return openFts5(*scope); },
                        [&] { return runFts5Query(scope->fts5.db, question, locationSum); },
                        [&] { return "FTS5 query failed: " + std::string(sqlite3_errmsg(scope->fts5.db)); });
                };
                if (round % 2 == 0) {
                    runOurs();
                    runTheirs();
                } else {
                    runTheirs();
                    runOurs();
                }
                benchmark::DoNotOptimize(locationSum);
            }
        }
        std::fprintf(stderr, "search_bench: query round %d of %d done\n", round + 1, g_options.repetitions);
    }
    std::ofstream out(jsonPath);
    out << "{\"benchmarks\": [\n";
    bool first = true;
    for (const auto& [key, timings] : ours) writeTimingJson(out, first, "Ours/query/" + key, timings);
    for (const auto& [key, timings] : theirs) writeTimingJson(out, first, "FTS5/query/" + key, timings);
    writeWildcardJson(out, first, wildcardTimings);
    out << "\n]}\n";
    if (!wildcardTimings.empty()) printEstimates(wildcardTimings);
    return out ? 0 : 1;
}

// ---- instruction counts ----

// Each side's build of the p1 transcripts and of the long one, counted as "<side>/build/<scope>",
// then every query's first search after opening (the open included) and a warm search, on both
// sides, each counted by callgrind between a reset of its counters and a dump named
// "<side>/<first|warm>/<query>/<scope>". The warm search counted is the third after the first,
// as the timed run's warm figure is the median of the searches that follow the first. Ours
// searches the p1 indexes one after another: its count is the work, without the pool's threads.
int countInstructions(const std::vector<Query>& queries) {
#ifdef SEARCH_BENCH_CALLGRIND
    if (!RUNNING_ON_VALGRIND) {
        std::fprintf(
            stderr,
            "search_bench: --count-instructions runs under valgrind --tool=callgrind --instr-atstart=no\n");
        return 2;
    }
    std::vector<std::unique_ptr<QueryScope>> scopes;
    for (const char* name : {"corpus", "p3"}) {
        bool used = false;
        for (const Query& q : queries) used = used || (q.runsOn(name) && !q.ours.empty());
        if (!used) continue;
        auto scope = std::make_unique<QueryScope>();
        scope->name = name;
        std::string error;
        std::fprintf(stderr, "search_bench: building the %s indexes for the instruction counts\n", name);
        if (!prepareScope(*scope, error)) {
            std::fprintf(stderr, "search_bench: %s\n", error.c_str());
            return 1;
        }
        scopes.push_back(std::move(scope));
    }
    // What runs before this point is not instrumented: the indexes the queries search are built
    // uninstrumented.
    CALLGRIND_START_INSTRUMENTATION;
    const auto count = [](const std::string& label, const std::function<void()>& work) {
        CALLGRIND_ZERO_STATS;
        work();
        CALLGRIND_DUMP_STATS_AT(label.c_str());
    };
    // Each side's build of the scope's transcripts from nothing, as the timed build cases run it:
    // ours one index after another, FTS5's line table from CREATE to COMMIT.
    for (const char* scopeName : {"p1", "p3"}) {
        const std::vector<IndexItem> items = indexItems(scopeName);
        if (items.empty()) continue;
        const fs::path base = g_options.work / (std::string("ours-count-") + scopeName);
        const fs::path database = g_options.work / (std::string("fts5-count-") + scopeName + ".db");
        bench::RemoveTree(base.string());
        fs::create_directories(base);
        std::string error;
        bool built = false;
        count(std::string("Ours/build/") + scopeName, [&] { built = buildIndexes(base, items, error); });
        if (built) {
            Database fts5;
            LineCounts counts;
            count(std::string("FTS5/build/") + scopeName, [&] {
                built =
                    buildFts5(database, scopeTranscripts(scopeName), Fts5Tables::Lines, fts5, counts, error);
            });
        }
        bench::RemoveTree(base.string());
        removeDatabase(database);
        if (!built) {
            CALLGRIND_STOP_INSTRUMENTATION;
            std::fprintf(stderr, "search_bench: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "search_bench: instructions of the %s builds counted\n", scopeName);
    }
    constexpr int kSearchesBeforeWarm = 2;
    for (const Query& q : queries) {
        for (const auto& scope : scopes) {
            if (!q.runsOn(scope->name)) continue;
            const std::string suffix = "/" + q.name + "/" + scope->name;
            std::int64_t locationSum = 0;
            ESCResult rc = ESCR_SUCCESS;
            if (!q.ours.empty()) {
                const auto search = [&] {
                    runOurQuery(scope->clients, q.ours, 0, EIndexesPool::Choose, locationSum, rc);
                };
                scope->clients.clear();
                count("Ours/first" + suffix, [&] {
                    if (openOurs(*scope)) search();
                });
                for (int k = 0; k < kSearchesBeforeWarm; ++k) search();
                count("Ours/warm" + suffix, search);
            }
            if (!q.fts5.empty()) {
                const Fts5Question question = fts5Question(q.fts5);
                const auto search = [&] { runFts5Query(scope->fts5.db, question, locationSum); };
                sqlite3_close(scope->fts5.db);
                scope->fts5.db = nullptr;
                count("FTS5/first" + suffix, [&] {
                    if (openFts5(*scope)) search();
                });
                for (int k = 0; k < kSearchesBeforeWarm; ++k) search();
                count("FTS5/warm" + suffix, search);
            }
            benchmark::DoNotOptimize(locationSum);
        }
        std::fprintf(stderr, "search_bench: instructions of %s counted\n", q.name.c_str());
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    return 0;
#else
    (void)queries;
    std::fprintf(stderr, "search_bench: built without valgrind's callgrind.h: no instruction counts\n");
    return 2;
#endif
}

// The long transcript's scope for the word-list cases, built once per process.
QueryScope* wordListScope() {
    static std::unique_ptr<QueryScope> scope;
    static bool tried = false;
    if (!tried) {
        tried = true;
        scope = std::make_unique<QueryScope>();
        scope->name = "p3";
        std::string error;
        if (!prepareScope(*scope, error)) {
            std::fprintf(stderr, "search_bench: %s\n", error.c_str());
            scope.reset();
        }
    }
    return scope.get();
}

// ---- the word-index list ----

// Ours: CSimpleWordList over the long transcript's word wheel, its first load (which makes the
// first 50 entries) or, after an untimed first load, every entry asked for in turn (which reads
// the remaining words). FTS5: its vocabulary table over the long transcript's table, the first 50
// terms or the terms after them. Counter: entries (ours) or terms (FTS5).
void OursWordList(benchmark::State& state, bool rest) {
    QueryScope* scope = wordListScope();
    const std::vector<std::shared_ptr<CSearchVX>>* clients = scope ? &scope->clients : nullptr;
    if (!clients || clients->empty()) {
        state.SkipWithError("our index of the long transcript cannot be built");
        return;
    }
    std::int64_t entries = 0;
    for (auto _ : state) {
        CSimpleWordList list(clients->front());
        Clock::time_point start = Clock::now();
        if (!list.LoadWordWheel(NDocumentsTbl::eTranscript, 1)) {
            state.SkipWithError("the word wheel cannot be loaded");
            return;
        }
        entries = list.GetCount();
        if (rest) {
            // Every entry asked for in turn: the one near the end of the first load reads the rest.
            start = Clock::now();
            entries = 0;
            for (int index = 0; const WordListEntry* entry = list.GetAt(index); ++index) {
                benchmark::DoNotOptimize(entry->word);
                ++entries;
            }
        }
        state.SetIterationTime(bench::SecondsSince(start));
    }
    state.counters["entries"] = static_cast<double>(entries);
}

void Fts5WordList(benchmark::State& state, bool rest) {
    QueryScope* scope = wordListScope();
    sqlite3* db = scope ? scope->fts5.db : nullptr;
    sqlite3_stmt* statement = nullptr;
    const char* sql = rest ? "SELECT term FROM temp.vocabulary LIMIT -1 OFFSET 50"
                           : "SELECT term FROM temp.vocabulary LIMIT 50";
    if (!db ||
        !execute(db,
                 "CREATE VIRTUAL TABLE IF NOT EXISTS temp.vocabulary USING fts5vocab(main, lines, 'row')") ||
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        state.SkipWithError("the FTS5 vocabulary cannot be read");
        return;
    }
    std::int64_t terms = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        terms = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
            ++terms;
        }
        sqlite3_reset(statement);
        state.SetIterationTime(bench::SecondsSince(start));
    }
    sqlite3_finalize(statement);
    state.counters["entries"] = static_cast<double>(terms);
}

// ---- registration ----

void registerCases() {
    const auto build = [](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->Repetitions(g_options.repetitions)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    build(benchmark::RegisterBenchmark("Baseline/read_p1", BaselineReadP1));
    build(benchmark::RegisterBenchmark("FTS5/build_p1", Fts5Build, "p1", Fts5Tables::Lines));
    build(benchmark::RegisterBenchmark("FTS5/build_p1_all", Fts5Build, "p1", Fts5Tables::All));
    build(benchmark::RegisterBenchmark("FTS5/build_p3", Fts5Build, "p3", Fts5Tables::Lines));
    build(benchmark::RegisterBenchmark("FTS5/build_p3_all", Fts5Build, "p3", Fts5Tables::All));
    build(benchmark::RegisterBenchmark("Ours/build_p1", OursBuild, "p1", 0u));
    build(benchmark::RegisterBenchmark("Ours/build_p1_inplace", OursBuild, "p1", kInPlace));
    build(benchmark::RegisterBenchmark("Ours/build_p1_pool", OursBuild, "p1",
                                       std::thread::hardware_concurrency()));
    build(benchmark::RegisterBenchmark("Ours/build_p3", OursBuild, "p3", 0u));
    build(benchmark::RegisterBenchmark("Ours/build_ocr", OursBuild, "ocr", 0u));
    const auto list = [](benchmark::internal::Benchmark* b) {
        b->Repetitions(g_options.repetitions)->UseManualTime()->Unit(benchmark::kMicrosecond);
    };
    list(benchmark::RegisterBenchmark("Ours/wordlist/first_load", OursWordList, false));
    list(benchmark::RegisterBenchmark("Ours/wordlist/rest", OursWordList, true));
    list(benchmark::RegisterBenchmark("FTS5/wordlist/first_load", Fts5WordList, false));
    list(benchmark::RegisterBenchmark("FTS5/wordlist/rest", Fts5WordList, true));
}

// Takes this program's own options out of argv, leaving Google Benchmark's.
bool parseOptions(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--ptx" && hasValue)
            g_options.ptx = argv[++i];
        else if (arg == "--ocr" && hasValue)
            g_options.ocr = argv[++i];
        else if (arg == "--work" && hasValue)
            g_options.work = argv[++i];
        else if (arg == "--queries" && hasValue)
            g_options.queries = argv[++i];
        else if (arg == "--wildcards" && hasValue)
            g_options.wildcards = argv[++i];
        else if (arg == "--query-workers" && hasValue)
            g_options.queryWorkers = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (arg == "--query-json" && hasValue)
            g_options.queryJson = argv[++i];
        else if (arg == "--count-instructions")
            g_options.countInstructions = true;
        else if (arg == "--build-into" && hasValue)
            g_options.buildInto = argv[++i];
        else if (arg == "--repetitions" && hasValue)
            g_options.repetitions = std::max(1, std::atoi(argv[++i]));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return !g_options.ptx.empty() && !g_options.work.empty();
}

}  // namespace

constexpr const char* kUsage =
    "usage: search_bench --ptx DIR --ocr FILE --work DIR [--queries FILE] [--wildcards FILE] [--repetitions "
    "N] "
    "[--query-json FILE] [--count-instructions] [--build-into DIR] [benchmark flags]\nWord-index builds and "
    "queries beside SQLite FTS5.\n--wildcards FILE: hostile queries asked of the long transcript in the "
    "--query-json run.\n--count-instructions: under valgrind --tool=callgrind --instr-atstart=no, each "
    "query's "
    "first and warm search on both sides counted in instructions, a callgrind dump each.\n"
    "Google Benchmark's flags (--benchmark_filter=REGEX, --benchmark_repetitions=N, ...) follow the "
    "options.\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    if (!parseOptions(argc, argv)) {
        std::fprintf(
            stderr,
            "usage: search_bench --ptx DIR --ocr FILE --work DIR [--queries FILE] [--wildcards FILE] "
            "[--repetitions N] [--query-json FILE] [--count-instructions] [--build-into DIR] [benchmark "
            "flags]\n");
        return 2;
    }
    if (!g_options.wildcards.empty() && !fs::is_regular_file(g_options.wildcards)) {
        std::fprintf(stderr, "search_bench: no wildcard query file %s\n", g_options.wildcards.c_str());
        return 2;
    }
    std::error_code error;
    fs::create_directories(g_options.work, error);
    g_options.work = fs::absolute(g_options.work);
    g_options.ptx = fs::absolute(g_options.ptx);
    // The private temporary folder lies in the work folder, on the disk under test.
    ::setenv("TMPDIR", g_options.work.c_str(), 1);
    const std::string scratch = bench::MakeScratchEnvironment("search-bench");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (!g_options.buildInto.empty()) {
        int rc = 0;
        for (const char* scope : {"p1", "p3", "ocr"}) {
            const std::vector<IndexItem> items = indexItems(scope);
            const fs::path base = g_options.buildInto / scope;
            fs::create_directories(base, error);
            std::string failed;
            if (!items.empty() && (std::string(scope) != "ocr" || fs::exists(g_options.ocr)) &&
                !buildIndexes(base, items, failed)) {
                std::fprintf(stderr, "search_bench: %s\n", failed.c_str());
                rc = 1;
            }
        }
        bench::RemoveTree(scratch);
        return rc;
    }
    if (g_options.countInstructions) {
        const int rc = countInstructions(g_options.queries.empty() ? std::vector<Query>{}
                                                                   : readQueries(g_options.queries));
        bench::RemoveTree(scratch);
        return rc;
    }
    if (!g_options.queryJson.empty()) {
        const int rc =
            runQueries(g_options.queries.empty() ? std::vector<Query>{} : readQueries(g_options.queries),
                       g_options.wildcards.empty() ? std::vector<WildcardQuery>{}
                                                   : readWildcardQueries(g_options.wildcards),
                       g_options.queryJson);
        bench::RemoveTree(scratch);
        return rc;
    }
    registerCases();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::RemoveTree(scratch);
    return 0;
}
