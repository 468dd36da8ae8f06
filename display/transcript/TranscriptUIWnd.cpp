/*
 * Runs the window that shows one transcript: its tool bar with zoom box and page button, its
 * commands, and the stepping from hit to hit after a search. The viewer window builds the bar in
 * OnCreate and later, in CreateTxWnd, opens a temp file of the transcript and places the view
 * under the bar. Commands reach the bar's handlers first, then the window's table, which the
 * constructors fill with lambdas that look up the view, print service and operations when they
 * run. Zoom is one process-wide number that bars and windows read again when the zoom event fires.
 * Hits are kept twice, in the window and in the view, so a new search has to clear both.
 */
#include "display/transcript/TranscriptUIWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <utility>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleTranscript.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/SignatureDlg.h"
#include "controllers/core/WordIndexManager.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "display/TXOptions.h"
#include "display/TranscriptOps.h"
#include "display/TxTypedTextFind.h"
#include "display/transcript/TxFindHints.h"
#include "display/transcript/TxToolIcons.h"
#include "foundation/files/TempFile.h"
#include "foundation/text/LogLocation.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"
#include "printing/iface/PrintUI.h"
#include "printstyles/ThemeManager.h"
#include "search/client/SearchClient.h"
#include "search/client/SearchVX.h"
#include "search/query/QueryRefusal.h"
#include "shell/kit/SearchProgress.h"
#include "shell/kit/dialogs/ContentFindDlg.h"
#include "shell/kit/dialogs/GoToPageDlg.h"
#include "shell/kit/dialogs/ZoomDialog.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "video/VideoServices.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// Written through txzoom::Set alone, which clamps, so a reader gets a value within
// kMinZoom..kMaxZoom without checking.
int g_nTranscriptZoom = 100;  // process-wide, not saved

constexpr const char* kNotFound = "Finished searching the transcript. The search term was not found.";
constexpr int kToolSaveAs = 32929;
constexpr int kToolProperties = 32845;
// Preview and print are handled by the rows with these same numbers in RegisterPrintCommands; a
// change here without one there leaves the button with no handler.
constexpr int kToolPreview = 32938;
constexpr int kToolPrint = 33072;
constexpr int kToolSearch = 32946;
constexpr int kToolFindPrev = 32930;
constexpr int kToolFindNext = 32931;
constexpr int kToolPlayVideo = 32921;

// The tool bar's buttons before the page button, in order; a group begins with a separator.
struct ToolButton {
    int id;
    bool group;
    // Null keeps the tooltip the button already has, both when the bar is built and when
    // ShowReason wants to restore the normal text.
    const char* tip;
};
// Why Find Next, Find Previous and Signature are grey.
constexpr const char* kNoSearchHits = "Search the transcript first: there are no hits to step through.";
constexpr const char* kNoLaterHit = "There is no hit after this one.";
constexpr const char* kNoEarlierHit = "There is no hit before this one.";
constexpr const char* kNoSignatures = "This transcript has no signatures.";

// Read twice: Create takes the button order from it, and ShowReason finds in it the normal tooltip
// to put back once a command is available again.
constexpr ToolButton kToolButtons[] = {
    {kToolSaveAs, true, "Save As"},        {kToolProperties, true, "Properties"},
    {kToolPreview, true, "Print Preview"}, {kToolPrint, false, nullptr},
    {kToolSearch, true, "Search"},         {kToolFindPrev, false, "Find Previous"},
    {kToolFindNext, false, "Find Next"},   {kToolPlayVideo, true, "Play Video"},
};

// The entries must stay ascending and contain 100: Fill selects "100%", and SetZoomValue finds the
// place for an extra entry by the first value that is not smaller.
std::vector<int> zoomList(int kind) {
    if (kind == 1) return {50, 75, 87, 100, 125, 150, 200};
    return {87, 100, 125, 150, 200};
}

// The one text form of a zoom entry. Lookups compare it exactly, and reading back relies on atoi
// stopping at the percent sign, so "87%" gives 87.
std::string percentText(int percent) {
    return std::to_string(percent) + "%";
}

}  // namespace

// ---- zoom ----

int txzoom::Clamp(int percent) {
    return std::clamp(percent, kMinZoom, kMaxZoom);
}

int txzoom::Get() {
    return g_nTranscriptZoom;
}

// Stores the number and tells nobody. A caller has to fire the zoom event afterwards, as
// OnZoomChosen does, or update its own view and bar, as SetZoom and ZoomBy do.
void txzoom::Set(int percent) {
    g_nTranscriptZoom = Clamp(percent);
}

CXTPZoomComboBox::CXTPZoomComboBox(ui::ToolBar& bar, int id, int kind)
    : m_bar(bar), m_nId(id), m_nKind(kind) {
    // The combo box must be on the bar before Fill runs, because List looks it up there by its id.
    bar.addComboBox(id, kWidth, false, false);
    Fill();
}

ui::ListControl CXTPZoomComboBox::List() const {
    return ui::ListControl(m_bar.control(m_nId).control());
}

void CXTPZoomComboBox::Fill() {
    ui::ListControl combo = List();
    combo.resetContent();
    for (const int percent : zoomList(m_nKind)) combo.addString(percentText(percent));
    combo.setCurSel(combo.findStringExact("100%"));
}

// Without a selection the answer is 100, the same entry Fill selects.
int CXTPZoomComboBox::GetZoomValue() const {
    ui::ListControl combo = List();
    const int selected = combo.curSel();
    if (selected < 0) return 100;
    return std::atoi(combo.itemText(selected).c_str());
}

// Selects a percentage, adding it in order when the list lacks it. With the list 50, 75, 87, 100,
// 125, 150, 200, the value 110 goes in before 125, and 300, larger than them all, goes to the end.
// With refill the standard list is restored first, so an extra entry from an earlier zoom
// disappears; without it such entries stay.
void CXTPZoomComboBox::SetZoomValue(int percent, bool refill) {
    if (refill) Fill();
    ui::ListControl combo = List();
    const std::string text = percentText(percent);
    if (combo.findStringExact(text) < 0) {
        // The list has no insertion at a place: it is laid out again with the entry in order.
        std::vector<std::string> entries;
        // The texts have to be copied out before resetContent empties the box.
        for (int i = 0; i < combo.count(); ++i) entries.push_back(combo.itemText(i));
        auto at = std::find_if(entries.begin(), entries.end(),
                               [percent](const std::string& e) { return std::atoi(e.c_str()) >= percent; });
        entries.insert(at, text);
        combo.resetContent();
        for (const std::string& e : entries) combo.addString(e);
    }
    combo.setCurSel(combo.findStringExact(text));
}

