/*
 * Loads, saves and compares the user's display choices for transcripts, the word index and video.
 * Each Load offers the member's current value as the default for its setting, so what the object
 * holds beforehand matters. Each Save writes the values and, if asked, tells the options
 * controller which kind of option changed. For transcripts and the word index, Apply ties this
 * together: it does nothing when the values are equal, and otherwise copies, saves and notifies.
 */
#include "controllers/core/DisplayOptions.h"

#include <algorithm>

#include "controllers/core/OptionsController.h"

namespace {

void readInt(CKvoSettings& settings, const char* name, int& value) {
    std::uint32_t read = 0;
    // The value passes through an unsigned type and back, so a stored -1 travels as 4294967295 and
    // returns as -1.
    settings.ReadDWord(name, read, static_cast<std::uint32_t>(value));
    value = static_cast<int>(read);
}

void readBool(CKvoSettings& settings, const char* name, bool& value) {
    settings.ReadBool(name, value, value);
}

void notify(int kind) {
    // Without a controller the notice is dropped; the values have already been written by then.
    if (COptionsController* controller = RqxGetOptionsController()) controller->NotifyOptionsChanged(kind, 0);
}

int clampLines(int lines) {
    return std::clamp(lines, CWordIndexDisplayOptions::kMinLines, CWordIndexDisplayOptions::kMaxLines);
}

}  // namespace

// ---- transcript display ----

void CTranscriptDisplayOptions::SetDefaults() {
    // Load falls back on whatever the members hold, so these defaults must be set before it, not
    // after. Mode 3 is also what NormalizeBoldMode gives for an unknown mode.
    m_nBoldMode = 3;
    m_bShowTimeStamps = false;
    m_bUseReporterSettings = true;
    m_bIncludePageLine = true;
    m_bIncludeCitation = true;
}

int CTranscriptDisplayOptions::NormalizeBoldMode(int mode) {
    // 0, 1, 2 and 4 pass unchanged; 3 and everything else, such as 5 or -1, give 3.
    return (mode == 0 || mode == 1 || mode == 2 || mode == 4) ? mode : 3;
}

bool CTranscriptDisplayOptions::Load(const char* storage) {
    CKvoSettings::Load(storage);
    readInt(*this, "BoldMode", m_nBoldMode);
    // A damaged or unknown stored mode is corrected here, as Save writes the member without
    // checking it.
    m_nBoldMode = NormalizeBoldMode(m_nBoldMode);
    readBool(*this, "ShowTimeStamps", m_bShowTimeStamps);
    readBool(*this, "UseReporterSettings", m_bUseReporterSettings);
    readBool(*this, "IncludePageLine", m_bIncludePageLine);
    readBool(*this, "IncludeCitation2", m_bIncludeCitation);
    return true;
}

bool CTranscriptDisplayOptions::Save(bool notifyChange) {
    CKvoSettings::Save(nullptr);
    WriteInt("BoldMode", m_nBoldMode);
    WriteInt("ShowTimeStamps", m_bShowTimeStamps);
    WriteInt("UseReporterSettings", m_bUseReporterSettings);
    WriteInt("IncludePageLine", m_bIncludePageLine);
    // The stored name ends in 2, unlike the member's; Load reads the same name, and the two must
    // stay in step.
    WriteInt("IncludeCitation2", m_bIncludeCitation);
    if (notifyChange) notify(kOptionsKindTranscriptDisplay);
    return true;
}

bool CTranscriptDisplayOptions::Equals(const CTranscriptDisplayOptions& other) const {
    // A new option must be added here as well as to CopyFrom, Load and Save: if it is missing
    // here, Apply takes a change in it alone for no change and drops it.
    return m_nBoldMode == other.m_nBoldMode && m_bShowTimeStamps == other.m_bShowTimeStamps &&
           m_bUseReporterSettings == other.m_bUseReporterSettings &&
           m_bIncludePageLine == other.m_bIncludePageLine && m_bIncludeCitation == other.m_bIncludeCitation;
}

void CTranscriptDisplayOptions::CopyFrom(const CTranscriptDisplayOptions& other) {
    // Copying option by option leaves the base class's own state as it was in this object.
    m_nBoldMode = other.m_nBoldMode;
    m_bShowTimeStamps = other.m_bShowTimeStamps;
    m_bUseReporterSettings = other.m_bUseReporterSettings;
    m_bIncludePageLine = other.m_bIncludePageLine;
    m_bIncludeCitation = other.m_bIncludeCitation;
}

void CTranscriptDisplayOptions::Apply(const CTranscriptDisplayOptions& other) {
    if (Equals(other)) return;
    CopyFrom(other);
    Save(true);
}

// ---- word-index display ----

void CWordIndexDisplayOptions::SetDefaults() {
    m_bShowPreview = false;
    m_bPreviewByQA = true;
    m_nNumLines = 2;
    m_bTranscriptWIDisplay = true;
    m_bDocumentWIDisplay = true;
    m_bGeneralWIDisplay = true;
}

