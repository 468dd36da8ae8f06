/*
 * Gives the navigation trees their common behaviour: a tree item's data holds a pointer to an
 * object, and clicks, expansion, sorting and commands given to the item are passed on to that
 * object. Commands arrive through onCmdMsg, reach the handlers set up in the constructor and end
 * at the object GetCommandItem picks. Children can be filled late, with an object-less placeholder
 * child standing in until the first expansion. Objects are deleted by walking the items, while a
 * set of the live ones lets the destructor delete those the walk didn't reach.
 */
#include "shell/app/navpane/NavTreeCtrl.h"

#include <cstdint>

#include "bundle/manager/PubBundleEvent.h"
#include "devkit/VXLogger.h"
#include "display/tabs/TabPageWnd.h"
#include "foundation/events/KvoEvent.h"
#include "foundation/text/LogLocation.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/window/PopupMenu.h"
#include "shell/app/navpane/NavPaneResources.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {
constexpr int kDelete = 57632;
constexpr int kCopy = 57634;
constexpr int kCut = 57635;
// These two ids also stand in the menus that NavPaneResources.cpp registers; a menu choice comes
// back as the bare number, so both places must change together.
constexpr int kProperties = 32845;
constexpr int kOpen = 32912;
}  // namespace

// Item objects ---------------------------------------------------------------------------------

namespace NavTreeItems {

CTreeItem::CTreeItem(CNavTreeCtrl* tree) : m_pTree(tree) {
    // The object is listed before it has an item, so one that never gets into the tree is still
    // deleted with it.
    if (m_pTree != nullptr) m_pTree->m_objects.insert(this);
}

CTreeItem::~CTreeItem() {
    // The tree's destructor deletes the set's first object until the set is empty; without this
    // erase it would delete the same object again.
    if (m_pTree != nullptr) m_pTree->m_objects.erase(this);
}

unsigned long CTreeItem::GetAnnotID() {
    VXLogPPDebug("unsigned long NavTreeItems::CTreeItem::GetAnnotID()");
    return static_cast<unsigned long>(-1);
}

std::string CTreeItem::GetTypeName() {
    // A type without its own override returns an empty text, which makes ConfirmDelete agree
    // without asking.
    VXLogPPErrorF("UNIMPLEMENTED CODE section.\nFile: %s\nLine: %d\n", "TreeItem", 95);
    return {};
}

bool CTreeItem::ConfirmDelete() {
    const std::string type = GetTypeName();
    if (type.empty()) return true;
    const std::string text = "Permanently delete the selected " + type + "?";
    return ui::messageBox(text, {}, plat::msgbox::MB_YESNO | ui::MB_DEFBUTTON2) == ui::IDYES;
}

void CTreeItem::SetExpandable(bool expandable) {
    if (m_pTree == nullptr || m_hItem == nullptr) return;
    if (expandable) {
        m_pTree->expand(m_hItem, ui::TreeView::Expand::Collapse);
        m_pTree->insertItem("", m_hItem);
        return;
    }
    // Three cases: with no child the item is only marked as expanded once, a first child with an
    // object means real children and nothing changes, and a placeholder is removed and the item
    // collapsed.
    ui::TreeItem child = m_pTree->childItem(m_hItem);
    if (child == nullptr) {
        m_pTree->setItemState(m_hItem, ui::itemstate::kExpandedOnce, ui::itemstate::kExpandedOnce);
        return;
    }
    if (m_pTree->GetItemObject(child) != nullptr) return;
    m_pTree->DeleteTreeItem(child);
    m_pTree->expand(m_hItem, ui::TreeView::Expand::Collapse);
}

bool CTreeItem::IsPopulated() const {
    // Without a tree or an item there is nothing to fill, so this counts as populated.
    if (m_pTree == nullptr || m_hItem == nullptr) return true;
    ui::TreeItem child = m_pTree->childItem(m_hItem);
    return child == nullptr || m_pTree->GetItemObject(child) != nullptr;
}

}  // namespace NavTreeItems

// The tree --------------------------------------------------------------------------------------

CNavTreeCtrl::CNavTreeCtrl(ui::Window* parent) : CTextStyleTreeCtrl(parent) {
    RegisterBaseCommands();
}

CNavTreeCtrl::~CNavTreeCtrl() {
    // Done here and not left to the base destructor: onDestroy still resolves to this class now,
    // and m_objects still exists for the objects to erase themselves from.
    destroy();
    // The window empties itself when it is destroyed; when it went with its frame's first (at the
    // program's end), the objects its items held are deleted here.
    while (!m_objects.empty()) delete *m_objects.begin();
}

