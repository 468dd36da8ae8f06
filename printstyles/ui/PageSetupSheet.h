#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "platform/ui/sheet/PropertySheet.h"

class CBasePS;
class CThemeVX;
class CTxPageSetupSheet;
class CPageSetupPage;
class CBorderPage;
class CFontPage;
class CNumberingPage;
class CWINumberingPage;
class CCondensedPage;
class CAdvancedPage;
class CWordIndexPage;

// Data types of the page-setup sheets (the kinds of printed output).
namespace setupkind {
constexpr int kFullSize = 1;
constexpr int kCondensed = 2;
constexpr int kWordIndex = 3;
constexpr int kErrata = 6;
constexpr int kCoverPage = 7;
constexpr int kImageFull = 14;
constexpr int kImageCondensed = 15;
constexpr int kDocumentFull = 16;
constexpr int kDocumentCondensed = 17;
constexpr int kWitness = 25;
}  // namespace setupkind

// The event category of a data type (16000 for the witness certificate).
int PageSetupCategory(int dataType);

// Base of every page of a page-setup sheet: it copies the values it edits out of the print
// setup when it is made and writes them back in SaveToSetup, when the sheet commits.
class CTxSetupPage : public plat::ui::PropertyPage {
public:
    CTxSetupPage(int templateId, CBasePS* setup, CTxPageSetupSheet* sheet);

    // Writes the page's values into the print setup and clears m_bModified.
    virtual bool SaveToSetup() { return false; }
    // Opens the page's help topic.
    virtual void ShowHelp() {}
    // A value changed: Apply is enabled and the sheet hears of it.
    void MarkModified();

    bool m_bModified = false;
    int m_nPageIndex = -1;
    bool m_bApplyWithOK = false;

protected:
    bool onApply(bool withOK) override;
    // The help key opens the page's topic.
    bool onKeyDown(int virtualKey) override;
    void onOK() override;
    void onReset() override;
    bool IsCondensedSetup() const;
    // Mark modified when a check box, radio button, list or edit of these ids changes.
    void MarkModifiedOn(std::initializer_list<int> ids);

    CTxPageSetupSheet* m_pSheet;
    CBasePS* m_pSetup;
};

// The modeless sheet in which the user edits one print setup. Its pages depend on the data
// type; applying writes them back and fires a CThemeEvent through the page-setup notifier.
class CTxPageSetupSheet : public plat::ui::PropertySheet, public CKvoSettings {
public:
    // A null theme means "[No Theme]"; a null setup the theme's setup for the data type.
    CTxPageSetupSheet(plat::ui::Window* parent, CThemeVX* theme, int dataType, bool preview, CBasePS* setup,
                      bool speakerChoice, bool fixedHdrFtr);
    ~CTxPageSetupSheet() override;

    virtual bool Show(plat::ui::Window* parent, bool isSigned);
    virtual bool HideHdrFtrGroup() const { return false; }
    virtual bool HideCoverGroup() const { return false; }
    virtual bool OmitTextPage() const { return false; }
    virtual bool HideLineNumberGroup() const { return false; }
    virtual bool HideTimestampGroup() const { return false; }
    virtual const char* GetInTextLabel() const { return "In Text"; }
    virtual bool OmitAdvancedPage() const { return false; }
    virtual bool IsHdrFtrFixed() const { return m_bFixedHdrFtr; }
    virtual bool UseCompactCondensedLayout() const { return false; }
    virtual bool HideUnnumberedChoice() const { return false; }
    virtual std::string GetKindName() const { return "Transcript"; }
    virtual const char* GetInternalBorderNote() const {
        return "The internal border is drawn between condensed pages and between word index columns.";
    }

    const char* GetSectionKey() override;
    bool Load(const char* unused = nullptr) override;
    bool Save(const char* unused = nullptr) override;

    // Used by the pages.
    void MarkChanged() { m_bAnyModified = true; }
    void SnapshotModifiedPages(int pageIndex);
    bool OnPageApplied(int pageIndex, bool ok);
    bool Commit(bool apply);
    bool InApplyCycle() const { return m_bCycleStarted; }

    CBasePS* GetSetup() const { return m_pSetup; }
    CThemeVX* GetTheme() const { return m_pTheme; }
    int GetDataType() const { return m_nDataType; }
    bool IsSigned() const { return m_bSigned; }
    bool IsPreview() const { return m_bPreview; }
    int GetStartPage() const { return m_nStartPage; }
    // The built pages, null for kinds the data type does not have.
    CPageSetupPage* PagePage() const { return m_pPage.get(); }
    CBorderPage* BorderPage() const { return m_pBorder.get(); }
    CFontPage* TextPage() const { return m_pText.get(); }
    CNumberingPage* NumberingPage() const { return m_pNumbering.get(); }
    CWINumberingPage* WINumberingPage() const { return m_pWINumbering.get(); }
    CCondensedPage* CondensedPage() const { return m_pCondensed.get(); }
    CAdvancedPage* AdvancedPage() const { return m_pAdvanced.get(); }
    CWordIndexPage* WordIndexPage() const { return m_pWordIndex.get(); }

protected:
    void onSysCommand(int command) override;

private:
    void BuildPages();
    std::vector<CTxSetupPage*> PagesInOrder() const;
    std::string TitlePart() const;
    const char* PageValueName() const;

    CThemeVX* m_pTheme;
    int m_nDataType;
    bool m_bPreview;
    CBasePS* m_pSetup;
    bool m_bSpeakerChoice;
    bool m_bFixedHdrFtr;
    bool m_bSigned = false;
    int m_nStartPage = 0;
    std::unique_ptr<CPageSetupPage> m_pPage;
    std::unique_ptr<CBorderPage> m_pBorder;
    std::unique_ptr<CFontPage> m_pText;
    std::unique_ptr<CNumberingPage> m_pNumbering;
    std::unique_ptr<CWINumberingPage> m_pWINumbering;
    std::unique_ptr<CCondensedPage> m_pCondensed;
    std::unique_ptr<CAdvancedPage> m_pAdvanced;
    std::unique_ptr<CWordIndexPage> m_pWordIndex;
    std::vector<bool> m_pending;
    bool m_bCycleStarted = false;
    bool m_bCommitted = false;
    bool m_bAnyModified = false;
};

// The sheet of image print setups (data types 14 and 15): no header/footer, cover, text,
// line-number, timestamp or advanced parts; a compact condensed page.
class CImagePageSetupSheet : public CTxPageSetupSheet {
public:
    using CTxPageSetupSheet::CTxPageSetupSheet;
    bool HideHdrFtrGroup() const override { return true; }
    bool HideCoverGroup() const override { return true; }
    bool OmitTextPage() const override { return true; }
    bool HideLineNumberGroup() const override { return true; }
    bool HideTimestampGroup() const override { return true; }
    const char* GetInTextLabel() const override { return "In Image"; }
    bool OmitAdvancedPage() const override { return true; }
    bool UseCompactCondensedLayout() const override { return true; }
    bool HideUnnumberedChoice() const override { return true; }
    std::string GetKindName() const override { return m_nContentType == 1 ? "Document" : ""; }
    const char* GetInternalBorderNote() const override {
        return "The internal border is drawn between condensed pages.";
    }

    // 1 for content printed with the document setups, else 0.
    int m_nContentType = 0;
};

// The sheet of native-document print setups (data types 16 and 17).
class CVTPageSetupSheet : public CImagePageSetupSheet {
public:
    using CImagePageSetupSheet::CImagePageSetupSheet;
    const char* GetInTextLabel() const override { return "In Text"; }
};
