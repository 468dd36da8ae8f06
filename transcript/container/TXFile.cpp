/*
 * Presents an indexed container as transcript pages, decoding them on demand and keeping them in a
 * hashed cache of singly linked chains. Open must succeed first, since it sets the page count and
 * sizes the cache. GetPage then looks in the cache, or reads, decodes and, if the page stores no
 * line flags, classifies it, looking back to earlier pages when it opens with a continuation. The
 * text and line queries hold a page just for the call. ScanPages gathers whole-transcript
 * measurements once per Open, and the access count decides when the file handles are closed.
 */
#include "transcript/container/TXFile.h"

#include <algorithm>
#include <thread>

#include "platform/fs/File.h"

// At least one chain is kept because the chain is chosen by a modulo with the cache size. The
// chains themselves are made in Open; until then the cache is empty and GetPage returns null.
CTXFile::CTXFile(int cacheChains)
    : m_accessHandle(std::make_unique<plat::fs::File>()), m_nChains(std::max(cacheChains, 1)) {}

CTXFile::~CTXFile() {
    Close();
    m_cache.clear();
}

int CTXFile::ReadAuxData(CThemeManager& themes, CTXAuxData& aux, std::uint16_t& mark,
                         const SAuxReadOptions& options, std::uint32_t* version) {
    return CAuxDataReader(*this, themes).ReadAuxData(aux, mark, options, version);
}

int CTXFile::ReadHeader(CThemeManager& themes, CTXAuxData& aux) {
    return CAuxDataReader(*this, themes).ReadHeader(aux);
}

long CTXFile::ReadAuxDataThroughPtxVersion11(CThemeManager& themes, CTXAuxData& aux, std::uint16_t& mark,
                                             std::uint32_t& version) {
    return CAuxDataReader(*this, themes).ReadAuxDataThroughPtxVersion11(aux, mark, version);
}

bool CTXFile::Open(const char* path, const char* password) {
    std::uint32_t count = 0;
    if (!CIndexLumpFile::Open(path, count, password)) return false;
    // Page indexes are 16-bit and 0xFFFF means "no page".
    if (count > 0xFFFF) {
        // The container is already open here, so a refused file has to be closed again. A count of
        // 65535 still passes: its last index is 0xFFFE, which leaves 0xFFFF free.
        Close();
        return false;
    }
    m_nPageCount = static_cast<std::uint16_t>(count);
    // No state is known yet for any page; StateBeforePage fills the entries as it walks.
    m_stateBefore.assign(count, -1);
    m_bScanned = false;
    m_pageRows.clear();
    m_nMaxLabelLength = 0;
    m_longestLabel.clear();
    m_nMaxLineLength = 0;
    if (m_cache.empty()) m_cache.resize(static_cast<std::size_t>(m_nChains));
    return true;
}

// Leaves the use count alone, so the result is for immediate use; a caller that keeps a page goes
// through GetPage. The index is compared because pages share chains: with 256 chains, pages 3 and
// 259 are both in chain 3.
CTranscriptPage* CTXFile::FindCached(unsigned pageIndex) const {
    if (m_cache.empty()) return nullptr;
    for (CTranscriptPage* page = m_cache[pageIndex % m_cache.size()].get(); page;
         page = page->m_nextInChain.get())
        if (page->m_nPageIndex == pageIndex) return page;
    return nullptr;
}

std::unique_ptr<CTranscriptPage> CTXFile::ReadPage(unsigned pageIndex, bool& hasLineFlags) {
    std::optional<std::vector<std::uint8_t>> item;
    std::uint32_t id = 0;
    if (!ReadItem(pageIndex, item, id) || !item) return nullptr;
    return CTranscriptPage::FromItem(item->data(), item->size(), static_cast<std::uint16_t>(pageIndex), id,
                                     hasLineFlags);
}

