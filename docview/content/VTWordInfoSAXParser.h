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

    explicit CVTWordInfoSAXParser(ParagraphList& paragraphs);

    long startElement(const std::string& name, const plat::xml::SaxAttributes& attributes) override;
    long endElement(const std::string& name) override;
    long characters(const char16_t* text, std::size_t length) override;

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

    bool ignored(const std::string& name) const;
    bool tagType(const std::string& type) const;

    std::vector<std::string> m_ignoredNames;
    std::vector<std::string> m_tagTypes;
    std::vector<Record> m_stack;
    ParagraphList& m_paragraphs;
};
