/*
 * Supplies what the case exporters share: output files that replace their target only when
 * complete, working folders, zip packing, lookups in the bundle, and the sections of the text
 * format. The bundle lookups join an id into a path and are reached only after IsSafeExportId has
 * accepted that id. CExportFile and ZipFolder both write to a temporary file in the target's
 * folder and move it over the target as the last step, so a failed export leaves an existing
 * target as it was. Failures are mostly raised as case export exceptions, while a false result
 * usually means that there was nothing to read. WriteTxInfo and WriteText walk the same pages and
 * lines and must split them alike.
 */
#include "exchange/PubCaseExportBase.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <new>
#include <string_view>

#include "bundle/model/PubBundle.h"
#include "bundle/xml/BundleXMLDoc.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "exchange/CaseExportException.h"
#include "exchange/CaseVideoData.h"
#include "foundation/files/StdFolderFileList.h"
#include "foundation/zip/ZipTempDir.h"
#include "foundation/zip/ZlibEngine.h"
#include "images/exhibits/PEXFile.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CharClass.h"
#include "search/build/IndexFolderPrep.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace {

// Yields a folder that can be used as it stands: "a/b/c.txt" gives "a/b", "/c.txt" gives "/" and a
// bare "c.txt" gives ".", so a temporary file can be made there in each case.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return ".";
    if (slash == 0) return path.substr(0, 1);
    return path.substr(0, slash);
}

// The size test keeps a lone separator, so "/" stays the root instead of turning into an empty
// path.
std::string StripTrailingSeparators(std::string path) {
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
}

