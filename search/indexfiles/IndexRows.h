#pragma once
#include <bit>
#include <cstdint>

// The rows of the word-index files: little-endian, packed, no header. Tables read them in
// place from a memory view, so members are read by value only; a reference or pointer to a
// member would be unaligned.
static_assert(std::endian::native == std::endian::little,
              "index files are read in place as little-endian rows");

#pragma pack(push, 1)

// One entry of a sorted word order: the index of a word row.
struct SLookSortWordIndexRow {
    std::uint32_t index;
};

// "page.idx": page << 16 | line << 8 (character position 0).
struct SPageIndexRow {
    std::uint32_t point;
};

// "lookdoc.idx", row i = document id i.
struct SLookDocIdRow {
    std::uint32_t localDocId;
    std::uint16_t docKind;  // NDocumentsTbl::EDocType
};

// "looktext.idx": a word and the offset of its text in "text.idx".
struct SLookTextRow {
    std::uint32_t wordId;
    std::uint32_t textOffset;
};

// A run of rows of another file: first and last row (inclusive); last = first - 1 when empty.
struct SLookRowRange {
    std::uint32_t first;
    std::uint32_t last;
};
// "lookword.idx", row w = word id w: the run of the word's references in its ".wix" file.
struct SLookWordRow : SLookRowRange {};
// "lookpage.idx" and "vtlkpage.idx", row d = document id d: the document's rows of "page.idx"
// or "vtpage.idx".
struct SLookPageRow : SLookRowRange {};
// "lookpara.idx", row d = document id d: the document's rows of "para.idx".
struct SLookSpeechRow : SLookRowRange {};

// "vtpage.idx": one line start of a document-view document.
struct SVTPageIndexRow {
    std::uint32_t textOffset;  // of the line's first token in the document's text
    std::uint32_t pageLine;    // page << 16 | line index within the page
};

// "para.idx": one paragraph.
struct SSpeechIndexRow {
    std::uint32_t start;
    std::uint32_t end;
    std::uint16_t kind;
};

// ".wix": one reference of a word.
struct SWordIndexRow {
    std::uint32_t docId;
    std::uint32_t point;
    std::uint32_t secondPoint;  // kinds 3-5 carry their reserved code in the high half
    std::uint16_t page;
};

// ".wir": a reference collected during a build, with its word.
struct SWordIndexRawRow {
    std::uint32_t wordId;
    SWordIndexRow ref;
};

// Legacy ".idx" of a wheel folder: a word-wheel row without its rank.
struct SWordWheelRow {
    std::uint32_t wordId;
    std::uint32_t localDocId;
    std::uint32_t point;
    std::uint32_t secondPoint;
    std::uint16_t page;
};

// ".idz": one word-wheel row of a document.
struct SWordWheelRowEx {
    std::uint32_t wordId;
    std::uint32_t localDocId;
    std::uint32_t point;
    std::uint32_t secondPoint;  // kinds 3-5: the bare reserved code
    std::uint32_t rank;         // position in the document's reading order, from 0
    std::uint16_t page;
};

// One row of a search's result set.
struct SResultSetRow {
    std::uint32_t wordId;
    std::uint32_t localDocId;
    std::uint16_t docKind;
    std::uint16_t page;
    std::uint32_t point;
    std::uint32_t secondPoint;
    std::uint32_t contextStart;
    std::uint32_t contextEnd;
    std::uint32_t reserved;
};

#pragma pack(pop)

static_assert(sizeof(SLookSortWordIndexRow) == 4 && sizeof(SPageIndexRow) == 4);
static_assert(sizeof(SLookDocIdRow) == 6);
static_assert(sizeof(SLookTextRow) == 8 && sizeof(SLookWordRow) == 8 && sizeof(SLookPageRow) == 8 &&
              sizeof(SLookSpeechRow) == 8 && sizeof(SVTPageIndexRow) == 8);
static_assert(sizeof(SSpeechIndexRow) == 10);
static_assert(sizeof(SWordIndexRow) == 14);
static_assert(sizeof(SWordWheelRow) == 18 && sizeof(SWordIndexRawRow) == 18);
static_assert(sizeof(SWordWheelRowEx) == 22);
static_assert(sizeof(SResultSetRow) == 32);
