/*
 * Builds a list with columns on a Qt tree widget that fills the window's own widget and holds its
 * rows as top-level items. The tree is made on first use by listImpl(), which treeOf() and rowOf()
 * go through. Mouse and header events become ListNotice values, pass through the overridable
 * handlers and end in notifyOwner(), which keeps the notice and routes a command to the parent.
 * The delegate and the header call the list's drawing hooks and read the state in Impl. They and
 * the tree reach the list through ListViewWidget::list, which must be tested for null.
 */
#include "platform/ui/controls/ListView.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/QtBridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowImpl.h"

namespace plat::ui {

namespace {

// Slots for what a Qt item has no place for. The image number is kept per column; the row's data,
// state image and extra state sit in column 0 only. Inserting or deleting a column moves texts and
// image numbers but not these three, so they stay with the row.
constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kStateImageRole = Qt::UserRole + 2;
constexpr int kExtraStateRole = Qt::UserRole + 3;

}  // namespace

// The rows: a tree widget without branches, telling the list about clicks and focus.
class ListViewWidget : public QTreeWidget {
public:
    ListViewWidget(ListView& list, QWidget* parent) : QTreeWidget(parent), list(&list) {}
    // The list that owns the rows; null once the list object is gone (the widget goes later).
    ListView* list;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ListNotice noticeAt(int code, const QPoint& viewportPoint) const;
};

// Draws each cell through the list's hooks around the standard drawing.
class ListDelegate : public QStyledItemDelegate {
public:
    explicit ListDelegate(ListViewWidget* tree) : QStyledItemDelegate(tree), m_tree(tree) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    // The text of a list whose rows are asked for on demand comes from the owner.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    ListViewWidget* m_tree;
};

// The header: owner-drawn items and sort arrows.
class ListHeader : public QHeaderView {
public:
    explicit ListHeader(ListViewWidget* tree) : QHeaderView(Qt::Horizontal, tree), m_tree(tree) {}
    // Read at each paint: the frame goes over the finished header, so changing it takes a repaint
    // of the viewport.
    bool border = false;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override {
        QHeaderView::paintEvent(event);
        if (!border) return;
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::WindowText));
        // A one-pixel pen draws the right and bottom lines at left + width and top + height. For a
        // viewport 100 pixels wide the rectangle must be 99 wide to end on pixel 99.
        painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
    }

private:
    ListViewWidget* m_tree;
};

struct ListView::Impl {
    // Set by createList() alone. While it is 0, as for a list put in place of a template control,
    // notifyOwner() asks the control handle of the host widget for the id.
    int id = 0;
    // Qt deletes the tree along with the host widget, and the QPointer then turns null by itself.
    QPointer<ListViewWidget> tree;
    unsigned extendedStyle = 0;
    // Remembered here so that it can be chosen before the tree exists; listImpl() applies it when
    // it makes the tree.
    bool multipleSelection = false;
    // Position in this vector is the image number that setItemImage() takes.
    std::vector<QIcon> icons;
    // This vector and the arrows have one entry per column of the tree; insertColumn() and
    // deleteColumn() keep all three in step.
    std::vector<bool> ownerDraw;
    std::vector<SortArrow> arrows;
    // The command that reaches the parent carries only an id and a code, so a handler reads the
    // row, column or key from here through lastNotice().
    ListNotice last;
    CellTextSource cellText;  // set for rows asked for on demand
    ItemDataSource itemData;  // set for item data asked for on demand

    // Where the rows' (or the header's) viewport stands in the list's client coordinates.
    static QPoint originOf(const QWidget* viewport, const QWidget* host) {
        // With a header 24 pixels high and no frame, the rows' viewport stands at (0, 24) and the
        // header's at (0, 0).
        return viewport->mapTo(host, QPoint(0, 0));
    }
};

