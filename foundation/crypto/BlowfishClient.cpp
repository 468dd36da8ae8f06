/*
 * Binds the shared Blowfish rounds to two kinds of key state: tables owned by an object and one
 * static set for the whole process. Each call builds a temporary context pointing at the chosen
 * tables. The matching initialize call must come before any block is processed, and a later one
 * replaces the key.
 */
#include "foundation/crypto/BlowfishClient.h"

#include <cstring>
#include <new>

#include "devkit/VXLogger.h"
#include "foundation/crypto/BlowfishCore.h"

namespace {

// Copies nothing: the context points into the caller's tables, with box 2, for example, starting
// at word 512.
blowfish::Context contextOf(std::uint32_t* p, std::uint32_t* s) {
    blowfish::Context context;
    context.p = p;
    for (int box = 0; box < 4; ++box) context.s[box] = s + box * blowfish::kSBoxWords;
    return context;
}

// A null key counts as length 0, so the initial tables are used without any key folded in.
void schedule(const blowfish::Context& context, const char* key) {
    // The key length is a 16-bit count, as stored keys were made with it.
    const auto length = static_cast<std::uint16_t>(key ? std::strlen(key) : 0);
    blowfish::keySchedule(context, blowfish::kPiP, blowfish::kPiS, reinterpret_cast<const std::uint8_t*>(key),
                          length);
}

std::uint32_t s_staticP[blowfish::kPWords];
std::uint32_t s_staticS[4 * blowfish::kSBoxWords];

}  // namespace

CBlowfishClient::CBlowfishClient()
    : m_P{}, m_S(new (std::nothrow) std::uint32_t[4 * blowfish::kSBoxWords]()) {
    if (!m_S) VXLogPPError("Failed to allocate m_S");
}

CBlowfishClient::~CBlowfishClient() = default;

void CBlowfishClient::Initialize(const char* key) {
    if (m_S) schedule(contextOf(m_P, m_S.get()), key);
}

void CBlowfishClient::Encipher(std::uint32_t& left, std::uint32_t& right) const {
    // The cast is needed because a context holds writable pointers, which the key schedule uses to
    // fill the tables.
    if (m_S) blowfish::encipher(contextOf(const_cast<std::uint32_t*>(m_P), m_S.get()), left, right);
}

void CBlowfishClient::Decipher(std::uint32_t& left, std::uint32_t& right) const {
    if (m_S) blowfish::decipher(contextOf(const_cast<std::uint32_t*>(m_P), m_S.get()), left, right);
}

void CBlowfishClient::StaticInitialize(const char* key) {
    schedule(contextOf(s_staticP, s_staticS), key);
}

void CBlowfishClient::StaticEncipher(std::uint32_t& left, std::uint32_t& right) {
    blowfish::encipher(contextOf(s_staticP, s_staticS), left, right);
}

void CBlowfishClient::StaticDecipher(std::uint32_t& left, std::uint32_t& right) {
    blowfish::decipher(contextOf(s_staticP, s_staticS), left, right);
}
