#pragma once
#include "foundation/tzfc/TzfcString.h"

namespace TZFC {

// Text forms of a block of bytes; a length below 1 gives the empty string.

// Two lower-case hexadecimal digits per byte, high nibble first.
LString ToHex(const void* bytes, int length);
// Five bits per symbol from "ABCDEFGHJKMNPQRSTUWXYZ0123456789" (most significant bit of
// the first byte first, the last group filled with zero bits), no padding, and a "-" after
// every fourth symbol except the last.
LString ToBase32(const void* bytes, int length);
// Standard Base64 with "=" padding and no line breaks.
LString ToBase64(const void* bytes, int length);

}  // namespace TZFC
