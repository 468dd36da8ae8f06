#pragma once
#include <string>
#include <unordered_set>

#include "bundle/model/ContentId.h"
#include "foundation/events/EventConsumer.h"
#include "platform/ui/Commands.h"
#include "shell/app/navpane/StyledTreeCtrl.h"

class CNavTreeCtrl;
class CNavigationPanePanel;

namespace NavTreeItems {

// The object behind one item of a navigation tree. The tree owns it through the item's data;
// an item whose children are not filled yet holds one placeholder child without an object.
class CTreeItem {
public:
    // The tree keeps a list of its objects, so that it deletes those still there when it goes,
    // even after its window went with its frame's.
    explicit CTreeItem(CNavTreeCtrl* tree);
    virtual ~CTreeItem();
    CTreeItem(const CTreeItem&) = delete;
    CTreeItem& operator=(const CTreeItem&) = delete;

    virtual bool OnClick() { return true; }
    virtual bool OnSelect() { return true; }
    // False: the double click is handled and the tree must not toggle the item.
    virtual bool Open() { return true; }
    virtual void Expand(bool /*expandedBefore*/) {}
    virtual void SetContentId(const CContentId&) {}
    virtual int GetContextMenuId() { return -1; }
    virtual bool OnCommand(int /*id*/) { return false; }
    virtual void OnUpdateCommand(plat::ui::CommandUI& ui) { ui.enable(false); }
    virtual int Compare(CTreeItem* /*other*/, int /*key*/, bool* /*keepOrder*/) { return 0; }
    virtual bool Delete(bool /*testOnly*/) { return false; }
    virtual bool ShowProperties(bool /*testOnly*/) { return false; }
    virtual bool ClipboardCopy(bool /*copy*/, bool /*testOnly*/) { return false; }
    virtual unsigned long GetAnnotID();
    virtual int GetItemNumber() { return 0; }
    virtual CContentId* GetContentId() { return nullptr; }
    // "Permanently delete the selected %s?" with the type name, No the default; true without
    // asking when the type name is empty.
    virtual bool ConfirmDelete();
    virtual std::string GetTypeName();
    // true: collapsed with one placeholder child; false: the placeholder goes.
    virtual void SetExpandable(bool expandable);
    virtual void Refresh() {}

    // No child, or the first child carries an object.
    bool IsPopulated() const;

    plat::ui::TreeItem m_hItem = nullptr;
    CNavTreeCtrl* m_pTree;
};

}  // namespace NavTreeItems

// How a tree's items are ordered: the key (0: not sorted) and the direction.
struct SNavSortSpec {
    int nKey = 1;
    bool bAscending = true;
    bool operator==(const SNavSortSpec&) const = default;
};

// The base of the navigation trees: every item carries an item object that the tree owns,
// routes clicks, activation, right clicks and commands to, and sorts by. The commands act only
// while the tree has the keyboard focus (or a context menu of its own is being handled).
class CNavTreeCtrl : public CTextStyleTreeCtrl, public CEventConsumer {
public:
    static constexpr int kStateImagesBitmap = 8140;

    explicit CNavTreeCtrl(plat::ui::Window* parent);
    ~CNavTreeCtrl() override;

    const char* GetRegistryName() override { return "CNavTreeCtrl"; }
    void OnEvent(CKvoEvent* event) override;

    // Builds the state pictures, makes the tree window and subscribes to 25000/21 and 25000/22,
    // and to the page activations (16200/2) that the tree follows.
    virtual bool Create(int id, const plat::gfx::Rect& rect = {});
    virtual void SortChildren(plat::ui::TreeItem parent, const SNavSortSpec& spec, bool force);
    // Sorts the children of an item below the top level by a spec without making it the tree's
    // own, so that the top level keeps the order its pane chose.
    void SortChildrenOnce(plat::ui::TreeItem parent, const SNavSortSpec& spec);
    virtual void OnBundleOpened() {}
    virtual void OnBundleClosing() {}
    virtual void ReSort();
    virtual int GetBackgroundMenuId() { return -1; }
    void DeleteAllItems() override;

    const SNavSortSpec& GetSortSpec() const { return m_sort; }
    void SetPanel(CNavigationPanePanel* panel) { m_pPanel = panel; }
    CNavigationPanePanel* GetPanel() const { return m_pPanel; }

    NavTreeItems::CTreeItem* GetItemObject(plat::ui::TreeItem item) const;
    void SetItemObject(plat::ui::TreeItem item, NavTreeItems::CTreeItem* object);
    void DeleteChildren(plat::ui::TreeItem item);
    void DeleteItemAndObject(NavTreeItems::CTreeItem*& object);
    // A top-level item with the content id: the id texts compared when the item's number is
    // -1, else the numbers.
    plat::ui::TreeItem FindTopLevelItem(const CContentId& id) const;
    plat::ui::TreeItem FindTopLevelItemByText(const CContentId& id) const;
    void ShowContextMenu(int menuId, plat::gfx::Point screen);

    // The item the commands act on: the right-clicked one, else the drop target, else the
    // selected one.
    NavTreeItems::CTreeItem* GetCommandItem() const;
    // Whether commands reach the items now.
    bool IsCommandTime() const;
    void OnItemCommand(int id);
    void OnUpdateItemCommand(plat::ui::CommandUI& ui);
    // Routes the ids to the item (and their updates), as the trees' command tables do.
    void AddItemCommand(int id, bool withUpdate = true);

    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

protected:
    // The top-level item standing for the content of a page, or none. The tree selects it when
    // the user brings that page to the front, so the tree shows the content being read.
    virtual plat::ui::TreeItem FindPageItem(const CContentId&) const { return nullptr; }
    // A command while the tree has no focus; not handled by default.
    virtual bool OnCmdMsgWithoutFocus(plat::ui::CommandMessage&) { return false; }

    bool OnItemExpanding(plat::ui::TreeItem item, bool expandedBefore) override;
    void OnItemClick(plat::ui::TreeItem item) override;
    void OnItemSelChanged(plat::ui::TreeItem item) override;
    void OnItemActivate(plat::ui::TreeItem item, bool* handled) override;
    void OnItemContextMenu(plat::ui::TreeItem item, plat::gfx::Point screen) override;
    void OnNoItemContextMenu(plat::gfx::Point screen) override;
    void onDestroy() override;

private:
    void FollowActivePage(const CContentId& id);
    void OnDeleteCommand();
    void RegisterBaseCommands();

    friend class NavTreeItems::CTreeItem;

    SNavSortSpec m_sort;
    CNavigationPanePanel* m_pPanel = nullptr;
    // Every item object made for this tree and not yet deleted.
    std::unordered_set<NavTreeItems::CTreeItem*> m_objects;
};
