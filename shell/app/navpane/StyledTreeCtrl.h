#pragma once
#include <string>
#include <unordered_map>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/TreeView.h"

// The three layers under every tree of the program.

// Turns the tree's notifications into hooks per item: click, selection change by keyboard or
// program, activation (double click on the selected item, Enter), expansion and right clicks.
class CTreeCtrlFacade : public plat::ui::TreeView {
public:
    explicit CTreeCtrlFacade(plat::ui::Window* parent) : TreeView(parent) {}

    // The item under the right click that is being handled; null otherwise.
    plat::ui::TreeItem GetRightClickedItem() const { return m_hRightClicked; }

protected:
    virtual bool OnItemExpanding(plat::ui::TreeItem, bool /*expandedBefore*/) { return true; }
    virtual void OnItemExpanded(plat::ui::TreeItem) {}
    virtual void OnItemCollapsing(plat::ui::TreeItem) {}
    virtual void OnItemCollapsed(plat::ui::TreeItem) {}
    virtual void OnItemClick(plat::ui::TreeItem) {}
    virtual void OnItemSelChanged(plat::ui::TreeItem) {}
    virtual void OnItemActivate(plat::ui::TreeItem, bool* /*handled*/) {}
    virtual void OnItemContextMenu(plat::ui::TreeItem, plat::gfx::Point /*screen*/) {}
    virtual void OnNoItemContextMenu(plat::gfx::Point /*screen*/) {}

    bool onItemExpanding(plat::ui::TreeItem item, bool expandedOnce) override;
    void onItemExpanded(plat::ui::TreeItem item) override { OnItemExpanded(item); }
    void onItemCollapsing(plat::ui::TreeItem item) override { OnItemCollapsing(item); }
    void onItemCollapsed(plat::ui::TreeItem item) override { OnItemCollapsed(item); }
    void onSelChanged(plat::ui::TreeItem item, plat::ui::TreeItem previous,
                      plat::ui::SelectCause cause) override;
    void onItemClick(plat::ui::TreeItem item, plat::gfx::Point point) override;
    bool onItemDoubleClick(plat::ui::TreeItem item, plat::gfx::Point point) override;
    void onTreeKeyDown(int virtualKey) override;
    void onItemRightClick(plat::ui::TreeItem item, plat::gfx::Point screen) override;

private:
    plat::ui::TreeItem m_hRightClicked = nullptr;
};

// Lets subclasses paint each item before and after the standard drawing.
class CCustomTreeCtrl : public CTreeCtrlFacade {
public:
    using CTreeCtrlFacade::CTreeCtrlFacade;

protected:
    // A customdraw:: answer; by default the request for the post-paint call.
    virtual int OnItemPrePaint(plat::gfx::DC&, plat::ui::TreeItemDraw&) {
        return plat::ui::customdraw::kNotifyPostPaint;
    }
    virtual void OnItemPostPaint(plat::gfx::DC&, const plat::ui::TreeItemDraw&) {}

    int onItemPrePaint(plat::gfx::DC& dc, plat::ui::TreeItemDraw& draw) override {
        return OnItemPrePaint(dc, draw);
    }
    void onItemPostPaint(plat::gfx::DC& dc, const plat::ui::TreeItemDraw& draw) override {
        OnItemPostPaint(dc, draw);
    }
};

// A tree whose items carry markup texts (normal, selected, and selected while the tree has no
// focus) drawn with CXHtmlDraw: font spans with colours and the picture tags "<IMG INDEX=n/>"
// and "<IMGA INDEX=n/>" (a clickable picture, whose rectangle is kept as the item's link).
// Items with a picture and no style are drawn by the control itself.
class CTextStyleTreeCtrl : public CCustomTreeCtrl {
public:
    using CCustomTreeCtrl::CCustomTreeCtrl;

    // Stores the normal and the selected text, and the unfocused one when given.
    virtual void SetItemStyle(plat::ui::TreeItem item, const std::string& normal, const std::string& selected,
                              const std::string* selectedUnfocused = nullptr);
    // Replaces all three (an absent third text removes an earlier one) and repaints the text.
    virtual void ChangeItemStyle(plat::ui::TreeItem item, const std::string& normal,
                                 const std::string& selected, const std::string* selectedUnfocused = nullptr);
    // Forgets the item's styles and link, then deletes the tree item.
    virtual bool DeleteTreeItem(plat::ui::TreeItem item);
    virtual void DeleteAllItems();
    // The link rectangle of the item's last drawing, in client coordinates.
    virtual bool GetItemLinkRect(plat::ui::TreeItem item, plat::gfx::Rect& out) const;
    virtual bool GetItemTextRect(plat::ui::TreeItem item, plat::gfx::Rect& out, bool textOnly) const;
    virtual bool IsItemWithoutImage(plat::ui::TreeItem item) const;

    // The picture lists, kept here too so that the markup's picture tags can use them.
    void SetNormalImages(const plat::gfx::ImageList& images);
    void SetStateImages(const plat::gfx::ImageList& images);
    const plat::gfx::ImageList& GetStateImages() const { return m_stateImages; }

    // The markup texts of an item (empty when none).
    std::string GetNormalStyle(plat::ui::TreeItem item) const;
    std::string GetSelectedStyle(plat::ui::TreeItem item) const;
    std::string GetSelectedUnfocusedStyle(plat::ui::TreeItem item) const;
    bool HasUnfocusedStyle(plat::ui::TreeItem item) const { return m_unfocused.count(item) != 0; }

protected:
    int OnItemPrePaint(plat::gfx::DC& dc, plat::ui::TreeItemDraw& draw) override;
    void OnItemPostPaint(plat::gfx::DC& dc, const plat::ui::TreeItemDraw& draw) override;
    bool onTooltipShow(plat::ui::TreeItem item, plat::gfx::Rect& tip) override;

private:
    std::unordered_map<plat::ui::TreeItem, std::string> m_normal;
    std::unordered_map<plat::ui::TreeItem, std::string> m_selected;
    std::unordered_map<plat::ui::TreeItem, std::string> m_unfocused;
    std::unordered_map<plat::ui::TreeItem, plat::gfx::Rect> m_links;
    plat::gfx::ImageList m_images;
    plat::gfx::ImageList m_stateImages;
    bool m_bHasNormalImages = false;
};

// A colour for a markup attribute: "\"#RRGGBB\"", quotes included.
std::string FormatHtmlColor(plat::gfx::Color color);
