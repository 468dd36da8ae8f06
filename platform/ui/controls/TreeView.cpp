/*
 * Presents a QTreeWidget as a tree control with item handles, state bits and overridable hooks.
 * TreeView keeps the widget in Impl and makes it on first use in treeImpl(); TreeWidget turns
 * mouse, key, focus and tooltip events into hook calls, and TreeDelegate draws the rows between
 * the two paint hooks. A handle is the item's own address, so it holds only while the item exists.
 * Two shared fields steer the notices: cause tells what is changing the selection, and quiet
 * silences expansion signals that code sets off.
 */
#include "platform/ui/controls/TreeView.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>

#include "platform/gfx/DC.h"
#include "platform/gfx/QtBridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowImpl.h"

namespace plat::ui {

namespace {

// These values are kept in column 0 of the item itself, so they go when the item is deleted.
constexpr int kDataRole = Qt::UserRole;
constexpr int kStateRole = Qt::UserRole + 1;  // state image, drop highlight, expanded once
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kSelectedImageRole = Qt::UserRole + 3;
constexpr int kIconSize = 16;

// The comparison of the sort that runs now (sortChildren), asked by the items' ordering.
const std::function<int(long long, long long)>* g_compare = nullptr;

// An item whose order comes from the running sort's comparison of item data.
class TreeNode : public QTreeWidgetItem {
public:
    TreeNode() = default;
    // The comparison answers below, at or above zero, while Qt wants a strict "less than": -1
    // gives true, and 0 gives false both ways round. Outside sortChildren() Qt's own ordering
    // applies.
    bool operator<(const QTreeWidgetItem& other) const override {
        if (g_compare == nullptr) return QTreeWidgetItem::operator<(other);
        return (*g_compare)(data(0, kDataRole).toLongLong(), other.data(0, kDataRole).toLongLong()) < 0;
    }
};

// A plain cast without any lookup: the handle of a deleted item, or kFirst or kLast, must not be
// used as a node.
QTreeWidgetItem* nodeOf(TreeItem item) {
    return reinterpret_cast<QTreeWidgetItem*>(item);
}
TreeItem handleOf(QTreeWidgetItem* item) {
    return reinterpret_cast<TreeItem>(item);
}
// QRect::right() is the last pixel inside, while Rect's right edge lies one past it. Left 10 and
// width 5 therefore give 15, not the 14 that right() would answer.
gfx::Rect toRect(const QRect& r) {
    return gfx::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
QRect toQRect(const gfx::Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

}  // namespace

// The tree's widget: clicks, keys, expansion and selection become the tree's hooks.
class TreeWidget : public QTreeWidget {
public:
    TreeWidget(TreeView& tree, QWidget* parent) : QTreeWidget(parent), view(&tree) {}
    // Where the viewport starts in the host window. Adding it turns viewport coordinates into
    // client ones, and subtracting it goes the other way.
    QPoint origin() const {
        return view != nullptr ? viewport()->mapTo(widgetOf(view), QPoint(0, 0)) : QPoint();
    }
    // The tree that owns the widget; null once the tree object is gone (the widget goes later).
    TreeView* view;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};

// Draws items: the tree's hooks before and after, and the system's look in between (the
// selection behind the text only, the focus frame around it).
class TreeDelegate : public QStyledItemDelegate {
public:
    // The tree is also the delegate's parent and deletes it, so m_widget stays valid for the
    // delegate's life.
    explicit TreeDelegate(TreeWidget* tree) : QStyledItemDelegate(tree), m_widget(tree) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    TreeWidget* m_widget;
};

struct TreeView::Impl {
    int id = 0;
    // Null until treeImpl() makes the widget, and again after the host window has deleted it.
    QPointer<TreeWidget> tree;
    std::vector<QIcon> images;
    std::vector<QIcon> stateImages;
    // Null when no item is highlighted. Being a raw pointer, it has to be cleared before its item
    // is deleted, as deleteItem() and deleteAllItems() do.
    QTreeWidgetItem* dropTarget = nullptr;
    // Handed to onSelChanged(). The mouse and key handlers set it around Qt's own handling and put
    // it back to Unknown afterwards.
    SelectCause cause = SelectCause::Unknown;
    bool quiet = false;  // expansion by code: the hooks were asked already

    // Where an item's picture and text go, in viewport coordinates.
    struct Layout {
        QRect icon;
        QRect text;
    };
    // Painting, hit testing, text rectangles and tooltips share this result, so that what is
    // clicked matches what is drawn. For a row at left 20, top 0 and height 20, the icon covers x
    // 21 to 36 from y 2, and the text starts at 40; without an icon it starts at 22. An item in a
    // closed branch has no row and gets two invalid rectangles.
    Layout layoutOf(const QTreeWidgetItem* item) const {
        Layout l;
        const QRect row = tree->visualItemRect(item);
        if (!row.isValid()) return l;
        int left = row.left() + 2;
        // The unselected picture decides the place of the text, so the text does not shift when
        // the selection changes.
        if (!iconOf(item, false).isNull()) {
            l.icon = QRect(row.left() + 1, row.top() + (row.height() - kIconSize) / 2, kIconSize, kIconSize);
            left = l.icon.right() + 4;
        }
        const int width = tree->fontMetrics().horizontalAdvance(item->text(0)) + 4;
        l.text = QRect(left, row.top(), width, row.height());
        return l;
    }
    // A state image wins over the ordinary picture. Its number is kept 12 bits up, so 0x2000 means
    // entry 2; 0 means none, which leaves entry 0 of that list unused. A number past the list's
    // end falls back to the ordinary picture, and an unset or out-of-range picture gives an empty
    // icon.
    QIcon iconOf(const QTreeWidgetItem* item, bool selected) const {
        const int state =
            (item->data(0, kStateRole).toInt() & static_cast<int>(itemstate::kStateImageMask)) >> 12;
        if (state > 0 && state < static_cast<int>(stateImages.size()))
            return stateImages[static_cast<std::size_t>(state)];
        const QVariant image = item->data(0, selected ? kSelectedImageRole : kImageRole);
        const int index = image.isValid() ? image.toInt() : -1;
        return index >= 0 && index < static_cast<int>(images.size()) ? images[static_cast<std::size_t>(index)]
                                                                     : QIcon();
    }
};

// Marks for insertItem(), not addresses of items: the negative numbers wrap round to the top of
// the address range. They are compared before a handle is turned into a node.
TreeItem const TreeView::kFirst = reinterpret_cast<TreeItem>(static_cast<std::uintptr_t>(-0x10000));
TreeItem const TreeView::kLast = reinterpret_cast<TreeItem>(static_cast<std::uintptr_t>(-0xFFFF));

TreeView::TreeView(Window* parent) : Window(parent), m_tree(std::make_unique<Impl>()) {}

TreeView::~TreeView() {
    // The widget belongs to the host window and may outlive this object. With view null its
    // handlers return early or leave the event to Qt.
    if (m_tree->tree) m_tree->tree->view = nullptr;
}

TreeView::Impl& TreeView::treeImpl() const {
    // The widget is made on first use, so that a tree made in place of a template control works
    // without createTree().
    Impl& t = *m_tree;
    QWidget* host = widgetOf(this);
    // Without a host window the widget stays null, so callers have to test for it; a later call
    // tries again.
    if (t.tree == nullptr && host != nullptr) {
        auto* tree = new TreeWidget(const_cast<TreeView&>(*this), host);
        tree->setHeaderHidden(true);
        tree->setColumnCount(1);
        // mouseDoubleClickEvent() toggles the item after asking the hook. With Qt's expansion on
        // as well, a double click would toggle it twice.
        tree->setExpandsOnDoubleClick(false);
        tree->setAnimated(false);
        tree->setUniformRowHeights(true);
        tree->setSelectionMode(QAbstractItemView::SingleSelection);
        tree->setItemDelegate(new TreeDelegate(tree));
        tree->setGeometry(0, 0, host->width(), host->height());
        applyFont(tree, fontOf(host));
        QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [tree](QTreeWidgetItem* item) {
            TreeView* self = tree->view;
            if (self == nullptr) return;
            Impl& t = *self->m_tree;
            // expand() calls the hooks itself and setItemState() wants none, so their changes pass
            // without notice here.
            if (t.quiet) return;
            // The user expanded it: the hook may still refuse, and the item closes again.
            const bool once = (item->data(0, kStateRole).toUInt() & itemstate::kExpandedOnce) != 0;
            bool allow = true;
            callGuarded([&] { allow = self->onItemExpanding(handleOf(item), once); });
            if (!allow) {
                // Qt signals only after the item has opened. quiet keeps this closing from being
                // reported as a collapse.
                t.quiet = true;
                item->setExpanded(false);
                t.quiet = false;
                return;
            }
            // Recorded only after the hook agreed, so the next try after a refusal still counts as
            // the first.
            item->setData(0, kStateRole, item->data(0, kStateRole).toUInt() | itemstate::kExpandedOnce);
            callGuarded([&] { self->onItemExpanded(handleOf(item)); });
        });
        // Qt has no signal before the collapse, so here both notices come when the item is closed
        // already; expand() sends the first one before the change.
        QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, [tree](QTreeWidgetItem* item) {
            TreeView* self = tree->view;
            if (self == nullptr || self->m_tree->quiet) return;
            callGuarded([&] {
                self->onItemCollapsing(handleOf(item));
                self->onItemCollapsed(handleOf(item));
            });
        });
        // Follows Qt's current item. Either handle may be null, as when the first item becomes
        // current.
        QObject::connect(
            tree, &QTreeWidget::currentItemChanged, tree,
            [tree](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                TreeView* self = tree->view;
                if (self == nullptr) return;
                const SelectCause cause = self->m_tree->cause;
                callGuarded([&] { self->onSelChanged(handleOf(current), handleOf(previous), cause); });
            });
        tree->show();
        t.tree = tree;
    }
    return t;
}

namespace {
// Makes the widget when needed, even for a call that only reads. Null means that there is no host
// window to put it in.
TreeWidget* widgetTree(const TreeView& tree) {
    return tree.treeImpl().tree;
}
}  // namespace

bool TreeView::createTree(const gfx::Rect& rect, int id) {
    if (!create(WindowKind::Child, rect)) return false;
    m_tree->id = id;
    markControl(widgetOf(this), id, ControlKind::TreeView);
    // Called for its effect: the host window exists now, so the widget can be made.
    treeImpl();
    return true;
}

TreeItem TreeView::insertItem(const std::string& text, TreeItem parent, TreeItem after) {
    TreeWidget* tree = widgetTree(*this);
    if (tree == nullptr) return nullptr;
    // Top-level items are children of Qt's invisible root, so a null parent needs no separate
    // path; childItem(), nextSibling() and sortChildren() do the same.
    QTreeWidgetItem* owner = parent != nullptr ? nodeOf(parent) : tree->invisibleRootItem();
    auto* item = new TreeNode();
    item->setText(0, gfx::qt::toQString(text));
    // The end is the default. It holds for kLast, for null, and for an item that is not a child of
    // this parent. Naming the first of three children gives index 0 + 1 = 1.
    int index = owner->childCount();
    if (after == kFirst) {
        index = 0;
    } else if (after != kLast && after != nullptr) {
        const int sibling = owner->indexOfChild(nodeOf(after));
        if (sibling >= 0) index = sibling + 1;
    }
    // From here the parent owns the item and deletes it along with itself.
    owner->insertChild(index, item);
    return handleOf(item);
}

bool TreeView::deleteItem(TreeItem item) {
    if (item == nullptr || widgetTree(*this) == nullptr) return false;
    QTreeWidgetItem* node = nodeOf(item);
    // Deleting a node deletes everything below it, so the highlight must go when its item is the
    // node or lies anywhere inside it. The walk climbs from the highlighted item through its
    // parents to find out.
    for (QTreeWidgetItem* p = m_tree->dropTarget; p != nullptr; p = p->parent()) {
        if (p == node) m_tree->dropTarget = nullptr;
    }
    delete node;
    return true;
}

void TreeView::deleteAllItems() {
    // Cleared before the items go, so that no later paint or state query meets a dangling pointer.
    m_tree->dropTarget = nullptr;
    if (TreeWidget* tree = widgetTree(*this)) tree->clear();
}

int TreeView::count() const {
    TreeWidget* tree = widgetTree(*this);
    if (tree == nullptr) return 0;
    int n = 0;
    // Visits items at all depths, those in closed branches included, so the cost grows with the
    // whole tree.
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) ++n;
    return n;
}

