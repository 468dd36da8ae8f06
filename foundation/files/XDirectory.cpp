/*
 * Makes, searches, empties and removes the folder named by m_path, which Open sets and the other
 * members rely on. Failures are reported through the error handler as well as by the result.
 * FindFirst stores the listing in m_search and FindNext steps through it, with m_searchPos at -1
 * when no search is running. Remove and RemoveContents work in turns, using a new XDirectory for
 * each subfolder, to clear a tree from the bottom up.
 */
#include "foundation/files/XDirectory.h"

#include <cerrno>

#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFileName.h"
#include "platform/fs/FileSystem.h"

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Follows the separator the folder already uses: "C:\a" and "b" give "C:\a\b", "/a" and "b" give
// "/a/b". An empty folder gives the bare name.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || isSeparator(folder.back())) return folder + name;
    return folder + (folder.find('\\') != std::string::npos ? '\\' : '/') + name;
}

}  // namespace

XDirectory::~XDirectory() {
    EndSearch();
}

bool XDirectory::Open(const char* path, unsigned flags) {
    const std::string given = path ? path : "";
    // Trailing separators are cut down to the last character, so "/a//" becomes "/a" but "/"
    // stays. The path is kept even when Open fails.
    m_path = given;
    while (m_path.size() > 1 && isSeparator(m_path.back())) m_path.pop_back();
    if (!m_path.empty() && Exists()) return true;
    // Reached only when the folder is missing, so opening an existing one with XDIR_CREATE
    // succeeds without making anything.
    if (flags & XDIR_CREATE) return Create((flags & XDIR_WITHPARENTS) != 0);
    XErrReport("XERR_FILEBADPATH", given.c_str());
    return false;
}

bool XDirectory::Exists() const {
    XFileStatus status;
    return Exists(status);
}

// Roots and shares are found like any other folder here, so no name needs the special
// treatment that a missing root would.
bool XDirectory::Exists(XFileStatus& out) const {
    // A file of that name does not count: the status is found, but the folder attribute is not
    // set.
    return GetFileStatus(m_path.c_str(), out) && (out.m_attribute & XFILEATTR_DIRECTORY) != 0;
}

bool XDirectory::Create(bool withParents) {
    if (!withParents) {
        const int err = plat::fs::makeDirectory(m_path);
        if (err == 0) return true;
        // Either error means that the path leading to the new folder is missing or runs through
        // something that is not a folder.
        if (err == ENOENT || err == ENOTDIR)
            XErrReport("XERR_FILEBADPATH", m_path.c_str());
        else if (err == EACCES || err == EEXIST)
            XErrReport("XERR_FILEDIRORFILEEXIST", m_path.c_str());
        else
            XErrReport("XERR_FILEGENERIC", m_path.c_str());
        return false;
    }
    const XFileName name(m_path.c_str());
    const std::string separator(1, m_path.find('\\') != std::string::npos ? '\\' : '/');
    // A relative path stays relative: its first level gets no leading separator.
    std::string level = name.GetDrive() + (name.IsRelative() ? "" : separator);
    const int levels = name.GetLevelCount();
    for (int i = 0; i < levels; ++i) {
        // With no drive, "/a/b" is opened as "/a" and then "/a/b"; the relative "a/b" as "a" and
        // then "a/b".
        level += (i == 0 ? "" : separator) + name.GetLevel(i);
        XDirectory parent;
        // Passes over levels that exist and makes missing ones one at a time, without
        // XDIR_WITHPARENTS, so this does not come back into the loop. Levels made before a failure
        // stay.
        if (!parent.Open(level.c_str(), XDIR_CREATE)) return false;
    }
    return true;
}

bool XDirectory::FindFirst(const char* pattern, bool& found, XFileStatus& out, std::string& name) {
    found = false;
    if (!Exists()) {
        XErrReport("XERR_FILEBADPATH", m_path.c_str());
        return false;
    }
    // Ends the earlier search before listing, so that after a failed listing FindNext reports a
    // missing FindFirst and does not go on with old entries.
    EndSearch();
    std::vector<plat::fs::DirEntry> entries;
    if (const int err = plat::fs::listDirectory(m_path, pattern ? pattern : "*.*", entries)) {
        ReportFileError(err, m_path.c_str());
        return false;
    }
    for (auto& entry : entries) {
        XFileStatus status;
        GetFileStatus(joinPath(m_path, entry.name).c_str(), status);
        // The name is moved out of the entry here, so the status lookup that needs it has to come
        // first.
        m_search.push_back({std::move(entry.name), status});
    }
    m_searchPos = 0;
    return FindNext(found, out, name);
}

// The end of the list is no error: the result is true with found false. That also ends the search,
// so one more call fails until FindFirst runs again.
bool XDirectory::FindNext(bool& found, XFileStatus& out, std::string& name) {
    found = false;
    if (m_searchPos < 0) {
        XErrReport("XERR_FILEMUSTGETFIRST");
        return false;
    }
    if (static_cast<std::size_t>(m_searchPos) >= m_search.size()) {
        EndSearch();
        return true;
    }
    const Entry& entry = m_search[static_cast<std::size_t>(m_searchPos++)];
    name = entry.name;
    out = entry.status;
    found = true;
    return true;
}