// Trailing separators are dropped first, so "a/b/" gives "b" and not an empty name.
std::string LastComponent(const std::string& path) {
    const std::string trimmed = StripTrailingSeparators(path);
    const std::size_t slash = trimmed.find_last_of("\\/");
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Stops at the first character that is not part of a number: "12abc" gives 12, and text without
// leading digits gives 0 rather than an error.
long ParseDecimal(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

// Builds the value from single bytes, low byte first, so neither the host's byte order nor the
// alignment of p matters. The caller must have checked that two bytes are there.
std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The low half comes first: the bytes 50 4B 05 06 give 0x06054B50. Each half is widened before the
// shift so that the top bit cannot run into a sign.
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(Get16(p)) | static_cast<std::uint32_t>(Get16(p + 2)) << 16;
}

void Put16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

// A modification time as an archive entry's local DOS time and date (1980 to 2107).
void DosTimeOf(std::int64_t seconds, std::uint16_t& dosTime, std::uint16_t& dosDate) {
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    // tm_year counts from 1900, so 80 is 1980, the first year the format can hold. Earlier times,
    // and times that cannot be converted, get the fixed date below.
    if (!localtime_r(&when, &local) || local.tm_year < 80) {
        dosTime = 0;
        dosDate = (1 << 5) | 1;  // 1 January 1980
        return;
    }
    // The year has seven bits, so 127 (2107) is the limit. A later year is held there, while month
    // and day stay as they are.
    const int year = local.tm_year > 207 ? 127 : local.tm_year - 80;
    // Hours, minutes and two-second units share 16 bits: 14:30:10 gives 14<<11 | 30<<5 | 5 =
    // 29637. An odd second is rounded down.
    dosTime = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    // For 15 March 2024 this is 44<<9 | 3<<5 | 15 = 22639. tm_mon counts from 0, hence the added
    // 1.
    dosDate = static_cast<std::uint16_t>(year << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
}

// Gives entry i of an archive the modification time of sources[i], in its central directory and
// in its local header; the archive engine writes one fixed date for every entry, and the
// programs that read a case export show the members' dates. False when the archive cannot be
// read or written as the engine writes it (no comment, one directory record per source).
bool StampEntryTimes(const std::string& archive, const std::vector<std::string>& sources, int& error) {
    // The sources must be in the order in which the entries were added, because records are
    // matched by position and names are not compared. A false result with error still 0 means that
    // the layout did not match or a transfer was short; ZipFolder then leaves the system's error
    // text out of its message. Local headers are changed as the loop goes, so after a failure the
    // archive may be half stamped and should be discarded.
    plat::fs::File file;
    error = file.open(archive, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                      plat::fs::Disposition::OpenExisting);
    if (error != 0) return false;
    // Reads at an absolute offset, and counts a short read as failure even though error stays 0.
    auto readAt = [&](std::int64_t offset, void* buffer, std::size_t count) {
        std::int64_t position = 0;
        std::size_t done = 0;
        error = file.seek(offset, 0, position);
        if (error == 0) error = file.read(buffer, count, done);
        return error == 0 && done == count;
    };
    auto writeAt = [&](std::int64_t offset, const void* buffer, std::size_t count) {
        std::int64_t position = 0;
        std::size_t done = 0;
        error = file.seek(offset, 0, position);
        if (error == 0) error = file.write(buffer, count, done);
        return error == 0 && done == count;
    };
    std::int64_t length = 0;
    std::uint8_t end[22];
    // The end record is 22 bytes long when no comment follows it, so it is looked for only at that
    // distance from the end. The length test comes first, as a shorter file would give a negative
    // offset.
    if ((error = file.size(length)) != 0 || length < 22 || !readAt(length - 22, end, sizeof end) ||
        Get32(end) != 0x06054b50 || static_cast<std::size_t>(Get16(end + 10)) != sources.size())
        return false;
    const std::uint32_t directorySize = Get32(end + 12);
    const std::uint32_t directoryOffset = Get32(end + 16);
    // The sum is formed in 64 bits so that two large 32-bit values cannot wrap round and pass. It
    // also bounds the allocation below by the size of the file.
    if (static_cast<std::int64_t>(directoryOffset) + directorySize > length - 22) return false;
    std::vector<std::uint8_t> directory(directorySize);
    if (!readAt(directoryOffset, directory.data(), directory.size())) return false;
    std::size_t at = 0;
    for (const std::string& source : sources) {
        // The 46 fixed bytes of a record must lie inside the buffer before any field is read. The
        // test also ends the walk when the previous record's lengths led past the end.
        if (at + 46 > directory.size() || Get32(&directory[at]) != 0x02014b50) return false;
        std::uint8_t* record = &directory[at];
        plat::fs::Status status;
        if ((error = plat::fs::status(source, status)) != 0) return false;
        std::uint16_t stamp[2];
        DosTimeOf(status.modificationTime, stamp[0], stamp[1]);
        // This changes only the copy in memory; the directory goes back to the file in one write
        // after the loop.
        Put16(record + 12, stamp[0]);
        Put16(record + 14, stamp[1]);
        std::uint8_t local[4];
        Put16(local, stamp[0]);
        Put16(local + 2, stamp[1]);
        // The record holds the offset of the entry's local header, where time and date stand side
        // by side from byte 10, so one write of four bytes sets both.
        if (!writeAt(static_cast<std::int64_t>(Get32(record + 42)) + 10, local, sizeof local)) return false;
        // Name, extra field and comment follow the fixed part. With a name of 8 bytes and nothing
        // else, the next record starts 54 bytes further on.
        at += 46u + Get16(record + 28) + Get16(record + 30) + Get16(record + 32);
    }
    // The result of closing counts too, since a write error may show up only then.
    return writeAt(directoryOffset, directory.data(), directory.size()) && (error = file.close()) == 0;
}

}  // namespace

// Callers test an id with this before giving it to BundlePath, which joins it without any check of
// its own.
bool IsSafeExportId(const std::string& id) {
    return IsSafeItemFolderName(id);
}

// CExportFile ----------------------------------------------------------------------------------

struct CExportFile::Impl {
    plat::fs::File file;
    // Set only once the target has been replaced; until then the destructor treats the temporary
    // file as rubbish.
    bool committed = false;
};

CExportFile::CExportFile() : m_impl(std::make_unique<Impl>()) {}

// Leaving scope without Commit, for instance through an exception, drops the output: the file is
// closed, then the temporary file is removed and the target is left alone. Buffered text is not
// flushed here.
CExportFile::~CExportFile() {
    if (m_impl->file.isOpen()) m_impl->file.close();
    if (!m_temp.empty() && !m_impl->committed) plat::fs::removeFile(m_temp);
}

void CExportFile::Open(const std::string& target) {
    m_target = target;
    const std::string folder = FolderOf(target);
    // The temporary file is made in the target's own folder, so that Commit can move it into place
    // without crossing to another file system.
    int error = plat::fs::makeTempFileName(folder, "cex", m_temp);
    if (error == 0)
        error = m_impl->file.open(m_temp, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                                  plat::fs::Disposition::CreateAlways);
    if (error != 0) {
        // The name may already stand for a file on disk when opening it fails. It is removed here,
        // and the name is cleared so that the destructor does not try again.
        if (!m_temp.empty()) plat::fs::removeFile(m_temp);
        m_temp.clear();
        ThrowCaseExportFileError(target + ": " + CaseExportErrorText(error), __FILE__, __LINE__);
    }
    m_buffer.reserve(1 << 16);
}

// Data gathers in memory and goes to the file once 64 KB are reached: 60000 bytes waiting plus
// 10000 new ones are written together as 70000. A write error can therefore surface in a later
// call than the one that supplied the data.
void CExportFile::Write(const void* data, std::size_t size) {
    if (!m_impl->file.isOpen()) ThrowCaseExportError(CCaseExportException::kFileError, __FILE__, __LINE__);
    m_buffer.append(static_cast<const char*>(data), size);
    if (m_buffer.size() >= (1 << 16)) Flush();
}

void CExportFile::Printf(const char* format, ...) {
    char small[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first formatting pass uses up args, so a second list is kept for text that does not fit.
    // Each way out of the function has to end that copy.
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(copy);
        ThrowCaseExportInvalidData(__FILE__, __LINE__);
    }
    // The length leaves out the closing zero, so 1023 characters still fit in the small buffer and
    // 1024 take the second pass.
    if (static_cast<std::size_t>(length) < sizeof small) {
        va_end(copy);
        Write(small, static_cast<std::size_t>(length));
        return;
    }
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(large.data(), large.size(), format, copy);
    va_end(copy);
    Write(large.data(), static_cast<std::size_t>(length));
}

void CExportFile::Flush() {
    std::size_t offset = 0;
    while (offset < m_buffer.size()) {
        std::size_t done = 0;
        const int error = m_impl->file.write(m_buffer.data() + offset, m_buffer.size() - offset, done);
        // A write that reports success but moves no bytes is raised as an I/O error; otherwise the
        // loop would never end. Partial writes are continued from offset.
        if (error != 0 || done == 0)
            ThrowCaseExportFileError(m_target + ": " + CaseExportErrorText(error ? error : EIO), __FILE__,
                                     __LINE__);
        offset += done;
    }
    m_buffer.clear();
}

// The order matters: the buffer has to reach the file, and the file has to be closed, before it
// takes the target's place. If a step throws, committed is still false and the destructor removes
// the temporary file.
void CExportFile::Commit() {
    Flush();
    int error = m_impl->file.close();
    if (error == 0) error = plat::fs::replaceFile(m_temp, m_target);
    if (error != 0)
        ThrowCaseExportFileError(m_target + ": " + CaseExportErrorText(error), __FILE__, __LINE__);
    m_impl->committed = true;
}

// CPubCaseExportBase ---------------------------------------------------------------------------

CPubCaseExportBase::CPubCaseExportBase() = default;

CPubCaseExportBase::~CPubCaseExportBase() = default;

void CPubCaseExportBase::SetProgressCallback(CaseExportProgressFn callback, void* user) {
    m_progressCallback = callback;
    m_progressUser = user;
}

// The callback returns 0 to go on and any other value to cancel. Titles and messages get their
// dots just once, because the changed text stays in the members between calls.
void CPubCaseExportBase::UpdateProgress(bool deferCancel) {
    if (!m_progressCallback) return;
    if (m_title.find("...") == std::string::npos) m_title += "...";
    if (m_message.find("...") == std::string::npos) m_message += "...";
    if (m_progressCallback(m_title.c_str(), m_message.c_str(), m_percent, m_progressUser) == 0) return;
    // With deferCancel the call returns normally and the caller carries on. Only the texts change,
    // and the callback sees them at the next update; the request itself is not stored.
    if (deferCancel) {
        m_title = "Canceling export, please wait";
        m_message = "Preparing to cancel";
        return;
    }
    ThrowVXExceptionFn(10, "The user cancelled the operation.", nullptr, __FILE__, __LINE__, false);
}

bool CPubCaseExportBase::CreateWorkFolder(std::string& out) {
    // The folder belongs to this object, and a second call replaces the previous CZipTempDir. The
    // path handed out should not be used after DeleteWorkFolder.
    m_workFolder = std::make_unique<CZipTempDir>(nullptr, nullptr);
    out = StripTrailingSeparators(m_workFolder->GetTempDir());
    if (out.empty()) ThrowCaseExportFileError("The working folder cannot be made", __FILE__, __LINE__);
    return true;
}

bool CPubCaseExportBase::DeleteWorkFolder() {
    m_workFolder.reset();
    return true;
}

bool CPubCaseExportBase::CreateSubFolder(const std::string& parent, const std::string& name,
                                         std::string* out) {
    std::string folder = parent;
    if (!name.empty()) {
        std::string safe;
        MakeSafeFileName(safe, name, '_');
        folder = StripTrailingSeparators(parent) + "\\" + safe;
    }
    // The path is handed out before the folder is made, so the caller has it even when the result
    // is false. With an empty name it is the parent itself.
    if (out) *out = folder;
    const int error = plat::fs::makeDirectory(folder);
    if (error == 0) return true;
    if (error == ENAMETOOLONG) ThrowCaseExportPathTooLong(__FILE__, __LINE__);
    // A folder that is already there counts as success, but a file of that name does not. Names
    // that differ only in replaced characters share a folder: with '_', both "A:B" and "A?B" give
    // "A_B".
    return error == EEXIST && plat::fs::isDirectory(folder);
}

void CPubCaseExportBase::MakeSafeFileName(std::string& out, const std::string& name, char replacement) {
    out = name;
    for (char& c : out) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 upwards pass unchanged, which keeps UTF-8 names whole. The unsigned copy
        // is needed because such a byte could be negative as a char and would then count as a
        // control character.
        if (byte < 0x20 || byte == 0x7F || std::string_view("<>:\"/\\|*?").find(c) != std::string_view::npos)
            c = replacement;
    }
    // These names would mean no file, the folder itself or its parent, so a single replacement
    // character stands in for them.
    if (out.empty() || out == "." || out == "..") out.assign(1, replacement);
}

