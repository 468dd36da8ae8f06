#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "importlib/api/ImporaApi.h"

class ICustPropDefCollection;

// One document-level note of an imported transcript.
class IMPORA_API docLeveItemNote {
public:
    docLeveItemNote(const std::string& text, const std::string& author, double created, int createdStatus,
                    double modified, int modifiedStatus);
    docLeveItemNote(const docLeveItemNote&) = default;
    docLeveItemNote& operator=(const docLeveItemNote&) = default;
    virtual ~docLeveItemNote();

    std::string m_sText;
    std::string m_sAuthor;
    // OLE automation dates, each with its status: 0 valid, 1 invalid (no such date).
    double m_dtCreated = 0;
    std::int32_t m_nCreatedStatus = 1;
    double m_dtModified = 0;
    std::int32_t m_nModifiedStatus = 1;
};

// One annotation of an imported transcript: absolute lines of the source's text, and the page
// positions they get once the text has been converted into pages.
struct IMPORA_API _annotationElement {
    _annotationElement();
    _annotationElement(const _annotationElement& other);
    _annotationElement& operator=(const _annotationElement& other);
    ~_annotationElement();

    std::int32_t m_nStartAbsLine = 0;
    std::int32_t m_nEndAbsLine = 0;
    std::int32_t m_nStartLine = 0;
    std::int32_t m_nStartChar = 0;
    std::int32_t m_nEndLine = 0;
    std::int32_t m_nEndChar = 0;
    std::int32_t m_nStartPageIndex = 0;
    std::int32_t m_nEndPageIndex = 0;
    unsigned char m_bFollowUp = 0;
    // Owned texts, copied with the record.
    std::string m_sNote;
    std::string m_sAttachment;
    std::string m_sVideo;
    double m_dtDateTime = 0;
    // 0 valid, 1 invalid or absent.
    std::int32_t m_nDateStatus = 0;
    std::vector<std::int32_t> m_Issues;
    unsigned char m_bQuickMark = 0;
    unsigned char m_bHasVideo = 0;
    // -1 when there is no video.
    std::int32_t m_nBeginSource = -1;
    std::int32_t m_nBeginPosition = -1;
    std::int32_t m_nEndSource = -1;
    std::int32_t m_nEndPosition = -1;
};

struct IMPORA_API SPtfIssue {
    std::uint32_t m_nNumber = 0;
    std::string m_sName;
    std::string m_sColor;
    std::string m_sNumbering;
};

struct IMPORA_API SPtfSummary {
    std::int32_t m_nStartLine = 0;
    std::int32_t m_nEndLine = 0;
    std::int32_t m_nStartPage = 0;
    std::int32_t m_nEndPage = 0;
    std::string m_sText;
    std::string m_sSubject;
};

struct IMPORA_API SPtfDesignationType {
    std::int32_t m_nId = 0;
    std::int32_t m_nPattern = 0;
    std::int32_t m_nColor = 0;
    std::int32_t m_nOrder = 1;
    std::string m_sName;
};

struct IMPORA_API SPtfDesignation {
    std::int32_t m_nId = 0;
    std::int32_t m_nTypeId = 0;
    std::int32_t m_nReserved = 0;
    std::int32_t m_nLocationStart = 0;
    std::int32_t m_nLocationEnd = 0;
    std::int32_t m_nDisplayStart = 0;
    std::int32_t m_nDisplayEnd = 0;
    std::int32_t m_nVideoBeginSource = 0;
    std::int32_t m_nVideoEndSource = 0;
    std::int32_t m_nVideoBeginPosition = 0;
    std::int32_t m_nVideoEndPosition = 0;
    std::string m_sNotes;
};

struct IMPORA_API SPtfKeyFact {
    std::int32_t m_nId = 0;
    std::string m_sTitle;
};

// What an imported transcript brings besides its pages: annotations, issues, summaries,
// designations, document-level issues and notes, key facts and the target of custom-property
// definitions. Annotations and summaries are owned.
class IMPORA_API CPtfData {
public:
    CPtfData();
    // Copies issues, annotations, summaries, designation types and designations; the copy has
    // no document-level issues or notes, no key facts and no custom-property target.
    CPtfData(const CPtfData& other);
    CPtfData& operator=(const CPtfData&) = delete;
    ~CPtfData();

    // Empties everything but the document-level issues and notes.
    void Reset();

    // Takes ownership and enters the annotation under its start and end absolute line.
    void AddAnnotation(_annotationElement* annotation);
    // The annotations in the order added; null after the last.
    _annotationElement* GetFirstAnnotation();
    _annotationElement* GetNextAnnotation();

    // Adds `delta` to the start character of annotations starting on `absLine` and to the end
    // character of those ending on it.
    void ShiftLineOffsets(std::int32_t absLine, std::int32_t delta);
    // Places the annotations starting or ending on `absLine` on a page: the line is the slot
    // plus one unless the line continues the previous one.
    void SetLinePosition(std::int32_t absLine, std::int32_t pageIndex, std::int32_t slot, bool continuation);

    void AddIssue(const SPtfIssue& issue);
    // Takes the summary over.
    void AddSummary(SPtfSummary* summary);
    void AddDesignationType(const SPtfDesignationType& type);
    void AddDesignation(const SPtfDesignation& designation);
    void AddKeyFact(const SPtfKeyFact& fact);

    void ClearAnnotations();
    void ClearIssues();
    void ClearSummaries();
    void ClearDesignationTypes();
    void ClearDesignations();
    void ClearKeyFacts();

    std::vector<_annotationElement*> m_Annotations;
    std::vector<SPtfIssue> m_ActiveIssues;
    std::vector<SPtfSummary*> m_Summaries;
    std::vector<std::string> m_DocLevelIssues;
    std::vector<docLeveItemNote> m_DocLevelNotes;
    std::vector<SPtfDesignationType> m_DesignationTypes;
    std::vector<SPtfDesignation> m_Designations;
    std::multimap<std::int32_t, _annotationElement*> m_ByStartLine;
    std::multimap<std::int32_t, _annotationElement*> m_ByEndLine;
    std::size_t m_nCursor = 0;
    // Not owned; null unless the wizard sets it.
    ICustPropDefCollection* m_pCustPropDefs = nullptr;
    std::vector<SPtfKeyFact> m_KeyFacts;
};
