#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/indexers/ContentWordSource.h"

namespace searchtest {

// A native document as the content word source delivers it.
struct NativeDocument {
    std::uint16_t pageCount = 0;
    std::vector<ContentWord> words;
};

// The words of page texts (numbered from 1), cut as the document-view content indexer cuts
// them: lines at LF, tokens between blanks, tabs, ";", ":", ".", ",", CR and LF. The document
// text is the page texts one after another; a word's offset is where it starts in it, its line
// the line's index within its page.
NativeDocument nativeDocumentFromPages(const std::vector<std::string>& pages);

// While it lives, the process's content word source: it opens any existing file and then
// delivers the document's words. It counts the opens and keeps the flags of the last one.
class ScopedContentSource {
public:
    explicit ScopedContentSource(NativeDocument document);
    ~ScopedContentSource();
    ScopedContentSource(const ScopedContentSource&) = delete;
    ScopedContentSource& operator=(const ScopedContentSource&) = delete;

    struct Opens {
        int count = 0;
        bool firstFlag = false;
        bool secondFlag = false;
        std::string path;
    };
    const Opens& GetOpens() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace searchtest
