/*
 * Holds the bytes of one file, or a block of memory, behind a single pointer and a 32-bit size,
 * m_pData and m_dwSize. Each way of filling the object starts with Close, which lets go of
 * whatever it held before. File opens then go through CreateFileA and end in a mapped view, a heap
 * copy or, for appending, in no data at all, only a buffer that Write fills. m_pData therefore
 * points into m_view, into m_heapCopy or into the data of an attached object, and Close has to
 * tell these apart. Failures after the open mostly go through RecordError, which GetErrorClass
 * later sums up. No locks are taken here, so callers that share an object must serialize their
 * calls.
 */
#include "search/mapfile/MemoryMapFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/FileSystem.h"
#include "platform/sys/TempFolders.h"
#include "platform/sys/LastError.h"

namespace {

// The system error numbers that change what the code does: 2 keeps a failed open out of the log, 8
// and 14 make up the out-of-memory class, and 32 starts the retries.
constexpr unsigned long kErrorFileNotFound = 2;
constexpr unsigned long kErrorNotEnoughMemory = 8;
constexpr unsigned long kErrorOutOfMemory = 14;
constexpr unsigned long kErrorSharingViolation = 32;

// Sizes are 32-bit: a file of this size or more cannot be held.
constexpr std::int64_t kMaxFileSize = std::int64_t{1} << 32;
// Appended rows are handed to the file in blocks of this size.
constexpr std::size_t kAppendBlock = 64 * 1024;
// A sharing violation is retried after these waits, in seconds.
constexpr unsigned kRetryWaits[] = {1, 5, 30};

constexpr const char* kSource = "MemoryMapFile";
constexpr const char* kCreateFileSignature =
    "bool __thiscall CMemoryMapFile::CreateFileA(void *&,const char *,unsigned long,unsigned long,unsigned "
    "long,unsigned long)";
constexpr const char* kOpenAppendSignature = "bool __thiscall CMemoryMapFile::OpenAppend(const char *,bool)";

// False as well when there is no logger, so callers can build their log text behind this test and
// need no null check of their own.
bool logging(int level) {
    const CVXLogger* logger = CVXLogger::GetLogger();
    return logger && logger->LoggingAtLevel(level);
}

void sleepSeconds(unsigned seconds) {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

// Turns the share bits into the platform's enumeration; other bits in the value are ignored, and
// neither bit set means the file is not shared.
plat::fs::Share shareOf(unsigned long share) {
    const bool read = share & CMemoryMapFile::kShareRead;
    const bool write = share & CMemoryMapFile::kShareWrite;
    if (read && write) return plat::fs::Share::ReadWrite;
    if (read) return plat::fs::Share::Read;
    if (write) return plat::fs::Share::Write;
    return plat::fs::Share::None;
}

// For an unknown number `out` is left unset, so the caller must test the result before using it.
bool dispositionOf(unsigned long disposition, plat::fs::Disposition& out) {
    switch (disposition) {
        case CMemoryMapFile::kCreateNew:
            out = plat::fs::Disposition::CreateNew;
            return true;
        case CMemoryMapFile::kCreateAlways:
            out = plat::fs::Disposition::CreateAlways;
            return true;
        case CMemoryMapFile::kOpenExisting:
            out = plat::fs::Disposition::OpenExisting;
            return true;
        case CMemoryMapFile::kOpenAlways:
            out = plat::fs::Disposition::OpenAlways;
            return true;
        default:
            return false;
    }
}

}  // namespace

CMemoryMapFile::CMemoryMapFile() : m_retryWaiter(sleepSeconds) {}

CMemoryMapFile::~CMemoryMapFile() {
    Close();
}

bool CMemoryMapFile::CreateFileA(plat::fs::File& file, const char* name, unsigned long access,
                                 unsigned long share, unsigned long disposition, unsigned long attributes) {
    plat::fs::Disposition how;
    // Stands when the disposition is unknown: no open is tried, and the call fails through the
    // same path as a refused one.
    int err = EINVAL;
    if (dispositionOf(disposition, how)) {
        const auto mode = (access & kGenericWrite) ? plat::fs::Access::ReadWrite : plat::fs::Access::Read;
        err = file.open(name, mode, shareOf(share), how);
        // Only a sharing violation is waited for; success or another error ends the loop at once.
        // A file that stays locked is tried four times: at once and after waits of 1, 5 and 30
        // seconds, so the caller can be blocked for 36 seconds or more.
        for (unsigned wait : kRetryWaits) {
            if (err == 0 || plat::sys::errorFromErrno(err) != kErrorSharingViolation) break;
            m_retryWaiter(wait);
            err = file.open(name, mode, shareOf(share), how);
        }
    }
    if (err == 0) return true;
    const unsigned long code = plat::sys::errorFromErrno(err);
    plat::sys::setLastError(code);
    // A missing file is left out of the log, but its code has already been set for the caller to
    // read.
    if (code == kErrorFileNotFound || !logging(3)) return false;
    const std::string text = "Failed to create memory mapped file. szFile=" + std::string(name) +
                             CLogWin32Error(code).ToString() + " dwDesiredAccess=" + std::to_string(access) +
                             " dwShareMode=" + std::to_string(share) +
                             " dwCreationDisposition=" + std::to_string(disposition) +
                             " dwFlagsAndAttributes=" + std::to_string(attributes);
    VXLogPPError(WithLogLocation(text, kSource, 334, kCreateFileSignature).c_str());
    return false;
}

bool CMemoryMapFile::Create(const std::string& name, std::uint32_t size, bool zeroFill, bool deleteOnClose) {
    Close();
    if (logging(1))
        VXLogPPInfo(
            ("CMemoryMapFile::Create() - name[" + name + "] size[" + std::to_string(size) + "]").c_str());
    if (!CreateFileA(m_file, name.c_str(), kGenericRead | kGenericWrite, kShareNone, kCreateAlways,
                     kNormalAttributes))
        return false;
    // Set only once the new file is open. Close at the top ran with the earlier flag, which
    // belonged to the earlier file.
    m_bDeleteOnClose = deleteOnClose;
    // Stored at once, so that a close after a failed step deletes this file and not the one
    // the name held before.
    m_strName = name;
    if (zeroFill) {
        static const char zeros[kAppendBlock] = {};
        // For a size of 150000 this writes blocks of 65536, 65536 and 18928 bytes. A size of 0
        // writes nothing.
        for (std::uint32_t left = size; left > 0;) {
            const std::size_t block = std::min<std::size_t>(left, sizeof zeros);
            std::size_t done = 0;
            const int err = m_file.write(zeros, block, done);
            if (err != 0 || done != block) {
                // A write that ends short without giving an error is recorded as EIO, so that it
                // does not pass for success.
                RecordError(err != 0 ? err : EIO);
                return false;
            }
            left -= static_cast<std::uint32_t>(block);
        }
    } else {
        // Reserved, not only sized: a full disk must fail here rather than fault at the first
        // write into the view.
        std::int64_t position = 0;
        int err = m_file.seek(size, 0, position);
        if (err == 0) err = m_file.truncate(size);
        if (err == 0) err = m_file.reserve(size);
        if (err != 0) {
            RecordError(err);
            return false;
        }
    }
    // When mapping fails the file stays open under its stored name; the next Close or the
    // destructor shuts it, and deletes it if deleteOnClose was set.
    if (!MapFile(size, plat::fs::MappedView::Mode::ReadWrite)) return false;
    m_pData = m_view.data();
    m_bWritable = true;
    m_dwSize = size;
    return true;
}

bool CMemoryMapFile::OpenRead(const std::string& name, bool copyToHeap) {
    Close();
    if (logging(1)) VXLogPPInfo(("CMemoryMapFile::OpenRead() - name[" + name + "]").c_str());
    return OpenWholeFile(name, false, copyToHeap);
}

bool CMemoryMapFile::OpenReadWrite(const std::string& name) {
    Close();
    if (logging(1)) VXLogPPInfo(("CMemoryMapFile::OpenReadWrite() - name[" + name + "]").c_str());
    return OpenWholeFile(name, true, false);
}

// Shared by OpenRead and OpenReadWrite, which have already called Close. A writable open shares
// the file with nobody, while a read-only one lets others read it too. The data fields are set
// only after the read or the mapping has succeeded, so a failure leaves the object without data.
bool CMemoryMapFile::OpenWholeFile(const std::string& name, bool writable, bool copyToHeap) {
    const unsigned long access = writable ? kGenericRead | kGenericWrite : kGenericRead;
    if (!CreateFileA(m_file, name.c_str(), access, writable ? kShareNone : kShareRead, kOpenExisting,
                     kNormalAttributes))
        return false;
    std::int64_t size = 0;
    // Checked before the casts to 32 bits below: a file of 4294967296 bytes would otherwise come
    // out as size 0.
    if (m_file.size(size) != 0 || size >= kMaxFileSize) {
        Close();
        return false;
    }
    if (size == 0 && logging(1))
        VXLogPPInfo(("Attempted to open 0 length memory mapped file. szFile=" + name).c_str());
    const auto mode = writable ? plat::fs::MappedView::Mode::ReadWrite : plat::fs::MappedView::Mode::ReadOnly;
    // With a limit of 131072, a read-only open copies a file of 131071 bytes to the heap and maps
    // one of 131072. A limit of 0 leaves the choice to copyToHeap alone. A writable open ignores
    // the limit, because its changes must reach the file through the view. An empty file skips the
    // copy even with copyToHeap and goes on to MapFile.
    if ((copyToHeap || (!writable && size < m_dwHeapReadLimit)) && size != 0) {
        // The copy is read straight into the heap: no view to map, fault in and unmap again.
        m_heapCopy.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(size)]);
        if (!m_heapCopy) {
            RecordError(ENOMEM);
            return false;
        }
        std::size_t at = 0;
        // One read may bring fewer bytes than asked for, so reading goes on from `at` until the
        // block is full or a read brings nothing, which means the end of the file.
        while (at < static_cast<std::size_t>(size)) {
            std::size_t done = 0;
            if (const int err =
                    m_file.read(m_heapCopy.get() + at, static_cast<std::size_t>(size) - at, done)) {
                RecordError(err);
                m_heapCopy.reset();
                return false;
            }
            if (done == 0) break;
            at += done;
        }
        m_file.close();
        m_pData = m_heapCopy.get();
        // Rows may be changed here even though the file was opened for reading: the changes stay
        // in the heap copy and are dropped by Close, never written back.
        m_bWritable = true;
        m_strName = name;
        // A file that shrank while it was read holds what was read.
        m_dwSize = static_cast<std::uint32_t>(at);
        return true;
    }
    if (!MapFile(static_cast<std::uint32_t>(size), mode)) return false;
    m_pData = m_view.data();
    m_bWritable = writable;
    m_strName = name;
    m_dwSize = static_cast<std::uint32_t>(size);
    return true;
}

