/*
 * Routes tree notifications to overridable hooks and draws items from markup kept in maps keyed by
 * the tree item. For each item the pre-paint hook decides whether the control's drawing is enough
 * or the post-paint hook must add the markup. Post-paint also records where a clickable picture
 * landed, which GetItemLinkRect later reads, so an item has no link before it is drawn. Items must
 * be deleted through this class to keep the maps in step with the tree.
 */
#include "shell/app/navpane/StyledTreeCtrl.h"

#include <cstdio>

#include "foundation/ui/XHtmlDraw.h"
#include "platform/gfx/DC.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

// The facade -----------------------------------------------------------------------------------

bool CTreeCtrlFacade::onItemExpanding(ui::TreeItem item, bool expandedOnce) {
    return OnItemExpanding(item, expandedOnce);
}

void CTreeCtrlFacade::onSelChanged(ui::TreeItem item, ui::TreeItem, ui::SelectCause cause) {
    // A selection by mouse reaches the tree as a click instead.
    if (cause == ui::SelectCause::Mouse || item == nullptr) return;
    OnItemSelChanged(item);
}

void CTreeCtrlFacade::onItemClick(ui::TreeItem item, gfx::Point) {
    if (item != nullptr) OnItemClick(item);
}

bool CTreeCtrlFacade::onItemDoubleClick(ui::TreeItem item, gfx::Point) {
    // Only a double click on the item already selected activates it; otherwise false reports it as
    // not handled.
    if (item == nullptr || item != selectedItem()) return false;
    bool handled = false;
    OnItemActivate(item, &handled);
    return handled;
}

void CTreeCtrlFacade::onTreeKeyDown(int virtualKey) {
    if (virtualKey != 13) return;
    ui::TreeItem item = selectedItem();
    if (item == nullptr) return;
    // The hook's signature needs this flag; for Enter its value is not passed on.
    bool handled = false;
    OnItemActivate(item, &handled);
}

void CTreeCtrlFacade::onItemRightClick(ui::TreeItem item, gfx::Point screen) {
    // Set before the hook runs, so that GetRightClickedItem answers during the menu handling, and
    // reset once the hook returns.
    m_hRightClicked = item;
    if (item != nullptr) {
        OnItemContextMenu(item, screen);
        m_hRightClicked = nullptr;
    } else {
        OnNoItemContextMenu(screen);
    }
}

// The styled tree --------------------------------------------------------------------------------

void CTextStyleTreeCtrl::SetItemStyle(ui::TreeItem item, const std::string& normal,
                                      const std::string& selected, const std::string* selectedUnfocused) {
    m_normal[item] = normal;
    m_selected[item] = selected;
    // Without a third text an earlier one stays in place; ChangeItemStyle erases first for that
    // reason.
    if (selectedUnfocused != nullptr) m_unfocused[item] = *selectedUnfocused;
}

void CTextStyleTreeCtrl::ChangeItemStyle(ui::TreeItem item, const std::string& normal,
                                         const std::string& selected, const std::string* selectedUnfocused) {
    m_normal.erase(item);
    m_selected.erase(item);
    m_unfocused.erase(item);
    SetItemStyle(item, normal, selected, selectedUnfocused);
    invalidateRect(itemRect(item, true));
}

bool CTextStyleTreeCtrl::DeleteTreeItem(ui::TreeItem item) {
    // The entries go while the handle still names this item; left behind, they would style a later
    // item given the same handle value.
    m_normal.erase(item);
    m_selected.erase(item);
    m_unfocused.erase(item);
    m_links.erase(item);
    return deleteItem(item);
}

void CTextStyleTreeCtrl::DeleteAllItems() {
    m_normal.clear();
    m_selected.clear();
    m_unfocused.clear();
    m_links.clear();
    deleteAllItems();
}

// Links are stored relative to the text, so they survive scrolling. For an item with a picture, a
// link stored at (20, 2) is returned at (60, 102) while the text is at (40, 100), and at (60, 82)
// after it scrolls to (40, 80).
bool CTextStyleTreeCtrl::GetItemLinkRect(ui::TreeItem item, gfx::Rect& out) const {
    const auto found = m_links.find(item);
    if (found == m_links.end()) return false;
    gfx::Rect text;
    if (!GetItemTextRect(item, text, true)) return false;
    out = found->second;
    out.offset(text.left, text.top);
    return true;
}

bool CTextStyleTreeCtrl::GetItemTextRect(ui::TreeItem item, gfx::Rect& out, bool textOnly) const {
    if (item == nullptr) return false;
    out = itemRect(item, textOnly);
    return !out.isEmpty();
}

bool CTextStyleTreeCtrl::IsItemWithoutImage(ui::TreeItem item) const {
    if (item == nullptr) return false;
    // An item that was never given a picture index holds the control's default of 0, which
    // counts as a picture unless a normal list lacks it.
    if (!m_bHasNormalImages) return false;
    const int image = itemImage(item);
    return image < 0 || image >= m_images.count();
}

void CTextStyleTreeCtrl::SetNormalImages(const gfx::ImageList& images) {
    m_images = images;
    // A separate flag lets an empty list count as set; items then count as having no picture.
    m_bHasNormalImages = true;
    setImageList(images);
}