void CNavTreeCtrl::onDestroy() {
    DeleteAllItems();
}

bool CNavTreeCtrl::Create(int id, const gfx::Rect& rect) {
    RegisterNavPaneResources();
    const gfx::ImageList images = NavStateImages();
    // Both failures return before the subscriptions, so a tree that was not made is not subscribed
    // here.
    if (images.count() == 0) return false;
    if (!createTree(rect, id)) return false;
    SetStateImages(images);
    Subscribe(kBundleEventCategory, kBundleEventOpened);
    Subscribe(kBundleEventCategory, kBundleEventClosing);
    Subscribe(CTabPageEvent::kCategory, CTabPageEvent::kActivated);
    return true;
}

void CNavTreeCtrl::OnEvent(CKvoEvent* event) {
    // A null event passes this cast as null and is caught by the test below.
    if (auto* page = dynamic_cast<CTabPageEvent*>(event)) {
        if (page->GetCode() == CTabPageEvent::kActivated) FollowActivePage(page->m_contentId);
        return;
    }
    if (event == nullptr || event->GetCategory() != kBundleEventCategory) return;
    if (event->GetCode() == kBundleEventOpened)
        OnBundleOpened();
    else if (event->GetCode() == kBundleEventClosing)
        OnBundleClosing();
}

void CNavTreeCtrl::FollowActivePage(const CContentId& id) {
    if (!isCreated()) return;
    // The default FindPageItem finds nothing, so a tree follows the pages only if it overrides it.
    const ui::TreeItem item = FindPageItem(id);
    if (item == nullptr) return;
    // A selection already inside the page's item (its exhibits, a link) stays where it is.
    for (ui::TreeItem at = selectedItem(); at != nullptr; at = parentItem(at))
        if (at == item) return;
    selectItem(item);
    ensureVisible(item);
}

NavTreeItems::CTreeItem* CNavTreeCtrl::GetItemObject(ui::TreeItem item) const {
    // Null comes back for no item and for a placeholder, so callers must test the result.
    if (item == nullptr) return nullptr;
    return reinterpret_cast<NavTreeItems::CTreeItem*>(static_cast<std::intptr_t>(itemData(item)));
}

void CNavTreeCtrl::SetItemObject(ui::TreeItem item, NavTreeItems::CTreeItem* object) {
    // Only the pointer is replaced: an object already there is not deleted and stays in m_objects.
    setItemData(item, static_cast<long long>(reinterpret_cast<std::intptr_t>(object)));
}

void CNavTreeCtrl::DeleteChildren(ui::TreeItem item) {
    // The selection is dropped first so that it doesn't rest on an item whose object is about to
    // go. A null item stands for the top level, as DeleteAllItems uses it.
    selectItem(nullptr);
    ui::TreeItem child = childItem(item);
    while (child != nullptr) {
        delete GetItemObject(child);
        // Cleared at once, so that a lookup during the recursion below finds no object instead of
        // a deleted one.
        SetItemObject(child, nullptr);
        DeleteChildren(child);
        // Fetched before the item is deleted, because its handle can't be asked for a sibling
        // afterwards.
        ui::TreeItem next = nextSibling(child);
        DeleteTreeItem(child);
        child = next;
    }
}

void CNavTreeCtrl::DeleteItemAndObject(NavTreeItems::CTreeItem*& object) {
    if (object == nullptr) return;
    // The handle is saved because the object holding it is deleted before the item. The caller's
    // own pointer is set to null too, as it is passed by reference.
    ui::TreeItem item = object->m_hItem;
    if (item != nullptr) DeleteChildren(item);
    delete object;
    object = nullptr;
    if (item != nullptr) DeleteTreeItem(item);
}

void CNavTreeCtrl::DeleteAllItems() {
    // The objects are reached through the items' data, so they must go before the base class
    // clears the items.
    if (isCreated()) DeleteChildren(nullptr);
    CTextStyleTreeCtrl::DeleteAllItems();
}

// Only the item's own -1 matches any kind: an item with "A" and -1 is found for "A" and 2, while
// an item with "A" and 1 is not.
ui::TreeItem CNavTreeCtrl::FindTopLevelItem(const CContentId& id) const {
    for (ui::TreeItem item = rootItem(); item != nullptr; item = nextSibling(item)) {
        NavTreeItems::CTreeItem* object = GetItemObject(item);
        CContentId* own = object ? object->GetContentId() : nullptr;
        if (own == nullptr) continue;
        // The number here is the kind, shared by every transcript: the id texts must match too.
        if (own->m_strId == id.m_strId && (own->m_nKind == -1 || own->m_nKind == id.m_nKind)) return item;
    }
    return nullptr;
}

