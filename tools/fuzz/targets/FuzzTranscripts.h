#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "devkit/VXException.h"
#include "importlib/api/PtfData.h"

class CNumberedLine;

namespace fuzz {

// Finishes a converted transcript body into the transcript file `finished` and reads every page
// back, handing each line to `check`. The number of pages read, or -1 when the body could not be
// finished (the converters' own failures are what the targets look at then).
int finishAndReadBack(const std::filesystem::path& body, const std::filesystem::path& finished,
                      const std::function<void(const CNumberedLine&)>& check);

// The annotation reader's record of the file at `path`, or null after its exception.
template <class Reader>
std::unique_ptr<CPtfData> parseAnnotations(const std::string& path) {
    Reader reader;
    std::string description;
    try {
        return std::unique_ptr<CPtfData>(reader.Parse(path, description));
    } catch (CVXException* e) {
        e->Delete();
        return nullptr;
    }
}

}  // namespace fuzz