namespace {

gfx::Rect toRect(const QRect& r) {
    // QRect::right() is the last pixel inside, while this Rect ends one past it, so the far edges
    // come from the size: a QRect at (10, 5) of 20 by 8 gives {10, 5, 30, 13}.
    return gfx::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

ListView::ListView(Window* parent) : Window(parent), m_list(std::make_unique<Impl>()) {}

ListView::~ListView() {
    // The widget can outlive this object, and its event handlers and painters would otherwise call
    // into a destroyed list.
    if (m_list->tree) m_list->tree->list = nullptr;
}

ListView::Impl& ListView::listImpl() const {
    // The rows are made on first use, so that a list made in place of a template control works
    // without a createList().
    Impl& l = *m_list;
    QWidget* host = widgetOf(this);
    // Without a host widget there is nothing to put the tree in, so it stays null and callers have
    // to allow for that.
    if (l.tree == nullptr && host != nullptr) {
        auto* tree = new ListViewWidget(const_cast<ListView&>(*this), host);
        tree->setRootIsDecorated(false);
        tree->setUniformRowHeights(true);
        tree->setItemsExpandable(false);
        tree->setAllColumnsShowFocus(true);
        tree->setSelectionMode(l.multipleSelection ? QAbstractItemView::ExtendedSelection
                                                   : QAbstractItemView::SingleSelection);
        // Comes for selection changes made by the user and by code alike, so setItemState() can
        // reach the owner's handler before it returns. The notice names no row.
        QObject::connect(tree, &QTreeWidget::itemSelectionChanged, tree, [this] {
            ListNotice notice;
            notice.code = listnotify::kItemChanged;
            const_cast<ListView*>(this)->notifyOwner(notice);
        });
        tree->setSelectionBehavior((l.extendedStyle & kFullRowSelect) ? QAbstractItemView::SelectRows
                                                                      : QAbstractItemView::SelectItems);
        // Has to come before the calls on header() below, which would otherwise set up the default
        // header that this one replaces.
        tree->setHeader(new ListHeader(tree));
        // A header view made by hand does not react to clicks, and sectionClicked would not come
        // without this.
        tree->header()->setSectionsClickable(true);
        tree->header()->setStretchLastSection(false);
        tree->setItemDelegate(new ListDelegate(tree));
        // A tree widget starts with one column; from zero, its count matches the empty per-column
        // vectors.
        tree->setColumnCount(0);
        tree->setGeometry(0, 0, host->width(), host->height());
        applyFont(tree, fontOf(host));
        QObject::connect(tree->header(), &QHeaderView::sectionClicked, tree,
                         [this](int column) { const_cast<ListView*>(this)->onHeaderClick(column); });
        tree->show();
        // Until this line the tree is unknown to listImpl(), so nothing in the setup above may
        // call a method that goes through it: that would build a second tree.
        l.tree = tree;
    }
    return l;
}

void ListView::onSize(int width, int height) {
    // Looks at the pointer directly, as a resize need not make the rows; listImpl() takes the
    // host's size when it does.
    if (m_list->tree) m_list->tree->setGeometry(0, 0, width, height);
}

bool ListView::createList(const gfx::Rect& rect, int id) {
    // The window comes first: both marking the control and making the rows need its widget.
    if (!create(WindowKind::Child, rect)) return false;
    m_list->id = id;
    markControl(widgetOf(this), id, ControlKind::ListView);
    listImpl();
    return true;
}

namespace {
// Even a const query can make the tree here, if the window has its widget by then.
QTreeWidget* treeOf(const ListView& list) {
    return list.listImpl().tree;
}
// The row check that the item methods share: null for a negative row, a row past the end or a list
// without a tree.
QTreeWidgetItem* rowOf(const ListView& list, int row) {
    QTreeWidget* tree = treeOf(list);
    return tree != nullptr && row >= 0 && row < tree->topLevelItemCount() ? tree->topLevelItem(row) : nullptr;
}
}  // namespace

int ListView::insertColumn(int column, const std::string& text, int width) {
    QTreeWidget* tree = treeOf(*this);
    if (tree == nullptr || column < 0) return -1;
    const int count = tree->columnCount();
    // A position past the end appends: with three columns, a request for 9 becomes 3, and that is
    // the index returned.
    column = std::min(column, count);
    tree->setColumnCount(count + 1);
    // Texts of the columns at and after the new one move one column to the right.
    QTreeWidgetItem* header = tree->headerItem();
    // Goes from right to left so that no text is overwritten before it has moved. Inserting at 1
    // into A, B, C moves C to 3, then B to 2, and leaves 1 free.
    for (int c = count; c > column; --c) header->setText(c, header->text(c - 1));
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = tree->topLevelItem(r);
        for (int c = count; c > column; --c) {
            item->setText(c, item->text(c - 1));
            item->setData(c, kImageRole, item->data(c - 1, kImageRole));
        }
        item->setText(column, QString());
        item->setData(column, kImageRole, QVariant());
    }
    header->setText(column, gfx::qt::toQString(text));
    tree->setColumnWidth(column, width);
    m_list->ownerDraw.insert(m_list->ownerDraw.begin() + column, false);
    m_list->arrows.insert(m_list->arrows.begin() + column, SortArrow::None);
    return column;
}

bool ListView::deleteColumn(int column) {
    QTreeWidget* tree = treeOf(*this);
    if (tree == nullptr || column < 0 || column >= tree->columnCount()) return false;
    const int count = tree->columnCount();
    std::vector<int> widths;
    // Qt removes the last section, whichever column is meant, so the widths are noted first and
    // dealt out again. Deleting column 1 of widths 40, 60, 80 leaves 40, 80.
    for (int c = 0; c < count; ++c) widths.push_back(tree->columnWidth(c));
    QTreeWidgetItem* header = tree->headerItem();
    // Left to right here, the reverse of insertColumn(), since each column takes over its right
    // neighbour.
    for (int c = column; c + 1 < count; ++c) header->setText(c, header->text(c + 1));
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = tree->topLevelItem(r);
        for (int c = column; c + 1 < count; ++c) {
            item->setText(c, item->text(c + 1));
            item->setData(c, kImageRole, item->data(c + 1, kImageRole));
        }
    }
    tree->setColumnCount(count - 1);
    widths.erase(widths.begin() + column);
    for (int c = 0; c < count - 1; ++c) tree->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    m_list->ownerDraw.erase(m_list->ownerDraw.begin() + column);
    m_list->arrows.erase(m_list->arrows.begin() + column);
    return true;
}

