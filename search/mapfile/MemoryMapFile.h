#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/fs/File.h"
#include "platform/fs/MappedView.h"

// A file of fixed-size rows held through a memory view: mapped read-only or read/write, copied
// to the heap, appended to without a view, or attached to another object's data. Optionally the
// file is deleted when the object closes it. Nothing here throws: operations answer a bool (or a
// byte count), log what failed and record the system error (see GetErrorClass).
class CMemoryMapFile {
public:
    // The system's numbers for the open modes, as the error log line reports them.
    static constexpr unsigned long kGenericRead = 0x80000000;
    static constexpr unsigned long kGenericWrite = 0x40000000;
    static constexpr unsigned long kShareNone = 0;
    static constexpr unsigned long kShareRead = 1;
    static constexpr unsigned long kShareWrite = 2;
    static constexpr unsigned long kCreateNew = 1;
    static constexpr unsigned long kCreateAlways = 2;
    static constexpr unsigned long kOpenExisting = 3;
    static constexpr unsigned long kOpenAlways = 4;
    static constexpr unsigned long kNormalAttributes = 0x80;

    // Waits the given number of seconds before an open that another handle refused is tried
    // again. The default sleeps; tests give one that records the waits.
    using RetryWaiter = std::function<void(unsigned seconds)>;

    CMemoryMapFile();
    virtual ~CMemoryMapFile();
    CMemoryMapFile(const CMemoryMapFile&) = delete;
    CMemoryMapFile& operator=(const CMemoryMapFile&) = delete;

    // Creates or truncates the file and maps `size` bytes of it read/write.
    virtual bool Create(const std::string& name, std::uint32_t size, bool zeroFill, bool deleteOnClose);
    // Maps all of an existing file read-only; with copyToHeap the object keeps a heap copy and
    // closes the file, which others may then replace or delete.
    virtual bool OpenRead(const std::string& name, bool copyToHeap);
    virtual bool OpenReadWrite(const std::string& name);
    // Sets the file's length to `size` (growing or cutting it) and maps it read/write.
    virtual bool OpenResized(const std::string& name, std::uint32_t size);
    virtual void* GetData() const { return m_pData; }
    virtual std::uint32_t GetSize() const { return m_dwSize; }
    // 0 no error recorded, 2 out of memory, 3 any other error.
    virtual int GetErrorClass() const;
    virtual const std::string& GetName() const { return m_strName; }
    // The stored name; when there is none, a fresh temporary file's name (not stored).
    virtual std::string& GetFileName(std::string& out) const;
    // A new empty file "~MF…" in the process's temporary folder; empty when none can be made.
    virtual std::string& MakeTempFileName(std::string& out) const;
    virtual void SetDeleteOnClose(bool deleteOnClose) { m_bDeleteOnClose = deleteOnClose; }
    virtual void SetName(const std::string& name) { m_strName = name; }
    // Holds a heap copy of the bytes, writable, without a file or a name (rows made in memory).
    virtual bool SetHeapData(const void* data, std::uint32_t size);
    // Holds these bytes, writable, without a file or a name, taking the block over as it is.
    void AdoptHeapData(std::unique_ptr<unsigned char[]> data, std::uint32_t size);
    // Shares the other object's data without copying it; the other must stay open longer.
    virtual void Attach(const CMemoryMapFile& other);
    // Opens the file for writing at its end, creating it when missing; no view.
    virtual bool OpenAppend(const std::string& name, bool deleteOnClose);
    // Appends at the end of an appending file; the bytes written, 0 on failure.
    virtual std::uint32_t Write(const void* buffer, std::uint32_t count);
    // Opens the stored name again read-only (read/write), keeping the file whatever the
    // delete-on-close flag says; the flag holds again afterwards.
    virtual bool ReopenRead();
    virtual bool ReopenReadWrite();

    void Close();
    void SetRetryWaiter(RetryWaiter waiter) { m_retryWaiter = std::move(waiter); }
    // OpenRead without copyToHeap still copies a file smaller than this many bytes to the heap:
    // for a small table the read costs less than a view faulted in and unmapped again. 0: never.
    void SetHeapReadLimit(std::uint32_t bytes) { m_dwHeapReadLimit = bytes; }

protected:
    // The one place where files are opened: the system's access, sharing and disposition
    // numbers, retried after a sharing violation. False when the file cannot be opened.
    bool CreateFileA(plat::fs::File& file, const char* name, unsigned long access, unsigned long share,
                     unsigned long disposition, unsigned long attributes);
    // Whether rows may be written into the data (a read-only view would fault).
    bool IsWritable() const { return m_pData != nullptr && m_bWritable; }

private:
    bool MapFile(std::uint32_t size, plat::fs::MappedView::Mode mode);
    bool OpenWholeFile(const std::string& name, bool writable, bool copyToHeap);
    bool FlushAppendBuffer();
    void RecordError(int err);

    std::uint32_t m_dwSize = 0;
    void* m_pData = nullptr;
    plat::fs::File m_file;
    plat::fs::MappedView m_view;
    std::string m_strName;
    bool m_bAttached = false;
    bool m_bDeleteOnClose = false;
    unsigned long m_dwLastError = 0;

    bool m_bWritable = false;
    std::unique_ptr<unsigned char[]> m_heapCopy;
    // Appended bytes not yet handed to the file: rows are appended one at a time.
    std::string m_appendBuffer;
    bool m_bAppending = false;
    RetryWaiter m_retryWaiter;
    std::uint32_t m_dwHeapReadLimit = 0;
};
