#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "devkit/VXException.h"
#include "display/ContentWindow.h"
#include "platform/docview/Viewer.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Window.h"

class CPageMLDoc;
class IViewerTechWordInfo;
class IViewerTechPageInfo;
class CViewerTechSubclassedWnd;
class CViewerTechWnd;

using VTPosition = plat::docview::Position;

// Receives a document-view window's document events; every operation does nothing unless a
// listener overrides it.
class IViewerTechListener {
public:
    virtual void OnAnnotationNotify(std::uint32_t, std::int32_t) {}
    virtual void OnLinkClicked(std::uint32_t, std::int32_t, std::string) {}
    virtual void OnLinkRightClicked(std::uint32_t, std::int32_t, std::string, int, int) {}
    virtual void OnBookmarkClicked(std::uint32_t, std::int32_t, std::string) {}
    virtual void OnBookmarkRightClicked(std::uint32_t, std::int32_t, std::string, int, int) {}
    virtual void OnAnnotationClicked(std::uint32_t, std::int32_t) {}
    virtual void OnAnnotationContextMenu(std::uint32_t, std::int32_t, int, int) {}
    virtual void OnAnnotationDoubleClicked(std::int32_t) {}
    virtual void OnAnnotationKind4(std::uint32_t, std::int32_t) {}
    virtual void OnAnnotationKind8(std::uint32_t, std::int32_t) {}
    virtual void OnSelectionContextMenu(std::uint32_t, std::int32_t, int, int) {}
    virtual void OnContextMenuElsewhere(int, int) {}
    virtual void OnSelectionMade(std::uint32_t, std::uint32_t) {}
    virtual void OnViewChanged() {}
    virtual void OnDragStart(int, int) {}
    virtual ~IViewerTechListener() = default;
};

// Hears the viewer's alerts; true agrees with what the alert proposes.
class IViewerTechErrorListener {
public:
    virtual bool OnViewerAlert(int code) = 0;
    virtual ~IViewerTechErrorListener() = default;
};

// A file the viewing layer has no filter for (a kit exception of type 2).
class CVTNoFilterException : public CVXException {
public:
    CVTNoFilterException(const char* error, const char* details, const char* fileName, unsigned long line)
        : CVXException(2, error, details, fileName, line) {}
};

// Selections, comparisons and annotation lookups on the viewer's positions.
class CViewerTechApi {
public:
    explicit CViewerTechApi(plat::docview::Viewer* viewer) : m_viewer(viewer) {}
    virtual ~CViewerTechApi() = default;

    void GetSelection(VTPosition& start, VTPosition& end) const;
    void GetSelectionOffsets(std::uint32_t& low, std::uint32_t& high) const;
    bool GetCaretPosition(VTPosition& position) const;
    std::uint32_t SelectPositions(const VTPosition& first, const VTPosition& second) const;
    bool IsPositionInRange(const VTPosition& position, const VTPosition& a, const VTPosition& b) const;
    bool IsPositionInSelection(const VTPosition& position) const;
    bool FindAnnotationAt(const VTPosition& position, std::int32_t& id, VTPosition& start, VTPosition& end) const;
    std::int32_t FindAnnotationForSelection() const;
    int Compare(const VTPosition& a, const VTPosition& b) const { return plat::docview::compare(a, b); }
    std::uint32_t ToOffset(const VTPosition& position) const;

    // Walks the annotations in the viewer's order, skipping negative ids (search hits).
    class Enumerator {
    public:
        explicit Enumerator(plat::docview::Viewer* viewer) : m_viewer(viewer) {}
        bool Next(plat::docview::FoundAnnotation& found);

    private:
        plat::docview::Viewer* m_viewer;
        plat::docview::FoundAnnotation m_record;
        bool m_first = true;
        bool m_done = false;
    };

private:
    plat::docview::Viewer* m_viewer;
};

