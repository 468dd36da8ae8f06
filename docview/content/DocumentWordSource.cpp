/*
 * Adapts the content indexer to the word index's source interface: the registered factory makes a
 * source, Open gives it an indexer, and page and word requests are passed on to that indexer.
 */
#include "docview/content/DocumentWordSource.h"

#include <memory>

#include "docview/content/ViewerTechContentIndexer.h"
#include "search/indexers/ContentWordSource.h"

namespace {

class DocumentWordSource : public IContentWordSource {
public:
    // The first flag is not read; the second asks for new side files.
    bool Open(const std::string& path, bool /*firstFlag*/, bool secondFlag) override {
        // Each Open starts with a new indexer, so nothing read from an earlier document carries
        // over.
        m_indexer = std::make_unique<CViewerTechContentIndexer>();
        return m_indexer->Open(path, secondFlag);
    }
    std::uint16_t GetNumPages() const override { return m_indexer ? m_indexer->GetNumPages() : 0; }
    bool GetNextWord(ContentWord& word) override {
        // Before Open there is no indexer, which reads as a source without words.
        if (!m_indexer) return false;
        return m_indexer->GetNextWord(word.text, word.page, word.offset, word.line);
    }

private:
    std::unique_ptr<CViewerTechContentIndexer> m_indexer;
};

}  // namespace

void RegisterDocumentWordSource() {
    RegisterContentWordSource([] { return std::make_unique<DocumentWordSource>(); });
}
