#pragma once
#include <functional>
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "bundle/model/NumericSortKey.h"
#include "bundle/model/OleDateTime.h"
#include "bundle/model/PubBundleTranscript.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "shell/app/navpane/NavTreeCtrl.h"

class CTXAuxData;
class CPubBundle;
template <class Record>
class CPubBundleEnumerator;

// Advances a copy of the bundle's transcript enumerator by one and gives a copy of the record
// there, or an empty record (PID -1, no GUID) at the end.
CPubBundleTranscript NextBundleTranscript(CPubBundleEnumerator<CPubBundleTranscript>& enumerator);

// The markup forms of a transcript item: its plain text (what the control keeps and the tip
// shows) and its three styles. The display text is escaped for the markup only.
struct STxItemTexts {
    std::string strPlain;
    std::string strNormal;
    std::string strSelected;
    std::string strSelectedUnfocused;
};
// "%b %d, %Y" and three blanks for a valid date (before 1900: Dec 31, 1969), else nothing.
std::string TxItemDateText(const OleDateTime& date);
STxItemTexts BuildTxItemTexts(const std::string& title, const OleDateTime& date, bool video, bool signedTx);

namespace NavTreeItems {

// One transcript of the bundle: date and title, with a clickable video marker (picture 8) and a
// signed marker (picture 11).
class CTxTreeItem : public CTreeItem, public CEventProducer {
public:
    static constexpr int kVideoImage = 8;
    static constexpr int kSignedImage = 11;

    CTxTreeItem(CNavTreeCtrl* tree, const CContentId& id);
    ~CTxTreeItem() override;
    const char* GetRegistryName() override { return "CTxTreeItem"; }

    virtual bool InsertIntoTree(plat::ui::TreeItem parent, const std::string& title, const OleDateTime& date,
                                bool video, bool signedTx);
    virtual bool ModifyItem(plat::ui::TreeItem item, const std::string& title, const OleDateTime& date,
                            bool video, bool signedTx);

    bool Open() override;
    bool OnCommand(int id) override;
    void OnUpdateCommand(plat::ui::CommandUI& ui) override;
    int Compare(CTreeItem* other, int key, bool* keepOrder) override;
    bool Delete(bool testOnly) override;
    bool ShowProperties(bool testOnly) override;
    int GetItemNumber() override { return m_contentId.m_nKind; }
    CContentId* GetContentId() override { return &m_contentId; }
    std::string GetTypeName() override { return "transcript"; }

    const CNumericSortKey& GetSortName() const { return m_sortName; }
    const OleDateTime& GetDate() const { return m_date; }
    // The aux data, read once through the session manager; null when it cannot be read.
    CTXAuxData* GetAuxData();

protected:
    CContentId m_contentId;
    OleDateTime m_date{0.0, OleDateTime::invalid};
    CNumericSortKey m_sortName{0x16};
    std::unique_ptr<CTXAuxData> m_pAux;
    bool m_bAuxRead = false;
};

// A top-level transcript item: its exhibits folder comes on the first expansion.
class CRootTxTreeItem : public CTxTreeItem, public CEventConsumer {
public:
    using CTxTreeItem::CTxTreeItem;
    const char* GetRegistryName() override { return "CRootTxTreeItem"; }
    void Expand(bool expandedBefore) override;
    int GetContextMenuId() override { return 8161; }
};

// The viewer's transcript item: a double click on the video marker also starts the video; the
// Video Player command opens or closes the video area.
class CViewerTxTreeItem : public CRootTxTreeItem {
public:
    using CRootTxTreeItem::CRootTxTreeItem;
    bool Open() override;
    bool OnCommand(int id) override;
    void OnUpdateCommand(plat::ui::CommandUI& ui) override;
    void StartVideo();
};

}  // namespace NavTreeItems

// The transcripts of the open bundle, one top-level item each, following the bundle events.
class CTxNavTreeCtrl : public CNavTreeCtrl {
public:
    explicit CTxNavTreeCtrl(plat::ui::Window* parent);
    ~CTxNavTreeCtrl() override;

    const char* GetRegistryName() override { return "CTxNavTreeCtrl"; }
    bool Create(int id, const plat::gfx::Rect& rect = {}) override;
    void OnEvent(CKvoEvent* event) override;

    virtual void FillFromBundle();
    virtual plat::ui::TreeItem FindItem(const CContentId& id) const { return FindTopLevelItem(id); }
    virtual NavTreeItems::CTxTreeItem* CreateItem(const CContentId& id);
    void OnBundleClosing() override { DeleteAllItems(); }

    // Where the last double click of the tree was (client coordinates); (-1, -1) after a key.
    plat::gfx::Point GetLastMousePoint() const { return m_lastMouse; }

protected:
    void onTreeKeyDown(int virtualKey) override;
    bool onItemDoubleClick(plat::ui::TreeItem item, plat::gfx::Point point) override;
    plat::ui::TreeItem FindPageItem(const CContentId& id) const override {
        return id.m_nKind == CContentId::kindTranscript ? FindItem(id) : nullptr;
    }
    void OnBundleTranscriptEvent(CKvoEvent* event);

private:
    plat::gfx::Point m_lastMouse{-1, -1};
};

// The tree the viewer creates: its items are viewer items, and it has the Video Player command.
class CViewerTxNavTreeCtrl : public CTxNavTreeCtrl {
public:
    explicit CViewerTxNavTreeCtrl(plat::ui::Window* parent);
    NavTreeItems::CTxTreeItem* CreateItem(const CContentId& id) override;
    void OnUpdateVideoPlayer(plat::ui::CommandUI& ui);

    // Whether the transcripts panel's video area is open; set by the panel.
    std::function<bool()> m_isVideoOpen;

protected:
    bool OnCmdMsgWithoutFocus(plat::ui::CommandMessage& msg) override;
};