std::unique_ptr<CTranscriptPage> CTXFile::LoadPage(unsigned pageIndex) {
    if (pageIndex >= m_nPageCount) return nullptr;
    bool hasLineFlags = false;
    std::unique_ptr<CTranscriptPage> page = ReadPage(pageIndex, hasLineFlags);
    // Flags stored with the page are kept as they are; classification only fills in for pages
    // without them.
    if (page && !hasLineFlags) ClassifyOnLoad(*page);
    return page;
}

// The flags state at the end of the nearest earlier page on which classification finds
// anything: a page that opens with a continuation carries on from there. The state before
// each page walked over is remembered, so that a long run of pages without any result is
// walked only once.
int CTXFile::StateBeforePage(unsigned pageIndex) {
    std::vector<unsigned> walked;
    int state = 0;
    // The entry for page i describes the end of page i - 1, so that is the page examined. Asked
    // for page 5, when pages 4 and 3 give nothing and page 2 ends in 0x1003, the walk finds 0x0003
    // and records it for pages 5, 4 and 3. Reaching page 0 without a result leaves the state 0.
    for (unsigned i = pageIndex; i > 0; --i) {
        if (m_stateBefore[i] >= 0) {
            state = m_stateBefore[i];
            break;
        }
        walked.push_back(i);
        std::unique_ptr<CTranscriptPage> loaded;
        CTranscriptPage* page = FindCached(i - 1);
        if (!page) {
            bool hasLineFlags = false;
            loaded = ReadPage(i - 1, hasLineFlags);
            page = loaded.get();
        }
        // An unreadable page is passed over like one without a result, and the search goes on
        // before it.
        if (!page) continue;
        const CTranscriptPage::ClassifyResult result = page->ClassifyLines(0, false);
        if (result.anyNonZero) {
            // Only the kind of speech crosses a page boundary; the start bits and the carried bit
            // are cut off.
            state = result.last & 0x00FF;
            break;
        }
    }
    // The state is at most 0x00FF, so it fits the 16-bit entry and cannot be mistaken for -1, the
    // mark for unknown.
    for (unsigned i : walked) m_stateBefore[i] = static_cast<std::int16_t>(state);
    return state;
}

// Classifies in two passes. The first starts from state 0, and a first line that comes out as 0 is
// a continuation with nothing to continue; just then are earlier pages consulted. A page that
// opens with its own question, answer or speaker label avoids that walk, which may have to read
// other pages. The second pass uses the state found.
void CTXFile::ClassifyOnLoad(CTranscriptPage& page) {
    const CTranscriptPage::ClassifyResult probe = page.ClassifyLines(0, false);
    const int state = probe.hasLines && probe.first == 0 ? StateBeforePage(page.m_nPageIndex) : 0;
    page.ClassifyLines(state, true);
}

// The cache keeps ownership and the caller gets a plain pointer, which stays good while the use
// count is above zero, because FlushPageCache spares such pages. Each successful call therefore
// needs one ReleasePage; a null result needs none.
CTranscriptPage* CTXFile::GetPage(unsigned pageIndex) {
    if (m_cache.empty()) return nullptr;
    if (CTranscriptPage* cached = FindCached(pageIndex)) {
        ++cached->m_nUseCount;
        return cached;
    }
    std::unique_ptr<CTranscriptPage> page = LoadPage(pageIndex);
    if (!page) return nullptr;
    page->m_nUseCount = 1;
    // The new page becomes the chain's head and the former head its successor. The old head must
    // be moved into the page before the page is moved into the head.
    std::unique_ptr<CTranscriptPage>& head = m_cache[pageIndex % m_cache.size()];
    page->m_nextInChain = std::move(head);
    head = std::move(page);
    return head.get();
}

// A page that nobody holds any more stays cached for the next GetPage until a flush. Null is
// accepted, and a surplus release does not take the count below zero.
void CTXFile::ReleasePage(CTranscriptPage* page) {
    if (page && page->m_nUseCount > 0) --page->m_nUseCount;
}

