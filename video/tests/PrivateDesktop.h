#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

// A desktop of the running test's own: the system's XDG folders are replaced by empty ones below
// the test's home (the user's XDG folders are there already), so the programs the machine has
// for a file type do not count. installProgram adds a windowed program as the user's default for
// a MIME type. The system folders come back when the object goes.
class PrivateDesktop {
public:
    PrivateDesktop() {
        for (Saved& s : m_saved) {
            const char* value = std::getenv(s.name);
            if (value) s.value = value;
        }
        const std::filesystem::path home = std::getenv("HOME");
        for (const char* name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
            const std::filesystem::path folder = home / "private-desktop" / name;
            std::filesystem::create_directories(folder);
            ::setenv(name, folder.c_str(), 1);
        }
    }
    ~PrivateDesktop() {
        for (const Saved& s : m_saved) {
            if (s.value)
                ::setenv(s.name, s.value->c_str(), 1);
            else
                ::unsetenv(s.name);
        }
    }
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    // A desktop entry "<entry>.desktop" in the user's applications, declared the default for
    // `mimeType` in the user's mimeapps.list; `terminal` makes it a terminal program.
    static void installProgram(const std::string& entry, const std::string& mimeType, bool terminal = false) {
        const std::filesystem::path data = std::getenv("XDG_DATA_HOME");
        const std::filesystem::path config = std::getenv("XDG_CONFIG_HOME");
        std::filesystem::create_directories(data / "applications");
        std::filesystem::create_directories(config);
        std::ofstream(data / "applications" / (entry + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=" << entry << "\nExec=" << entry << " %f\nMimeType="
            << mimeType << ";\n"
            << (terminal ? "Terminal=true\n" : "");
        std::ofstream(config / "mimeapps.list", std::ios::app)
            << "[Default Applications]\n" << mimeType << "=" << entry << ".desktop;\n";
    }

    static constexpr const char* kPptx =
        "application/vnd.openxmlformats-officedocument.presentationml.presentation";

private:
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    Saved m_saved[2] = {{"XDG_DATA_DIRS", {}}, {"XDG_CONFIG_DIRS", {}}};
};
