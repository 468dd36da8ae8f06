#pragma once
#include <memory>

#include "foundation/tzfc/TzfcString.h"

namespace TZFC {

// An owned block of bytes used as an identifier (a file's fingerprint, for instance).
class LIdent {
public:
    LIdent();
    virtual ~LIdent();
    LIdent(const LIdent&) = delete;
    LIdent& operator=(const LIdent&) = delete;

    void Free();
    // A fresh block of `length` bytes with unspecified content; none for a length below 1.
    void Allocate(int length);
    void Assign(const void* bytes, int length);
    // The block in the TZFC base-32 form.
    LString ToBase32() const;

    const unsigned char* GetData() const { return m_pData.get(); }
    unsigned char* GetData() { return m_pData.get(); }
    int GetLength() const { return m_nLength; }

private:
    std::unique_ptr<unsigned char[]> m_pData;
    int m_nLength = 0;
};

}  // namespace TZFC
