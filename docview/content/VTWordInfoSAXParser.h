#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "docview/content/ParagraphData.h"
#include "platform/xml/Sax.h"

// Reads a word-offset file into paragraphs through the streaming reader. Positions are
// counted in UTF-16 code units; regions that are not paragraph text either advance the
// position (objects, skipped elements) or are dropped (hidden runs).
//
// Every position the file names (a paragraph's offset, an offset element's target) and the
// padding the offset elements add up to must stay within a limit, so that a hostile file cannot
// make the reader fill memory: the parse ends with kOutOfBounds at the first one beyond it. The
// padding is also tied to the file's own size when it is known: a file of a few bytes cannot
// make paragraphs of millions of fill characters.
// A failed allocation ends the parse with kFail instead of leaving the handler.
//
// The handler serves one parse; it empties the caller's list when made.
class CVTWordInfoSAXParser : public plat::xml::SaxHandler {
public:
    // What the element being read is; the numbers are logged.
    enum Kind {
        Root = 0,
        Text = 1,
        Hidden = 2,
        Skip = 3,
        Object = 4,
        Tagged = 5,
        Mail = 6,
        Detached = 7,
        ObjectHead = 8
    };

    // The code that ends the parse when an element lacks an attribute it needs.
    static constexpr long kMissingAttribute = static_cast<long>(0x80070057);  // E_INVALIDARG
    static constexpr long kFail = static_cast<long>(0x80004005);              // E_FAIL
    // The code that ends the parse at a position beyond the limit.
    static constexpr long kOutOfBounds = static_cast<long>(0x8007000E);  // E_OUTOFMEMORY

    // The greatest position any file may name, whatever its document: 64 Mi UTF-16 units.
    static constexpr std::uint32_t kPositionCeiling = 1u << 26;
    // The padding a file of n bytes may add: kFillPerFileByte * n + kFillAllowance.
    static constexpr std::uint64_t kFillPerFileByte = 16;
    static constexpr std::uint64_t kFillAllowance = 1u << 16;
    static constexpr std::uint64_t kUnknownFileSize = ~std::uint64_t(0);

    // `fileBytes`: the size of the file parsed, when known.
    explicit CVTWordInfoSAXParser(ParagraphList& paragraphs, std::uint32_t positionLimit = kPositionCeiling,
                                  std::uint64_t fileBytes = kUnknownFileSize);

    long startElement(const std::string& name, const plat::xml::SaxAttributes& attributes) override;
    long endElement(const std::string& name) override;
    long characters(const char16_t* text, std::size_t length) override;

    // After a parse ended with kOutOfBounds: the position that went beyond the limit (for a
    // padding, the padding's total so far).
    std::int64_t refusedOffset() const { return m_refused; }
    std::uint32_t positionLimit() const { return m_limit; }
    // The refusal was for padding beyond what the file's size allows (within the document's
    // limit).
    bool refusedForFileSize() const { return m_refusedForFileSize; }
    // The padding the parse allows in all.
    std::uint64_t fillLimit() const { return m_fillLimit; }
    // The padding a file of this size may add (kUnknownFileSize: any).
    static std::uint64_t fillForFile(std::uint64_t fileBytes);

private:
    struct Record {
        Kind kind;
        std::uint32_t position;
        std::u16string text;
    };

    Record& top() { return m_stack.back(); }
    void push(Kind kind, std::uint32_t position, std::u16string text = {});
    void pushAtTop(Kind kind) { push(kind, top().position); }
    // Removes the top record; the root at the bottom always stays.
    void removeTop();
    std::u16string takeTop();
    // Takes out the nearest record of the kind (from the top); the records above it stay in
    // their order. False when it was the top one; the outs are untouched when there is none.
    bool PopRecord(Kind kind, std::uint32_t& position, std::u16string& text);
    void emit(std::uint32_t position, const std::u16string& text);
    void fillTop();

    long onStart(const std::string& name, const plat::xml::SaxAttributes& attributes);
    long onEnd(const std::string& name);
    long onText(const char16_t* text, std::size_t length);
    // kOutOfBounds (and the offset kept) when the position lies beyond the limit.
    long refuse(std::int64_t position);

    bool ignored(const std::string& name) const;
    bool tagType(const std::string& type) const;

    std::vector<std::string> m_ignoredNames;
    std::vector<std::string> m_tagTypes;
    std::vector<Record> m_stack;
    ParagraphList& m_paragraphs;
    std::uint32_t m_limit;
    std::uint64_t m_fillLimit;
    // Fill characters added by offset elements in this parse.
    std::uint64_t m_padded = 0;
    // Characters handed out as paragraphs in this parse.
    std::uint64_t m_emitted = 0;
    static constexpr std::uint64_t kEmittedPerPosition = 4;
    static constexpr std::uint64_t kEmittedAllowance = 1u << 20;
    std::int64_t m_refused = 0;
    bool m_refusedForFileSize = false;
};