void XDirectory::EndSearch() {
    m_search.clear();
    m_searchPos = -1;
}

bool XDirectory::IsEmpty() const {
    std::vector<plat::fs::DirEntry> entries;
    // A folder that cannot be listed counts as empty, which makes Remove report the removal error
    // and not a folder with contents.
    return plat::fs::listDirectory(m_path, "*.*", entries) != 0 || entries.empty();
}

bool XDirectory::IsCurrentDirectory(bool& out) const {
    const std::string current = plat::fs::currentDirectory();
    if (current.empty()) {
        XErrReport("XERR_OUTOFMEMORY");
        return false;
    }
    out = plat::fs::sameFile(current, m_path);
    return true;
}

bool XDirectory::Remove(bool withContents) {
    // Runs at most twice. The first pass tries the bare removal and, if entries are in the way,
    // clears them; the second tries again. If something is still left then, contentsRemoved stops
    // the loop with a report.
    for (bool contentsRemoved = false;; contentsRemoved = true) {
        if (!Exists()) {
            XErrReport("XERR_FILEBADPATH", m_path.c_str());
            return false;
        }
        const int err = plat::fs::removeDirectory(m_path);
        if (err == 0) return true;
        // The folder is empty and still could not be removed, so entries are not the cause; being
        // the current directory is checked as a likely one.
        if (IsEmpty()) {
            bool current = false;
            if (IsCurrentDirectory(current) && current)
                XErrReport("XERR_FILEREMOVECURRENT", m_path.c_str());
            else
                ReportFileError(err, m_path.c_str());
            return false;
        }
        if (!withContents || contentsRemoved) {
            XErrReport("XERR_FILEDIRNOTEMPTY", m_path.c_str());
            return false;
        }
        if (!RemoveContents(true)) return false;
    }
}

// A file that cannot be deleted is reported but leaves the result true; Remove notices it when its
// second pass finds the folder not empty. Only a subfolder that fails makes the result false.
bool XDirectory::RemoveContents(bool recurse) {
    // A read-only folder does not protect its entries: removing its contents clears the mark first.
    plat::fs::Status status;
    if (plat::fs::status(m_path, status) == 0 && status.readOnly) plat::fs::setReadOnly(m_path, false);
    std::vector<plat::fs::DirEntry> entries;
    if (const int err = plat::fs::listDirectory(m_path, "*.*", entries)) {
        ReportFileError(err, m_path.c_str());
        return false;
    }
    bool ok = true;
    for (const auto& entry : entries) {
        const std::string path = joinPath(m_path, entry.name);
        // A link to a folder is deleted as a link, like a file, so the contents of the folder it
        // names stay untouched.
        if (!entry.status.isDirectory || entry.status.isLink) {
            if (const int err = plat::fs::removeFile(path)) {
                ReportFileError(err, path.c_str());
                // A read-only mark may have caused the failure, so it is cleared and the removal
                // tried once more. The first error has been reported even if this attempt
                // succeeds.
                plat::fs::setReadOnly(path, false);
                if (const int again = plat::fs::removeFile(path)) ReportFileError(again, path.c_str());
            }
        } else if (recurse) {
            XDirectory sub;
            if (!sub.Open(path.c_str(), 0) || !sub.Remove(true)) ok = false;
            // Stops at the first subfolder that fails, leaving the later entries in place.
            if (!ok) break;
        }
    }
    return ok;
}

// Copies and then deletes, which also works between file systems, where a plain rename cannot. If
// the source cannot be deleted, both files remain and the result is false.
bool XDirectory::MoveFile(const char* source, const char* target) {
    const std::string from = source ? source : "";
    const std::string to = target ? target : "";
    int err = plat::fs::copyFile(from, to, true);
    if (err == 0) {
        err = plat::fs::removeFile(from);
        if (err != 0) ReportFileError(err, from.c_str());
        return err == 0;
    }
    // Denied access is put down to the target, any other error to the source.
    ReportFileError(err, err == EACCES ? to.c_str() : from.c_str());
    return false;
}

// Does not enter subfolders. An entry that cannot be removed is reported and the loop goes on with
// the next.
void DeleteFilesInFolder(const char* folder) {
    const std::string path = folder ? folder : "";
    std::vector<plat::fs::DirEntry> entries;
    if (const int err = plat::fs::listDirectory(path, "*.*", entries)) {
        XFileErrObj().ReportFileError(err, path.c_str());
        return;
    }
    for (const auto& entry : entries) {
        const std::string name = joinPath(path, entry.name);
        if (const int err = plat::fs::removeFile(name)) XFileErrObj().ReportFileError(err, name.c_str());
    }
}