// Ignores the kind, so of several items with the same id text the first one is returned.
ui::TreeItem CNavTreeCtrl::FindTopLevelItemByText(const CContentId& id) const {
    for (ui::TreeItem item = rootItem(); item != nullptr; item = nextSibling(item)) {
        NavTreeItems::CTreeItem* object = GetItemObject(item);
        CContentId* own = object ? object->GetContentId() : nullptr;
        if (own != nullptr && own->m_strId == id.m_strId) return item;
    }
    return nullptr;
}

void CNavTreeCtrl::ShowContextMenu(int menuId, gfx::Point screen) {
    if (menuId == -1) {
        // An item without a menu is still selected by the right click.
        if (GetRightClickedItem() != nullptr) selectItem(GetRightClickedItem());
        return;
    }
    const ui::Menu* menu = ui::contextMenuResource(menuId);
    if (menu == nullptr) return;
    // The choice goes along the main frame's route (frame, navigation pane, panel, tree); a
    // tree without a frame routes it itself.
    ui::Window* frame = ui::mainWindow();
    ui::CommandTarget* route = frame != nullptr ? static_cast<ui::CommandTarget*>(frame) : this;
    ui::trackPopupMenu(*menu, screen, route, frame != nullptr ? frame : this);
}

void CNavTreeCtrl::SortChildren(ui::TreeItem parent, const SNavSortSpec& spec, bool force) {
    // A new tree already holds key 1 ascending, so a request for just that order sorts nothing
    // unless force is set. The parent plays no part in the test.
    if (spec == m_sort && !force) return;
    m_sort = spec;
    // Key 0 is remembered but leaves the items in their present order.
    if (m_sort.nKey == 0) return;
    SortChildrenOnce(parent, m_sort);
}

void CNavTreeCtrl::SortChildrenOnce(ui::TreeItem parent, const SNavSortSpec& spec) {
    if (spec.nKey == 0) return;
    const SNavSortSpec sort = spec;
    sortChildren(parent, [sort](long long a, long long b) {
        auto* first = reinterpret_cast<NavTreeItems::CTreeItem*>(static_cast<std::intptr_t>(a));
        auto* second = reinterpret_cast<NavTreeItems::CTreeItem*>(static_cast<std::intptr_t>(b));
        if (first == nullptr || second == nullptr) return 0;
        bool keepOrder = false;
        const int result = first->Compare(second, sort.nKey, &keepOrder);
        // Descending turns the sign, so -1 becomes 1, unless Compare set keepOrder: then -1 stays
        // -1 and the pair keeps its order in both directions.
        return keepOrder || sort.bAscending ? result : -result;
    });
}

void CNavTreeCtrl::ReSort() {
    for (ui::TreeItem item = rootItem(); item != nullptr; item = nextSibling(item))
        if (NavTreeItems::CTreeItem* object = GetItemObject(item)) object->Refresh();
    SortChildren(nullptr, m_sort, true);
}

// Hooks -----------------------------------------------------------------------------------------

bool CNavTreeCtrl::OnItemExpanding(ui::TreeItem item, bool expandedBefore) {
    NavTreeItems::CTreeItem* object = GetItemObject(item);
    if (object == nullptr) return true;
    ui::WaitCursor wait;
    // The placeholder goes before Expand adds the real children; left as first child, it would
    // make IsPopulated report the item as unfilled.
    if (!expandedBefore) {
        ui::TreeItem placeholder = childItem(item);
        if (placeholder != nullptr && GetItemObject(placeholder) == nullptr) DeleteTreeItem(placeholder);
    }
    object->Expand(expandedBefore);
    return true;
}

void CNavTreeCtrl::OnItemClick(ui::TreeItem item) {
    if (NavTreeItems::CTreeItem* object = GetItemObject(item)) object->OnClick();
}

void CNavTreeCtrl::OnItemSelChanged(ui::TreeItem item) {
    if (NavTreeItems::CTreeItem* object = GetItemObject(item)) object->OnSelect();
}

void CNavTreeCtrl::OnItemActivate(ui::TreeItem item, bool* handled) {
    NavTreeItems::CTreeItem* object = GetItemObject(item);
    // Open answers false when it dealt with the double click, the reverse of the flag set here.
    if (object != nullptr && !object->Open() && handled != nullptr) *handled = true;
}

