#pragma once
#include <cstdint>

#include "search/ESCResult.h"
#include "search/indexfiles/IndexRows.h"

// Views over one document's stretch of the page, speech and document-view line tables.
// Ordinals count from the document's first row; results are ESCResult values.

class IDocPageIndex {
public:
    // The last ordinal (last row - first row).
    virtual std::uint32_t GetLastIndex() = 0;
    // The line a point lies on; its character position is ignored.
    virtual ESCResult Find(std::uint32_t point, std::uint32_t& ordinal) = 0;
    virtual ESCResult GetRow(std::uint32_t ordinal, std::uint32_t& point) = 0;
    virtual ~IDocPageIndex() = default;
};

class IDocSpeechIndex {
public:
    // The paragraph whose start and end enclose the point.
    virtual ESCResult Find(std::uint32_t point, std::uint32_t& ordinal) = 0;
    virtual ESCResult GetRow(std::uint32_t ordinal, SSpeechIndexRow& row) = 0;
    virtual std::uint32_t GetLastIndex() = 0;
    virtual ~IDocSpeechIndex() = default;
};

class IDocVTPageIndex {
public:
    // The row whose page and line value (page << 16 | line) equals the location.
    virtual ESCResult Find(std::uint32_t location, std::uint32_t& ordinal) = 0;
    virtual ESCResult GetRow(std::uint32_t ordinal, SVTPageIndexRow& row) = 0;
    virtual std::uint32_t GetLastIndex() = 0;
    virtual ~IDocVTPageIndex() = default;
};
