/*
 * Computes RIPEMD-160 digests step by step and writes them as word-ordered hexadecimal text. A
 * caller fills the five state words with Ripemd160Init, runs Ripemd160Compress over the whole
 * 64-byte blocks and hands the rest to Ripemd160Finish, which pads and compresses once or twice
 * more. After that the state is the digest, and Ripemd160ToHex turns it into text. The state array
 * belongs to the caller and is the only thing carried between the calls, so several digests can
 * run side by side. Base64Ripemd160Hex runs the whole sequence over the bytes decoded from a
 * Base64 text.
 */
#include "foundation/crypto/Ripemd160.h"

#include <cstring>

#include "foundation/crypto/BinData.h"

namespace {

template <int N>
inline std::uint32_t rol(std::uint32_t x) {
    // A count of 0 or 32 would shift a 32-bit value by 32 places, which C++ leaves undefined, so
    // such a count stops the build.
    static_assert(N > 0 && N < 32);
    return (x << N) | (x >> (32 - N));
}

// The five boolean functions, used in this order by the left line's rounds and in the
// reverse order by the right line's.
inline std::uint32_t f1(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
inline std::uint32_t f2(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    // Takes y's bit where x is 1 and z's bit where x is 0. With x = 1100, y = 1010 and z = 0110, y
    // ^ z is 1100, the mask x leaves 1100, and ^ z gives 1010.
    return ((y ^ z) & x) ^ z;  // (x & y) | (~x & z)
}
inline std::uint32_t f3(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x | ~y) ^ z;
}
inline std::uint32_t f4(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    // The same choice with z as the selector: x's bit where z is 1, y's where it is 0. With x =
    // 1100, y = 1010 and z = 0110 this is (0110 & 0110) ^ 1010 = 1100.
    return ((x ^ y) & z) ^ y;  // (x & z) | (y & ~z)
}
inline std::uint32_t f5(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ (y | ~z);
}

using RoundFunction = std::uint32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t);

// One step of either line, with its function, constant and rotation fixed at compile time.
// Instead of moving all five working words along, the caller passes them in turned roles:
// the word that would become the new B is written into `a`, and C is rotated in place, so
// the next step takes (e, a, b, c, d).
template <RoundFunction F, std::uint32_t K, int S>
inline void step(std::uint32_t& a, std::uint32_t b, std::uint32_t& c, std::uint32_t d, std::uint32_t e,
                 std::uint32_t word) {
    // This has to come before the rotation of c, because F reads the unrotated word. The sums wrap
    // modulo 2^32, as the algorithm wants, and e is added after the rotation, not inside it.
    a = rol<S>(a + F(b, c, d) + word + K) + e;
    c = rol<10>(c);
}

// Putting the word together from single bytes works at any address and on any host byte order: the
// bytes 67 45 23 01 give 0x01234567. The casts come before the shifts so that in[3] << 24 is not
// done in a signed int.
inline std::uint32_t getLittleEndian(const std::uint8_t* in) {
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
           std::uint32_t(in[3]) << 24;
}

