#pragma once
#include <array>
#include <string>

#include "foundation/settings/KvoSettings.h"

// The layout of a plain-text (ASCII) copy of a transcript. One record serves the process: the
// save-as panel edits it and the ASCII export reads it. The named styles are records of the
// same layout.
struct SSaveTXAsRecord {
    int m_nZeroPad = 0;       // page numbers padded with zeros
    int m_nZeroPadSize = 4;   // 4 or 5 digits
    int m_nPageLocation = 1;  // 0 top left, 1 top right, 2 bottom left, 3 bottom right
    int m_nDoubleSpace = 1;
    int m_nPageBreak = 1;  // a form feed ends every page
    int m_nTimestamps = 1;
    int m_nTimestampLeft = 1;  // 1 on the left of the line, 0 on the right
    int m_nLeftMargin = 0;     // 0..15 columns
    int m_nTextLeader = 3;     // 3..6 columns between line number and text
    int m_nHdrFtr = 0;         // the page's own header and footer
    int m_nForceNums = 0;      // page and line numbers even where the page has none
    int m_nSecurePathSelected = 1;
    int m_nNonSecurePathSelected = 1;
    std::string m_strName;         // styles only
    std::string m_strDefaultPath;  // up to 255 characters

    bool SameLayout(const SSaveTXAsRecord& other) const;
};

// The process-wide record and the chosen style's position (0..6).
SSaveTXAsRecord& SaveTXAsRecord();
int& SaveTXAsPreset();

// The six fixed styles in list order; "Custom..." (the seventh entry) is the process-wide record.
const std::array<SSaveTXAsRecord, 6>& SaveTXAsStyles();
inline constexpr int kSaveTXAsStyleCount = 7;
inline constexpr const char* kSaveTXAsCustomName = "Custom...";

// Loads and saves the process-wide record in "SaveTranscriptAs". Constructing one resets the
// record and the style position to their defaults.
class CSaveTXAsSettings : public CKvoSettings {
public:
    CSaveTXAsSettings();
    const char* GetSectionKey() override { return "SaveTranscriptAs"; }
    // Every key, each with the record's current value as default.
    bool Load(const char* unused = nullptr) override;
    bool Save(const char* unused = nullptr) override;
};