// ---- tool bars ----

CMainTranscriptToolBar::CMainTranscriptToolBar(ui::Window* parent, ITxToolBarCmd* owner)
    : ui::ToolBar(parent), m_pOwner(owner) {
    // The bar both sends and receives the zoom event, so a choice made in one bar also reaches the
    // zoom boxes of the other open transcripts.
    RegisterProducer(kZoomEvent, kZoomCode);
    Subscribe(kZoomEvent, kZoomCode);
    onCommand(IDC_PAGE, [this] { OnPageButton(); });
    onCommand(IDC_ZOOM, [this] { OnZoomChosen(); });
    onUpdate(IDC_PAGE, [](ui::CommandUI& c) { c.enable(); });
    onUpdate(IDC_ZOOM, [](ui::CommandUI& c) { c.enable(); });
}

CMainTranscriptToolBar::~CMainTranscriptToolBar() = default;

bool CViewerTranscriptToolbar::Create() {
    if (!createBar()) return false;
    RegisterTxToolIcons();
    // The zoom box stands after the print button; the buttons keep their table order.
    for (const ToolButton& b : kToolButtons) {
        // The print button has no text of its own: the layer's default tooltip stays.
        ui::ToolControl button = addButton(b.id, b.group);
        if (b.tip != nullptr) button.setTooltip(b.tip);
        if (b.id != kToolPrint) continue;
        m_pZoomBox = std::make_unique<CXTPZoomComboBox>(*this, IDC_ZOOM, 1);
        control(IDC_ZOOM).setTooltip("Magnification");
        // The box has just been filled with 100% selected; a bar made while the process-wide zoom
        // is 150 has to be moved to that entry. The list is fresh, so no refill is needed.
        m_pZoomBox->SetZoomValue(txzoom::Get(), false);
    }
    ui::ToolControl page = addButton(IDC_PAGE, true);
    page.setStyle(ui::ToolStyle::Caption);
    page.setRightAligned(true);
    // Has to be set before UpdateCaption, which returns at once while the flag is false.
    m_bPageButton = true;
    UpdateCaption();
    return true;
}

// Writes, for example, "Page 12 of 340", where the second number is the last page's number and not
// a count of pages. The buffer suffices for two ints of full length. The layout call follows
// because the caption's width changes with its digits.
void CMainTranscriptToolBar::UpdateCaption() {
    if (!isCreated() || !m_bPageButton) return;
    char text[64];
    std::snprintf(text, sizeof text, "Page %d of %d", m_nFirstVisible, m_nLastPage);
    ui::ToolControl page = control(IDC_PAGE);
    page.setCaption(text);
    page.setTooltip("Go to Specific Page");
    layout();
}

// The numbers are stored even while the bar does not exist yet, since the caption and the Go to
// Page dialog read them later.
void CMainTranscriptToolBar::OnVisiblePages(int firstVisible, int lastVisible, int firstPage, int lastPage) {
    m_nFirstVisible = firstVisible;
    m_nLastVisible = lastVisible;
    m_nFirstPage = firstPage;
    m_nLastPage = lastPage;
    UpdateCaption();
    if (isCreated()) invalidate();
}

void CMainTranscriptToolBar::ShowZoom(int percent, bool refill) {
    if (m_pZoomBox) m_pZoomBox->SetZoomValue(percent, refill);
}

// Shows why a button is disabled as its tooltip, or with an empty reason puts back the text from
// kToolButtons. A command that is not in the table, or has a null tip there, keeps its tooltip
// when the reason is empty. Updates that do not come from a tool bar button are ignored.
void CMainTranscriptToolBar::ShowReason(ui::CommandUI& state, const std::string& reason) {
    if (state.control == nullptr || state.control->type() != ui::ToolControlType::Button) return;
    std::string tip = reason;
    if (tip.empty()) {
        for (const ToolButton& b : kToolButtons)
            if (b.id == state.id && b.tip != nullptr) tip = b.tip;
        if (tip.empty()) return;
    }
    ui::ToolControl button = *state.control;
    // Update handlers run again and again, so the tooltip is written only when its text differs.
    if (button.tooltip() != tip) button.setTooltip(tip);
}

void CMainTranscriptToolBar::OnPageButton() {
    CGoToPageDlg dlg(nullptr);
    dlg.SetPageRange(m_nFirstVisible, m_nFirstPage, m_nLastPage);
    if (dlg.doModal() != ui::IDOK || m_pOwner == nullptr) return;
    // The dialog works with page numbers, GoToPage with an index from zero: if the first page is 5
    // and the user chooses 12, the index is 7.
    m_pOwner->GoToPage(dlg.GetPage() - m_nFirstPage);
}

void CMainTranscriptToolBar::OnZoomChosen() {
    if (!m_pZoomBox) return;
    // The box's choice becomes the process-wide zoom; every window and bar follows the event.
    txzoom::Set(m_pZoomBox->GetZoomValue());
    Fire(kZoomEvent, kZoomCode);
}

void CMainTranscriptToolBar::OnEvent(CKvoEvent* event) {
    // The event is used without a value, so the sender must have called txzoom::Set before firing.
    // The list is not refilled, which leaves an extra entry in place.
    if (event->GetCategory() == kZoomEvent && event->GetCode() == kZoomCode) ShowZoom(txzoom::Get(), false);
}

bool CMainTranscriptToolBar::onCmdMsg(ui::CommandMessage& msg) {
    return handleOwn(msg);
}

// ---- base window ----

CBaseTranscriptUIWnd::CBaseTranscriptUIWnd() {
    Subscribe(COptionsControllerEvent::kCategory, COptionsControllerEvent::kCode);
    Subscribe(CMainTranscriptToolBar::kZoomEvent, CMainTranscriptToolBar::kZoomCode);
    // Safe to do before the view and content id are set, because the handlers capture the window
    // and read both members when a command runs.
    RegisterCommands();
}

CBaseTranscriptUIWnd::~CBaseTranscriptUIWnd() {
    // The view shows a document opened from the temp file's path, so the view goes first and the
    // file after it.
    m_pView.reset();
    m_pTempFile.reset();
}