// A page still held by a caller must survive a flush, or the caller's pointer would dangle.
void CTXFile::FlushPageCache() {
    for (std::unique_ptr<CTranscriptPage>& head : m_cache) {
        // The chain is detached whole and rebuilt from the pages still held, in their old order;
        // the others are deleted as the local pointer goes out of scope.
        std::unique_ptr<CTranscriptPage> chain = std::move(head);
        std::unique_ptr<CTranscriptPage>* tail = &head;
        while (chain) {
            std::unique_ptr<CTranscriptPage> page = std::move(chain);
            // The successor is taken out before the page can be deleted, since a page owns the
            // rest of its chain and would take it along.
            chain = std::move(page->m_nextInChain);
            if (page->m_nUseCount > 0) {
                *tail = std::move(page);
                tail = &(*tail)->m_nextInChain;
            }
        }
    }
}

// The old page is released even when the move fails. `current` is then null, so the caller has
// nothing left to release, and `firstLine` keeps its former value.
bool CTXFile::MoveToPage(CTranscriptPage*& current, unsigned pageIndex, CNumberedLine*& firstLine) {
    ReleasePage(current);
    current = nullptr;
    if (pageIndex >= m_nPageCount) return false;
    CTranscriptPage* page = GetPage(pageIndex);
    if (!page) return false;
    current = page;
    firstLine = page->GetFirstLine();
    return true;
}

std::uint32_t CTXFile::GetPageNumber(unsigned pageIndex) const {
    return pageIndex < m_nPageCount ? GetItemId(pageIndex) : 0;
}

bool CTXFile::GetUnnumberedPageCounts(std::uint16_t& leading, std::uint16_t& trailing) {
    // 0xFFFF means not counted yet. The count loads pages from both ends, so the result is kept
    // for later calls.
    if (m_nLeadingUnnumbered == 0xFFFF) {
        auto unnumbered = [this](unsigned index) {
            CTranscriptPage* page = GetPage(index);
            // An unreadable page counts as numbered and so ends the run.
            if (!page) return false;
            const bool hidden = (page->GetPageFlags() & TXPAGE_NO_PAGE_NUMBER) != 0;
            ReleasePage(page);
            return hidden;
        };
        std::uint16_t lead = 0;
        while (lead < m_nPageCount && unnumbered(lead)) ++lead;
        std::uint16_t trail = 0;
        // The lowest index tested is 1, so page 0 can count as leading but not as trailing. If all
        // of three pages hide their number, the result is 3 leading and 2 trailing.
        for (unsigned i = m_nPageCount; i-- > 1 && unnumbered(i);) ++trail;
        m_nLeadingUnnumbered = lead;
        m_nTrailingUnnumbered = trail;
    }
    leading = m_nLeadingUnnumbered;
    trailing = m_nTrailingUnnumbered;
    return true;
}

std::uint16_t CTXFile::FindPageIndex(std::uint32_t pageNumber, bool allPages) {
    std::uint16_t leading = 0;
    std::uint16_t trailing = 0;
    unsigned from = 0;
    unsigned to = m_nPageCount;
    if (!allPages) {
        GetUnnumberedPageCounts(leading, trailing);
        // The two runs overlap when all pages are unnumbered: with 3 leading and 2 trailing of 3
        // pages, 1 is less than 3 and there is nothing to search.
        if (m_nPageCount - trailing < leading) return 0xFFFF;
        from = leading;
        to = static_cast<unsigned>(m_nPageCount - trailing);
    }
    for (unsigned i = from; i <= to; ++i)
        if (GetPageNumber(i) >= pageNumber) return static_cast<std::uint16_t>(i);
    return 0xFFFF;
}

