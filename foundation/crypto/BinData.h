#pragma once
#include <cstdint>
#include <string>

// A growable byte buffer with in-place Base64 and hexadecimal conversions. Texts made by
// its own conversions are zero-terminated, the terminator counted in the length.
// Every operation returns false when memory cannot be had or an argument is unusable.
class CBinData {
public:
    CBinData() = default;
    virtual ~CBinData();
    CBinData(const CBinData&) = delete;
    CBinData& operator=(const CBinData&) = delete;

    // Grows by reallocating zeroed memory (the old contents are lost), then sets the length.
    bool SetLength(int n);
    bool SetData(const void* bytes, int n);
    // The text with its terminating zero.
    bool SetString(const char* text);
    bool AppendByte(std::uint8_t byte);
    bool AppendBytes(const void* bytes, int n);
    // n = -1: the length of the zero-terminated text given.
    bool Append(const void* bytes, int n = -1);
    bool AppendBinData(const CBinData& other);

    // Base64 with a CR LF after every 76 characters; the result is zero-terminated.
    bool EncodeBase64();
    // Decodes a zero-terminated Base64 text in place; false (length 0) when it stops mid-group.
    bool DecodeBase64();
    // Two upper-case digits per byte, zero-terminated.
    bool ToHex();
    // The inverse of ToHex over a zero-terminated text.
    bool FromHex();
    // The text between the first start marker and the first end marker, zero-terminated.
    bool ExtractBetween(CBinData& out, const char* startMarker, const char* endMarker) const;
    // The whole file followed by a zero, which the length counts only when asked to.
    bool LoadFile(const std::string& path, bool bCountTerminator);

    std::uint8_t* GetData() { return m_pData; }
    const std::uint8_t* GetData() const { return m_pData; }
    int GetLength() const { return m_nLength; }
    int GetCapacity() const { return m_nCapacity; }
    // The minimum number of bytes added when an append does not fit.
    void SetGrowBy(int nGrowBy) { m_nGrowBy = nGrowBy; }
    int GetGrowBy() const { return m_nGrowBy; }

private:
    bool Reserve(int nCapacity);
    void Adopt(std::uint8_t* pData, int nLength);

    std::uint8_t* m_pData = nullptr;
    int m_nLength = 0;
    int m_nCapacity = 0;
    int m_nGrowBy = 64;
};
