/*
 * Hosts the document viewer in a window and keeps the load state that the offset-based text
 * functions depend on. Create starts the viewing layer and builds the viewer, ViewFile resets the
 * state and begins a load, and the viewer's callbacks then fill in the document end, file class
 * and body start. kNone marks an end or body start not yet known, and callers needing the end wait
 * on m_bBusy until loading finishes or times out. Closing a file clears this state along with the
 * cached page sizes. Page pictures are drawn inside a drawing session that is opened on first use
 * and ended on closing.
 */
#include "docview/window/ViewerTechWnd.h"

#include <algorithm>
#include <cmath>

#include "devkit/VXLogger.h"
#include "docview/ViewerTech.h"
#include "docview/ViewerTechErrors.h"
#include "docview/content/PageMLDoc.h"
#include "docview/content/ViewerTechPageInfo.h"
#include "platform/docview/Docview.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/sys/LastError.h"
#include "platform/text/CharClass.h"
#include "platform/ui/Application.h"

namespace dv = plat::docview;

namespace {

constexpr std::uint32_t kOptionFitFlags = 2;

struct ClassRange {
    std::uint32_t first, last;
    int fileClass;
    const char* name;
};

// File ids by class; the text classes' single ids come before the wider ranges they sit in.
constexpr ClassRange kClasses[] = {
    {1170, 1170, 0, "Indeterminate"},
    {1000, 1199, 1, "Word Processing"},
    {1300, 1375, 1, "Word Processing"},
    {1200, 1232, 2, "Database"},
    {1400, 1493, 3, "SpreadSheet"},
    {1500, 1649, 4, "Graphic"},
    {2200, 2243, 4, "Graphic"},
    {1650, 1656, 5, "Other Type"},
    {1700, 1728, 6, "MultiMedia"},
    {1800, 1829, 7, "Special"},
    {2001, 2099, 8, "XML"},
    {2990, 2997, 9, "Reserved"},
    {3000, 3999, 10, "OEM"},
    {4000, 4000, 11, "ASCII"},
    {4002, 4005, 11, "ASCII"},
    {4007, 4008, 11, "ASCII"},
    {4022, 4022, 11, "ASCII"},
    {4025, 4026, 11, "ASCII"},
    {4038, 4038, 13, "HTML"},
    {4044, 4044, 13, "HTML"},
    {4000, 4132, 12, "Generic"},
    {5000, 5015, 14, "Bitmap"},
};

// The first matching row decides, so row order matters: 4000 is ASCII, while 4001 falls through to
// Generic. Id 1170 stops at the class 0 row and yields null instead of matching the wider word
// processing range.
const ClassRange* classOf(std::uint32_t fileId) {
    for (const ClassRange& range : kClasses)
        if (fileId >= range.first && fileId <= range.last) return range.fileClass ? &range : nullptr;
    return nullptr;
}

// The length test must come first, because size() - 4 would wrap round for a shorter path and
// substr would throw.
bool endsWithTxt(const std::string& path) {
    return path.size() >= 4 && plat::text::equalNoCase(std::string_view(path).substr(path.size() - 4), ".txt");
}

}  // namespace

int CViewerTechWnd::FileClassOf(std::uint32_t fileId, int current) {
    const ClassRange* range = classOf(fileId);
    return range ? range->fileClass : current;
}

const char* CViewerTechWnd::FileClassName(std::uint32_t fileId) {
    const ClassRange* range = classOf(fileId);
    return range ? range->name : "Indeterminate";
}

CViewerTechWnd::CViewerTechWnd() : m_pPageList(std::make_unique<CPageMLDoc>()) {
    VXLogPPDebug("CViewerTechWnd::CViewerTechWnd()");
}

// The order matters. The display object holds a raw pointer to the viewer, so it is detached
// first; the viewer was built on this window and reports to it, so it goes before the window is
// destroyed.
CViewerTechWnd::~CViewerTechWnd() {
    if (m_pDisplay) {
        m_pDisplay->Detach();
        m_pDisplay.reset();
    }
    m_annotationHandler = Handler::None;
    if (m_pViewer) {
        CloseFileOwn();
        m_pViewer.reset();
        // Gives back the start of the viewing layer made in Create, once the viewer that used it
        // is gone.
        if (m_bCreatedReference) ViewerTechDeInit();
    }
    destroy();
    m_pPageList.reset();
}

