// Text by offset: ranges, words around an offset, the word as the document writes it, and
// segments (the viewer's lines). Characters are classed as Windows-1252, whatever the locale.
#include <string>

#include "devkit/VXLogger.h"
#include "docview/content/ViewerTechPageInfo.h"
#include "docview/content/ViewerTechWordInfo.h"
#include "docview/window/ViewerTechWnd.h"
#include "platform/text/CharClass.h"

namespace dv = plat::docview;

namespace {

bool isLetterOrDigit(char c) {
    return plat::text::isAlphaNumeric(c);
}

// Punctuation is not a separator, so it stays attached to its word: in "end. Next" the first word
// is "end.".
bool isSeparator(char c) {
    return !plat::text::isAlphaNumeric(c) && !plat::text::isPunct(c);
}

}  // namespace

// For textual documents, text before the body reads as empty. While m_nBodyStart is still kNone,
// the largest 32-bit value, nearly every start lies below it, so textual reads here give nothing
// until the body start is cached.
std::string CViewerTechWnd::GetText(std::uint32_t start, std::uint32_t end) {
    if (IsTextual() && start < m_nBodyStart) return {};
    return GetTextRuntime(start, end);
}

// The range is half open: (i, i + 1) reads one character. Word information is asked first; if it
// throws, the error is logged and the viewer supplies the text instead. The bounds are checked for
// textual documents alone, after the document end has had a chance to arrive.
std::string CViewerTechWnd::GetTextRuntime(std::uint32_t start, std::uint32_t end, bool) {
    if (IsTextual()) {
        WaitForDocumentEnd();
        if (end > m_nDocumentEnd || start < GetBodyStart()) return {};
    }
    if (m_pWordInfo) {
        try {
            std::string text;
            m_pWordInfo->GetText(start, end, text, 0, false, false);
            return text;
        } catch (CVXException* e) {
            VXLogPPErrorF("Error caught in GetRealWord. (%s)", e->GetUserString().c_str());
            // These exceptions are thrown as pointers, so a handler that keeps one must release it
            // with Delete.
            e->Delete();
        } catch (...) {
            VXLogPPError("Unknown exception caught in GetRealWord. (CViewerTechWnd::GetTextRuntime(DWORD, DWORD, BOOL))");
        }
    }
    std::string text;
    if (m_pViewer) m_pViewer->text(OffsetToPosition(start), OffsetToPosition(end), text);
    return text;
}

// Outside the document the answer is 0; when the document is not textual or the viewer cannot
// move, it is the offset itself. GetSegmentEnd differs in one way: it still asks the viewer when
// the document is not textual.
std::uint32_t CViewerTechWnd::GetSegmentStart(std::uint32_t offset) {
    if (!IsTextual()) return offset;
    WaitForDocumentEnd();
    if (offset > m_nDocumentEnd || offset < GetBodyStart()) return 0;
    VTPosition to;
    if (!m_pViewer || m_pViewer->move(dv::move::kSegmentStart, OffsetToPosition(offset), to) != dv::kOk) return offset;
    return PositionToOffset(to);
}

std::uint32_t CViewerTechWnd::GetSegmentEnd(std::uint32_t offset) {
    if (IsTextual()) {
        WaitForDocumentEnd();
        if (offset > m_nDocumentEnd || offset < GetBodyStart()) return 0;
    }
    VTPosition to;
    if (!m_pViewer || m_pViewer->move(dv::move::kSegmentEnd, OffsetToPosition(offset), to) != dv::kOk) return offset;
    return PositionToOffset(to);
}

