#pragma once
#include <sys/stat.h>

#include <string>

namespace plat::msi {
class Context;
}

// Walks the "Send To" folders of every user profile: <profile>/.local/share/applications/ below
// the profiles root (the parent of the user's home folder), applying ProcessFolder to each. A
// stand-in home (a root given for it, or a target whose home is not the user's own) is the only
// profile walked.
class CSendToFolderEnumerator {
public:
    explicit CSendToFolderEnumerator(const plat::msi::Context& install) : m_install(install) {}
    virtual ~CSendToFolderEnumerator() = default;

    bool Enumerate();
    // The per-folder action; false stops the walk. `profile` is the profile's own folder.
    virtual bool ProcessFolder(const std::string& folder, const std::string& profile) = 0;

protected:
    std::string GetProfilesRoot() const;

    const plat::msi::Context& m_install;

private:
    // Looks for the profile's Send To folder and, when it stays inside the profile, processes it;
    // false when ProcessFolder stops the walk.
    bool processProfile(const std::string& profile);
};

// Brings the desktop database of an applications folder ("<folder>/", ending in '/') up to date,
// its cache given to `owner` when set; a failure is reported.
void UpdateDesktopDatabase(const std::string& folder, const struct stat* owner);

// One Send To entry: a desktop entry "<name>.desktop" that opens any file with the program
// registered for the entry's extension.
struct SendToEntry {
    std::string name;       // "Quillan as Document"
    std::string extension;  // ".vzz"
};

class CInstallSendTo : public CSendToFolderEnumerator {
public:
    // `exec` is the command the entry runs.
    CInstallSendTo(const plat::msi::Context& install, SendToEntry entry, std::string exec);
    bool ProcessFolder(const std::string& folder, const std::string& profile) override;

private:
    SendToEntry m_entry;
    std::string m_exec;
};

class CUninstallSendTo : public CSendToFolderEnumerator {
public:
    CUninstallSendTo(const plat::msi::Context& install, SendToEntry entry);
    bool ProcessFolder(const std::string& folder, const std::string& profile) override;

private:
    SendToEntry m_entry;
};
