/*
 * Turns clips into the texts, stored settings and file names that the user interface needs. The
 * archiver works on a list it does not own and needs the transcript id and list set before Save or
 * Load. Both step m_clipNumber, from which GetSectionKey builds the key of the current clip, so
 * the number must be right before a value is read or written. The remaining functions are
 * independent string helpers for dialog titles, file names and the save dialog's type filter.
 */
#include "video/mediaclips/VideoClipForUI.h"

#include <cstdio>

namespace {

constexpr const char* kMediaClipsKey = "MediaClips";

std::string FormatRange(unsigned startPage, unsigned startLine, unsigned endPage, unsigned endLine) {
    // Four 32-bit numbers of up to 10 digits with their separators take 45 characters, so the text
    // fits.
    char text[64];
    std::snprintf(text, sizeof text, "%u:%u - %u:%u", startPage, startLine, endPage, endLine);
    return text;
}

// Both ends must be zero; a range with one nonzero end still counts as filled.
bool IsEmpty(const CTranscriptRange& range) {
    return range.GetStart().GetValue() == 0 && range.GetEnd().GetValue() == 0;
}

}  // namespace

std::string CVideoClipForUI::GetLocationText() const {
    if (!IsEmpty(m_displayedRange)) {
        const auto s = m_displayedRange.GetStart(), e = m_displayedRange.GetEnd();
        return FormatRange(s.GetPage(), s.GetLine(), e.GetPage(), e.GetLine());
    }
    if (!IsEmpty(m_range)) {
        const auto s = m_range.GetStart(), e = m_range.GetEnd();
        return FormatRange(s.GetPage() + 1, s.GetLine(), e.GetPage() + 1, e.GetLine());
    }
    return {};
}

const char* CVideoClipForUIArchiver::GetSectionKey() {
    // Kept in a member so that the returned pointer outlives the call; the next call overwrites
    // it.
    m_sectionKey = std::string(kMediaClipsKey) + "\\" + m_transcriptId + "\\" + std::to_string(m_clipNumber);
    return m_sectionKey.c_str();
}

bool CVideoClipForUIArchiver::Save(const char* fileName) {
    if (m_transcriptId.empty() || !m_clips) return false;
    m_fileName = fileName ? fileName : "";
    if (plat::reg::Key app = OpenAppKey()) {
        plat::reg::Key clipsKey;
        // The old keys go first. Otherwise saving two clips over five would leave keys 2 to 4
        // behind, and Load would bring them back.
        if (app.open(kMediaClipsKey, plat::reg::kAllAccess, clipsKey) == plat::reg::kSuccess)
            DeleteKeyTree(clipsKey, m_transcriptId);
    }
    m_clipNumber = 0;
    for (const CVideoClipForUI& clip : *m_clips) {
        WriteString("ClipComment", clip.GetDescription().c_str());
        WriteLong("ClipStart", static_cast<long>(clip.GetRange().GetStart().GetValue()));
        WriteLong("ClipEnd", static_cast<long>(clip.GetRange().GetEnd().GetValue()));
        WriteLong("DisplayStart", static_cast<long>(clip.GetDisplayedRange().GetStart().GetValue()));
        WriteLong("DisplayEnd", static_cast<long>(clip.GetDisplayedRange().GetEnd().GetValue()));
        // Moves on to the next clip's key, so it must follow all five writes.
        ++m_clipNumber;
    }
    return true;
}

bool CVideoClipForUIArchiver::Load(const char* fileName) {
    if (m_transcriptId.empty() || !m_clips) return false;
    m_fileName = fileName ? fileName : "";
    plat::reg::Key app = OpenAppKey();
    // No settings key means nothing was stored, which is a success with the list unchanged.
    if (!app) return true;
    for (m_clipNumber = 0;; ++m_clipNumber) {
        plat::reg::Key clipKey;
        // This open only tests whether the clip's key exists; the first missing number ends the
        // list.
        if (app.open(GetSectionKey(), plat::reg::kRead, clipKey) != plat::reg::kSuccess) break;
        std::string description;
        ReadString("ClipComment", description, "", 4096);
        long start = 0, end = 0, displayStart = 0, displayEnd = 0;
        ReadLong("ClipStart", start, 0);
        ReadLong("ClipEnd", end, 0);
        ReadLong("DisplayStart", displayStart, 0);
        ReadLong("DisplayEnd", displayEnd, 0);
        // Undoes the cast to long made in Save, even where a 32-bit long turned a large value
        // negative.
        auto point = [](long v) { return CTranscriptPoint::FromValue(static_cast<std::uint32_t>(v)); };
        m_clips->emplace_back(CTranscriptRange(point(start), point(end)),
                              CTranscriptRange(point(displayStart), point(displayEnd)),
                              std::move(description));
    }
    return true;
}

