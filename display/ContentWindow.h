#pragma once
#include <cstdint>
#include <memory>

#include "platform/gfx/Geometry.h"
#include "transcript/text/TranscriptPoint.h"

namespace plat::ui {
class Window;
}

// What a content window shows a place in: each kind of window accepts its own kind of location.
class IContentLocation {
public:
    virtual ~IContentLocation() = default;
};

// A place in a transcript: the point's page part is the page index.
class ITranscriptLocation : public IContentLocation {
public:
    virtual CTranscriptPoint GetPoint() const = 0;
};

// A place on an image page: a rectangle in page pixels and the 0-based page index.
class IImageLocation : public IContentLocation {
public:
    virtual void GetRect(long& left, long& top, long& right, long& bottom) const = 0;
    virtual int GetPageIndex() const = 0;
};

// A range of a native document: its start and end character offsets.
class INativeLocation : public IContentLocation {
public:
    virtual std::uint32_t GetStartOffset() const = 0;
    virtual std::uint32_t GetEndOffset() const = 0;
};

// The host of a content window; it hears selection and page changes.
class IContentWindowListener {
public:
    virtual ~IContentWindowListener() = default;
    virtual void OnSelectionSet() = 0;
    virtual void OnSelectionCleared() = 0;
    // The page the window reports as current changed (1-based).
    virtual void OnPageChanged(int page) = 0;
    // The window put its selection on the clipboard.
    virtual void OnCopied() {}
};

namespace ZrtAx {

// The identity that every content window carries: a value 0 and an id -1 at construction.
class CZrtAxId {
public:
    virtual ~CZrtAxId() = default;
    int m_nValue = 0;
    int m_nId = -1;
    void* m_pReserved = nullptr;
};

// The operations every window that shows a content item offers to the pages and the frame's
// commands. An operation a kind of content does not support throws the common exception
// (CVXException*, type 0, warn flag) with a fixed text.
class IZrtAxWindowBase {
public:
    using ContextPtr = std::shared_ptr<IContentWindowListener>;

    // Takes the next window number of the process (the first window gets 1000).
    IZrtAxWindowBase();
    virtual ~IZrtAxWindowBase();
    IZrtAxWindowBase(const IZrtAxWindowBase&) = delete;
    IZrtAxWindowBase& operator=(const IZrtAxWindowBase&) = delete;

    // Stores the host's listener, releasing the old one. Content windows hold it for the host.
    virtual void SetContext(ContextPtr context);
    virtual plat::ui::Window* GetWindow() = 0;
    // Moves the window to (0, 0) of its parent with the rectangle's size and shows it.
    virtual void Resize(const plat::gfx::Rect& rect);
    virtual void Hide();
    virtual void ScrollToAnnotation(long id) = 0;
    virtual void ScrollToExhibitLink(long link) = 0;
    virtual void ScrollTo(std::shared_ptr<IContentLocation> location) = 0;
    virtual void PrevPage() = 0;
    virtual void NextPage() = 0;
    virtual void PrevReportItem() = 0;
    virtual void NextReportItem() = 0;
    virtual void FitToWidth() = 0;
    virtual void FitToHeight() = 0;
    // Shows the content at its native size.
    virtual void ActualSize() = 0;
    virtual void ResetZoom() = 0;
    // 1.0 is 100 percent.
    virtual void Zoom(float factor) = 0;
    virtual void GetZoom(float& factor) = 0;
    virtual bool HasSelection() = 0;
    virtual void CopySelectionToClipboard() = 0;
    virtual void CopySelectionToClipboardWithCitation() = 0;
    virtual void CopyOCRSelectionToClipboard(short first, long second) = 0;
    virtual void CopyFullDocumentOCRToClipboard() = 0;
    virtual void CopyActiveReportItemToClipboardWithCitation() = 0;
    virtual void CopyFullReportToClipboardWithCitation() = 0;
    virtual void GetPageCount(int& count) = 0;
    virtual void GetCurrentPage(int& page) = 0;
    virtual void GoToPage(int page) = 0;
    virtual void GetReportItems(long argument) = 0;
    virtual void GetActiveReportItem(long argument) = 0;
    virtual void SetActiveReportItem(int item) = 0;
    // Sets (on) or clears the bits in the state word.
    virtual void SetStateBits(int bits, bool on);
    virtual void SetState(int state);

    const ContextPtr& GetContext() const { return m_pContext; }
    int GetWindowNumber() const { return m_nWindowNumber; }
    const CZrtAxId& GetId() const { return m_id; }
    int GetState() const { return m_nState; }

protected:
    // Throws "This method is not implemented for this content type." with "<operation>()" as
    // details.
    [[noreturn]] static void ThrowNotImplemented(const char* operation, unsigned long line = 1026);

private:
    ContextPtr m_pContext;
    int m_nWindowNumber;
    CZrtAxId m_id;
    void* m_pReserved = nullptr;
    int m_nState = 0;
};

}  // namespace ZrtAx