std::string TreeView::itemText(TreeItem item) const {
    return item != nullptr ? gfx::qt::fromQString(nodeOf(item)->text(0)) : std::string();
}

bool TreeView::setItemText(TreeItem item, const std::string& text) {
    if (item == nullptr) return false;
    nodeOf(item)->setText(0, gfx::qt::toQString(text));
    return true;
}

// Null and an item that was never given data both read as 0.
long long TreeView::itemData(TreeItem item) const {
    return item != nullptr ? nodeOf(item)->data(0, kDataRole).toLongLong() : 0;
}

bool TreeView::setItemData(TreeItem item, long long data) {
    if (item == nullptr) return false;
    nodeOf(item)->setData(0, kDataRole, QVariant::fromValue(data));
    return true;
}

// Joins two sources: the state image and the expanded-once bit are stored on the item, while the
// other bits are read live from Qt and dropTarget, so no second copy can fall out of step.
unsigned TreeView::itemState(TreeItem item, unsigned mask) const {
    if (item == nullptr) return 0;
    const QTreeWidgetItem* node = nodeOf(item);
    unsigned state =
        node->data(0, kStateRole).toUInt() & (itemstate::kStateImageMask | itemstate::kExpandedOnce);
    if (node->isSelected()) state |= itemstate::kSelected;
    if (node == m_tree->dropTarget) state |= itemstate::kDropHilited;
    if (node->isExpanded()) state |= itemstate::kExpanded;
    if (widgetTree(*this)->currentItem() == node) state |= itemstate::kFocused;
    return state & mask;
}