void ListView::ensureColumnVisible(int column) {
    QTreeWidget* tree = treeOf(*this);
    if (tree == nullptr || column < 0 || column >= tree->columnCount()) return;
    QScrollBar* bar = tree->horizontalScrollBar();
    // Positions count from the start of the first column, whatever the scrolling, as the scroll
    // bar's value does.
    const int left = tree->header()->sectionPosition(column);
    const int right = left + tree->columnWidth(column);
    const int shown = tree->viewport()->width();
    // A column wider than the view is shown from its left edge. Otherwise the view moves just far
    // enough: with 300 pixels shown from 0, a column from 250 to 330 sets the bar to 30.
    if (left < bar->value() || right - left > shown)
        bar->setValue(left);
    else if (right > bar->value() + shown)
        bar->setValue(right - shown);
}

int ListView::columnCount() const {
    QTreeWidget* tree = treeOf(*this);
    return tree != nullptr ? tree->columnCount() : 0;
}

int ListView::columnWidth(int column) const {
    QTreeWidget* tree = treeOf(*this);
    return tree != nullptr && column >= 0 && column < tree->columnCount() ? tree->columnWidth(column) : 0;
}

void ListView::setColumnWidth(int column, int width) {
    if (QTreeWidget* tree = treeOf(*this); tree != nullptr && column >= 0 && column < tree->columnCount())
        tree->setColumnWidth(column, width);
}

void ListView::setColumnText(int column, const std::string& text) {
    if (QTreeWidget* tree = treeOf(*this); tree != nullptr && column >= 0 && column < tree->columnCount())
        tree->headerItem()->setText(column, gfx::qt::toQString(text));
}

std::string ListView::columnText(int column) const {
    QTreeWidget* tree = treeOf(*this);
    if (tree == nullptr || column < 0 || column >= tree->columnCount()) return {};
    return gfx::qt::fromQString(tree->headerItem()->text(column));
}

int ListView::insertItem(int row, const std::string& text, int image) {
    QTreeWidget* tree = treeOf(*this);
    if (tree == nullptr || row < 0) return -1;
    // Rows past the end are appended, and the return value is the row really used.
    row = std::min(row, tree->topLevelItemCount());
    auto* item = new QTreeWidgetItem();
    item->setText(0, gfx::qt::toQString(text));
    // Leaves out the editable, drag and check flags that a new tree item has by default.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    tree->insertTopLevelItem(row, item);
    // Only after the insertion, since setItemImage() finds the item by its row.
    setItemImage(row, 0, image);
    return row;
}

