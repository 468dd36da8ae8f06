/*
 * Shows a bundle's exhibits as a flat, sortable tree in the navigation pane and keeps it in step
 * with bundle and document events. The panel owns the tree and the sort bar, and loads rows when a
 * bundle opens or the panel is activated, provided it is the active one. Loading turns bundle
 * records into item objects that hold the content id, title and date and are attached to their
 * tree rows. Menu commands reach an item, which passes them to the print, save or document
 * controllers; opening an item fires an event instead of calling a view. Sort commands become a
 * key and direction, and the items themselves do the comparing.
 */
#include "shell/app/navpane/DocNavPanel.h"

#include <algorithm>

#include "bundle/manager/BundleManager.h"
#include "bundle/manager/PubBundleDocumentEvent.h"
#include "bundle/manager/PubBundleEvent.h"
#include "bundle/model/PubBundle.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/PubDocUIController.h"
#include "controllers/core/PubSaveAs.h"
#include "controllers/docprops/DocPropDialog.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "images/exhibits/ExhibitFiles.h"
#include "printing/iface/PrintUI.h"
#include "shell/app/navpane/NavigationPane.h"
#include "shell/kit/controls/SortByToolBar.h"
#include "shell/kit/frame/OpenPaneItemEvent.h"
#include "shell/kit/frame/ShellEvents.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr int kSortByTitle = 32909;
constexpr int kSortByDate = 32910;
constexpr int kSortByReverseDate = 32911;
constexpr int kStateDocument = 2;

// The item's OnCommand returns false for kOpen, kPropertiesBase and kDeleteDocument; for these
// three it supplies just the enabled state.
enum : int {
    kPreviewFull = 32975,
    kPreviewCondensed = 32976,
    kPrintFull = 32977,
    kPrintCondensed = 32978,
    kPageSetupFull = 32979,
    kPageSetupCondensed = 32980,
    kSavePex = 33021,
    kSaveNative = 33022,
    kSaveImage = 33023,
    kProperties = 33081,
    kDeleteDocument = 33052,
    kOpen = 32912,
    kPropertiesBase = 32845,
};

// Turns a sort command into a key and a direction: key 1 compares titles, key 2 dates, and 32911
// differs from 32910 only in the flag. On an unknown command it returns false and leaves spec as
// it was, so callers must test the result before using spec.
bool SpecOfCommand(int command, SNavSortSpec& spec) {
    switch (command) {
        case kSortByTitle:
            spec = SNavSortSpec{1, true};
            return true;
        case kSortByDate:
            spec = SNavSortSpec{2, true};
            return true;
        case kSortByReverseDate:
            spec = SNavSortSpec{2, false};
            return true;
        default:
            return false;
    }
}

// A date value of exactly 0.0 counts as no date, so such a row shows its title alone. Sorting does
// not use this test; Compare looks at IsValid.
bool HasDateText(const OleDateTime& date) {
    return date.GetValue() != 0.0 && date.IsValid();
}

}  // namespace

// When the enumerator runs out, the returned record is just a default-constructed one, so check
// atEnd before using it.
CPubBundleExhibit NextBundleDocument(CPubBundleEnumerator<CPubBundleExhibit>& enumerator, bool& atEnd) {
    CPubBundleExhibit record;
    atEnd = !enumerator.Next(record);
    return record;
}

// With a date of 5 March 2020 and the title "Lease" the row reads "Mar 05, 2020   Lease"; without
// a usable date it reads "Lease".
std::string DocItemText(const std::string& title, const OleDateTime& date) {
    if (!HasDateText(date)) return title;
    return date.Format("%b %d, %Y") + "   " + title;
}

