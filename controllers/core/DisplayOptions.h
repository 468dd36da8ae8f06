#pragma once
#include <string>

#include "foundation/settings/KvoSettings.h"

// How transcripts are shown and copied: "\Settings\TranscriptDisplay".
class CTranscriptDisplayOptions : public CKvoSettings {
public:
    CTranscriptDisplayOptions() { SetDefaults(); }
    CTranscriptDisplayOptions(const CTranscriptDisplayOptions& other) : CKvoSettings() { CopyFrom(other); }
    CTranscriptDisplayOptions& operator=(const CTranscriptDisplayOptions& other) {
        CopyFrom(other);
        return *this;
    }

    void SetDefaults();
    const char* GetSectionKey() override { return "\\Settings\\TranscriptDisplay"; }
    bool Load(const char* storage = nullptr) override;
    // Writes the five values; fires the transcript-display kind when `notify` is set.
    bool Save(bool notify);
    bool Equals(const CTranscriptDisplayOptions& other) const;
    void CopyFrom(const CTranscriptDisplayOptions& other);
    // Equal: nothing. Different: copies the values, writes them all and fires one event.
    void Apply(const CTranscriptDisplayOptions& other);

    // 0, 1, 2 and 4 stay; every other mode becomes 3 ("Questions only").
    static int NormalizeBoldMode(int mode);

    int m_nBoldMode = 3;  // 0 none, 1 answers, 2 all, 3 questions, 4 questions and answers
    bool m_bShowTimeStamps = false;
    bool m_bUseReporterSettings = true;
    bool m_bIncludePageLine = true;
    bool m_bIncludeCitation = true;  // stored as "IncludeCitation2"

private:
    using CKvoSettings::Save;
};

// How the word index is shown: "\Settings\WordIndex".
class CWordIndexDisplayOptions : public CKvoSettings {
public:
    static constexpr int kMinLines = 1;
    static constexpr int kMaxLines = 10;

    CWordIndexDisplayOptions() { SetDefaults(); }
    CWordIndexDisplayOptions(const CWordIndexDisplayOptions& other) : CKvoSettings() { CopyFrom(other); }
    CWordIndexDisplayOptions& operator=(const CWordIndexDisplayOptions& other) {
        CopyFrom(other);
        return *this;
    }

    void SetDefaults();
    const char* GetSectionKey() override { return "\\Settings\\WordIndex"; }
    // "NumLines" is kept within 1..10 on load and on save.
    bool Load(const char* storage = nullptr) override;
    // Writes the six values; fires the word-index kind when `notify` is set.
    bool Save(bool notify);
    bool Equals(const CWordIndexDisplayOptions& other) const;
    void CopyFrom(const CWordIndexDisplayOptions& other);
    void Apply(const CWordIndexDisplayOptions& other);

    bool m_bShowPreview = false;
    bool m_bPreviewByQA = true;
    int m_nNumLines = 2;
    bool m_bTranscriptWIDisplay = true;
    bool m_bDocumentWIDisplay = true;
    bool m_bGeneralWIDisplay = true;

private:
    using CKvoSettings::Save;
};

// The host name of the streaming server for bundle video when the settings name none.
inline constexpr const char* kDefaultVideoURL = "video.tessaly-stream.example";

// The video player's options: "\Settings\Video". "EnableContextMenu" and "VideoURL" are only
// read, never written.
class CVideoDataOptions : public CKvoSettings {
public:
    static constexpr int kMaxTextLength = 255;

    CVideoDataOptions() = default;
    CVideoDataOptions(const CVideoDataOptions& other) = default;
    CVideoDataOptions& operator=(const CVideoDataOptions& other) = default;

    const char* GetSectionKey() override { return "\\Settings\\Video"; }
    bool Load(const char* storage = nullptr) override;
    // Writes all but "EnableContextMenu" and "VideoURL"; fires the video kind when `notify` is set.
    bool Save(bool notify);
    // Records the storage name and saves with notification.
    bool Store(const char* storage);
    // Reads the value again first when `reread` is set.
    bool GetEnableContextMenu(bool reread);

    std::string m_strDrives = "CDEFGHIJKLMNOPQRSTUVWXYZ";
    int m_nNumLines = 0;
    long m_nVolume = 75;
    bool m_bMute = false;
    bool m_bNoHttpsWarning = true;
    bool m_bShowVideoPane = true;
    bool m_bEnableContextMenu = false;
    std::string m_strVideoURL = kDefaultVideoURL;
    std::string m_strStorage;

private:
    using CKvoSettings::Save;
};