int CPubCaseExportBase::CheckPathLength(const std::string& path) {
    // Counts bytes, not characters: 260 pass and 261 raise the exception.
    if (path.size() >= 261) ThrowCaseExportPathTooLong(__FILE__, __LINE__);
    return static_cast<int>(path.size());
}

bool CPubCaseExportBase::ZipFolder(const std::string& folder, const char*, const std::string& target,
                                   const char* prefix, bool) {
    CStdFolderFileList list;
    std::string root = StripTrailingSeparators(folder) + "/";
    std::string relative;
    std::string pattern = "*.*";
    list.CollectFiles(root, relative, pattern);
    const std::vector<std::string>& files = list.GetFiles();
    m_fileCount = static_cast<int>(files.size());

    std::vector<std::string> names;
    names.reserve(files.size());
    for (const std::string& file : files) {
        const std::string name = LastComponent(file);
        if (prefix) {
            // Only the file's immediate folder is kept. With the prefix "X", a file
            // "work/Img/001.tif" becomes "X\Img\001.tif", however deep it lay.
            names.push_back(std::string(prefix) + "\\" + LastComponent(FolderOf(file)) + "\\" + name);
        } else {
            names.push_back(name);
        }
    }
    // These arrays borrow the characters of files and names. They are filled only after names is
    // complete, and neither list may change until the engine has returned.
    std::vector<const char*> sources;
    std::vector<const char*> entries;
    for (std::size_t i = 0; i < files.size(); ++i) {
        sources.push_back(files[i].c_str());
        entries.push_back(names[i].c_str());
    }

    // The archive is written beside the target and moved over it once complete.
    std::string temp;
    int error = plat::fs::makeTempFileName(FolderOf(target), "cex", temp);
    if (error != 0) ThrowCaseExportFileError(target + ": " + CaseExportErrorText(error), __FILE__, __LINE__);
    ZlibEngineEx engine;
    const int result =
        engine.ZIPcompressEx(static_cast<int>(files.size()), sources.data(), entries.data(), temp.c_str(), 1);
    if (result != 0) {
        plat::fs::removeFile(temp);
        char details[64];
        std::snprintf(details, sizeof details, "ZIPcompressEx returned %d", result);
        ThrowCaseExportFileError(details, __FILE__, __LINE__);
    }
    // The dates are set while the archive still has its temporary name, so the target never
    // appears with the engine's fixed date. The files are passed in the same order as to the
    // engine, as the matching by position requires.
    if (!StampEntryTimes(temp, files, error)) {
        plat::fs::removeFile(temp);
        ThrowCaseExportFileError(target + ": the archive's dates cannot be written" +
                                     (error != 0 ? ": " + CaseExportErrorText(error) : std::string()),
                                 __FILE__, __LINE__);
    }
    error = plat::fs::replaceFile(temp, target);
    if (error != 0) {
        plat::fs::removeFile(temp);
        ThrowCaseExportFileError(target + ": " + CaseExportErrorText(error), __FILE__, __LINE__);
    }
    return true;
}

