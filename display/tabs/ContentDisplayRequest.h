#pragma once
#include <string>
#include <vector>

#include "bundle/model/ContentId.h"
#include "transcript/text/TranscriptPoint.h"
#include "transcript/text/TranscriptRange.h"

// One hit on an image page: its rectangle in page pixels and the 1-based page.
struct SImageHitRecord {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int page = 0;
    bool operator==(const SImageHitRecord&) const = default;
};

// How the word-index pane and the pages ask the window that shows a content item to show
// search hits. DisplayHit's arguments depend on the hit's document kind:
// - 1 and 11, a transcript: a = the CTranscriptPoint, b..e 0;
// - 2, 6 and 7, an image page: a top, b bottom, c left, d right (page pixels), e the page;
// - 3, 4 and 5, a document-view text: a the word's start offset, b its end, c and d 0, e the page.
// A window acts only on the kinds it understands and answers false for the others.
class IBaseContentDisplayRequest {
public:
    virtual ~IBaseContentDisplayRequest() = default;
    virtual const CContentId& GetContentId() = 0;
    // True when the hit was shown.
    virtual bool DisplayHit(int kind, int a, int b, int c, int d, int e) = 0;
    virtual void ClearHits() = 0;
    virtual bool SetHitRanges(const std::vector<CTranscriptRange>& ranges);
    virtual bool AddHitPoints(const std::vector<CTranscriptPoint>& points, const std::string& word);
    // Appends the start of every transcript hit.
    virtual bool GetHitPoints(std::vector<CTranscriptPoint>& points);
    virtual bool HiliteImageHits(const std::vector<SImageHitRecord>& hits, const std::string& word);
    // Character offsets in a document shown by the document view.
    virtual bool HiliteTextHits(const std::vector<int>& offsets, const std::string& word);
    // The full path of the item's file.
    virtual std::string GetContentFilePath() = 0;
    // The root of the item's word index: GetSearchFilesRoot of the current bundle's folder.
    virtual std::string GetSearchFilesFolder() = 0;
};

// Text around a hit in a document shown by the document view, by character offsets as the view
// counts them; empty texts for offsets outside the document.
class IWordIndexVTDocumentContentRequest {
public:
    virtual ~IWordIndexVTDocumentContentRequest() = default;
    virtual std::string GetTextRange(int from, int to) = 0;
    virtual std::string GetWordsBefore(int offset, int count) = 0;
    virtual std::string GetWordsAfter(int offset, int count) = 0;
    // The document's own spelling of the indexed word found at the offset.
    virtual std::string GetRealWord(int offset, const std::string& word) = 0;
    // The line n lines before (after) the line that holds the offset.
    virtual std::string GetLineBefore(int offset, int n) = 0;
    virtual std::string GetLineAfter(int offset, int n) = 0;
    virtual std::string GetLineStartToOffset(int offset) = 0;
    virtual std::string GetOffsetToLineEnd(int offset) = 0;
};
