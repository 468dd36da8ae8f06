#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/XFile.h"
#include "foundation/settings/KvoSettings.h"
#include "importlib/api/TxImportData.h"
#include "importlib/readers/ImportReaderUi.h"
#include "importlib/readers/TxStructureParser.h"
#include "transcript/auxdata/TXWriteFile.h"

class CBaseTXPreParser;
class CNumberedLine;
class CTZV8to10PreParser;

// Converts a plain-text transcript into the pages of a transcript container body: pulls the
// pre-parser's lines, builds each page and writes it, answers the pre-parser's questions
// (report entries, a question to the user when there is a window) and shows progress.
class CTextToScxConverter : public CKvoSettings {
public:
    CTextToScxConverter();
    ~CTextToScxConverter() override;

    const char* GetSectionKey() override { return "ImportWiz"; }

    // Null: a run without user interface; nothing is asked and nothing shown.
    void SetWindow(IImportReaderUi* ui, bool interactive);
    void SetOptions(bool keepHeadersFooters, int linesPerPage, int startingPage, int leadingUnnumbered,
                    bool applyLineNumbers, bool numberFromFirstNumbered, bool usePageNumbers,
                    int lastNumberedPage, bool firstFooterAsText);
    void SetInputPath(const std::string& path) { m_sInputPath = path; }
    void SetOutputPath(const std::string& path) { m_sOutputPath = path; }
    // The import log: one entry per question raised.
    void SetReport(bool enabled, const std::string& path);
    void SetTranscriptName(const std::string& name) { m_sTranscriptName = name; }

    // The whole conversion. False on failure (the error is recorded and, with a window, shown)
    // and on cancellation; the output is then removed.
    virtual bool Convert();
    virtual bool WasCancelled() const { return m_bCancelled; }
    // The same conversion for a text that comes with an index of its page and line numbers (a
    // ZPX index named like the text with ".zpx" for ".txt", else such a ZPN list).
    bool ConvertIndexed();

    int GetPagesWritten() const { return m_nPagesWritten; }
    int GetUnnumberedPages() const { return m_nUnnumberedPages; }
    bool GetLine1Varies() const { return m_bLine1Varies; }
    std::uint16_t GetStartTime() const { return m_nStartTime; }
    const VideoSyncMap& GetVideoMap() const { return m_VideoMap; }
    int GetLinesPerPage() const { return m_nLinesPerPage; }
    bool IsReportEnabled() const { return m_bReport; }

protected:
    virtual CBaseTXPreParser* CreatePreParser(XFile& input);
    // The indexed pre-parser over `input` with the index loaded; null on failure (recorded).
    virtual CBaseTXPreParser* InitConvertTZ8to10(XFile& input);
    // Fill the pre-parser's page and line maps from a ZPX index or a ZPN list; false when the
    // file is missing or unreadable.
    bool LoadZPX(const std::string& path, CTZV8to10PreParser* parser);
    bool LoadZPN(const std::string& path, CTZV8to10PreParser* parser);
    void ReportTxHasAdjustedLineNumbers(int pageNumber);
    // The walk over an index's entries in file order: a page whose first line carries 0 gets its
    // line numbers raised by one (reported with the page's number).
    struct IndexWalk {
        bool firstLineOfPage = true;
        bool adjusting = false;
    };
    void AddIndexedPage(IndexWalk& walk, CTZV8to10PreParser* parser, int ordinal, int number);
    void AddIndexedLine(IndexWalk& walk, CTZV8to10PreParser* parser, int ordinal, int value);
    // A decimal number of at most `maxDigits` digits that fits an int; false otherwise.
    static bool ParseIndexNumber(const std::string& text, std::size_t maxDigits, int& value);
    virtual bool WriteLine(const std::string& text, const std::string& timeStamp, int pageNumber,
                           int lineNumber, int flags);
    virtual bool Finish();
    virtual int OnQuery(int kind, int style, int value1, int value2, int* answer);
    virtual bool StartProgress(std::uint64_t inputLength);
    virtual bool UpdateProgress(std::uint64_t position, int lineNumber, int pageNumber);
    virtual void EndProgress();

    // Skips the start-points header of a ".pts" file.
    static void SkipStartPoints(XFile& input);
    // Appends to the report; a failed write switches reporting off for the run.
    void Report(const std::string& text);
    // Shows the recorded error when there is a window and the user did not cancel.
    void ShowErrorIfAny();

    VideoSyncMap m_VideoMap;
    std::uint16_t m_nStartTime = 0;
    std::string m_sInputPath;
    std::string m_sOutputPath;
    bool m_bOptionsSet = false;
    bool m_bKeepHeadersFooters = false;
    int m_nLinesPerPage = 25;
    int m_nStartingPage = 0;
    int m_nLeadingUnnumbered = 0;
    bool m_bApplyLineNumbers = false;
    bool m_bNumberFromFirstNumbered = false;
    bool m_bUsePageNumbers = true;
    int m_nLastNumberedPage = 2147483647;
    bool m_bFirstFooterAsText = true;
    bool m_bReport = false;
    std::string m_sReportPath;
    XFile m_ReportFile;
    bool m_bReportOpen = false;
    bool m_bCancelled = false;
    IImportReaderUi* m_pUi = nullptr;
    bool m_bInteractive = false;
    CReaderProgress m_Progress;
    std::string m_sHeader;
    std::string m_sFooter;
    std::vector<std::unique_ptr<CNumberedLine>> m_Lines;
    CTXWriteFile m_Writer;
    bool m_bWriterOpen = false;
    bool m_bOutputCreated = false;
    int m_nLastPageWritten = -1;
    bool m_bLine1Varies = false;
    int m_nUnnumberedPages = 0;
    int m_nPagesWritten = 0;
    bool m_bIndexedMode = false;
    std::string m_sTranscriptName;
    std::unique_ptr<CBaseTXPreParser> m_pPreParser;

private:
    static int QueryThunk(int kind, int style, int v1, int v2, void* user, int* answer);
    // The steps both pre-parsers share: output created, the parser made, the input attached
    // with the options, the index loaded (indexed only) and the report opened.
    CBaseTXPreParser* MakePreParser(XFile& input, bool indexed);

    bool m_bUseIndexed = false;
};

// The converter that also finds the transcript's structure: a recogniser is attached to the
// pre-parser when structure is wanted, and its entries go to this recipient (by default into
// m_pAuxData's structure items).
class CTextToScxStructure : public CTextToScxConverter, public CStructureRecipient {
public:
    CTextToScxStructure();
    ~CTextToScxStructure() override;
    void SetStructureWanted(bool wanted) { m_bStructureWanted = wanted; }

protected:
    CBaseTXPreParser* CreatePreParser(XFile& input) override;
    CBaseTXPreParser* InitConvertTZ8to10(XFile& input) override;
    bool Finish() override;
    // Attaches a new recogniser when structure is wanted; false (parser destroyed) when it fails.
    bool AttachStructure(CBaseTXPreParser* parser);

    bool m_bStructureWanted = false;
    std::unique_ptr<CTxStructureParser> m_pStructure;
};
