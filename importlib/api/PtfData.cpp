/*
 * Collects the annotations, issues, summaries and designations of a transcript and corrects
 * annotation positions as its lines are placed on pages. AddAnnotation puts an annotation in the
 * owning list and in two maps of borrowed pointers, keyed by its start and end line;
 * ShiftLineOffsets and SetLinePosition find it there, so it must be added before they are called
 * for its lines. The keys are taken on adding and don't follow later changes to those lines.
 */
#include "importlib/api/PtfData.h"

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"

docLeveItemNote::docLeveItemNote(const std::string& text, const std::string& author, double created,
                                 int createdStatus, double modified, int modifiedStatus)
    : m_sText(text),
      m_sAuthor(author),
      m_dtCreated(created),
      m_nCreatedStatus(createdStatus),
      m_dtModified(modified),
      m_nModifiedStatus(modifiedStatus) {}

docLeveItemNote::~docLeveItemNote() = default;

_annotationElement::_annotationElement() = default;
_annotationElement::_annotationElement(const _annotationElement& other) = default;
_annotationElement& _annotationElement::operator=(const _annotationElement& other) = default;
_annotationElement::~_annotationElement() = default;

CPtfData::CPtfData() = default;

// Clones the owned annotations and summaries, so no pointer is deleted twice. AddAnnotation also
// builds the copy's maps over its own clones; copied maps would point into the source.
CPtfData::CPtfData(const CPtfData& other)
    : m_ActiveIssues(other.m_ActiveIssues),
      m_DesignationTypes(other.m_DesignationTypes),
      m_Designations(other.m_Designations) {
    if (CVXLogger* logger = CVXLogger::GetLogger(); logger && logger->LoggingAtLevel(0))
        VXLogPPDebug(KVO_LOG_LOCATION("Copy CPtfData").c_str());
    m_Annotations.reserve(other.m_Annotations.size());
    for (const _annotationElement* a : other.m_Annotations) AddAnnotation(new _annotationElement(*a));
    m_Summaries.reserve(other.m_Summaries.size());
    for (const SPtfSummary* s : other.m_Summaries) m_Summaries.push_back(new SPtfSummary(*s));
}

CPtfData::~CPtfData() {
    ClearAnnotations();
    ClearSummaries();
}

void CPtfData::Reset() {
    ClearIssues();
    ClearAnnotations();
    ClearSummaries();
    ClearDesignationTypes();
    ClearDesignations();
    ClearKeyFacts();
}

void CPtfData::AddAnnotation(_annotationElement* annotation) {
    if (!annotation) return;
    m_Annotations.push_back(annotation);
    m_ByStartLine.emplace(annotation->m_nStartAbsLine, annotation);
    m_ByEndLine.emplace(annotation->m_nEndAbsLine, annotation);
}

_annotationElement* CPtfData::GetFirstAnnotation() {
    m_nCursor = 0;
    return GetNextAnnotation();
}

// First and next share one cursor, so two walks can't be interleaved. As it is an index,
// annotations added during a walk are reached too.
_annotationElement* CPtfData::GetNextAnnotation() {
    if (m_nCursor >= m_Annotations.size()) return nullptr;
    return m_Annotations[m_nCursor++];
}

// An annotation that starts and ends on the line is in both maps and has both ends moved: with a
// delta of 3, characters 5 to 9 become 8 to 12. A line without annotations changes nothing.
void CPtfData::ShiftLineOffsets(std::int32_t absLine, std::int32_t delta) {
    auto [sb, se] = m_ByStartLine.equal_range(absLine);
    for (auto it = sb; it != se; ++it) it->second->m_nStartChar += delta;
    auto [eb, ee] = m_ByEndLine.equal_range(absLine);
    for (auto it = eb; it != ee; ++it) it->second->m_nEndChar += delta;
}

void CPtfData::SetLinePosition(std::int32_t absLine, std::int32_t pageIndex, std::int32_t slot,
                               bool continuation) {
    const std::int32_t line = continuation ? slot : slot + 1;
    auto [sb, se] = m_ByStartLine.equal_range(absLine);
    for (auto it = sb; it != se; ++it) {
        it->second->m_nStartLine = line;
        it->second->m_nStartPageIndex = pageIndex;
    }
    auto [eb, ee] = m_ByEndLine.equal_range(absLine);
    for (auto it = eb; it != ee; ++it) {
        it->second->m_nEndLine = line;
        it->second->m_nEndPageIndex = pageIndex;
    }
}

void CPtfData::AddIssue(const SPtfIssue& issue) {
    m_ActiveIssues.push_back(issue);
}

// A null summary is ignored.
void CPtfData::AddSummary(SPtfSummary* summary) {
    if (summary) m_Summaries.push_back(summary);
}

void CPtfData::AddDesignationType(const SPtfDesignationType& type) {
    m_DesignationTypes.push_back(type);
}
void CPtfData::AddDesignation(const SPtfDesignation& designation) {
    m_Designations.push_back(designation);
}
void CPtfData::AddKeyFact(const SPtfKeyFact& fact) {
    m_KeyFacts.push_back(fact);
}

// Empties the maps along with the list, since their pointers would otherwise dangle, and restarts
// the walk.
void CPtfData::ClearAnnotations() {
    m_ByStartLine.clear();
    m_ByEndLine.clear();
    for (_annotationElement* a : m_Annotations) delete a;
    m_Annotations.clear();
    m_nCursor = 0;
}

void CPtfData::ClearIssues() {
    m_ActiveIssues.clear();
}

void CPtfData::ClearSummaries() {
    for (SPtfSummary* s : m_Summaries) delete s;
    m_Summaries.clear();
}

void CPtfData::ClearDesignationTypes() {
    m_DesignationTypes.clear();
}
void CPtfData::ClearDesignations() {
    m_Designations.clear();
}
void CPtfData::ClearKeyFacts() {
    m_KeyFacts.clear();
}
