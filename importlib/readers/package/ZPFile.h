#pragma once
#include <memory>
#include <string>

class ZlibEngineEx;
struct ZipArchive;

namespace uicore {
class IProgress;
}

// Extracts a Tvx package (a text header ended by the byte 0x1A, then a zip archive) into a
// folder: the archive part is copied to "zpf.zip" there, and every member is written directly
// into the folder under its base name. Nothing is written outside the folder. One extraction
// at a time per object; its counts live in the object.
class CZPFile {
public:
    // `progress` may be null (no progress shown); it is not owned.
    explicit CZPFile(uicore::IProgress* progress);
    ~CZPFile();
    CZPFile(const CZPFile&) = delete;
    CZPFile& operator=(const CZPFile&) = delete;

    // False when the package cannot be read, has no header end, "zpf.zip" cannot be written,
    // a member cannot be read or written, or the user cancelled. Members written before a
    // failure stay for the caller's clean-up. `count` gets the members written.
    bool Extract(const std::string& package, const std::string& folder, int& count);
    // Writes the members of the archive (which may follow leading bytes) into the folder.
    bool Unzip(const std::string& archive, const std::string& folder);

    // The file count the package's header announced (0 when it names none).
    int GetFileCount() const { return m_nFileCount; }

    // An engine and an archive the caller may keep here; the archive is closed through the
    // engine when both are set.
    std::unique_ptr<ZlibEngineEx> m_pEngine;
    ZipArchive* m_pArchive = nullptr;

private:
    void StartProgress(int maximum, const char* title, const char* first, const char* second);
    // False when the user cancelled.
    bool StepProgress(int position, const char* second = nullptr, const char* first = nullptr);
    void EndProgress();
    // Copies the member through `buffer`, the extraction's block.
    bool WriteMember(ZlibEngineEx& engine, ZipArchive* archive, int index, const std::string& path,
                     char* buffer);

    uicore::IProgress* m_pProgress;
    bool m_bProgressShown = false;
    int m_nFileCount = 0;
    int m_nUncompressed = 0;
};
