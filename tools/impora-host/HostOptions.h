#pragma once
#include <string>
#include <vector>

// What impora-host was asked to do: one wizard, its files and the host's options. Paths are
// host (UTF-8) paths as given, made absolute.
namespace imporahost {

enum class WizardKind { Pub, Tz, Vlm, Scx, Designations, Document, Pleading, Research, KeyFacts };

struct HostOptions {
    WizardKind wizard = WizardKind::Pub;
    std::string wizardName;
    std::vector<std::string> files;
    // The transcript being updated (pub and tz only); empty: import mode.
    std::string updateFile;
    // Where imported transcripts are copied.
    std::string outDir;
    bool open = false;
    bool help = false;
};

// Whether the wizard is one of the transcript wizards of the import library.
bool IsTranscriptWizard(WizardKind kind);

// Reads the arguments (without the program's name). On a bad argument returns false with a
// message that names the value; the files and folders named are checked here, before any
// window opens.
bool ParseArguments(const std::vector<std::string>& args, HostOptions& options, std::string& error);

// The text --help prints.
std::string UsageText();

}  // namespace imporahost