bool CBaseTranscriptUIWnd::CreateWnd(ui::Window* parent, const gfx::Rect& rect) {
    setParent(parent);
    if (!create(ui::WindowKind::Child, rect)) return false;
    // A negative result from OnCreate takes the new window down again, and the caller gets false
    // with no window left behind.
    if (OnCreate() < 0) {
        destroy();
        return false;
    }
    show();
    return true;
}

void CBaseTranscriptUIWnd::onDestroy() {
    m_pTempFile.reset();
    ui::Window::onDestroy();
}

void CBaseTranscriptUIWnd::TextSelected(const CTranscriptRange&, const CTranscriptPoint&) {
    VXLogPPDebug(__PRETTY_FUNCTION__);
}

// Selects a range and scrolls to its start. A range whose start equals its end has nothing to
// shade, so it is stretched to position 255 of its line: (3, 12, 0) to itself becomes (3, 12, 0)
// to (3, 12, 255).
void CBaseTranscriptUIWnd::ShowRange(const CTranscriptRange& range) {
    if (!m_pView) return;
    CTranscriptRange shown = range;
    if (range.GetStart() == range.GetEnd()) {
        const CTranscriptPoint p = range.GetStart();
        shown = CTranscriptRange(p, CTranscriptPoint(p.GetPage(), p.GetLine(), 255));
    }
    m_pView->SetSelection(shown);
    m_pView->ScrollTo(static_cast<int>(shown.GetStart().GetPage()),
                      static_cast<int>(shown.GetStart().GetLine()), true, false);
}

void CBaseTranscriptUIWnd::GoToPage(int pageIndex) {
    if (m_pView) m_pView->ScrollTo(pageIndex, 0, true, true);
}

std::vector<CTranscriptRange> CBaseTranscriptUIWnd::GetHitsOnLine(const CContentId&, int pageIndex,
                                                                  int line) {
    // Packed points compare as unsigned numbers: the line runs from (page, line, 0) to just
    // before the first point of the next line. A point hit lies on its point's line; a range
    // on every line from its start's to its end's.
    const std::uint32_t from = CTranscriptPoint(pageIndex, line, 0).GetValue();
    // The position fills the low byte of a packed point, so adding 0x100 to position 0 of a line
    // gives the first point of the next one; this bound is exclusive.
    const std::uint32_t to = from + 0x100u;
    std::vector<CTranscriptRange> out;
    for (const CTranscriptRange& hit : m_hits) {
        const std::uint32_t first =
            hit.GetStart().GetValue() == 0 ? hit.GetEnd().GetValue() : hit.GetStart().GetValue();
        if (first < to && hit.GetEnd().GetValue() >= from) out.push_back(hit);
    }
    return out;
}

// Empties the window's own list only; the view's m_hits and m_hitSpans are separate, and Find
// clears them itself.
void CBaseTranscriptUIWnd::ClearHits() {
    m_hits.clear();
    invalidate();
    if (m_pView) m_pView->Invalidate(true);
}

// Replaces the list, whereas SetHits and AddHitPoints add to it. It does not ask for a repaint.
bool CBaseTranscriptUIWnd::SetHitRanges(const std::vector<CTranscriptRange>& ranges) {
    m_hits = ranges;
    return true;
}

// Stores a point as a range from the zero point to that point. GetHitPoints and GetHitsOnLine
// recognise a point hit by that zero start, so the form must stay the same in all three. The
// search text is not used.
bool CBaseTranscriptUIWnd::AddHitPoints(const std::vector<CTranscriptPoint>& points, const std::string&) {
    for (const CTranscriptPoint& p : points) m_hits.emplace_back(CTranscriptPoint(), p);
    return true;
}

// Adds to the caller's vector without emptying it first. For a range hit the point is its start.
bool CBaseTranscriptUIWnd::GetHitPoints(std::vector<CTranscriptPoint>& points) {
    // A point hit's start is the zero point: its point is its end, as it was added.
    for (const CTranscriptRange& hit : m_hits)
        points.push_back(hit.GetStart().GetValue() == 0 ? hit.GetEnd() : hit.GetStart());
    return true;
}

std::string CBaseTranscriptUIWnd::GetContentFilePath() {
    CBundleManager* bundles = GetBundleManager();
    return bundles ? bundles->GetTranscriptPath(m_contentId) : std::string();
}

// Handles kind 1, where the first number is a packed point, and refuses other kinds with false. A
// hit of kind 1 counts as handled even when there is no view to scroll.
bool CBaseTranscriptUIWnd::DisplayHit(int kind, int a, int, int, int, int) {
    if (kind != 1) return false;
    const CTranscriptPoint point = CTranscriptPoint::FromValue(static_cast<std::uint32_t>(a));
    if (m_pView) {
        m_pView->ScrollTo(static_cast<int>(point.GetPage()), static_cast<int>(point.GetLine()), true, false);
        m_pView->Invalidate(true);
    }
    return true;
}

// Uses the same cases as AuxTextPresent, with the witness certificate as the default in both, so
// the reason shown belongs to the text that was tested.
std::string CBaseTranscriptUIWnd::MissingAuxText(int command) {
    switch (command) {
        case ID_COVER_PAGE:
            return "This transcript has no cover page.";
        case ID_ERRATA_SHEET:
            return "This transcript has no errata sheet.";
        default:
            return "This transcript has no witness certificate.";
    }
}

// A text counts as present when its section exists and is not empty. Without a view or aux data
// the answer is false, which disables the commands that depend on it.
bool CBaseTranscriptUIWnd::AuxTextPresent(int command) const {
    const CTXAuxData* aux = m_pView ? m_pView->GetAuxData() : nullptr;
    if (aux == nullptr) return false;
    switch (command) {
        case ID_COVER_PAGE:
            return aux->m_coverPageRTF.IsPresent() && !aux->m_coverPageRTF.text.empty();
        case ID_ERRATA_SHEET:
            return aux->m_errataSheetRTF.IsPresent() && !aux->m_errataSheetRTF.text.empty();
        default:
            return aux->m_witnessCertificateRTF.IsPresent() && !aux->m_witnessCertificateRTF.text.empty();
    }
}

