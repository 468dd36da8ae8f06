#pragma once
#include <string>
#include <vector>

#include "importlib/api/ImporaApi.h"

namespace impora {
class CTxItemReviewPage;
}

// The types that cross between the library and a host that imports designations or annotations
// from a comma-separated file. The host reads the file; the library shows what it read and hands
// it back with the user's import options.

// One issue (annotations) or designation type (designations).
struct IMPORA_API SDesignationItem {
    std::string m_strName;
    int m_nId = 0;
};

// One row of the file as the host read it. Made by the host with new; once OnAddRecord accepts
// it the library owns it and deletes it; a refused one stays the host's.
struct IMPORA_API SDesignationRecord {
    std::string m_strTranscript;
    int m_nStartPage = 0;
    int m_nStartLine = 0;
    int m_nStartPos = 0;
    int m_nEndPage = 0;
    int m_nEndLine = 0;
    int m_nEndPos = 0;
    std::string m_strNote;
    std::vector<SDesignationItem> m_Items;
    // The row's texts as they stand, for a row the host could not take as a record (a heading
    // row); empty otherwise.
    std::vector<std::string> m_RawFields;
    int m_nHostData = 0;
    std::string m_strHostData;
    // Shown while the record is added; empty shows "<start page>:<start line>".
    std::string m_strLabel;
};

// The user's import options. m_nMode: 0 gives the chosen items to records without any, 1 appends
// them to every record's own, 2 replaces every record's own by them (designations offer 0 and 2).
// m_Chosen: the chosen issues, or the one chosen designation type.
struct IMPORA_API SDesignationImportOptions {
    int m_nMode = 0;
    bool m_bDiscardNotes = false;
    std::vector<SDesignationItem> m_Chosen;
};

// What the library offers the host while the host reads the file: the host calls InitProgress
// with the total of its steps once the file is open, then OnAddRecord per row (stopping when it
// answers false), and may ask IsCancelled between rows.
class IMPORA_API IDesignationRecordHandler {
public:
    IDesignationRecordHandler() = default;
    IDesignationRecordHandler(const IDesignationRecordHandler&) = default;
    IDesignationRecordHandler& operator=(const IDesignationRecordHandler&) { return *this; }

    virtual bool OnAddRecord(SDesignationRecord* record, int step) = 0;
    virtual void InitProgress(int total) = 0;
    virtual bool IsCancelled() = 0;

protected:
    ~IDesignationRecordHandler() = default;
};

// What the host implements.
class IMPORA_API IImportDesignations {
public:
    IImportDesignations() = default;
    IImportDesignations(const IImportDesignations&) = default;
    IImportDesignations& operator=(const IImportDesignations&) { return *this; }

    // Reads the file, handing each row to the handler. Returning without having called
    // InitProgress means the file could not be read. The page may serve as a parent window.
    virtual bool ParseFile(const char* path, IDesignationRecordHandler* handler, int firstRowHasNames,
                           impora::CTxItemReviewPage* page) = 0;
    // Once, on Finish: every record in arrival order (a heading row's too) and the options.
    virtual bool ImportRecords(std::vector<SDesignationRecord*>& records,
                               SDesignationImportOptions* options) = 0;
    // Lets the user change the items being chosen, in place.
    virtual bool ChooseItems(std::vector<SDesignationItem>& items) = 0;
    virtual int GetTypeCount() = 0;
    // The designation type at the index: its id, name, colour (0x00BBGGRR) and hatch style.
    virtual bool GetType(int index, int* id, std::string* name, int* colour, int* hatch) = 0;
    // The review page is left (Back, Cancel, and Finish just before ImportRecords).
    virtual void OnLeaveReview() = 0;

protected:
    ~IImportDesignations() = default;
};