void CTextStyleTreeCtrl::SetStateImages(const gfx::ImageList& images) {
    m_stateImages = images;
    setStateImageList(images);
}

namespace {
// Uses find because operator[] would add an empty entry, and the presence of an entry has a
// meaning of its own here.
std::string lookup(const std::unordered_map<ui::TreeItem, std::string>& map, ui::TreeItem item) {
    const auto found = map.find(item);
    return found == map.end() ? std::string() : found->second;
}
}  // namespace

std::string CTextStyleTreeCtrl::GetNormalStyle(ui::TreeItem item) const {
    return lookup(m_normal, item);
}
std::string CTextStyleTreeCtrl::GetSelectedStyle(ui::TreeItem item) const {
    return lookup(m_selected, item);
}
std::string CTextStyleTreeCtrl::GetSelectedUnfocusedStyle(ui::TreeItem item) const {
    return lookup(m_unfocused, item);
}

// Items without a picture go to post-paint even when they have no style, since their text is drawn
// further left. Items with a picture go there only when styled.
int CTextStyleTreeCtrl::OnItemPrePaint(gfx::DC&, ui::TreeItemDraw& draw) {
    if (IsItemWithoutImage(draw.item)) return ui::customdraw::kNotifyPostPaint;
    if (m_normal.count(draw.item) != 0) {
        // The control's own text becomes invisible; the markup is drawn over it afterwards.
        draw.textColor = draw.textBackground;
        return ui::customdraw::kNotifyPostPaint;
    }
    return ui::customdraw::kDoDefault;
}

void CTextStyleTreeCtrl::OnItemPostPaint(gfx::DC& dc, const ui::TreeItemDraw& draw) {
    const gfx::Rect visible = draw.rect.intersected(clientRect());
    if (visible.isEmpty()) return;
    gfx::Rect text;
    if (!GetItemTextRect(draw.item, text, true)) return;

    SHtmlDrawParams params;
    params.crText = gfx::sysColor(gfx::kColorWindowText);
    params.crAnchorText = gfx::rgb(0, 0, 255);
    params.crBackground = gfx::sysColor(gfx::kColorWindow);
    params.uFormat = 2084;  // centred vertically, single line, no prefix
    params.lf = font();
    params.bUseLogFont = true;
    params.pImageList = m_bHasNormalImages ? &m_images : &m_stateImages;

    // Moves the text one indent left, into the room the missing picture leaves.
    if (IsItemWithoutImage(draw.item)) text.left -= indent();
    params.rect = text;
    params.rect.left += 2;

    // During a drag only the drop target looks selected: with A selected and B highlighted as the
    // target, B gets the selected look and A the normal one.
    const bool dropTarget = dropHighlightItem() != nullptr;
    const bool selected = (draw.state & ui::itemstate::kDropHilited) != 0 ||
                          ((draw.state & ui::itemstate::kSelected) != 0 && !dropTarget);
    const bool focused = draw.focused;
    if (selected) params.crBackground = gfx::sysColor(focused ? gfx::kColorHighlight : gfx::kColorBtnFace);

    std::string html;
    // Falls back from the unfocused text to the selected one and then to the plain item text. The
    // count tests come before operator[] so that painting adds no empty entries, which
    // OnItemPrePaint would take for a style.
    if (selected && focused) {
        html = m_selected.count(draw.item) ? m_selected[draw.item] : itemText(draw.item);
    } else if (selected) {
        if (m_unfocused.count(draw.item))
            html = m_unfocused[draw.item];
        else
            html = m_selected.count(draw.item) ? m_selected[draw.item] : itemText(draw.item);
    } else {
        html = m_normal.count(draw.item) ? m_normal[draw.item] : itemText(draw.item);
    }

    CXHtmlDraw drawer(1000);
    drawer.Draw(&dc, html.c_str(), &params, false);
    if (draw.current && focused) dc.drawFocusRect(text);
    if (params.bAnchor) {
        gfx::Rect link = params.rectAnchor;
        link.offset(-text.left, -text.top);
        m_links[draw.item] = link;
    }
}

bool CTextStyleTreeCtrl::onTooltipShow(ui::TreeItem item, gfx::Rect& tip) {
    if (item == nullptr || !IsItemWithoutImage(item)) return false;
    gfx::Rect text;
    if (!GetItemTextRect(item, text, true)) return false;
    // Matches the drawing position: with a text left of 100 and an indent of 19, both give 100 -
    // 19 + 2 = 83.
    text.left += 2 - indent();
    text.top += 1;
    const gfx::Point screen = clientToScreen(gfx::Point{text.left, text.top});
    tip.offset(screen.x - tip.left, screen.y - tip.top);
    return true;
}

// For example, red 255, green 128 and blue 0 give "#FF8000" with its quotes: nine characters and
// the terminator, which fit the buffer.
std::string FormatHtmlColor(gfx::Color color) {
    char text[16];
    std::snprintf(text, sizeof text, "\"#%02X%02X%02X\"", gfx::redOf(color), gfx::greenOf(color),
                  gfx::blueOf(color));
    return text;
}
