#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "search/DocumentsTbl.h"
#include "search/ESCResult.h"
#include "search/indexfiles/IndexRows.h"
#include "search/mapfile/LookupTable.h"

class CFileIndexer;
class IModalProgressBar;

// The word index and search of one content item, as the rest of the program holds it: a shared
// pointer to this interface. CSearchClient implements it.
class CSearchVX {
public:
    virtual ~CSearchVX() = default;

    // Runs a query into the caller's empty result set: 0 (also when nothing was found), 5 not
    // open, 23 or 24 for a query that does not parse, 30 without a result set or its file, 4
    // when the progress sink (which may be null) cancelled it. The rows stay readable until the
    // caller closes the table, which deletes their file.
    virtual ESCResult Search(const std::string& query, TLookupTable<SResultSetRow>* resultSet,
                             const unsigned long* docIds, unsigned long docCount, IModalProgressBar* progress,
                             unsigned long flags) = 0;
    // The word wheel of one document (its rows and its word list); both pointers must be empty.
    // 0, 1 for a pointer already set, 5 not open, 30 a table that cannot be had.
    virtual ESCResult GetWordWheel(NDocumentsTbl::EDocType type, std::uint32_t docKey,
                                   std::shared_ptr<TLookupTable<SWordWheelRowEx>>& wheel,
                                   std::shared_ptr<TLookupTable<char>>& names, bool copyToHeap) = 0;
    // The context range of a result row whose document field still holds the build's document
    // id; start and end keep what was set when a step fails.
    virtual ESCResult GetHitContext(const SResultSetRow& row, std::uint32_t& start, std::uint32_t& end) = 0;

    // Sets the most rows a search writes.
    virtual void SetMaxResultRows(std::uint32_t maxRows) = 0;
    // A copy of the root folder, also returned.
    virtual std::string GetRootFolder(std::string& out) = 0;
    // Tells the catalogue the type of the item's one document.
    virtual void SetDocType(NDocumentsTbl::EDocType type) = 0;
    // Registers the transcript indexer; an empty pointer changes nothing.
    virtual void SetFileIndexer(const std::shared_ptr<CFileIndexer>& indexer) = 0;
    virtual void ResetFileIndexer() = 0;
    // The registered indexer for type 1, an empty pointer for any other type.
    virtual std::shared_ptr<CFileIndexer>& GetFileIndexer(std::shared_ptr<CFileIndexer>& out,
                                                          NDocumentsTbl::EDocType type) = 0;

    // The word order of "looktext.idx": case-insensitive for transcripts.
    virtual void SetCaseInsensitiveOrder(bool /*caseInsensitive*/) {}
    virtual void SetSearchOption(int /*option*/) {}
};

// Finds the number of the ".wix" file that holds a word id.
class IVTImgCacheFileIdFinder {
public:
    virtual ~IVTImgCacheFileIdFinder() = default;
    virtual std::uint32_t GetFileId(std::uint32_t wordId) = 0;
};

// The open index files that a search reads.
class IWordIndexFiles {
public:
    virtual ~IWordIndexFiles() = default;
    // Row `index` of the open "lookword.idx"; null when there is none.
    virtual const SLookWordRow* GetLookWordRow(std::uint32_t index) = 0;
    // The ".wix" table holding the word's references (from the client's cache), or an empty
    // pointer; stored in `out` and returned.
    virtual std::shared_ptr<TLookupTable<SWordIndexRow>>& GetWordIndexFile(
        std::shared_ptr<TLookupTable<SWordIndexRow>>& out, std::uint32_t wordId) = 0;
    // Row `index` of the open "lookdoc.idx"; null when there is none.
    virtual const SLookDocIdRow* GetLookDocRow(std::uint32_t index) = 0;
};
