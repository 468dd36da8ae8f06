/*
 * Connects an image view's commands to its document, to printing and to zooming, and adds a text
 * find whose hits can be stepped through. A find tries the OCR text itself first and the word
 * index second; a successful one on either route ends in SetSearchResults, which stores the hits,
 * shades them and scrolls to the first. m_nCurrentHit is an index into m_pResults and goes back to
 * 0 whenever that list is replaced or dropped. Hits number pages from 1, while the image and the
 * hilites number them from 0, so code passing between the two adds or subtracts one.
 */
#include "images/ui/PubImageView.h"

#include <cmath>
#include <cstdio>

#include "controllers/core/PubDocController.h"
#include "controllers/core/WordIndexManager.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "display/tabs/SearchFilesRoot.h"
#include "foundation/text/TypedTextFind.h"
#include "images/engine/TzImage.h"
#include "images/engine/TzImageFIImpl.h"
#include "images/ui/ContentCtrl.h"
#include "platform/fs/FileSystem.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"
#include "printing/iface/PrintUI.h"
#include "search/client/SearchVX.h"
#include "search/query/QueryRefusal.h"
#include "shell/kit/SearchProgress.h"
#include "shell/kit/dialogs/BasicZoomDialog.h"
#include "shell/kit/dialogs/ContentFindDlg.h"
#include "shell/kit/dialogs/GoToPageDlg.h"
#include "shell/kit/frame/ContentExceptions.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

CPubImageView::CPubImageView() {
    // Two levels of enabling: some commands need just a loaded image, while saving and printing
    // also need IsDocumentPage to hold.
    const auto loaded = [this](ui::CommandUI& c) { c.enable(IsLoadedImage()); };
    const auto documentLoaded = [this](ui::CommandUI& c) { c.enable(IsDocumentPage() && IsLoadedImage()); };
    // Looks the control up when a command runs, not when the view is built, so a view without a
    // document ignores the command. The handlers below capture this lambda by value because they
    // outlive the constructor.
    const auto ctrl = [this]() -> IContentCtrl* {
        CPubImageDoc* doc = GetPubDocument();
        return doc ? doc->GetContentCtrl() : nullptr;
    };
    for (int id : {ID_PROPERTIES, ID_PROPERTIES_MENU}) {
        onCommand(id, [ctrl] {
            if (IContentCtrl* c = ctrl()) c->OnProperties();
        });
        onUpdate(id, loaded);
    }
    onCommand(ID_SAVE_AS_PEX, [ctrl] {
        if (IContentCtrl* c = ctrl()) c->OnSaveAsPex();
    });
    onCommand(ID_SAVE_AS_NATIVE, [ctrl] {
        if (IContentCtrl* c = ctrl()) c->OnSaveAsNative();
    });
    onCommand(ID_SAVE_AS_IMAGE, [ctrl] {
        if (IContentCtrl* c = ctrl()) c->OnSaveAsImage();
    });
    for (int id : {ID_SAVE_AS_PEX, ID_SAVE_AS_NATIVE, ID_SAVE_AS_IMAGE}) onUpdate(id, documentLoaded);

    // Print, preview and page setup go through printing's interface; while it is absent they
    // stay off and say why.
    struct PrintCommand {
        int id;
        int kind;  // 0 print, 1 preview, 2 page setup
        bool condensed;
    };
    static constexpr PrintCommand kPrint[] = {
        {ID_PRINT_FULL, 0, false},       {ID_PRINT_CONDENSED, 0, true}, {ID_PREVIEW_FULL, 1, false},
        {ID_PREVIEW_CONDENSED, 1, true}, {ID_SETUP_FULL, 2, false},     {ID_SETUP_CONDENSED, 2, true},
    };
    for (const PrintCommand& command : kPrint) {
        const PrintCommand entry = command;
        onCommand(entry.id, [this, entry] {
            // The interface is fetched on each use, so printing that appears or goes away after
            // construction is noticed. The null checks repeat what the update handler tests, as
            // the command must not rely on that having run.
            cui::CPrintUI* print = cui::CPrintUI::GetPrintUI();
            CPubImageDoc* doc = GetPubDocument();
            // The id pointer is obtained through doc, so a non-null id also means that doc may be
            // used in the calls below.
            const CContentId* id = doc ? doc->GetContentId() : nullptr;
            if (print == nullptr || id == nullptr) return;
            if (entry.kind == 0)
                print->Print(*id, doc->GetDataType(), entry.condensed, false, nullptr);
            else if (entry.kind == 1)
                print->PrintPreview(*id, doc->GetDataType(), entry.condensed, false, nullptr);
            else
                print->PageSetup(*id, doc->GetDataType(), entry.condensed, nullptr);
        });
        onUpdate(entry.id, [this](ui::CommandUI& c) {
            const bool available = cui::CPrintUI::GetPrintUI() != nullptr;
            c.enable(available && IsDocumentPage() && IsLoadedImage());
            if (!available) c.setText(cui::kPrintUnavailable);
        });
    }
    // The view's own print and preview commands print the document full-sized.
    for (int id : {ID_PRINT, ID_PRINT_DIRECT, ID_PRINT_PREVIEW}) {
        onCommand(id, [this, id] {
            cui::CPrintUI* print = cui::CPrintUI::GetPrintUI();
            CPubImageDoc* doc = GetPubDocument();
            const CContentId* content = doc ? doc->GetContentId() : nullptr;
            if (print == nullptr || content == nullptr) return;
            if (id == ID_PRINT_PREVIEW)
                print->PrintPreview(*content, doc->GetDataType(), false, false, nullptr);
            else
                print->Print(*content, doc->GetDataType(), false, false, nullptr);
        });
    }
    onCommand(ID_GO_TO, [this] {
        if (!IsLoadedImage()) return;
        CGoToPageDlg dlg(this);
        // The dialog counts pages from 1 and the image from 0: page index 4 is shown as 5, and an
        // answer of 5 goes back as 4.
        dlg.SetPageRange(GetImage()->GetPage() + 1, 1, GetImage()->GetPageCount());
        if (dlg.doModal() == ui::IDOK) GetImage()->SetPage(dlg.GetPage() - 1);
    });
    onUpdate(ID_GO_TO, loaded);
    onCommand(ID_ZOOM_CUSTOM, [this] {
        if (!IsLoadedImage()) return;
        // The scale is a factor and the dialog takes whole percents, so 1.25 is offered as 125.
        // ZoomCustom divides by 100 again.
        CBasicZoomDialog dlg(static_cast<int>(GetImage()->GetZoomScale() * 100.0f), this);
        if (dlg.doModal() == ui::IDOK) ZoomCustom(dlg.m_nZoom);
    });
    onUpdate(ID_ZOOM_CUSTOM, loaded);
    onCommand(ID_ACTUAL_SIZE, [this] { ActualSize(); });
    onUpdate(ID_ACTUAL_SIZE, loaded);
}

