/*
 * Wraps a host file so that each failing call leaves an "XERR_" report naming the file and a plain
 * false or -1 for the caller. Open translates the flag bits into host access, sharing and creation
 * modes; the other calls work on the handle it leaves. Host error numbers pass through
 * ReportHostError, which also stores the Win32 code. Seek is the exception: it reports a bad seek
 * and leaves that code as it was.
 */
#include "foundation/files/XFile.h"

#include <cerrno>

#include "foundation/files/XErrHandler.h"
#include "platform/fs/File.h"
#include "platform/sys/LastError.h"

namespace {

// Picks the share mode out of the other flags: 0x1020 & 0x70 is 0x20, so others may read. No share
// bits, or an unlisted combination, shares fully.
plat::fs::Share shareFromFlags(unsigned flags) {
    switch (flags & 0x70) {
        case XFILE_SHARE_EXCLUSIVE:
            return plat::fs::Share::None;
        case XFILE_SHARE_DENYWRITE:
            return plat::fs::Share::Read;
        case XFILE_SHARE_DENYREAD:
            return plat::fs::Share::Write;
        default:
            return plat::fs::Share::ReadWrite;
    }
}

}  // namespace

// m_file exists from here on, open or not, which is why the methods use it without a null check.
XFile::XFile() : m_file(std::make_unique<plat::fs::File>()) {}

XFile::~XFile() {
    Close();
}

void XFile::ReportHostError(int hostErrno) {
    m_lastError = static_cast<std::uint32_t>(plat::sys::errorFromErrno(hostErrno));
    ReportFileError(hostErrno, m_name.c_str());
}

bool XFile::IsOpen() const {
    return m_file->isOpen();
}

long XFile::GetPosition() const {
    return static_cast<long>(m_file->position());
}

// Names reach the host once, converted by plat::fs; there is no second attempt with
// another code page because the conversion cannot fail in a way a retry would mend.
bool XFile::Open(const char* name, unsigned flags) {
    // Closing comes before the name changes, so a failure to close is reported under the old
    // file's name.
    Close();
    m_name = name ? name : "";
    const auto access = (flags & 0x3) ? plat::fs::Access::ReadWrite : plat::fs::Access::Read;
    const auto disposition =
        (flags & XFILE_CREATE) ? plat::fs::Disposition::CreateAlways : plat::fs::Disposition::OpenExisting;
    if (const int err = m_file->open(m_name, access, shareFromFlags(flags), disposition)) {
        ReportHostError(err);
        return false;
    }
    return true;
}

long XFile::Seek(long distance, int origin) {
    std::int64_t position = -1;
    if (m_file->seek(distance, origin == 0 || origin == 2 ? origin : 1, position) != 0) {
        XErrReport("XERR_FILEBADSEEK", m_name.c_str());
        return -1;
    }
    return static_cast<long>(position);
}

// Measures by seeking to the end and back. If the way back fails the result is -1, even though the
// length was found.
long XFile::GetLength() {
    const long position = Seek(0, 1);
    if (position < 0) return -1;
    const long length = Seek(0, 2);
    if (length < 0) return -1;
    if (Seek(position, 0) < 0) return -1;
    return length;
}

bool XFile::SetLength(long length) {
    std::int64_t position = 0;
    // The position moves to the new end first; if that fails, the file keeps its length.
    int err = m_file->seek(length, 0, position);
    if (err == 0) err = m_file->truncate(length);
    if (err != 0) {
        ReportHostError(err);
        return false;
    }
    return true;
}

int XFile::Read(void* buffer, int count) {
    // A negative count would turn into a huge size_t, so it is read as zero bytes.
    if (count < 0) count = 0;
    std::size_t done = 0;
    if (const int err = m_file->read(buffer, static_cast<std::size_t>(count), done)) {
        ReportHostError(err);
        return -1;
    }
    return static_cast<int>(done);
}

bool XFile::Write(const void* buffer, int count) {
    if (count <= 0) return true;
    std::size_t done = 0;
    const int err = m_file->write(buffer, static_cast<std::size_t>(count), done);
    // An error counts as a host error here when nothing was written. With 40 of 100 bytes out, the
    // disk-full branch below reports it instead.
    if (err != 0 && done == 0) {
        ReportHostError(err);
        return false;
    }
    if (done < static_cast<std::size_t>(count)) {
        // Part of the data went out before the device refused more: the disk is full.
        m_lastError = static_cast<std::uint32_t>(plat::sys::errorFromErrno(ENOSPC));
        XErrReport("XERR_FILEDISKFULL", m_name.c_str());
        return false;
    }
    return true;
}

bool XFile::Flush() {
    if (const int err = m_file->flush()) {
        ReportHostError(err);
        return false;
    }
    return true;
}

bool XFile::Close() {
    // Closing twice is harmless, which Open and the destructor rely on.
    if (!m_file->isOpen()) return true;
    if (const int err = m_file->close()) {
        ReportHostError(err);
        return false;
    }
    return true;
}
