// ravloc-host [--root DIR] [--no-activate] [--component CODE=PATH] ACTION [NAME=VALUE]...
// Loads the Ravloc library, runs one custom action against an installer context made from the
// arguments, prints the log lines and message boxes as they come, then the properties and target
// paths that were set, and exits with the action's result.
#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/msi/Context.h"
#include "platform/sys/KnownFolders.h"

namespace {

using Action = std::uint32_t (*)(plat::msi::Context*);
using TextAction = std::uint32_t (*)(const char*);

const char* const kActions[] = {
    "InstallFileAssociation", "InstallSendTo",         "DirGrantAccessToAllUsers", "RegGrantAccessToAllUsers",
    "TZScheduleTask",         "TZScheduleTaskTest",    "GetNoiseWordsPath",        "GetQRBSecurityGroup",
    "GetSQLBrowserStatus",    "MigrateGlobalSettings",
};

int usage(const std::string& problem) {
    std::cerr
        << problem << "\n"
        << "usage: ravloc-host [--root DIR] [--no-activate] [--component CODE=PATH] ACTION [NAME=VALUE]...\n";
    return 2;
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
    for (; at < argc && std::string(argv[at]).rfind("--", 0) == 0; ++at) {
        const std::string option = argv[at];
        if (option == "--no-activate") {
            activate = false;
        } else if ((option == "--root" || option == "--component") && at + 1 < argc) {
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
    bool known = false;
    for (const char* name : kActions) known = known || action == name;
    if (!known) return usage("unknown action " + action);

    plat::msi::Target target = root.empty() ? plat::msi::userTarget() : plat::msi::rootTarget(root);
    target.activate = activate;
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
                    });

    // What the action sets is listed after it; the arguments' properties are not.
    const std::size_t given = context.propertiesSet().size();
    void* library = loadLibrary();
    if (!library) {
        std::cerr << "The Ravloc library was not found beside " << plat::sys::modulePath() << "\n";
        return 2;
    }
    void* entry = ::dlsym(library, action.c_str());
    if (!entry) {
        std::cerr << "The Ravloc library has no action " << action << "\n";
        return 2;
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
    // An exit status holds 8 bits: a larger code must not wrap round to success.
    return result > 255 ? 255 : static_cast<int>(result);
}
