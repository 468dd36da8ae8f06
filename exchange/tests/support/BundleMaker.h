#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bundle/model/OleDateTime.h"

class CPubBundle;

// Bundle folders for the case-export tests and the export benchmark, written by the project's
// own writers: bundle.xml through the bundle library, transcripts through the transcript writer,
// exhibits through the exhibit package writer, link and video documents as the bundle stores them.
namespace exchtest {

struct LineSpec {
    LineSpec(std::string lineText = {}, std::string lineLabel = {})
        : text(std::move(lineText)), label(std::move(lineLabel)) {}
    LineSpec(const char* lineText) : text(lineText) {}
    std::string text;   // may hold line feeds; empty for an empty line
    std::string label;  // empty: none
};

struct TranscriptSpec {
    std::string title;
    std::vector<std::vector<LineSpec>> pages;
    std::uint32_t firstPageNumber = 1;
    OleDateTime date = OleDateTime::FromFields(2011, 3, 3, 14, 5, 9);
    bool media = false;
    int pid = 0;                            // 0: the transcript's position in the bundle, from 1
    std::string witnessFirst, witnessLast;  // the aux data's witness names; empty: none
};

enum class ExhibitKind { Tiff, Pdf, Native };

struct ExhibitSpec {
    ExhibitSpec(std::string exhibitName, ExhibitKind exhibitKind)
        : name(std::move(exhibitName)), kind(exhibitKind) {}
    std::string name;
    ExhibitKind kind = ExhibitKind::Native;
    int tiffPages = 3;
    std::string nativeFileName = "letter.txt";
};

struct LinkSpec {
    std::string exhibitId;
    int startPage = 0, startLine = 1, startPos = 0;
    int endPage = 0, endLine = 1, endPos = 0;
    std::string title;
};

struct VideoPointSpec {
    int pageIndex = 0;
    int lineIndex = 0;
    long long time = 0;  // milliseconds (any 64-bit value, as a hostile file may state)
};

struct VideoSourceSpec {
    std::string label;
    std::string source;
    long long start = 0;  // milliseconds (any 64-bit value, as a hostile file may state)
    long long end = 0;
    std::vector<VideoPointSpec> points;
};

// The line ID of the layout ("Line" + three-digit page index + two-digit line index) and the
// point ID of a synchronisation point ("Off-" + the line ID + "-1").
std::string LineId(int pageIndex, int lineIndex);
std::string PointId(int pageIndex, int lineIndex);

class BundleMaker {
public:
    explicit BundleMaker(std::string folder);
    ~BundleMaker();

    const std::string& Folder() const { return m_folder; }
    // Writes Transcripts/<guid>.ptx and records the transcript; gives its GUID.
    std::string AddTranscript(const TranscriptSpec& spec);
    // Writes Exhibits/<guid>.pex and records the exhibit; gives its GUID.
    std::string AddExhibit(const ExhibitSpec& spec);
    // Links/<guid>.xml with the links in order.
    void WriteLinks(const std::string& transcriptGuid, const std::vector<LinkSpec>& links);
    // Video/<guid>.xml: the transcript's layout and the sources.
    void WriteVideo(const std::string& transcriptGuid, const std::vector<VideoSourceSpec>& sources);
    void SetCaseName(const std::string& name) { m_caseName = name; }
    // Writes bundle.xml; gives its path (empty on failure).
    std::string Save();
    // The saved bundle, loaded.
    std::unique_ptr<CPubBundle> Load();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_folder;
    std::string m_caseName = "Vesey v. Coldmere";
};

// Writes a transcript file of the pages, with the witness's names in its aux data.
bool WriteTranscript(const std::string& path, const std::vector<std::vector<LineSpec>>& pages,
                     std::uint32_t firstPageNumber, const std::string& title,
                     const std::string& witnessFirst = {}, const std::string& witnessLast = {});

// A VID file read back.
struct VidSource {
    std::string label;     // up to the first zero
    std::string rawLabel;  // all 80 bytes
    std::string file;
    std::uint32_t firstLine = 0;
    std::vector<std::uint32_t> times;
};
struct VidFile {
    std::string magic;  // 11 bytes
    std::uint32_t version = 0;
    std::vector<std::uint8_t> linesPerPage;
    std::vector<VidSource> sources;
};
// False when the bytes are not a whole VID file.
bool ReadVid(const std::string& path, VidFile& out);

std::string ReadFileBytes(const std::string& path);

}  // namespace exchtest
