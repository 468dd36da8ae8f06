/*
 * Ties a file to the life of an object: the destructor removes whatever m_path names, and an empty
 * path means there is nothing to remove.
 */
#include "foundation/files/TempFile.h"

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "foundation/files/XFileSys.h"
#include "platform/fs/FileSystem.h"

CTempFile::CTempFile(bool create) {
    if (create) CreateTempFile(nullptr);
}

// A null source with copy gives an empty temporary file; without copy it leaves the path empty.
CTempFile::CTempFile(const char* source, bool copy) {
    if (copy)
        CreateTempFile(source);
    else if (source)
        m_path = source;
}

CTempFile::~CTempFile() {
    if (!m_path.empty()) plat::fs::removeFile(m_path);
}

void CTempFile::CreateTempFile(const char* source) {
    if (!MakeTempFileName("~tt", m_path)) {
        m_failed = true;
        return;
    }
    if (!source) return;
    // The temporary file already exists, so the copy must be allowed to overwrite it. If the copy
    // fails, m_path stays set and the destructor still removes the file.
    if (plat::fs::copyFile(source, m_path, false) != 0) {
        VXLogPPError(
            KVO_LOG_LOCATION(std::string("Unable to copy to temporary file: ") + source + " : " + m_path)
                .c_str());
        m_failed = true;
    }
}

bool CTempFile::Rename(const char* newPath) {
    if (!newPath || plat::fs::renameFile(m_path, newPath) != 0) return false;
    // The object now owns the new path, so the renamed file is deleted in the end too.
    m_path = newPath;
    return true;
}