void CNavTreeCtrl::OnItemContextMenu(ui::TreeItem item, gfx::Point screen) {
    NavTreeItems::CTreeItem* object = GetItemObject(item);
    ShowContextMenu(object ? object->GetContextMenuId() : -1, screen);
}

void CNavTreeCtrl::OnNoItemContextMenu(gfx::Point screen) {
    ShowContextMenu(GetBackgroundMenuId(), screen);
}

// Commands -------------------------------------------------------------------------------------

NavTreeItems::CTreeItem* CNavTreeCtrl::GetCommandItem() const {
    // A right-clicked item decides alone: if it has no object the result is null, even when
    // another item is selected.
    if (ui::TreeItem item = GetRightClickedItem()) return GetItemObject(item);
    if (ui::TreeItem item = dropHighlightItem()) return GetItemObject(item);
    return GetItemObject(selectedItem());
}

bool CNavTreeCtrl::IsCommandTime() const {
    return isCreated() && (treeHasFocus() || GetRightClickedItem() != nullptr);
}

bool CNavTreeCtrl::onCmdMsg(ui::CommandMessage& msg) {
    if (!IsCommandTime()) return OnCmdMsgWithoutFocus(msg);
    // Properties without an item is passed on along the route.
    if (msg.update != nullptr && msg.id == kProperties && GetCommandItem() == nullptr) return false;
    return handleOwn(msg);
}

void CNavTreeCtrl::OnItemCommand(int id) {
    if (NavTreeItems::CTreeItem* item = GetCommandItem()) item->OnCommand(id);
}

void CNavTreeCtrl::OnUpdateItemCommand(ui::CommandUI& cmd) {
    NavTreeItems::CTreeItem* item = GetCommandItem();
    // Ids added through AddItemCommand are greyed without an item, whereas the base Properties and
    // Open handlers leave the state untouched.
    if (item == nullptr) {
        cmd.enable(false);
        return;
    }
    item->OnUpdateCommand(cmd);
}

void CNavTreeCtrl::AddItemCommand(int id, bool withUpdate) {
    // The id is captured by value because the handler outlives this call.
    onCommand(id, [this, id] { OnItemCommand(id); });
    if (withUpdate) onUpdate(id, [this](ui::CommandUI& cmd) { OnUpdateItemCommand(cmd); });
}

void CNavTreeCtrl::OnDeleteCommand() {
    NavTreeItems::CTreeItem* item = GetCommandItem();
    if (item == nullptr) return;
    if (item->ConfirmDelete()) item->Delete(false);
}

void CNavTreeCtrl::RegisterBaseCommands() {
    onCommand(kDelete, [this] { OnDeleteCommand(); });
    onUpdate(kDelete, [this](ui::CommandUI& cmd) {
        NavTreeItems::CTreeItem* item = GetCommandItem();
        // Passing true only asks whether deletion is possible. An override must respect the flag,
        // or merely updating a menu would delete the item.
        cmd.enable(item != nullptr && item->Delete(true));
    });
    // One body registers both commands: the first argument of ClipboardCopy tells copy from cut,
    // the second whether to act or only to ask.
    for (const bool copy : {true, false}) {
        const int id = copy ? kCopy : kCut;
        onCommand(id, [this, copy] {
            if (NavTreeItems::CTreeItem* item = GetCommandItem()) item->ClipboardCopy(copy, false);
        });
        onUpdate(id, [this, copy](ui::CommandUI& cmd) {
            NavTreeItems::CTreeItem* item = GetCommandItem();
            cmd.enable(item != nullptr && item->ClipboardCopy(copy, true));
        });
    }
    onCommand(kProperties, [this] {
        if (NavTreeItems::CTreeItem* item = GetCommandItem()) item->ShowProperties(false);
    });
    onCommand(kOpen, [this] {
        // The result of Open matters only to a double click, so it is dropped here.
        if (NavTreeItems::CTreeItem* item = GetCommandItem()) item->Open();
    });
    // Properties and Open take their state from the item; without an item Properties is passed
    // on and Open is left as it is.
    onUpdate(kProperties, [this](ui::CommandUI& cmd) {
        if (NavTreeItems::CTreeItem* item = GetCommandItem()) item->OnUpdateCommand(cmd);
    });
    onUpdate(kOpen, [this](ui::CommandUI& cmd) {
        if (NavTreeItems::CTreeItem* item = GetCommandItem()) item->OnUpdateCommand(cmd);
    });
}
