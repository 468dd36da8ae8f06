#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "bundle/model/OleDateTime.h"
#include "wizardlib/api/WizardApi.h"

class CDataImportData;
class ICustPropDefCollection;

// One mapped cell of a load-file row: the target name of its column (a target name, "[NewDoc]"
// or a custom property's name), the cell's text and the custom property id (0 for the standard
// names).
struct WIZARD_API CLoadFileContentProperty {
    std::string m_strName;
    std::string m_strValue;
    std::uint32_t m_nCustomPropId = 0;
};

// Turns the mapped rows of a load file into import records: decides where a new document
// starts, fills the record's fields, converts dates, finds the files a row names and collects
// the row's errors and warnings. In key-facts mode every row becomes a record carrying one key
// fact. A run is Begin, one ProcessRow per data row in file order, and a last FinishRecord.
class WIZARD_API CLoadFileContentProcessor {
public:
    using Row = std::vector<CLoadFileContentProperty>;

    CLoadFileContentProcessor();
    virtual ~CLoadFileContentProcessor();
    CLoadFileContentProcessor(const CLoadFileContentProcessor&) = delete;
    CLoadFileContentProcessor& operator=(const CLoadFileContentProcessor&) = delete;

    // Handles one data row: a row that starts a document finishes the current record and
    // starts a new one, any other row adds its file to the current record. The qualifier and
    // subfield delimiter are display texts; a category of 0 leaves the record's as it is.
    virtual bool ProcessRow(int rowNumber, const Row& row, const std::list<std::uint32_t>& groupIds,
                            const std::string& textQual, const std::string& subfieldDelim, bool ocr,
                            std::uint32_t category);
    // Gives a new record the custom property definitions, when there are any.
    virtual void PrepareRecord(CDataImportData& record);
    virtual bool IsNewDocument(const Row& row);
    virtual bool InitRowProperties(const Row& row, const std::list<std::uint32_t>& groupIds,
                                   const std::string& textQual, const std::string& subfieldDelim, bool ocr,
                                   std::uint32_t category);
    // A row that continues the current document: only its file is taken.
    virtual bool AddRowProperties(const Row& row);

    // Starts a run over the load file at `loadFilePath`. The records and errors are emptied and
    // filled by the run; they must outlive it. A mode of 0 makes every row start a document.
    void Begin(const std::string& loadFilePath, const std::string& newDocColumn, std::int32_t newDocMode,
               std::vector<CDataImportData>& records, std::vector<std::string>& errors, bool keyFacts);
    // Ends the current record: one in error, or one without a file, is dropped.
    void FinishRecord();

    // The host's custom property definitions (may be null); they must outlive the processor.
    void SetCustPropDefs(ICustPropDefCollection* defs);

    // The value with "@", volume and page count of an image load file's path turned into a
    // folder and file name: "@VOL;dir;file.tif;3" gives "dir\file.tif".
    static void ExpandVolumePath(std::string& value);
    // Cuts a field holding several values, each enclosed in the qualifier and separated by the
    // separator. Both are the characters the delimiter notation stands for ("\xFE" for "[254]",
    // nothing for "{none}"), as they occur in the file, never the notation itself.
    static std::vector<std::string> SplitValues(const std::string& value, const std::string& qualChars,
                                                const std::string& separatorChars);
    // Reads a date of the user's locale; an empty text gives an invalid date and true. A date
    // without a time of day stands at 12:00.
    static bool ConvertDate(const std::string& text, OleDateTime& date, bool& hasTime);

    const std::string& GetBaseFolder() const { return m_strBaseFolder; }
    const std::string& GetMessage() const { return m_strMessage; }

private:
    struct RowMessage {
        int kind;  // 1 warning, 2 error
        std::string text;
    };

    bool InitRowPropertiesKeyfacts(CDataImportData& record, const Row& row,
                                   const std::list<std::uint32_t>& groupIds);
    bool ResolveFile(const std::string& verb, std::string fullName, std::string folder,
                     const std::string& fileName);
    void Fail(const std::string& message);
    // Decodes the row's qualifier and subfield delimiter notations, once per change of either.
    void UseMarkers(const std::string& textQual, const std::string& subfieldDelim);
    std::string RowError(const std::string& message) const;

    int m_nRow = 0;
    std::string m_strBaseFolder;
    bool m_bInError = false;
    // The current row's text qualifier when it is one character (else a double quote).
    char m_cQualifier = '"';
    // The qualifier and subfield delimiter as given (notation) and the characters they stand for.
    std::string m_strQualText, m_strQualChars;
    std::string m_strSubfieldText, m_strSubfieldChars;
    bool m_bMarkersSet = false;
    std::string m_strMessage;
    std::string m_strNewDocValue;
    std::string m_strNewDocColumn;
    std::int32_t m_nNewDocMode = 0;
    std::vector<CDataImportData>* m_pRecords = nullptr;
    std::vector<std::string>* m_pErrors = nullptr;
    bool m_bKeyFacts = false;
    std::shared_ptr<ICustPropDefCollection> m_custPropDefs;
};