bool ListView::deleteItem(int row) {
    QTreeWidget* tree = treeOf(*this);
    if (rowOf(*this, row) == nullptr) return false;
    // Taking an item out of the tree hands it to the caller, so it must be deleted here.
    delete tree->takeTopLevelItem(row);
    return true;
}

void ListView::deleteAllItems() {
    if (QTreeWidget* tree = treeOf(*this)) tree->clear();
}

int ListView::itemCount() const {
    QTreeWidget* tree = treeOf(*this);
    return tree != nullptr ? tree->topLevelItemCount() : 0;
}

void ListView::setRowsOnDemand(CellTextSource source) {
    // While a source is set, itemText() and the drawing ask it and stored texts are left alone; an
    // empty source brings the stored ones back. The number of rows comes from setItemCount().
    m_list->cellText = std::move(source);
    redrawItems(0, itemCount() - 1);
}

bool ListView::rowsOnDemand() const {
    return static_cast<bool>(m_list->cellText);
}

void ListView::setItemCount(int count) {
    QTreeWidget* tree = treeOf(*this);
    if (tree == nullptr) return;
    count = std::max(count, 0);
    const int current = tree->topLevelItemCount();
    if (count < current) {
        // Removes from the end, so that the numbers of the rows still to go do not shift; rows
        // that remain keep their selection and data.
        for (int row = current - 1; row >= count; --row) delete tree->takeTopLevelItem(row);
    } else if (count > current) {
        // Empty rows: their texts come from the owner.
        QList<QTreeWidgetItem*> rows;
        rows.reserve(count - current);
        for (int row = current; row < count; ++row) {
            auto* item = new QTreeWidgetItem();
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            rows.append(item);
        }
        // One call for the whole batch makes one insertion in the model instead of one per row.
        tree->addTopLevelItems(rows);
    }
    // Needed even for an unchanged count, as the owner may have other texts for the same rows.
    tree->viewport()->update();
}

bool ListView::setItemText(int row, int column, const std::string& text) {
    // The source owns the texts now; a stored one would not be shown.
    if (m_list->cellText) return false;
    QTreeWidgetItem* item = rowOf(*this, row);
    if (item == nullptr || column < 0 || column >= columnCount()) return false;
    item->setText(column, gfx::qt::toQString(text));
    return true;
}

std::string ListView::itemText(int row, int column) const {
    const QTreeWidgetItem* item = rowOf(*this, row);
    if (m_list->cellText) {
        // Checked before the call, so the source is asked only for cells that exist.
        if (item == nullptr || column < 0 || column >= columnCount()) return {};
        std::string text;
        callGuarded([&] { text = m_list->cellText(row, column); });
        return text;
    }
    return item != nullptr ? gfx::qt::fromQString(item->text(column)) : std::string();
}

bool ListView::setItemData(int row, long long data) {
    QTreeWidgetItem* item = rowOf(*this, row);
    if (item == nullptr) return false;
    // Always in column 0. The value is kept but not read while itemData() has an on-demand source.
    item->setData(0, kDataRole, QVariant::fromValue(data));
    return true;
}

void ListView::setItemDataOnDemand(ItemDataSource source) {
    m_list->itemData = std::move(source);
}

long long ListView::itemData(int row) const {
    const QTreeWidgetItem* item = rowOf(*this, row);
    if (m_list->itemData) {
        long long data = 0;
        // An unknown row answers 0 without asking the source.
        if (item != nullptr) callGuarded([&] { data = m_list->itemData(row); });
        return data;
    }
    return item != nullptr ? item->data(0, kDataRole).toLongLong() : 0;
}

bool ListView::setItemImage(int row, int column, int image) {
    QTreeWidgetItem* item = rowOf(*this, row);
    if (item == nullptr || column < 0) return false;
    // The number is stored even when no icon can be shown for it. With three icons, image 5 gives
    // an empty icon now, and a later list of six or more makes it appear.
    item->setData(column, kImageRole, image);
    // Column 0 shows its image in any style; the other columns need kSubItemImages.
    const bool shown = column == 0 || (m_list->extendedStyle & kSubItemImages) != 0;
    const bool known = image >= 0 && image < static_cast<int>(m_list->icons.size());
    item->setIcon(column, shown && known ? m_list->icons[static_cast<std::size_t>(image)] : QIcon());
    return true;
}

