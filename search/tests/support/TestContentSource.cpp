/*
 * Stands in for the content word source during a test, delivering a prepared document whatever the
 * opened file holds. The registered factory, the sources it makes and the scoped object share one
 * State, through which the words reach the sources and the record of opens gets back to the test.
 */
#include "search/tests/support/TestContentSource.h"

#include <cstring>
#include <filesystem>

namespace searchtest {

struct ScopedContentSource::State {
    NativeDocument document;
    Opens opens;
};

namespace {

bool isSeparator(char c) {
    // strchr also finds the terminating NUL of the separator string, so a NUL character has to be
    // excluded by itself.
    return std::strchr(" \t;:.,\r\n", c) != nullptr && c != '\0';
}

class TestSource : public IContentWordSource {
public:
    explicit TestSource(std::shared_ptr<ScopedContentSource::State> state) : m_state(std::move(state)) {}

    // Rewinds to the first word and records the call before looking at the path, so a failed open
    // is counted as well.
    bool Open(const std::string& path, bool firstFlag, bool secondFlag) override {
        m_open = false;
        m_next = 0;
        auto& opens = m_state->opens;
        ++opens.count;
        opens.firstFlag = firstFlag;
        opens.secondFlag = secondFlag;
        opens.path = path;
        // With an error code, a path that cannot be examined gives false instead of an exception.
        std::error_code error;
        m_open = std::filesystem::is_regular_file(path, error);
        return m_open;
    }
    std::uint16_t GetNumPages() const override { return m_open ? m_state->document.pageCount : 0; }
    bool GetNextWord(ContentWord& word) override {
        if (!m_open || m_next >= m_state->document.words.size()) return false;
        word = m_state->document.words[m_next++];
        return true;
    }

private:
    std::shared_ptr<ScopedContentSource::State> m_state;
    bool m_open = false;
    std::size_t m_next = 0;
};

}  // namespace

NativeDocument nativeDocumentFromPages(const std::vector<std::string>& pages) {
    NativeDocument document;
    document.pageCount = static_cast<std::uint16_t>(pages.size());
    std::uint32_t pageOffset = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::string& text = pages[p];
        std::uint8_t line = 0;
        std::size_t start = std::string::npos;
        // Runs one step past the text with an imagined LF, so a word that ends the page is still
        // cut off and stored.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            const char c = i < text.size() ? text[i] : '\n';
            if (!isSeparator(c)) {
                if (start == std::string::npos) start = i;
                continue;
            }
            if (start != std::string::npos) {
                document.words.push_back({text.substr(start, i - start), static_cast<std::uint16_t>(p + 1),
                                          pageOffset + static_cast<std::uint32_t>(start), line});
                start = std::string::npos;
            }
            // Counted after the word is stored, so a word ended by the LF keeps its own line.
            if (c == '\n') ++line;
        }
        pageOffset += static_cast<std::uint32_t>(text.size());
    }
    return document;
}

ScopedContentSource::ScopedContentSource(NativeDocument document) : m_state(std::make_shared<State>()) {
    m_state->document = std::move(document);
    // Captures the shared state, not this object, so a source that outlives the scope still has
    // its document.
    RegisterContentWordSource([state = m_state] { return std::make_unique<TestSource>(state); });
}

ScopedContentSource::~ScopedContentSource() {
    // Registers an empty factory; a source registered earlier is not put back, so these scopes
    // should not be nested.
    RegisterContentWordSource({});
}

const ScopedContentSource::Opens& ScopedContentSource::GetOpens() const {
    return m_state->opens;
}

}  // namespace searchtest
