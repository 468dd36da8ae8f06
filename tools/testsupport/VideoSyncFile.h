#pragma once
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Builds video synchronisation files as the transcript exporter writes them: a summary root
// holding VideoEx / VideoSources / VideoSource (Source, MediaSourceDuration, MediaLabel) /
// Offsets (StartID, EndID) / Offset (ID, Off). Variants leave out single required pieces.

// One synchronised line: page, line (one below the transcript's numbering), position in ms.
struct SyncLine {
    int page = 0;
    int line = 0;
    int positionMs = 0;
};

struct SyncSource {
    std::string source = "video.mpg";
    std::optional<std::string> mediaSourceDuration;  // the attribute's text, when written
    std::optional<std::string> mediaLabel;           // the MediaLabel element's text, when written
    std::vector<SyncLine> lines;
    // Repeats the last line with a "-end" identifier and names it as EndID, as the writers do.
    bool repeatEnd = true;
    // Replace the generated StartID / EndID.
    std::optional<std::string> startId;
    std::optional<std::string> endId;
};

enum class SyncOmit {
    None,
    VideoEx,
    VideoSources,
    Source,     // the first source's Source attribute
    Offsets,    // the first source's Offsets element
    StartID,    // the first source's
    EndID,      // the first source's
    OffsetID,   // the first source's first Offset's ID
    OffsetOff,  // the first source's first Offset's Off
};

struct SyncDocument {
    std::vector<SyncSource> sources;
    // An internal DTD subset declaring Offset's ID attribute as an XML ID.
    bool declareIds = true;
    SyncOmit omit = SyncOmit::None;
};

// "Off-Line%3.3lu-0", or "Off-Line%3.3lu-end" for the repeated last line (n = page * 100 + line).
std::string videoOffsetId(int page, int line, bool end = false);

std::string makeVideoSyncXml(const SyncDocument& document);

}  // namespace testsupport