// The inverse of getLittleEndian: 0x01234567 is written as 67 45 23 01. It serves the length field
// of the final block.
void putLittleEndian(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// A digest has to start from these words, since Ripemd160Compress builds on whatever the state
// holds. They are the same five that LSha1::Reset uses.
void Ripemd160Init(std::uint32_t state[5]) {
    state[0] = 0x67452301;
    state[1] = 0xEFCDAB89;
    state[2] = 0x98BADCFE;
    state[3] = 0x10325476;
    state[4] = 0xC3D2E1F0;
}

// Folds one block into the state. Two lines of 80 steps start from the same state and take the
// same 16 words in different orders, then both results are added to the old state. The block is
// only read and may start at any address.
void Ripemd160Compress(std::uint32_t state[5], const std::uint8_t block[64]) {
    std::uint32_t x[16];
    // Word i comes from bytes 4i to 4i + 3, so x[5] starts at byte 20.
    for (int i = 0; i < 16; ++i) x[i] = getLittleEndian(block + 4 * i);

    // The 80 steps of the two lines, interleaved so that the processor can run both chains
    // side by side. Word order, constants and rotations are those of the standard tables.
    std::uint32_t al = state[0], bl = state[1], cl = state[2], dl = state[3], el = state[4];
    // Both lines work on copies. The old state has to survive until the closing sums, which add it
    // in again.
    std::uint32_t ar = al, br = bl, cr = cl, dr = dl, er = el;
    // Round 1.
    step<f1, 0x00000000, 11>(al, bl, cl, dl, el, x[0]);
    // The right line takes its words in steps of nine modulo 16, starting at 5: 5, 14, 7, 0, 9 and
    // so on, while the left line takes them in plain order in this round.
    step<f5, 0x50A28BE6, 8>(ar, br, cr, dr, er, x[5]);
    // The roles have turned by one: the word written last, al, now stands as b, and el is the next
    // to be overwritten. A wrong turn of the arguments would still compile, since they all have
    // the same type.
    step<f1, 0x00000000, 14>(el, al, bl, cl, dl, x[1]);
    step<f5, 0x50A28BE6, 9>(er, ar, br, cr, dr, x[14]);
    step<f1, 0x00000000, 15>(dl, el, al, bl, cl, x[2]);
    step<f5, 0x50A28BE6, 9>(dr, er, ar, br, cr, x[7]);
    step<f1, 0x00000000, 12>(cl, dl, el, al, bl, x[3]);
    // Within a round the rotation belongs to the message word, not to the line: x[0] is rotated by
    // 11 here and in the left line's first step. This helps when checking an entry against its
    // partner.
    step<f5, 0x50A28BE6, 11>(cr, dr, er, ar, br, x[0]);
    step<f1, 0x00000000, 5>(bl, cl, dl, el, al, x[4]);
    step<f5, 0x50A28BE6, 13>(br, cr, dr, er, ar, x[9]);
    // After five steps of a line its arguments are back in their first order, so the pattern of
    // names repeats every ten source lines.
    step<f1, 0x00000000, 8>(al, bl, cl, dl, el, x[5]);
    step<f5, 0x50A28BE6, 15>(ar, br, cr, dr, er, x[2]);
    step<f1, 0x00000000, 7>(el, al, bl, cl, dl, x[6]);
    step<f5, 0x50A28BE6, 15>(er, ar, br, cr, dr, x[11]);
    step<f1, 0x00000000, 9>(dl, el, al, bl, cl, x[7]);
    step<f5, 0x50A28BE6, 5>(dr, er, ar, br, cr, x[4]);
    step<f1, 0x00000000, 11>(cl, dl, el, al, bl, x[8]);
    step<f5, 0x50A28BE6, 7>(cr, dr, er, ar, br, x[13]);
    step<f1, 0x00000000, 13>(bl, cl, dl, el, al, x[9]);
    step<f5, 0x50A28BE6, 7>(br, cr, dr, er, ar, x[6]);
    step<f1, 0x00000000, 14>(al, bl, cl, dl, el, x[10]);
    step<f5, 0x50A28BE6, 8>(ar, br, cr, dr, er, x[15]);
    step<f1, 0x00000000, 15>(el, al, bl, cl, dl, x[11]);
    step<f5, 0x50A28BE6, 11>(er, ar, br, cr, dr, x[8]);
    step<f1, 0x00000000, 6>(dl, el, al, bl, cl, x[12]);
    step<f5, 0x50A28BE6, 14>(dr, er, ar, br, cr, x[1]);
    step<f1, 0x00000000, 7>(cl, dl, el, al, bl, x[13]);
    step<f5, 0x50A28BE6, 14>(cr, dr, er, ar, br, x[10]);
    step<f1, 0x00000000, 9>(bl, cl, dl, el, al, x[14]);
    step<f5, 0x50A28BE6, 12>(br, cr, dr, er, ar, x[3]);
    step<f1, 0x00000000, 8>(al, bl, cl, dl, el, x[15]);
    step<f5, 0x50A28BE6, 6>(ar, br, cr, dr, er, x[12]);
    // Round 2.
    step<f2, 0x5A827999, 7>(el, al, bl, cl, dl, x[7]);
    // Sixteen steps are three full turns and one step more, so this round starts by writing el and
    // er. One permutation leads from a round's word order to the next in both lines: 0 becomes 7
    // on the left, and 5 becomes 6 on the right.
    step<f4, 0x5C4DD124, 9>(er, ar, br, cr, dr, x[6]);
    step<f2, 0x5A827999, 6>(dl, el, al, bl, cl, x[4]);
    step<f4, 0x5C4DD124, 13>(dr, er, ar, br, cr, x[11]);
    step<f2, 0x5A827999, 8>(cl, dl, el, al, bl, x[13]);
    step<f4, 0x5C4DD124, 15>(cr, dr, er, ar, br, x[3]);
    step<f2, 0x5A827999, 13>(bl, cl, dl, el, al, x[1]);
    step<f4, 0x5C4DD124, 7>(br, cr, dr, er, ar, x[7]);
    step<f2, 0x5A827999, 11>(al, bl, cl, dl, el, x[10]);
    step<f4, 0x5C4DD124, 12>(ar, br, cr, dr, er, x[0]);
    step<f2, 0x5A827999, 9>(el, al, bl, cl, dl, x[6]);
    step<f4, 0x5C4DD124, 8>(er, ar, br, cr, dr, x[13]);
    step<f2, 0x5A827999, 7>(dl, el, al, bl, cl, x[15]);
    step<f4, 0x5C4DD124, 9>(dr, er, ar, br, cr, x[5]);
    step<f2, 0x5A827999, 15>(cl, dl, el, al, bl, x[3]);
    step<f4, 0x5C4DD124, 11>(cr, dr, er, ar, br, x[10]);
    step<f2, 0x5A827999, 7>(bl, cl, dl, el, al, x[12]);
    step<f4, 0x5C4DD124, 7>(br, cr, dr, er, ar, x[14]);
    step<f2, 0x5A827999, 12>(al, bl, cl, dl, el, x[0]);
    step<f4, 0x5C4DD124, 7>(ar, br, cr, dr, er, x[15]);
    step<f2, 0x5A827999, 15>(el, al, bl, cl, dl, x[9]);
    step<f4, 0x5C4DD124, 12>(er, ar, br, cr, dr, x[8]);
    step<f2, 0x5A827999, 9>(dl, el, al, bl, cl, x[5]);
    step<f4, 0x5C4DD124, 7>(dr, er, ar, br, cr, x[12]);
    step<f2, 0x5A827999, 11>(cl, dl, el, al, bl, x[2]);
    step<f4, 0x5C4DD124, 6>(cr, dr, er, ar, br, x[4]);
    step<f2, 0x5A827999, 7>(bl, cl, dl, el, al, x[14]);
    step<f4, 0x5C4DD124, 15>(br, cr, dr, er, ar, x[9]);
    step<f2, 0x5A827999, 13>(al, bl, cl, dl, el, x[11]);
    step<f4, 0x5C4DD124, 13>(ar, br, cr, dr, er, x[1]);
    step<f2, 0x5A827999, 12>(el, al, bl, cl, dl, x[8]);
    step<f4, 0x5C4DD124, 11>(er, ar, br, cr, dr, x[2]);
    // Round 3.
    step<f3, 0x6ED9EBA1, 11>(dl, el, al, bl, cl, x[3]);
    // The third round is the middle one, so both lines use f3 here and differ only in constant and
    // word order.
    step<f3, 0x6D703EF3, 9>(dr, er, ar, br, cr, x[15]);
    step<f3, 0x6ED9EBA1, 13>(cl, dl, el, al, bl, x[10]);
    step<f3, 0x6D703EF3, 7>(cr, dr, er, ar, br, x[5]);
    step<f3, 0x6ED9EBA1, 6>(bl, cl, dl, el, al, x[14]);
    step<f3, 0x6D703EF3, 15>(br, cr, dr, er, ar, x[1]);
    step<f3, 0x6ED9EBA1, 7>(al, bl, cl, dl, el, x[4]);
    step<f3, 0x6D703EF3, 11>(ar, br, cr, dr, er, x[3]);
    step<f3, 0x6ED9EBA1, 14>(el, al, bl, cl, dl, x[9]);
    step<f3, 0x6D703EF3, 8>(er, ar, br, cr, dr, x[7]);
    step<f3, 0x6ED9EBA1, 9>(dl, el, al, bl, cl, x[15]);
    step<f3, 0x6D703EF3, 6>(dr, er, ar, br, cr, x[14]);
    step<f3, 0x6ED9EBA1, 13>(cl, dl, el, al, bl, x[8]);
    step<f3, 0x6D703EF3, 6>(cr, dr, er, ar, br, x[6]);
    step<f3, 0x6ED9EBA1, 15>(bl, cl, dl, el, al, x[1]);
    step<f3, 0x6D703EF3, 14>(br, cr, dr, er, ar, x[9]);
    step<f3, 0x6ED9EBA1, 14>(al, bl, cl, dl, el, x[2]);
    step<f3, 0x6D703EF3, 12>(ar, br, cr, dr, er, x[11]);
    step<f3, 0x6ED9EBA1, 8>(el, al, bl, cl, dl, x[7]);
    step<f3, 0x6D703EF3, 13>(er, ar, br, cr, dr, x[8]);
    step<f3, 0x6ED9EBA1, 13>(dl, el, al, bl, cl, x[0]);
    step<f3, 0x6D703EF3, 5>(dr, er, ar, br, cr, x[12]);
    step<f3, 0x6ED9EBA1, 6>(cl, dl, el, al, bl, x[6]);
    step<f3, 0x6D703EF3, 14>(cr, dr, er, ar, br, x[2]);
    step<f3, 0x6ED9EBA1, 5>(bl, cl, dl, el, al, x[13]);
    step<f3, 0x6D703EF3, 13>(br, cr, dr, er, ar, x[10]);
    step<f3, 0x6ED9EBA1, 12>(al, bl, cl, dl, el, x[11]);
    step<f3, 0x6D703EF3, 13>(ar, br, cr, dr, er, x[0]);
    step<f3, 0x6ED9EBA1, 7>(el, al, bl, cl, dl, x[5]);
    step<f3, 0x6D703EF3, 7>(er, ar, br, cr, dr, x[4]);
    step<f3, 0x6ED9EBA1, 5>(dl, el, al, bl, cl, x[12]);
    step<f3, 0x6D703EF3, 5>(dr, er, ar, br, cr, x[13]);
    // Round 4.
    step<f4, 0x8F1BBCDC, 11>(cl, dl, el, al, bl, x[1]);
    // From here the left line uses the functions the right line had two rounds before, and the
    // other way round: f4 with f2 now, f5 with f1 in the last round.
    step<f2, 0x7A6D76E9, 15>(cr, dr, er, ar, br, x[8]);
    step<f4, 0x8F1BBCDC, 12>(bl, cl, dl, el, al, x[9]);
    step<f2, 0x7A6D76E9, 5>(br, cr, dr, er, ar, x[6]);
    step<f4, 0x8F1BBCDC, 14>(al, bl, cl, dl, el, x[11]);
    step<f2, 0x7A6D76E9, 8>(ar, br, cr, dr, er, x[4]);
    step<f4, 0x8F1BBCDC, 15>(el, al, bl, cl, dl, x[10]);
    step<f2, 0x7A6D76E9, 11>(er, ar, br, cr, dr, x[1]);
    step<f4, 0x8F1BBCDC, 14>(dl, el, al, bl, cl, x[0]);
    step<f2, 0x7A6D76E9, 14>(dr, er, ar, br, cr, x[3]);
    step<f4, 0x8F1BBCDC, 15>(cl, dl, el, al, bl, x[8]);
    step<f2, 0x7A6D76E9, 14>(cr, dr, er, ar, br, x[11]);
    step<f4, 0x8F1BBCDC, 9>(bl, cl, dl, el, al, x[12]);
    step<f2, 0x7A6D76E9, 6>(br, cr, dr, er, ar, x[15]);
    step<f4, 0x8F1BBCDC, 8>(al, bl, cl, dl, el, x[4]);
    step<f2, 0x7A6D76E9, 14>(ar, br, cr, dr, er, x[0]);
    step<f4, 0x8F1BBCDC, 9>(el, al, bl, cl, dl, x[13]);
    step<f2, 0x7A6D76E9, 6>(er, ar, br, cr, dr, x[5]);
    step<f4, 0x8F1BBCDC, 14>(dl, el, al, bl, cl, x[3]);
    step<f2, 0x7A6D76E9, 9>(dr, er, ar, br, cr, x[12]);
    step<f4, 0x8F1BBCDC, 5>(cl, dl, el, al, bl, x[7]);
    step<f2, 0x7A6D76E9, 12>(cr, dr, er, ar, br, x[2]);
    step<f4, 0x8F1BBCDC, 6>(bl, cl, dl, el, al, x[15]);
    step<f2, 0x7A6D76E9, 9>(br, cr, dr, er, ar, x[13]);
    step<f4, 0x8F1BBCDC, 8>(al, bl, cl, dl, el, x[14]);
    step<f2, 0x7A6D76E9, 12>(ar, br, cr, dr, er, x[9]);
    step<f4, 0x8F1BBCDC, 6>(el, al, bl, cl, dl, x[5]);
    step<f2, 0x7A6D76E9, 5>(er, ar, br, cr, dr, x[7]);
    step<f4, 0x8F1BBCDC, 5>(dl, el, al, bl, cl, x[6]);
    step<f2, 0x7A6D76E9, 15>(dr, er, ar, br, cr, x[10]);
    step<f4, 0x8F1BBCDC, 12>(cl, dl, el, al, bl, x[2]);
    step<f2, 0x7A6D76E9, 8>(cr, dr, er, ar, br, x[14]);
    // Round 5.
    step<f5, 0xA953FD4E, 9>(bl, cl, dl, el, al, x[4]);
    // The right line ends with f1 and a zero constant, just as the left line began.
    step<f1, 0x00000000, 8>(br, cr, dr, er, ar, x[12]);
    step<f5, 0xA953FD4E, 15>(al, bl, cl, dl, el, x[0]);
    step<f1, 0x00000000, 5>(ar, br, cr, dr, er, x[15]);
    step<f5, 0xA953FD4E, 5>(el, al, bl, cl, dl, x[5]);
    step<f1, 0x00000000, 12>(er, ar, br, cr, dr, x[10]);
    step<f5, 0xA953FD4E, 11>(dl, el, al, bl, cl, x[9]);
    step<f1, 0x00000000, 9>(dr, er, ar, br, cr, x[4]);
    step<f5, 0xA953FD4E, 6>(cl, dl, el, al, bl, x[7]);
    step<f1, 0x00000000, 12>(cr, dr, er, ar, br, x[1]);
    step<f5, 0xA953FD4E, 8>(bl, cl, dl, el, al, x[12]);
    step<f1, 0x00000000, 5>(br, cr, dr, er, ar, x[5]);
    step<f5, 0xA953FD4E, 13>(al, bl, cl, dl, el, x[2]);
    step<f1, 0x00000000, 14>(ar, br, cr, dr, er, x[8]);
    step<f5, 0xA953FD4E, 12>(el, al, bl, cl, dl, x[10]);
    step<f1, 0x00000000, 6>(er, ar, br, cr, dr, x[7]);
    step<f5, 0xA953FD4E, 5>(dl, el, al, bl, cl, x[14]);
    step<f1, 0x00000000, 8>(dr, er, ar, br, cr, x[6]);
    step<f5, 0xA953FD4E, 12>(cl, dl, el, al, bl, x[1]);
    step<f1, 0x00000000, 13>(cr, dr, er, ar, br, x[2]);
    step<f5, 0xA953FD4E, 13>(bl, cl, dl, el, al, x[3]);
    step<f1, 0x00000000, 6>(br, cr, dr, er, ar, x[13]);
    step<f5, 0xA953FD4E, 14>(al, bl, cl, dl, el, x[8]);
    step<f1, 0x00000000, 5>(ar, br, cr, dr, er, x[14]);
    step<f5, 0xA953FD4E, 11>(el, al, bl, cl, dl, x[11]);
    step<f1, 0x00000000, 15>(er, ar, br, cr, dr, x[0]);
    step<f5, 0xA953FD4E, 8>(dl, el, al, bl, cl, x[6]);
    step<f1, 0x00000000, 13>(dr, er, ar, br, cr, x[3]);
    step<f5, 0xA953FD4E, 5>(cl, dl, el, al, bl, x[15]);
    step<f1, 0x00000000, 11>(cr, dr, er, ar, br, x[9]);
    step<f5, 0xA953FD4E, 6>(bl, cl, dl, el, al, x[13]);
    step<f1, 0x00000000, 11>(br, cr, dr, er, ar, x[11]);

    // 80 steps turn the roles full circle, so each word is back in its own variable.
    const std::uint32_t t = state[1] + cl + dr;
    // Each sum joins an old state word with a left and a right word, and the indexes move on by
    // one from line to line. In this order a state word is overwritten only after its old value
    // has been read; the new state[0] waits in t because state[4] still needs the old one.
    state[1] = state[2] + dl + er;
    state[2] = state[3] + el + ar;
    state[3] = state[4] + al + br;
    state[4] = state[0] + bl + cr;
    state[0] = t;
}

// The whole blocks must already have been compressed, though lengthLow and lengthHigh may count
// them too: the low six bits select the bytes to copy, and the full value goes into the length
// field. Afterwards the state holds the digest, and going on with it would not extend the message.
void Ripemd160Finish(std::uint32_t state[5], const std::uint8_t* remaining, std::uint32_t lengthLow,
                     std::uint32_t lengthHigh) {
    std::uint8_t block[64] = {};
    const std::uint32_t waiting = lengthLow & 63;
    // With nothing waiting, `remaining` is not read.
    if (waiting > 0) std::memcpy(block, remaining, waiting);
    block[waiting] = 0x80;
    // The marker and the 8 length bytes need 9 free places. With 55 bytes waiting the marker sits
    // at 55 and the length at 56 to 63; with 56 the marker itself takes place 56, so the length
    // moves to a second block.
    if (waiting > 55) {
        Ripemd160Compress(state, block);
        // Clears the message bytes and the marker, which have been compressed already; the second
        // block holds nothing but zeros and the length.
        std::memset(block, 0, sizeof block);
    }
    putLittleEndian(block + 56, lengthLow << 3);
    // The length field counts bits. Multiplying by 8 pushes the top three bits of lengthLow out,
    // and they are picked up here: 0x20000000 bytes give a low word of 0 and a high word of 1.
    putLittleEndian(block + 60, (lengthLow >> 29) | (lengthHigh << 3));
    Ripemd160Compress(state, block);
}

// Prints the words as numbers, not as the bytes they stand for: 0x67452301 becomes "67452301",
// where the usual byte-wise digest text would have "01234567".
std::string Ripemd160ToHex(const std::uint32_t state[5]) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(40);
    for (int word = 0; word < 5; ++word)
        for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kDigits[(state[word] >> shift) & 0xF]);
    return text;
}

// For fewer than 64 decoded bytes the left-over count is the whole length, so the result is the
// standard digest in word form.
bool Base64Ripemd160Hex(const char* base64, std::string& out) {
    CBinData data;
    // The tests run from left to right, so a null pointer is refused before SetString sees it, and
    // `out` is not touched until decoding has succeeded.
    if (!base64 || !data.SetString(base64) || !data.DecodeBase64()) return false;
    std::uint32_t state[5];
    Ripemd160Init(state);
    const int length = data.GetLength();
    int offset = 0;
    // Stops with 0 to 63 bytes left: 100 bytes give one block here and leave 36 for the final
    // step, 128 give two and leave none.
    for (; length - offset >= 64; offset += 64) Ripemd160Compress(state, data.GetData() + offset);
    // Only the count of the left-over bytes goes into the length field.
    Ripemd160Finish(state, data.GetData() + offset, static_cast<std::uint32_t>(length - offset), 0);
    out = Ripemd160ToHex(state);
    return true;
}
