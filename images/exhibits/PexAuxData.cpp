/*
 * Implements copying, editing and issue lookup for the in-memory metadata record of an exhibit.
 * Assignment does the deep copy: it takes the core fields through CopyFrom, clones the owned
 * lists, and uses FindIssue to point the cloned annotations at this record's own issues. The
 * setters keep each "has" flag in step with the value it guards, so readers should test the flag
 * first.
 */
#include "images/exhibits/PexAuxData.h"

#include <cstdint>
#include <cstdio>

#include "devkit/VXLogger.h"
#include "platform/sys/Guid.h"

CPexAuxData::CPexAuxData() = default;

CPexAuxData::CPexAuxData(const CPexAuxData& other) {
    *this = other;
}

CPexAuxData::~CPexAuxData() = default;

CPexAuxData& CPexAuxData::operator=(const CPexAuxData& other) {
    // Without this return, clearing the lists below would destroy the very entries about to be
    // copied.
    if (this == &other) return *this;
    CopyFrom(other);

    m_bIsVantor = other.m_bIsVantor;
    m_strVZResearchEvent = other.m_strVZResearchEvent;
    m_strVZDatabase = other.m_strVZDatabase;
    m_bHasVZRequestDate = other.m_bHasVZRequestDate;
    m_VZRequestDate = other.m_VZRequestDate;
    m_strVZResultType = other.m_strVZResultType;
    m_strVZXMLVersion = other.m_strVZXMLVersion;
    m_strVZMatterNumber = other.m_strVZMatterNumber;
    m_strVZCopyWithReferenceTitle = other.m_strVZCopyWithReferenceTitle;
    m_strVZCopyWithReferenceData = other.m_strVZCopyWithReferenceData;
    m_dwVZValdicId = other.m_dwVZValdicId;
    m_strVZValdicUpdateString = other.m_strVZValdicUpdateString;
    m_strVZPersistentURL = other.m_strVZPersistentURL;
    m_strVZValdicURL = other.m_strVZValdicURL;
    m_bHasVZValdicUpdateDate = other.m_bHasVZValdicUpdateDate;
    m_VZValdicUpdateDate = other.m_VZValdicUpdateDate;

    m_dwTotalPages = other.m_dwTotalPages;
    m_bHasRtf = other.m_bHasRtf;
    m_RtfFile = other.m_RtfFile;
    m_bHasOcr = other.m_bHasOcr;
    m_OcrFile = other.m_OcrFile;
    m_bHasPageML = other.m_bHasPageML;
    m_PageMLFile = other.m_PageMLFile;

    // Issues first: the copied annotations refer to the copy's own issues.
    m_Notes = other.m_Notes;
    // Annotations still held from before may point at issues replaced here; they are not read
    // again and are cleared further down.
    m_Issues = other.m_Issues;
    m_DocLevelIssues = other.m_DocLevelIssues;
    m_DocLevelDates = other.m_DocLevelDates;
    m_KeyFacts = other.m_KeyFacts;

    // The entries are uniquely owned, so each is cloned. A null entry stays null, which keeps the
    // positions the same as in the source.
    m_Pages.clear();
    for (const auto& page : other.m_Pages)
        m_Pages.push_back(page ? std::make_unique<CPexAuxDataPage>(*page) : nullptr);
    m_Attachments.clear();
    for (const auto& file : other.m_Attachments)
        m_Attachments.push_back(file ? std::make_unique<CPexAuxDataFile>(*file) : nullptr);
    m_Links.clear();
    for (const auto& link : other.m_Links)
        m_Links.push_back(link ? std::make_unique<CPexAuxDataTxLink>(*link) : nullptr);
    m_Annotations.clear();
    for (const auto& annotation : other.m_Annotations) {
        if (!annotation) {
            m_Annotations.push_back(nullptr);
            continue;
        }
        auto copy = std::make_unique<CPexAuxDataAnnotation>(*annotation);
        // The clone starts with pointers into the other record's issues, which would dangle once
        // that record is gone.
        copy->m_Issues.clear();
        for (const CPexItemIssue* issue : annotation->m_Issues) {
            if (!issue) continue;
            // Matching goes by issue ID, not by map key. A reference whose ID is not among the
            // copied issues is dropped, and if two issues share an ID, both references end at the
            // one with the lower key.
            if (const CPexItemIssue* own = FindIssue(issue->m_nID)) copy->m_Issues.push_back(own);
        }
        m_Annotations.push_back(std::move(copy));
    }
    return *this;
}

// Pages, attachments, links, annotations, notes, issues and the research block stay as they are in
// this record, so a caller that wants a full copy must use assignment.
void CPexAuxData::CopyFrom(const CPexAuxData& source) {
    if (this == &source) return;
    m_strGUID = source.m_strGUID;
    m_strName = source.m_strName;
    m_nDataType = source.m_nDataType;
    m_bIsImage = source.m_bIsImage;
    m_strDescription = source.m_strDescription;
    m_strExhibitPrefix = source.m_strExhibitPrefix;
    m_strBatesStart = source.m_strBatesStart;
    m_strBatesEnd = source.m_strBatesEnd;
    m_strType = source.m_strType;
    m_strAuthor = source.m_strAuthor;
    m_strRecipient = source.m_strRecipient;
    m_strCC = source.m_strCC;
    m_strBCC = source.m_strBCC;
    m_strCustodian = source.m_strCustodian;
    m_strExhibitNumber = source.m_strExhibitNumber;
    m_bHasDate = source.m_bHasDate;
    m_Date = source.m_Date;
    m_bDatesTimeSet = source.m_bDatesTimeSet;
    m_dwAuxDataVersion = source.m_dwAuxDataVersion;
}