// Adds a slash only when the folder lacks one: "bundles/a" and "bundles/a/" both give
// "bundles/a/SearchFiles". An empty bundle folder gives the bare name "SearchFiles", and no bundle
// manager gives an empty string.
std::string CBaseTranscriptUIWnd::GetSearchFilesFolder() {
    CBundleManager* bundles = GetBundleManager();
    if (bundles == nullptr) return {};
    std::string folder = bundles->GetCurrentBundleFolder();
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder + "SearchFiles";
}

// Adds to the hits already held, so a fresh search needs ClearHits before it; otherwise the old
// hits stay shaded beside the new ones.
void CBaseTranscriptUIWnd::SetHits(const std::vector<CTranscriptRange>& hits, const std::string&) {
    m_hits.insert(m_hits.end(), hits.begin(), hits.end());
    if (m_pView) m_pView->Invalidate(true);
}

void CBaseTranscriptUIWnd::RegisterPrintCommands() {
    using cui::CPrintUI;
    using Action = std::function<void(CPrintUI&)>;
    // One row per command: its id and the call it makes on the print service. The rows 32938 and
    // 33072 repeat the calls of 32793 and 32816 so that the tool bar's buttons do the same work
    // under their own ids.
    const std::pair<int, Action> plain[] = {
        {32790, [this](CPrintUI& p) { p.PageSetup(m_contentId, 0, false, nullptr); }},
        {32791, [this](CPrintUI& p) { p.PageSetup(m_contentId, 0, true, nullptr); }},
        {32792, [this](CPrintUI& p) { p.PageSetupWordIndex(m_contentId, nullptr); }},
        {32793, [this](CPrintUI& p) { p.PrintPreview(m_contentId, 0, false, false, nullptr); }},
        {32938, [this](CPrintUI& p) { p.PrintPreview(m_contentId, 0, false, false, nullptr); }},
        {32814, [this](CPrintUI& p) { p.PrintPreview(m_contentId, 0, true, false, nullptr); }},
        {32815, [this](CPrintUI& p) { p.PreviewWordIndex(m_contentId, nullptr); }},
        {32816, [this](CPrintUI& p) { p.Print(m_contentId, 0, false, false, nullptr); }},
        {33072, [this](CPrintUI& p) { p.Print(m_contentId, 0, false, false, nullptr); }},
        {32797, [this](CPrintUI& p) { p.Print(m_contentId, 0, true, false, nullptr); }},
        {32798, [this](CPrintUI& p) { p.PrintWordIndex(m_contentId, nullptr); }},
    };
    for (const auto& entry : plain) {
        const int id = entry.first;
        // Copied into the handler because the table is a local array, gone when this function
        // returns, while the handlers live on with the window.
        const Action action = entry.second;
        onCommand(id, [action] {
            if (CPrintUI* p = CPrintUI::GetPrintUI()) action(*p);
        });
        // The print service is asked for at each update and not once here, so commands registered
        // before the service exists become available when it does.
        onUpdate(id, [](ui::CommandUI& c) {
            c.enable(CPrintUI::GetPrintUI() != nullptr);
            if (!c.enabled) c.setPrompt(cui::kPrintUnavailable);
        });
    }
    // The cover page, errata sheet and witness certificate: also only when the transcript has the text.
    using AuxAction = std::function<void(CPrintUI&, CTXAuxData&)>;
    // The middle value names the text the command needs. It is passed to AuxTextPresent and
    // MissingAuxText, which know ID_COVER_PAGE and its fellows but not the print ids.
    const std::tuple<int, int, AuxAction> texts[] = {
        {33070, ID_COVER_PAGE, [this](CPrintUI& p, CTXAuxData& a) { p.PageSetupCoverPage(a, m_contentId); }},
        {33071, ID_ERRATA_SHEET,
         [this](CPrintUI& p, CTXAuxData& a) { p.PageSetupErrataSheet(a, m_contentId); }},
        {33085, ID_WITNESS_CERTIFICATE,
         [this](CPrintUI& p, CTXAuxData& a) { p.PageSetupWitnessCertificate(a, m_contentId); }},
        {33068, ID_COVER_PAGE, [this](CPrintUI& p, CTXAuxData& a) { p.PreviewCoverPage(a, m_contentId); }},
        {33069, ID_ERRATA_SHEET,
         [this](CPrintUI& p, CTXAuxData& a) { p.PreviewErrataSheet(a, m_contentId); }},
        {33086, ID_WITNESS_CERTIFICATE,
         [this](CPrintUI& p, CTXAuxData& a) { p.PreviewWitnessCertificate(a, m_contentId); }},
        {33062, ID_COVER_PAGE, [this](CPrintUI& p, CTXAuxData& a) { p.PrintCoverPage(a, m_contentId); }},
        {33063, ID_ERRATA_SHEET, [this](CPrintUI& p, CTXAuxData& a) { p.PrintErrataSheet(a, m_contentId); }},
        {33087, ID_WITNESS_CERTIFICATE,
         [this](CPrintUI& p, CTXAuxData& a) { p.PrintWitnessCertificate(a, m_contentId); }},
    };
    for (const auto& entry : texts) {
        const int id = std::get<0>(entry);
        const int text = std::get<1>(entry);
        const AuxAction action = std::get<2>(entry);
        onCommand(id, [this, action] {
            CPrintUI* p = CPrintUI::GetPrintUI();
            // Fetched when the command runs, because the view can be replaced after registration;
            // with no view or no aux data the command does nothing.
            CTXAuxData* aux = m_pView ? m_pView->GetAuxData() : nullptr;
            if (p != nullptr && aux != nullptr) action(*p, *aux);
        });
        onUpdate(id, [this, text](ui::CommandUI& c) {
            // The missing print service is reported before a missing text, since without it the
            // text would make no difference.
            if (CPrintUI::GetPrintUI() == nullptr) {
                c.enable(false);
                c.setPrompt(cui::kPrintUnavailable);
                return;
            }
            c.enable(AuxTextPresent(text));
            if (!c.enabled) c.setPrompt(MissingAuxText(text));
        });
    }
}