namespace NavTreeItems {

CDocTreeItem::CDocTreeItem(CNavTreeCtrl* tree, const CContentId& id, int dataType)
    : CTreeItem(tree), m_contentId(id), m_nDataType(dataType) {
    VXLogPPDebug("NavTreeItems::CDocTreeItem::CDocTreeItem(CNavTreeCtrl*, const CContentId&, DataType)");
    // Items can fire only what they are registered to produce, and the check keeps a repeated
    // registration out.
    if (!IsProduced(16300, 21)) RegisterProducer(16300, 21);
}

// Stores the texts and date, adds the row, then ties the row to this object so that a lookup by
// row finds the item again. On false no row exists and the caller still has to delete the object.
// The unnamed last argument is ignored.
bool CDocTreeItem::InsertIntoTree(ui::TreeItem parent, const std::string& title,
                                  const std::string& description, const OleDateTime& date, int) {
    VXLogPPDebug(KVO_LOG_LOCATION("NavTreeItems::CDocTreeItem::InsertIntoTree").c_str());
    m_title.SetText(title);
    m_strDescription = description;
    m_date = date;
    m_hItem = m_pTree->insertItem(DocItemText(title, date), parent);
    if (m_hItem == nullptr) return false;
    m_pTree->setItemState(m_hItem, ui::itemstate::stateImage(kStateDocument), ui::itemstate::kStateImageMask);
    m_pTree->SetItemObject(m_hItem, this);
    return true;
}

// Changes the stored values and the row text in place. It does not move the row, so the caller
// must sort again afterwards. An item that was never inserted is left unchanged and gives false.
bool CDocTreeItem::ModifyItem(const std::string& title, const OleDateTime& date,
                              const std::string& description, int dataType) {
    VXLogPPDebug(KVO_LOG_LOCATION("NavTreeItems::CDocTreeItem::ModifyItem").c_str());
    if (m_hItem == nullptr) return false;
    m_title.SetText(title);
    m_date = date;
    m_strDescription = description;
    m_pTree->setItemText(m_hItem, DocItemText(title, date));
    if (dataType == kDocumentType)
        m_pTree->setItemState(m_hItem, ui::itemstate::stateImage(kStateDocument),
                              ui::itemstate::kStateImageMask);
    return true;
}

// Announces the content id and type to whoever subscribes to the event. The event lives on the
// stack, so it is gone once this returns.
bool CDocTreeItem::Open() {
    VXLogPPDebug(KVO_LOG_LOCATION("NavTreeItems::CDocTreeItem::OnDoubleClick").c_str());
    if (!IsProduced(COpenPaneItemEvent::kCategory, COpenPaneItemEvent::kCode))
        RegisterProducer(COpenPaneItemEvent::kCategory, COpenPaneItemEvent::kCode);
    COpenPaneItemEvent event(m_contentId, m_nDataType);
    Fire(&event);
    return true;
}

// Returns true for a command it knows even when the print service is absent, so the command goes
// no further; false leaves it to the caller. Paired ids share a branch, and the condensed id of
// the pair sets the flag: 32976 previews condensed, 32975 full.
bool CDocTreeItem::OnCommand(int id) {
    VXLogPPDebug(KVO_LOG_LOCATION("NavTreeItems::CDocTreeItem::OnContextCmd").c_str());
    cui::CPrintUI* print = cui::CPrintUI::GetPrintUI();
    switch (id) {
        case kPreviewFull:
        case kPreviewCondensed:
            if (print) print->PrintPreview(m_contentId, m_nDataType, id == kPreviewCondensed, false, nullptr);
            return true;
        case kPrintFull:
        case kPrintCondensed:
            if (print) print->Print(m_contentId, m_nDataType, id == kPrintCondensed, false, nullptr);
            return true;
        case kPageSetupFull:
        case kPageSetupCondensed:
            if (print) print->PageSetup(m_contentId, m_nDataType, id == kPageSetupCondensed, nullptr);
            return true;
        case kSavePex:
        case kSaveNative:
        case kSaveImage: {
            const EPubDocSaveType kind =
                id == kSavePex ? kPubDocSavePex : (id == kSaveNative ? kPubDocSaveNative : kPubDocSaveImage);
            CPubDocSaveAs saveAs(m_contentId, kind);
            saveAs.Execute(false);
            return true;
        }
        case kProperties:
            ShowProperties(false);
            return true;
        default:
            return false;
    }
}

// Works out availability afresh from the item's type and the services present at that moment.
// Printing needs a document and the print service, saving needs a document and the exhibit files;
// an id not listed is disabled.
void CDocTreeItem::OnUpdateCommand(ui::CommandUI& cmd) {
    const bool document = m_nDataType == kDocumentType;
    const bool printing = cui::CPrintUI::GetPrintUI() != nullptr;
    const bool files = GetExhibitFiles() != nullptr;
    switch (cmd.id) {
        case kOpen:
            cmd.enable(true);
            return;
        case kPropertiesBase:
        case kProperties:
            cmd.enable(files && GetDocPropDialogs() != nullptr);
            return;
        case kDeleteDocument:
            cmd.enable(files);
            return;
        case kPreviewFull:
        case kPreviewCondensed:
        case kPrintFull:
        case kPrintCondensed:
        case kPageSetupFull:
        case kPageSetupCondensed:
            cmd.enable(document && printing);
            return;
        case kSavePex:
        case kSaveNative:
            cmd.enable(document && files);
            return;
        case kSaveImage:
            cmd.enable(document && files && IsImage());
            // The prompt explains the one case where everything but the image is there; when the
            // type or the file service is the obstacle, no prompt is set.
            if (document && files && !IsImage()) cmd.setPrompt(kSaveImageNeedsScannedExhibit);
            return;
        default:
            cmd.enable(false);
            return;
    }
}

// Exhibit names decide first, but only when both items have one. If either name is empty, or the
// names are equal, the titles decide.
int CDocTreeItem::CompareTitles(const CDocTreeItem& other) const {
    if (!m_name.GetText().empty() && !other.m_name.GetText().empty()) {
        const int byName = m_name.Compare(other.m_name);
        if (byName != 0) return byName;
    }
    return m_title.Compare(other.m_title);
}

// Negative means this item comes first in ascending order. An item of another class or an unknown
// key gives 0.
int CDocTreeItem::Compare(CTreeItem* other, int key, bool* keepOrder) {
    auto* doc = dynamic_cast<CDocTreeItem*>(other);
    if (doc == nullptr) return 0;
    if (key == 1) return CompareTitles(*doc);
    if (key != 2) return 0;
    const bool mine = m_date.IsValid();
    const bool theirs = doc->m_date.IsValid();
    // For dates, an invalid one ranks below a valid one: dated against undated gives 1, the
    // reverse -1.
    if (mine != theirs) return mine ? 1 : -1;
    if (mine && m_date.GetValue() != doc->m_date.GetValue())
        return m_date.GetValue() < doc->m_date.GetValue() ? -1 : 1;
    // Reached when the dates are equal or both invalid. The flag tells the caller that the result
    // comes from the titles and not from the dates.
    if (keepOrder != nullptr) *keepOrder = true;
    return CompareTitles(*doc);
}

// With testOnly nothing is deleted; the answer says whether the exhibit-file services exist. The
// real call goes through the document controller and fails without one. It removes no row here;
// the tree drops the row on document event 9.
bool CDocTreeItem::Delete(bool testOnly) {
    // Deleting a document needs the exhibit-file services of the image libraries.
    if (testOnly) return GetExhibitFiles() != nullptr;
    cui::CPubDocUIController* controller = RqxGetPubDocUIController();
    return controller != nullptr && controller->DeleteContent(CContentId(m_contentId), m_nDataType);
}

bool CDocTreeItem::ShowProperties(bool testOnly) {
    if (testOnly) return true;
    CPublisherAppManager* manager = RqxGetAppManager();
    // The last argument is true in the viewer and also when there is no application manager, so a
    // missing manager is treated like the viewer.
    if (cui::CPubDocUIController* controller = RqxGetPubDocUIController())
        controller->EditProperties(m_contentId, kDocumentType, manager == nullptr || manager->m_bViewer);
    return true;
}

void CDocTreeItem::Refresh() {
    VXLogPPDebug(KVO_LOG_LOCATION("NavTreeItems::CDocTreeItem::UpdateText").c_str());
}

bool CRootDocumentTreeItem::Insert(ui::TreeItem parent, const std::string& title,
                                   const std::string& description, const OleDateTime& date) {
    if (!InsertIntoTree(parent, title, description, date, m_nDataType)) return false;
    SetExpandable(false);
    return true;
}

}  // namespace NavTreeItems