// Null both when there is no document and when the document is of another class, so callers must
// check the result.
CPubImageDoc* CPubImageView::GetPubDocument() const {
    return dynamic_cast<CPubImageDoc*>(GetDocument());
}

// Without a suitable document this is false, which keeps the save and print commands off.
bool CPubImageView::IsDocumentPage() const {
    CPubImageDoc* doc = GetPubDocument();
    return doc != nullptr && doc->GetDataType() == 1;
}

void CPubImageView::OnInitialUpdate() {
    VXLogPPDebug("CPubImageView::OnInitialUpdate");
    CTzImageView::OnInitialUpdate();
}

void CPubImageView::ZoomCustom(int percent) {
    // A percentage of 100 is exactly the page's own size.
    ZoomKeepingCentre(static_cast<float>(percent) / 100.0f, false);
}

// Relies on ReportDrawError throwing to deliver the error text, which is then reported again as
// the page's own exception. If it returns normally, nothing more is shown.
void CPubImageView::OnDrawFailed(int status) {
    try {
        ReportDrawError(status);
    } catch (CVXException* e) {
        CPubImageDoc* doc = GetPubDocument();
        const CContentId* id = doc ? doc->GetContentId() : nullptr;
        // The text is copied before the exception is deleted, because the new exception is built
        // from it afterwards. The exception is thrown by pointer, so this handler has to free it.
        const std::string text = e->GetError();
        delete e;
        // An error can arrive with no document or no id; the fallbacks keep it reportable.
        CPubContentWndException page(id ? id->m_nKind : CContentId::kindDocument,
                                     doc ? doc->GetDataType() : 1, text.c_str());
        ReportVXException(&page, nullptr, false);
    }
}

void CPubImageView::onMouseUp(ui::MouseButton button, gfx::Point point, unsigned keys) {
    if (button == ui::MouseButton::Right) {
        // A hilite under the pointer takes precedence; the tracker is tried only when none is hit.
        // The base class gets the event in either case, after this test.
        std::shared_ptr<TzImage::CPageHilite> hit;
        if (HitTestHilites(hit, point.x, point.y))
            invalidate();
        else if (GetTracker() != nullptr)
            GetTracker()->hitTest(point);
    }
    CTzImageView::onMouseUp(button, point, keys);
}