// The extensions come as one list without dots, parted by '|', such as "tif|txt". Empty pieces are
// skipped and a null list selects nothing. Subfolders and names without a dot are left alone, and
// a file that cannot be removed is passed over silently.
void CPubCaseExportBase::DeleteWorkFiles(const std::string& folder, const char* extensions) {
    std::map<std::string, bool> wanted;
    std::string list = extensions ? extensions : "";
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t bar = list.find('|', start);
        std::string extension =
            list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!extension.empty()) wanted[extension] = true;
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<plat::fs::DirEntry> entries;
    if (plat::fs::listDirectory(folder, "*.*", entries) != 0) return;
    for (const plat::fs::DirEntry& entry : entries) {
        if (entry.status.isDirectory) continue;
        const std::size_t dot = entry.name.find_last_of('.');
        if (dot == std::string::npos) continue;
        if (wanted.count(entry.name.substr(dot + 1)))
            plat::fs::removeFile(StripTrailingSeparators(folder) + "/" + entry.name);
    }
}

// Gives the folder without a trailing separator, or an empty string when no bundle is set. Callers
// that build paths test m_bundle first, as an empty folder would make the path start at the root.
void CPubCaseExportBase::GetBundleFolder(std::string& out) const {
    out.clear();
    if (!m_bundle) return;
    out = StripTrailingSeparators(m_bundle->GetBundleFolder());
}

