#pragma once
#include <cstdint>

#include "foundation/settings/KvoSettings.h"

// The layout, page-count and repagination choices of one import wizard. Three of them persist
// in the "ImportWiz" section: they are read by Load and written when the object is destroyed.
class CWizardOptions : public CKvoSettings {
public:
    CWizardOptions();
    ~CWizardOptions() override;
    CWizardOptions(const CWizardOptions&) = delete;
    CWizardOptions& operator=(const CWizardOptions&) = delete;

    const char* GetSectionKey() override { return "ImportWiz"; }
    bool Load(const char* unused = nullptr) override;
    bool Save(const char* unused = nullptr) override;

    int m_bRepaginate = 0;
    std::uint32_t m_nLinesPerPage = 25;
    int m_bRewrap = 0;
    int m_nRewrapWidth = 60;
    int m_nRangeMode = 0;
    std::uint16_t m_nStartIgnore = 0;
    std::uint16_t m_nEndIgnore = 0;
    int m_bRenumberPages = 0;
    int m_nFirstPageNumber = 1;
    int m_bDiscardLineOne = 0;
    int m_bFirstLineIsText = 0;
    // Pages without line numbers are left out of the page count; stored inverted as
    // "CountNonLineNumPages".
    int m_bExcludeUnnumberedPages = 1;
    int m_bKeepHeadersFooters = 1;
    // -1: not decided.
    int m_nFirstFooterAsText = -1;
    int m_bApplyLineNumbers = 0;
    int m_bNumberFromFirstNumberedPage = 0;
    int m_bAdvancedRepagination = 0;
    bool m_bAdvancedOptions = false;
    int m_bUsePageNumbers = 0;
    // -1: the file has no line numbers at all.
    int m_nLeadingUnnumberedPages = 0;
    int m_nLastNumberedPage = 2147483647;
    unsigned char m_bLoaded = 0;
};
