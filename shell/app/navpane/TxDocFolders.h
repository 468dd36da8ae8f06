#pragma once
#include <string>

#include "bundle/model/ContentId.h"
#include "bundle/model/NumericSortKey.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "platform/gfx/Color.h"
#include "shell/app/navpane/NavTreeCtrl.h"
#include "transcript/text/TranscriptRange.h"

class CTXFile;

// The texts of one link excerpt: the start's page and line, then the start line with the
// linked words highlighted. Every part is escaped for the markup.
struct SExcerptTexts {
    std::string strLabel;
    std::string strBefore;
    std::string strLinked;
    std::string strAfter;
    std::string strPlain;
    std::string strNormal;
    std::string strSelected;
    std::string strSelectedUnfocused;
};
// Without a transcript the three text parts are empty and the label is built from the range.
SExcerptTexts BuildExcerptTexts(CTXFile* file, const CTranscriptRange& range, plat::gfx::Color textColor);

namespace NavTreeItems {

// The exhibits folder under a transcript: "Exhibits (n items)", one child per linked exhibit.
class CTxDocFolder : public CTreeItem, public CEventConsumer {
public:
    CTxDocFolder(CNavTreeCtrl* tree, const CContentId& transcript);
    ~CTxDocFolder() override;
    const char* GetRegistryName() override { return "CTxDocFolder"; }
    void OnEvent(CKvoEvent* event) override;

    bool InsertUnder(plat::ui::TreeItem parent);
    // The number of linked exhibits and the caption "Exhibits (%d item)" / "items".
    int GetCaption(std::string& caption, bool = false);
    void Expand(bool expandedBefore) override;
    const CContentId& GetTranscriptId() const { return m_transcriptId; }

private:
    void RemoveChildFolder(const std::string& exhibitId);
    void RefreshCaption();

    CContentId m_transcriptId;
};

// One exhibit linked to the transcript: "%s (%d item%s)", one child per link.
class CLinkedTxDocFolder : public CTreeItem, public CEventProducer, public CEventConsumer {
public:
    CLinkedTxDocFolder(CNavTreeCtrl* tree, const CContentId& transcript, const CContentId& exhibit);
    ~CLinkedTxDocFolder() override;
    const char* GetRegistryName() override { return "CLinkedTxDocFolder"; }
    void OnEvent(CKvoEvent* event) override;

    // The caption, the sort text (name and title) and the exhibit's own name ("Ex 10").
    bool InsertUnder(plat::ui::TreeItem parent, const std::string& caption, const std::string& name,
                     const std::string& exhibitName = {});
    void Expand(bool expandedBefore) override;
    int Compare(CTreeItem* other, int key, bool* keepOrder) override;
    bool OnCommand(int id) override;
    int GetContextMenuId() override { return 8154; }
    bool Delete(bool testOnly) override;
    bool ConfirmDelete() override;
    std::string GetTypeName() override { return "links"; }

    // The tree's own refresh stays callable beside the one below (it does nothing here).
    using CTreeItem::Refresh;
    // Rereads the exhibit's name; true when the caption changed.
    bool Refresh(bool);
    void RecomputeCaption();
    const CContentId& GetExhibitId() const { return m_exhibitId; }
    const CNumericSortKey& GetSortName() const { return m_sortName; }
    // "%s (%d item%s)" for the name and the number of links.
    static std::string Caption(const std::string& name, int links);
    int CountLinks();

private:
    CContentId m_transcriptId;
    CContentId m_exhibitId;
    CNumericSortKey m_sortName{0x16};
    // Exhibits are ordered by their names' numbers first ("Ex 2" before "Ex 10"), as the
    // documents tree orders them; the sort text decides between equal names.
    CNumericSortKey m_exhibitName{0x16};
};

// One link of the transcript: label and start line, drawn with the linked words on grey.
class CTxExcerptTreeItem : public CTreeItem, public CEventProducer {
public:
    CTxExcerptTreeItem(CNavTreeCtrl* tree, const CContentId& transcript, const CTranscriptRange& range);
    const char* GetRegistryName() override { return "CTxExcerptTreeItem"; }

    bool InsertUnder(plat::ui::TreeItem parent, CTXFile* file, plat::gfx::Color textColor);
    bool Open() override;
    int Compare(CTreeItem* other, int key, bool* keepOrder) override;
    // Copy puts the item's text on the clipboard; cut is not offered.
    bool ClipboardCopy(bool copy, bool testOnly) override;
    int GetItemNumber() override { return m_transcriptId.m_nKind; }
    const CContentId& GetTranscriptId() const { return m_transcriptId; }
    const CTranscriptRange& GetRange() const { return m_range; }
    const SExcerptTexts& GetTexts() const { return m_texts; }

protected:
    CContentId m_transcriptId;
    CTranscriptRange m_range;
    SExcerptTexts m_texts;
    bool m_bTextsBuilt = false;
};

// A link excerpt under an exhibit folder: Open, and Delete removes the one link.
class CTxLinkExcerptTreeItem : public CTxExcerptTreeItem {
public:
    CTxLinkExcerptTreeItem(CNavTreeCtrl* tree, const CContentId& transcript, const CTranscriptRange& range,
                           const CContentId& exhibit);
    bool OnCommand(int id) override;
    void OnUpdateCommand(plat::ui::CommandUI& ui) override;
    int GetContextMenuId() override { return 8159; }
    bool Delete(bool testOnly) override;
    std::string GetTypeName() override { return {}; }
    bool Unlink(bool testOnly);
    const CContentId& GetExhibitId() const { return m_exhibitId; }

private:
    CContentId m_exhibitId;
};

}  // namespace NavTreeItems
