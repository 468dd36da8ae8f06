// Word-index builds and queries beside SQLite FTS5 on the same lines, in the same run.
//
// The corpus comes from search_corpus (made once, its transcripts written through the transcript
// writer): "p1/*.ptx" (the transcripts indexed one after another), "p3/*.ptx" (one long
// transcript) and an OCR XML document. Cases:
//   Baseline/read_p1       open every p1 transcript and read every line: the floor of any index
//   FTS5/build_p1, _p3     a contentless FTS5 table, one row per line (blank lines included),
//                          rowid = transcript number * 10,000,000 + page * 100 + line; timed from a
//                          new database file through CREATE, BEGIN, the inserts and COMMIT, with
//                          'optimize' timed apart (counter optimize_s); rows read beforehand
//   Ours/build_p1, _p3,    the word index of each transcript (and of the OCR document) built
//   _ocr                   into its own folder, as the program builds an item's index
//   Ours/query/NAME/SCOPE  Search into a fresh result set, every row's location read, the set
//                          closed; on each of the p1 indexes in turn with the rows summed
//                          (corpus), on the long transcript (p3) and on T001 (t001); warm
//   FTS5/query/NAME/SCOPE  `SELECT rowid FROM lines WHERE lines MATCH ?` on the optimized table,
//                          every rowid fetched, warm; the queries come from the queries file
//   Ours/wordlist/first_load, _rest   the word-index list of the long transcript: its first 50
//                          entries, then the rest (CSimpleWordList)
//   FTS5/wordlist/first_load, _rest   the first 50 terms of the FTS5 vocabulary of the same
//                          lines, then the rest
// Counters: pages, lines, tokens and tokens/s (word-character runs of the lines, the same count
// for both sides), distinct words, bytes on disk, files created (in a separate untimed run),
// peak RSS of the process (run one case per process for a per-case figure).
//
// Usage: search_bench --ptx DIR --ocr FILE --work DIR [--queries FILE] [--repetitions N]
//                     [Google Benchmark flags]
// The work folder holds the indexes and databases; put it on a real disk, not tmpfs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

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
#include <string>
#include <vector>

#include "search/ESCResult.h"
#include "search/build/IndexFolderPrep.h"
#include "search/client/SearchVX.h"
#include "search/indexfiles/IndexFolder.h"
#include "search/indexfiles/IndexRows.h"
#include "search/mapfile/LookupTable.h"
#include "search/tests/support/IndexSequence.h"
#include "search/wordlist/SimpleWordList.h"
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

// FTS5 rows of a set of transcripts, read once per process.
struct LineRows {
    std::vector<std::int64_t> rowids;
    std::vector<std::string> texts;
    LineCounts counts;
};

