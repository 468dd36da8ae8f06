#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bundle/model/OleDateTime.h"

// One member of a portable exhibit package.
class CPexAuxDataFile {
public:
    virtual ~CPexAuxDataFile() = default;

    std::string m_strID;    // a GUID text made by CPexAuxData::NewGUID
    std::string m_strName;  // the member's entry name in the package
};

// One page entry: a package member that holds one or more document pages.
class CPexAuxDataPage {
public:
    virtual ~CPexAuxDataPage() = default;

    std::int32_t m_nNumber = -1;  // 1-based position of the entry
    std::string m_strType;        // "PDF", "TIF", "JBIG2", "JPEG", "PNG", "IMAGE" or "TEXT"
    std::string m_strOriginal;    // the file the member was made from
    CPexAuxDataFile m_File;
    std::int32_t m_nPages = 1;      // document pages in the member
    std::int32_t m_nNativeDPI = 0;  // 0 when not given
};

// A transcript position packed into 32 bits: page in the low 16 bits, line in bits 16-23,
// character position in bits 24-31 (not the transcript point's own layout).
class CPexAuxDataTxLinkPoint {
public:
    CPexAuxDataTxLinkPoint() = default;
    explicit CPexAuxDataTxLinkPoint(std::uint32_t packed) : m_dwPoint(packed) {}
    CPexAuxDataTxLinkPoint(unsigned page, unsigned line, unsigned pos) { Set(page, line, pos); }

    unsigned GetPage() const { return m_dwPoint & 0xFFFFu; }
    unsigned GetLine() const { return (m_dwPoint >> 16) & 0xFFu; }
    unsigned GetPos() const { return (m_dwPoint >> 24) & 0xFFu; }
    void Set(unsigned page, unsigned line, unsigned pos) {
        m_dwPoint = (page & 0xFFFFu) | (line & 0xFFu) << 16 | (pos & 0xFFu) << 24;
    }
    std::uint32_t GetPacked() const { return m_dwPoint; }

    bool operator==(const CPexAuxDataTxLinkPoint&) const = default;

private:
    std::uint32_t m_dwPoint = 0x10000;  // page 0, line 1, position 0
};

// A link from a transcript range to the exhibit.
class CPexAuxDataTxLink {
public:
    virtual ~CPexAuxDataTxLink() = default;

    std::string m_strID;
    std::string m_strTitle;
    std::string m_strText;
    std::string m_strAction;
    CPexAuxDataTxLinkPoint m_Start;
    CPexAuxDataTxLinkPoint m_End;
};

// One document-level date.
class CPexItemDate {
public:
    virtual ~CPexItemDate() = default;

    std::int32_t m_nType = 0;
    OleDateTime m_Date;
    bool m_bTimeSet = false;
};

// One issue: a coded category that annotations and the document can carry.
class CPexItemIssue {
public:
    virtual ~CPexItemIssue() = default;

    std::int32_t m_nID = 0;  // written "Iss" and three digits
    std::string m_strColor;
    std::string m_strText;
    std::string m_strNumber;
};

// One document-level note.
class CPexItemNote {
public:
    virtual ~CPexItemNote() = default;

    std::string m_strText;
    std::string m_strAuthor;
    OleDateTime m_Created;
    OleDateTime m_Modified;
};

// A marked rectangle on one page. Its issue references point at issues of the record that
// owns the annotation; the annotation does not own them.
class CPexAuxDataAnnotation {
public:
    virtual ~CPexAuxDataAnnotation() = default;

    std::int32_t m_nPage = -1;
    std::int32_t m_nX1 = -1;
    std::int32_t m_nY1 = -1;
    std::int32_t m_nX2 = -1;
    std::int32_t m_nY2 = -1;
    bool m_bHasDate = false;
    OleDateTime m_Date;  // zero and valid
    std::vector<const CPexItemIssue*> m_Issues;
    bool m_bFollowUp = false;
    std::uint16_t m_wImportance = 0;
    std::uint16_t m_wWeight = 0;
    std::string m_strComment;
    std::string m_strLocator;
};

// The metadata document of a portable exhibit ("auxdata.xml") in memory.
class CPexAuxData {
public:
    // Data types (DataType).
    enum : std::int32_t { kDocument = 1, kPleading = 2, kResearch = 3, kOutline = 4 };

    CPexAuxData();
    CPexAuxData(const CPexAuxData& other);
    // An independent deep copy; annotation issue references name the copy's own issues.
    CPexAuxData& operator=(const CPexAuxData& other);
    virtual ~CPexAuxData();

