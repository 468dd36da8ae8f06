#pragma once
#include <functional>
#include <memory>
#include <string_view>

#include "platform/gfx/DC.h"

namespace plat::ui::print {

// A rich-text document read through the program's registered RTF reader (setRtfReader in
// RichEdit.h), laid out for printing without a window: a range of it, from a character position,
// in a rectangle given in twips, measured or drawn.
class RichTextRange {
public:
    RichTextRange();
    ~RichTextRange();
    RichTextRange(const RichTextRange&) = delete;
    RichTextRange& operator=(const RichTextRange&) = delete;

    // Reads the RTF through the registered reader, asking read for chunks until it gives
    // nothing; false when no reader is registered or the reader refuses the text.
    bool streamIn(const std::function<long(char* buffer, long size)>& read);
    bool load(std::string_view rtf);
    // Characters of the document, each paragraph end counting as one.
    int length() const;

    // Lays the text out for the reference context (its resolution and fonts) in the rectangle,
    // twips from the reference's origin, from the character position start; whole lines that
    // fit go on this page. With a target, draws them on it under its mapping mode, in the
    // reference's device units, embedded pictures included and nothing outside the rectangle.
    // Returns the position of the first character that did not fit (length() when all did).
    int formatRange(const gfx::DC& reference, gfx::DC* target, const gfx::Rect& rectTwips, int start);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat::ui::print
