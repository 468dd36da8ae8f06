#pragma once
#include <string>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "transcript/text/TranscriptRange.h"

// One media clip as the clip pane lists, stores, cuts and exports it: the user's description,
// the clip's lines as page index and line (range) and the same lines as printed in the
// transcript (displayed range).
class CVideoClipForUI {
public:
    CVideoClipForUI() = default;
    CVideoClipForUI(const CTranscriptRange& range, const CTranscriptRange& displayedRange,
                    std::string description)
        : m_range(range), m_displayedRange(displayedRange), m_description(std::move(description)) {}
    virtual ~CVideoClipForUI() = default;
    CVideoClipForUI(const CVideoClipForUI&) = default;
    CVideoClipForUI& operator=(const CVideoClipForUI&) = default;

    // "page:line - page:line" of the printed range; without one, of the range with the page
    // index counted from 1; empty for a clip without lines.
    std::string GetLocationText() const;

    std::string GetDescription() const { return m_description; }
    void SetDescription(const std::string& description) { m_description = description; }
    const CTranscriptRange& GetRange() const { return m_range; }
    const CTranscriptRange& GetDisplayedRange() const { return m_displayedRange; }
    void SetDisplayedRange(const CTranscriptRange& range) { m_displayedRange = range; }

private:
    CTranscriptRange m_range;
    CTranscriptRange m_displayedRange;
    std::string m_description;
};

// Keeps a transcript's clips in the settings store below "MediaClips\<transcript id>\<n>",
// one key per clip numbered from 0 in list order. Used as a short-lived object: set the
// transcript id and the list, then Save or Load with "Registry".
class CVideoClipForUIArchiver : public CKvoSettings {
public:
    void SetTranscriptId(const std::string& id) { m_transcriptId = id; }
    void SetClips(std::vector<CVideoClipForUI>* clips) { m_clips = clips; }

    // Replaces the transcript's stored clips by the list. False only without a transcript id
    // or a list; store failures are silent.
    bool Save(const char* fileName = nullptr) override;
    // Appends the stored clips to the list, stopping at the first clip number without a key.
    bool Load(const char* fileName = nullptr) override;
    // "MediaClips\<transcript id>\<current clip number>".
    const char* GetSectionKey() override;

    const std::string& GetFileName() const { return m_fileName; }

private:
    std::vector<CVideoClipForUI>* m_clips = nullptr;
    std::string m_transcriptId;
    int m_clipNumber = 0;
    std::string m_sectionKey;
    std::string m_fileName;
};

// The title of the clip description dialog: "Create Video Clip: 12:3 - 14:25" when creating,
// "Edit Video Clip: ..." when editing; an edit of a range without points (several clips)
// names "[Multiple Clips]".
std::string MakeClipDialogTitle(const CTranscriptRange& range, bool createMode);

// "<base title>-<location text>" with every ':' of the location replaced by '_'.
std::string MakeClipFileTitle(const std::string& baseTitle, const CVideoClipForUI& clip);

// The name the save dialog proposes for one clip: its description cut so that with the
// suffix " <printed start page>_<line>" it is at most 251 characters, then made a valid file
// name (MakeFileNameSafe).
std::string MakeSingleClipFileName(const CVideoClipForUI& clip);
// Replaces the characters a file name cannot hold: \ / | by '-', : ; by '_', * by '+',
// ? by '.', " by '`', < by '{', > by '}'.
std::string MakeFileNameSafe(std::string name);

// The save dialog's answer to a change of file type: the pattern of filter `index` (from 1)
// of a filter list "desc|pattern|desc|pattern||" without its leading '*' and '.' characters;
// empty past the list.
std::string ClipFilterExtension(const std::string& filter, int index);
// The file-name box text after a type change: the title of `path` (no folder, no extension),
// "." and the extension. Empty when the extension is.
std::string ClipFileNameForType(const std::string& path, const std::string& extension);