bool TreeView::setItemState(TreeItem item, unsigned state, unsigned mask) {
    if (item == nullptr) return false;
    QTreeWidgetItem* node = nodeOf(item);
    const unsigned kept = itemstate::kStateImageMask | itemstate::kExpandedOnce;
    const unsigned stored = node->data(0, kStateRole).toUInt();
    // Only bits that are both in the mask and of the stored kind change. Going from state image 1
    // to 2 with just the image mask turns 0x1000 into 0x2000 and leaves the expanded-once bit as
    // it was.
    node->setData(0, kStateRole, (stored & ~(mask & kept)) | (state & mask & kept));
    if (mask & itemstate::kSelected) node->setSelected((state & itemstate::kSelected) != 0);
    // There is one drop target at most: setting the bit moves the highlight here, and clearing it
    // on another item leaves the highlight where it is.
    if (mask & itemstate::kDropHilited) {
        if (state & itemstate::kDropHilited) {
            m_tree->dropTarget = node;
        } else if (m_tree->dropTarget == node) {
            m_tree->dropTarget = nullptr;
        }
    }
    if (mask & itemstate::kExpanded) {
        // As the system's item setting: no expansion notices.
        m_tree->quiet = true;
        node->setExpanded((state & itemstate::kExpanded) != 0);
        m_tree->quiet = false;
    }
    // Qt knows nothing of the drop highlight, so the repaint has to be asked for.
    widgetTree(*this)->viewport()->update();
    return true;
}