void CBaseTranscriptUIWnd::OnEvent(CKvoEvent* event) {
    if (event->GetCategory() == COptionsControllerEvent::kCategory &&
        event->GetCode() == COptionsControllerEvent::kCode) {
        auto* options = dynamic_cast<COptionsControllerEvent*>(event);
        // The options controller sends the same event for several kinds of options; those that are
        // not about the transcript display end here.
        if (options == nullptr || options->m_nKind != kOptionsKindTranscriptDisplay) return;
        if (m_pView) m_pView->RefreshLayout();
        // The documents read their aux data with the process-wide choice, set again from the options.
        if (COptionsController* controller = RqxGetOptionsController()) {
            if (const CTranscriptDisplayOptions* display = controller->GetTranscriptDisplayOptions())
                SetUseReporterSettings(display->m_bUseReporterSettings);
        }
        return;
    }
    if (event->GetCategory() == CMainTranscriptToolBar::kZoomEvent &&
        event->GetCode() == CMainTranscriptToolBar::kZoomCode && m_pView)
        m_pView->SetZoom(GetZoom());
}

void CBaseTranscriptUIWnd::RegisterCommands() {
    RegisterPrintCommands();
    auto hasSelection = [this](ui::CommandUI& c) { c.enable(m_pView && m_pView->HasSelection()); };
    for (const int id : {static_cast<int>(ID_COPY), static_cast<int>(ID_CONTEXT_COPY)}) {
        onCommand(id, [this] {
            if (m_pView) m_pView->CopyCommand();
        });
        onUpdate(id, hasSelection);
    }
    // The transcript operations: disabled with their reason while none is registered or while
    // the operation waits for a later part of the program.
    auto opsUpdate = [](ui::CommandUI& c) {
        ITranscriptOps* ops = GetTranscriptOps();
        const std::string reason = ops ? ops->UnavailableReason(c.id) : kTranscriptOpsUnavailable;
        c.enable(reason.empty());
        if (!reason.empty()) c.setPrompt(reason);
        CMainTranscriptToolBar::ShowReason(c, reason);
    };
    // Save as: the command's format in the save dialog's type list.
    const std::pair<int, int> saveFormats[] = {
        {ID_SAVE_AS, 1},     {ID_SAVE_AS_SCRIVEX, 1}, {ID_SAVE_AS_ASCII, 2}, {ID_SAVE_AS_RTF, 4},
        {ID_SAVE_AS_XML, 5}, {ID_SAVE_AS_PTF, 6},     {ID_SAVE_AS_SBF, 7},   {ID_SAVE_AS_MDB, 8}};
    for (const auto& entry : saveFormats) {
        const int format = entry.second;
        onCommand(entry.first, [this, format] {
            if (ITranscriptOps* ops = GetTranscriptOps()) ops->SaveTranscriptAs(format, m_contentId, this);
        });
        onUpdate(entry.first, opsUpdate);
    }
    onCommand(ID_SAVE_BUNDLE_TVX, [this] {
        ITranscriptOps* ops = GetTranscriptOps();
        if (ops == nullptr) return;
        CPublisherAppManager* manager = RqxGetAppManager();
        // The last argument says whether the program runs as the viewer; with no application
        // manager it is passed as false.
        ops->SaveBundleAs(4, m_contentId, nullptr, manager != nullptr && manager->m_bViewer);
    });
    onUpdate(ID_SAVE_BUNDLE_TVX, opsUpdate);
    onCommand(ID_PROPERTIES, [this] {
        if (m_pView) m_pView->ShowDocumentProperties();
    });
    onUpdate(ID_PROPERTIES, opsUpdate);
    for (const int id : {static_cast<int>(ID_COVER_PAGE), static_cast<int>(ID_ERRATA_SHEET),
                         static_cast<int>(ID_WITNESS_CERTIFICATE)}) {
        onCommand(id, [this, id] {
            ITranscriptOps* ops = GetTranscriptOps();
            CTXAuxData* aux = m_pView ? m_pView->GetAuxData() : nullptr;
            if (ops == nullptr || aux == nullptr) return;
            if (id == ID_COVER_PAGE)
                ops->ShowCoverPage(*aux);
            else if (id == ID_ERRATA_SHEET)
                ops->ShowErrataSheet(*aux);
            else
                ops->ShowWitnessCertificate(*aux);
        });
        onUpdate(id, [this, opsUpdate](ui::CommandUI& c) {
            // The operations' own reason comes first and stays if it disables the command. The
            // missing text is given as the reason only for a command that would otherwise be
            // enabled.
            opsUpdate(c);
            if (!c.enabled || AuxTextPresent(c.id)) return;
            c.enable(false);
            c.setPrompt(MissingAuxText(c.id));
        });
    }
}

// ---- viewer window ----

CViewerTranscriptUIWnd::CViewerTranscriptUIWnd() {
    // Made once per window and shared with the view, so a view made again by CreateTxWnd gets the
    // same options object.
    m_pOptions = std::make_shared<CTXOptions>();
    Subscribe(CTzVideoEvent::kCategory, CTzVideoEvent::kCode);
    RegisterProducer(CTzVideoEvent::kCategory, CTzVideoEvent::kCode);
    RegisterViewerCommands();
}

CViewerTranscriptUIWnd::~CViewerTranscriptUIWnd() {
    m_pView.reset();
    m_pToolBar.reset();
    m_pTempFile.reset();
}

// Reads the value back after setting it, so the view and the box show the clamped number: a
// request for 5 appears as 10. No zoom event is fired here.
void CViewerTranscriptUIWnd::SetZoom(int percent) {
    txzoom::Set(percent);
    if (m_pView) m_pView->SetZoom(txzoom::Get());
    if (m_pToolBar) m_pToolBar->ShowZoom(txzoom::Get(), true);
}

int CViewerTranscriptUIWnd::OnCreate() {
    m_pToolBar = std::make_unique<CViewerTranscriptToolbar>(this, this);
    // Zero is returned even without a bar, so CreateWnd keeps the window and the transcript can
    // still open; onSize then gives the view the full height.
    if (!m_pToolBar->Create()) return 0;
    // The bar takes its place at the top now, not only once a view is laid out below it.
    const gfx::Rect client = clientRect();
    onSize(client.width(), client.height());
    return 0;
}

