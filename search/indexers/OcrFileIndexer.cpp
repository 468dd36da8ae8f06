#include "search/indexers/OcrFileIndexer.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "devkit/VXLogger.h"
#include "platform/text/Cp1252.h"
#include "platform/xml/Sax.h"

COcrFileIndexer::COcrFileIndexer() = default;

COcrFileIndexer::~COcrFileIndexer() {
    COcrFileIndexer::CloseFile();
}

std::uint16_t OcrCoordinate(const std::string& value) {
    std::size_t pos = value.find_first_not_of(" \t\r\n");
    if (pos == std::string::npos) return 0;
    if (value[pos] == '+') ++pos;
    long long number = 0;
    const auto result = std::from_chars(value.data() + pos, value.data() + value.size(), number);
    if (result.ec != std::errc()) return 0;
    return static_cast<std::uint16_t>(number);
}

namespace {

// One streaming read of an OCR file. A "Page" is any element below the document element named
// so, a page's words every "Word" element below it; pages may nest, and a word inside nested
// pages belongs to each. Counting only, it checks the file against the limits; reading, it
// hands over each page with its words in page order once the outermost page around it ends, so
// at most one outermost page's words are held.
class OcrWordHandler final : public plat::xml::SaxHandler {
public:
    static constexpr long kRefused = 1;
    static constexpr long kStopped = 2;

    using PageSink = std::function<bool(COcrFileIndexer::Page&&)>;

    OcrWordHandler(const OcrReadLimits& limits, PageSink sink) : m_limits(limits), m_sink(std::move(sink)) {}

    const std::string& reason() const { return m_reason; }
    std::size_t pageCount() const { return m_nPages; }
    std::size_t peakHeld() const { return m_nPeakHeld; }

    long startElement(const std::string& name, const plat::xml::SaxAttributes& attributes) override {
        const bool root = m_nDepth++ == 0;
        if (root) return 0;
        if (name == "Page") {
            m_openPages.push_back({m_nPages++, m_nWordSeq, m_nDepth});
            return 0;
        }
        if (name != "Word" || m_openPages.empty()) return 0;
        // Counted whether held or not: the limits bound the read's time as well as its memory.
        if (m_nWordSeq - m_openPages.front().firstWord >= m_limits.elementsPerPage)
            return refuse("more than " + std::to_string(m_limits.elementsPerPage) + " words on page " +
                          std::to_string(m_openPages.front().index + 1));
        m_nDelivered += m_openPages.size();
        if (m_nDelivered > m_limits.elementsInAll)
            return refuse("more than " + std::to_string(m_limits.elementsInAll) + " words in the file");
        ++m_nWordSeq;
        if (!m_sink) return 0;
        COcrFileIndexer::Word word;
        std::string value;
        if (attributes.find("X1", value)) word.x1 = OcrCoordinate(value);
        if (attributes.find("Y1", value)) word.y1 = OcrCoordinate(value);
        if (attributes.find("X2", value)) word.x2 = OcrCoordinate(value);
        if (attributes.find("Y2", value)) word.y2 = OcrCoordinate(value);
        m_openWords.push_back({m_words.size(), m_nDepth, {}});
        m_words.push_back(std::move(word));
        m_nPeakHeld = std::max(m_nPeakHeld, m_words.size());
        return 0;
    }

    long endElement(const std::string&) override {
        const std::size_t depth = m_nDepth--;
        if (!m_openWords.empty() && m_openWords.back().depth == depth) {
            m_words[m_openWords.back().slot].text = plat::text::utf16ToCp1252(m_openWords.back().units);
            m_openWords.pop_back();
            return 0;
        }
        // Pages and words close in nesting order; the depth tells which this is.
        if (!m_openPages.empty() && m_openPages.back().depth == depth) {
            OpenPage page = m_openPages.back();
            m_openPages.pop_back();
            page.endWord = m_nWordSeq;
            m_finished.push_back(page);
            if (m_openPages.empty()) return handOver();
        }
        return 0;
    }

    long characters(const char16_t* text, std::size_t length) override {
        // An outer word holds at least the text of the words inside it, so once a word is full
        // every word around it is too.
        for (auto it = m_openWords.rbegin(); it != m_openWords.rend(); ++it) {
            if (it->units.size() >= COcrFileIndexer::kMaxWordUnits) break;
            it->units.append(text, std::min(length, COcrFileIndexer::kMaxWordUnits - it->units.size()));
        }
        return 0;
    }

private:
    struct OpenPage {
        std::size_t index;
        std::size_t firstWord;
        std::size_t depth;
        std::size_t endWord = 0;
    };
    struct OpenWord {
        std::size_t slot;
        std::size_t depth;
        std::u16string units;
    };

