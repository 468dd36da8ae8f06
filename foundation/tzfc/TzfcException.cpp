/*
 * Gives the exceptions their texts and codes. The base class answers with an empty text, while the
 * system and file exceptions hand back the message stored when they were made.
 */
#include "foundation/tzfc/TzfcException.h"

#include "platform/sys/LastError.h"

namespace TZFC {
namespace {

LSystemException lastErrorException(const char* prefix) {
    // Read first, since building the strings below could itself change the thread's last error.
    std::uint32_t code = static_cast<std::uint32_t>(plat::sys::lastError());
    std::string text = plat::sys::errorText(code);
    return LSystemException(code, prefix ? std::string(prefix) + ": " + text : text);
}

}  // namespace

LException::~LException() = default;

LString LException::What() const {
    return LString();
}

LSystemException::LSystemException(std::uint32_t code, const LString& message)
    : m_nCode(code), m_Message(message) {}

LString LSystemException::What() const {
    return m_Message;
}

std::uint32_t LSystemException::GetCode() const {
    return m_nCode;
}

LFileException::LFileException(const LString& message) : m_Message(message) {}

LString LFileException::What() const {
    return m_Message;
}

LWin32Exception::LWin32Exception(const char* prefix) : LSystemException(lastErrorException(prefix)) {}

}  // namespace TZFC
