#pragma once
#include <memory>
#include <string>
#include <vector>

#include "importlib/wizard/TXWizPage.h"
#include "platform/ui/controls/OwnerDrawList.h"
#include "shell/kit/controls/TipUI.h"

class CTXAuxData;
struct SStructureItem;

namespace impora {

// The list of a transcript's sections: one row per entry, drawn with the picture of its kind
// (examinations indented under their witness), and a tip with the transcript lines round an
// entry when the mouse rests on its row.
class CStructureList : public plat::ui::OwnerDrawList, public CTipHandler {
public:
    static constexpr int kExamIndent = 18;
    static constexpr int kTextLeft = 20;
    static constexpr int kContextLines = 9;

    explicit CStructureList(plat::ui::Window* parent);
    ~CStructureList() override;

    int AddEntry(SStructureItem* entry);
    int InsertEntry(int index, SStructureItem* entry);
    SStructureItem* EntryAt(int index) const;
    // The transcript whose lines the tips show.
    void SetTranscriptPath(const std::string& path) { m_strPath = path; }
    CTipUI* Tip() const { return m_pTip.get(); }

    // The tip's lines round the entry at (page, line): up to nine, each with whether it is
    // drawn bold (the entry's own line and its continuation); none when the transcript does
    // not open.
    struct TipLine {
        std::string text;
        bool bold = false;
    };
    std::vector<TipLine> ContextLines() const;

    void OnTipRequest(int x, int y) override;
    void PaintTip(plat::ui::Window& tip, plat::gfx::DC& dc) override;
    void OnTipCreated(plat::ui::Window& tip) override;
    void PlaceTip(plat::ui::Window& tip) override;

protected:
    int measureItem() override;
    void drawItem(plat::gfx::DC& dc, const plat::ui::OwnerDrawItem& item) override;
    void onMouseMove(plat::gfx::Point point, unsigned keys) override;
    void onTimer(int id) override;
    void onDestroy() override;

private:
    std::string m_strPath;
    plat::gfx::Rect m_rowRect;
    int m_nPage = 0;
    int m_nLine = 0;
    int m_nKind = 0;
    std::unique_ptr<CTipUI> m_pTip;
    // The shown tip's lines, read once when it is asked for and kept for sizing and painting.
    std::vector<TipLine> m_tipLines;
};

// Shows the sections that structure recognition found in the transcript just read and lets
// the user remove entries, restore them and edit an entry's title and kind. The entries are
// those of the first record's aux data, edited in place.
class CTXStructurePage : public CTXWizPage {
public:
    static constexpr int kTemplate = 335;
    static constexpr int kIdList = 1075, kIdProperties = 1002, kIdDelete = 1001, kIdRestoreAll = 1076,
                         kIdNew = 1003;

    CTXStructurePage();
    ~CTXStructurePage() override;

    bool OnNextEntry() override;
    bool OnNextExit() override;
    bool OnBackExit() override;
    void OnCancel() override;
    void ShowHelp() override;

    void OnDelete();
    void OnRestoreAll();
    void OnProperties();
    void OnNew();
    void UpdateButtons();
    CStructureList& List() { return *m_pList; }
    const std::shared_ptr<CTXAuxData>& AuxData() const { return m_pAuxData; }
    // The transcript the tips and the section dialog read: the read transcript itself, or its
    // finished copy while the page is shown when the read body does not open as it is.
    const std::string& TranscriptPath() const { return m_strTranscript; }

protected:
    bool onInitDialog() override;
    void onDestroy() override;

private:
    void FillList();
    void OpenReadTranscript(const std::string& path);
    void DropFinishedCopy();

    std::unique_ptr<CStructureList> m_pList;
    std::shared_ptr<CTXAuxData> m_pAuxData;
    std::string m_strTranscript;
    std::string m_strFinished;
};

}  // namespace impora