    long refuse(const std::string& reason) {
        m_reason = reason;
        return kRefused;
    }

    // Hands over the pages of the outermost page that just ended, in page order.
    long handOver() {
        std::sort(m_finished.begin(), m_finished.end(),
                  [](const OpenPage& a, const OpenPage& b) { return a.index < b.index; });
        const std::size_t base = m_nWordSeq - m_words.size();
        for (const OpenPage& page : m_finished) {
            if (!m_sink || page.endWord == page.firstWord) continue;
            COcrFileIndexer::Page out;
            out.index = page.index;
            out.words.assign(m_words.begin() + static_cast<std::ptrdiff_t>(page.firstWord - base),
                             m_words.begin() + static_cast<std::ptrdiff_t>(page.endWord - base));
            if (!m_sink(std::move(out))) return kStopped;
        }
        m_finished.clear();
        m_words.clear();
        return 0;
    }

    const OcrReadLimits& m_limits;
    PageSink m_sink;
    std::size_t m_nDepth = 0;
    std::size_t m_nPages = 0;
    std::size_t m_nWordSeq = 0;
    std::size_t m_nDelivered = 0;
    std::size_t m_nPeakHeld = 0;
    std::vector<OpenPage> m_openPages;
    std::vector<OpenPage> m_finished;
    std::vector<COcrFileIndexer::Word> m_words;
    std::vector<OpenWord> m_openWords;
    std::string m_reason;
};

}  // namespace

bool COcrFileIndexer::OpenFile(const std::string& path) {
    CloseFile();
    m_nPeakHeld = 0;
    // The first read only counts: the page count comes before the words, and a file beyond
    // the limits is refused before any word is taken from it.
    OcrWordHandler counter(m_limits, nullptr);
    const plat::xml::ParseResult result = plat::xml::parseSaxFile(path, counter);
    if (result.code != plat::xml::kParsed) {
        const std::string reason = result.code == OcrWordHandler::kRefused ? counter.reason() : result.reason;
        VXLogPPError(("OCR file not indexed: " + path + " : " + reason).c_str());
        return false;
    }
    m_strPath = path;
    m_nPageCount = counter.pageCount();
    m_bOpen = true;
    return true;
}

unsigned COcrFileIndexer::GetItemCount() {
    return static_cast<std::uint16_t>(m_nPageCount);
}

void COcrFileIndexer::ReadWords() {
    OcrWordHandler reader(m_limits, [this](Page&& page) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_bHandedOver || m_bStop; });
        if (m_bStop) return false;
        m_handOver = std::move(page);
        m_bHandedOver = true;
        m_changed.notify_all();
        return true;
    });
    plat::xml::parseSaxFile(m_strPath, reader);
    const std::lock_guard lock(m_mutex);
    m_nPeakHeld = std::max(m_nPeakHeld, reader.peakHeld());
    m_bDone = true;
    m_changed.notify_all();
}

bool COcrFileIndexer::GetNextWord(const char*& text, std::uint16_t& page, std::uint16_t& x1,
                                  std::uint16_t& y1, std::uint16_t& x2, std::uint16_t& y2) {
    if (!m_bOpen) return false;
    if (!m_reader.joinable()) m_reader = std::thread([this] { ReadWords(); });
    while (m_nWordIndex >= m_current.words.size()) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_bHandedOver || m_bDone; });
        if (!m_bHandedOver) return false;
        m_current = std::move(m_handOver);
        m_handOver = Page();
        m_bHandedOver = false;
        m_nWordIndex = 0;
        m_changed.notify_all();
    }
    const Word& word = m_current.words[m_nWordIndex++];
    m_strWordText = word.text;
    text = m_strWordText.c_str();
    page = static_cast<std::uint16_t>(m_current.index + 1);
    x1 = word.x1;
    y1 = word.y1;
    x2 = word.x2;
    y2 = word.y2;
    return true;
}

bool COcrFileIndexer::CloseFile() {
    if (m_reader.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_bStop = true;
            m_changed.notify_all();
        }
        m_reader.join();
    }
    m_bStop = m_bDone = m_bHandedOver = false;
    m_handOver = Page();
    m_current = Page();
    m_nWordIndex = 0;
    m_nPageCount = 0;
    m_bOpen = false;
    m_strPath.clear();
    m_strWordText.clear();
    return true;
}
