#pragma once
#include <filesystem>
#include <functional>

class CNumberedLine;

namespace fuzz {

// Finishes a converted transcript body into the transcript file `finished` and reads every page
// back, handing each line to `check`. The number of pages read, or -1 when the body could not be
// finished (the converters' own failures are what the targets look at then).
int finishAndReadBack(const std::filesystem::path& body, const std::filesystem::path& finished,
                      const std::function<void(const CNumberedLine&)>& check);

}  // namespace fuzz