// Walks backwards one character at a time, building each word from its end. Each separator puts a
// space and the finished word in front of the result, but a run of separators uses up no count. In
// "one two three", offset 8 with count 1 gives " two ", with a space on both sides.
std::string CViewerTechWnd::GetWordsBefore(std::uint32_t offset, int count) {
    if (offset < m_nBodyStart || m_nBodyStart == kNone) return {};
    std::string result, word;
    if (count < 1) return result;
    for (std::uint32_t i = offset;; --i) {
        const std::string text = i == 0 ? std::string() : GetText(i - 1, i);
        if (text.empty()) {
            result = " " + word + result;
            break;
        }
        const char c = text[0];
        if (isSeparator(c)) {
            result = " " + word + result;
            if (!word.empty()) --count;
            word.clear();
            if (count < 1) break;
        } else {
            word.insert(word.begin(), c);
        }
        // The character at offset 0 has just been read, so the word still being built is added and
        // the walk ends before i can wrap below zero.
        if (i - 1 == 0) {
            result = " " + word + result;
            break;
        }
    }
    return result;
}

// Reads forwards while count is at least 0, so the word at the offset comes on top of the count
// asked for: in "one two three", offset 4 with count 1 gives "two three". The end of the text also
// ends the walk and keeps the unfinished word.
std::string CViewerTechWnd::GetWordsAfter(std::uint32_t offset, int count) {
    if (offset < m_nBodyStart || m_nBodyStart == kNone) return {};
    std::string result, word;
    auto join = [&] { result = result.empty() ? word : result + " " + word; };
    for (std::uint32_t i = offset; count >= 0 && offset != 0; ++i) {
        const std::string text = GetText(i, i + 1);
        if (text.empty()) {
            join();
            break;
        }
        if (isSeparator(text[0])) {
            join();
            if (!word.empty()) --count;
            word.clear();
        } else {
            word += text[0];
        }
    }
    return result;
}

// Without word information, the method reads as many characters as the given word has, then
// extends them to the end of the word in the document. When nothing can be read at the offset, the
// given word comes back unchanged.
std::string CViewerTechWnd::GetRealWord(std::uint32_t offset, const std::string& word) {
    WaitForDocumentEnd();
    if (offset > m_nDocumentEnd || offset < GetBodyStart()) return {};
    if (m_pWordInfo) {
        try {
            std::string result = word;
            m_pWordInfo->GetWord(offset, word, result);
            return result;
        } catch (CVXException* e) {
            VXLogPPErrorF("Error in getting real word from Viewer Technology document: %s", e->GetError().c_str());
            e->Delete();
        }
    }
    const std::uint32_t n = std::uint32_t(word.size());
    std::string t = GetTextRuntime(offset, offset + n);
    if (n >= 1 && t.empty()) {
        VXLogPPDebugF("Viewer Technology real word search for '%s' failed. This is probably not a word processing "
                      "document. We may be missing punctuation on this word.",
                      word.c_str());
        return word;
    }
    // Punctuation waits here until a letter or digit proves that it is inside the word. For "don"
    // in "don't, so" the apostrophe is kept and the comma dropped, giving "don't"; at the end of
    // the text, waiting punctuation is kept.
    std::string pending;
    for (std::uint32_t i = offset + n;; ++i) {
        const std::string c = GetTextRuntime(i, i + 1);
        if (c.empty()) {
            t += pending;
            break;
        }
        if (plat::text::isPunct(c[0])) {
            pending += c[0];
        } else if (isLetterOrDigit(c[0])) {
            t += pending;
            t += c[0];
            pending.clear();
        } else {
            break;
        }
    }
    return t;
}

// The fallback appends to the caller's word and returns the offset where reading stopped. Quotes
// and brackets are held until a letter or digit follows; other punctuation ends the word. For
// "(cat) " from offset 0 the word gains "(cat" and the result is 5.
std::uint32_t CViewerTechWnd::GetRealWordEnd(std::uint32_t offset, std::string& word) {
    if (IsTextual()) {
        WaitForDocumentEnd();
        if (offset > m_nDocumentEnd || offset < GetBodyStart()) return offset;
    }
    if (m_pWordInfo) {
        try {
            return m_pWordInfo->GetWordEnd(offset, word);
        } catch (CVXException* e) {
            VXLogPPErrorF("Error in getting real word from Viewer Technology document: %s", e->GetError().c_str());
            e->Delete();
        }
    }
    std::string pending;
    bool read = false;
    for (std::uint32_t i = offset;;) {
        const std::string c = GetTextRuntime(i, i + 1);
        if (c.empty()) {
            if (read) {
                word += pending;
                return i;
            }
        } else {
            read = true;
            const char ch = c[0];
            if (ch == '"' || ch == '\'' || ch == '(' || ch == ')' || ch == '[' || ch == ']') {
                pending += ch;
            } else if (isLetterOrDigit(ch)) {
                word += pending;
                word += ch;
                // A character that cannot belong to a word is skipped at the starting offset
                // itself, and ends the word anywhere later.
                pending.clear();
            } else if (i > offset) {
                return i;
            }
        }
        // Offsets that read as empty before the first character is found are stepped over, so the
        // document end is what bounds this loop.
        ++i;
        WaitForDocumentEnd();
        if (i >= m_nDocumentEnd) return i;
    }
}

