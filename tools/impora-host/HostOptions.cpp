/*
 * Turns the command line into a checked HostOptions and holds the help text. The parser first
 * sorts the arguments into options, one wizard name and files, then refuses combinations the
 * chosen wizard cannot take, and last checks the names against the code page and the disk. The
 * first problem found ends the run of checks, and the options may then be half filled, so they are
 * for use only after a true result. The order matters: later checks rely on the wizard being known
 * and on unset options still being empty.
 */
#include "tools/impora-host/HostOptions.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "platform/text/Cp1252.h"

namespace imporahost {

namespace fs = std::filesystem;

namespace {

struct NamedWizard {
    const char* name;
    WizardKind kind;
};

// The name list in the unknown-wizard message and the one in UsageText are written out by hand, so
// a row added here has to be added there too.
constexpr NamedWizard kWizards[] = {
    {"pub", WizardKind::Pub},
    {"tz", WizardKind::Tz},
    {"vlm", WizardKind::Vlm},
    {"scx", WizardKind::Scx},
    {"designations", WizardKind::Designations},
    {"document", WizardKind::Document},
    {"pleading", WizardKind::Pleading},
    {"research", WizardKind::Research},
    {"keyfacts", WizardKind::KeyFacts},
};

// Resolves "." and ".." by text alone, without following symbolic links: in /home/u, "a/../b.pts"
// becomes "/home/u/b.pts". If the current folder cannot be determined, the path comes back as
// given.
std::string absolute(const std::string& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

}  // namespace

// Decides both where RunWizard sends the kind and whether ParseArguments accepts --open and --out,
// so a kind added here gains all three.
bool IsTranscriptWizard(WizardKind kind) {
    return kind == WizardKind::Pub || kind == WizardKind::Tz || kind == WizardKind::Vlm ||
           kind == WizardKind::Scx;
}

bool ParseArguments(const std::vector<std::string>& args, HostOptions& options, std::string& error) {
    // Clears what an earlier call left, since an option that is not given is never assigned below.
    options = HostOptions{};
    bool wizardGiven = false;
    bool optionsEnded = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--" a leading dash means nothing, so "document -- -notes.txt" names a file. A
        // second "--" is then an ordinary argument.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Returns before any wizard is required, so the caller must test help before it uses the
        // other fields. Arguments before it have been checked already: "--bad --help" still fails
        // on "--bad".
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            options.help = true;
            return true;
        }
        // A lone "-" has size 1 and passes on as a wizard or file name.
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--open") {
                options.open = true;
            } else if (arg == "--out" || arg == "--update") {
                // An empty value is refused because empty stands for "not given" further down. The
                // value is taken as it is, even with a leading dash, and the loop index moves past
                // it. When an option is repeated, the last value wins.
                if (i + 1 >= args.size() || args[i + 1].empty()) {
                    error = arg + " needs a value";
                    return false;
                }
                (arg == "--out" ? options.outDir : options.updateFile) = args[++i];
            } else {
                error = "unknown option \"" + arg + "\" (see --help)";
                return false;
            }
            continue;
        }
        // The first argument that is no option is the wizard, wherever it stands: "--open pub
        // a.pts" and "pub a.pts --open" give the same result.
        if (!wizardGiven) {
            wizardGiven = true;
            bool known = false;
            for (const NamedWizard& wizard : kWizards) {
                // The comparison is exact, so "PUB" is unknown.
                if (arg != wizard.name) continue;
                options.wizard = wizard.kind;
                options.wizardName = wizard.name;
                known = true;
            }
            if (!known) {
                error = "unknown wizard \"" + arg +
                        "\" (one of pub, tz, vlm, scx, designations, document, pleading, research, keyfacts)";
                return false;
            }
            continue;
        }
        files.push_back(arg);
    }
    if (!wizardGiven) {
        error = "no wizard given (see --help)";
        return false;
    }

    // These checks wait until the loop is done because an option may come before the wizard name
    // it depends on.
    const WizardKind kind = options.wizard;
    const bool transcripts = IsTranscriptWizard(kind);
    if (!options.updateFile.empty() && kind != WizardKind::Pub && kind != WizardKind::Tz) {
        error = "--update is for the pub and tz wizards, not for " + options.wizardName;
        return false;
    }
    if (options.open && !transcripts) {
        error = "--open opens an imported transcript; the " + options.wizardName + " wizard imports none";
        return false;
    }
    // Works only while outDir is still empty when --out was not given. Setting the default "."
    // before this point would make every document or designations run fail here.
    if (!options.outDir.empty() && !transcripts) {
        error = "--out is where transcripts go; the " + options.wizardName + " wizard imports none";
        return false;
    }
    if (kind == WizardKind::KeyFacts && !files.empty()) {
        error = "the keyfacts wizard takes no file (its first page asks for the CSV file): \"" +
                files.front() + "\"";
        return false;
    }
    if (kind == WizardKind::Designations && files.size() > 1) {
        error = "the designations wizard takes one file, not also \"" + files[1] + "\"";
        return false;
    }

    // The system names files in Windows-1252: a name with a character outside it could be
    // neither opened nor kept as typed, so it is refused, naming those characters.
    std::vector<std::string> names = files;
    // The files come first, so a message names the first bad file before the update file or the
    // output folder.
    names.push_back(options.updateFile);
    names.push_back(options.outDir);
    for (const std::string& name : names) {
        if (const std::string lost = plat::text::charactersOutsideCp1252(name, true); !lost.empty()) {
            error = "\"" + name + "\": the name holds characters that cannot be kept: " + lost +
                    "; use other characters";
            return false;
        }
    }
    // With an error code these calls do not throw on a file system error. They return false, so a
    // path that cannot be examined is reported as missing.
    std::error_code ec;
    for (const std::string& file : files) {
        if (!fs::exists(file, ec)) {
            error = "no such file: \"" + file + "\"";
            return false;
        }
        if (fs::is_directory(file, ec)) {
            error = "\"" + file + "\" is a folder, not a file";
            return false;
        }
        options.files.push_back(absolute(file));
    }
    if (!options.updateFile.empty()) {
        // Stricter than the check on the input files, which refuses only folders: the transcript
        // to update must be a regular file.
        if (!fs::is_regular_file(options.updateFile, ec)) {
            error = "no such transcript to update: \"" + options.updateFile + "\"";
            return false;
        }
        options.updateFile = absolute(options.updateFile);
    }
    // The default applies to every wizard, so outDir is never empty after success. In /home/u the
    // "." becomes "/home/u/".
    if (options.outDir.empty()) {
        options.outDir = ".";
    } else if (!fs::is_directory(options.outDir, ec)) {
        error = "the output folder \"" + options.outDir + "\" does not exist";
        return false;
    }
    options.outDir = absolute(options.outDir);
    return true;
}