int ListView::itemImage(int row, int column) const {
    const QTreeWidgetItem* item = rowOf(*this, row);
    if (item == nullptr) return -1;
    const QVariant image = item->data(column, kImageRole);
    // A cell whose image was never set has no value under the role and answers -1, not 0, which is
    // a real image number.
    return image.isValid() ? image.toInt() : -1;
}

bool ListView::setItemState(int row, unsigned state, unsigned mask) {
    QTreeWidgetItem* item = rowOf(*this, row);
    if (item == nullptr) return false;
    QTreeWidget* tree = treeOf(*this);
    // Only states named in the mask are touched; the rest of `state` is ignored.
    if (mask & itemstate::kSelected) item->setSelected((state & itemstate::kSelected) != 0);
    // Focus can be given but not taken away: a mask with kFocused and a state without it changes
    // nothing. NoUpdate moves the current row and leaves the selection as it was.
    if ((mask & itemstate::kFocused) && (state & itemstate::kFocused))
        tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    // The state image number starts at bit 12: a state of 0x2000 is stored as 2, and itemState()
    // puts it back in place with stateImage().
    if (mask & itemstate::kStateImageMask)
        item->setData(0, kStateImageRole, static_cast<int>((state & itemstate::kStateImageMask) >> 12));
    if (mask & itemstate::kDropHilited) {
        // Swaps the drop mark alone and keeps the other bits stored in this role.
        const unsigned extra = item->data(0, kExtraStateRole).toUInt();
        item->setData(0, kExtraStateRole,
                      (extra & ~itemstate::kDropHilited) | (state & itemstate::kDropHilited));
    }
    tree->viewport()->update();
    return true;
}

unsigned ListView::itemState(int row, unsigned mask) const {
    const QTreeWidgetItem* item = rowOf(*this, row);
    if (item == nullptr) return 0;
    // The answer is put together from where each state lives: the stored extra bits, Qt's
    // selection, the tree's current item and the state image number.
    unsigned state = item->data(0, kExtraStateRole).toUInt();
    if (item->isSelected()) state |= itemstate::kSelected;
    if (treeOf(*this)->currentItem() == item) state |= itemstate::kFocused;
    state |= itemstate::stateImage(item->data(0, kStateImageRole).toInt());
    return state & mask;
}

void ListView::setImageList(const gfx::ImageList& images) {
    m_list->icons.clear();
    for (int i = 0; i < images.count(); ++i)
        m_list->icons.emplace_back(QPixmap::fromImage(images.image(i).impl().image));
    // Each item holds its own copy of its icon, so a new list has to be applied cell by cell from
    // the stored image numbers.
    for (int r = 0; r < itemCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) setItemImage(r, c, itemImage(r, c));
    }
}

void ListView::setExtendedStyle(unsigned style) {
    m_list->extendedStyle = style;
    if (QTreeWidget* tree = treeOf(*this)) {
        tree->setSelectionBehavior((style & kFullRowSelect) ? QAbstractItemView::SelectRows
                                                            : QAbstractItemView::SelectItems);
    }
    // Sub-item images may have been switched on or off, so each cell's icon is chosen again. Grid
    // lines need no such step, being read from the style at painting.
    for (int r = 0; r < itemCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) setItemImage(r, c, itemImage(r, c));
    }
}

unsigned ListView::extendedStyle() const {
    return m_list->extendedStyle;
}

