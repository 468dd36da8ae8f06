#pragma once
// Parameters of the lh5 stream that every transcript item and packed aux-data blob uses.
// They fix the stream format: changing any of them makes existing files unreadable.

namespace lzh {

constexpr int kDicBit = 13;
constexpr unsigned kDicSize = 1u << kDicBit;  // sliding window, also the decoder's output piece
constexpr int kMaxMatch = 256;
constexpr int kThreshold = 3;
constexpr int kNC = 255 + kMaxMatch + 2 - kThreshold;  // literals and match lengths
constexpr int kNP = kDicBit + 1;                       // position codes
constexpr int kNT = 16 + 3;                            // code-length codes
constexpr int kNPT = kNT;
constexpr int kCBit = 9;
constexpr int kPBit = 4;
constexpr int kTBit = 5;
constexpr int kMaxCodeLength = 16;

}  // namespace lzh