    // The core metadata only: GUID, Name, data type, image flag, Description to Exhibit
    // number, Has date and Date, the dates-time-set flag and the aux data version.
    void CopyFrom(const CPexAuxData& source);

    // A new GUID as upper-case 8-4-4-4-12 hexadecimal without braces.
    static void NewGUID(std::string& out);

    // Null or an invalid date clears Has date and leaves the date invalid.
    void SetDate(const OleDateTime* date);
    void SetVZRequestDate(const OleDateTime* date);
    void SetVZValdicUpdateDate(const OleDateTime* date);

    void SetOcrFile(const CPexAuxDataFile* file);
    void ClearOcrFile() { m_bHasOcr = false; }
    void SetPageMLFile(const CPexAuxDataFile* file);
    void ClearPageMLFile() { m_bHasPageML = false; }
    // Null clears Has RTF and empties both texts.
    void SetRtfFile(const CPexAuxDataFile* file);

    // An empty text is ignored.
    void AddDocLevelIssue(const std::string& text);
    // An empty text is ignored; the note sorts after every note already present.
    void AddDocLevelNote(const std::string& text);

    std::vector<std::pair<std::uint32_t, std::string>> GetKeyFacts() const { return m_KeyFacts; }

    std::uint32_t GetPageEntryCount() const { return static_cast<std::uint32_t>(m_Pages.size()); }
    // The issue with that ID, or null.
    const CPexItemIssue* FindIssue(std::int32_t id) const;

    std::string m_strGUID;
    std::string m_strName;
    std::string m_strDescription;
    std::string m_strExhibitPrefix;
    std::string m_strBatesStart;
    std::string m_strBatesEnd;
    std::string m_strType;
    std::string m_strAuthor;
    std::string m_strRecipient;
    std::string m_strCC;
    std::string m_strBCC;
    std::string m_strCustodian;
    std::string m_strExhibitNumber;
    bool m_bHasDate = false;
    OleDateTime m_Date{0.0, OleDateTime::invalid};
    bool m_bDatesTimeSet = false;

    // The legal-research block, written and read only with its flag.
    bool m_bIsVantor = false;
    std::string m_strVZResearchEvent;
    std::string m_strVZDatabase;
    bool m_bHasVZRequestDate = false;
    OleDateTime m_VZRequestDate{0.0, OleDateTime::invalid};
    std::string m_strVZResultType;
    std::string m_strVZXMLVersion;
    std::string m_strVZMatterNumber;
    std::string m_strVZCopyWithReferenceTitle;
    std::string m_strVZCopyWithReferenceData;
    std::uint32_t m_dwVZValdicId = 0;
    std::string m_strVZValdicUpdateString;
    std::string m_strVZPersistentURL;
    std::string m_strVZValdicURL;
    bool m_bHasVZValdicUpdateDate = false;
    OleDateTime m_VZValdicUpdateDate{0.0, OleDateTime::invalid};

    std::uint32_t m_dwAuxDataVersion = 0;
    // The sum of the entries' Pages values, as the reader builds the page list.
    std::uint32_t m_dwTotalPages = 0;
    std::vector<std::unique_ptr<CPexAuxDataPage>> m_Pages;
    bool m_bHasRtf = false;
    CPexAuxDataFile m_RtfFile;
    bool m_bHasOcr = false;
    CPexAuxDataFile m_OcrFile;
    bool m_bHasPageML = false;
    CPexAuxDataFile m_PageMLFile;
    std::vector<std::unique_ptr<CPexAuxDataFile>> m_Attachments;
    std::vector<std::unique_ptr<CPexAuxDataTxLink>> m_Links;
    std::vector<std::unique_ptr<CPexAuxDataAnnotation>> m_Annotations;
    std::int32_t m_nDataType = kDocument;
    bool m_bIsImage = true;
    std::map<std::uint32_t, CPexItemNote> m_Notes;
    std::map<std::uint32_t, CPexItemIssue> m_Issues;
    std::vector<std::string> m_DocLevelIssues;
    std::vector<CPexItemDate> m_DocLevelDates;
    std::vector<std::pair<std::uint32_t, std::string>> m_KeyFacts;
};

// One file handed to the package writer, chained into a singly linked list that the
// caller owns (each record deletes the rest of its chain when deleted).
class CAddFilePEX {
public:
    CAddFilePEX() = default;
    virtual ~CAddFilePEX() = default;

    std::string m_strID;        // a GUID is made when empty
    std::string m_strFileName;  // the source file's name with extension
    std::string m_strSource;    // the source path; its extension names the member's type
    std::string m_strMember;    // the entry name in the package, set by the writer
    int m_nPages = 1;           // copied into the page entry
    std::unique_ptr<CAddFilePEX> m_pNext;
};