// The file must already exist, since kOpenExisting does not create one. The new length is set and
// its space reserved before mapping, so that the view covers exactly `size` bytes.
bool CMemoryMapFile::OpenResized(const std::string& name, std::uint32_t size) {
    Close();
    if (!CreateFileA(m_file, name.c_str(), kGenericRead | kGenericWrite, kShareNone, kOpenExisting,
                     kNormalAttributes))
        return false;
    std::int64_t position = 0;
    if (m_file.seek(size, 0, position) != 0 || m_file.truncate(size) != 0 || m_file.reserve(size) != 0)
        return false;
    if (!MapFile(size, plat::fs::MappedView::Mode::ReadWrite)) return false;
    m_pData = m_view.data();
    m_bWritable = true;
    m_strName = name;
    m_dwSize = size;
    return true;
}

// Callers set m_pData and m_dwSize themselves after a true result. A false result for size 0
// leaves the last recorded error as it was.
bool CMemoryMapFile::MapFile(std::uint32_t size, plat::fs::MappedView::Mode mode) {
    const int err = m_view.map(m_file, mode, size);
    if (err == 0) return true;
    // Nothing can be mapped from an empty file: that is how an empty table reads, not an error.
    if (size != 0) RecordError(err);
    return false;
}

bool CMemoryMapFile::OpenAppend(const std::string& name, bool deleteOnClose) {
    Close();
    if (logging(1))
        VXLogPPInfo(("CMemoryMapFile::OpenAppend() - name[" + name + "] deleteOnClose[" +
                     (deleteOnClose ? "true" : "false") + "]")
                        .c_str());
    if (!CreateFileA(m_file, name.c_str(), kGenericRead | kGenericWrite, kShareNone, kOpenAlways,
                     kNormalAttributes))
        return false;
    std::int64_t position = 0;
    // kOpenAlways keeps the content of an existing file, so the position must move to the end
    // before the first write, or new rows would overwrite the old ones.
    const int err = m_file.seek(0, 2, position);
    if (err != 0) {
        if (logging(3)) {
            const std::string text =
                "CMemoryMapFile::OpenAppend SetFilePointer call failed - GetLastError returned " +
                std::to_string(plat::sys::errorFromErrno(err));
            VXLogPPError(WithLogLocation(text, kSource, 521, kOpenAppendSignature).c_str());
        }
        return false;
    }
    m_strName = name;
    m_bDeleteOnClose = deleteOnClose;
    // Switches Write to buffering; Close switches it back.
    m_bAppending = true;
    return true;
}

