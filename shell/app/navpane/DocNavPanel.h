#pragma once
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "bundle/model/NumericSortKey.h"
#include "bundle/model/OleDateTime.h"
#include "bundle/model/PubBundleExhibit.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "platform/ui/Window.h"
#include "shell/app/navpane/NavTreeCtrl.h"

class CSortByToolBar;
class CPubBundleDocumentEvent;
template <class Record>
class CPubBundleEnumerator;

// Advances a copy of the bundle's exhibit enumerator by one and gives a copy of the record
// there, or an empty record at the end.
CPubBundleExhibit NextBundleDocument(CPubBundleEnumerator<CPubBundleExhibit>& enumerator, bool& atEnd);

// The item text of a document: "%b %d, %Y" and three blanks before the title when the date is
// valid and not zero, else the title alone.
std::string DocItemText(const std::string& title, const OleDateTime& date);

namespace NavTreeItems {

class CDocTreeItem : public CTreeItem, public CEventProducer {
public:
    static constexpr int kDocumentType = 1;

    CDocTreeItem(CNavTreeCtrl* tree, const CContentId& id, int dataType);
    const char* GetRegistryName() override { return "CDocTreeItem"; }

    virtual bool InsertIntoTree(plat::ui::TreeItem parent, const std::string& title,
                                const std::string& description, const OleDateTime& date, int dataType);
    virtual bool ModifyItem(const std::string& title, const OleDateTime& date, const std::string& description,
                            int dataType);
    virtual bool IsImage() const { return false; }

    bool Open() override;
    bool OnCommand(int id) override;
    void OnUpdateCommand(plat::ui::CommandUI& ui) override;
    int Compare(CTreeItem* other, int key, bool* keepOrder) override;
    bool Delete(bool testOnly) override;
    bool ShowProperties(bool testOnly) override;
    int GetItemNumber() override { return m_contentId.m_nKind; }
    CContentId* GetContentId() override { return &m_contentId; }
    std::string GetTypeName() override { return "document"; }
    void Refresh() override;

    const CNumericSortKey& GetSortKey() const { return m_title; }
    const OleDateTime& GetDate() const { return m_date; }
    // The exhibit's name ("Ex 2"): titles sort by it first, its number as a number, so that
    // "Ex 2 ..." comes before "Ex 10 ...".
    void SetExhibitName(const std::string& name) { m_name.SetText(name); }

protected:
    // By the exhibit names where both items have one, then by the titles.
    int CompareTitles(const CDocTreeItem& other) const;

    CContentId m_contentId;
    CNumericSortKey m_title{0x16};
    CNumericSortKey m_name{0x16};
    std::string m_strDescription;
    OleDateTime m_date{0.0, OleDateTime::valid};
    int m_nDataType;
};

class CRootDocumentTreeItem : public CDocTreeItem {
public:
    using CDocTreeItem::CDocTreeItem;
    int GetContextMenuId() override { return 8160; }
    bool IsImage() const override { return m_bIsImage; }
    void SetIsImage(bool image) { m_bIsImage = image; }
    bool Insert(plat::ui::TreeItem parent, const std::string& title, const std::string& description,
                const OleDateTime& date);

private:
    bool m_bIsImage = false;
};

}  // namespace NavTreeItems

class CPubDocNavPanel;

// The portable exhibits of the open bundle, one top-level item each.
class CDocNavTreeCtrl : public CNavTreeCtrl, public CEventProducer {
public:
    CDocNavTreeCtrl(plat::ui::Window* parent, int dataType);
    ~CDocNavTreeCtrl() override;

    const char* GetRegistryName() override { return "CDocNavTreeCtrl"; }
    void OnEvent(CKvoEvent* event) override;
    virtual void OpenProject();
    void OnBundleClosing() override { DeleteAllItems(); }
    void SetOwnerPanel(CPubDocNavPanel* panel) { m_pOwner = panel; }

protected:
    plat::ui::TreeItem FindPageItem(const CContentId& id) const override {
        return id.m_nKind == CContentId::kindDocument ? FindTopLevelItem(id) : nullptr;
    }

private:
    void OnDocumentAdded(CPubBundleDocumentEvent& event);

    int m_nDataType;
    CPubDocNavPanel* m_pOwner = nullptr;
};

// The "Documents" panel: the sort bar over the document tree, filled the first time the panel
// is shown after a bundle opened.
class CPubDocNavPanel : public plat::ui::Window, public CEventProducer, public CEventConsumer {
public:
    static constexpr int kWindowId = 59649;

    explicit CPubDocNavPanel(plat::ui::Window* parent);
    ~CPubDocNavPanel() override;

    const char* GetRegistryName() override { return "CPubDocNavPanel"; }
    void OnEvent(CKvoEvent* event) override;
    bool Create(plat::ui::Window* parent);
    virtual void FillIfShown();

    CDocNavTreeCtrl* GetTree() const { return m_pTree.get(); }
    CSortByToolBar* GetSortBar() const { return m_pSortBar.get(); }
    bool IsFilled() const { return m_bFilled; }
    void SetFilled(bool filled) { m_bFilled = filled; }
    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

protected:
    void onSize(int width, int height) override;
    void onSetFocus() override;

private:
    void Sort(int command);

    std::unique_ptr<CSortByToolBar> m_pSortBar;
    std::unique_ptr<CDocNavTreeCtrl> m_pTree;
    int m_nDataType = 1;
    bool m_bFilled = false;
};
