#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "foundation/zip/ExtractionGuard.h"

class CTempFolder;
class ZlibEngineEx;
struct ZipArchive;

// A private temporary folder into which entries of an open archive are extracted as files;
// the folder and everything in it are deleted with the object. The engine and the archive
// belong to the caller and must outlive it.
class CZipTempDir {
public:
    CZipTempDir(ZlibEngineEx* engine, ZipArchive* archive);
    virtual ~CZipTempDir();
    CZipTempDir(const CZipTempDir&) = delete;
    CZipTempDir& operator=(const CZipTempDir&) = delete;

    // The folder path with a trailing separator, made on first use; empty when it cannot be made.
    std::string GetTempDir();
    // Extracts the entry below the folder under its stored name (making its subfolders) and
    // gives the file's path. Refused: names that could leave the folder (a ".." part, a root,
    // a drive, ':', an empty part), names that equal another entry's without regard to case,
    // and entries whose CRC-32 or size do not match. A refused name is logged as a warning.
    // An entry this object already extracted is not extracted again. Before anything is
    // written the extraction guard (the package limits, read on the first extraction) checks
    // the entry's stated size against its compressed size, and the stated sizes of everything
    // this object extracted against the limit and the folder's free space.
    bool GetZipFileTemp(int index, std::string& outPath);

private:
    ZlibEngineEx* m_pEngine;
    ZipArchive* m_pArchive;
    std::unique_ptr<CTempFolder> m_pFolder;
    std::string m_strTempDir;
    std::set<int> m_extracted;
    std::optional<CExtractionGuard> m_guard;
    // File identities (case-folded, one separator) that more than one entry shares, taken
    // once from the archive's names on the first extraction.
    std::set<std::string> m_sharedIdentities;
    bool m_bIdentitiesKnown = false;
};

// Rewrites an archive with entries replaced (by the files given, under the replacement
// names; names not in the archive are appended) and entries removed; names compare
// without regard to case. False, with the archive untouched, when anything fails or no
// entry would remain.
bool UpdateZipArchive(const char* archivePath, int replaceCount, const char* const* replacedNames,
                      const char* const* replacementFiles, int removeCount, const char* const* removedNames);