std::uint32_t CMemoryMapFile::Write(const void* buffer, std::uint32_t count) {
    if (!m_file.isOpen()) return 0;
    // With rows of 100 bytes, 655 of them fill 65500 bytes of the buffer; the next would make
    // 65600, over the 65536 limit, so the buffer is written out first and the row starts a new
    // one. A count returned for a buffered row means accepted, not yet written: a write error
    // shows up in a later Write or in a reopen.
    if (m_bAppending) {
        // Rows arrive one at a time; they reach the file in blocks.
        if (m_appendBuffer.size() + count > kAppendBlock && !FlushAppendBuffer()) return 0;
        // A piece of a whole block or more goes straight to the file. Order is kept, because
        // anything still buffered would have pushed the sum over the limit and been flushed just
        // above.
        if (count < kAppendBlock) {
            m_appendBuffer.append(static_cast<const char*>(buffer), count);
            return count;
        }
    }
    std::size_t done = 0;
    const int err = m_file.write(buffer, count, done);
    if (err != 0) {
        RecordError(err);
        return 0;
    }
    return static_cast<std::uint32_t>(done);
}

bool CMemoryMapFile::FlushAppendBuffer() {
    if (m_appendBuffer.empty()) return true;
    std::size_t done = 0;
    const int err = m_file.write(m_appendBuffer.data(), m_appendBuffer.size(), done);
    // Emptied whether or not the write succeeded, so a failed block is not written a second time
    // by the flush in Close.
    m_appendBuffer.clear();
    if (err == 0) return true;
    RecordError(err);
    if (logging(3))
        VXLogPPError(("CMemoryMapFile::Write - writing to " + m_strName + " failed." +
                      CLogWin32Error(m_dwLastError).ToString())
                         .c_str());
    return false;
}

