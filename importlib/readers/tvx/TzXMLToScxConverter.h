#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "importlib/readers/xml/XMLToScxConverter.h"

// One video clip of a Tvx transcript: its file and the absolute lines and times it spans.
struct STvxVideoPoint {
    std::string m_sFileName;
    std::int32_t m_nStartLine = 0;
    std::int32_t m_nEndLine = 0;
    std::int32_t m_nStartMs = 0;
    std::int32_t m_nEndMs = 0;
};
using TvxVideoPointList = std::vector<STvxVideoPoint>;

// One exhibit file of a Tvx package, keyed in the exhibit map by its title in lower case; the
// transcript names the links that point to it.
struct STvxExhibitEntry {
    std::string m_sFileName;
    std::string m_sFullPath;
    std::string m_sOther;
    std::vector<std::string> m_LinkNames;
};
using TvxExhibitMap = std::map<std::string, STvxExhibitEntry>;

// Absolute line number → page index << 8 | line number (low 8 bits).
using TvxLineMap = std::map<std::int32_t, std::int32_t>;

// Reads the "transcript.xml" of a Tvx package (document element "Transcript": transcript
// information, then front matter and proceedings made of paragraphs, lines and page breaks)
// into a transcript container. Besides the transcript it fills the wizard's three targets: the
// line map, the video clips and the exhibits' link names. No message box is shown.
class CTzXMLToScxConverter : public CXMLToScxConverter {
public:
    CTzXMLToScxConverter(CTXAuxData* auxData, CPtfData* ptfData);
    ~CTzXMLToScxConverter() override;

    // Writes a plain-text copy of every emitted line ("\n" after each) to the file, replacing
    // it. False only for a null path; a file that cannot be opened just gets no copy.
    bool SetTextCopy(const char* path);

    bool Convert() override;
    bool FindLayout() override { return false; }
    bool ReadStructureEntries() override { return false; }
    bool ReadStructureEntryList(const XmlNodePtr&, int) override { return false; }
    bool ReadAnnotations() override { return true; }
    bool ReadVideoSources() override;
    bool ReadIssues() override { return false; }
    bool ReadExhibits() override;
    bool ReadBody() override;
    bool ReadHead() override;

    // The wizard's targets; not owned, each may be null.
    TvxVideoPointList* m_pVideoPoints = nullptr;
    TvxExhibitMap* m_pExhibits = nullptr;
    TvxLineMap* m_pLineMap = nullptr;

private:
    struct SFrontLine {
        std::string text;
        std::int32_t number = 0;
        std::int32_t absolute = 0;
    };

    XmlNodePtr Root();
    void WalkFrontMatter(const XmlNodePtr& frontMatter);
    void WalkProceedings(const XmlNodePtr& speech);
    void FrontMatterLine(const XmlNodePtr& line);
    void FrontMatterBreak(const XmlNodePtr& pbreak);
    void FlushFrontMatter();
    void ProceedingsLine(const XmlNodePtr& line);
    void ProceedingsBreak(const XmlNodePtr& pbreak);
    void EmitLine();
    void EmitPendingLine();
    void WritePage();
    void MapLine(std::int32_t absolute, int lineNumber);
    // Whether the reading goes on (not cancelled, no failed write).
    bool Reading() const { return !m_bStopped; }

    std::vector<SFrontLine> m_FrontMatter;
    bool m_bNumberedFrontMatter = false;
    int m_nPageNumber = 0;
    int m_nLineNumber = 0;
    int m_nPageIndex = 0;
    std::int32_t m_nAbsLine = 0;
    // The number of the last page break that ended a page.
    int m_nLastPageBreak = 0;
    std::string m_strLabel;
    std::string m_strHeader;
    std::string m_strFooter;
    std::string m_strTextCopy;
    std::FILE* m_pTextCopy = nullptr;
    bool m_bStopped = false;
    bool m_bWriteFailed = false;
};