bool CViewerTechWnd::Create(plat::ui::Window* parent, const plat::gfx::Rect& rect, int) {
    if (!ViewerTechInit()) {
        plat::msgbox::show("Document view could not start: the scratch folder for viewed documents cannot be "
                           "made in the private temporary folder.",
                           "", plat::msgbox::MB_ICONWARNING);
        return false;
    }
    m_bCreatedReference = true;
    setParent(parent);
    // Without a parent the window is a hidden top-level window of its own (off-screen drawing).
    create(parent != nullptr ? plat::ui::WindowKind::Child : plat::ui::WindowKind::TopLevel, rect);
    m_pViewer = std::make_unique<dv::Viewer>(*this, static_cast<dv::ViewerListener*>(this));
    if (!isCreated() || !m_pViewer->window().isCreated()) {
        // Read at once, before another call can replace the last error code.
        const unsigned long code = plat::sys::lastError();
        std::string details;
        FormatVXError(details, "%s  (error code: %d)", plat::sys::errorText(code).c_str(), int(code));
        // With the pointer cleared, the methods that test m_pViewer treat the window as having no
        // viewer after the exception.
        m_pViewer.reset();
        ThrowVXExceptionFn(0, "Viewer Tech window failed to create", details.c_str(), __FILE__, __LINE__, true);
    }
    const plat::gfx::Rect client = clientRect();
    m_pViewer->window().moveWindow(client);
    m_pViewer->window().show();
    for (std::uint32_t option : {337886u, 338482u, 337794u, 337892u}) SetViewerOption(option, kOptionFitFlags, 1);
    return true;
}

// This and the wrappers below answer kNoFile, or page 0, when there is no viewer, so their callers
// need no check of their own.
std::uint32_t CViewerTechWnd::SetViewerOption(std::uint32_t id, std::uint32_t flags, std::uint32_t value) {
    return m_pViewer ? m_pViewer->setOption(id, flags, value) : dv::kNoFile;
}

int CViewerTechWnd::ViewerCurrentPage() {
    return m_pViewer ? m_pViewer->currentPage() : 0;
}

std::uint32_t CViewerTechWnd::ViewerScroll(int kind, int position) {
    return m_pViewer ? m_pViewer->scroll(kind, position) : dv::kNoFile;
}

std::uint32_t CViewerTechWnd::ViewerGoTo(int mode, const VTPosition& position) {
    return m_pViewer ? m_pViewer->goTo(mode, position) : dv::kNoFile;
}

std::uint32_t CViewerTechWnd::ViewerDrawPage(int page, int width, int height, plat::gfx::Image& into) {
    return m_pViewer ? m_pViewer->drawPage(page, width, height, into) : dv::kNoFile;
}

// Allows half a minute beyond the converter's own limit: a convertSeconds of 60 gives 90000
// milliseconds.
int CViewerTechWnd::LoadingLimitMilliseconds() const {
    return (dv::settingsFromRegistry().convertSeconds + 30) * 1000;
}