// Watches the display's mouse before the viewer does: drags of the selection, right clicks
// that keep the selection, double-clicks on annotations.
class CViewerTechSubclassedWnd {
public:
    CViewerTechSubclassedWnd() = default;
    ~CViewerTechSubclassedWnd();
    // Becomes the viewer's mouse filter; `owner` hears drags, context menus and double-clicks.
    void Attach(plat::docview::Viewer* viewer, CViewerTechWnd* owner);
    void Detach();
    bool IsAttached() const { return m_viewer != nullptr; }

    bool m_bSelectedByMouse = false;
    plat::gfx::Point m_lastRelease;
    bool m_bDragArmed = false;
    VTPosition m_savedStart, m_savedEnd;
    bool m_bCaretFound = false;
    VTPosition m_caret;
    bool m_bInHandler = false;
    std::unique_ptr<CViewerTechApi> m_pAccess;

private:
    bool Filter(const plat::ui::MouseEvent& event);
    void OnLButtonDown(const plat::ui::MouseEvent& event);
    void OnLButtonUp(const plat::ui::MouseEvent& event);
    void OnRButtonDown(const plat::ui::MouseEvent& event);
    void OnRButtonUp(const plat::ui::MouseEvent& event);
    void OnLButtonDblClk(const plat::ui::MouseEvent& event);
    bool OnMouseMove(const plat::ui::MouseEvent& event);
    void ReadCaret();

    plat::docview::Viewer* m_viewer = nullptr;
    CViewerTechWnd* m_owner = nullptr;
};