bool CMemoryMapFile::ReopenRead() {
    // Flushed here although Close would do it too, because Close drops the result; this way a
    // failed write stops the reopen.
    if (!FlushAppendBuffer()) return false;
    const std::string name = m_strName;
    const bool deleteOnClose = m_bDeleteOnClose;
    // OpenRead begins with Close, which would delete the very file about to be opened if the flag
    // were still set.
    m_bDeleteOnClose = false;
    const bool opened = OpenRead(name, false);
    m_bDeleteOnClose = deleteOnClose;
    return opened;
}

bool CMemoryMapFile::ReopenReadWrite() {
    if (!FlushAppendBuffer()) return false;
    const std::string name = m_strName;
    const bool deleteOnClose = m_bDeleteOnClose;
    // Lowered for the same reason as in ReopenRead, and restored whether or not the open succeeds.
    m_bDeleteOnClose = false;
    const bool opened = OpenReadWrite(name);
    m_bDeleteOnClose = deleteOnClose;
    return opened;
}

// `data` must not point into this object's own heap copy, because Close frees that before the
// bytes are copied. A size of 0 succeeds and leaves the object empty.
bool CMemoryMapFile::SetHeapData(const void* data, std::uint32_t size) {
    Close();
    // Cleared only after Close, which still needs the old name to delete its file.
    m_strName.clear();
    if (size == 0) return true;
    m_heapCopy.reset(new (std::nothrow) unsigned char[size]);
    if (!m_heapCopy) {
        RecordError(ENOMEM);
        return false;
    }
    std::memcpy(m_heapCopy.get(), data, size);
    m_pData = m_heapCopy.get();
    m_dwSize = size;
    m_bWritable = true;
    return true;
}