bool CTXFile::GetLineText(unsigned pageIndex, int lineNumber, std::string& dest, std::size_t size,
                          int charOffset, int& startOffset) {
    dest.clear();
    CTranscriptPage* page = GetPage(pageIndex);
    if (!page) return false;
    const CNumberedLine* line = page->GetFirstLine();
    while (line && line->GetLineNumber() != lineNumber) line = line->GetNext();
    bool found = false;
    if (line) {
        const std::string& text = line->GetText();
        const std::size_t offset = std::min(static_cast<std::size_t>(std::max(charOffset, 0)), text.size());
        // Searching from the character before the offset makes a line feed belong to the line it
        // ends. In "one\ntwo", offset 3 gives "one" starting at 0 and offset 5 gives "two"
        // starting at 4. Offset 0 is handled apart because subtracting 1 would wrap around.
        const std::size_t lf = offset == 0 ? std::string::npos : text.rfind('\n', offset - 1);
        const std::size_t start = lf == std::string::npos ? 0 : lf + 1;
        const std::size_t end = std::min(text.find('\n', start), text.size());
        // Like a C buffer, `size` counts a terminator, so one character fewer is copied; size 0
        // gives an empty text instead of wrapping.
        dest.assign(text, start, std::min(end - start, size == 0 ? 0 : size - 1));
        startOffset = static_cast<int>(start);
        found = true;
    }
    ReleasePage(page);
    return found;
}

int CTXFile::CountPhysicalLines(unsigned pageIndex, int lineOrdinal, int charCount) {
    if (lineOrdinal <= 0) return 0;
    CTranscriptPage* page = GetPage(pageIndex);
    if (!page) return 0;
    int count = 0;
    int ordinal = 1;
    for (const CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext(), ++ordinal) {
        const std::string& text = line->GetText();
        if (ordinal < lineOrdinal) {
            // A numbered line fills one row more than it has line feeds. With the texts "a\nb" and
            // "c\nd", ordinal 2 and charCount 2 give 2 rows for the first line plus 1 feed, so 3.
            // An ordinal past the last line gives the rows of the whole page.
            count += 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        } else {
            const std::size_t limit = std::min(static_cast<std::size_t>(std::max(charCount, 0)), text.size());
            count += static_cast<int>(
                std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(limit), '\n'));
            break;
        }
    }
    ReleasePage(page);
    return count;
}

bool CTXFile::GetPhysicalLineIndex(unsigned pageIndex, int lineNumber, int charCount, int& index) {
    CTranscriptPage* page = GetPage(pageIndex);
    if (!page) return false;
    page->CountPhysicalLinesBefore(lineNumber, charCount, index, nullptr);
    ReleasePage(page);
    return true;
}

int CTXFile::GetMaxLabelLength() {
    ScanPages();
    return m_nMaxLabelLength;
}

int CTXFile::GetMaxLineLength() {
    ScanPages();
    return m_nMaxLineLength;
}