void CPexAuxData::NewGUID(std::string& out) {
    const plat::sys::Guid id = plat::sys::newGuid();
    // An all-zero GUID is taken as failure. It is only logged: the text is still produced, as
    // zeros, and the caller gets no other signal.
    if (id == plat::sys::Guid{}) {
        VXLogPPError("Failed to create guid.\tPexAuxData 291 static void CPexAuxData::NewGUID(std::string&)");
    }
    // The text is 36 characters, 32 digits and 4 hyphens, so 37 bytes with the terminator. Each
    // group is zero-padded: a data1 of 0x1A2B prints as 00001A2B.
    char text[40];
    std::snprintf(text, sizeof text, "%8.8X-%4.4X-%4.4X-%2.2X%2.2X-%2.2X%2.2X%2.2X%2.2X%2.2X%2.2X", id.data1,
                  unsigned(id.data2), unsigned(id.data3), unsigned(id.data4[0]), unsigned(id.data4[1]),
                  unsigned(id.data4[2]), unsigned(id.data4[3]), unsigned(id.data4[4]), unsigned(id.data4[5]),
                  unsigned(id.data4[6]), unsigned(id.data4[7]));
    out = text;
}

namespace {

// Shared by the three date setters. The flag becomes true only together with a valid date.
void setDate(const OleDateTime* date, bool& has, OleDateTime& target) {
    if (!date || !date->IsValid()) {
        has = false;
        // The old numeric value is kept and only its status turns invalid, so the number must not
        // be read without checking the flag or the status.
        target = OleDateTime(target.GetValue(), OleDateTime::invalid);
        return;
    }
    has = true;
    target = *date;
}

}  // namespace

void CPexAuxData::SetDate(const OleDateTime* date) {
    setDate(date, m_bHasDate, m_Date);
}

void CPexAuxData::SetVZRequestDate(const OleDateTime* date) {
    setDate(date, m_bHasVZRequestDate, m_VZRequestDate);
}

void CPexAuxData::SetVZValdicUpdateDate(const OleDateTime* date) {
    setDate(date, m_bHasVZValdicUpdateDate, m_VZValdicUpdateDate);
}

void CPexAuxData::SetOcrFile(const CPexAuxDataFile* file) {
    if (!file) {
        // Only the flag is cleared here; the previous ID and name remain in m_OcrFile.
        // SetPageMLFile behaves the same way, whereas SetRtfFile empties its texts as well.
        ClearOcrFile();
        return;
    }
    m_bHasOcr = true;
    m_OcrFile.m_strID = file->m_strID;
    m_OcrFile.m_strName = file->m_strName;
}

void CPexAuxData::SetPageMLFile(const CPexAuxDataFile* file) {
    if (!file) {
        ClearPageMLFile();
        return;
    }
    m_bHasPageML = true;
    m_PageMLFile.m_strID = file->m_strID;
    m_PageMLFile.m_strName = file->m_strName;
}

void CPexAuxData::SetRtfFile(const CPexAuxDataFile* file) {
    if (!file) {
        m_bHasRtf = false;
        m_RtfFile.m_strID.clear();
        m_RtfFile.m_strName.clear();
        return;
    }
    m_bHasRtf = true;
    m_RtfFile.m_strID = file->m_strID;
    m_RtfFile.m_strName = file->m_strName;
}

// These texts are kept apart from m_Issues, so FindIssue does not see them. Repeated texts are
// stored again.
void CPexAuxData::AddDocLevelIssue(const std::string& text) {
    if (text.empty()) return;
    m_DocLevelIssues.push_back(text);
}

void CPexAuxData::AddDocLevelNote(const std::string& text) {
    if (text.empty()) return;
    // One above the largest key present, so that every added note is kept and sorts last.
    if (!m_Notes.empty() && m_Notes.rbegin()->first == UINT32_MAX) {
        VXLogPPWarn("AddDocLevelNote: no key is left after the last note; the note is not added.");
        return;
    }
    // The map is ordered by key, so its last element holds the largest one: keys 0 and 7 give 8,
    // and gaps are not refilled. The check above keeps the addition from wrapping round to 0.
    const std::uint32_t key = m_Notes.empty() ? 0 : m_Notes.rbegin()->first + 1;
    CPexItemNote note;
    note.m_strText = text;
    note.m_Created = OleDateTime::Now();
    // Copied rather than read from the clock again, so a new note has identical created and
    // modified times.
    note.m_Modified = note.m_Created;
    m_Notes.emplace(key, std::move(note));
}

// Searches in key order, because the map key need not equal the issue ID, and returns the first
// match. The pointer refers to the map's own element: adding other issues leaves it valid, but
// removing that issue or destroying the record does not.
const CPexItemIssue* CPexAuxData::FindIssue(std::int32_t id) const {
    for (const auto& [key, issue] : m_Issues) {
        if (issue.m_nID == id) return &issue;
    }
    return nullptr;
}