// Opens the transcript and builds its view, replacing an earlier one. False means that the temp
// file or the session could not be made. It needs the window to exist, since the view becomes its
// child and takes its client size.
bool CViewerTranscriptUIWnd::CreateTxWnd() {
    CBundleManager* bundles = GetBundleManager();
    CPubBundle* bundle = bundles ? bundles->GetCurrentBundle() : nullptr;
    CPubBundleTranscript record;
    // No current bundle, or no record for this id in it, is not treated as a failure: the window
    // stays without a view, and the other methods check for that.
    if (bundle == nullptr || !bundle->GetTranscript(m_contentId, record)) return true;
    const std::string path = bundles->GetTranscriptPath(m_contentId);
    m_pTempFile.reset();
    try {
        m_pTempFile = std::make_unique<CTempFile>(path.c_str(), true);
    } catch (CVXException* e) {
        ReportVXException(e, nullptr, true);
        return false;
    }
    CTXSessionMgr* sessions = RqxGetTranscriptManager();
    // The session is opened on the temp file's path and not on the bundle's, so m_pTempFile has to
    // live as long as the document is in use.
    CTXFile* document = sessions ? sessions->OpenSession(m_pTempFile->GetPath().c_str(), "") : nullptr;
    if (document == nullptr) {
        VXLogPPError(KVO_LOG_LOCATION("Failed to acquire temp transcript.").c_str());
        return false;
    }
    // Dropped before the new view is built; plain assignment would construct the second while the
    // first still existed.
    m_pView.reset();
    m_pView = std::make_unique<CViewerTxUI>(m_pOptions, m_contentId, this, document, GetSearchFilesFolder(),
                                            this, this);
    // The empty rectangle is enough here, because the onSize call below gives the view its real
    // place.
    m_pView->Create(this, document, record.m_strTitle.c_str(), gfx::Rect{}, 0, 0, 0x50300000);

    CTXAuxData aux;
    std::uint16_t mark = 0;
    std::uint32_t version = 0;
    if (CThemeManager* themes = CThemeManager::GetThemeMgr(0)) {
        // The aux data is read here just for its version: after a read that returns 1, version 8
        // brings up the notice and version 9 does not. Other results show nothing.
        if (document->ReadAuxData(*themes, aux, mark, {}, &version) == 1 && version < 9)
            ui::messageBox(kSecurityWarning, "", plat::msgbox::MB_OK | plat::msgbox::MB_ICONINFORMATION);
    }
    m_pView->SetZoom(GetZoom());
    m_pView->ShowWindow(true);
    const gfx::Rect client = clientRect();
    // Called by hand because the window's size has not changed, so no size message would come to
    // lay out the new view.
    onSize(client.width(), client.height());
    // The keys go to the transcript as soon as it opens.
    m_pView->SetFocus();
    return true;
}

// Gives the bar the height it needs at this width and the view the rest: with a height of 600 and
// a bar of 26, the view starts at 26 and is 574 high. Without a bar the view starts at 0.
void CViewerTranscriptUIWnd::onSize(int width, int height) {
    int h = 0;
    if (m_pToolBar && m_pToolBar->isCreated()) {
        h = m_pToolBar->heightForWidth(width);
        m_pToolBar->moveWindow(gfx::Rect{0, 0, width, h});
        m_pToolBar->layout();
        m_pToolBar->show();
    }
    if (m_pView) m_pView->MoveWindow(0, h, width, height - h);
}

void CViewerTranscriptUIWnd::onDestroy() {
    // The children go before the base destroys the window they belong to. The destructor resets
    // the same pointers again, which does nothing once they are null.
    m_pView.reset();
    m_pToolBar.reset();
    m_pTempFile.reset();
    ui::Window::onDestroy();
}

void CViewerTranscriptUIWnd::OnVisiblePages(int firstVisible, int lastVisible, int firstPage, int lastPage) {
    if (m_pToolBar && m_pToolBar->isCreated())
        m_pToolBar->OnVisiblePages(firstVisible, lastVisible, firstPage, lastPage);
}

// Acts on the video events and hands every event on to the base class, which handles the options
// and zoom events; leaving out that last call would stop both.
void CViewerTranscriptUIWnd::OnEvent(CKvoEvent* event) {
    if (auto* video = dynamic_cast<CTzVideoEvent*>(event)) {
        if (!m_pView) return CBaseTranscriptUIWnd::OnEvent(event);
        if (auto* place = dynamic_cast<CTzHistoricalVideoLocationChangeEvent*>(video)) {
            // Only the transcript the video plays: the id text when the event has no kind,
            // else the kind.
            const CContentId& id = place->m_contentId;
            const bool mine = id.m_nKind == CContentId::kindNone ? id.m_strId == m_contentId.m_strId
                                                                 : id.m_nKind == m_contentId.m_nKind;
            if (mine) m_pView->ShowHitLines(place->m_nPage, place->m_nLine, place->m_nContext);
        } else if (auto* clip = dynamic_cast<CTzVideoClipSelectionEvent*>(video)) {
            // A clip's lines belong to its own transcript: other windows keep their selection.
            if (clip->m_contentId.m_strId == m_contentId.m_strId) m_pView->SetSelection(clip->m_range);
        }
    }
    CBaseTranscriptUIWnd::OnEvent(event);
}

bool CViewerTranscriptUIWnd::onCmdMsg(ui::CommandMessage& msg) {
    // The tool bar's own handlers first (the page button and the zoom box), then the window's.
    if (m_pToolBar && m_pToolBar->onCmdMsg(msg)) return true;
    return handleOwn(msg);
}

void CViewerTranscriptUIWnd::OnCmdZoomIn() {
    VXLogPPDebug(__PRETTY_FUNCTION__);
    ZoomBy(10);
}

void CViewerTranscriptUIWnd::OnCmdZoomOut() {
    VXLogPPDebug(__PRETTY_FUNCTION__);
    ZoomBy(-10);
}

// Steps from the view's own zoom, not the process-wide one: 87 becomes 97, and 995 becomes 1000
// after clamping. The box is refilled, so 97% appears between 87% and 100% and the entry of the
// previous step goes.
void CViewerTranscriptUIWnd::ZoomBy(int delta) {
    if (!m_pView) return;
    // Held within 10..1000: from 10 Zoom Out stays at 10.
    const int z = txzoom::Clamp(m_pView->GetZoom() + delta);
    m_pView->SetZoom(z);
    txzoom::Set(z);
    if (m_pToolBar) m_pToolBar->ShowZoom(z, true);
}

void CViewerTranscriptUIWnd::OnCmdZoomCustom() {
    VXLogPPDebug(__PRETTY_FUNCTION__);
    CZoomDialog dlg(GetZoom(), this);
    if (dlg.doModal() != ui::IDOK) return;
    // The dialog's number needs no check here, as SetZoom clamps it.
    SetZoom(dlg.m_nZoom);
}

