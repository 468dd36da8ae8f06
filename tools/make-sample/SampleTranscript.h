#pragma once
#include <string>
#include <vector>

class CThemeManager;

namespace sample {

// The invented depositions of the sample case, Vesey v. Coldmere Freight Ltd. (names, places,
// firms and the case are fictitious): 0 the plaintiff, 1 the defendant's night dispatcher,
// 2 the plaintiff's expert witness.
constexpr int kDepositionCount = 3;

struct SampleOptions {
    // Empty: a plain transcript; otherwise the transcript is enciphered with it (stored
    // upper-cased).
    std::string password;
    // Which deposition to write (0 to kDepositionCount - 1).
    int deposition = 0;
};

// A transcript line that mentions an exhibit, for a link from the transcript to the exhibit.
struct SampleLink {
    std::string exhibit;     // exhibit name in the bundle, e.g. "Ex 10"
    unsigned pageIndex = 0;  // the page's position in the transcript, from 0, as links store it
    unsigned firstLine = 0;  // line numbers as printed in the margin
    unsigned lastLine = 0;
};

// What the bundle needs to know about one deposition.
struct SampleDeposition {
    std::string fileStem;  // e.g. "Quenby-Deposition"
    std::string title;     // e.g. "Deposition of Marisol Adaire Quenby"
    std::string witness;
    std::string kind;  // bundle transcript kind: "fact witness" or "expert witness"
    int pageCount = 0;
    std::vector<SampleLink> links;
    // When the deposition was taken (the title page's date line), local time.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// Description of deposition `index` (0 to kDepositionCount - 1).
SampleDeposition DescribeDeposition(int index);

// Writes the chosen sample deposition transcript, with its aux data, to `path`. The body is
// built in a temporary file next to it. False when a step fails (the log says which) or the
// deposition number is out of range.
bool WriteSampleTranscript(const std::string& path, const SampleOptions& options, CThemeManager& themes);

// Number of pages the given deposition has.
int SamplePageCount(int deposition = 0);

// One examination line of a deposition as it is laid out: its page's index (the page's position
// in the transcript, from 0), its number in the margin and its text.
struct SampleLine {
    unsigned pageIndex = 0;
    unsigned line = 0;
    std::string text;
};

// The examination lines of deposition `index` in order; empty when the number is out of range.
std::vector<SampleLine> ExaminationLines(int index);

}  // namespace sample