int ListView::topIndex() const {
    QTreeWidget* tree = treeOf(*this);
    if (tree == nullptr || tree->topLevelItemCount() == 0) return 0;
    // Looks for the row under a point just inside the viewport's corner; row 0 is the answer when
    // nothing lies there.
    const QModelIndex top = tree->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

int ListView::countPerPage() const {
    QTreeWidget* tree = treeOf(*this);
    if (tree == nullptr) return 0;
    int rowHeight = tree->topLevelItemCount() > 0 ? tree->visualItemRect(tree->topLevelItem(0)).height() : 0;
    // An empty list has no row to measure, so the height is estimated from the font. This also
    // keeps the division below from dividing by zero.
    if (rowHeight <= 0) rowHeight = tree->fontMetrics().height() + 4;
    // Counts whole rows only: 205 pixels at 20 per row give 10.
    return tree->viewport()->height() / rowHeight;
}

gfx::Rect ListView::itemRect(int row) const {
    // The row spans its first and last columns. Without columns this is -1, both rectangles come
    // back empty and so does the result.
    const int last = columnCount() - 1;
    const gfx::Rect first = subItemRect(row, 0);
    const gfx::Rect end = subItemRect(row, last);
    if (first.isEmpty()) return {};
    return gfx::Rect{std::min(first.left, end.left), first.top, std::max(first.right, end.right),
                     first.bottom};
}

gfx::Rect ListView::subItemRect(int row, int column) const {
    QTreeWidget* tree = treeOf(*this);
    QTreeWidgetItem* item = rowOf(*this, row);
    if (item == nullptr || column < 0 || column >= tree->columnCount()) return {};
    QRect r = tree->visualRect(tree->indexFromItem(item, column));
    // visualRect() answers in viewport coordinates; the shift puts the cell below the header, in
    // the list's client area.
    r.translate(Impl::originOf(tree->viewport(), widgetOf(this)));
    return toRect(r);
}

ListCell ListView::hitTest(gfx::Point point) const {
    ListCell cell;
    QTreeWidget* tree = treeOf(*this);
    if (tree == nullptr) return cell;
    const QPoint viewport = QPoint(point.x, point.y) - Impl::originOf(tree->viewport(), widgetOf(this));
    // A point on the header or on a scroll bar is outside the rows' viewport and gives the default
    // cell.
    if (!tree->viewport()->rect().contains(viewport)) return cell;
    const QModelIndex index = tree->indexAt(viewport);
    if (!index.isValid()) return cell;
    cell.row = index.row();
    cell.column = index.column();
    cell.rect = subItemRect(cell.row, cell.column);
    cell.state = itemState(cell.row, ~0u);
    cell.focused = tree->hasFocus();
    return cell;
}

// The range is ignored: the whole viewport is repainted, so any range will do, also the 0 to -1 of
// an empty list.
void ListView::redrawItems(int, int) {
    if (QTreeWidget* tree = treeOf(*this)) tree->viewport()->update();
}

void ListView::setHeaderOwnerDraw(int column, bool ownerDraw) {
    if (column < 0 || column >= static_cast<int>(m_list->ownerDraw.size())) return;
    m_list->ownerDraw[static_cast<std::size_t>(column)] = ownerDraw;
    redrawHeader();
}

void ListView::setSortArrow(int column, SortArrow arrow) {
    if (column < 0 || column >= static_cast<int>(m_list->arrows.size())) return;
    m_list->arrows[static_cast<std::size_t>(column)] = arrow;
    redrawHeader();
}

SortArrow ListView::sortArrow(int column) const {
    if (column < 0 || column >= static_cast<int>(m_list->arrows.size())) return SortArrow::None;
    return m_list->arrows[static_cast<std::size_t>(column)];
}

gfx::Rect ListView::headerItemRect(int column) const {
    QTreeWidget* tree = treeOf(*this);
    if (tree == nullptr || column < 0 || column >= tree->columnCount()) return {};
    QHeaderView* header = tree->header();
    // sectionViewportPosition() already allows for horizontal scrolling, so the rectangle follows
    // the item as it moves.
    QRect r(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
    r.translate(Impl::originOf(header->viewport(), widgetOf(this)));
    return toRect(r);
}

void ListView::setHeaderBorder(bool border) {
    if (QTreeWidget* tree = treeOf(*this)) {
        // The cast relies on listImpl() giving each tree a ListHeader; another header class there
        // would break it.
        auto* header = static_cast<ListHeader*>(tree->header());
        header->border = border;
        header->viewport()->update();
    }
}

void ListView::redrawHeader() {
    if (QTreeWidget* tree = treeOf(*this)) tree->header()->viewport()->update();
}

void ListView::notifyOwner(const ListNotice& notice) {
    // Stored before the command is routed, so that the parent's handler finds it. A further notice
    // raised inside that handler replaces it.
    m_list->last = notice;
    if (Window* owner = parent())
        owner->routeCommand(m_list->id != 0 ? m_list->id : Control(controlFor(widgetOf(this))).id(),
                            notice.code);
}

const ListNotice& ListView::lastNotice() const {
    return m_list->last;
}

void ListView::setMultipleSelection(bool several) {
    m_list->multipleSelection = several;
    // Does not make the tree: without one, the stored choice is used when listImpl() makes it.
    if (QTreeWidget* tree = m_list->tree)
        tree->setSelectionMode(several ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
}

bool ListView::hasMultipleSelection() const {
    return m_list->multipleSelection;
}

void ListView::pressKey(int virtualKey) {
    QTreeWidget* tree = treeOf(*this);
    if (tree == nullptr) return;
    QKeyEvent press(QEvent::KeyPress, qtKeyOf(virtualKey), Qt::NoModifier);
    // sendEvent() delivers at once and does not take the event over, so it can live on the stack.
    // The key goes through keyPressEvent() and so raises the key notice like a typed one.
    QCoreApplication::sendEvent(tree, &press);
}

void ListView::focusList() {
    if (QTreeWidget* tree = treeOf(*this)) tree->setFocus(Qt::OtherFocusReason);
}

bool ListView::listHasFocus() const {
    QTreeWidget* tree = treeOf(*this);
    return tree != nullptr && tree->hasFocus();
}

// Answering true replaces the standard drawing of the cell; false lets it follow on top of what
// the hook drew.
bool ListView::onDrawCell(gfx::DC&, const ListCell&) {
    return false;
}
void ListView::onDrawCellAfter(gfx::DC&, const ListCell&) {}
void ListView::onDrawHeaderItem(gfx::DC&, int, const gfx::Rect&) {}
// An override of a click handler decides whether the owner hears of it: without a call to this
// base version no notice is sent.
void ListView::onItemClick(const ListNotice& notice) {
    notifyOwner(notice);
}
void ListView::onItemDoubleClick(const ListNotice& notice) {
    notifyOwner(notice);
}
void ListView::onItemRightClick(const ListNotice& notice) {
    notifyOwner(notice);
}
void ListView::onHeaderClick(int column) {
    ListNotice notice;
    notice.code = listnotify::kColumnClick;
    notice.column = column;
    notifyOwner(notice);
}
void ListView::onListFocus(bool) {}

// The rows' widget ------------------------------------------------------------------------------

void ListViewWidget::keyPressEvent(QKeyEvent* event) {
    if (list != nullptr) {
        ListNotice notice;
        notice.code = listnotify::kKeyDown;
        notice.value = virtualKeyOf(*event);
        // The owner hears of the key before Qt acts on it, so a handler still sees the selection
        // from before the key press.
        list->notifyOwner(notice);
    }
    QTreeWidget::keyPressEvent(event);
}

ListNotice ListViewWidget::noticeAt(int code, const QPoint& viewportPoint) const {
    ListNotice notice;
    notice.code = code;
    // Mouse events of a scroll area are in viewport coordinates, while the notice gives its point
    // in the list's client area.
    const QPoint client = viewportPoint + ListView::Impl::originOf(viewport(), widgetOf(list));
    notice.point = gfx::Point{client.x(), client.y()};
    const QModelIndex index = indexAt(viewportPoint);
    // A click below the last row still makes a notice, with row and column left at their defaults.
    if (index.isValid()) {
        notice.row = index.row();
        notice.column = index.column();
    }
    return notice;
}

void ListViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Qt's handling comes first, so the selection is up to date when the click is reported. It can
    // also run the owner's code through a selection notice, which is why the list is tested after
    // it.
    QTreeWidget::mouseReleaseEvent(event);
    if (list == nullptr) return;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        callGuarded([&] { list->onItemClick(noticeAt(listnotify::kClick, p)); });
    } else if (event->button() == Qt::RightButton) {
        callGuarded([&] { list->onItemRightClick(noticeAt(listnotify::kRightClick, p)); });
    }
}

void ListViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton || list == nullptr) return;
    const QPoint p = event->position().toPoint();
    // Qt sends a release before and after a double click, so the owner gets a click, the double
    // click and another click.
    callGuarded([&] { list->onItemDoubleClick(noticeAt(listnotify::kDoubleClick, p)); });
}

