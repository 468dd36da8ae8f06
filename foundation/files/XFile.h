#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/files/XFileErrObj.h"
#include "foundation/files/XObj.h"

namespace plat::fs {
class File;
}

// Open flags of XFile::Open.
enum : unsigned {
    XFILE_READWRITE = 0x0001,  // 0x0001 or 0x0002: read and write, otherwise read only
    XFILE_SHARE_EXCLUSIVE = 0x0010,
    XFILE_SHARE_DENYWRITE = 0x0020,  // others may read
    XFILE_SHARE_DENYREAD = 0x0030,   // others may write
    XFILE_CREATE = 0x1000,           // create or truncate first
};

// A file with a name whose failures go to the process-wide error record (XErrHandler).
// Sharing follows Windows rules between handles of this process; see plat::fs::File.
class XFile : public XFileErrObj, public XObj {
public:
    XFile();
    virtual ~XFile();
    XFile(const XFile&) = delete;
    XFile& operator=(const XFile&) = delete;

    virtual bool IsOpen() const;
    virtual long GetPosition() const;
    virtual bool Open(const char* name, unsigned flags);
    // origin 0 beginning, 2 end, anything else current; the new position or -1.
    virtual long Seek(long distance, int origin);
    virtual bool SetLength(long length);
    virtual long GetLength();
    // Bytes read (0 at the end of the file) or -1.
    virtual int Read(void* buffer, int count);
    // False on failure and when fewer bytes were written (disk full).
    virtual bool Write(const void* buffer, int count);
    virtual bool Flush();
    virtual bool Close();

    const std::string& GetName() const { return m_name; }
    // Win32 code of the last failure, 0 when none.
    std::uint32_t GetLastError() const { return m_lastError; }

protected:
    // Records a failing host call as last error and reports it with the file name.
    void ReportHostError(int hostErrno);

    std::string m_name;
    std::unique_ptr<plat::fs::File> m_file;
    std::uint32_t m_lastError = 0;
};
