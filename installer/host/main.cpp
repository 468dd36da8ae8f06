// ravloc-host [--root DIR] [--no-activate] [--component CODE=PATH] ACTION [NAME=VALUE]...
// Loads the Ravloc library, runs one custom action against an installer context made from the
// arguments, prints the log lines and message boxes as they come, then the properties and target
// paths that were set and the action's result. What failed is said on standard error. Exits 0
// when the action succeeded, 1 when it failed (its result was not 0, or something it did failed
// though an installation would go on), 2 for wrong arguments, 3 when the library cannot be used.
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "installer/Checks.h"
#include "platform/msi/Context.h"
#include "platform/sys/KnownFolders.h"

namespace {

using Action = std::uint32_t (*)(plat::msi::Context*);
using TextAction = std::uint32_t (*)(const char*);

struct ActionHelp {
    const char* name;
    const char* properties;
    const char* component = nullptr;  // the one --component the action reads
};

constexpr int kFailed = 1;
constexpr int kWrongArguments = 2;
constexpr int kNoLibrary = 3;

const ActionHelp kActions[] = {
    {"InstallFileAssociation",
     "CustomActionData=EXT?PROGID?DEFAULT?REMOVE  associates files ending in EXT with the desktop entry\n"
     "      PROGID.desktop (the viewer's is Tessaly.Transcript); DEFAULT 0 keeps another default;\n"
     "      REMOVE \"Remove=ALL\" takes the association away"},
    {"InstallSendTo",
     "Installed, REMOVE  writes the Send To entries into every profile beside the home folder\n"
     "      (with --root into DIR only); REMOVE=ALL removes them"},
    {"DirGrantAccessToAllUsers",
     "CustomActionData=FOLDER[?GROUP]  lets the users group read and write below FOLDER, a\n"
     "      folder inside the home (or DIR)"},
    {"RegGrantAccessToAllUsers", "CustomActionData=KEY  lets every user change the machine settings key KEY"},
    {"TZScheduleTask",
     "BackupParams=NAME?PROGRAM?START?REMOVE  runs PROGRAM daily from START (YYYY-MM-DDTHH:MM:SS);\n"
     "      REMOVE \"Remove=ALL\" deletes the task"},
    {"TZScheduleTaskTest",
     "BackupParams=...  the same on the user's own folders (no --root, no --no-activate)"},
    {"GetNoiseWordsPath", "CASE_ROOT=FOLDER  sets the target path NOISE_WORDS"},
    {"GetQRBSecurityGroup", "(none)  sets QrbSqlGroup"},
    {"GetSQLBrowserStatus", "(none)  sets SQLBrowserRunning"},
    {"MigrateGlobalSettings",
     "CustomActionData=FOLDER  copies the files of the earlier version's script folder to FOLDER;\n"
     "      the folder is that of PATH in --component CODE=PATH, CODE being the script component's",
     kScriptComponentCode},
};

constexpr const char* kUsage =
    "usage: ravloc-host [--root DIR] [--no-activate] [--component CODE=PATH] ACTION [NAME=VALUE]...\n";

int usage(const std::string& problem) {
    std::cerr << "ravloc-host: " << problem << "\n" << kUsage << "ravloc-host --help lists the actions\n";
    return kWrongArguments;
}

int help() {
    std::cout
        << kUsage
        << "Runs one installer action of the Ravloc library and prints its log.\n"
           "  --root DIR          a stand-in home: DIR/.config and DIR/.local/share instead of the user's;\n"
           "                      the actions change nothing outside DIR: scheduled tasks are written\n"
           "                      into DIR and not enabled or started (as with --no-activate)\n"
           "  --no-activate       write scheduled tasks without enabling or starting them\n"
           "  --component CODE=PATH  an installed component of an earlier version\n"
           "  NAME=VALUE          an installer property\n"
           "Exit status: 0 the action succeeded; 1 it failed (the \"Result\" line gives its result, and\n"
           "standard error what failed); 2 wrong arguments; 3 the Ravloc library cannot be loaded.\n"
           "Actions and the properties they read:\n";
    for (const ActionHelp& action : kActions) {
        std::cout << "  " << action.name << "\n      " << action.properties << "\n";
        if (action.component) std::cout << "      script component CODE: " << action.component << "\n";
    }
    return 0;
}

// The library beside the program, in the installed lib folder, or one folder up in a build tree.
void* loadLibrary() {
    const std::filesystem::path folder = std::filesystem::path(plat::sys::modulePath()).parent_path();
    for (const auto& candidate :
         {folder / "libRavloc.so", folder / "../lib/libRavloc.so", folder / "../libRavloc.so"}) {
        if (!std::filesystem::exists(candidate)) continue;
        if (void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
        std::cerr << ::dlerror() << "\n";
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root;
    bool activate = true;
    std::vector<std::pair<std::string, std::string>> components;
    int at = 1;
    for (; at < argc && argv[at][0] == '-'; ++at) {
        const std::string option = argv[at];
        if (option == "--help" || option == "-h") return help();
        if (option == "--no-activate") {
            activate = false;
        } else if ((option == "--root" || option == "--component") &&
                   (at + 1 >= argc || std::string(argv[at + 1]).empty() ||
                    std::string(argv[at + 1]).rfind("--", 0) == 0)) {
            return usage(option + (option == "--root" ? " needs a folder: --root DIR" : " needs CODE=PATH"));
        } else if (option == "--root" || option == "--component") {
            const std::string value = argv[++at];
            if (option == "--root") {
                root = std::filesystem::absolute(value).lexically_normal().string();
                while (root.size() > 1 && root.back() == '/') root.pop_back();
            } else if (const auto equals = value.find('='); equals != std::string::npos) {
                components.emplace_back(value.substr(0, equals), value.substr(equals + 1));
            } else {
                return usage("--component takes CODE=PATH");
            }
        } else {
            return usage("unknown option " + option);
        }
    }
    if (at >= argc) return usage("no action given");
    const std::string action = argv[at++];
    const ActionHelp* known = nullptr;
    for (const ActionHelp& entry : kActions)
        if (action == entry.name) known = &entry;
    if (!known) return usage("unknown action " + action);
    // A component the action does not read would be passed over in silence.
    for (const auto& component : components) {
        if (!known->component)
            return usage(action + " reads no component: --component " + component.first + " does not apply");
        if (component.first != known->component)
            return usage("--component " + component.first + " is not the component " + action + " reads (" +
                         known->component + ")");
    }

    // An installer may start us without HOME: the account's home stands in, so that every part
    // of the library (settings included) works on the same folders. Without one the actions that
    // write into a home refuse.
    const char* home = ::getenv("HOME");
    if ((!home || home[0] != '/') && !plat::msi::accountHome().empty())
        ::setenv("HOME", plat::msi::accountHome().c_str(), 1);

    // With a root every part of the library, settings included, works on its folders.
    if (!root.empty()) {
        ::setenv("XDG_DATA_HOME", (root + "/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/.config").c_str(), 1);
    }
    plat::msi::Target target = root.empty() ? plat::msi::userTarget() : plat::msi::rootTarget(root);
    // The service manager and the crontab are the account's own, outside any root: a task
    // written into a root is never switched on there.
    target.activate = activate && root.empty();
    plat::msi::Context context(target);
    for (const auto& [code, path] : components) context.addComponent(code, path);
    for (; at < argc; ++at) {
        const std::string assignment = argv[at];
        const auto equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0) return usage("not NAME=VALUE: " + assignment);
        context.setProperty(assignment.substr(0, equals), assignment.substr(equals + 1));
    }
    context.observe([](const std::string& line) { std::cout << line << std::endl; },
                    [](const plat::msi::MessageBox& box) {
                        std::cout << "Message box \"" << box.caption << "\": " << box.text << std::endl;
                    },
                    [&action](const std::string& text) {
                        std::cout << std::flush;
                        std::cerr << "ravloc-host: " << action << ": " << text << std::endl;
                    });

    // What the action sets is listed after it; the arguments' properties are not.
    const std::size_t given = context.propertiesSet().size();
    void* library = loadLibrary();
    if (!library) {
        std::cerr << "ravloc-host: the Ravloc library was not found beside " << plat::sys::modulePath() << "\n";
        return kNoLibrary;
    }
    void* entry = ::dlsym(library, action.c_str());
    if (!entry) {
        std::cerr << "ravloc-host: the Ravloc library has no action " << action << "\n";
        return kNoLibrary;
    }
    std::uint32_t result = 0;
    if (action == "TZScheduleTaskTest") {
        // This entry takes no installer context, so it always works on the user's own folders.
        if (!root.empty() || !activate)
            return usage(
                "TZScheduleTaskTest has no installer context: --root and --no-activate do not apply");
        result = reinterpret_cast<TextAction>(entry)(context.property("BackupParams").c_str());
    } else {
        result = reinterpret_cast<Action>(entry)(&context);
    }
    const auto& set = context.propertiesSet();
    for (auto property = set.begin() + static_cast<std::ptrdiff_t>(given); property != set.end(); ++property)
        std::cout << "Property " << property->first << "=" << property->second << "\n";
    for (const auto& [folder, path] : context.targetPathsSet())
        std::cout << "Target path " << folder << "=" << path << "\n";
    std::cout << "Result = " << result << std::endl;
    return result != 0 || !context.failures().empty() ? kFailed : 0;
}