bool TreeView::setItemImage(TreeItem item, int image, int selectedImage) {
    if (item == nullptr) return false;
    // The indexes are not checked here; iconOf() shows no picture for one outside the list.
    nodeOf(item)->setData(0, kImageRole, image);
    nodeOf(item)->setData(0, kSelectedImageRole, selectedImage);
    return true;
}

int TreeView::itemImage(TreeItem item) const {
    if (item == nullptr) return -1;
    const QVariant image = nodeOf(item)->data(0, kImageRole);
    return image.isValid() ? image.toInt() : -1;
}

namespace {
// Makes separate icons, so later changes to the image list show only after it is set again.
std::vector<QIcon> iconsOf(const gfx::ImageList& images) {
    std::vector<QIcon> icons;
    for (int i = 0; i < images.count(); ++i)
        icons.emplace_back(QPixmap::fromImage(images.image(i).impl().image));
    return icons;
}
}  // namespace

void TreeView::setImageList(const gfx::ImageList& images) {
    // The icons are kept even when there is no widget yet, and the first paint finds them.
    m_tree->images = iconsOf(images);
    if (TreeWidget* tree = widgetTree(*this)) tree->viewport()->update();
}

void TreeView::setStateImageList(const gfx::ImageList& images) {
    m_tree->stateImages = iconsOf(images);
    if (TreeWidget* tree = widgetTree(*this)) tree->viewport()->update();
}

bool TreeView::hasImageList() const {
    return !m_tree->images.empty();
}

int TreeView::imageCount() const {
    return static_cast<int>(m_tree->images.size());
}

TreeItem TreeView::rootItem() const {
    // Null stands for the invisible root, so this is the first top-level item, or null in an empty
    // tree.
    return childItem(nullptr);
}

