#pragma once
#include "foundation/settings/KvoSettings.h"

// The display options a transcript renderer holds ("TranscriptOpt"). Settings are kept in the
// registry only: a file name given to Load or Save is ignored.
class CTXOptions : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "TranscriptOpt"; }
    // Reads DrawRules, Bolding, CopyNums, CopyCite, ShowTimestamps and UseThemeIfPresent, each
    // with the current value as default.
    bool Load(const char* unused = nullptr) override;
    // Writes UseThemeIfPresent, DrawRules, Bolding, CopyNums, CopyCite and ShowTimestamps.
    bool Save(const char* unused = nullptr) override;

    bool m_bUseThemeIfPresent = true;
    int m_nPrintSigImage = 1;  // set from a print setup only
    int m_nPrintSeal = 1;      // set from a print setup only
    int m_nDrawRules = 0;
    int m_nCopyNums = 1;
    int m_nCopyCite = 0;
    int m_nBolding = 0;  // 0..7
    unsigned char m_bSpeakerBolding = 0;
    unsigned char m_bSpeakerOnly = 1;
    int m_nShowTimestamps = 1;
};

// The options of a word-index control ("WordIndexOpt"), registry only as above.
class CWIOptions : public CKvoSettings {
public:
    static constexpr unsigned kPathSize = 260;

    CWIOptions();
    const char* GetSectionKey() override { return "WordIndexOpt"; }
    // AutoExclude, DisplayExcludeMsg, DisplayLeft, ExcludeCommon and CommonPath (into its
    // 260-byte buffer: a longer stored path gives the current one).
    bool Load(const char* unused = nullptr) override;
    bool Save(const char* unused = nullptr) override;

    int m_nAutoExclude = 0;
    int m_nDisplayExcludeMsg = 1;
    int m_nDisplayLeft = 0;
    int m_nExcludeCommon = 1;
    char m_szCommonPath[kPathSize];
};
