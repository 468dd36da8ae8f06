// Speed of the settings store: values written and read back through the settings objects,
// beside the same number of values through one plain SQLite connection (same journal mode
// and sync level as the hives, one statement per value), and the load-and-save round trip of
// one transcript print setup.
//
// Usage: settings_bench [values] [round trips]    (defaults 10000 and 20)
// Runs in a private temporary HOME; nothing of the user's settings is touched.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/settings/KvoSettings.h"
#include "printstyles/ThemeVX.h"
#include "printstyles/TxPS.h"
#include "tools/bench/BenchArguments.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string valueName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "Value%05d", i);
    return name;
}

// Each side runs this often, alternating, on fresh names; the best time of each counts, so
// that a busy moment of the machine does not decide the ratio.
constexpr int kRepeats = 3;

class BenchSection : public CKvoSettings {
public:
    explicit BenchSection(int repeat) : m_section("\\Bench\\Values" + std::to_string(repeat)) {}
    const char* GetSectionKey() override { return m_section.c_str(); }

private:
    std::string m_section;
};

struct Timing {
    double write = 0;
    double read = 0;
    double total() const { return write + read; }
    void keepBest(const Timing& other) {
        write = std::min(write, other.write);
        read = std::min(read, other.read);
    }
};

Timing settingsObjects(int repeat, int count) {
    BenchSection section(repeat);
    Timing timing;
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) section.WriteLong(valueName(i).c_str(), i);
    timing.write = secondsSince(start);
    start = Clock::now();
    for (int i = 0; i < count; ++i) {
        std::uint32_t value = 0;
        section.ReadDWord(valueName(i).c_str(), value, 0xFFFFFFFF);
        if (value != static_cast<std::uint32_t>(i)) {
            std::fprintf(stderr, "settings value %d read back as %u\n", i, value);
            std::exit(1);
        }
    }
    timing.read = secondsSince(start);
    return timing;
}

void check(int rc, sqlite3* db, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
}

// The anchor: one connection, each value its own statement in its own (automatic) transaction.
Timing plainConnection(const std::string& file, int count) {
    sqlite3* db = nullptr;
    check(sqlite3_open(file.c_str(), &db), db, "open");
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                       "CREATE TABLE v(name BLOB PRIMARY KEY, type INTEGER NOT NULL, data BLOB NOT NULL);",
                       nullptr, nullptr, nullptr),
          db, "schema");
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO v(name, type, data) VALUES(?, 4, ?)", -1, &insert,
                             nullptr),
          db, "prepare");
    check(sqlite3_prepare_v2(db, "SELECT data FROM v WHERE name = ?", -1, &select, nullptr), db, "prepare");
    Timing timing;
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const std::string name = valueName(i);
        const std::uint32_t value = static_cast<std::uint32_t>(i);
        sqlite3_bind_blob(insert, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, &value, sizeof value, SQLITE_TRANSIENT);
        check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    timing.write = secondsSince(start);
    start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const std::string name = valueName(i);
        sqlite3_bind_blob(select, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        std::uint32_t value = 0xFFFFFFFF;
        if (sqlite3_step(select) == SQLITE_ROW && sqlite3_column_bytes(select, 0) == sizeof value)
            std::memcpy(&value, sqlite3_column_blob(select, 0), sizeof value);
        sqlite3_reset(select);
        if (value != static_cast<std::uint32_t>(i)) {
            std::fprintf(stderr, "plain value %d read back as %u\n", i, value);
            std::exit(1);
        }
    }
    timing.read = secondsSince(start);
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    sqlite3_close(db);
    return timing;
}

// One load and one save of the full-size transcript print setup, as the viewer does at start,
// on an options change and at exit.
double printSetupRoundTrips(int rounds, int& valueCount, double& firstRound) {
    CThemeVX theme("", "00000000-0000-0000-0000-000000000000", "Bench");
    CTxPS& setup = theme.GetFullSizePS();
    // The first round meets an empty store and creates the keys; the later rounds find them.
    auto start = Clock::now();
    setup.Load();
    setup.Save();
    firstRound = secondsSince(start);
    start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        setup.Load();
        setup.Save();
    }
    const double seconds = secondsSince(start) / rounds;
    plat::reg::Key key = setup.CreateSubKey(setup.GetSectionKey());
    std::string name;
    valueCount = 0;
    while (key && key.enumValue(static_cast<std::uint32_t>(valueCount), name) == plat::reg::kSuccess)
        ++valueCount;
    return seconds;
}

}  // namespace

constexpr const char* kUsage =
    "usage: settings_bench [values [round trips]]\n"
    "The settings store beside one plain SQLite connection (10000 values), and print-setup round trips "
    "(20).\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    bench::AtMostArguments("settings_bench", argc, argv, 2, kUsage);
    const int count = argc > 1 ? bench::NumberArgument("settings_bench", argv[1], 1, kUsage) : 10000;
    const int rounds = argc > 2 ? bench::NumberArgument("settings_bench", argv[2], 1, kUsage) : 20;
    std::string pattern = (std::filesystem::temp_directory_path() / "settings-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const std::filesystem::path root = pattern;
    std::filesystem::create_directories(root / "config");
    std::filesystem::create_directories(root / "data");
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);

    Timing settings = settingsObjects(0, count);
    Timing plain = plainConnection((root / "config" / "plain0.db").string(), count);
    for (int repeat = 1; repeat < kRepeats; ++repeat) {
        settings.keepBest(settingsObjects(repeat, count));
        plain.keepBest(
            plainConnection((root / "config" / ("plain" + std::to_string(repeat) + ".db")).string(), count));
    }
    std::printf("%d values, written then read back one by one (best of %d runs)\n", count, kRepeats);
    std::printf("  %-26s %9s %9s %9s\n", "", "write s", "read s", "total s");
    std::printf("  %-26s %9.3f %9.3f %9.3f\n", "settings objects", settings.write, settings.read,
                settings.total());
    std::printf("  %-26s %9.3f %9.3f %9.3f\n", "plain SQLite connection", plain.write, plain.read,
                plain.total());
    std::printf("  %-26s %9.2f %9.2f %9.2f   (goal: at most 2)\n", "ratio settings / plain",
                settings.write / plain.write, settings.read / plain.read, settings.total() / plain.total());

    int values = 0;
    double firstRound = 0;
    const double roundTrip = printSetupRoundTrips(rounds, values, firstRound);
    std::printf(
        "transcript print setup (%d values), load and save: first round %.2f ms, then %.2f ms per round"
        " (%d rounds)\n",
        values, firstRound * 1000, roundTrip * 1000, rounds);

    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