// The update handlers call FindNextHit and FindPrevHit just to learn whether a step exists. Those
// two must therefore leave m_nCurrentHit alone; the command handlers move it once a step is really
// taken.
CViewerImageView::CViewerImageView() {
    onCommand(ID_FIND, [this] { OnEditFind(); });
    onUpdate(ID_FIND, [this](ui::CommandUI& c) { c.enable(HasRecognisedText()); });
    onCommand(ID_FIND_NEXT, [this] {
        const int i = FindNextHit();
        if (i < 0) return;
        // Shades the whole result list again before moving, so the hits are on the pages even if
        // their hilites were removed since the find.
        ShowSearchHits();
        m_nCurrentHit = i;
        GoToSearchHit(i);
    });
    onUpdate(ID_FIND_NEXT, [this](ui::CommandUI& c) { c.enable(HasRecognisedText() && FindNextHit() >= 0); });
    onCommand(ID_FIND_PREV, [this] {
        const int i = FindPrevHit();
        if (i < 0) return;
        ShowSearchHits();
        m_nCurrentHit = i;
        GoToSearchHit(i);
    });
    onUpdate(ID_FIND_PREV, [this](ui::CommandUI& c) { c.enable(HasRecognisedText() && FindPrevHit() >= 0); });
}

CViewerImageView::~CViewerImageView() = default;

// Tests the document's record and not the OCR file, so a find can still meet missing text and fall
// back to the word index. Without an id, a controller or a record the answer is false, and the
// find commands stay off.
bool CViewerImageView::HasRecognisedText() const {
    CPubImageDoc* doc = GetPubDocument();
    const CContentId* id = doc ? doc->GetContentId() : nullptr;
    cui::CPubDocController* docs = RqxGetPubDocController();
    cui::CDocumentData data;
    return id != nullptr && docs != nullptr && docs->GetDocument(*id, data) && data.m_bHasOcr;
}

CViewerImageView::SHit CViewerImageView::HitOfRow(const SResultSetRow& row) {
    SHit hit;
    hit.page = row.page;
    // Two 16-bit coordinates are packed in one value: 0x00640032 unpacks to left 50 and top 100.
    hit.left = static_cast<int>(row.point & 0xFFFF);
    hit.top = static_cast<int>(row.point >> 16);
    hit.right = static_cast<int>(row.secondPoint & 0xFFFF);
    hit.bottom = static_cast<int>(row.secondPoint >> 16);
    return hit;
}

std::shared_ptr<CSearchVX> CViewerImageView::GetSearchClient() {
    CPubImageDoc* doc = GetPubDocument();
    const CContentId* id = doc ? doc->GetContentId() : nullptr;
    CSimpleWordIndexManager* indexes = RqxGetWordIndexManager();
    if (indexes == nullptr || id == nullptr) return {};
    try {
        // The item's index lives under the bundle's private search-files root.
        return indexes->GetSearchClientForItem(GetCurrentSearchFilesFolder(), id->m_strId,
                                               NDocumentsTbl::eOcrImage, std::string());
    } catch (CVXException* e) {
        // A failure to get the index is turned into an empty client, which OnEditFind reports as a
        // general find error. The thrown pointer is freed here.
        delete e;
        return {};
    }
}