void ListViewWidget::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    if (list != nullptr) callGuarded([this] { list->onListFocus(true); });
}

void ListViewWidget::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    if (list != nullptr) callGuarded([this] { list->onListFocus(false); });
}

// Drawing ---------------------------------------------------------------------------------------

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    ListView* list = m_tree->list;
    if (list == nullptr) return;
    ListViewWidget* tree = m_tree;
    // The hooks draw in the list's client coordinates, as the system's custom drawing does.
    const QPoint origin = ListView::Impl::originOf(tree->viewport(), widgetOf(list));
    ListCell cell;
    cell.row = index.row();
    cell.column = index.column();
    cell.rect = toRect(option.rect.translated(origin));
    cell.state = list->itemState(cell.row, ~0u);
    cell.focused = tree->hasFocus();
    bool skip = false;
    {
        painter->save();
        // Cancels the shift in cell.rect: with the viewport at (0, 24), a cell at 40 in the
        // viewport is 64 to the hook, and the painter brings it back to 40.
        painter->translate(-origin);
        gfx::DC dc = gfx::qt::makeDC(*painter);
        // The inner block ends the DC before restore() gives the painter its former state.
        callGuarded([&] { skip = list->onDrawCell(dc, cell); });
    }
    painter->restore();
    if (!skip) QStyledItemDelegate::paint(painter, option, index);
    if (list->extendedStyle() & ListView::kGridLines) {
        // The grid: a line along the bottom and the right edge of every cell.
        painter->save();
        painter->setPen(gfx::qt::toQColor(gfx::sysColor(gfx::kColorBtnFace)));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
    {
        painter->save();
        painter->translate(-origin);
        gfx::DC dc = gfx::qt::makeDC(*painter);
        // Called also when onDrawCell() skipped the standard drawing, and after the grid lines, so
        // it can draw over both.
        callGuarded([&] { list->onDrawCellAfter(dc, cell); });
    }
    painter->restore();
}

void ListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    ListView* list = m_tree->list;
    if (list == nullptr || !list->m_list->cellText) return;
    option->text = gfx::qt::toQString(list->itemText(index.row(), index.column()));
    // On-demand rows store no text, so the base call leaves this flag unset, and the style draws
    // text only where it is set.
    option->features |= QStyleOptionViewItem::HasDisplay;
}

void ListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    ListView* list = m_tree->list;
    if (list == nullptr) return;
    const ListView::Impl& l = *list->m_list;
    // The index is checked against the vector because Qt may paint a new section before
    // insertColumn() has added its entry.
    const bool ownerDraw = logicalIndex < static_cast<int>(l.ownerDraw.size()) &&
                           l.ownerDraw[static_cast<std::size_t>(logicalIndex)];
    if (ownerDraw) {
        const QPoint origin = ListView::Impl::originOf(viewport(), widgetOf(list));
        painter->save();
        painter->translate(-origin);
        {
            gfx::DC dc = gfx::qt::makeDC(*painter);
            callGuarded([&] { list->onDrawHeaderItem(dc, logicalIndex, toRect(rect.translated(origin))); });
        }
        painter->restore();
        // An owner-drawn item gets neither Qt's drawing nor the sort arrow; its hook has to draw
        // everything.
        return;
    }
    QHeaderView::paintSection(painter, rect, logicalIndex);
    const SortArrow arrow = logicalIndex < static_cast<int>(l.arrows.size())
                                ? l.arrows[static_cast<std::size_t>(logicalIndex)]
                                : SortArrow::None;
    if (arrow == SortArrow::None) return;
    // A small triangle at the right end of the item: up for ascending, down for descending.
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(96, 96, 96));
    // For an item from 0 to 99 the centre is 89, so the triangle spans 85 to 93 and leaves a small
    // margin on the right.
    const int cx = rect.right() - 10;
    const int cy = rect.center().y();
    QPolygon triangle;
    if (arrow == SortArrow::Up) {
        triangle << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 2);
    } else {
        triangle << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 2);
    }
    painter->drawPolygon(triangle);
    painter->restore();
}

}  // namespace plat::ui