// Plain joining: folder "Links", id "abc" and extension ".xml" give "Links/abc.xml" below the
// bundle folder.
std::string CPubCaseExportBase::BundlePath(const std::string& folder, const std::string& id,
                                           const char* extension) const {
    std::string bundleFolder;
    GetBundleFolder(bundleFolder);
    return bundleFolder + "/" + folder + "/" + id + extension;
}

// An empty result means that there is no bundle or that the locator was refused, so callers must
// test for it before opening anything.
void CPubCaseExportBase::ResolveLocator(std::string& out, const CPubBundleTranscript& record) const {
    out.clear();
    if (!m_bundle) return;
    std::string resolved = record.m_strLocatorPath;
    if (plat::text::equalNoCase(record.m_strLocatorType, "RELATIVE")) {
        std::string rest = record.m_strLocatorPath;
        // The first character is dropped whatever it is, then any separators after it:
        // ".\Text\a.txt" becomes "Text/a.txt".
        if (!rest.empty()) rest.erase(0, 1);
        while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) rest.erase(0, 1);
        for (char& c : rest)
            if (c == '\\') c = '/';
        // No separator is added here, so the bundle's own folder string has to end in one.
        // GetBundleFolder of this class strips it and would not do in its place.
        resolved = m_bundle->GetBundleFolder() + rest;
    }
    // A bundle that came from elsewhere may only name files of its own folder.
    if (m_bundle->IsConfinedToFolder() && !m_bundle->IsInsideBundleFolder(resolved)) {
        VXLogPPWarnF("Locator %s leads outside the bundle folder; refused", record.m_strLocatorPath.c_str());
        return;
    }
    out = resolved;
}

namespace {

// Reads the aux data of a portable exhibit; false when the package does not open.
bool ReadExhibitAuxData(const std::string& path, CPexAuxData& aux) {
    CReaderPEX reader;
    if (!reader.Open(path.c_str())) return false;
    return reader.ReadAuxData(&aux, PEX_AUX_ALL);
}

// Only the first file decides. The entry is a pointer and may be null, which counts as not a PDF.
bool FirstFileIsPdf(const CPexAuxData& aux) {
    return !aux.m_Pages.empty() && aux.m_Pages.front() &&
           plat::text::equalNoCase(aux.m_Pages.front()->m_strType, "PDF");
}

// Looks at direct children only and returns the first match, or an empty node, which callers test
// in their if conditions.
XmlNodePtr ChildElementNamed(const XmlNodePtr& node, const char* name) {
    for (XmlNodePtr child = node.firstChild(); child; child = child.nextSibling())
        if (child.type() == plat::xml::NodeType::Element && child.name() == name) return child;
    return XmlNodePtr();
}

}  // namespace

