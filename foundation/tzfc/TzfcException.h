#pragma once
#include <cstdint>

#include "foundation/tzfc/TzfcString.h"

namespace TZFC {

// The TZFC library's exceptions are thrown by value and are separate from the kit's own.
class LException {
public:
    virtual ~LException();
    virtual LString What() const;
};

class LSystemException : public LException {
public:
    LSystemException(std::uint32_t code, const LString& message);
    LSystemException(const LSystemException&) = default;
    LString What() const override;
    virtual std::uint32_t GetCode() const;

private:
    std::uint32_t m_nCode;
    LString m_Message;
};

// Takes the calling thread's last error; the message is the prefix, ": " and the system's
// text for the error, or the system's text alone without a prefix.
class LWin32Exception : public LSystemException {
public:
    explicit LWin32Exception(const char* prefix = nullptr);
};

// A file could not be found, opened or read; the message says which file and why.
class LFileException : public LException {
public:
    explicit LFileException(const LString& message);
    LString What() const override;

private:
    LString m_Message;
};

}  // namespace TZFC
