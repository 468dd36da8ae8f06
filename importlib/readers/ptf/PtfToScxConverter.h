#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/XFile.h"
#include "foundation/settings/KvoSettings.h"
#include "importlib/readers/ImportReaderUi.h"
#include "importlib/readers/TXParseFile.h"
#include "transcript/auxdata/TXWriteFile.h"

class CNumberedLine;
class CPtfData;
class CTXAuxData;
class CTranscriptPage;
class CTxStructureParser;

// The keywords of a portable transcript file, by their place in the keyword table;
// ePtfNone is no keyword (an unknown key, or the end of the file).
enum PtfActionType : int {
    ePtfBegin = 0,
    ePtfEnd,
    ePtfHead,
    ePtfType,
    ePtfVersion,
    ePtfCaseInfo,
    ePtfPath,
    ePtfName,
    ePtfTranscriptInfo,
    ePtfDatetime,
    ePtfComments,
    ePtfFirstpage,
    ePtfPagelen,
    ePtfActiveIssues,
    ePtfDeletedIssues,
    ePtfAnnotations,
    ePtfQuick,
    ePtfAnno,
    ePtfPos,
    ePtfIssues,
    ePtfNote,
    ePtfText,
    ePtfFmt,
    ePtfPb,
    ePtfAttach,
    ePtfVideo,
    ePtfPagenames,
    ePtfLinenames,
    ePtfLinetimestamps,
    ePtfIssueNumbering,
    ePtfIssueColor,
    ePtfDocLevelIssues,
    ePtfDocLevelNotes,
    ePtfDesignations,
    ePtfDesignation,
    ePtfDesignationTypes,
    ePtfDesignationtype,
    ePtfDesignationtypename,
    ePtfDesignationvideo,
    ePtfDesignationvideopos,
    ePtfXML,
    ePtfKeyfacts,
    ePtfKeyfact,
    ePtfTitle,
    ePtfId,
    ePtfNone
};

// Reads a portable transcript file (".ptf": key=value lines in begin/end sections) into a new
// transcript container body, its aux data and the import's CPtfData record. Pages are written
// and freed one at a time; each completed page goes to the structure recogniser when there is
// one. One reader serves one file: construct, set, Convert once, read the counters back.
class CPtfToScxConverter : public CKvoSettings {
public:
    // The longest line read at once; a longer line arrives in pieces.
    static constexpr int kLineLimit = 425895;
    // Where an absolute text-line index landed: page index × 256 + line.
    using LineMap = std::map<std::int32_t, std::int32_t>;

    // The targets are not owned; `recogniser` may be null (no structure wanted). Resets `data`.
    CPtfToScxConverter(CTXAuxData* aux, CPtfData* data, CTxStructureParser* recogniser);
    ~CPtfToScxConverter() override;

    const char* GetSectionKey() override { return "ImportWiz"; }

    void SetInputFile(const std::string& path) { m_sInputPath = path; }
    void SetOutputFile(const std::string& path) { m_sOutputPath = path; }
    // The import log, opened by CreateOutput and closed by FinishOutput; nothing is written to it.
    void SetLogFile(bool keep, const std::string& path);
    // No window: no progress and no error shown.
    void SetProgressOwner(IImportReaderUi* owner, unsigned char flag);
    // Not owned; completed lines are recorded into it.
    void SetLineMap(LineMap* map) { m_pLineMap = map; }

    // Reads the whole file and writes the transcript. False after a parse failure, with
    // "XERR_PTFPARSE" recorded (shown when there is an owner and the user did not cancel);
    // a failed conversion leaves no output file.
    virtual bool Convert();
    virtual bool WasCancelled() const { return m_bCancelled; }
    virtual bool CreateOutput();
    // One text line (null text: the end of the page) with its line number.
    virtual bool AddTextLine(const char* text, int number, bool endOfPage);
    virtual bool FinishOutput();
    virtual bool BeginProgress(std::uint32_t fileLength);
    // False when the user cancelled.
    virtual bool StepProgress(std::uint32_t position, int lineSlot, int pageNumber);
    virtual void EndProgress();

    int GetFirstPage() const { return m_nFirstPage; }
    int GetPageLength() const { return m_nPageLength; }
    int GetPageCount() const { return m_nPagesWritten; }

