#pragma once
#include <cstdint>
#include <memory>

#include "foundation/crypto/BlowfishClient.h"
#include "foundation/files/XFile.h"

// A file that enciphers everything written to it with Blowfish in 8-byte blocks, counted from
// the first byte written after Open. A partial block waits in the buffer until more bytes
// come or a flush pads it with 'X'. Reading gives the stored (enciphered) bytes.
class CEncryptFile : public XFile, private CBlowfishClient {
public:
    static constexpr int kBufferSize = 16384;

    CEncryptFile();
    ~CEncryptFile() override;

    // Keys the cipher; the password is a secret and never logged.
    void SetKey(const char* password) { CBlowfishClient::Initialize(password); }

    bool Open(const char* name, unsigned flags) override;
    // Flushes (padding a pending block) first; -1 when that fails.
    long Seek(long distance, int origin) override;
    bool Write(const void* buffer, int count) override;
    // Pads a pending partial block with 'X', writes it, then flushes the system buffers.
    bool Flush() override;
    bool Close() override;

    int GetPendingCount() const { return m_nPending; }

private:
    int m_nPending = 0;
    std::unique_ptr<std::uint8_t[]> m_buffer;
};