void CMemoryMapFile::AdoptHeapData(std::unique_ptr<unsigned char[]> data, std::uint32_t size) {
    Close();
    m_strName.clear();
    // A null block or a size of 0 leaves the object empty; a block passed with size 0 is freed on
    // return.
    if (size == 0 || !data) return;
    m_heapCopy = std::move(data);
    m_pData = m_heapCopy.get();
    m_dwSize = size;
    m_bWritable = true;
}

// Takes the pointer and size as they are now, so the other object must not be closed, reopened or
// refilled while this one is in use. The fields are read directly, not through GetData and
// GetSize, so a table that loads on first use has to be loaded before it is attached.
void CMemoryMapFile::Attach(const CMemoryMapFile& other) {
    Close();
    m_bAttached = true;
    m_dwSize = other.m_dwSize;
    m_pData = other.m_pData;
    m_bWritable = other.m_bWritable;
}

void CMemoryMapFile::Close() {
    // The data belongs to the other object, so it is only forgotten, not unmapped or freed. Attach
    // closed this object's own file and view beforehand, so nothing else is left to release. With
    // m_pData null, IsWritable answers false whatever m_bWritable holds.
    if (m_bAttached) {
        m_bAttached = false;
        m_dwSize = 0;
        m_pData = nullptr;
        return;
    }
    // The order matters: the view is flushed and unmapped before its file is closed, and buffered
    // rows are written while the file is still open. Errors on the way are recorded but do not
    // stop the closing.
    if (m_view.isMapped()) {
        if (const int err = m_view.flush()) RecordError(err);
        if (const int err = m_view.unmap()) RecordError(err);
    }
    m_heapCopy.reset();
    m_dwSize = 0;
    m_pData = nullptr;
    m_bWritable = false;
    if (m_file.isOpen()) {
        FlushAppendBuffer();
        m_file.close();
        // Removed only after the handle is closed. The flag is then lowered, so it does not carry
        // over to the next file opened by this object.
        if (m_bDeleteOnClose) {
            plat::fs::removeFile(m_strName);
            m_bDeleteOnClose = false;
        }
    }
    m_bAppending = false;
}

int CMemoryMapFile::GetErrorClass() const {
    // The recorded error is not reset by Close or by a later success, so this speaks of the latest
    // failure recorded in the object's lifetime.
    if (m_dwLastError == 0) return 0;
    return (m_dwLastError == kErrorNotEnoughMemory || m_dwLastError == kErrorOutOfMemory) ? 2 : 3;
}

std::string& CMemoryMapFile::GetFileName(std::string& out) const {
    // Without a stored name each call asks for another temporary file, so callers should keep the
    // result rather than ask again.
    if (m_strName.empty()) return MakeTempFileName(out);
    out = m_strName;
    return out;
}

std::string& CMemoryMapFile::MakeTempFileName(std::string& out) const {
    out.clear();
    const std::string folder = plat::sys::processTempFolder();
    if (folder.empty()) return out;
    std::string name;
    // The name goes into a local first, so `out` stays empty when no file could be made.
    if (plat::fs::makeTempFileName(plat::fs::fromHost(folder), "~MF", name) == 0) out = name;
    return out;
}

// Keeps the code in the object for GetErrorClass and also sets it as the system's last error, for
// callers that look there.
void CMemoryMapFile::RecordError(int err) {
    m_dwLastError = plat::sys::errorFromErrno(err);
    plat::sys::setLastError(m_dwLastError);
}
