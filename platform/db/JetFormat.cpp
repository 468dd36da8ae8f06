/*
 * Encrypts or decrypts a header page in place: the key is mixed into a 256-byte state, whose
 * output stream is then XORed over 128 bytes for Jet 4 or 126 for Jet 3.
 */
#include "platform/db/JetFormat.h"

#include <utility>

namespace plat::db::jet {

void cryptHeader(unsigned char* page, bool jet4) {
    static const unsigned char kKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
    unsigned char state[256];
    for (int i = 0; i < 256; ++i) state[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + kKey[i % 4]) & 0xFF;
        std::swap(state[i], state[j]);
    }
    const int length = jet4 ? 128 : 126;
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + state[i]) & 0xFF;
        std::swap(state[i], state[j]);
        page[0x18 + n] ^= state[(state[i] + state[j]) & 0xFF];
    }
}

}  // namespace plat::db::jet
