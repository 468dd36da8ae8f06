#pragma once
#include <string>
#include <vector>

// What cutting a clip needs of the clip jobs: the source checks and a job run behind the
// long-process dialog. The clip pane hands in the real jobs; tests hand in their own.
class IClipCutService {
public:
    virtual ~IClipCutService() = default;
    // The path's extension is one of the MPEG or Windows Media extensions.
    virtual bool IsClipSourceSupported(const std::string& path) = 0;
    // A Windows Media path needs the Windows Media runtime; other paths pass.
    virtual bool EnsureWmvSupport(const std::string& path) = 0;
    // Cuts [start, start + length) ms of source into target behind the progress dialog:
    // 1 when the job succeeded, 0 when it failed, 2 when the user cancelled (or it did not start).
    virtual int RunClipJob(const std::string& source, const std::string& target, int startMs,
                           int lengthMs) = 0;
};

// One clip to cut: a stretch of a source video file.
struct CVideoClip {
    CVideoClip() = default;
    CVideoClip(std::string source, int start, int length, std::string suffix)
        : source(std::move(source)),
          start(start),
          length(length),
          suffix(std::move(suffix)),
          skip(this->source.empty()) {}

    std::string source;
    int start = 0;   // ms in the source
    int length = 0;  // ms
    std::string suffix;
    bool skip = true;  // no source: nothing is made
};

// The clips of one save, named after a transcript: gives each clip a unique file-name suffix,
// cuts them one after the other and reports the first failure.
class CVideoClipCollection {
public:
    CVideoClipCollection(std::string name, IClipCutService& cutter)
        : m_name(std::move(name)), m_cutter(cutter) {}
    virtual ~CVideoClipCollection() = default;

    void Add(const CVideoClip& clip) { m_clips.push_back(clip); }
    const std::vector<CVideoClip>& GetClips() const { return m_clips; }
    const std::string& GetName() const { return m_name; }

    // Cuts every clip not skipped to "<base><suffix when several>.<source extension>" and
    // appends each file made to `made`. The first failure is shown and ends the run. A
    // cancelled job throws the kit's cancellation exception (type 10).
    void CreateClipFiles(const std::string& base, std::vector<std::string>& made);
    bool CreateClipFile(const CVideoClip& clip, const std::string& base, bool several, std::string& target);
    // Runs one clip's job to `target`.
    bool CutClip(const CVideoClip& clip, const std::string& target);

    // Makes equal suffixes unique in array order: a repeated one becomes "<suffix> (n)", n the
    // smallest from 2 to 65534 not yet taken.
    void MakeSuffixesUnique();

private:
    std::string m_name;
    IClipCutService& m_cutter;
    std::vector<CVideoClip> m_clips;
};

// The extension of a path with its dot ("" when the name has none).
std::string ClipPathExtension(const std::string& path);
// The path with its extension (the name's last '.' and what follows) removed.
std::string ClipPathWithoutExtension(const std::string& path);
// The file a clip is cut from: the file of the clip's own video source (its file name only) in
// the folder of the player's current file. Empty when either is empty.
std::string ClipSourceFile(const std::string& playerFile, const std::string& sourcePath);