std::string UsageText() {
    // The raw string ends at the first closing parenthesis directly followed by a double quote, so
    // the text must not contain that pair. The exit statuses it lists repeat the kExit constants
    // by hand and have to change with them.
    return R"(usage: impora-host WIZARD [options] [FILE...]

Runs one import wizard on the display and does with its result what a host program does.

Transcript wizards of the import library (import mode):
  pub            the bundle viewer's wizard (every input type, Sanction databases too)
  tz             the main import wizard
  vlm            the court reporters' wizard (transcripts, text, word-processor, RTF, .pts)
  scx            the transcript manager's wizard (adds theme, security and save pages)
  FILE...        the inputs the wizard starts with; without, its first page asks for them
Options of the transcript wizards:
  --out DIR          the folder the imported transcripts are copied to, each as "TITLE.ptx"
                     with its video synchronisation beside it when it has one, as "TITLE.xml"
                     (XML) or "TITLE.vid" (the binary VID format) (default: the current folder). A transcript whose file is already
                     there is reported as already in the case and not written: nothing is
                     ever overwritten.
  --update FILE.ptx  (pub and tz) update mode: FILE.ptx is the transcript being updated;
                     the wizard asks for the update's source, and the updated transcript is
                     written to the output folder under FILE.ptx's title (FILE.ptx itself is
                     never changed)
  --open             starts the viewer Folvia on the first transcript written, on its own
Prints one line per transcript the wizard imported or failed to import, fields separated by
tabs (a package or a Sanction database is one transcript; its other files are no records):
  transcript  INPUT-FILE (as the user chose it)  TITLE  WRITTEN-TO ("-" when nothing was
              written)  FIRST-PAGE  PAGES  LINES-PER-PAGE (as the saved transcript has them)
              OUTCOME ("imported", "updated", or why not)

designations [FILE.csv]
  The designations wizard; the host reads the file, one designation per row:
    transcript name, start page, start line, end page, end line, designation type[, note]
  (comma-separated, fields may be in double quotes). A row whose start page is no number, such
  as a heading row, is handed to the wizard as it stands. The types met in the file are the
  ones the wizard's options offer. Prints per designation imported:
    designation  TRANSCRIPT  START-PAGE:LINE  END-PAGE:LINE  TYPE  NOTE

Wizards of the wizard library:
  document [FILE...]   documents: FILE... are listed as the document's files; a load file
                       (CSV, Concordance, IPRO, ...) is chosen with "Load File..." on the first page
  pleading [FILE...]   pleadings, the same way
  research [FILE...]   research items
  keyfacts             key facts from a CSV file chosen on the first page
Prints per record:
  document  TITLE  TYPE  FILES (joined by " | ")  DATE  AUTHOR  RECIPIENT  BATES-START  BATES-END
  keyfact   TITLE  START-DATE  END-DATE  DESCRIPTION  ISSUES  CHARACTERS
(pleadings print "pleading", research items "research"), then each problem the wizard
found in a load file's rows:
  error  TEXT

The wizards need a display: DISPLAY (X11) or WAYLAND_DISPLAY, or a QT_QPA_PLATFORM that needs
none (such as "offscreen"); without one, or where it cannot be opened, the program says so and
ends with status 2.

Log: what the wizard refuses, and why, is also written to impora-host.log in the folder
Folvia/Log of the user's Documents folder (XDG_DOCUMENTS_DIR, else ~/Documents), beside the
viewer's Folvia.log; warnings and errors unless TZLogLevel.xml there sets another level.

Exit status: 0 when the wizard finished and everything it handed back was imported; 1 when it
was cancelled, handed back nothing, or a record failed (the wizard has said why); 2 for a bad
argument or no display; 3 when --open could not start the viewer.
)";
}

}  // namespace imporahost
