#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bundle/xml/BinderXMLDoc.h"
#include "foundation/files/XFile.h"
#include "importlib/readers/ImportReaderUi.h"
#include "importlib/readers/PageLimit.h"
#include "transcript/auxdata/TXWriteFile.h"

class CNumberedLine;
class CPtfData;
class CTXAuxData;

// Turns a transcript stored as XML into the body of a transcript container. Two kinds of
// document are read: a transcript document (DOCTYPE "Transcript", the document element holds
// "Head" and "Body") and a binder document (DOCTYPE "BinderTranscriptInfo", whose "Transcript"
// child holds them and whose other children carry the case data: structure entries, issues,
// annotations, summaries, document-level items, designations, custom properties and key facts).
// Any other DOCTYPE is read as a transcript document.
//
// One reader serves one input: construct, set the files and the progress owner, Convert once,
// read the results back, destroy.
class CXMLToScxConverter : public CBinderXMLDoc {
public:
    // Neither target is owned; the aux data may be null. The data target is reset.
    CXMLToScxConverter(CTXAuxData* auxData, CPtfData* ptfData);
    ~CXMLToScxConverter() override;

    void SetInputFile(const std::string& path) { m_strInputFile = path; }
    void SetOutputFile(const std::string& path) { m_strOutputFile = path; }
    // The wizard's import log: opened (created when missing) for the run, nothing written to it.
    void SetLogFile(bool keepLog, const std::string& path);
    // The most pages a layout may have; a document with more is refused before it is loaded.
    void SetPageCeiling(std::size_t pages) { m_nPageCeiling = pages; }
    // The window side that owns the progress dialog; null shows no progress and no message.
    void SetProgressOwner(IImportReaderUi* owner, unsigned char flag);

    // The whole conversion; false on failure or cancel (a failure shows the parse message when
    // there is an owner and the user did not cancel). A failure other than a cancel records
    // kRefusalErrorName with the reason in the foundation's error record and logs it, so that a
    // host without a window learns why.
    virtual bool Convert();
    virtual bool WasCancelled() { return m_bCancelled; }
    virtual bool CreateOutput();
    virtual bool FinishOutput();
    virtual bool BeginProgress(int pageCount);
    virtual bool StepProgress(int position, int lineNumber, int pageNumber);
    virtual void EndProgress();
    // Finds the transcript's "Body"/"Layout" element and keeps it.
    virtual bool FindLayout();
    virtual bool ReadStructureEntries();
    virtual bool ReadStructureEntryList(const XmlNodePtr& element, int level);
    virtual bool ReadAnnotations();
    virtual bool ReadSummaries();
    virtual bool ReadDocLevelItems();
    virtual bool ReadDesignations();
    virtual bool ReadVideoSources();
    virtual bool ReadIssues();
    // Nothing to read in this document kind: false.
    virtual bool ReadExhibits();
    virtual bool ReadBody();
    virtual bool ReadHead();
    // The "StartPoint" and "EndPoint" children of the element; true only when both exist.
    virtual bool ParsePointRange(const XmlNodePtr& element, int& startPage, int& startLine, int& startChar,
                                 int& endPage, int& endLine, int& endChar);
    // The "StartLocation" and "EndLocation" children; true only when both name a line. An output
    // whose line is not found is left unchanged.
    virtual bool ParseLocationRange(const XmlNodePtr& element, int& startPage, int& startLine, int& endPage,
                                    int& endLine);

    // A point element's "LineID" and "Pos" as page, line number and character in the line's text.
    bool ParsePoint(const XmlNodePtr& point, int& page, int& line, int& character);
    // The number of a "Line" element counted from the first line of its page.
    int GetLineNumberOfLine(const XmlNodePtr& line);
    bool ReadCustomProperties();
    bool ReadKeyFacts();

    // Results, read after Convert.
    int GetFirstPageNumber() const { return m_nFirstPageNumber; }
    // The lines of the longest page written (the layout's lines per page).
    int GetPageLength() const { return m_nPageLength; }
    int GetPagesWritten() const { return m_nPagesWritten; }
    // The input path when the document carries video sources, else empty.
    const std::string& GetVideoSyncFile() const { return m_strVideoSyncFile; }
    bool GetNeedsStructure() const { return m_bNeedsStructure; }
    const std::string& GetGuidText() const { return m_strGuid; }

    static constexpr const char* kParseErrorMessage =
        "Error parsing XML file.  Either the file is bad or it is not a supported transcript XML.";
    static constexpr const char* kProgressCaption = "Reading Transcript XML";
    static constexpr const char* kRefusalErrorName = "XERR_XMLPARSE";
    static constexpr std::size_t kMaxPages = kMaxTranscriptPages;

    // Why the last conversion failed; empty after a success or a cancel.
    const std::string& GetRefusal() const { return m_strRefusal; }

protected:
    // The element that holds "Head" and "Body": the document element, or a binder document's
    // "Transcript" child (null when missing).
    XmlNodePtr GetTranscriptElement();
    bool IsBinder() const { return GetKind() == kindBinderTranscriptInfo; }
    bool OpenImportLog();
    void CloseImportLog();
    void ShowParseError();
    // Keeps the first reason a conversion fails for; false.
    bool Refuse(const std::string& why);
    // Records the reason (unless the user cancelled) under kRefusalErrorName and logs it.
    void RecordRefusal();
    // The element whose "ID" is `id`: through the document's own ID registry, which holds only
    // attributes a read DTD declares as IDs, else through an index of every element's "ID"
    // attribute, built on the first miss (a document without its DTD has no registry).
    XmlNodePtr NodeById(const std::string& id);

    bool m_bNeedsStructure = false;
    XmlNodePtr m_pLayout;
    CTXAuxData* m_pAuxData = nullptr;
    CPtfData* m_pPtfData = nullptr;
    std::string m_strLineText;
    std::string m_strVideoSyncFile;
    std::string m_strGuid;
    int m_nFirstPageNumber = 0;
    int m_nPageLength = 0;
    std::string m_strInputFile;
    std::string m_strOutputFile;
    bool m_bKeepLog = false;
    std::string m_strLogFile;
    XFile m_LogFile;
    bool m_bLogOpen = false;
    bool m_bCancelled = false;
    IImportReaderUi* m_pOwner = nullptr;
    unsigned char m_byOwnerFlag = 0;
    CReaderProgress m_Progress;
    std::vector<std::unique_ptr<CNumberedLine>> m_Lines;
    CTXWriteFile m_Writer;
    bool m_bWriterOpen = false;
    int m_nPagesWritten = 0;
    std::string m_strRefusal;
    bool m_bTooManyPages = false;
    std::size_t m_nPageCeiling = kMaxPages;
    bool m_bIdsIndexed = false;
    std::unordered_map<std::string, XmlNodePtr> m_Ids;
};
