#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "ocr/OCRData.h"
#include "ocr/OCRLine.h"

using OcrRegionList = std::list<std::shared_ptr<COCRLineRegion>>;

// Arranges the words and marks of OCR pages into lines and regions, finds what a rectangle
// covers and returns its text. Building a page moves the document's cursors.
class COCRLineBuilder {
public:
    // cacheLimit: the most pages whose lines are kept (at least 1).
    COCRLineBuilder(std::shared_ptr<COCRData> document, int cacheLimit);
    virtual ~COCRLineBuilder() = default;

    // The regions of the page at this position, from the cache or built now.
    std::shared_ptr<OcrRegionList> GetPageLines(std::uint16_t pageIndex);
    // The lines a selection meets; may exchange the selection's corners. Empty when it meets
    // no region. The flag has no effect.
    std::shared_ptr<CRangeContainer<COCRLine>> GetSelectionLines(int pageIndex, OcrRect& selection,
                                                                 bool unused = false);
    // "[Image]" followed by the covered words and marks.
    std::string GetSelectionText(int pageIndex, OcrRect selection);
    // The whole document's text as RTF, a line per page; false without pages or when the file
    // cannot be created.
    bool CreateRtfFile(const std::string& path);
    // The same file, the document read (again) page by page while it is written: only one
    // page's elements and lines are held at a time, whatever the size of the document.
    bool CreateRtfFileWhileReading(const std::string& path);

    std::size_t GetCachedPageCount() const { return m_cache.size(); }

private:
    class RtfOutput;
    bool PutPageRtf(std::size_t index, RtfOutput& output);
    void BuildPage(std::uint16_t pageIndex, OcrRegionList& regions);
    bool FindSelectedRegions(int pageIndex, const OcrRect& selection, OcrRegionList& selected);

    std::shared_ptr<COCRData> m_pDocument;
    std::map<std::uint16_t, std::shared_ptr<OcrRegionList>> m_cache;
    int m_nCacheLimit;
};

// Whether an element belongs to the line being built, given the line's previous element.
bool OcrElementFitsLine(const SOCRObject& element, const COCRLine& line, const SOCRObject& previous);
// Whether a finished line belongs to the region being built.
bool OcrLineFitsRegion(const COCRLine& line, const COCRLineRegion& region);
