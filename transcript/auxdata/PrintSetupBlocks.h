#pragma once
#include <cstddef>
#include <string>

class CAuxReadCursor;
class CAuxWriteBuffer;
class CBasePS;
class CTxPS;
class CWordIndexPS;

// The binary blocks in which a transcript's aux data keeps copies of its theme's print setups.
// Readers fill the setup's members and give false (the cursor failed) when the item ends
// inside the block; writers append the members in block order.
namespace printblock {

// Fonts are stored with at most this many characters.
constexpr std::size_t kFontCap = 32;

bool ReadBase(CAuxReadCursor& in, CBasePS& ps);
bool ReadTranscript(CAuxReadCursor& in, CTxPS& ps);
bool ReadIndex(CAuxReadCursor& in, CWordIndexPS& ps);
bool ReadSecond(CAuxReadCursor& in, CTxPS& ps);
// The block of a print type (1/2 transcript, 3/5 index, others base).
bool ReadForType(CAuxReadCursor& in, CBasePS& ps, int printType);

void WriteBase(CAuxWriteBuffer& out, const CBasePS& ps);
void WriteTranscript(CAuxWriteBuffer& out, const CTxPS& ps);
void WriteIndex(CAuxWriteBuffer& out, const CWordIndexPS& ps);
void WriteSecond(CAuxWriteBuffer& out, const CTxPS& ps);
void WriteForType(CAuxWriteBuffer& out, const CBasePS& ps, int printType);

// A u16 length, failing when it is negative as a signed number, and min(length, 33) bytes;
// the position moves on by the bytes kept.
bool ReadFont(CAuxReadCursor& in, std::string& font);

}  // namespace printblock
