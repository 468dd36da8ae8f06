#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace plat::fs {
class File;
}

// A minimal text file for the plain-text writers. Writes are buffered; a failed write or
// close is reported by its result.
class CSimpleFileWrapper {
public:
    // Open flags, with the values the callers know.
    enum : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,  // create the file, or empty an existing one
        typeText = 0x4000,
    };

    CSimpleFileWrapper();
    ~CSimpleFileWrapper();  // closes the file when it was opened
    CSimpleFileWrapper(const CSimpleFileWrapper&) = delete;
    CSimpleFileWrapper& operator=(const CSimpleFileWrapper&) = delete;

    // A failure is logged with the system's message and kept in GetOpenResult.
    bool Open(const std::string& path, unsigned openFlags);
    bool WriteText(const std::string& text);
    bool Write(const void* bytes, std::size_t count);
    // Writes what is buffered and closes; false when that or any earlier write failed.
    bool Close();

    // 0 after a successful open, otherwise the system's error number.
    int GetOpenResult() const { return m_nOpenResult; }
    bool IsClosed() const { return m_bClosed; }

private:
    bool Flush();

    std::unique_ptr<plat::fs::File> m_file;
    std::string m_buffer;
    int m_nOpenResult = 0;
    bool m_bClosed = true;
    bool m_bWriteFailed = false;
};