void CViewerTechWnd::ViewFile(const std::string& path) {
    VXLogPPDebug("CViewerTechWnd::ViewFile(LPCTSTR)");
    if (m_pViewer && endsWithTxt(path)) {
        SetViewerOption(342980, 2, 0);
        SetViewerOption(338486, 2, 1);
    }
    // The reset comes before view(), because the viewer's callbacks write these same fields and a
    // later reset would wipe out what they reported. m_bBusy stays set until onLoading receives
    // -1.
    m_nDocumentEnd = m_nBodyStart = kNone;
    m_bDocumentEndKnown = false;
    m_bBusy = true;
    m_bTextReady = false;
    m_nLastDrawnPage = -1;
    const std::uint32_t code = m_pViewer ? m_pViewer->view(path) : dv::kNoFile;
    if (code == dv::kNoFilter) {
        // Allocated with new and thrown as a pointer, so whoever catches it must call Delete.
        auto* e = new CVTNoFilterException(GetViewerTechErrorText(code).c_str(),
                                           GetViewerTechErrorDetails(code).c_str(), __FILE__, __LINE__);
        VXLogPPWarn(e->GetDevString().c_str());
        throw e;
    }
    if (code != dv::kOk) {
        // The layer's own words when it has them: a missing converter names the package to
        // install, a text it cannot read the line and byte, a document too large to show says so.
        const std::string details =
            !dv::errorDetails().empty() ? dv::errorDetails() : GetViewerTechErrorDetails(code);
        ThrowVXExceptionFn(2, GetViewerTechErrorText(code).c_str(), details.c_str(), __FILE__, __LINE__, true);
    }
    // Reached on success alone, so a failed view does not record its path.
    m_file = path;
    SetViewerOption(337886, 2, 1);
    SetViewerOption(338482, 2, 1);
    m_bDrawing = false;
}

// The page list is loaded before viewing starts; an empty page info path leaves the present list
// as it is.
void CViewerTechWnd::ViewFileWithPageInfo(const std::string& path, const std::string& pageInfoPath) {
    if (!pageInfoPath.empty()) m_pPageList->Load(pageInfoPath);
    ViewFile(path);
}

std::uint32_t CViewerTechWnd::ViewerDocumentEnd(std::uint32_t& offset) {
    offset = 0;
    VTPosition end;
    if (!m_pViewer || m_pViewer->move(dv::move::kDocumentEnd, VTPosition{}, end) != dv::kOk) return dv::kNoFile;
    return m_pViewer->positionToOffset(end, offset);
}

// A value other than -1 is taken as the document end so far, and -1 means loading has finished.
// The finishing branch finds the end, classes the file, scans its annotations, clears the busy
// flag and looks the end up again; each way out calls OnDocumentLoaded once.
void CViewerTechWnd::onLoading(std::int32_t progress) {
    if (progress != -1) {
        m_nDocumentEnd = std::uint32_t(progress);
        m_bDocumentEndKnown = true;
        return;
    }
    std::uint32_t offset = 0;
    // The end is stored before the annotation scan, because an offset call that finds it at kNone
    // would wait for m_bBusy, which is cleared further down.
    if (ViewerDocumentEnd(offset) == dv::kOk && offset != 0) {
        m_nDocumentEnd = offset;
        m_bDocumentEndKnown = true;
    }
    DetermineVTFileType();
    m_nCurrentPage = IsTextual() ? 1 : 0;
    if (IsTextual()) ScanDocumentAnnotations();
    // Cleared before OnDocumentLoaded, so an override that waits for loading returns at once.
    m_bBusy = false;
    const std::uint32_t mapped = ViewerDocumentEnd(offset);
    if (mapped != dv::kNoFile) {  // the viewer answered with a position
        if (mapped != dv::kOk) {
            VXLogPPWarn("Viewer Tech window unable to translate internal map position to raw position data in file "
                        "loading complete handler.");
            OnDocumentLoaded();
            return;
        }
        if (offset != 0) {
            m_nDocumentEnd = offset;
            m_bDocumentEndKnown = true;
            OnDocumentLoaded();
            return;
        }
    }
    m_bDocumentEndKnown = false;
    m_nDocumentEnd = 0x0FFFFFFF;
    OnDocumentLoaded();
}

// Calling GetBodyStart here stores the value in m_nBodyStart. GetText and the word and segment
// functions compare against that field directly and return nothing while it is kNone.
void CViewerTechWnd::onTextReady() {
    m_bTextReady = true;
    GetBodyStart();
}