TreeItem TreeView::childItem(TreeItem item) const {
    TreeWidget* tree = widgetTree(*this);
    if (tree == nullptr) return nullptr;
    QTreeWidgetItem* owner = item != nullptr ? nodeOf(item) : tree->invisibleRootItem();
    return owner->childCount() > 0 ? handleOf(owner->child(0)) : nullptr;
}

TreeItem TreeView::nextSibling(TreeItem item) const {
    TreeWidget* tree = widgetTree(*this);
    if (item == nullptr || tree == nullptr) return nullptr;
    QTreeWidgetItem* node = nodeOf(item);
    // Qt reports no parent for a top-level item; its siblings are found under the invisible root.
    QTreeWidgetItem* owner = node->parent() != nullptr ? node->parent() : tree->invisibleRootItem();
    const int index = owner->indexOfChild(node);
    return index + 1 < owner->childCount() ? handleOf(owner->child(index + 1)) : nullptr;
}

TreeItem TreeView::parentItem(TreeItem item) const {
    return item != nullptr ? handleOf(nodeOf(item)->parent()) : nullptr;
}

bool TreeView::hasChildren(TreeItem item) const {
    return item != nullptr && nodeOf(item)->childCount() > 0;
}

TreeItem TreeView::selectedItem() const {
    TreeWidget* tree = widgetTree(*this);
    // The current item is the one that selectItem() sets and onSelChanged() reports.
    return tree != nullptr ? handleOf(tree->currentItem()) : nullptr;
}

bool TreeView::selectItem(TreeItem item) {
    TreeWidget* tree = widgetTree(*this);
    if (tree == nullptr) return false;
    // A selection made by code reports Unknown, even when a hook makes it in the middle of a click
    // or key press.
    m_tree->cause = SelectCause::Unknown;
    if (item == nullptr) {
        tree->setCurrentItem(nullptr);
        // Qt keeps the current item and the selection apart, so the selection is cleared as well.
        tree->clearSelection();
        return true;
    }
    tree->setCurrentItem(nodeOf(item));
    return true;
}

TreeItem TreeView::dropHighlightItem() const {
    return handleOf(m_tree->dropTarget);
}

bool TreeView::selectDropTarget(TreeItem item) {
    // Qt's selection is untouched: paint() shows the drop target as selected instead, and the real
    // selection returns once this is null.
    m_tree->dropTarget = item != nullptr ? nodeOf(item) : nullptr;
    if (TreeWidget* tree = widgetTree(*this)) tree->viewport()->update();
    return true;
}

bool TreeView::expand(TreeItem item, Expand action) {
    if (item == nullptr || widgetTree(*this) == nullptr) return false;
    QTreeWidgetItem* node = nodeOf(item);
    // Toggle takes the opposite of the present state; an action that is neither Expand nor Toggle
    // closes the item.
    const bool open = action == Expand::Expand || (action == Expand::Toggle && !node->isExpanded());
    // An item already in the wanted state counts as success, and no hook is called.
    if (open == node->isExpanded()) return true;
    if (open) {
        const bool once = (node->data(0, kStateRole).toUInt() & itemstate::kExpandedOnce) != 0;
        bool allow = true;
        callGuarded([&] { allow = onItemExpanding(item, once); });
        if (!allow) return false;
        // once was read before this line, so the hook gets false for the first expansion and true
        // for later ones.
        node->setData(0, kStateRole, node->data(0, kStateRole).toUInt() | itemstate::kExpandedOnce);
        // Keeps the itemExpanded handler from calling the same hooks a second time.
        m_tree->quiet = true;
        node->setExpanded(true);
        m_tree->quiet = false;
        callGuarded([&] { onItemExpanded(item); });
        return true;
    }
    // The hook gives no answer, so a collapse cannot be refused as an expansion can.
    callGuarded([&] { onItemCollapsing(item); });
    m_tree->quiet = true;
    node->setExpanded(false);
    m_tree->quiet = false;
    callGuarded([&] { onItemCollapsed(item); });
    return true;
}

bool TreeView::sortChildren(TreeItem parent, const std::function<int(long long, long long)>& compare) {
    TreeWidget* tree = widgetTree(*this);
    if (tree == nullptr) return false;
    QTreeWidgetItem* owner = parent != nullptr ? nodeOf(parent) : tree->invisibleRootItem();
    // Qt sorts through the items' ordering, keeping expansion and selection; only the direct
    // children move.
    g_compare = &compare;
    owner->sortChildren(0, Qt::AscendingOrder);
    // The pointer is good only during this call, since compare belongs to the caller. All trees
    // share it, so a comparison must not start another sort: that would clear it halfway through
    // this one.
    g_compare = nullptr;
    return true;
}

