#pragma once
#include <memory>
#include <string>

#include "search/indexers/ContentWordSource.h"
#include "search/indexers/FileIndexer.h"

// The indexer of a native document: reads the document's words through the registered content
// word source (the document-view content indexer). Without a registered source nothing opens.
class CViewerTechFileIndexer : public CFileIndexer {
public:
    // The first flag handed to the source's Open; the second is false until set.
    explicit CViewerTechFileIndexer(bool firstOpenFlag);
    ~CViewerTechFileIndexer() override;

    void SetSecondOpenFlag(bool flag) { m_bSecondOpenFlag = flag; }

    // Shows "Opening Content..." as the build's detail, closes what is open and opens the
    // document through a new content word source.
    bool OpenFile(const std::string& path) override;
    // The source's page count; 0 when nothing is open.
    unsigned GetItemCount() override;
    // The source's next word as one text piece, with its page, offset and line.
    bool GetNextTextPiece(const char*& text, std::uint16_t& page, std::uint32_t& offset,
                          std::uint8_t& lineByte) override;
    // Deletes the source. True.
    bool CloseFile() override;

private:
    bool m_bFirstOpenFlag;
    bool m_bSecondOpenFlag = false;
    std::unique_ptr<IContentWordSource> m_pSource;
    ContentWord m_word;
};