// Looks in the transcript's text first and asks the word index only when that finds nothing and
// the typed text is a query the index understands. Both routes end in ShowFound with points and
// spans of equal length.
void CViewerTranscriptUIWnd::Find() {
    if (!m_pView) return;
    ui::Window* parent = ui::mainWindow();
    CContentFindDlg dlg(parent != nullptr ? parent : this);
    dlg.SetPlaceOver(m_pView.get());
    if (dlg.doModal() != CContentFindDlg::kFindButton) return;
    const std::string text = dlg.GetFindText();
    // Nothing typed is nothing to find, not a failed search.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        ui::messageBox(kNotFound, "", plat::msgbox::MB_OK);
        return;
    }
    // The last find's hits go, whatever this one finds.
    m_pView->m_hits.clear();
    m_pView->m_hitSpans.clear();
    m_pView->m_nCurrentHit = 0;
    ClearHits();
    // The text as it stands comes first: each hit is the stretch found, shaded whole.
    std::vector<CTranscriptRange> spans;
    if (CTXFile* document = m_pView->GetDocument()) spans = FindTypedText(*document, CTypedTextFinder(text));
    if (!spans.empty()) {
        std::vector<CTranscriptPoint> points;
        // Keeps the two lists parallel: entry i of the points is the start of span i.
        for (const CTranscriptRange& span : spans) points.push_back(span.GetStart());
        ShowFound(text, std::move(points), std::move(spans));
        return;
    }
    // A text that is no query of the word index and is not there is not found: its words, or
    // parts of them, found elsewhere would be hits on the wrong lines.
    if (!IsWordIndexQuery(text)) {
        ui::messageBox(kNotFound, "", plat::msgbox::MB_OK);
        return;
    }
    std::shared_ptr<CSearchVX> search;
    if (CSimpleWordIndexManager* indexes = RqxGetWordIndexManager()) {
        try {
            search = indexes->GetSearchClientForItem(m_pView->GetWordIndexFolder(), m_contentId.m_strId,
                                                     NDocumentsTbl::eTranscript, m_pView->GetDocumentPath());
        } catch (CVXException* e) {
            // The exception arrives as a pointer, so it is deleted here. The failure is not lost:
            // the search is still null, and the check below logs and reports it, just as when
            // there is no index manager.
            delete e;
        }
    }
    if (!search) {
        VXLogPPError(KVO_LOG_LOCATION("CViewerTxUI::OnSearch - NULL pSearch").c_str());
        ui::messageBox("Error performing find in transcript", "", plat::msgbox::MB_OK);
        return;
    }
    TLookupTable<SResultSetRow> results;
    CSearchProgress progress(this);
    const ESCResult r = search->Search(text, &results, nullptr, 0, &progress, 0);
    if (r == ESCR_CANCELLED) return;  // the user stopped it: nothing to show, nothing to report
    if (r != ESCR_SUCCESS) {
        char line[512];
        // A long search term is cut off at the size of the buffer instead of running past it.
        std::snprintf(line, sizeof line,
                      "Error performing find in CViewerTxUI::OnSearch.  ESCResult = %d, term = %s",
                      static_cast<int>(r), text.c_str());
        VXLogPPError(KVO_LOG_LOCATION(line).c_str());
        ui::messageBox(FindFailureMessage(search.get(), r, text, "Error performing find in transcript"), "",
                       plat::msgbox::MB_OK);
        return;
    }
    std::vector<CTranscriptPoint> points;
    std::vector<CTranscriptRange> words;
    for (const SResultSetRow* row = results.First(); row != nullptr; row = results.Next()) {
        points.push_back(CTranscriptPoint::FromValue(row->point));
        // The index gives a point and no extent, so the hit is stored in the point form, with a
        // zero start, that AddHitPoints also uses.
        words.emplace_back(CTranscriptPoint(), points.back());
    }
    if (points.empty()) {
        std::vector<std::string> ignored;
        // Only a CSearchClient has a list of noise words. For another kind of client the ignored
        // list stays empty when the message is built.
        if (auto* client = dynamic_cast<CSearchClient*>(search.get()))
            ignored = IgnoredNoiseWords(text, client->GetNoiseWordSet().GetWords());
        ui::messageBox(NotFoundMessage(kNotFound, ignored), "", plat::msgbox::MB_OK);
        return;
    }
    ShowFound(text, std::move(points), std::move(words));
}

// Takes over the result of a search, shades it and scrolls to the first hit. The points must not
// be empty, since front() is read; both calls in Find come after a check for that. The text is
// kept because FindStep passes it on again.
void CViewerTranscriptUIWnd::ShowFound(const std::string& text, std::vector<CTranscriptPoint> points,
                                       std::vector<CTranscriptRange> spans) {
    m_pView->m_hits = std::move(points);
    m_pView->m_hitSpans = std::move(spans);
    m_pView->m_strSearchText = text;
    ApplySearchHits(this, &m_pView->m_hitSpans, text);
    const CTranscriptPoint first = m_pView->m_hits.front();
    m_pView->ScrollTo(static_cast<int>(first.GetPage()), static_cast<int>(first.GetLine()), true, false);
    m_pView->m_nCurrentHit = 0;
}

// Chooses the hit from the current index and from the lines now visible, so the user's own
// scrolling is taken into account. A negative result means no hit in that direction, and the place
// and the current index stay as they are.
void CViewerTranscriptUIWnd::FindStep(bool next) {
    if (!m_pView || m_pView->m_hits.empty()) return;
    CTranscriptPoint top;
    CTranscriptPoint bottom;
    m_pView->GetVisibleRange(top, bottom);
    const CTranscriptRange visible(top, bottom);
    const int n = next ? NextHitIndex(&m_pView->m_hits, m_pView->m_nCurrentHit, visible)
                       : PrevHitIndex(&m_pView->m_hits, m_pView->m_nCurrentHit, visible);
    if (n < 0) return;
    ApplySearchHits(this, &m_pView->m_hitSpans, m_pView->m_strSearchText);
    m_pView->m_nCurrentHit = n;
    const CTranscriptPoint p = m_pView->m_hits[static_cast<std::size_t>(n)];
    m_pView->ScrollTo(static_cast<int>(p.GetPage()), static_cast<int>(p.GetLine()), true, false);
}

bool CViewerTranscriptUIWnd::MediaPresent() const {
    return TranscriptHasVideo(m_contentId);
}