void CTXFile::ScanPages() {
    if (m_bScanned) return;
    m_bScanned = true;
    m_pageRows.assign(m_nPageCount, PageRows{});
    struct PageStats {
        bool readable = false;
        int rows = 0;
        int labelled = 0;
        int longestLine = 0;
        std::string longestLabel;
    };
    // One slot per page: each thread writes just the slots of its own pages, so no lock is needed.
    std::vector<PageStats> stats(m_nPageCount);
    const auto measure = [](const CTranscriptPage& page, PageStats& out) {
        out.readable = true;
        out.rows = page.GetPhysicalLineCount();
        out.labelled = page.GetLabelledLineCount();
        out.longestLine = page.GetMaxLineLength();
        out.longestLabel = page.GetLongestLabel();
    };
    // A cached page is measured as it is. The stored bytes of the others are read here, with
    // one read when they lie together (the file is not shared between threads), then decoded and
    // measured on several threads, each with its own decoder. The rows, lengths and labels do not depend on
    // the line flags, so these pages are not classified and not cached.
    std::vector<std::uint32_t> uncached;
    for (unsigned i = 0; i < m_nPageCount; ++i) {
        if (const CTranscriptPage* cached = FindCached(i))
            measure(*cached, stats[i]);
        else
            uncached.push_back(i);
    }
    std::vector<std::vector<std::uint8_t>> extents;
    ReadItemExtents(uncached, extents);
    std::vector<std::size_t> pending;  // into uncached and extents
    for (std::size_t k = 0; k < uncached.size(); ++k) {
        if (!extents[k].empty()) {
            pending.push_back(k);
            continue;
        }
        // Empty, large or damaged items go the usual way.
        bool hasLineFlags = false;
        // This read uses the file, so it runs here, before any helper thread starts.
        if (const std::unique_ptr<CTranscriptPage> page = ReadPage(uncached[k], hasLineFlags))
            measure(*page, stats[uncached[k]]);
    }
    const auto decode = [&](std::size_t first, std::size_t step) {
        const auto decoder = std::make_unique<CDecompressionEngine>();
        std::vector<std::uint8_t> data;
        // The threads take turns through the list: of four, thread 1 decodes entries 1, 5, 9 and
        // so on.
        for (std::size_t n = first; n < pending.size(); n += step) {
            const std::size_t k = pending[n];
            const std::uint32_t i = uncached[k];
            if (!DecodeItemExtent(*decoder, extents[k], data)) continue;
            bool hasLineFlags = false;
            const std::unique_ptr<CTranscriptPage> page = CTranscriptPage::FromItem(
                data.data(), data.size(), static_cast<std::uint16_t>(i), GetItemId(i), hasLineFlags);
            if (page) measure(*page, stats[i]);
        }
    };
    // A thread for every 64 pages, at most as many as the processor runs at once (and 8).
    const std::size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads =
        std::clamp<std::size_t>(pending.size() / 64, 1, std::min<std::size_t>(hardware, 8));
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(decode, t, threads);
    decode(0, threads);
    // The helpers use this function's locals by reference, so they must end before the results are
    // read and before the function returns.
    for (std::thread& helper : helpers) helper.join();

    // In page order, so that of two labels of the same length the earlier page's is kept.
    for (unsigned i = 0; i < m_nPageCount; ++i) {
        const PageStats& page = stats[i];
        if (!page.readable) continue;
        // Unreadable pages keep the -1 rows set at the start, by which GetPageRows recognises
        // them.
        m_pageRows[i] = PageRows{page.rows, page.labelled};
        m_nMaxLineLength = std::max(m_nMaxLineLength, page.longestLine);
        if (static_cast<int>(page.longestLabel.size()) > m_nMaxLabelLength) {
            m_nMaxLabelLength = static_cast<int>(page.longestLabel.size());
            m_longestLabel = page.longestLabel;
        }
    }
}

bool CTXFile::GetPageRows(unsigned pageIndex, int& rows, int& labelledLines) {
    ScanPages();
    rows = 0;
    labelledLines = 0;
    if (pageIndex >= m_pageRows.size() || m_pageRows[pageIndex].rows < 0) return false;
    rows = m_pageRows[pageIndex].rows;
    labelledLines = m_pageRows[pageIndex].labelled;
    return true;
}

// The first user opens a second handle on the file; later ones just raise the count. A failed open
// leaves the count as it was, so EndAccess must be called only after a success.
bool CTXFile::BeginAccess() {
    if (m_nAccessCount == 0 &&
        m_accessHandle->open(GetFileName(), plat::fs::Access::Read, plat::fs::Share::Read,
                             plat::fs::Disposition::OpenExisting) != 0)
        return false;
    ++m_nAccessCount;
    return true;
}

void CTXFile::EndAccess() {
    if (m_nAccessCount == 0) return;
    // The last user closes the access handle and then the container's own handle.
    if (--m_nAccessCount == 0) {
        m_accessHandle->close();
        CloseIfUnused();
    }
}

void CTXFile::CloseIfUnused() {
    if (m_nAccessCount == 0) CloseHandle();
}