gfx::Rect TreeView::itemRect(TreeItem item, bool textOnly) const {
    TreeWidget* tree = widgetTree(*this);
    if (item == nullptr || tree == nullptr) return {};
    const QRect row = tree->visualItemRect(nodeOf(item));
    if (!row.isValid()) return {};
    // The full row runs from the viewport's left edge across its width, indentation included,
    // while the text rectangle covers just the label.
    QRect r = textOnly ? m_tree->layoutOf(nodeOf(item)).text
                       : QRect(0, row.top(), tree->viewport()->width(), row.height());
    // From viewport to client coordinates, the kind hitTest() takes.
    r.translate(tree->origin());
    return toRect(r);
}

TreeHit TreeView::hitTest(gfx::Point point) const {
    TreeHit hit;
    TreeWidget* tree = widgetTree(*this);
    if (tree == nullptr) return hit;
    const QPoint p = QPoint(point.x, point.y) - tree->origin();
    if (!tree->viewport()->rect().contains(p)) return hit;
    QTreeWidgetItem* node = tree->itemAt(p);
    if (node == nullptr) return hit;
    hit.item = handleOf(node);
    const QRect row = tree->visualItemRect(node);
    // The tests below run from left to right, each relying on the ones before. With the icon at x
    // 21 to 36, x 37 still counts as the icon, and the gap at 38 and 39 before the text counts as
    // the label.
    const Impl::Layout layout = m_tree->layoutOf(node);
    const bool stateIcon = ((node->data(0, kStateRole).toUInt() & itemstate::kStateImageMask) >> 12) > 0;
    if (p.x() < row.left()) {
        // The row starts after the indentation. With row left 40 and an indentation of 20, x 20 to
        // 39 is the button if the item has children; anything further left is indent.
        hit.flags = p.x() >= row.left() - tree->indentation() && node->childCount() > 0
                        ? treehit::kOnItemButton
                        : treehit::kOnItemIndent;
    } else if (layout.icon.isValid() && p.x() <= layout.icon.right() + 1) {
        // There is one picture place, and iconOf() gives it to the state image when one is set.
        hit.flags = stateIcon ? treehit::kOnItemStateIcon : treehit::kOnItemIcon;
    } else if (p.x() <= layout.text.right()) {
        hit.flags = treehit::kOnItemLabel;
    } else {
        hit.flags = treehit::kOnItemRight;
    }
    return hit;
}

int TreeView::indent() const {
    TreeWidget* tree = widgetTree(*this);
    return tree != nullptr ? tree->indentation() : 0;
}

void TreeView::setIndent(int indent) {
    if (TreeWidget* tree = widgetTree(*this)) tree->setIndentation(indent);
}

void TreeView::setRedraw(bool on) {
    if (TreeWidget* tree = widgetTree(*this)) {
        // The switch is not counted: one call with true undoes several with false.
        tree->setUpdatesEnabled(on);
        if (on) tree->viewport()->update();
    }
}

void TreeView::ensureVisible(TreeItem item) {
    // Qt opens closed parents to reach the item. quiet is not set here, so those openings go
    // through onItemExpanding() like the user's own.
    if (TreeWidget* tree = widgetTree(*this); tree != nullptr && item != nullptr)
        tree->scrollToItem(nodeOf(item));
}

void TreeView::focusTree() {
    if (TreeWidget* tree = widgetTree(*this)) tree->setFocus(Qt::OtherFocusReason);
}

bool TreeView::treeHasFocus() const {
    TreeWidget* tree = widgetTree(*this);
    return tree != nullptr && tree->hasFocus();
}