    // The line name at an absolute index as a number: 0 (a continuation) just past the end of a
    // non-empty list, -1 when there is none.
    int GetLineName(int index) const;
    std::string GetLineTimestamp(int index) const;
    // The page name at a page index when it is a number above 0; otherwise `defaultNumber`.
    int GetPageName(int index, int defaultNumber) const;
    // Every comma ends an entry; the text after the last one is an entry only when not empty.
    static std::vector<std::string> SplitList(const std::string& text);

    PtfActionType ParseIssueNumbering(std::map<std::uint32_t, std::string>& numbering);
    PtfActionType ParseIssueColor(std::map<std::uint32_t, std::string>& colours);

private:
    struct Line {
        PtfActionType action = ePtfNone;
        std::string key;
        std::string value;
        std::string raw;
    };
    class LineSource;

    PtfActionType Keyword(const std::string& text) const;
    // Reads and splits one line; false at the end of the file (the line's action is ePtfNone).
    bool ReadLine(Line& line);
    bool ReadTopLevel();
    // Reads up to the "end" line of that name, or to the end of the file.
    void SkipSection(const std::string& name);
    PtfActionType ReadSectionText(std::string& text);
    PtfActionType ReadHead();
    PtfActionType ReadCaseInfo();
    PtfActionType ReadTranscriptInfo();
    PtfActionType ReadDocLevelIssues();
    PtfActionType ReadDocLevelNote();
    PtfActionType ReadActiveIssues();
    PtfActionType ParseIssueMap(std::map<std::uint32_t, std::string>& map, const char* errorText);
    PtfActionType ReadDeletedIssues();
    PtfActionType ReadAnnotations();
    PtfActionType ReadAnno();
    PtfActionType ReadDesignations();
    PtfActionType ReadDesignation();
    PtfActionType ReadDesignationTypes();
    PtfActionType ReadDesignationType();
    PtfActionType ReadXml();
    PtfActionType ReadKeyFacts();
    PtfActionType ReadKeyFact();
    // A list section: each inner section named `item` read by `readItem`, others skipped; the
    // keyword of the closing "end", or none when an item fails or the file ends.
    PtfActionType ReadItemList(PtfActionType item, PtfActionType (CPtfToScxConverter::*readItem)());
    PtfActionType ParseText();
    bool CompleteLine(int number, const char* text);
    bool ProcessPage(CTranscriptPage& page);
    void ReportParseError();

    CTXParseFileFly m_PageLines;
    std::map<std::string, PtfActionType> m_Keywords;
    CTXAuxData* m_pAuxData;
    CPtfData* m_pPtfData;
    std::string m_sPendingText;
    std::string m_sCasePath;
    std::string m_sCaseName;
    std::string m_sComments;
    // Used when the file does not give them.
    std::int32_t m_nFirstPage = 1;
    std::int32_t m_nPageLength = 25;
    std::int32_t m_nVersionMajor = 1;
    std::int32_t m_nVersionMinor = 2;
    std::int32_t m_nPendingNumber = -1;
    std::int32_t m_nNextSlot = 1;
    std::int32_t m_nRunningPage = 1;
    std::int32_t m_nPageIndex = 0;
    std::int32_t m_nAbsIndex = 0;
    std::uint32_t m_nFileLength = 0;
    bool m_bStructureCleared = false;
    std::string m_sInputPath;
    std::string m_sOutputPath;
    std::vector<std::string> m_PageNames;
    std::vector<std::string> m_LineNames;
    std::vector<std::string> m_LineTimestamps;
    std::string m_sTimestamp;
    std::string m_sPendingTimestamp;
    bool m_bKeepLog = false;
    std::string m_sLogPath;
    XFile m_LogFile;
    bool m_bLogOpen = false;
    bool m_bCancelled = false;
    IImportReaderUi* m_pOwner = nullptr;
    unsigned char m_nOwnerFlag = 0;
    CReaderProgress m_Progress;
    std::vector<std::unique_ptr<CNumberedLine>> m_Lines;
    CTXWriteFile m_Writer;
    bool m_bWriterOpen = false;
    bool m_bOutputCreated = false;
    int m_nTextLinesOnPage = 0;
    std::unique_ptr<LineSource> m_pInput;
    int m_nPagesWritten = 0;
    bool m_bTooManyPages = false;  // the input has more pages than a transcript holds
    CTxStructureParser* m_pRecogniser;
    LineMap* m_pLineMap = nullptr;
};
