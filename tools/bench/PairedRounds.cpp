/*
 * Measures competing implementations in alternating rounds and turns the samples into a Markdown
 * report. RunPairedRounds calls each side's callbacks and stores wall time, CPU time and peak
 * memory under the side's original index. PairedMarkdown then reduces those samples through Median
 * and PairedRatio, which rely on index 1 being the anchor and on equal positions in two sample
 * lists meaning the same round. A figure that could not be obtained travels as NaN, or as 0 for
 * memory, and is printed as a dash.
 */
#include "tools/bench/PairedRounds.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"

namespace bench {
namespace {

// Child time enters RUSAGE_CHILDREN only once the child has been waited for, so a side that starts
// processes must reap them before `run` returns or their cost is missed.
double CpuMs() {
    timespec self{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &self);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return self.tv_sec * 1e3 + self.tv_nsec / 1e6 + ms(children.ru_utime) + ms(children.ru_stime);
}

// Lets the kernel start the peak resident set afresh (Linux 4.0 on); false where it cannot.
bool ResetPeakRss() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The write is buffered, so a refusal by the kernel may show only when close flushes it; the
    // stream is tested after that.
    clear.close();
    return static_cast<bool>(clear);
}

// The kernel gives the figure in kB, so a line with 204800 yields 200. The result is 0 when the
// file or the line is absent.
double PeakRssMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

std::string Format(const char* format, double value) {
    if (!std::isfinite(value)) return "—";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Takes a copy because sorting the caller's samples would destroy the round order that PairedRatio
// pairs by. An even count averages the middle two: 1, 2, 3, 10 gives 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double PairedRatio(const CaseFigures& figures, std::size_t side, bool cpu) {
    if (side >= figures.sides.size() || figures.sides.size() < 2) return NAN;
    const auto& ours = cpu ? figures.sides[side].cpuMs : figures.sides[side].wallMs;
    const auto& anchor = cpu ? figures.sides[1].cpuMs : figures.sides[1].wallMs;
    std::vector<double> ratios;
    // Dividing within a round cancels load that both sides shared. With ours 10, 40, 30 and the
    // anchor 10, 20, 30 the ratios are 1, 2, 1 and the result is 1, where dividing the medians
    // would give 1.5. Rounds with a zero anchor time are left out.
    for (std::size_t round = 0; round < ours.size() && round < anchor.size(); ++round)
        if (anchor[round] > 0) ratios.push_back(ours[round] / anchor[round]);
    return Median(ratios);
}

// With `rounds` at 0 or below nothing is run, yet each case still gets its sides with empty sample
// lists.
bool RunPairedRounds(const std::vector<PairedCase>& cases, int rounds, std::vector<CaseFigures>& figures,
                     std::string& error) {
    figures.clear();
    for (const PairedCase& paired : cases) {
        CaseFigures result;
        result.name = paired.name;
        for (const PairedSide& side : paired.sides)
            result.sides.push_back(SideFigures{side.label, {}, {}, 0});
        const std::size_t count = paired.sides.size();
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t turn = 0; turn < count; ++turn) {
                // Round r starts with side r mod count, so that each side goes first in turn.
                const std::size_t s = (turn + static_cast<std::size_t>(round)) % count;
                const PairedSide& side = paired.sides[s];
                if (side.before) side.before();
                // Reset after `before`, so that a peak reached during preparation is not charged
                // to the side.
                const bool resetRss = ResetPeakRss();
                const double cpu = CpuMs();
                const Clock::time_point start = Clock::now();
                const bool ok = side.run();
                const double wall = SecondsSince(start) * 1e3;
                const double used = CpuMs() - cpu;
                // Runs ahead of the failure check, so a failed side is cleaned up too.
                if (side.after) side.after();
                if (!ok) {
                    error = paired.name + ": " + side.label + " failed in round " + std::to_string(round + 1);
                    // Cases completed earlier stay in `figures`; the failing case is dropped
                    // whole.
                    return false;
                }
                SideFigures& out = result.sides[s];
                out.wallMs.push_back(wall);
                out.cpuMs.push_back(used);
                // Without a reset the mark could stem from an earlier side, so the figure stays 0
                // and the table shows a dash.
                if (resetRss) out.peakRssMiB = std::max(out.peakRssMiB, PeakRssMiB());
            }
            std::fprintf(stderr, "%s: round %d of %d\n", paired.name.c_str(), round + 1, rounds);
        }
        figures.push_back(std::move(result));
    }
    return true;
}

std::string PairedMarkdown(const std::vector<CaseFigures>& figures) {
    std::string out =
        "| case | side | median wall ms | median CPU ms | peak RSS MiB | wall / anchor | CPU / anchor |\n"
        "|---|---|---:|---:|---:|---:|---:|\n";
    for (const CaseFigures& figure : figures) {
        for (std::size_t s = 0; s < figure.sides.size(); ++s) {
            const SideFigures& side = figure.sides[s];
            const bool anchor = s == 1;
            out += "| " + (s == 0 ? figure.name : std::string()) + " | " + side.label +
                   (anchor ? " (anchor)" : "") + " | " + Format("%.1f", Median(side.wallMs)) + " | " +
                   Format("%.1f", Median(side.cpuMs)) + " | " +
                   (side.peakRssMiB > 0 ? Format("%.0f", side.peakRssMiB) : std::string("—")) + " | " +
                   (anchor ? std::string("1") : Format("%.2f", PairedRatio(figure, s, false))) + " | " +
                   (anchor ? std::string("1") : Format("%.2f", PairedRatio(figure, s, true))) + " |\n";
        }
    }
    // One sample list can speak for the whole table because RunPairedRounds gives every side of
    // every case the same number of rounds.
    const int rounds =
        figures.empty() || figures[0].sides.empty() ? 0 : static_cast<int>(figures[0].sides[0].wallMs.size());
    out +=
        "\nRatios are the medians of the rounds' own ratios (" + std::to_string(rounds) +
        " rounds, the sides interleaved, the side going first turning each round); CPU time counts this "
        "process and the child processes it waited for. Peak RSS is the process's high-water mark while the "
        "side ran: memory the allocator kept from an earlier side counts too, so it bounds a side from "
        "above.\n";
    return out;
}

int TakeRoundsArgument(std::vector<char*>& arguments, int fallback, const char* program, const char* usage) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (std::strcmp(arguments[i], "--rounds") != 0) continue;
        if (i + 1 >= arguments.size()) ExitOnBadArgument(program, "needs a number after", "--rounds", usage);
        const int rounds = NumberArgument(program, arguments[i + 1], 1, usage);
        // Drops the flag and its value together, so "--rounds 5 x" leaves just "x" for later
        // parsing. Only the first occurrence is handled.
        arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                        arguments.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return rounds;
    }
    return fallback;
}

}  // namespace bench
