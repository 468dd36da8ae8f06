#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class XMLDoc;

// A run of character positions, both ends inclusive.
struct SOffsetSpan {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    bool operator==(const SOffsetSpan& other) const { return start == other.start && end == other.end; }
};

// One page of a page-info file: its numbers and the runs of its first three areas (the first
// being the body), in file order.
struct SPageMLPage {
    std::int32_t ordinal = 0;
    std::int32_t name = 0;
    std::vector<SOffsetSpan> body;
    std::vector<SOffsetSpan> second;
    std::vector<SOffsetSpan> third;

    // Whether any run of the three areas holds the position.
    bool Contains(std::uint32_t position) const;
    // (first, last) of the body runs. A first of 0 counts as not set, and a first still 0 at
    // the end becomes 1: a page without body runs gives (1, 0).
    std::pair<std::uint32_t, std::uint32_t> GetBodyBounds() const;
};

// Every page of one or more page-info files, with every run of its first three areas as
// written. Holds a reference on the document-viewing layer for its life.
class CPageMLDoc {
public:
    CPageMLDoc();
    ~CPageMLDoc();
    CPageMLDoc(const CPageMLDoc&) = delete;
    CPageMLDoc& operator=(const CPageMLDoc&) = delete;

    // Reads the file's pages and adds them to those held. A file that is missing or does not
    // parse adds nothing (the reason is logged).
    void Load(const std::string& path);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    const std::vector<SPageMLPage>& GetPages() const { return m_pages; }
    // The first page holding the position; otherwise the one shared no-page record (-1, -1).
    const SPageMLPage& FindPageAtPosition(std::uint32_t position) const;
    // The first body position of the first page with that ordinal; 0xFFFFFFFF when none has it.
    std::uint32_t GetPageStart(int ordinal) const;
    const std::string& GetPath() const { return m_path; }

private:
    void Parse();

    std::vector<SPageMLPage> m_pages;
    std::unique_ptr<XMLDoc> m_doc;
    std::string m_path;
};