// The tree ---------------------------------------------------------------------------------------

CDocNavTreeCtrl::CDocNavTreeCtrl(ui::Window* parent, int dataType)
    : CNavTreeCtrl(parent), m_nDataType(dataType) {
    // Codes 11, 9 and 13 are the added, removed and changed cases in OnEvent. A tree of another
    // data type does not subscribe to them here.
    if (dataType == NavTreeItems::CDocTreeItem::kDocumentType) {
        Subscribe(kDocumentEventCategory, 11);
        Subscribe(kDocumentEventCategory, 9);
        Subscribe(kDocumentEventCategory, 13);
    }
    for (const int id : {kSavePex, kSaveNative, kSaveImage, kPreviewFull, kPreviewCondensed, kPrintFull,
                         kPrintCondensed, kPageSetupFull, kPageSetupCondensed, kProperties})
        AddItemCommand(id);
    // Delete from the Document menu: the tree's delete handler, the item's state.
    onCommand(kDeleteDocument, [this] { sendCommand(*this, 57632); });
    onUpdate(kDeleteDocument, [this](ui::CommandUI& cmd) { OnUpdateItemCommand(cmd); });
}

CDocNavTreeCtrl::~CDocNavTreeCtrl() {
    // Destroys the window while this class is still whole; once the base destructor runs, virtual
    // calls no longer reach the overrides here.
    destroy();
}

