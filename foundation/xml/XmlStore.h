#pragma once
#include <cstdio>

class CBinData;

// The text sink of the XML writers that emit their text directly, tag by tag.
class CXmlStore {
public:
    virtual ~CXmlStore() = default;
    // Appends length bytes; a length of -1 means the whole zero-terminated text.
    virtual bool Write(const char* text, int length) = 0;
    // Appends the whole zero-terminated text.
    virtual bool Write(const char* text) = 0;
    // Appends one byte.
    virtual void WriteChar(char c) = 0;
    // Whether any write so far (a byte included) failed to store all its bytes.
    bool HasFailed() const { return m_bFailed; }

protected:
    bool m_bFailed = false;
};

// Appends to a growable buffer that the caller owns.
class CXmlMemoryStore : public CXmlStore {
public:
    explicit CXmlMemoryStore(CBinData* data) : m_pData(data) {}
    bool Write(const char* text, int length) override;
    bool Write(const char* text) override;
    void WriteChar(char c) override;

private:
    CBinData* m_pData;
};

// Writes to an open C stream, which stays the caller's. A text write is true only when every
// byte was written.
class CXmlFileStore : public CXmlStore {
public:
    explicit CXmlFileStore(std::FILE* file) : m_pFile(file) {}
    bool Write(const char* text, int length) override;
    bool Write(const char* text) override;
    void WriteChar(char c) override;

private:
    std::FILE* m_pFile;
};