void CViewerTranscriptUIWnd::PlayVideo() {
    // Holds page, line and position of the start, then the same three for the end. Six times -1
    // goes out when there is neither a selection nor a context point.
    int v[6] = {-1, -1, -1, -1, -1, -1};
    CTranscriptRange selection;
    if (m_pView && m_pView->GetSelection(selection) &&
        (selection.GetStart().GetValue() != 0 || selection.GetEnd().GetValue() != 0)) {
        const CTranscriptPoint a = selection.GetStart();
        const CTranscriptPoint b = selection.GetEnd();
        const int values[6] = {static_cast<int>(a.GetPage()),     static_cast<int>(a.GetLine()),
                               static_cast<int>(a.GetPosition()), static_cast<int>(b.GetPage()),
                               static_cast<int>(b.GetLine()),     static_cast<int>(b.GetPosition())};
        std::copy(std::begin(values), std::end(values), v);
    } else if (m_pView && m_pView->GetContextPoint().GetValue() != 0) {
        const CTranscriptPoint p = m_pView->GetContextPoint();
        // A single point gives a start but no end, so the end is filled with high values: the
        // point (4, 10, 3) is sent as 4, 10, 3, 0xFFFF, 255, 255.
        const int values[6] = {static_cast<int>(p.GetPage()),
                               static_cast<int>(p.GetLine()),
                               static_cast<int>(p.GetPosition()),
                               0xFFFF,
                               255,
                               255};
        std::copy(std::begin(values), std::end(values), v);
    }
    if (COptionsController* options = RqxGetOptionsController()) {
        if (CVideoDataOptions* video = options->GetVideoDataOptions()) {
            // Set before the event is fired, so code that reads this option while handling the
            // event finds the pane switched on.
            video->m_bShowVideoPane = true;
            video->Save(false);
        }
    }
    CTzHistoricalVideoPlayEvent event(v[0], v[1], v[2], v[3], v[4], v[5], m_contentId);
    Fire(&event);
}

// Works as a toggle: when nothing is playing it does the same as Play Video, otherwise it switches
// the pane's option off and then fires the close event.
void CViewerTranscriptUIWnd::VideoPlayer() {
    if (!VideoPaneIsPlaying()) {
        PlayVideo();
        return;
    }
    if (COptionsController* options = RqxGetOptionsController()) {
        if (CVideoDataOptions* video = options->GetVideoDataOptions()) {
            video->m_bShowVideoPane = false;
            video->Save(true);
        }
    }
    CTzHistoricalVideoCloseEvent event;
    Fire(&event);
}

void CViewerTranscriptUIWnd::RegisterViewerCommands() {
    onCommand(ID_FIND, [this] { Find(); });
    onUpdate(ID_FIND, [](ui::CommandUI& c) { c.enable(); });
    onCommand(ID_FIND_NEXT, [this] { FindStep(true); });
    onCommand(ID_FIND_PREVIOUS, [this] { FindStep(false); });
    // Returns an update handler for one direction. The inner lambda copies the window pointer and
    // the direction, so it stays valid after this local factory is gone.
    auto stepUpdate = [this](bool next) {
        return [this, next](ui::CommandUI& c) {
            if (!m_pView || m_pView->m_hits.empty()) {
                c.enable(false);
                c.setPrompt(kNoSearchHits);
                return;
            }
            CTranscriptPoint top;
            CTranscriptPoint bottom;
            m_pView->GetVisibleRange(top, bottom);
            const CTranscriptRange visible(top, bottom);
            // The same choice as in FindStep, made without moving the current hit, so a button is
            // enabled exactly when pressing it would find somewhere to go.
            const int n = next ? NextHitIndex(&m_pView->m_hits, m_pView->m_nCurrentHit, visible)
                               : PrevHitIndex(&m_pView->m_hits, m_pView->m_nCurrentHit, visible);
            c.enable(n != -1);
            if (n == -1) c.setPrompt(next ? kNoLaterHit : kNoEarlierHit);
        };
    };
    onUpdate(ID_FIND_NEXT, stepUpdate(true));
    onUpdate(ID_FIND_PREVIOUS, stepUpdate(false));
    onCommand(ID_PLAY_VIDEO, [this] { PlayVideo(); });
    // Without a registered video pane nothing would answer the play event, and a transcript
    // without video has nothing to play: both video commands are grey and say why.
    auto videoUpdate = [this](bool checks) {
        return [this, checks](ui::CommandUI& c) {
            if (GetVideoPane() == nullptr) {
                c.enable(false);
                c.setPrompt(kVideoPaneUnavailable);
                return;
            }
            c.enable(MediaPresent());
            if (!c.enabled) c.setPrompt(kTranscriptHasNoVideo);
            // Only the player command is a toggle and shows a check mark, on while the pane is
            // playing; Play Video passes false and gets none.
            if (checks) c.setCheck(c.enabled && VideoPaneIsPlaying());
        };
    };
    onUpdate(ID_PLAY_VIDEO, videoUpdate(false));
    onCommand(ID_VIDEO_PLAYER, [this] { VideoPlayer(); });
    onUpdate(ID_VIDEO_PLAYER, videoUpdate(true));
    onCommand(ID_ZOOM_IN, [this] { OnCmdZoomIn(); });
    onCommand(ID_ZOOM_OUT, [this] { OnCmdZoomOut(); });
    onCommand(ID_ZOOM_CUSTOM, [this] { OnCmdZoomCustom(); });
    for (const int id :
         {static_cast<int>(ID_ZOOM_IN), static_cast<int>(ID_ZOOM_OUT), static_cast<int>(ID_ZOOM_CUSTOM)})
        onUpdate(id, [](ui::CommandUI& c) { c.enable(); });

    onCommand(ID_SIGNATURE, [this] {
        CSignatureDlg dlg(m_contentId, "", 0, this);
        dlg.doModal();
    });
    onUpdate(ID_SIGNATURE, [this](ui::CommandUI& c) {
        // The store is keyed by the content id's text, as the transcript page fills it.
        CPublisherAppManager* manager = RqxGetAppManager();
        // At least one signature selected for this transcript is needed. Without an application
        // manager or an open view the command is disabled too, with the same prompt.
        c.enable(manager && m_pView &&
                 manager->m_signatureSelections.CountSelected(m_contentId.m_strId) >= 1);
        if (!c.enabled) c.setPrompt(kNoSignatures);
    });
}
