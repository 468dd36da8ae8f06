#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/files/XFile.h"
#include "transcript/container/CompressionEngine.h"

class CTranscriptPage;

// Writes the body of a transcript container: two header words, the LZH-coded items one after
// another, then the directory of item offsets and ids. The aux-data offset stays 0 here; the
// finaliser fills it when it copies the body into the final file. The bytes are gathered in
// memory and handed to the file in large pieces, not a few small writes per item; a write
// that fails makes that call and every later one (Close included) answer false.
class CIndexLumpWriteFile {
public:
    CIndexLumpWriteFile();
    // Closes the file, writing the directory.
    virtual ~CIndexLumpWriteFile();
    CIndexLumpWriteFile(const CIndexLumpWriteFile&) = delete;
    CIndexLumpWriteFile& operator=(const CIndexLumpWriteFile&) = delete;

    // Creates (or truncates) the file and writes the two header words as zeros.
    bool Create(const char* path);
    // Appends an item; size 0 records an empty item (offset 0) and writes nothing.
    bool WriteLump(std::uint32_t id, const std::uint8_t* data, std::size_t size);
    // Writes the directory, puts its offset at the start of the file and closes it.
    bool Close();

    std::size_t GetItemCount() const { return m_ids.size(); }

private:
    // Appends to the gathered bytes, handing them to the file once they fill a piece.
    bool Append(const void* data, std::size_t count);
    bool AppendU32(std::uint32_t value);
    // Hands every gathered byte to the file.
    bool FlushPending();

    XFile m_file;
    CCompressionEngine m_encoder;
    std::vector<std::uint8_t> m_pending;
    std::uint64_t m_position = 0;  // file offset of the next byte appended
    bool m_bFailed = false;
    std::vector<std::uint32_t> m_offsets;
    std::vector<std::uint32_t> m_ids;
};

// The body writer of transcripts: pages in page-index order, each classified (question,
// answer, colloquy) with the state running on from the previous page, then serialised.
class CTXWriteFile : public CIndexLumpWriteFile {
public:
    CTXWriteFile() = default;
    ~CTXWriteFile() override = default;

    bool Create(const char* path);
    // `id` -1 stores the page under its own page number.
    bool WriteLump(CTranscriptPage& page, std::int64_t id = -1);
    using CIndexLumpWriteFile::WriteLump;

    virtual void ClassifyPageLines(CTranscriptPage& page);
    // The page item: lines, header, footer, page flags and line flags.
    static std::vector<std::uint8_t> SerializePage(const CTranscriptPage& page);

private:
    int m_nClassifyState = 0;
};
