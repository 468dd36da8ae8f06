/*
 * Lists the sections found in a transcript and lets the user delete, restore and edit them, with a
 * tip that shows the text around the entry under the mouse. Entering the page takes hold of the
 * aux data shared with the wizard's first import record. The list rows keep plain pointers to the
 * entries in it, so deleting only sets a flag on an entry and takes its row away. For a tip, the
 * list finds the row, reads the lines around it from the transcript, and then sizes, paints and
 * places the window from those stored results. If the transcript cannot be opened directly, a
 * temporary finished copy is used and removed when the page is left.
 */
#include "importlib/wizard/pages/TXStructurePage.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "importlib/readers/WizardUtility.h"
#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/WizardResources.h"
#include "importlib/wizard/pages/TOCEntry.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/frame/WindowHelpers.h"
#include "shell/kit/help/HtmlHelp.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/text/TranscriptPhysicalLines.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;
using ui::ControlKind;

namespace impora {

namespace {

using P = CTXStructurePage;
constexpr int kIdsRemoveWitness = 98;
// Must stay the same colour as the 0x800080 fill in kindPicture, or the background of the marks
// would be drawn too.
constexpr gfx::Color kBitmapKey = gfx::rgb(128, 0, 128);

// The pictures of the entry kinds: a 16 x 12 mark in the kind's colour on the purple key.
gfx::Image kindPicture(gfx::Color colour, bool round) {
    // Starts with every pixel in the key colour, so whatever the mark does not cover stays
    // transparent.
    std::vector<std::uint32_t> pixels(16 * 12, 0x800080u);
    // The pixels are packed as 0xRRGGBB, so the components are taken apart and shifted into that
    // order: rgb(0, 128, 0) becomes 0x008000.
    const std::uint32_t c = (static_cast<std::uint32_t>(gfx::redOf(colour)) << 16) |
                            (static_cast<std::uint32_t>(gfx::greenOf(colour)) << 8) |
                            static_cast<std::uint32_t>(gfx::blueOf(colour));
    // The mark covers columns 3 to 12 and rows 1 to 10, a 10 x 10 square inside the picture; the
    // round form only leaves out its four corner pixels.
    for (int y = 1; y < 11; ++y)
        for (int x = 3; x < 13; ++x) {
            const bool corner = round && (x == 3 || x == 12) && (y == 1 || y == 10);
            if (!corner) pixels[static_cast<std::size_t>(y * 16 + x)] = c;
        }
    return gfx::Image::fromRgb32(16, 12, pixels);
}

ui::DialogTemplate structurePageTemplate() {
    const std::uint32_t tab = ui::style::kTabStop;
    ui::DialogTemplate t;
    t.caption = "Transcript Contents";
    t.width = 317;
    t.height = 160;
    t.controls = {
        {P::kIdList, ControlKind::ListBox, "", 7, 7, 240, 146, tab},
        {P::kIdProperties, ControlKind::Button, "&Properties...", 253, 7, 57, 14, tab},
        {P::kIdDelete, ControlKind::Button, "&Delete", 253, 25, 57, 14, tab},
        {P::kIdRestoreAll, ControlKind::Button, "&Restore All", 253, 43, 57, 14, tab},
        {P::kIdNew, ControlKind::Button, "&New...", 253, 61, 57, 14, tab | ui::style::kHidden},
    };
    return t;
}

// Called while the constructor's base argument is evaluated, so the template is registered before
// the base class gets its number. The static initialiser runs once, however many pages are made.
int ensureResources() {
    static const bool done = [] {
        EnsureImporaResources();
        ui::res::addDialog(P::kTemplate, structurePageTemplate());
        ui::res::addString(kIdsRemoveWitness, "Are you sure you want to remove this witness?");
        ui::res::addBitmap(126, kindPicture(gfx::rgb(0, 0, 192), true));     // witness
        ui::res::addBitmap(120, kindPicture(gfx::rgb(0, 128, 0), false));    // examination
        ui::res::addBitmap(679, kindPicture(gfx::rgb(192, 128, 0), false));  // exhibit
        ui::res::addBitmap(682, kindPicture(gfx::rgb(192, 0, 0), true));     // objection
        ui::res::addBitmap(122, kindPicture(gfx::rgb(96, 96, 96), false));   // any other
        return true;
    }();
    (void)done;
    return P::kTemplate;
}

// Headings, kind 3, have no picture of their own and share the default with unknown kinds.
int bitmapOfKind(int kind) {
    switch (kind) {
        case 1:
            return 126;
        case 2:
            return 120;
        case 4:
            return 679;
        case 5:
            return 682;
        default:
            return 122;
    }
}

// Kinds without a title give an empty string, so their tip shows just the rule and the lines.
const char* kindTitle(int kind) {
    switch (kind) {
        case 1:
            return "Witness";
        case 2:
            return "Examiner";
        case 3:
            return "Heading";
        default:
            return "";
    }
}

// Stores the entry's address as the row's data; EntryAt turns it back. The row does not own the
// entry, which has to outlive it.
long long dataOf(SStructureItem* entry) {
    return static_cast<long long>(reinterpret_cast<std::intptr_t>(entry));
}

}  // namespace

// The list --------------------------------------------------------------------------------------

CStructureList::CStructureList(ui::Window* parent) : OwnerDrawList(parent) {}

// Destroying the window here, and not in the base destructor, means that onDestroy can still reach
// this class's override while m_pTip exists.
CStructureList::~CStructureList() {
    destroy();
}

int CStructureList::AddEntry(SStructureItem* entry) {
    return addString(entry->m_strItemName, dataOf(entry));
}

int CStructureList::InsertEntry(int index, SStructureItem* entry) {
    return insertString(index, entry->m_strItemName, dataOf(entry));
}

// Returns null for -1 as well, so callers can pass curSel() on without checking for a selection
// first.
SStructureItem* CStructureList::EntryAt(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return reinterpret_cast<SStructureItem*>(static_cast<std::intptr_t>(itemData(index)));
}

// Also creates the tip, which is why the other handlers test m_pTip before using it. The minimum
// of 14 leaves room for the 12-pixel picture drawn one pixel below the row's top; a font 16 pixels
// high gives 17.
int CStructureList::measureItem() {
    if (!m_pTip) m_pTip = std::make_unique<CTipUI>();
    gfx::DC dc = measuringDC();
    dc.selectFont(gfx::stockFont(gfx::StockFont::AnsiVar));
    return std::max(dc.textExtent("AjZ").cy + 1, 14);
}

void CStructureList::drawItem(gfx::DC& dc, const ui::OwnerDrawItem& item) {
    const gfx::FontSpec oldFont = dc.selectFont(gfx::stockFont(gfx::StockFont::AnsiVar));
    const gfx::Color back = gfx::sysColor(item.selected ? gfx::kColorHighlight : gfx::kColorWindow);
    const gfx::Color oldText =
        dc.setTextColor(gfx::sysColor(item.selected ? gfx::kColorHighlightText : gfx::kColorWindowText));
    const gfx::Color oldBack = dc.setBkColor(back);
    dc.fillRect(item.rect, back);
    // A negative row stands for no entry, so only the background and perhaps the focus frame are
    // drawn.
    if (item.row >= 0) {
        const SStructureItem* entry = EntryAt(item.row);
        const int kind = entry != nullptr ? entry->m_wThird : 0;
        // Examinations are set in, so they read as belonging to the witness above them.
        const int indent = kind == 2 ? kExamIndent : 0;
        const std::string text = item.text.substr(0, 1024);
        dc.setClipRect(item.rect);
        dc.textOut(indent + kTextLeft, item.rect.top, text);
        dc.clearClip();
        const int width = dc.textExtent(text).cx + indent + kTextLeft;
        // The scroll width is learned while drawing and only ever grows here, up to the widest row
        // drawn so far.
        if (width > horizontalExtent()) setHorizontalExtent(width);
        if (const std::optional<gfx::Image> picture = ui::res::loadBitmap(bitmapOfKind(kind)))
            dc.drawImageKeyed(indent + 2, item.rect.top + 1, *picture, kBitmapKey);
    }
    if (item.focused)
        dc.drawFocusRect({item.rect.left + 1, item.rect.top + 1, item.rect.right - 1, item.rect.bottom - 1});
    dc.setBkColor(oldBack);
    dc.setTextColor(oldText);
    dc.selectFont(oldFont);
}

// The first move over the list takes the capture, so that moves outside it are reported too and
// the tip can be hidden when the mouse leaves. After the release, the next move over the list
// starts again with Init.
void CStructureList::onMouseMove(gfx::Point point, unsigned) {
    if (!m_pTip) return;
    if (hasCapture()) {
        const gfx::Rect client = clientRect();
        const bool outside =
            point.x < 0 || point.y < 0 || point.x >= client.right || point.y >= client.bottom;
        // The second test catches a point inside the list's rectangle that is covered by another
        // window.
        if (outside || ui::windowFromPoint(clientToScreen(point)) != this) {
            m_pTip->HideTip();
            releaseCapture();
            return;
        }
    } else {
        setCapture();
        m_pTip->Init(this, this);
    }
    m_pTip->TestMouse();
}

void CStructureList::onTimer(int id) {
    if (m_pTip) m_pTip->OnTipTimer(0, id);
}

// Stops both timers and replaces the window pointers given to the tip in onMouseMove, so it does
// not keep a window that is going away.
void CStructureList::onDestroy() {
    killTimer(CTipUI::kRestTimer);
    killTimer(CTipUI::kTipsModeTimer);
    if (m_pTip) m_pTip->Init(nullptr, nullptr);
}

// Takes screen coordinates and works out the row from the scroll position. With rows 14 high, top
// index 3 and y at 30, the row is 3 + 30 / 14 = 5, and its rectangle starts at (5 - 3) * 14 = 28.
void CStructureList::OnTipRequest(int x, int y) {
    const gfx::Point point = screenToClient({x, y});
    // Must come before the division: it rounds toward zero, so a point just above the list would
    // otherwise count as the top row.
    if (point.y < 0) return;
    const int height = itemHeight();
    const int row = topIndex() + point.y / height;
    if (row >= count()) return;
    gfx::Rect client = clientRect();
    client.bottom -= 1;
    if (point.x < client.left || point.x >= client.right || point.y >= client.bottom) return;
    const SStructureItem* entry = EntryAt(row);
    if (entry == nullptr || !m_pTip) return;
    const int top = (row - topIndex()) * height;
    // Cut off at the client's bottom, as the last visible row may show only in part. PlaceTip uses
    // this rectangle again.
    m_rowRect = {0, top, client.right, std::min(top + height, clientRect().bottom)};
    m_nPage = entry->m_wFirst;
    m_nLine = entry->m_wSecond;
    m_nKind = entry->m_wThird;
    // Read before ShowTip, because OnTipCreated and PaintTip work from the stored lines and do not
    // open the transcript themselves. Page and line must be set by now, as ContextLines reads
    // them.
    m_tipLines = ContextLines();
    const gfx::Point topLeft = clientToScreen({m_rowRect.left, m_rowRect.top});
    const gfx::Point bottomRight = clientToScreen({m_rowRect.right, m_rowRect.bottom});
    m_pTip->ShowTip("", this, bottomRight.x + 2, topLeft.y, topLeft.x, topLeft.y, bottomRight.x,
                    bottomRight.y);
}

// Opens the transcript for each request and closes it again before returning. If it cannot be
// opened, the result is empty and the tip has no context lines.
std::vector<CStructureList::TipLine> CStructureList::ContextLines() const {
    std::vector<TipLine> lines;
    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    CTXFile* file = sessions->OpenSession(m_strPath.c_str(), nullptr);
    if (file == nullptr) return lines;
    const unsigned page = static_cast<unsigned>(m_nPage);
    // The entry's numbered line starts at this physical line; when the next numbered line starts
    // more than one physical line later, the entry's line goes on over the next one.
    const int physical = file->CountPhysicalLines(page, m_nLine, 0);
    const int next = file->CountPhysicalLines(page, m_nLine + 1, 0);
    // Runs the same distance to both sides of the entry, so a kContextLines of 4 or 5 gives
    // offsets -2 to 2.
    for (int offset = -(kContextLines / 2); offset <= kContextLines / 2; ++offset) {
        std::string text;
        int start = 0, flags = 0;
        unsigned used = 0;
        // An offset that yields no text is passed over, so the tip may hold fewer lines.
        if (!GetLineTextAtOffset(*file, page, physical, offset, text, 512, start, used, flags)) continue;
        lines.push_back({text, offset == 0 || (offset == 1 && next > physical + 1)});
    }
    sessions->CloseSession(file);
    return lines;
}

// The height follows PaintTip step by step: the bold title, one pixel for the rule, then each line
// in its own font. A change to the layout there has to be made here too.
void CStructureList::OnTipCreated(ui::Window& tip) {
    const std::vector<TipLine>& lines = m_tipLines;
    gfx::DC dc = tip.measuringDC();
    const gfx::FontSpec bold = CreateBoldFont();
    const gfx::FontSpec plain = gfx::stockFont(gfx::StockFont::AnsiVar);
    dc.selectFont(bold);
    int width = dc.textExtent(m_strPath).cx;
    int height = dc.textMetrics().height + 1;
    for (const TipLine& line : lines) {
        dc.selectFont(line.bold ? bold : plain);
        width = std::max(width, dc.textExtent(line.text).cx + 4);
        height += dc.textMetrics().height;
    }
    const gfx::Rect at = tip.windowRect();
    tip.moveWindow({at.left, at.top, at.left + width + 6, at.top + height + 2});
}

void CStructureList::PaintTip(ui::Window& tip, gfx::DC& dc) {
    const gfx::FontSpec bold = CreateBoldFont();
    const gfx::FontSpec plain = gfx::stockFont(gfx::StockFont::AnsiVar);
    const gfx::FontSpec old = dc.selectFont(bold);
    dc.setBkMode(gfx::BkMode::Transparent);
    dc.textOut(2, 0, kindTitle(m_nKind));
    // Measured while the bold font is still selected, so the rule lies directly under the title.
    const int rule = dc.textMetrics().height;
    dc.setPen(gfx::sysColor(gfx::kColorInfoText));
    dc.moveTo(0, rule);
    dc.lineTo(tip.clientRect().right, rule);
    int y = rule + 1;
    for (const TipLine& line : m_tipLines) {
        dc.selectFont(line.bold ? bold : plain);
        dc.textOut(6, y, line.text);
        y += dc.textMetrics().height;
    }
    dc.selectFont(old);
}

// Moves the tip back into the work area after it has been sized, since only then are its width and
// height final.
void CStructureList::PlaceTip(ui::Window& tip) {
    gfx::Rect at = tip.windowRect();
    gfx::Rect work;
    GetWorkAreaRect(work);
    const int width = at.width(), height = at.height();
    if (at.right > work.right) {
        // No room on the right, so the tip goes to the left of the row with a gap of two pixels.
        // For a row starting at 500 and a tip 200 wide, it spans 298 to 498.
        const int rowLeft = clientToScreen({m_rowRect.left, m_rowRect.top}).x;
        at.right = rowLeft - 2;
        at.left = at.right - width;
    }
    if (at.top < work.top) {
        at.top -= at.top;
        at.bottom = at.top + height;
    }
    if (at.bottom > work.bottom) {
        // Shifts the tip up without changing its height: with a work area ending at 1000 and a
        // height of 80, it runs from 918 to 998.
        at.bottom = work.bottom - 2;
        at.top = at.bottom - height;
    }
    tip.moveWindow(at);
    tip.invalidate();
}

// The page ---------------------------------------------------------------------------------------

CTXStructurePage::CTXStructurePage() : CTXWizPage(ensureResources(), false) {
    SetPageId(CPageTypes::eStructurePage);
    // Only the object is made here; its window follows in onInitDialog, once the dialog exists.
    m_pList = std::make_unique<CStructureList>(this);
    onCommand(kIdDelete, [this] { OnDelete(); });
    onCommand(kIdProperties, [this] { OnProperties(); });
    onCommand(kIdRestoreAll, [this] { OnRestoreAll(); });
    onCommand(kIdNew, [this] { OnNew(); });
    onNotify(kIdList, ui::notify::kSelChange, [this] { UpdateButtons(); });
}

CTXStructurePage::~CTXStructurePage() {
    // The list goes first, while the page that is its parent is still whole.
    m_pList.reset();
    DropFinishedCopy();
}

bool CTXStructurePage::onInitDialog() {
    CTXWizPage::onInitDialog();
    // Puts the owner-drawn list where the template has its plain list box, under the same id.
    m_pList->createInPlace(kIdList);
    return true;
}

void CTXStructurePage::onDestroy() {
    DropFinishedCopy();
    CTXWizPage::onDestroy();
}

bool CTXStructurePage::OnNextExit() {
    DropFinishedCopy();
    return true;
}

bool CTXStructurePage::OnBackExit() {
    DropFinishedCopy();
    return true;
}

void CTXStructurePage::OnCancel() {
    DropFinishedCopy();
    CTXWizPage::OnCancel();
}

// Decides which file the tips and the section dialog read. The path itself is used if a session
// can be opened on it; that session serves only as a test and is closed at once.
void CTXStructurePage::OpenReadTranscript(const std::string& path) {
    m_strTranscript = path;
    if (path.empty()) return;
    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    CTXFile* file = sessions->OpenSession(path.c_str(), "");
    if (file != nullptr) {
        sessions->CloseSession(file);
        return;
    }
    // A text input's read body has no trailer yet: the tips and the section dialog read a
    // finished copy instead, made once here and deleted when the page is left.
    const std::string copy = path + ".st";
    // The copy for this path still exists, so it is used again instead of being made anew.
    if (!m_strFinished.empty() && m_strFinished == copy) {
        m_strTranscript = copy;
        return;
    }
    DropFinishedCopy();
    // If the copy cannot be made, m_strTranscript keeps the original path and no file name is left
    // to delete.
    if (MakeFinishedCopy(path, copy)) {
        m_strFinished = copy;
        m_strTranscript = copy;
    }
}

// May be called repeatedly: the name is cleared after the first call, so the exits, onDestroy and
// the destructor can each call it without regard to the others.
void CTXStructurePage::DropFinishedCopy() {
    if (m_strFinished.empty()) return;
    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    if (!sessions->DeleteTxFile(m_strFinished.c_str(), nullptr)) {
        // Fallback for when the session manager does not delete the file. The error_code form does
        // not throw, which matters because the destructor comes through here.
        std::error_code ec;
        std::filesystem::remove(m_strFinished, ec);
    }
    m_strFinished.clear();
}

bool CTXStructurePage::OnNextEntry() {
    EnableBack(true);
    EnableNext(true);
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return false;
    // The scratch record shares the first record's aux data, so that what the user changes
    // here is what the import hands on.
    CTxImportData scratch;
    if (!wizard->m_ImportData.empty()) {
        // The result is not used; the call is there so that the record holds its aux data before
        // it is copied, and both records then refer to the same object.
        wizard->m_ImportData.front().GetAuxData();
        scratch = wizard->m_ImportData.front();
    }
    // Binary input brings its own sections, which are read into the scratch record here; a failure
    // refuses the entry to the page.
    if (wizard->m_bBinaryInput != 0 && wizard->ReadBinaryStructure(scratch) == 0) return false;
    scratch.GetAuxData();
    m_pAuxData = scratch.m_pAuxData;
    if (m_pAuxData->m_structItems.GetCount() == 0) {
        ui::messageBox("No transcript sections were found in this transcript.", {}, plat::msgbox::MB_OK);
        control(kIdRestoreAll).show(false);
    }
    FillList();
    OpenReadTranscript(wizard->m_strRawTranscript);
    m_pList->SetTranscriptPath(m_strTranscript);
    return true;
}

// Builds the rows anew from the aux data, leaving out entries flagged as deleted. One such entry
// is enough to enable Restore All.
void CTXStructurePage::FillList() {
    m_pList->resetContent();
    bool anyDeleted = false;
    for (const auto& entry : m_pAuxData->m_structItems.m_ppItems) {
        if (entry->m_bDeleted != 0)
            anyDeleted = true;
        else
            m_pList->AddEntry(entry.get());
    }
    control(kIdRestoreAll).enable(anyDeleted);
    UpdateButtons();
}

void CTXStructurePage::UpdateButtons() {
    const bool selected = m_pList->curSel() >= 0;
    control(kIdDelete).enable(selected);
    control(kIdProperties).enable(selected);
}

// Without a selection EntryAt returns null and nothing happens. Only a witness, kind 1, needs a
// confirmation.
void CTXStructurePage::OnDelete() {
    const int row = m_pList->curSel();
    SStructureItem* entry = m_pList->EntryAt(row);
    if (entry == nullptr) return;
    if (entry->m_wThird == 1 &&
        ui::messageBox(ui::res::loadString(kIdsRemoveWitness).value_or(""), {},
                       plat::msgbox::MB_YESNO | plat::msgbox::MB_ICONQUESTION) != ui::IDYES)
        return;
    // The entry stays in the aux data with its flag set, so Restore All can bring it back.
    entry->m_bDeleted = 1;
    control(kIdRestoreAll).enable(true);
    m_pList->deleteString(row);
    // Selects the entry that moved up into the gap, or the new last one. Deleting row 2 of three
    // rows selects row 1; deleting the only row gives -1, no selection.
    m_pList->setCurSel(std::min(row, m_pList->count() - 1));
    UpdateButtons();
}

void CTXStructurePage::OnRestoreAll() {
    if (!m_pAuxData) return;
    // Goes back to the flags as they were read, so an entry that was already deleted in the input
    // stays deleted.
    for (const auto& entry : m_pAuxData->m_structItems.m_ppItems) entry->m_bDeleted = entry->m_bDeletedAsRead;
    FillList();
    // Must follow FillList, which enables the button again if entries deleted in the input remain.
    control(kIdRestoreAll).enable(false);
    UpdateButtons();
}

void CTXStructurePage::OnProperties() {
    const int row = m_pList->curSel();
    SStructureItem* entry = m_pList->EntryAt(row);
    CTXImportWizard* wizard = Wizard();
    if (entry == nullptr || wizard == nullptr) return;
    // Spans the entry's whole line, from column 0 to column 255 of the same page and line.
    const CTranscriptRange place(CTranscriptPoint(entry->m_wFirst, entry->m_wSecond, 0),
                                 CTranscriptPoint(entry->m_wFirst, entry->m_wSecond, 255));
    SPubExhibItems exhibits;
    // The dialog gets pointers to the entry's own fields, so what it writes lands directly in the
    // shared aux data.
    CTOCEntry dialog(&entry->m_strItemName, &entry->m_strItemText, place, &entry->m_wThird,
                     &entry->m_nDocument, &entry->m_nAction, &exhibits, m_strTranscript,
                     wizard->m_strSaveFile, wizard, false, false);
    if (dialog.doModal() != ui::IDOK) return;
    // The row holds the name as it was when added, so it is replaced at the same position to show
    // an edited one.
    m_pList->deleteString(row);
    m_pList->InsertEntry(row, entry);
    m_pList->setCurSel(row);
    UpdateButtons();
}

void CTXStructurePage::OnNew() {
    LogUnimplemented("StructurePage", 235);
}

void CTXStructurePage::ShowHelp() {
    ShowHelpTopic(2018);
}

}  // namespace impora
