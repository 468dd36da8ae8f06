#pragma once
#include <optional>
#include <string>

// What the bundle commands' update rules read of the open bundle.
struct SBundleSnapshot {
    bool hasBundlePath = false;  // opened from a package or a folder
    bool singleFile = false;     // made by the viewer for one transcript or exhibit
    int transcripts = 0;
    int exhibits = 0;
    bool showCoverPage = false;  // "ShowCoverPage" is "TRUE"
};

// The state of the current bundle (an empty snapshot while the bundle manager is absent).
SBundleSnapshot TakeBundleSnapshot();

// A command's state: enabled, or disabled with the reason (why it is not applicable now, or the
// part of the program this version lacks that it waits for).
struct SViewerCommandState {
    bool enabled = false;
    std::string reason;
};

// The bundle save formats (1 package, 3 Zevudezir 4 folder, 5 Summation SBF, 6 Sanction MDB):
// a bundle with a path, or one that holds anything; formats written by the case exporters wait
// for them.
SViewerCommandState SaveBundleAsState(const SBundleSnapshot& bundle, int format);
// "Tessaly 10 TVX...": exactly one transcript, else grey with the reason that a package holds one;
// the case exporters write it.
SViewerCommandState SaveBundleAsTvxState(const SBundleSnapshot& bundle);
// File > Properties: the bundle holds anything.
SViewerCommandState BundlePropertiesState(const SBundleSnapshot& bundle);
// View > Bundle Cover Page: the bundle asks for it.
SViewerCommandState BundleCoverPageState(const SBundleSnapshot& bundle);

// Why a menu command of the viewer is grey when no part of the route takes it (no page or tree
// item of its kind in front) or the frame's catch-all disables it; empty for commands that are
// never grey so.
std::string ViewerUnavailableReason(int command);

// A scheduling address read from a bundle or a transcript is outside input: only absolute
// http and https addresses are opened; a text without scheme gets "http://" in front. Nothing
// for anything else (file names, UNC and drive paths, other schemes).
std::optional<std::string> AcceptSchedulingAddress(const std::string& address);
