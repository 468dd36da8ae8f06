#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/crypto/BlowfishClient.h"
#include "transcript/container/DecompressionEngine.h"

namespace plat::fs {
class File;
}

// Marker at end - 12 of an enciphered transcript container.
constexpr std::uint32_t kTranscriptCipherMarker = 0xE79A45C9u;

// Reader of the transcript container: a directory of numbered LZH-coded items, an aux-data
// item and a trailer with a CRC, the body optionally enciphered with the transcript password.
// The file stays open between reads; failures are reported by the results alone.
class CIndexLumpFile {
public:
    CIndexLumpFile();
    ~CIndexLumpFile();
    CIndexLumpFile(const CIndexLumpFile&) = delete;
    CIndexLumpFile& operator=(const CIndexLumpFile&) = delete;

    // Opens the container and reads its directory. An enciphered container needs a password;
    // a wrong one is not detected here (see CheckTranscriptPassword). A directory that does not
    // lie inside the body makes Open false; an item or aux-data offset outside it fails only
    // the read of that item.
    bool Open(const char* path, std::uint32_t& itemCount, const char* password);
    // Decodes item `index`. An index past the directory or an empty item gives true with
    // `data` empty (nullopt); a damaged item gives false.
    bool ReadItem(std::uint32_t index, std::optional<std::vector<std::uint8_t>>& data, std::uint32_t& id);
    // The stored bytes of a small item (at most 1 MiB in the file): its size word and coded
    // bytes, deciphered, for DecodeItemExtent. False, with `extent` empty, for an empty, large
    // or unreadable item (ReadItem tells them apart).
    bool ReadItemExtent(std::uint32_t index, std::vector<std::uint8_t>& extent);
    // ReadItemExtent for each of the items, with one read when they lie close together in the
    // file; an item it refuses gets an empty extent.
    void ReadItemExtents(const std::vector<std::uint32_t>& indexes,
                         std::vector<std::vector<std::uint8_t>>& extents);
    // Decodes what ReadItemExtent read, with the caller's decoder: threads that decode items in
    // parallel each use their own. False for a damaged item.
    static bool DecodeItemExtent(CDecompressionEngine& decoder, const std::vector<std::uint8_t>& extent,
                                 std::vector<std::uint8_t>& data);
    // Reads plain (deciphered) bytes at an absolute file offset; the number of bytes read,
    // less than `count` at the end of the file or on a read error.
    std::uint32_t ReadAt(std::uint64_t offset, void* dest, std::uint32_t count);

    std::uint32_t GetItemId(std::uint32_t index) const;
    std::uint32_t GetItemCount() const { return m_nItems; }
    // Absolute offset of the aux-data item, 0 when there is none.
    std::uint64_t GetAuxOffset() const { return m_nAuxOffset; }
    // False when the aux-data offset points into the directory or past the body: the item
    // cannot be read (and the body CRC is then 0).
    bool IsAuxItemInBody() const { return m_bAuxInBody; }
    const std::string& GetFileName() const { return m_fileName; }
    // Length of the file as found by Open (the whole file, trailer included); 0 before Open.
    std::uint64_t GetFileLength() const { return m_nFileLength; }
    bool IsEnciphered() const { return m_bEnciphered; }
    // CRC-32 of the stored body bytes up to the aux-data item, as computed at open.
    std::uint32_t GetBodyCrc() const { return m_nBodyCrc; }
    // Recomputes that CRC from the file; nullopt on a read error.
    std::optional<std::uint32_t> ComputeBodyCrc();

    // Set before Open when the file is a program with the container appended, whatever its name.
    void SetExecutableContainer(bool executable) { m_bExecutable = executable; }

    bool EnsureOpen();
    void CloseHandle();
    void Close();
    bool IsHandleOpen() const;

private:
    bool ReadDirectory(std::uint64_t fileLength);
    bool ReadPlainU32(std::uint64_t offset, std::uint32_t& value);
    // Reads stored bytes at an absolute offset, small reads through the read-ahead window.
    std::uint32_t ReadRaw(std::uint64_t offset, void* dest, std::uint32_t count);
    std::uint32_t ReadFromFile(std::uint64_t offset, void* dest, std::uint32_t count);
    void ForgetReadAhead();
    std::uint64_t ItemExtentEnd(std::uint32_t offset) const;
    // Whether an item's size word lies between the header words and the directory.
    bool IsItemOffsetInBody(std::uint32_t offset) const;

    CBlowfishClient m_cipher;
    CDecompressionEngine m_decoder;
    bool m_bExecutable = false;
    std::unique_ptr<plat::fs::File> m_file;
    std::uint32_t m_nItems = 0;
    std::uint32_t m_nBase = 0;
    std::uint64_t m_nAuxOffset = 0;
    std::vector<std::uint32_t> m_ids;
    std::vector<std::uint32_t> m_offsets;
    std::vector<std::uint32_t> m_sortedOffsets;  // distinct non-zero offsets, for item extents
    std::string m_fileName;
    bool m_bEnciphered = false;
    std::uint64_t m_nFileLength = 0;
    std::uint32_t m_nBodyCrc = 0;
    std::uint32_t m_nDirOffset = 0;
    std::uint32_t m_nAuxRelative = 0;
    bool m_bAuxInBody = true;
    // Stored bytes from m_nAheadStart on, read ahead of the reads that follow (see ReadRaw).
    std::vector<std::uint8_t> m_readAhead;
    std::uint64_t m_nAheadStart = 0;
};
