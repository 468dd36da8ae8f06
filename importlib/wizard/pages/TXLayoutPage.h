#pragma once
#include "importlib/wizard/TXWizPage.h"

namespace impora {

// The page after the input page for a plain-text transcript: proposes the starting page and
// the lines per page from an analysis of the input, and reads the input when left without
// advanced options.
class CTXLayoutPage : public CTXWizPage {
public:
    static constexpr int kTemplate = 334;
    static constexpr int kIdStartPage = 1016, kIdLinesPerPage = 1115, kIdSecondPage = 1004,
                         kIdAdvanced = 1363, kIdNote = 1364;

    explicit CTXLayoutPage(bool update);
    ~CTXLayoutPage() override;

    int GetNextPageId() override;
    int GetPrevPageId() override { return CPageTypes::eOpenPage; }
    bool OnNextEntry() override;
    bool OnNextExit() override;
    bool OnBackEntry() override;
    void ShowHelp() override;
};

// Registers the dialog templates of the text pages (once).
void EnsureTextPageResources();

}  // namespace impora
