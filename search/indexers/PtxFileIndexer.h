#pragma once
#include <memory>
#include <string>

#include "search/indexers/FileIndexer.h"

class CNumberedLine;
class CTranscriptPage;
class CTXFile;
class CTXSessionMgr;

// A file indexer that reads a transcript, opened through a session manager of its own.
class CPtxFileIndexer : public CFileIndexer {
public:
    CPtxFileIndexer();
    // Closes the transcript first.
    ~CPtxFileIndexer() override;

    // Closes what is open, then opens a session on the transcript (no password); false when it
    // cannot be opened as a transcript.
    bool OpenFile(const std::string& path) override;
    // The transcript's page count.
    unsigned GetItemCount() override;
    // Hands back the current page, closes the session and forgets the position. True.
    bool CloseFile() override;

protected:
    int m_nLineCounter = 0;
    int m_nPageIndex = 0;
    int m_nPageCount = 0;
    CTXFile* m_pTXFile = nullptr;
    std::unique_ptr<CTXSessionMgr> m_pSessionMgr;
    CNumberedLine* m_pLine = nullptr;
    CTranscriptPage* m_pPage = nullptr;
};