gfx::Rect TreeView::showItemTooltip(gfx::Point point) {
    TreeWidget* tree = widgetTree(*this);
    const TreeHit hit = hitTest(point);
    if (tree == nullptr || hit.item == nullptr || (hit.flags & treehit::kOnItem) == 0) return {};
    // As the system's tree: a tip only for an item whose text the tree cuts off.
    const Impl::Layout layout = m_tree->layoutOf(nodeOf(hit.item));
    // In a viewport 200 wide, text ending at 199 fits and gets no tip; from 200 on it is cut off.
    if (layout.text.right() < tree->viewport()->width()) return {};
    const QString text = nodeOf(hit.item)->text(0);
    const QPoint screen = widgetOf(this)->mapToGlobal(QPoint(point.x, point.y) + QPoint(0, 20));
    // The size of the text plus a margin, 8 pixels across and 4 down in all.
    const QSize size = tree->fontMetrics().size(0, text) + QSize(8, 4);
    gfx::Rect tip{screen.x(), screen.y(), screen.x() + size.width(), screen.y() + size.height()};
    // The hook may change the rectangle. Its left and top place the tip; its size goes only into
    // the returned value.
    callGuarded([&] { onTooltipShow(hit.item, tip); });
    shownToolTip() = gfx::qt::fromQString(text);
    QToolTip::showText(QPoint(tip.left, tip.top), text, tree, toQRect(itemRect(hit.item, true)));
    return tip;
}

bool TreeView::onItemExpanding(TreeItem, bool) {
    return true;
}
void TreeView::onItemExpanded(TreeItem) {}
void TreeView::onItemCollapsing(TreeItem) {}
void TreeView::onItemCollapsed(TreeItem) {}
void TreeView::onSelChanged(TreeItem, TreeItem, SelectCause) {}
void TreeView::onItemClick(TreeItem, gfx::Point) {}
// False leaves the double click to the tree, which then toggles an item that has children.
bool TreeView::onItemDoubleClick(TreeItem, gfx::Point) {
    return false;
}
void TreeView::onTreeKeyDown(int) {}
void TreeView::onItemRightClick(TreeItem, gfx::Point) {}
int TreeView::onItemPrePaint(gfx::DC&, TreeItemDraw&) {
    return customdraw::kDoDefault;
}
void TreeView::onItemPostPaint(gfx::DC&, const TreeItemDraw&) {}
void TreeView::onSize(int width, int height) {
    // Keeps the widget filling the window. An override has to call this one, or the tree stays at
    // its old size.
    if (TreeWidget* tree = widgetTree(*this)) tree->setGeometry(0, 0, width, height);
}

bool TreeView::onTooltipShow(TreeItem, gfx::Rect&) {
    return false;
}

// The widget -----------------------------------------------------------------------------------

void TreeWidget::mousePressEvent(QMouseEvent* event) {
    if (view == nullptr) return QTreeWidget::mousePressEvent(event);
    // A right click leaves the selection alone, as the system's tree does.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    // The current item changes inside Qt's handler, which runs the selection hook at once, so the
    // cause must be set before the call and put back after it.
    view->m_tree->cause = SelectCause::Mouse;
    QTreeWidget::mousePressEvent(event);
    view->m_tree->cause = SelectCause::Unknown;
}

void TreeWidget::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    if (view == nullptr) return;
    const QPoint p = event->position().toPoint();
    // The item under the pointer at release, not at the press. It is null beside the items, and
    // the hooks are called all the same.
    TreeItem item = handleOf(itemAt(p));
    const QPoint client = p + origin();
    if (event->button() == Qt::LeftButton) {
        callGuarded([&] { view->onItemClick(item, gfx::Point{client.x(), client.y()}); });
    } else if (event->button() == Qt::RightButton) {
        // The right click reports a screen point, the left click a client one.
        const QPoint screen = event->globalPosition().toPoint();
        callGuarded([&] { view->onItemRightClick(item, gfx::Point{screen.x(), screen.y()}); });
    }
}

void TreeWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
    if (view == nullptr) return;
    const QPoint p = event->position().toPoint();
    TreeItem item = handleOf(itemAt(p));
    const QPoint client = p + origin();
    bool handled = false;
    callGuarded([&] { handled = view->onItemDoubleClick(item, gfx::Point{client.x(), client.y()}); });
    // Goes through expand(), so a double click too can be refused by onItemExpanding().
    if (!handled && item != nullptr && nodeOf(item)->childCount() > 0)
        view->expand(item, TreeView::Expand::Toggle);
}

void TreeWidget::keyPressEvent(QKeyEvent* event) {
    if (view == nullptr) return QTreeWidget::keyPressEvent(event);
    const int vk = virtualKeyOf(*event);
    // The hook hears of the key before the tree acts on it, and has no answer with which to stop
    // it.
    callGuarded([&] { view->onTreeKeyDown(vk); });
    view->m_tree->cause = SelectCause::Keyboard;
    QTreeWidget::keyPressEvent(event);
    view->m_tree->cause = SelectCause::Unknown;
}

