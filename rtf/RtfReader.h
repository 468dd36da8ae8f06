#pragma once
// The program's one RTF reader: turns RTF bytes into a rich-text document that printing lays
// out page by page and the rich edit shows.
#include <cstddef>
#include <string>
#include <string_view>

class QTextDocument;

namespace rtf {

// Bounds on outside input. A text over them is refused, never half read.
struct Limits {
    std::size_t maxInputBytes = 64u << 20;    // the RTF text itself
    int maxDepth = 512;                       // nested groups
    std::size_t maxTextChars = 16u << 20;     // characters put into the document
    std::size_t maxPictureBytes = 32u << 20;  // decoded bytes of one picture
    int maxPictureSide = 10000;               // pixels of a decoded picture, each side
    int maxTableColumns = 64;
};

// Why a text was refused.
enum class Error { None, NotRtf, TooLarge, TooDeep, Truncated };

struct Result {
    Error error = Error::None;
    std::string message;  // empty when read
    bool ok() const { return error == Error::None; }
};

// Reads the RTF into the document, which is cleared first. Groups, control words with their
// parameters, \uN with \uc skipping, \'hh and other bytes in the code page of the current font
// (\fcharset, \cpg) or else of the document (\ansicpg, \mac, \pc, \pca), font and colour tables,
// character and paragraph formatting, \page and \sect as page breaks (the paragraph after one
// breaks before it), simple tables, pictures (PNG, JPEG, device-independent bitmaps; metafiles
// and device-dependent bitmaps become an empty box of their size), objects by their result and
// fields by their result. Unknown words are ignored. On refusal the document is left empty.
Result Read(std::string_view bytes, QTextDocument& document, const Limits& limits = {});

// For a document that is only laid out (printed), never edited: every run of more than kLongRun
// characters without a blank gets a break opportunity, a zero-width space, every kRunPiece
// characters. The layout otherwise looks for a run's end again at every line it breaks the run
// into, so that a long word costs the square of its length (a word of a megabyte took minutes);
// with the spaces each line of the run ends within a piece of the line's edge. Linear.
inline constexpr int kLongRun = 1024;
inline constexpr int kRunPiece = 8;
void BreakLongRuns(QTextDocument& document);

// Registers the reader at the window layer's RTF stream-in point (rich edits and printing's
// rich-text ranges read RTF through it); a target only laid out gets its long runs broken.
void RegisterWithWindowLayer();

}  // namespace rtf