// Builds one exhibit for each linked id and gathers all links to it there: three links, two to E1
// and one to E2, add two exhibits, the first with two links. False means that no usable links
// document was found, while a document without links gives true and adds nothing. New exhibits are
// appended to whatever the list already holds.
bool CPubCaseExportBase::GetTranscriptExhibits(const CPubBundleTranscript& record, CCaseExhibitList& list) {
    if (!m_bundle || !IsSafeExportId(record.m_strGUID)) return false;
    const std::string linksPath = BundlePath("Links", record.m_strGUID, ".xml");
    if (!plat::fs::exists(linksPath)) return false;
    // Read only: the document is walked and never saved.
    CBundleXMLDoc doc;
    if (!doc.Load(linksPath)) return false;
    const XmlNodePtr root = doc.GetDocumentElement();
    if (!root) return false;
    // Points at exhibits owned by the list. Handing over a unique_ptr does not move the exhibit
    // itself, so the pointers stay good while the list grows. Only exhibits added in this call are
    // known here.
    std::map<std::string, CCaseExhibit*> seen;
    const XmlNodeListPtr links = XMLDoc::SelectNodes(root, "Transcript/TranscriptLink");
    const std::size_t count = links ? links.length() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const XmlNodePtr link = links.item(i);
        if (!link) ThrowCaseExportInvalidData(__FILE__, __LINE__);
        const std::string exhibitId = XMLDoc::GetAttributeValue(link, "ExhibitID");
        CCaseExhibit* exhibit = nullptr;
        const auto found = seen.find(exhibitId);
        if (found != seen.end()) {
            exhibit = found->second;
        } else {
            CPubBundleExhibit bundleExhibit;
            // The id is joined into a path: it must be one safe component naming an exhibit of
            // the bundle.
            if (!IsSafeExportId(exhibitId) ||
                !m_bundle->GetExhibit(CContentId(CContentId::kindDocument, exhibitId), bundleExhibit)) {
                VXLogPPWarnF("Link to exhibit \"%s\" skipped: no such exhibit in the bundle",
                             exhibitId.c_str());
                // The id is not remembered, so each further link to the same unknown exhibit is
                // looked up and logged again.
                continue;
            }
            auto made = std::make_unique<CCaseExhibit>();
            made->exhibitId = bundleExhibit.m_strGUID;
            made->path = BundlePath("Exhibits", exhibitId, ".pex");
            // A package that cannot be read does not drop the exhibit; it stays in the list with
            // isPdf unchanged from its default.
            if (ReadExhibitAuxData(made->path, made->auxData)) made->isPdf = FirstFileIsPdf(made->auxData);
            exhibit = made.get();
            seen[exhibitId] = exhibit;
            list.push_back(std::move(made));
        }
        CTxLinkInfo info;
        // A link without this element keeps the start values of CTxLinkInfo; the same goes for the
        // end point and the title.
        if (const XmlNodePtr start = ChildElementNamed(link, "StartPoint")) {
            info.startPage =
                static_cast<std::int32_t>(ParseDecimal(XMLDoc::GetAttributeValue(start, "Page")));
            info.startLine =
                static_cast<std::int32_t>(ParseDecimal(XMLDoc::GetAttributeValue(start, "Line")));
            info.startPos = static_cast<std::int32_t>(ParseDecimal(XMLDoc::GetAttributeValue(start, "Pos")));
        }
        if (const XmlNodePtr end = ChildElementNamed(link, "EndPoint")) {
            info.endPage = static_cast<std::int32_t>(ParseDecimal(XMLDoc::GetAttributeValue(end, "Page")));
            info.endLine = static_cast<std::int32_t>(ParseDecimal(XMLDoc::GetAttributeValue(end, "Line")));
            info.endPos = static_cast<std::int32_t>(ParseDecimal(XMLDoc::GetAttributeValue(end, "Pos")));
        }
        if (const XmlNodePtr title = ChildElementNamed(link, "Title"))
            info.title = XMLDoc::GetNodeText(title);
        exhibit->links.push_back(std::move(info));
    }
    return true;
}