void TreeWidget::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    // The colours of a selected row depend on the focus, so the rows are drawn again;
    // focusOutEvent() does the same.
    viewport()->update();
}

void TreeWidget::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    viewport()->update();
}

bool TreeWidget::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && view != nullptr) {
        const QPoint client = static_cast<QHelpEvent*>(event)->pos() + origin();
        // An empty rectangle means no tip for this place, so one left from another item is hidden.
        // Returning true keeps Qt from handling the tooltip as well.
        if (view->showItemTooltip(gfx::Point{client.x(), client.y()}).isEmpty()) QToolTip::hideText();
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

// Draws a row in up to three steps: the pre-paint hook, which may change the colours or skip the
// standard look; the picture, text and focus frame; and the post-paint hook if it was asked for.
// The branch lines and buttons are drawn by Qt's tree, not here.
void TreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    TreeWidget* tree = m_widget;
    TreeView* view = tree->view;
    if (view == nullptr) return;
    QTreeWidgetItem* node = tree->itemFromIndex(index);
    if (node == nullptr) return;
    const TreeView::Impl& t = *view->m_tree;
    const QPoint origin = tree->origin();
    TreeItemDraw draw;
    draw.item = handleOf(node);
    // option.rect starts after the indentation, so the hooks get a rectangle across the whole
    // viewport instead, in client coordinates.
    draw.rect = toRect(
        QRect(0, option.rect.top(), tree->viewport()->width(), option.rect.height()).translated(origin));
    draw.state = view->itemState(draw.item, ~0u);
    draw.current = tree->currentItem() == node;
    draw.focused = tree->hasFocus();
    // Selected: the drop target, or the selected item while there is no drop target.
    const bool selected = (draw.state & itemstate::kDropHilited) != 0 ||
                          ((draw.state & itemstate::kSelected) != 0 && t.dropTarget == nullptr);
    // The colours are set before the hook so that it can replace them. A selected row without the
    // focus keeps the window's text colour on the button-face colour.
    draw.textColor =
        gfx::sysColor(selected && draw.focused ? gfx::kColorHighlightText : gfx::kColorWindowText);
    draw.textBackground = gfx::sysColor(selected ? (draw.focused ? gfx::kColorHighlight : gfx::kColorBtnFace)
                                                 : gfx::kColorWindow);
    int answer = customdraw::kDoDefault;
    painter->save();
    // The hooks draw in client coordinates, the painter in viewport ones. With the origin at (2,
    // 2), a hook's point (12, 12) lands on viewport point (10, 10).
    painter->translate(-origin);
    {
        // The inner block ends the DC's life before restore(), while the shifted painter state
        // still holds.
        gfx::DC dc = gfx::qt::makeDC(*painter);
        callGuarded([&] { answer = view->onItemPrePaint(dc, draw); });
    }
    painter->restore();
    if ((answer & customdraw::kSkipDefault) == 0) {
        const TreeView::Impl::Layout layout = t.layoutOf(node);
        const QIcon icon = t.iconOf(node, selected);
        if (!icon.isNull()) icon.paint(painter, layout.icon);
        // Filled for selected rows only, so a background colour set by the hook does not show on
        // the others.
        if (selected) painter->fillRect(layout.text, gfx::qt::toQColor(draw.textBackground));
        painter->setPen(gfx::qt::toQColor(draw.textColor));
        painter->setFont(tree->font());
        // Puts 2 of the 4 spare pixels of layoutOf() before the text.
        painter->drawText(layout.text.adjusted(2, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, node->text(0));
        if (draw.current && draw.focused) {
            gfx::DC dc = gfx::qt::makeDC(*painter);
            dc.drawFocusRect(toRect(layout.text));
        }
    }
    // Independent of kSkipDefault: a hook may skip the standard look and still be called here. It
    // gets the same draw values, with any change the pre-paint hook made.
    if (answer & customdraw::kNotifyPostPaint) {
        painter->save();
        painter->translate(-origin);
        {
            gfx::DC dc = gfx::qt::makeDC(*painter);
            callGuarded([&] { view->onItemPostPaint(dc, draw); });
        }
        painter->restore();
    }
}

}  // namespace plat::ui