bool CWordIndexDisplayOptions::Load(const char* storage) {
    CKvoSettings::Load(storage);
    readBool(*this, "ShowPreview", m_bShowPreview);
    readBool(*this, "PreviewByQA", m_bPreviewByQA);
    readInt(*this, "NumLines", m_nNumLines);
    // The range is enforced after reading, because the stored number may be anything.
    m_nNumLines = clampLines(m_nNumLines);
    readBool(*this, "TranscriptWIDisplay", m_bTranscriptWIDisplay);
    readBool(*this, "DocumentWIDisplay", m_bDocumentWIDisplay);
    readBool(*this, "GeneralWIDisplay", m_bGeneralWIDisplay);
    return true;
}

bool CWordIndexDisplayOptions::Save(bool notifyChange) {
    CKvoSettings::Save(nullptr);
    WriteInt("ShowPreview", m_bShowPreview);
    WriteInt("PreviewByQA", m_bPreviewByQA);
    // CopyFrom takes the line count unchecked, so it is brought into range here, before it is
    // written and before listeners are told. The member itself changes too.
    m_nNumLines = clampLines(m_nNumLines);
    WriteInt("NumLines", m_nNumLines);
    WriteInt("TranscriptWIDisplay", m_bTranscriptWIDisplay);
    WriteInt("DocumentWIDisplay", m_bDocumentWIDisplay);
    WriteInt("GeneralWIDisplay", m_bGeneralWIDisplay);
    if (notifyChange) notify(kOptionsKindWordIndexDisplay);
    return true;
}

bool CWordIndexDisplayOptions::Equals(const CWordIndexDisplayOptions& other) const {
    return m_bShowPreview == other.m_bShowPreview && m_bPreviewByQA == other.m_bPreviewByQA &&
           m_nNumLines == other.m_nNumLines && m_bTranscriptWIDisplay == other.m_bTranscriptWIDisplay &&
           m_bDocumentWIDisplay == other.m_bDocumentWIDisplay &&
           m_bGeneralWIDisplay == other.m_bGeneralWIDisplay;
}

void CWordIndexDisplayOptions::CopyFrom(const CWordIndexDisplayOptions& other) {
    m_bShowPreview = other.m_bShowPreview;
    m_bPreviewByQA = other.m_bPreviewByQA;
    m_nNumLines = other.m_nNumLines;
    m_bTranscriptWIDisplay = other.m_bTranscriptWIDisplay;
    m_bDocumentWIDisplay = other.m_bDocumentWIDisplay;
    m_bGeneralWIDisplay = other.m_bGeneralWIDisplay;
}

void CWordIndexDisplayOptions::Apply(const CWordIndexDisplayOptions& other) {
    if (Equals(other)) return;
    CopyFrom(other);
    // Saving comes after the copy, since Save writes this object's members and sends the notice.
    Save(true);
}

// ---- video ----

bool CVideoDataOptions::Load(const char* storage) {
    CKvoSettings::Load(storage);
    // The member is both the target and the default, so the default comes from a temporary copy
    // that lives until the call ends; a pointer into the member could dangle once it is
    // reassigned. The extra 1 leaves room for the terminating null.
    ReadString("Drives", m_strDrives, std::string(m_strDrives).c_str(), kMaxTextLength + 1);
    readInt(*this, "NumLines", m_nNumLines);
    ReadLong("Volume", m_nVolume, m_nVolume);
    readBool(*this, "Mute", m_bMute);
    readBool(*this, "NoHttpsWarning", m_bNoHttpsWarning);
    readBool(*this, "ShowVideoPane", m_bShowVideoPane);
    readBool(*this, "EnableContextMenu", m_bEnableContextMenu);
    ReadString("VideoURL", m_strVideoURL, std::string(m_strVideoURL).c_str(), kMaxTextLength + 1);
    return true;
}

bool CVideoDataOptions::Save(bool notifyChange) {
    CKvoSettings::Save(nullptr);
    // Cutting to kMaxTextLength keeps the stored text within the size that Load reads.
    WriteString("Drives", m_strDrives.substr(0, kMaxTextLength).c_str());
    WriteInt("NumLines", m_nNumLines);
    WriteLong("Volume", m_nVolume);
    WriteInt("Mute", m_bMute);
    WriteInt("NoHttpsWarning", m_bNoHttpsWarning);
    WriteInt("ShowVideoPane", m_bShowVideoPane);
    if (notifyChange) notify(kOptionsKindVideo);
    return true;
}

bool CVideoDataOptions::Store(const char* storage) {
    // Save takes no storage name, so it is put in the member first; null becomes an empty name.
    // Unlike Apply, this saves and notifies even when nothing changed.
    m_strStorage = storage ? storage : "";
    return Save(true);
}

bool CVideoDataOptions::GetEnableContextMenu(bool reread) {
    // Rereads this one setting, with the current value as the default, and leaves the other
    // members alone.
    if (reread) readBool(*this, "EnableContextMenu", m_bEnableContextMenu);
    return m_bEnableContextMenu;
}