// Runs one find from dialog to result. Finding nothing clears the earlier hits and says so, while
// closing the dialog another way leaves them untouched.
void CViewerImageView::OnEditFind() {
    ui::Window* parent = ui::mainWindow();
    CContentFindDlg dlg(parent != nullptr ? parent : this);
    if (dlg.doModal() != CContentFindDlg::kFindButton) return;
    const std::string text = dlg.GetFindText();
    // The text as it stands in the OCR text comes first: each place is shaded over the words it
    // covers. A text that is no query of the word index and is not there is not found.
    std::vector<SHit> found;
    // A false return means there was no OCR text to read, so the word index has to answer. True
    // with no hits means the text was read and the typed words do not stand there.
    if (FindTypedTextInOcrText(text, found)) {
        if (!found.empty()) {
            SetSearchResults(std::move(found), text);
            return;
        }
        // A text that is also a valid index query gets a second chance in the index, since a query
        // can match where the literal text does not.
        if (!IsWordIndexQuery(text)) {
            ClearSearchHits();
            ui::messageBox("Finished searching the document. The search term was not found.", "",
                           plat::msgbox::MB_OK);
            return;
        }
    }
    std::shared_ptr<CSearchVX> search = GetSearchClient();
    if (!search) {
        VXLogPPError("CViewerImageView::OnSearch - NULL pSearch");
        ui::messageBox("Error performing find in document", "", plat::msgbox::MB_OK);
        return;
    }
    // The old results go before the search starts, so after a cancelled or failed search Find Next
    // and Find Previous have nothing to step through.
    m_pResults.reset();
    m_nCurrentHit = 0;
    TLookupTable<SResultSetRow> table;
    CSearchProgress progress(this);
    const ESCResult r = search->Search(text, &table, nullptr, 0, &progress, 0);
    if (r == ESCR_CANCELLED) return;  // the user stopped it: nothing to show, nothing to report
    if (r != ESCR_SUCCESS) {
        VXLogPPErrorF("Error performing find in CViewerImageView::OnSearch.  ESCResult = %d, term = %s",
                      static_cast<int>(r), text.c_str());
        // The search client is still needed here, as the message is made from it together with the
        // result code and the term.
        ui::messageBox(FindFailureMessage(search.get(), r, text, "Error performing find in document"), "",
                       plat::msgbox::MB_OK);
        return;
    }
    auto rows = std::make_unique<std::vector<SHit>>();
    // Hits keep the order in which the table delivers its rows, and stepping forward and back
    // follows that same order.
    for (const SResultSetRow* row = table.First(); row != nullptr; row = table.Next())
        rows->push_back(HitOfRow(*row));
    if (rows->empty()) {
        ClearSearchHits();
        ui::messageBox("Finished searching the document. The search term was not found.", "",
                       plat::msgbox::MB_OK);
        return;
    }
    SetSearchResults(std::move(*rows), text);
}

// Appends to hits and does not clear it, so the caller passes an empty list. The text is read from
// the file only when the cache key no longer matches; otherwise the pages kept from the last find
// are searched.
bool CViewerImageView::FindTypedTextInOcrText(const std::string& typed, std::vector<SHit>& hits) {
    auto* image = dynamic_cast<CTzImageFIImpl*>(GetImage().get());
    std::shared_ptr<IImageOcrText> ocr = GetImageOcrText();
    if (image == nullptr || !image->IsLoaded() || ocr == nullptr || image->GetOcrFilePath().empty()) return false;
    plat::fs::Status status;
    // The file is examined on every find, because its size and time are what show that the cached
    // text is out of date.
    if (plat::fs::status(image->GetOcrFilePath(), status) != 0 || status.isDirectory) return false;
    // The exhibit's name is part of the key because the same file may be read for another exhibit.
    // A rewritten file changes size or time and so gets a new key.
    const std::string key = image->GetOcrFilePath() + '\n' + image->GetExhibitName() + '\n' +
                            std::to_string(status.size) + '\n' + std::to_string(status.modificationTime);
    if (key != m_ocrText.key) {
        // The cache is emptied first and its key set only after a successful read. A failed read
        // thus leaves an empty key, and the next find tries again.
        m_ocrText = {};
        if (!ocr->GetPageTexts(image->GetOcrFilePath(), image->GetExhibitName(), m_ocrText.pages)) return false;
        m_ocrText.key = key;
    }
    for (const SOcrTextHit& hit : FindTypedTextInOcr(m_ocrText.pages, CTypedTextFinder(typed)))
        hits.push_back({hit.page + 1, hit.left, hit.top, hit.right, hit.bottom});
    return true;
}

// Drops the list and its shading together. The temporary hilite serves only to name the kind to
// remove, so hilites of other kinds stay.
void CViewerImageView::ClearSearchHits() {
    m_pResults.reset();
    m_nCurrentHit = 0;
    if (CTzImageDoc* doc = GetDocument()) doc->RemoveHilitesOfKind(CSearchHitHilite());
}

// The list must be stored before the two calls below, as both read m_pResults. An empty list is
// harmless to them: nothing is shaded, and the range check in GoToSearchHit rejects index 0.
void CViewerImageView::SetSearchResults(std::vector<SHit> hits, const std::string& term) {
    m_pResults = std::make_unique<std::vector<SHit>>(std::move(hits));
    m_strLastFind = term;
    ShowSearchHits();
    GoToSearchHit(0);
    m_nCurrentHit = 0;
}