// On failure the previous file id and class stay in place, and an id outside the table likewise
// keeps the current class.
void CViewerTechWnd::DetermineVTFileType() {
    dv::FileInfo info;
    std::string path;
    if (!m_pViewer || m_pViewer->fileInfo(info, path) != dv::kOk) {
        VXLogPPError("Could not determine file type of currently displayed document.");
        return;
    }
    VXLogPPInfoF("VT File Type Display Name: %s", info.displayName.c_str());
    VXLogPPInfoF("VT File Type Path: %s", path.c_str());
    VXLogPPInfoF("VT File Type Format Name: %s", info.formatName.c_str());
    VXLogPPInfoF("VT File Type Number: %d", int(info.fileId));
    m_nFileId = info.fileId;
    m_nFileClass = FileClassOf(info.fileId, m_nFileClass);
    VXLogPPInfoF("VT File Type Name: %s", FileClassName(info.fileId));
}

// Until the text is ready every document counts as not textual, whatever its class, so the offset
// functions skip the bounds checks that depend on this answer.
bool CViewerTechWnd::IsTextual() const {
    return m_bTextReady && (m_nFileClass == kWordProcessing || m_nFileClass == kSpreadSheet ||
                            m_nFileClass == kAscii || m_nFileClass == kHtml);
}

// Computed once per document and then served from m_nBodyStart until ViewFile or CloseFileOwn sets
// it back to kNone.
std::uint32_t CViewerTechWnd::GetBodyStart() {
    if (m_nBodyStart != kNone) return m_nBodyStart;
    if (!m_pViewer) return m_nBodyStart;
    VTPosition start;
    std::uint32_t offset = 0;
    m_pViewer->move(dv::move::kDocumentStart, VTPosition{}, start);
    m_pViewer->positionToOffset(start, offset);
    m_nBodyStart = offset;
    // Loaded page information can move the start earlier but not later: a viewer start of 120 and
    // a first offset of 95 give 95. A null m_pPageInfo passes through the cast as null and is
    // skipped.
    if (auto* info = dynamic_cast<CViewerTechPageInfo*>(m_pPageInfo); info && info->IsLoaded())
        m_nBodyStart = std::min(m_nBodyStart, info->m_firstOffset);
    return m_nBodyStart;
}

// The Part's loop waits for at least one message, which never comes once loading has ended:
// this wait returns at once when nothing loads, and ends at the layer's time limit.
void CViewerTechWnd::WaitUntilDocumentLoaded() {
    VXLogPPDebug("CViewerTechWnd::WaitUntilDocumentLoaded()");
    plat::ui::waitForEvents([this] { return !m_bBusy; }, LoadingLimitMilliseconds());
    VXLogPPDebugF("Exiting %s, m_bBusy = %d", "CViewerTechWnd::WaitUntilDocumentLoaded", int(m_bBusy));
}

// Waits just while no end has been reported; a partial end from onLoading is enough to skip the
// wait.
void CViewerTechWnd::WaitForDocumentEnd() {
    if (m_nDocumentEnd == kNone) WaitUntilDocumentLoaded();
}

// A missing position or viewer (kNoFile) quietly gives 0, while other failures throw, so callers
// must expect an exception.
std::uint32_t CViewerTechWnd::PositionToOffset(const VTPosition& position) {
    std::uint32_t offset = 0;
    const std::uint32_t code = m_pViewer ? m_pViewer->positionToOffset(position, offset) : dv::kNoFile;
    if (code != dv::kOk && code != dv::kNoFile)
        ThrowVXExceptionFn(0, GetViewerTechErrorText(code).c_str(), GetViewerTechErrorDetails(code).c_str(),
                           __FILE__, __LINE__, true);
    return offset;
}

VTPosition CViewerTechWnd::OffsetToPosition(std::uint32_t offset) {
    VTPosition position;
    if (m_pViewer) m_pViewer->offsetToPosition(offset, position);
    return position;
}

// The drawing session is ended while the document is still open, then the file is closed and its
// state cleared.
void CViewerTechWnd::CloseFileOwn() {
    if (m_bDrawing) {
        if (m_pViewer) m_pViewer->endDrawing();
        m_bDrawing = false;
    }
    if (m_pViewer) m_pViewer->close();
    m_bookmarks.clear();
    m_highlightStyles.clear();
    // Sizes are stored by page number alone, so this file's sizes must go before another file is
    // viewed.
    m_pageSizes.clear();
    m_nDocumentEnd = m_nBodyStart = kNone;
    m_bDocumentEndKnown = false;
    m_nFileClass = 0;
    // Lies in no range of the class table, so it reads as "Indeterminate" until a file is
    // identified.
    m_nFileId = 1999;
    m_file.clear();
}