// Appends a row for each exhibit of the current bundle without clearing the tree or looking for
// duplicates, so the panel guards it with m_bFilled.
void CDocNavTreeCtrl::OpenProject() {
    CBundleManager* bundles = GetBundleManager();
    CPubBundle* bundle = bundles ? bundles->GetCurrentBundle() : nullptr;
    if (bundle == nullptr || !bundle->IsLoaded()) {
        VXLogPPError(KVO_LOG_LOCATION("Invalid bundle in CDocNavTreeCtrl::OpenProject()").c_str());
        return;
    }
    // Switched off only after the bundle check, so the early return cannot leave the tree without
    // redraw.
    setRedraw(false);
    CPubBundleEnumerator<CPubBundleExhibit> enumerator = bundle->GetExhibitIterator();
    enumerator.Reset();
    bool atEnd = false;
    for (CPubBundleExhibit record = NextBundleDocument(enumerator, atEnd); !atEnd;
         record = NextBundleDocument(enumerator, atEnd)) {
        auto* item =
            new NavTreeItems::CRootDocumentTreeItem(this, CContentId(0, record.m_strGUID), m_nDataType);
        item->SetIsImage(record.IsImage());
        item->SetExhibitName(record.m_strExhibitName);
        // An inserted item stays alive through its row; one that failed has no row pointing to it
        // and must be freed here.
        if (!item->Insert(nullptr, record.m_sortKey.GetText(), " ", record.m_date)) delete item;
    }
    SortChildren(nullptr, GetSortSpec(), true);
    setRedraw(true);
}

// Ignores an event without a record or for a document already listed, so a repeated event adds no
// second row.
void CDocNavTreeCtrl::OnDocumentAdded(CPubBundleDocumentEvent& event) {
    if (FindTopLevelItemByText(event.m_contentId) != nullptr || event.m_pRecord == nullptr) return;
    setRedraw(false);
    auto* item = new NavTreeItems::CRootDocumentTreeItem(this, event.m_contentId, m_nDataType);
    item->SetIsImage(event.m_pRecord->IsImage());
    item->SetExhibitName(event.m_pRecord->m_strExhibitName);
    const std::string title = event.m_pRecord->m_strExhibitTitle;
    if (!item->Insert(nullptr, title, title, event.m_pRecord->m_date)) {
        delete item;
        // Redraw is off by now, so this exit has to turn it back on too.
        setRedraw(true);
        return;
    }
    SortChildren(nullptr, GetSortSpec(), true);
    if (event.m_bFlag2) {
        selectItem(item->m_hItem);
        item->Open();
    }
    setRedraw(true);
}

void CDocNavTreeCtrl::OnEvent(CKvoEvent* event) {
    if (event == nullptr) return;
    // Document events are dealt with entirely below and do not reach the base class; the other
    // categories go to it.
    if (event->GetCategory() != kDocumentEventCategory) return CNavTreeCtrl::OnEvent(event);
    auto* document = dynamic_cast<CPubBundleDocumentEvent*>(event);
    if (document == nullptr) return;
    switch (event->GetCode()) {
        case 9: {
            NavTreeItems::CTreeItem* item = GetItemObject(FindTopLevelItemByText(document->m_contentId));
            DeleteItemAndObject(item);
            return;
        }
        case 11:
            OnDocumentAdded(*document);
            if (m_pOwner != nullptr) m_pOwner->SetFilled(true);
            return;
        case 13: {
            auto* item = dynamic_cast<NavTreeItems::CDocTreeItem*>(
                GetItemObject(FindTopLevelItemByText(document->m_contentId)));
            if (item == nullptr || document->m_pRecord == nullptr) return;
            const std::string title = document->m_pRecord->m_strExhibitTitle;
            item->SetExhibitName(document->m_pRecord->m_strExhibitName);
            item->ModifyItem(title, document->m_pRecord->m_date, title, m_nDataType);
            // A new title, name or date can change the row's place, and ModifyItem leaves it where
            // it was.
            SortChildren(nullptr, GetSortSpec(), true);
            return;
        }
        default:
            return;
    }
}

// The panel -----------------------------------------------------------------------------------

CPubDocNavPanel::CPubDocNavPanel(ui::Window* parent) : Window(parent) {
    // The id is copied into each handler, because the loop variable no longer exists when a
    // command arrives.
    for (const int id : {kSortByTitle, kSortByDate, kSortByReverseDate})
        onCommand(id, [this, id] { Sort(id); });
}

CPubDocNavPanel::~CPubDocNavPanel() {
    // Comes first so that no event reaches the panel while its tree and sort bar are being torn
    // down.
    UnsubscribeAll();
    m_pTree.reset();
    m_pSortBar.reset();
}

