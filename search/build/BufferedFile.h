#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fs/File.h"

// A file written in large blocks through plat::fs::File. Every failure is kept: a write, the
// flush of the block or the close, so that one check at Close tells whether every byte reached
// the file.
class CBufferedFile {
public:
    CBufferedFile() = default;
    // Closes the file; a failure here is not reported (call Close to know).
    ~CBufferedFile();
    CBufferedFile(const CBufferedFile&) = delete;
    CBufferedFile& operator=(const CBufferedFile&) = delete;

    // Creates the file, emptying an existing one; with `append`, opens it at its end and creates
    // it when missing. 0 or the POSIX error.
    int Open(const std::string& path, bool append);
    bool IsOpen() const { return m_file.isOpen(); }
    // Appends the bytes; false once anything failed.
    bool Write(const void* data, std::size_t count);
    // Writes what is buffered and closes; false when any write, the flush or the close failed.
    // Afterwards the file counts as closed whatever the outcome.
    bool Close();
    // The POSIX error of the first failure, 0 when none.
    int GetError() const { return m_error; }
    const std::string& GetPath() const { return m_path; }
    // The bytes written since Open.
    std::size_t GetWritten() const { return m_written; }
    // The file's size when it was opened (0 for a created file).
    std::int64_t GetStartSize() const { return m_startSize; }

private:
    bool Flush();

    plat::fs::File m_file;
    std::string m_path;
    std::string m_buffer;
    std::size_t m_written = 0;
    std::int64_t m_startSize = 0;
    int m_error = 0;
};