void CViewerTechWnd::CloseFile() {
    CloseFileOwn();
}

void CViewerTechWnd::onSize(int width, int height) {
    plat::ui::Window::onSize(width, height);
    if (m_pViewer) m_pViewer->window().moveWindow(plat::gfx::Rect{0, 0, width, height});
}

// The viewer's child window takes the keyboard focus in place of this one.
void CViewerTechWnd::onSetFocus() {
    if (m_pViewer) m_pViewer->window().setFocus();
}

// The mouse filter is attached on the first call and kept on later ones. A spreadsheet that has
// finished loading also reports a view change each time its display becomes ready.
void CViewerTechWnd::onDisplayReady() {
    if (!m_pDisplay) {
        m_pDisplay = std::make_unique<CViewerTechSubclassedWnd>();
        m_pDisplay->Attach(m_pViewer.get(), this);
    }
    if (m_nFileClass == kSpreadSheet && !m_bBusy) OnViewChanged();
}

// Changes of view while a document is still loading are not passed on.
void CViewerTechWnd::onViewChanged() {
    if (!m_bBusy) OnViewChanged();
}

// Page sizes and pictures.

plat::gfx::Size CViewerTechWnd::GetPageSizeTwips(int page) {
    auto cached = m_pageSizes.find(std::uint32_t(page));
    if (cached != m_pageSizes.end()) return cached->second;
    int width = 0, height = 0;
    const std::uint32_t code = m_pViewer ? m_pViewer->pageSize(page, width, height) : dv::kNoFile;
    // kAtLastPage accompanies a valid size, so it counts as success here and when drawing.
    if (code != dv::kOk && code != dv::kAtLastPage) {
        VXLogPPErrorF("Could not get page info - Page %d - %s - %s", page, GetViewerTechErrorText(code).c_str(),
                      GetViewerTechErrorDetails(code).c_str());
        // The empty size is not cached, so a later call asks the viewer again; DrawPageToBitmap
        // turns it into a null picture.
        return {};
    }
    VXLogPPDebugF("VT Page Dimensions - Page %d (%d x %d)", page, width, height);
    m_pageSizes[std::uint32_t(page)] = plat::gfx::Size{width, height};
    return plat::gfx::Size{width, height};
}

// Our layer draws any page directly, so only the page asked for is drawn; the highest page
// drawn is still kept.
std::unique_ptr<plat::gfx::Image> CViewerTechWnd::DrawPageToBitmap(int page, int dpi) {
    if (page < 0 || !m_pViewer) return nullptr;
    // One session serves many pages: it stays open after this call, and CloseFileOwn ends it.
    if (!m_bDrawing) {
        m_pViewer->beginDrawing();
        m_bDrawing = true;
    }
    const plat::gfx::Size twips = GetPageSizeTwips(page);
    // A twip is 1/1440 inch, so a page of 12240 x 15840 twips at 96 dpi becomes 816 x 1056 pixels;
    // fractions are cut off.
    const int width = int(float(twips.cx) * float(dpi) / 1440.0f);
    const int height = int(float(twips.cy) * float(dpi) / 1440.0f);
    if (width <= 0 || height <= 0) {
        VXLogPPError("Unable to create bitmap for VT image capture");
        return nullptr;
    }
    auto image = std::make_unique<plat::gfx::Image>(width, height);
    // Gives the page a white background wherever the viewer paints nothing.
    image->fill(plat::gfx::rgb(255, 255, 255));
    const std::uint32_t code = ViewerDrawPage(page, width, height, *image);
    if (code != dv::kOk && code != dv::kAtLastPage) {
        VXLogPPErrorF("Could not draw the page - Page %d - %s - %s", page, GetViewerTechErrorText(code).c_str(),
                      GetViewerTechErrorDetails(code).c_str());
        return nullptr;
    }
    m_nLastDrawnPage = std::max(m_nLastDrawnPage, page);
    return image;
}