std::string CViewerTechWnd::GetSegmentBefore(std::uint32_t offset, int steps) {
    if (offset < m_nBodyStart || m_nBodyStart == kNone) return {};
    return SegmentWalk(offset, steps);
}

std::string CViewerTechWnd::GetSegmentAfter(std::uint32_t offset, int steps) {
    if (offset < m_nBodyStart || m_nBodyStart == kNone) return {};
    return SegmentWalk(offset, -steps);
}

// A positive n walks towards the start and a negative n towards the end; the result is the text of
// the one segment reached, not of those passed. If segments run 100-140 and 140-180, offset 120
// with n = -1 probes 141 and returns 140-180. A document whose end is not known gives nothing.
std::string CViewerTechWnd::SegmentWalk(std::uint32_t b, int n) {
    WaitForDocumentEnd();
    if (!(b <= m_nDocumentEnd && b >= GetBodyStart() && m_bDocumentEndKnown)) return {};
    const std::uint32_t c = GetSegmentStart(b), d = GetSegmentEnd(b);
    const bool forwards = n < 0;
    if (forwards) n = -n;
    // Without page information every offset counts as body text.
    auto notInBody = [this](std::uint32_t p) { return m_pPageInfo && !m_pPageInfo->IsInBody(p, false); };
    // The next body position after `from` in the walking direction (0 when the start is reached).
    auto next = [&](std::uint32_t from) {
        if (forwards) {
            std::uint32_t p = from + 1;
            while (p < m_nDocumentEnd && notInBody(p)) ++p;
            return p;
        }
        if (from == 0) return std::uint32_t(0);
        std::uint32_t p = from - 1;
        while (p > m_nBodyStart && p > 0 && notInBody(p)) --p;
        return p;
    };
    std::uint32_t curStart = c, curEnd = d;
    std::uint32_t p = forwards ? next(d) : next(c);
    while (n != 0) {
        // Reaching offset 0 on the way back abandons the walk and falls back to the segment it
        // began in.
        if (p == 0) {
            curStart = c;
            curEnd = d;
            break;
        }
        if (p < m_nBodyStart || p > m_nDocumentEnd) break;
        const std::uint32_t s = GetSegmentStart(p), e = GetSegmentEnd(p);
        // The probe is still inside the current segment, so it moves on without using up a step.
        if (s == curStart && e == curEnd) {
            p = next(p);
            continue;
        }
        --n;
        curStart = s;
        curEnd = e;
        p = forwards ? next(e) : next(s);
    }
    if (curStart == curEnd) return {};
    return GetTextRuntime(curStart, curEnd);
}

std::string CViewerTechWnd::GetTextToSegmentStart(std::uint32_t offset) {
    if (offset < m_nBodyStart || m_nBodyStart == kNone) return {};
    return GetText(GetSegmentStart(offset), offset);
}

// The character at the offset belongs to this part, since GetTextToSegmentStart stops just before
// it; the two together make up the whole line.
std::string CViewerTechWnd::GetTextToSegmentEnd(std::uint32_t offset) {
    if (offset < m_nBodyStart || m_nBodyStart == kNone) return {};
    return GetText(offset, GetSegmentEnd(offset));
}
