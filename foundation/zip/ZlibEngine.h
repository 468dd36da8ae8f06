#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::fs {
class File;
}

// A random-access byte source that the caller keeps open, in the shape of the stream an
// image library hands its plug-ins: the engine reads and seeks through it and never closes it.
struct ZipByteSource {
    void* handle = nullptr;
    // Items of `size` bytes read into the buffer; fewer at the end.
    unsigned (*read)(void* buffer, unsigned size, unsigned count, void* handle) = nullptr;
    // 0 when the position was set; origin 0 start, 1 current, 2 end.
    int (*seek)(void* handle, long offset, int origin) = nullptr;
    // The current position, negative on an error.
    long (*tell)(void* handle) = nullptr;
};

// An open archive, made by ZlibEngineEx::OpenArchive and freed by ZlibEngineEx::CloseArchive.
struct ZipArchive;

// Writes zip archives from lists of files and reads them back, one archive operation at a
// time. Archives are written with fixed date, version and attribute fields, stored or
// deflated entries, no data descriptors and no archive comment. The reader checks every
// record against the file's length, refuses names with a zero byte and sizes the data
// cannot have (a stored entry whose two sizes differ, a deflated one stating more than
// 1032 bytes per compressed byte), lists an entry whose name is longer than 255 bytes
// without a name (an empty one), and checks each entry's CRC-32 and sizes as it is read.
// Entries with traditional PKWARE encryption are read when the caller gives the password.
class ZlibEngineEx {
public:
    ZlibEngineEx();
    ~ZlibEngineEx();
    ZlibEngineEx(const ZlibEngineEx&) = delete;
    ZlibEngineEx& operator=(const ZlibEngineEx&) = delete;

    // The buffer size: "BlockSize" in the "Ziputil" settings section, 20480 when absent.
    // Read once for the process; ReadBlockSizeNow reads the setting again.
    static std::uint32_t ReadBlockSize();
    static std::uint32_t ReadBlockSizeNow();

    // Writes a new archive of `count` files under the given entry names (bytes as stored),
    // deflated at `level` unless the entry's store flag (optional array) is true.
    // 0 success; -50 no entries or a source that cannot be opened or stored; -51 the archive
    // cannot be created; -1 a failed write; a negative zlib result from deflation.
    // A failed run leaves an incomplete archive behind.
    int ZIPcompressEx(int count, const char* const* sourcePaths, const char* const* entryNames,
                      const char* archivePath, int level, const bool* storeFlags = nullptr);

    // Only mode "r" is accepted. Null when the file is not an archive this reader accepts.
    ZipArchive* OpenArchive(const char* path, const char* mode);
    // The same for an archive that follows leading bytes (a text header, a self-extractor's
    // program): its offsets count from where the archive starts, which the end record and
    // the directory's stated size give.
    ZipArchive* OpenEmbeddedArchive(const char* path);
    // The same over a file the caller opened and keeps: CloseArchive leaves it open.
    ZipArchive* OpenArchiveFile(plat::fs::File* file);
    // The same over a caller's source: CloseArchive leaves it open.
    ZipArchive* OpenArchiveSource(const ZipByteSource& source);
    // 0, or -1 while an entry is open (the archive then stays open).
    int CloseArchive(ZipArchive* archive);

    int GetEntryCount(const ZipArchive* archive) const;
    // The first entry whose name equals `name` without regard to case; -1 when none.
    int FindEntry(const ZipArchive* archive, const char* name) const;
    // Null when the index is out of range.
    const char* GetEntryName(const ZipArchive* archive, int index) const;
    // The uncompressed size; 0 out of range.
    std::uint32_t GetEntrySize(const ZipArchive* archive, int index) const;
    // The size of the entry's data as stored; 0 out of range.
    std::uint32_t GetEntryCompressedSize(const ZipArchive* archive, int index) const;

    // Whether the entry's data is encrypted; false out of range.
    bool IsEntryEncrypted(const ZipArchive* archive, int index) const;

    // At most one entry is open at a time: null when another is, or the index is bad. An
    // encrypted entry is refused.
    ZipArchive* OpenEntry(ZipArchive* archive, int index);
    // The same; an encrypted entry is decrypted with the password (never kept), and refused
    // when the password does not pass the entry's check byte or none is given.
    ZipArchive* OpenEntry(ZipArchive* archive, int index, const char* password);
    // Bytes placed in the buffer; 0 at the end of the entry or on a bad argument; -1 when
    // the entry's data is damaged (inflation error, truncated data, wrong CRC-32 or size).
    // Never more in all than the entry's stated size: data that runs past it is damaged.
    int ReadEntry(void* buffer, int length, ZipArchive* archive);
    // 0, or -1 when no entry is open.
    int CloseEntry(ZipArchive* archive);
    // The whole entry; false (and `out` empty) when it cannot be opened, is empty or is
    // damaged, or when the extraction limits refuse its stated size (see ExtractionGuard.h;
    // read once per engine). The buffer grows as the data is read, not by the size stated.
    bool ReadWholeEntry(ZipArchive* archive, int index, std::vector<std::uint8_t>& out);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