void CViewerImageView::ShowSearchHits() {
    CTzImageDoc* doc = GetDocument();
    if (doc == nullptr || !m_pResults) return;
    // Removing the earlier search hilites first makes this repeatable: Find Next and Find Previous
    // call it on each step, and without the removal the same hits would pile up.
    doc->RemoveHilitesOfKind(CSearchHitHilite());
    for (const SHit& hit : *m_pResults) {
        auto hilite = std::make_shared<CSearchHitHilite>();
        hilite->m_nPage = hit.page - 1;
        hilite->m_crColor = TzImage::MakeColor(192, 192, 192);
        hilite->m_fScale = 1.0f;
        // A hit stores edges, a hilite a corner and a size: left 50, top 100, right 130, bottom
        // 120 becomes a rectangle at (50, 100), 80 wide and 20 high.
        hilite->m_rect = {static_cast<float>(hit.left), static_cast<float>(hit.top),
                          static_cast<float>(hit.right - hit.left), static_cast<float>(hit.bottom - hit.top)};
        hilite->m_bInteractive = false;
        doc->AddHilite(hilite);
    }
}

// Scrolls to a hit without changing m_nCurrentHit, which the callers set themselves. An index
// outside the list is ignored.
void CViewerImageView::GoToSearchHit(int index) {
    CTzImageDoc* doc = GetDocument();
    if (doc == nullptr || !m_pResults || index < 0 || index >= static_cast<int>(m_pResults->size())) return;
    const SHit& hit = (*m_pResults)[static_cast<std::size_t>(index)];
    // This hilite is a local target for scrolling and is not added to the document; the shading on
    // the page comes from ShowSearchHits. It carries the document's hilite scale instead of 1.
    CSearchHitHilite hilite;
    hilite.m_nPage = hit.page - 1;
    hilite.m_crColor = TzImage::MakeColor(192, 192, 192);
    hilite.m_fScale = doc->GetHiliteScale();
    hilite.m_rect = {static_cast<float>(hit.left), static_cast<float>(hit.top),
                     static_cast<float>(hit.right - hit.left), static_cast<float>(hit.bottom - hit.top)};
    hilite.m_bInteractive = false;
    ScrollToHilite(hilite);
}

void CViewerImageView::VisiblePageRect(int& left, int& top, int& right, int& bottom) const {
    const TzImage::RectF page = ClientToImageRect(clientRect());
    // Rounds to the nearest whole pixel, also left of or above the page: -0.7 becomes -1, where a
    // plain cast would give 0.
    const auto round = [](float v) { return static_cast<int>(std::floor(v + 0.5f)); };
    left = round(page.X);
    top = round(page.Y);
    // The sum is rounded, not position and width apart, so the two rounding errors cannot add up.
    right = round(page.X + page.Width);
    bottom = round(page.Y + page.Height);
}

bool CViewerImageView::IsVisible(const SHit& hit) const {
    // A hit on another page is never visible, which lets the stepping loops stop at the first hit
    // off the current page.
    if (!GetImage() || hit.page != GetImage()->GetPage() + 1) return false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    VisiblePageRect(left, top, right, bottom);
    // The hit's bottom-right corner decides.
    return hit.right >= left && hit.right <= right && hit.bottom >= top && hit.bottom <= bottom;
}

// Gives the index of the hit to go to next, or -1 when there is none. Hits already in view are
// skipped, so a step brings something new on screen.
int CViewerImageView::FindNextHit() {
    if (!m_pResults || !GetImage()) return -1;
    const int count = static_cast<int>(m_pResults->size());
    // Covers the last hit and also an empty list, where count - 1 is -1.
    if (m_nCurrentHit >= count - 1) return -1;
    // This is the page on display now, which need not be the current hit's page if the user has
    // turned pages since.
    const int page = GetImage()->GetPage() + 1;
    if ((*m_pResults)[static_cast<std::size_t>(m_nCurrentHit + 1)].page != page) return m_nCurrentHit + 1;
    // With hit 0 current, hits 1 and 2 in view and hit 3 on the next page, the result is 3. If all
    // the remaining hits are in view, it is -1.
    for (int i = m_nCurrentHit + 1; i < count; ++i)
        if (!IsVisible((*m_pResults)[static_cast<std::size_t>(i)])) return i;
    return -1;
}

// The mirror of FindNextHit, walking towards the start: with hit 5 current, hits 4 and 3 in view
// and hit 2 scrolled off above, the result is 2. At hit 0 there is no earlier one, so the result
// is -1.
int CViewerImageView::FindPrevHit() {
    if (!m_pResults || !GetImage() || m_nCurrentHit <= 0) return -1;
    const int page = GetImage()->GetPage() + 1;
    if ((*m_pResults)[static_cast<std::size_t>(m_nCurrentHit - 1)].page != page) return m_nCurrentHit - 1;
    for (int i = m_nCurrentHit - 1; i >= 0; --i)
        if (!IsVisible((*m_pResults)[static_cast<std::size_t>(i)])) return i;
    return -1;
}