// Lists the bundle's exhibits whether or not a transcript links to them, and leaves their links
// empty. Unlike GetTranscriptExhibits, it passes over an exhibit whose package file is not there.
bool CPubCaseExportBase::GetBundleExhibits(CCaseExhibitList& list) {
    if (!m_bundle) return false;
    for (const auto& [key, exhibit] : m_bundle->GetExhibitMap()) {
        if (!IsSafeExportId(exhibit.m_strGUID)) continue;
        const std::string path = BundlePath("Exhibits", exhibit.m_strGUID, ".pex");
        if (!plat::fs::exists(path)) continue;
        auto made = std::make_unique<CCaseExhibit>();
        made->exhibitId = exhibit.m_strGUID;
        made->path = path;
        if (ReadExhibitAuxData(path, made->auxData)) made->isPdf = FirstFileIsPdf(made->auxData);
        list.push_back(std::move(made));
    }
    return true;
}

bool CPubCaseExportBase::GetPageGeometry(const std::string& transcriptPath, int& firstPage, int& pageLength) {
    // The defaults are set before the first check, so both values can be used even when the result
    // is false.
    firstPage = 1;
    pageLength = 25;
    if (!CTXSessionMgr::IsFileIntact(transcriptPath.c_str())) return false;
    CTXSessionMgr sessions;
    CTXFile* file = sessions.OpenSession(transcriptPath.c_str(), nullptr);
    if (!file) return false;
    const bool ok = GetPageGeometry(*file, firstPage, pageLength);
    // The session manager hands out the file and takes it back here, so the pointer must not be
    // kept beyond this call.
    sessions.CloseSession(file);
    return ok;
}

bool CPubCaseExportBase::GetPageGeometry(CTXFile& transcript, int& firstPage, int& pageLength) {
    firstPage = 1;
    pageLength = 25;
    const unsigned count = transcript.GetPageCount();
    if (count == 0) return false;
    firstPage = static_cast<int>(transcript.GetPageNumber(0));
    // One page from the middle stands for the whole transcript: with 10 pages it is index 5. Its
    // lines are counted, and an empty or unavailable page leaves the length at 25 while the result
    // is still true.
    if (CTranscriptPage* middle = transcript.GetPage(count / 2)) {
        int lines = 0;
        for (CNumberedLine* line = middle->GetFirstLine(); line; line = line->GetNext()) ++lines;
        pageLength = lines == 0 ? 25 : lines;
        transcript.ReleasePage(middle);
    }
    return true;
}

OleDateTime CPubCaseExportBase::GetHeaderDateTime(const CTXAuxData& header) {
    // Year, month and day are packed into one number: 0x07E8030F is 2024, 3 and 15. The time of
    // day is set to midnight.
    const std::uint32_t date = header.m_dwTxDate;
    return OleDateTime::FromFields(static_cast<int>(date >> 16), static_cast<int>((date >> 8) & 0xFF),
                                   static_cast<int>(date & 0xFF), 0, 0, 0);
}

// Call this only from within a catch block: the bare throw below needs a current exception, and
// without one the program is terminated.
void CPubCaseExportBase::MapCurrentException() {
    try {
        throw;
    } catch (CCaseExportException*) {
        // An error already in the export form goes on as the same object, so its code and text
        // survive, and the outer handler has to release it.
        throw;
    } catch (const std::bad_alloc& e) {
        ThrowCaseExportMemoryError(e.what(), __FILE__, __LINE__);
    } catch (CException* e) {
        // The old exception is released before the new one is thrown, since nobody would hold its
        // pointer afterwards.
        e->Delete();
        ThrowCaseExportUndetermined(__FILE__, __LINE__);
    } catch (...) {
        ThrowCaseExportUndetermined(__FILE__, __LINE__);
    }
}

// Section writers of the text family ------------------------------------------------------------

void CPubCaseExportBase::WriteCaseInfo(CExportFile& file, const char* path, const char* name) {
    file.Write("begin=CaseInfo\r\n");
    file.Printf("path=%s\r\n", path ? path : "");
    file.Printf("name=%s\r\n", name ? name : "");
    file.Write("end=CaseInfo\r\n");
}

