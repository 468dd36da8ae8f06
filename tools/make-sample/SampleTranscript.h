#pragma once
#include <string>

class CThemeManager;

namespace sample {

// The invented deposition the sample maker writes (names and case are fictitious).
struct SampleOptions {
    // Empty: a plain transcript; otherwise the transcript is enciphered with it (stored
    // upper-cased).
    std::string password;
};

// Writes the sample deposition transcript, with its aux data, to `path`. The body is built in
// a temporary file next to it. False when a step fails (the log says which).
bool WriteSampleTranscript(const std::string& path, const SampleOptions& options, CThemeManager& themes);

// Number of pages the sample has.
int SamplePageCount();

}  // namespace sample
