#pragma once
#include <cstdint>
#include <string>

#include "foundation/settings/WindowPlacement.h"
#include "platform/reg/Registry.h"

// The settings key of the viewer and of the import library it hosts.
inline constexpr const char* kOrvikZevudezirSettingsKey = "SOFTWARE\\Tessaly\\Orvik Zevudezir";

// The settings key of this deliverable below HKEY_CURRENT_USER, set once by its start-up code.
// While it is empty every settings read yields its default and every write is dropped.
void SetKvoSettingsKey(const std::string& key);
const std::string& GetKvoSettingsKey();

// Base of every settings object. A subclass names one section (a key path below the settings
// key), reads its values with defaults in Load and writes them in Save, each through the
// typed operations here. No registry handle is held between calls.
class CKvoSettings {
public:
    CKvoSettings();
    virtual ~CKvoSettings();

    // The base versions do nothing and return true; a subclass calls them first.
    virtual bool Save(const char* unused = nullptr);
    virtual bool Load(const char* unused = nullptr);
    // The section path, e.g. "\Settings\Logging"; a leading backslash is harmless.
    virtual const char* GetSectionKey() = 0;
    // The key below which the section lives: the settings key of HKEY_CURRENT_USER, opened
    // or created with read and write access; a null key when no settings key is set.
    virtual plat::reg::Key OpenAppKey();

    // Opens or creates `path` below OpenAppKey() level by level; null when that fails.
    plat::reg::Key CreateSubKey(const char* path);

    // Reads never fail: any failure (no key, no value, a value longer than asked) gives the default.
    void ReadDWord(const char* name, std::uint32_t& out, std::uint32_t defaultValue);
    void ReadBool(const char* name, bool& out, bool defaultValue);
    void ReadLong(const char* name, long& out, long defaultValue);
    // Reads a text into `out`, a buffer of `size` bytes; a stored text that does not fit with
    // its terminating zero gives the default (cut to the buffer), never a cut value.
    void ReadStringBuf(const char* name, char* out, const char* defaultValue, std::uint32_t size);
    // As ReadStringBuf with a buffer of `size` bytes; `size` is at most 4096.
    void ReadString(const char* name, std::string& out, const char* defaultValue, int size = 255);

    // Writes fail silently when the section cannot be opened or created.
    bool WriteInt(const char* name, int value);
    bool WriteLong(const char* name, long value);
    // A null text deletes the value; a null name deletes the section key itself, which
    // succeeds only when it has no subkeys.
    bool WriteString(const char* name, const char* text);

    // Deletes the section with all its subkeys.
    bool DeleteSection();
    // Deletes `path` below `parent` with all its subkeys; a missing key counts as deleted.
    bool DeleteKeyTree(const plat::reg::Key& parent, const std::string& path);

    // Applies the placement stored in the section to the window (a saved minimised state
    // comes back restored); an empty section leaves the window as it is.
    bool RestoreWindowPlacement(WindowPlacementTarget& window);
    // Stores the window's placement; a maximised or parked window keeps the last real
    // normal rectangle known to this object.
    bool SaveWindowPlacement(WindowPlacementTarget& window);

    // The placement last restored or saved through this object.
    const WindowPlacement& GetWindowPlacement() const { return m_windowPlacement; }

protected:
    WindowPlacement m_windowPlacement;
};