// Builds the window, then the tree, then the sort bar, and subscribes last, when the tree that the
// handlers use exists. A failed window or tree fails the call; a failed sort bar does not, and the
// layout then gives the tree the full height.
bool CPubDocNavPanel::Create(ui::Window* parent) {
    if (parent != nullptr && !isCreated()) setParent(parent);
    if (!create(ui::WindowKind::Child, gfx::Rect{}, "CPubDocNavPanel")) return false;
    show();
    m_pTree = std::make_unique<CDocNavTreeCtrl>(this, m_nDataType);
    m_pTree->SetOwnerPanel(this);
    if (!m_pTree->Create(0xE900)) return false;
    m_pSortBar =
        std::make_unique<CSortByToolBar>(this, gfx::rgb(255, 255, 255), gfx::rgb(180, 210, 248), 8137);
    if (m_pSortBar->Create()) {
        m_pSortBar->SetIconId(32939);
        m_pSortBar->SetSortCommand(kSortByTitle, false);
        m_pSortBar->show();
    }
    Subscribe(kBundleEventCategory, kBundleEventOpened);
    Subscribe(kBundleEventCategory, kBundleEventClosing);
    Subscribe(CNavPanelActivatedEvent::kCategory, CNavPanelActivatedEvent::kCode);
    const gfx::Rect client = clientRect();
    // The window was created with an empty rectangle before its children existed, so they are
    // placed here.
    onSize(client.width(), client.height());
    return true;
}

// The bar is updated after the tree so that it shows the order in force; FillIfShown later reads
// the choice back from it. An unknown command changes neither.
void CPubDocNavPanel::Sort(int command) {
    SNavSortSpec spec;
    if (!m_pTree || !SpecOfCommand(command, spec)) return;
    m_pTree->SortChildren(nullptr, spec, false);
    if (m_pSortBar) m_pSortBar->SetSortCommand(command, false);
}

void CPubDocNavPanel::OnEvent(CKvoEvent* event) {
    if (event == nullptr) return;
    if (event->GetCategory() == kBundleEventCategory) {
        if (event->GetCode() == kBundleEventOpened)
            FillIfShown();
        else if (event->GetCode() == kBundleEventClosing)
            m_bFilled = false;
        return;
    }
    auto* activated = dynamic_cast<CNavPanelActivatedEvent*>(event);
    // A panel that was hidden when the bundle opened is filled here, on its first activation.
    if (activated != nullptr && m_pTree && activated->m_pPanel == m_pTree->GetPanel()) FillIfShown();
}

// Loads at most once until m_bFilled is cleared, and only while this tree's panel is the pane's
// active one; otherwise it returns with the flag unset, so a later event can try again.
void CPubDocNavPanel::FillIfShown() {
    if (m_bFilled || !m_pTree) return;
    auto* pane = dynamic_cast<CNavigationPane*>(parent());
    if (pane == nullptr) return;
    CNavigationPanePanel* active = pane->GetActivePanel();
    if (active == nullptr || active != m_pTree->GetPanel()) return;
    m_pTree->OpenProject();
    SNavSortSpec spec;
    // OpenProject sorts by the tree's own setting; this applies the order chosen on the bar.
    if (m_pSortBar && SpecOfCommand(m_pSortBar->GetSortCommand(), spec))
        m_pTree->SortChildren(nullptr, spec, false);
    m_bFilled = true;
}

// The tree gets the first chance, then the sort bar, and then the panel's own handlers through the
// base class.
bool CPubDocNavPanel::onCmdMsg(ui::CommandMessage& msg) {
    if (m_pTree && m_pTree->onCmdMsg(msg)) return true;
    if (m_pSortBar && m_pSortBar->onCmdMsg(msg)) return true;
    return Window::onCmdMsg(msg);
}

void CPubDocNavPanel::onSize(int width, int height) {
    int top = 0;
    if (m_pSortBar && m_pSortBar->isCreated()) {
        top = m_pSortBar->heightForWidth(width);
        m_pSortBar->moveWindow(gfx::Rect{0, 0, width, top});
        m_pSortBar->invalidate();
    }
    // The tree takes what the bar leaves: a 24-high bar in a 300-high panel gives it 24 to 300. In
    // a panel only 10 high, the maximum makes the bottom 24, so the height is zero and not
    // negative.
    if (m_pTree && m_pTree->isCreated()) m_pTree->moveWindow(gfx::Rect{0, top, width, std::max(top, height)});
}

void CPubDocNavPanel::onSetFocus() {
    if (m_pTree) m_pTree->focusTree();
}