void CPubCaseExportBase::WriteTxInfo(CExportFile& file, CTXFile& transcript, const OleDateTime& date,
                                     const std::string& name, int firstPage, int pageLength) {
    file.Write("begin=TranscriptInfo\r\n");
    // "%Y %m %d %I %M %S": the hour on the 12-hour clock, without AM or PM.
    const int hour12 = date.GetHour() % 12 == 0 ? 12 : date.GetHour() % 12;
    file.Printf("datetime=%04d %02d %02d %02d %02d %02d\r\n", date.GetYear(), date.GetMonth(), date.GetDay(),
                hour12, date.GetMinute(), date.GetSecond());
    file.Printf("name=%s\r\n", name.c_str());
    file.Printf("firstpage=%d\r\n", firstPage);
    file.Printf("pagelen=%d\r\n", pageLength);
    file.Write("linenames=");
    const unsigned count = transcript.GetPageCount();
    for (unsigned index = 0; index < count; ++index) {
        CTranscriptPage* page = transcript.GetPage(index);
        if (!page) ThrowCaseExportInvalidData(__FILE__, __LINE__);
        int number = 0;
        for (CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext()) {
            file.Printf("%d,", ++number);
            // A line feed inside a line adds an empty name, because WriteText writes the part
            // after it as an entry of its own. The lines "a", "b\nc" and "d" give "1,2,,3,": four
            // names for four text entries. The numbers start again at 1 on each page.
            for (char c : line->GetText())
                if (c == '\n') file.Write(",", 1);
        }
        transcript.ReleasePage(page);
    }
    file.Write("\r\nend=TranscriptInfo\r\n");
}

void CPubCaseExportBase::WriteActiveIssues(CExportFile& file) {
    // This section and the two after it are written with their begin and end marks but no content.
    file.Write("begin=ActiveIssues\r\nend=ActiveIssues\r\n");
}

void CPubCaseExportBase::WriteDeletedIssues(CExportFile& file) {
    file.Write("begin=DeletedIssues\r\nend=DeletedIssues\r\n");
}

void CPubCaseExportBase::WriteAnnotations(CExportFile& file) {
    file.Write("begin=Annotations\r\nend=Annotations\r\n");
}

void CPubCaseExportBase::WriteText(CExportFile& file, CTXFile& transcript) {
    file.Write("begin=Text\r\n");
    // Runs on across pages and is not reset, unlike the line numbers in WriteTxInfo.
    int counter = 0;
    const unsigned count = transcript.GetPageCount();
    for (unsigned index = 0; index < count; ++index) {
        CTranscriptPage* page = transcript.GetPage(index);
        if (!page) ThrowCaseExportInvalidData(__FILE__, __LINE__);
        for (CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext()) {
            const std::string& text = line->GetText();
            std::size_t start = 0;
            while (true) {
                // Each part between line feeds gets its own number: with the counter at 0, "a\nb"
                // gives "0=a" and "1=b". An empty line still writes one entry, and a line feed at
                // the end adds an empty one, as start may equal the length of the text.
                const std::size_t feed = text.find('\n', start);
                const std::size_t length = feed == std::string::npos ? std::string::npos : feed - start;
                file.Printf("%d=", counter++);
                file.Write(text.substr(start, length));
                file.Write("\r\n");
                if (feed == std::string::npos) break;
                start = feed + 1;
            }
        }
        transcript.ReleasePage(page);
        // The page mark follows each page, the last one included, and takes no number from the
        // counter.
        file.Write("fmt=pb\r\n");
    }
    file.Write("end=Text\r\n");
}

// Turns a CVXException from the factory into a null result, so callers must test the pointer
// before use. Other kinds of exception pass through.
std::unique_ptr<IPEXFile> CPubCaseExportBase::OpenExhibitPackage(const std::string& path) {
    std::unique_ptr<IPEXFile> package;
    try {
        package = CPEXFileFactory::OpenPEXFile(path, false);
    } catch (CVXException* e) {
        e->Delete();
    }
    VXLogPPDebugF("CPEXFileFactory::OpenPEXFile(%s) %s", path.c_str(), package ? "succeeded" : "failed");
    return package;
}