std::string MakeClipDialogTitle(const CTranscriptRange& range, bool createMode) {
    // Create mode prints the numbers even for an empty range; only an edit can show "[Multiple
    // Clips]".
    const std::string rangeText = createMode || !IsEmpty(range)
                                      ? FormatRange(range.GetStart().GetPage(), range.GetStart().GetLine(),
                                                    range.GetEnd().GetPage(), range.GetEnd().GetLine())
                                      : "[Multiple Clips]";
    return std::string(createMode ? "Create Video Clip" : "Edit Video Clip") + ": " + rangeText;
}

std::string MakeClipFileTitle(const std::string& baseTitle, const CVideoClipForUI& clip) {
    std::string location = clip.GetLocationText();
    // Base title "Trial" and location "12:3 - 14:25" give "Trial-12_3 - 14_25". A clip without a
    // location leaves just "Trial-".
    for (char& c : location)
        if (c == ':') c = '_';
    return baseTitle + "-" + location;
}

std::string MakeFileNameSafe(std::string name) {
    // Each character is replaced by exactly one other, so the length stays the same and the limit
    // in MakeSingleClipFileName still holds afterwards.
    for (char& c : name) {
        switch (c) {
            case '\\':
            case '/':
            case '|':
                c = '-';
                break;
            case ':':
            case ';':
                c = '_';
                break;
            case '*':
                c = '+';
                break;
            case '?':
                c = '.';
                break;
            case '"':
                c = '`';
                break;
            case '<':
                c = '{';
                break;
            case '>':
                c = '}';
                break;
            default:
                break;
        }
    }
    return name;
}

std::string MakeSingleClipFileName(const CVideoClipForUI& clip) {
    constexpr std::size_t kMaxName = 251;
    const auto start = clip.GetDisplayedRange().GetStart();
    const std::string suffix = " " + std::to_string(start.GetPage()) + "_" + std::to_string(start.GetLine());
    std::string name = clip.GetDescription();
    // Only the description is cut, never the page and line: with the suffix " 12_3" (5 characters)
    // it keeps at most 246. The suffix is far shorter than the limit, so the subtraction cannot
    // wrap.
    if (name.size() + suffix.size() > kMaxName) name.resize(kMaxName - suffix.size());
    return MakeFileNameSafe(name + suffix);
}

std::string ClipFilterExtension(const std::string& filter, int index) {
    // Split into the '|'-separated strings; pair n is (2n-2, 2n-1).
    std::vector<std::string> parts;
    std::size_t from = 0;
    // A position equal to the size is allowed: after a single trailing '|' it yields an empty
    // part, which ends the list.
    while (from <= filter.size()) {
        const std::size_t bar = filter.find('|', from);
        const std::string part =
            filter.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        if (part.empty()) break;  // "||" ends the list
        parts.push_back(part);
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    // For "MPEG|*.mpg|WMV|*.wmv||" there are four parts; index 2 passes as 4 > 4 is false and
    // takes parts[3], "*.wmv", which becomes "wmv". Index 3 gives an empty result.
    if (index < 1 || static_cast<std::size_t>(index) * 2 > parts.size()) return {};
    const std::string& pattern = parts[static_cast<std::size_t>(index) * 2 - 1];
    const std::size_t first = pattern.find_first_not_of("*.");
    // A pattern such as "*.*" has nothing left, and the empty result makes ClipFileNameForType
    // return empty too.
    return first == std::string::npos ? std::string() : pattern.substr(first);
}

std::string ClipFileNameForType(const std::string& path, const std::string& extension) {
    if (extension.empty()) return {};
    const std::size_t slash = path.find_last_of("/\\");
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = title.rfind('.');
    // Only the last extension goes: "/v/day.1.mpg" with "wmv" becomes "day.1.wmv". The folder was
    // removed first, so a dot in its name cannot be mistaken for the extension.
    if (dot != std::string::npos) title.resize(dot);
    return title + "." + extension;
}