std::unique_ptr<LineRows> readRows(const std::vector<fs::path>& transcripts) {
    auto rows = std::make_unique<LineRows>();
    for (const fs::path& path : transcripts) {
        const std::int64_t base = transcriptNumber(path) * 10'000'000;
        const bool ok = readTranscript(
            path,
            [&](std::uint32_t page, int line, const std::string& text) {
                rows->rowids.push_back(base + static_cast<std::int64_t>(page) * 100 + line);
                rows->texts.push_back(text);
            },
            rows->counts);
        if (!ok) return nullptr;
    }
    for (const std::string& text : rows->texts) rows->counts.tokens += tokenCount(text);
    return rows;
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

// Null when a transcript cannot be read.
const LineRows* rowsOf(const std::string& scope) {
    static std::map<std::string, std::unique_ptr<LineRows>> read;
    std::unique_ptr<LineRows>& rows = read[scope];
    if (!rows) rows = readRows(scopeTranscripts(scope));
    return rows.get();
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

// Builds the table from a new database file; false with the message in `error`.
bool buildFts5(const fs::path& path, const LineRows& rows, Database& database, std::string& error) {
    removeDatabase(path);
    if (sqlite3_open(path.c_str(), &database.db) != SQLITE_OK ||
        !execute(database.db, "CREATE VIRTUAL TABLE lines USING fts5(text, content='')") ||
        !execute(database.db, "BEGIN")) {
        error = sqlite3_errmsg(database.db);
        return false;
    }
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(database.db, "INSERT INTO lines(rowid, text) VALUES(?, ?)", -1, &insert,
                           nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(database.db);
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; ok && i < rows.rowids.size(); ++i) {
        sqlite3_bind_int64(insert, 1, rows.rowids[i]);
        sqlite3_bind_text(insert, 2, rows.texts[i].data(), static_cast<int>(rows.texts[i].size()),
                          SQLITE_STATIC);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (!ok || !execute(database.db, "COMMIT")) {
        error = sqlite3_errmsg(database.db);
        return false;
    }
    return true;
}

bool optimizeFts5(sqlite3* db) {
    return execute(db, "INSERT INTO lines(lines) VALUES('optimize')");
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

void Fts5Build(benchmark::State& state, const char* scope) {
    const LineRows* rows = rowsOf(scope);
    if (!rows || rows->rowids.empty()) {
        state.SkipWithError("the corpus transcripts cannot be read");
        return;
    }
    const fs::path folder = g_options.work / (std::string("fts5-build-") + scope);
    const fs::path path = folder / "lines.db";
    std::string error;
    for (auto _ : state) {
        fs::create_directories(folder);
        Database database;
        const auto [built, seconds] = timeBuild(state, std::string("fts5-") + scope, folder,
                                                [&] { return buildFts5(path, *rows, database, error); });
        state.SetIterationTime(seconds);
        if (!built) {
            state.SkipWithError(("FTS5 build: " + error).c_str());
            return;
        }
        state.counters["bytes_on_disk"] = static_cast<double>(bench::FolderSize(path.string()));
        const Clock::time_point optimizeStart = Clock::now();
        if (!optimizeFts5(database.db)) {
            state.SkipWithError("FTS5 optimize failed");
            return;
        }
        state.counters["optimize_s"] = bench::SecondsSince(optimizeStart);
        state.counters["bytes_optimized"] = static_cast<double>(bench::FolderSize(path.string()));
        state.counters["distinct_words"] = static_cast<double>(distinctFts5Words(database.db));
        setCounts(state, rows->counts, seconds);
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

// Builds every item's index into its folder inside `base`; the open clients go to `kept`, or
// are let go at once as the program's manager does after a build. The failing item's name and
// result in `error`.
bool buildIndexes(const fs::path& base, const std::vector<IndexItem>& items, std::string& error,
                  std::vector<std::shared_ptr<CSearchVX>>* kept = nullptr) {
    for (const IndexItem& item : items) {
        std::string folder;
        std::shared_ptr<CSearchVX> client;
        if (!MakeItemIndexFolder(base.string(), item.id, folder)) {
            error = "no index folder for " + item.id;
            return false;
        }
        if (const ESCResult rc =
                searchtest::openItemIndex(base.string(), folder, item.path.string(), item.type, client)) {
            error = "building the index of " + item.path.string() + " gave " + std::to_string(rc);
            return false;
        }
        if (kept) kept->push_back(std::move(client));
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

void OursBuild(benchmark::State& state, const char* scope) {
    const std::vector<IndexItem> items = indexItems(scope);
    if (items.empty() || (std::string(scope) == "ocr" && !fs::exists(g_options.ocr))) {
        state.SkipWithError("no corpus files for this case");
        return;
    }
    const fs::path base = g_options.work / (std::string("ours-build-") + scope);
    std::string error;
    for (auto _ : state) {
        bench::RemoveTree(base.string());
        fs::create_directories(base);
        const auto [built, seconds] = timeBuild(state, std::string("ours-") + scope, base,
                                                [&] { return buildIndexes(base, items, error); });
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

// The optimized FTS5 table of a scope, built once per process, untimed.
sqlite3* queryDatabase(const std::string& scope) {
    static Database p1;
    static Database p3;
    Database& database = scope == "p1" ? p1 : p3;
    if (database.db) return database.db;
    const LineRows* rows = rowsOf(scope);
    std::string error;
    if (!rows || !buildFts5(g_options.work / ("fts5-query-" + scope + ".db"), *rows, database, error) ||
        !optimizeFts5(database.db)) {
        sqlite3_close(database.db);
        database.db = nullptr;
    }
    return database.db;
}

// Runs the query and fetches every rowid with its location; the row count, or -1 on an error.
std::int64_t runFts5Query(sqlite3_stmt* statement, std::int64_t& locationSum) {
    std::int64_t rows = 0;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const std::int64_t rowid = sqlite3_column_int64(statement, 0);
        locationSum += rowid % 10'000'000 / 100 + rowid % 100;  // page and line
        ++rows;
    }
    sqlite3_reset(statement);
    return step == SQLITE_DONE ? rows : -1;
}

void Fts5Query(benchmark::State& state, const Query& query, const std::string& scope) {
    sqlite3* db = queryDatabase(scope);
    sqlite3_stmt* statement = nullptr;
    if (!db || sqlite3_prepare_v2(db, "SELECT rowid FROM lines WHERE lines MATCH ?", -1, &statement,
                                  nullptr) != SQLITE_OK) {
        state.SkipWithError("the FTS5 table cannot be built or queried");
        return;
    }
    sqlite3_bind_text(statement, 1, query.fts5.c_str(), -1, SQLITE_TRANSIENT);
    std::int64_t locationSum = 0;
    std::int64_t rows = runFts5Query(statement, locationSum);  // warm
    for (auto _ : state) {
        rows = runFts5Query(statement, locationSum);
        if (rows < 0) {
            state.SkipWithError(("FTS5 query failed: " + std::string(sqlite3_errmsg(db))).c_str());
            break;
        }
    }
    benchmark::DoNotOptimize(locationSum);
    sqlite3_finalize(statement);
    state.counters["rows"] = static_cast<double>(rows);
}

// Our indexes of a query scope, built once per process, untimed, their clients kept open:
// "corpus" the p1 transcripts, "p3" the long one, "t001" the first p1 transcript. Null when a
// build fails.
const std::vector<std::shared_ptr<CSearchVX>>* queryClients(const std::string& scope) {
    static std::map<std::string, std::vector<std::shared_ptr<CSearchVX>>> opened;
    const auto found = opened.find(scope);
    if (found != opened.end()) return &found->second;
    std::vector<IndexItem> items = indexItems(scope == "p3" ? "p3" : "p1");
    if (scope == "t001") items.resize(std::min<std::size_t>(items.size(), 1));
    std::vector<std::shared_ptr<CSearchVX>> clients;
    std::string error;
    const fs::path base = g_options.work / ("ours-query-" + scope);
    bench::RemoveTree(base.string());
    fs::create_directories(base);
    if (items.empty() || !buildIndexes(base, items, error, &clients)) {
        std::fprintf(stderr, "search_bench: %s\n", error.empty() ? "no transcripts" : error.c_str());
        return nullptr;
    }
    return &(opened[scope] = std::move(clients));
}

// Runs the query on every client into a fresh result set, reads every row's location and closes
// the set (which deletes its file). The rows summed, or -1 with the failing result in `rc`.
std::int64_t runOurQuery(const std::vector<std::shared_ptr<CSearchVX>>& clients, const std::string& query,
                         std::int64_t& locationSum, ESCResult& rc) {
    std::int64_t rows = 0;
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

constexpr double kQueryBudgetSeconds = 20;

void OursQuery(benchmark::State& state, const Query& query, const std::string& scope) {
    const std::vector<std::shared_ptr<CSearchVX>>* clients = queryClients(scope);
    if (!clients) {
        state.SkipWithError("our indexes cannot be built");
        return;
    }
    // A query whose one run takes longer than the budget is reported, not repeated: a whole run
    // must stay within minutes.
    static std::map<std::string, double> overBudget;
    const std::string key = query.name + "/" + scope;
    const auto skip = [&](double seconds) {
        char message[96];
        std::snprintf(message, sizeof message, "one run took %.1f s, over the budget of %.0f s", seconds,
                      kQueryBudgetSeconds);
        state.SkipWithError(message);
    };
    if (overBudget.count(key)) {
        skip(overBudget[key]);
        return;
    }
    std::int64_t locationSum = 0;
    ESCResult rc = ESCR_SUCCESS;
    const Clock::time_point start = Clock::now();
    std::int64_t rows = runOurQuery(*clients, query.ours, locationSum, rc);  // warm
    const double warmSeconds = bench::SecondsSince(start);
    state.counters["rows"] = static_cast<double>(rows);
    if (warmSeconds > kQueryBudgetSeconds) {
        overBudget[key] = warmSeconds;
        skip(warmSeconds);
        return;
    }
    for (auto _ : state) {
        rows = runOurQuery(*clients, query.ours, locationSum, rc);
        if (rows < 0) {
            state.SkipWithError(("search gave " + std::to_string(rc)).c_str());
            break;
        }
    }
    benchmark::DoNotOptimize(locationSum);
    state.counters["rows"] = static_cast<double>(rows);
}

// ---- the word-index list ----

// Ours: CSimpleWordList over the long transcript's word wheel, its first load (which makes the
// first 50 entries) or, after an untimed first load, every entry asked for in turn (which reads
// the remaining words). FTS5: its vocabulary table over the long transcript's table, the first 50
// terms or the terms after them. Counter: entries (ours) or terms (FTS5).
void OursWordList(benchmark::State& state, bool rest) {
    const std::vector<std::shared_ptr<CSearchVX>>* clients = queryClients("p3");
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
    sqlite3* db = queryDatabase("p3");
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

void registerCases(const std::vector<Query>& queries) {
    const auto build = [](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->Repetitions(g_options.repetitions)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    build(benchmark::RegisterBenchmark("Baseline/read_p1", BaselineReadP1));
    build(benchmark::RegisterBenchmark("FTS5/build_p1", Fts5Build, "p1"));
    build(benchmark::RegisterBenchmark("FTS5/build_p3", Fts5Build, "p3"));
    build(benchmark::RegisterBenchmark("Ours/build_p1", OursBuild, "p1"));
    build(benchmark::RegisterBenchmark("Ours/build_p3", OursBuild, "p3"));
    build(benchmark::RegisterBenchmark("Ours/build_ocr", OursBuild, "ocr"));
    const auto query = [](benchmark::internal::Benchmark* b) {
        b->Repetitions(g_options.repetitions)->UseRealTime()->Unit(benchmark::kMicrosecond);
    };
    const auto list = [](benchmark::internal::Benchmark* b) {
        b->Repetitions(g_options.repetitions)->UseManualTime()->Unit(benchmark::kMicrosecond);
    };
    list(benchmark::RegisterBenchmark("Ours/wordlist/first_load", OursWordList, false));
    list(benchmark::RegisterBenchmark("Ours/wordlist/rest", OursWordList, true));
    list(benchmark::RegisterBenchmark("FTS5/wordlist/first_load", Fts5WordList, false));
    list(benchmark::RegisterBenchmark("FTS5/wordlist/rest", Fts5WordList, true));
    for (const Query& q : queries) {
        if (q.ours.empty()) continue;
        for (const char* scope : {"corpus", "p3", "t001"})
            if (q.runsOn(scope))
                query(benchmark::RegisterBenchmark(("Ours/query/" + q.name + "/" + scope).c_str(), OursQuery,
                                                   q, std::string(scope)));
    }
    for (const Query& q : queries) {
        if (q.fts5.empty()) continue;
        for (const auto& [scope, table] : {std::pair{"corpus", "p1"}, std::pair{"p3", "p3"}})
            if (q.runsOn(scope))
                query(benchmark::RegisterBenchmark(("FTS5/query/" + q.name + "/" + scope).c_str(), Fts5Query,
                                                   q, std::string(table)));
    }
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
        else if (arg == "--repetitions" && hasValue)
            g_options.repetitions = std::max(1, std::atoi(argv[++i]));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return !g_options.ptx.empty() && !g_options.work.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (!parseOptions(argc, argv)) {
        std::fprintf(stderr,
                     "usage: search_bench --ptx DIR --ocr FILE --work DIR [--queries FILE] [--repetitions N] "
                     "[benchmark flags]\n");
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
    registerCases(g_options.queries.empty() ? std::vector<Query>{} : readQueries(g_options.queries));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::RemoveTree(scratch);
    return 0;
}
