#pragma once
#include "importlib/wizard/TXWizPage.h"

namespace impora {

// Where a text transcript's line numbers are: none at all, missing on leading pages, or missing
// after a last page; whether unnumbered pages count and whether they get line numbers anyway.
class CTXAdvancedPage1 : public CTXWizPage {
public:
    static constexpr int kTemplate = 351;
    static constexpr int kIdNoLineNumbers = 1365, kIdFirst = 1366, kIdFirstCount = 1367, kIdFirstLabel = 1381,
                         kIdExclude = 1368, kIdLast = 1369, kIdLastPage = 1370, kIdApply = 1371;

    explicit CTXAdvancedPage1(bool update);
    ~CTXAdvancedPage1() override;

    int GetNextPageId() override { return CPageTypes::eAdvancedPage2; }
    int GetPrevPageId() override { return CPageTypes::eLayoutPage; }
    bool OnNextEntry() override;
    bool OnNextExit() override;
    void ShowHelp() override;

protected:
    bool onInitDialog() override;

private:
    bool Ticked(int id) const;
    void OnNoLineNumbers();
    void OnFirst();
    void OnLast();
};

// The page numbers and the headers and footers; reads the input with all the advanced choices
// when left with Next.
class CTXAdvancedPage2 : public CTXWizPage {
public:
    static constexpr int kTemplate = 352;
    static constexpr int kIdPresent = 1372, kIdAbsent = 1373, kIdFromFirstNumbered = 1374, kIdPreserve = 1380,
                         kIdFooterAsText = 1376;

    explicit CTXAdvancedPage2(bool update);
    ~CTXAdvancedPage2() override;

    int GetNextPageId() override { return CPageTypes::eLengthPage; }
    int GetPrevPageId() override { return CPageTypes::eAdvancedPage1; }
    bool OnNextEntry() override;
    bool OnNextExit() override;
    bool OnBackEntry() override;
    void ShowHelp() override;

protected:
    bool onInitDialog() override;
};

}  // namespace impora