// Shows one native document through the document-viewing layer's viewer, a child filling the
// client area, and answers for it by character offsets: loading, selection, highlights and
// document events, the content-window operations, text by offset, page sizes and pictures.
class CViewerTechWnd : public plat::ui::Window,
                       public ZrtAx::IZrtAxWindowBase,
                       protected plat::docview::ViewerListener {
public:
    enum EAnnotationType { eHighlight = 0, eFramed = 1 };
    // File classes.
    enum { kWordProcessing = 1, kSpreadSheet = 3, kAscii = 11, kHtml = 13 };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // Flags bit 0: the program is setting the selection (its notification is not the user's).
    static constexpr std::uint32_t kProgramSelecting = 0x1;

    CViewerTechWnd();
    ~CViewerTechWnd() override;

    // Makes the window as a child of `parent` (a hidden top-level window without one) with the
    // viewer inside. False, after a message box naming the cause, when the viewing layer cannot
    // start.
    virtual bool Create(plat::ui::Window* parent, const plat::gfx::Rect& rect, int id = 0);

    // Own operations, in the order of the class's table.
    virtual void ViewFile(const std::string& path);
    virtual void CloseFile();
    virtual std::string GetWordsBefore(std::uint32_t offset, int count);
    virtual std::string GetWordsAfter(std::uint32_t offset, int count);
    virtual std::string GetRealWord(std::uint32_t offset, const std::string& word);
    virtual std::string GetSegmentBefore(std::uint32_t offset, int steps);
    virtual std::string GetSegmentAfter(std::uint32_t offset, int steps);
    virtual std::string GetTextToSegmentStart(std::uint32_t offset);
    virtual std::string GetTextToSegmentEnd(std::uint32_t offset);
    virtual void SetZoom(float percent) { m_fZoom = percent; }
    virtual void OnDocumentLoaded() {}
    virtual void OnAnnotationNotify(std::uint32_t data, std::int32_t id);
    virtual void OnLinkClicked(std::uint32_t data, std::int32_t id);
    virtual void OnLinkRightClicked(std::uint32_t data, std::int32_t id);
    virtual void OnBookmarkClicked(std::uint32_t data, std::int32_t id);
    virtual void OnBookmarkRightClicked(std::uint32_t data, std::int32_t id);
    virtual void OnAnnotationClicked(std::uint32_t data, std::int32_t id);
    virtual void OnAnnotationContextMenu(std::uint32_t data, std::int32_t id, int x, int y);
    virtual void OnAnnotationDoubleClicked(std::int32_t id);
    virtual void OnAnnotationKind4(std::uint32_t data, std::int32_t id);
    virtual void OnAnnotationKind8(std::uint32_t data, std::int32_t id);
    virtual void OnSelectionContextMenu(std::uint32_t data, std::int32_t id, int x, int y);
    virtual void OnSelectionMade(std::uint32_t low, std::uint32_t high);
    virtual void OnViewChanged();
    virtual void OnContextMenuElsewhere(int x, int y);

    // Viewing and loading.
    void ViewFileWithPageInfo(const std::string& path, const std::string& pageInfoPath);
    void WaitUntilDocumentLoaded();
    void WaitForDocumentEnd();
    void DetermineVTFileType();
    std::uint32_t GetBodyStart();
    std::uint32_t PositionToOffset(const VTPosition& position);
    VTPosition OffsetToPosition(std::uint32_t offset);
    // The file class for a file id; `current` when the id is in no class.
    static int FileClassOf(std::uint32_t fileId, int current);
    static const char* FileClassName(std::uint32_t fileId);

    // Selection.
    std::uint32_t SelectRange(std::uint32_t start, std::uint32_t end);
    void GetSelectedOffsets(std::uint32_t& start, std::uint32_t& end);

    // Highlights and annotations.
    void SetAnnotationStyleID(std::uint32_t textColor, std::uint32_t background, int type);
    void AddAnnotation(std::uint32_t data, std::int32_t id, std::uint32_t textColor, std::uint32_t background,
                       std::uint32_t start, std::uint32_t end, int type);
    void RemoveAllAnnotations();
    void ScanDocumentAnnotations();
    void GoToBookmark(const std::string& name);
    std::intptr_t OnAnnotationEvent(const plat::docview::AnnotationEvent& event);
    std::intptr_t OnRightButton(int x, int y);
    std::intptr_t OnViewerAlert(std::int32_t alert);
    // The alert code for a notification's value; 0 for none.
    static int AlertCode(std::int32_t value);

    // Mouse on the display (the display object's callers).
    void OnDisplayDoubleClick();
    bool OnDisplayContextMenu(plat::gfx::Point screen);
    void NotifyDragStart(int x, int y);

    // Positions and text.
    bool GotoPosition(std::uint32_t offset);
    bool ShowPosition(std::uint32_t offset);
    std::string GetText(std::uint32_t start, std::uint32_t end);
    std::string GetTextRuntime(std::uint32_t start, std::uint32_t end, bool flag = false);
    std::uint32_t GetSegmentStart(std::uint32_t offset);
    std::uint32_t GetSegmentEnd(std::uint32_t offset);
    std::uint32_t GetRealWordEnd(std::uint32_t offset, std::string& word);

    // Page sizes and pictures. The picture is the caller's.
    plat::gfx::Size GetPageSizeTwips(int page);
    std::unique_ptr<plat::gfx::Image> DrawPageToBitmap(int page, int dpi);

    // Content-window operations.
    plat::ui::Window* GetWindow() override { return this; }
    void ScrollToAnnotation(long id) override;
    void ScrollToExhibitLink(long link) override;
    void ScrollTo(std::shared_ptr<IContentLocation> location) override;
    void PrevPage() override;
    void NextPage() override;
    void PrevReportItem() override;
    void NextReportItem() override;
    void FitToWidth() override;
    void FitToHeight() override;
    void ActualSize() override;
    void ResetZoom() override {}
    void Zoom(float factor) override;
    void GetZoom(float& factor) override;
    bool HasSelection() override;
    void CopySelectionToClipboard() override;
    void CopySelectionToClipboardWithCitation() override;
    void CopyOCRSelectionToClipboard(short first, long second) override;
    void CopyFullDocumentOCRToClipboard() override;
    void CopyActiveReportItemToClipboardWithCitation() override;
    void CopyFullReportToClipboardWithCitation() override;
    void GetPageCount(int& count) override;
    void GetCurrentPage(int& page) override;
    void GoToPage(int page) override;
    void GetReportItems(long argument) override;
    void GetActiveReportItem(long argument) override;
    void SetActiveReportItem(int item) override;

    // Textual: the text is ready and the file's class is one of the text classes.
    bool IsTextual() const;
    plat::docview::Viewer* GetViewer() const { return m_pViewer.get(); }
    CViewerTechSubclassedWnd* GetDisplay() const { return m_pDisplay.get(); }

    float m_fZoom = 0;
    enum class Handler { None, LeftClick, RightClick };
    Handler m_annotationHandler = Handler::LeftClick;
    std::uint32_t m_nFlags = 0;
    std::vector<IViewerTechListener*> m_listeners;
    std::vector<IViewerTechErrorListener*> m_errorListeners;
    std::uint16_t m_rightClickX = 0, m_rightClickY = 0;
    std::map<std::string, std::uint32_t> m_bookmarks;
    std::map<std::string, std::uint32_t> m_highlightStyles;
    std::uint32_t m_nDocumentEnd = kNone;
    std::uint32_t m_nBodyStart = kNone;
    bool m_bBusy = false;
    bool m_bTextReady = false;
    int m_nLastDrawnPage = -1;
    bool m_bDrawing = false;
    std::unordered_map<std::uint32_t, plat::gfx::Size> m_pageSizes;
    std::unique_ptr<CPageMLDoc> m_pPageList;
    int m_nCurrentPage = 0;
    std::unique_ptr<CViewerTechSubclassedWnd> m_pDisplay;
    IViewerTechWordInfo* m_pWordInfo = nullptr;
    IViewerTechPageInfo* m_pPageInfo = nullptr;
    int m_nFileClass = 0;
    std::uint32_t m_nFileId = 1999;
    int m_nVertMin = 0;
    int m_nVertMax = 0;
    std::string m_file;
    bool m_bDocumentEndKnown = false;

protected:
    // The viewer's messages that tests watch or answer: options, its current page, scrolling
    // and go-to, and drawing a page.
    virtual std::uint32_t SetViewerOption(std::uint32_t id, std::uint32_t flags, std::uint32_t value);
    virtual int ViewerCurrentPage();
    virtual std::uint32_t ViewerScroll(int kind, int position);
    virtual std::uint32_t ViewerGoTo(int mode, const VTPosition& position);
    virtual std::uint32_t ViewerDrawPage(int page, int width, int height, plat::gfx::Image& into);
    // The end-of-document position mapped to an offset: the mapping's code, or kNoFile when the
    // viewer gives no position.
    virtual std::uint32_t ViewerDocumentEnd(std::uint32_t& offset);
    // How long loading may take before a wait gives up, in milliseconds.
    virtual int LoadingLimitMilliseconds() const;

    // The viewer's notifications.
    void onSelectionChanged() override;
    void onDisplayReady() override;
    std::intptr_t onAnnotationEvent(const plat::docview::AnnotationEvent& event) override {
        return OnAnnotationEvent(event);
    }
    std::intptr_t onRightButton(int x, int y) override { return OnRightButton(x, y); }
    void onViewChanged() override;
    void onLoading(std::int32_t progress) override;
    std::intptr_t onAlert(std::int32_t alert) override { return OnViewerAlert(alert); }
    void onTextReady() override;
    void onScrollRangeMin(int value) override { m_nVertMin = value; }
    void onScrollRangeMax(int value) override { m_nVertMax = value; }

    void onSize(int width, int height) override;
    void onSetFocus() override;
    bool onContextMenu(plat::gfx::Point screen) override { return OnDisplayContextMenu(screen); }

private:
    friend class CViewerTechSubclassedWnd;
    std::intptr_t OnLeftClickAnnotationEvent(const plat::docview::AnnotationEvent& event);
    std::intptr_t OnRightClickAnnotationEvent(const plat::docview::AnnotationEvent& event);
    bool FetchAnnotationText(std::uint32_t data, std::int32_t id, std::string& text, int* kind = nullptr);
    std::string SegmentWalk(std::uint32_t offset, int steps);
    void CloseFileOwn();
    void ViewChangedPageTracking();

    std::unique_ptr<plat::docview::Viewer> m_pViewer;
    bool m_bCreatedReference = false;
};
