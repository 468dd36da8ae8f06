/*
 * Walks a transcript by physical lines and reads their text across page borders. A page got from
 * the file is held until it is released. The stepping functions and GetAdjacentLineText swap the
 * page held in the caller's variable, so the caller releases whatever is left there, also after a
 * false result. GetLineTextAtOffset instead holds its page only during the call.
 */
#include "transcript/text/TranscriptPhysicalLines.h"

#include "transcript/container/TXFile.h"

namespace {

bool ReadPhysicalLine(const CTranscriptPage& page, int physicalIndex, std::string& dest, std::size_t size,
                      int& offset, int& lineNumber, int& lineFlags) {
    return page.GetPhysicalLine(physicalIndex, dest, size, offset, lineNumber, lineFlags);
}

// The nearest page in `step` direction from `pageIndex` that has lines; null when none does.
CTranscriptPage* NeighbourWithLines(CTXFile& file, unsigned pageIndex, int step, unsigned& found) {
    // Signed, so that stepping back from page 0 gives -1 and ends the loop.
    long index = static_cast<long>(pageIndex) + step;
    while (index >= 0 && index < file.GetPageCount()) {
        CTranscriptPage* page = file.GetPage(static_cast<unsigned>(index));
        // A page that cannot be loaded ends the search; it is not skipped like an empty one.
        if (!page) return nullptr;
        if (page->GetPhysicalLineCount() > 0) {
            found = static_cast<unsigned>(index);
            return page;
        }
        // Empty pages are released at once, while the page returned stays held for the caller.
        file.ReleasePage(page);
        index += step;
    }
    return nullptr;
}

bool StepPhysicalLine(CTXFile& file, CTranscriptPage*& page, int& physicalIndex, unsigned& pageIndex,
                      int step) {
    if (!page) return false;
    const int next = physicalIndex + step;
    if (next >= 0 && next < page->GetPhysicalLineCount()) {
        physicalIndex = next;
        return true;
    }
    unsigned neighbourIndex = 0;
    CTranscriptPage* neighbour = NeighbourWithLines(file, pageIndex, step, neighbourIndex);
    if (!neighbour) return false;
    // The old page is given up only once the new one is held, so a failed step leaves page and
    // indices unchanged.
    file.ReleasePage(page);
    page = neighbour;
    pageIndex = neighbourIndex;
    physicalIndex = step > 0 ? 0 : neighbour->GetPhysicalLineCount() - 1;
    return true;
}

}  // namespace

// The caller moves physicalIndex first; `backward` matters only when that index lies outside the
// page. Then just the directly adjacent page is tried, without the search past empty pages that
// the stepping functions make.
bool GetAdjacentLineText(CTXFile& file, bool backward, CTranscriptPage*& page, unsigned& pageIndex,
                         int& physicalIndex, std::string& dest, std::size_t size, int& offset,
                         int& lineNumber) {
    // A page loaded here stays in the caller's variable, even if the call then fails.
    if (!page && !(page = file.GetPage(pageIndex))) return false;
    int lineFlags = 0;
    if (physicalIndex >= 0 && physicalIndex < page->GetPhysicalLineCount())
        return ReadPhysicalLine(*page, physicalIndex, dest, size, offset, lineNumber, lineFlags);

    if (backward && pageIndex == 0) return false;
    const unsigned neighbourIndex = backward ? pageIndex - 1 : pageIndex + 1;
    if (neighbourIndex >= file.GetPageCount()) return false;
    CTranscriptPage* neighbour = file.GetPage(neighbourIndex);
    if (!neighbour) return false;
    file.ReleasePage(page);
    page = neighbour;
    pageIndex = neighbourIndex;
    physicalIndex = backward ? neighbour->GetPhysicalLineCount() - 1 : 0;
    return ReadPhysicalLine(*page, physicalIndex, dest, size, offset, lineNumber, lineFlags);
}

bool GetLineTextAtOffset(CTXFile& file, unsigned pageIndex, int physicalIndex, int lineOffset,
                         std::string& dest, std::size_t size, int& offset, unsigned& pageIndexUsed,
                         int& lineFlags) {
    dest.clear();
    CTranscriptPage* page = file.GetPage(pageIndex);
    if (!page) return false;
    int index = physicalIndex + lineOffset;
    unsigned used = pageIndex;
    if (index < 0 || index >= page->GetPhysicalLineCount()) {
        // A negative index counts back from the end of the previous page; one past the end
        // reads on into the next page.
        const bool previous = index < 0;
        // Needs the count of the current page, so it must come before the release.
        if (!previous) index -= page->GetPhysicalLineCount();
        file.ReleasePage(page);
        if (previous && pageIndex == 0) return false;
        used = previous ? pageIndex - 1 : pageIndex + 1;
        if (used >= file.GetPageCount() || !(page = file.GetPage(used))) return false;
        // Going back needs the count of the page just loaded, so this has to wait until here.
        if (previous) index += page->GetPhysicalLineCount();
    }
    pageIndexUsed = used;
    int lineNumber = 0;
    const bool found = ReadPhysicalLine(*page, index, dest, size, offset, lineNumber, lineFlags);
    file.ReleasePage(page);
    return found;
}

bool AdvancePhysicalLine(CTXFile& file, CTranscriptPage*& page, int& physicalIndex, unsigned& pageIndex) {
    return StepPhysicalLine(file, page, physicalIndex, pageIndex, +1);
}

// Returns false at the first line of the transcript with the position kept, so a loop can stop
// there and still use its page.
bool RetreatPhysicalLine(CTXFile& file, CTranscriptPage*& page, int& physicalIndex, unsigned& pageIndex) {
    return StepPhysicalLine(file, page, physicalIndex, pageIndex, -1);
}
