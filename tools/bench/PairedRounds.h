#pragma once
#include <functional>
#include <string>
#include <vector>

// Our code beside an outside anchor doing the same work on the same input, in the same process
// and run: the rounds are interleaved (each round runs every side once, the side going first
// turning round by round), so that a change of load on a shared machine touches every side alike.
namespace bench {

// One side of a comparison. `run` does the timed work and answers false on a failure (which ends
// the run with `label` named); `before` and `after`, when given, run untimed around it (removing
// the last round's output, say).
struct PairedSide {
    std::string label;
    std::function<bool()> run;
    std::function<void()> before;
    std::function<void()> after;
};

// One comparison: our side first, then the anchor, then any extra sides of ours measured against
// the same anchor.
struct PairedCase {
    std::string name;
    std::vector<PairedSide> sides;
};

// What a side measured over the rounds.
struct SideFigures {
    std::string label;
    std::vector<double> wallMs;  // per round
    std::vector<double> cpuMs;   // per round: this process's and its waited-for children's CPU time
    double peakRssMiB = 0;       // the process's peak resident set while the side ran, the most of any round
};

struct CaseFigures {
    std::string name;
    std::vector<SideFigures> sides;
};

double Median(std::vector<double> values);
// The median of the rounds' ratios of side `side` to the anchor (side 1): paired round by round.
double PairedRatio(const CaseFigures& figures, std::size_t side, bool cpu);

// Runs every case for `rounds` rounds, the cases one after another, their sides interleaved.
// False with the side named in `error` when a side fails.
bool RunPairedRounds(const std::vector<PairedCase>& cases, int rounds, std::vector<CaseFigures>& figures,
                     std::string& error);

// A Markdown table: each side's median wall and CPU time and peak RSS, and each of our sides'
// paired ratio to the anchor (wall and CPU).
std::string PairedMarkdown(const std::vector<CaseFigures>& figures);

// The round count of "--rounds N" among the arguments (removed from them), else `fallback`.
int TakeRoundsArgument(std::vector<char*>& arguments, int fallback, const char* program, const char* usage);

}  // namespace bench
