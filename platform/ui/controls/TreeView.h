#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ListView.h"

namespace plat::gfx {
class DC;
}

namespace plat::ui {

// An item of a tree, as the system's item handle: valid until the item is deleted; null is
// none (and, as a parent, the root).
struct TreeItemTag;
using TreeItem = TreeItemTag*;

// Where hitTest found a point (the system's TVHT_ values).
namespace treehit {
constexpr unsigned kNowhere = 0x1;
constexpr unsigned kOnItemIcon = 0x2;
constexpr unsigned kOnItemLabel = 0x4;
constexpr unsigned kOnItemIndent = 0x8;
constexpr unsigned kOnItemButton = 0x10;
constexpr unsigned kOnItemRight = 0x20;
constexpr unsigned kOnItemStateIcon = 0x40;
constexpr unsigned kOnItem = kOnItemIcon | kOnItemLabel | kOnItemStateIcon;
}  // namespace treehit

struct TreeHit {
    TreeItem item = nullptr;
    unsigned flags = treehit::kNowhere;
};

// Why the selection changed (the system's TVC_ values).
enum class SelectCause { Unknown = 0, Mouse = 1, Keyboard = 2 };

// The answers of the item pre-paint hook (the system's custom-draw values).
namespace customdraw {
constexpr int kDoDefault = 0;
constexpr int kSkipDefault = 4;
constexpr int kNotifyPostPaint = 16;
}  // namespace customdraw

// One item as it is drawn: its row, its text rectangle, its state (itemstate bits) and whether
// the tree has the focus. The pre-paint hook may change the colours the tree draws its text
// with.
struct TreeItemDraw {
    TreeItem item = nullptr;
    gfx::Rect rect;  // the item's whole row, in the tree's client coordinates (the DC's too)
    unsigned state = 0;
    bool current = false;  // the item with the caret (drawn with the focus frame)
    bool focused = false;
    gfx::Color textColor = 0;
    gfx::Color textBackground = 0;
};

// A tree control: items with text, item data, images and state images (bits 12-15 of the
// state) from image lists, expanding with the "expanded once" state, selection, drop highlight,
// hit tests and item rectangles. A class derives to hear expansions (and refuse them),
// selection changes with their cause, clicks, double clicks, keys, right clicks, and to draw
// items itself before and after the standard drawing.
class TreeView : public Window {
public:
    explicit TreeView(Window* parent);
    ~TreeView() override;

    // Makes the tree as a child control of its parent (found by the id); a tree put in place of
    // a template control with createInPlaceOf() needs no createTree().
    bool createTree(const gfx::Rect& rect, int id);

    static TreeItem const kFirst;  // insert as the first child
    static TreeItem const kLast;   // insert as the last child (default)
    // Inserts an item under the parent (null: at the top level) after the given sibling.
    TreeItem insertItem(const std::string& text, TreeItem parent = nullptr, TreeItem after = kLast);
    bool deleteItem(TreeItem item);
    void deleteAllItems();
    int count() const;

    std::string itemText(TreeItem item) const;
    bool setItemText(TreeItem item, const std::string& text);
    long long itemData(TreeItem item) const;
    bool setItemData(TreeItem item, long long data);
    unsigned itemState(TreeItem item, unsigned mask) const;
    bool setItemState(TreeItem item, unsigned state, unsigned mask);
    // The normal image and the selected image of an item; -1 for none.
    bool setItemImage(TreeItem item, int image, int selectedImage);
    int itemImage(TreeItem item) const;
    void setImageList(const gfx::ImageList& images);
    void setStateImageList(const gfx::ImageList& images);
    bool hasImageList() const;
    int imageCount() const;

    TreeItem rootItem() const;                // the first top-level item
    TreeItem childItem(TreeItem item) const;  // the first child (of the root for null)
    TreeItem nextSibling(TreeItem item) const;
    TreeItem parentItem(TreeItem item) const;
    bool hasChildren(TreeItem item) const;

    TreeItem selectedItem() const;
    // Selects an item from code (the cause is unknown); null clears the selection.
    bool selectItem(TreeItem item);
    TreeItem dropHighlightItem() const;
    bool selectDropTarget(TreeItem item);

    enum class Expand { Collapse = 1, Expand = 2, Toggle = 3 };
    // Expands or collapses as the user does: the expanding hook may refuse.
    bool expand(TreeItem item, Expand action);
    // Sorts the direct children of an item (null: the top level) by the comparison of their
    // item data, as the system's sort by callback.
    bool sortChildren(TreeItem parent, const std::function<int(long long a, long long b)>& compare);

    // The item's whole row, or with textOnly its text, in client coordinates; empty for an item
    // that is not shown.
    gfx::Rect itemRect(TreeItem item, bool textOnly) const;
    TreeHit hitTest(gfx::Point point) const;
    int indent() const;
    void setIndent(int indent);
    // Redraw off and on, as WM_SETREDRAW: nothing is drawn while it is off.
    void setRedraw(bool on);
    void ensureVisible(TreeItem item);
    void focusTree();
    bool treeHasFocus() const;
    // Shows the tree's tool tip for the item under the client point as the system's tree does
    // for an item whose text is cut off; the tree may move it (onTooltipShow). Answers the tip's
    // screen rectangle, empty when none shows.
    gfx::Rect showItemTooltip(gfx::Point point);

    struct Impl;
    Impl& treeImpl() const;

protected:
    // Before an item expands (expandedOnce: it was expanded before); false refuses.
    virtual bool onItemExpanding(TreeItem item, bool expandedOnce);
    virtual void onItemExpanded(TreeItem item);
    virtual void onItemCollapsing(TreeItem item);
    virtual void onItemCollapsed(TreeItem item);
    virtual void onSelChanged(TreeItem item, TreeItem previous, SelectCause cause);
    // The left button released over the tree (the item under the point, or null).
    virtual void onItemClick(TreeItem item, gfx::Point point);
    // A double click; true when handled, so that the tree does not toggle the item.
    virtual bool onItemDoubleClick(TreeItem item, gfx::Point point);
    // A key pressed in the tree (virtual-key code), before the tree handles it.
    virtual void onTreeKeyDown(int virtualKey);
    // The right button released: the item under the point (or null) and the screen point. The
    // selection stays as it is.
    virtual void onItemRightClick(TreeItem item, gfx::Point screen);
    // Before an item is drawn: a customdraw:: answer.
    virtual int onItemPrePaint(gfx::DC& dc, TreeItemDraw& draw);
    virtual void onItemPostPaint(gfx::DC& dc, const TreeItemDraw& draw);
    // The tool tip for an item is about to show at tip (screen); true when the tree moved it.
    virtual bool onTooltipShow(TreeItem item, gfx::Rect& tip);
    // The tree control fills its window at every size; a subclass that overrides this calls it.
    void onSize(int width, int height) override;

private:
    friend class TreeWidget;
    friend class TreeDelegate;
    std::unique_ptr<Impl> m_tree;
};

}  // namespace plat::ui
