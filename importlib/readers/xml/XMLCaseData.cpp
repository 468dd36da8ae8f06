// The case data of a binder document: issues, annotations, summaries, document-level issues and
// notes, designation types and designations, custom properties and key facts, moved into the
// import record's data.
#include <memory>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "foundation/xml/XmlNode.h"
#include "importlib/api/PtfData.h"
#include "importlib/readers/xml/XMLToScxConverter.h"
#include "importlib/readers/xml/XmlReadHelpers.h"
#include "platform/text/CharClass.h"
#include "transcript/auxdata/TxOleDate.h"

using namespace xmlimport;

namespace {

// Shortens the attribute reads below; the values come back as text, for the caller to convert.
std::string attr(const XmlNodePtr& node, const char* name) {
    return XMLDoc::GetAttributeValue(node, name);
}

int number(const XmlNodePtr& node, const char* name) {
    return Decimal(attr(node, name));
}

// The automation date of the values, with its status: 0 when they form a date, else 1.
int oleDate(int year, int month, int day, int hour, int minute, double& date) {
    // Seconds are fixed at 0. On failure the date is set to 0 as well, so callers can store it
    // along with the status without testing first.
    if (CTxOleDate::FromFields(year, month, day, hour, minute, 0, date)) return 0;
    date = 0;
    return 1;
}

}  // namespace

// Like the other case data steps, this is run by Convert, where a false result refuses the whole
// import and skips the steps after it. Without an import record the elements are still walked, but
// nothing is stored.
bool CXMLToScxConverter::ReadIssues() {
    const XmlNodeListPtr issues = XMLDoc::SelectNodes(GetRootChildNode("Issues"), "Issue");
    if (!issues) return false;
    for (std::size_t i = 0; i < issues.length(); ++i) {
        const XmlNodePtr element = issues.item(i);
        SPtfIssue issue;
        // ReadAnnotations puts its issue references through the same PrefixedId, which is what
        // makes the two numbers comparable. Change both together.
        issue.m_nNumber = static_cast<std::uint32_t>(PrefixedId(attr(element, "ID")));
        issue.m_sColor = attr(element, "Color");
        issue.m_sName = ElementText(element);
        // Assigned only when there is a text, so an issue without a number keeps the field's
        // initial state.
        if (const std::string numbering = attr(element, "Number"); !numbering.empty())
            issue.m_sNumbering = numbering;
        if (m_pPtfData) m_pPtfData->AddIssue(issue);
    }
    return true;
}

bool CXMLToScxConverter::ReadAnnotations() {
    const XmlNodeListPtr annotations = XMLDoc::SelectNodes(GetRootChildNode("Annotations"), "Annotation");
    if (!annotations) return false;
    for (std::size_t i = 0; i < annotations.length(); ++i) {
        const XmlNodePtr element = annotations.item(i);
        // Held by a unique_ptr until it is handed over at the end of the loop, so it is freed if
        // there is no record to take it.
        auto annotation = std::make_unique<_annotationElement>();
        // The case of the letters does not matter; a value other than "Yes" counts as no.
        annotation->m_bFollowUp = plat::text::equalNoCase(attr(element, "FollowUpFlag"), "Yes") ? 1 : 0;
        if (const XmlNodePtr mark = Child(element, "QuickMark")) {
            annotation->m_bQuickMark = 1;
            // A quick mark names a single line, which serves as both start and end.
            annotation->m_nStartAbsLine = annotation->m_nEndAbsLine = number(mark, "Line");
        }
        const XmlNodePtr when = Child(element, "DateTime");
        // Only the day is read, so the time is midnight. If the three numbers form no date, the
        // annotation is kept with date 0 and status 1.
        annotation->m_nDateStatus = oleDate(number(when, "Year"), number(when, "Month"), number(when, "Day"),
                                            0, 0, annotation->m_dtDateTime);
        ParsePointRange(Child(element, "TranscriptRange"), annotation->m_nStartPageIndex,
                        annotation->m_nStartLine, annotation->m_nStartChar, annotation->m_nEndPageIndex,
                        annotation->m_nEndLine, annotation->m_nEndChar);
        if (const XmlNodePtr list = Child(element, "IssueList")) {
            const XmlNodeListPtr ids = XMLDoc::SelectNodes(list, "IssueID");
            // References are kept in document order, repeats included, and are not checked against
            // the issues read before.
            for (std::size_t k = 0; k < ids.length(); ++k)
                annotation->m_Issues.push_back(PrefixedId(attr(ids.item(k), "IDREF")));
        }
        if (std::string note = CleanNote(ElementText(Child(element, "Comment"))); !note.empty())
            annotation->m_sNote = std::move(note);
        if (std::string locator = ElementText(Child(Child(element, "Attachment"), "Locator"));
            !locator.empty())
            annotation->m_sAttachment = std::move(locator);
        if (const XmlNodePtr video = Child(element, "Video")) {
            annotation->m_bHasVideo = 1;
            annotation->m_nBeginSource = number(video, "BeginSourceIndex");
            annotation->m_nBeginPosition = number(video, "BeginMediaPosition");
            annotation->m_nEndSource = number(video, "EndSourceIndex");
            annotation->m_nEndPosition = number(video, "EndMediaPosition");
        }
        // After release() this code no longer frees the annotation; the record receives the raw
        // pointer.
        if (m_pPtfData) m_pPtfData->AddAnnotation(annotation.release());
    }
    return true;
}

// A document without this section passes, because the section is tested before its entries are
// selected.
bool CXMLToScxConverter::ReadSummaries() {
    const XmlNodePtr summaries = GetRootChildNode("Summaries");
    if (!summaries) return true;
    const XmlNodeListPtr list = XMLDoc::SelectNodes(summaries, "Summary");
    if (!list) return false;
    for (std::size_t i = 0; i < list.length(); ++i) {
        const XmlNodePtr element = list.item(i);
        auto summary = std::make_unique<SPtfSummary>();
        if (std::string subject = Trimmed(ElementText(Child(element, "Subject"))); !subject.empty())
            summary->m_sSubject = std::move(subject);
        // Trimmed after cleaning, so a text of which only blanks remain counts as empty and is not
        // stored.
        if (std::string text = Trimmed(CleanNote(ElementText(Child(element, "SummaryText")))); !text.empty())
            summary->m_sText = std::move(text);
        // A boundary on an unnumbered line takes the nearest numbered one, backwards for the start
        // and forwards for the end. The result is ignored, so a summary without a usable range is
        // still added.
        ParseLocationRange(Child(element, "SummaryRange"), summary->m_nStartPage, summary->m_nStartLine,
                           summary->m_nEndPage, summary->m_nEndLine);
        if (m_pPtfData) m_pPtfData->AddSummary(summary.release());
    }
    return true;
}

// Both sections are optional. Issues are stored before notes are looked at, so a failure in the
// notes leaves the issues in the record.
bool CXMLToScxConverter::ReadDocLevelItems() {
    if (const XmlNodePtr issues = GetRootChildNode("DocLevelIssues")) {
        const XmlNodeListPtr list = XMLDoc::SelectNodes(issues, "Issue");
        if (!list) return false;
        for (std::size_t i = 0; i < list.length(); ++i)
            if (m_pPtfData) m_pPtfData->m_DocLevelIssues.push_back(ElementText(list.item(i)));
    }
    if (const XmlNodePtr notes = GetRootChildNode("DocLevelNotes")) {
        const XmlNodeListPtr list = XMLDoc::SelectNodes(notes, "Note");
        if (!list) return false;
        for (std::size_t i = 0; i < list.length(); ++i) {
            const XmlNodePtr note = list.item(i);
            // Year, month, day, hour, minute; numbers the text does not hold count 0.
            const auto stamp = [&](const char* name, double& date) {
                // Zeroed first because a short text fills only the leading places: "2014-3-5 9:07"
                // gives 2014, 3, 5, 9, 7, while "2014-3-5" leaves hour and minute 0, which is
                // midnight.
                int parts[5] = {0, 0, 0, 0, 0};
                ScanNumbers(attr(note, name), "%d-%d-%d %d:%02d", parts, 5);
                return oleDate(parts[0], parts[1], parts[2], parts[3], parts[4], date);
            };
            double created = 0, modified = 0;
            // Both stamps are taken in statements of their own, since each fills its date through
            // a reference. Inside the argument list below, the dates could be read before they
            // were set.
            const int modifiedStatus = stamp("ModifyDate", modified);
            const int createdStatus = stamp("CreateDate", created);
            if (m_pPtfData)
                m_pPtfData->m_DocLevelNotes.emplace_back(CleanNote(ElementText(note)), attr(note, "Author"),
                                                         created, createdStatus, modified, modifiedStatus);
        }
    }
    return true;
}

// The types section decides everything: without it the step succeeds at once and designations are
// not looked at. Types are stored first, so they are in the record before the designations that
// name them.
bool CXMLToScxConverter::ReadDesignations() {
    const XmlNodePtr types = GetRootChildNode("DesignationTypes");
    if (!types) return true;
    const XmlNodeListPtr typeList = XMLDoc::SelectNodes(types, "Type");
    if (!typeList) return false;
    for (std::size_t i = 0; i < typeList.length(); ++i) {
        const XmlNodePtr element = typeList.item(i);
        SPtfDesignationType type;
        type.m_nId = number(element, "ID");
        type.m_nPattern = number(element, "Pattern");
        type.m_nColor = number(element, "Color");
        // A type without an order keeps the first place.
        if (XMLDoc::HasAttribute(element, "Order")) type.m_nOrder = number(element, "Order");
        type.m_sName = ElementText(element);
        if (m_pPtfData) m_pPtfData->AddDesignationType(type);
    }
    const XmlNodeListPtr designations = XMLDoc::SelectNodes(GetRootChildNode("Designations"), "Designation");
    for (std::size_t i = 0; i < designations.length(); ++i) {
        const XmlNodePtr element = designations.item(i);
        SPtfDesignation designation;
        // The designation's own ID goes through PrefixedId, but its TypeID is read as a plain
        // number, just as the type's ID is above.
        designation.m_nId = PrefixedId(attr(element, "ID"));
        designation.m_nTypeId = number(element, "TypeID");
        const XmlNodePtr range = Child(element, "DesignationRange");
        const XmlNodePtr location = Child(range, "Location");
        // The location and the display location are separate pairs and neither is derived from the
        // other; the video bounds below each pair a source with a position.
        designation.m_nLocationStart = number(location, "Start");
        designation.m_nLocationEnd = number(location, "End");
        const XmlNodePtr display = Child(range, "DisplayLocation");
        designation.m_nDisplayStart = number(display, "Start");
        designation.m_nDisplayEnd = number(display, "End");
        const XmlNodePtr begin = Child(range, "VideoBegin");
        designation.m_nVideoBeginSource = number(begin, "Source");
        designation.m_nVideoBeginPosition = number(begin, "Position");
        const XmlNodePtr end = Child(range, "VideoEnd");
        designation.m_nVideoEndSource = number(end, "Source");
        designation.m_nVideoEndPosition = number(end, "Position");
        if (std::string notes = CleanNote(ElementText(Child(element, "Notes"))); !notes.empty())
            designation.m_sNotes = std::move(notes);
        if (m_pPtfData) m_pPtfData->AddDesignation(designation);
    }
    return true;
}

// Hands the work to the record's property definitions, which get this converter and the wrapped
// root element. Having no record, no definitions or no root counts as success; otherwise their
// result decides whether the import goes on.
bool CXMLToScxConverter::ReadCustomProperties() {
    if (!m_pPtfData || !m_pPtfData->m_pCustPropDefs) return true;
    const XmlNodePtr root = GetDocumentElement();
    if (!root) return true;
    CXmlNode rootNode(root);
    return m_pPtfData->m_pCustPropDefs->CheckCustomProperties(*this, rootNode);
}

// The last case data step before Convert turns to the body. It has no failing path, so key facts
// cannot refuse an import.
bool CXMLToScxConverter::ReadKeyFacts() {
    const XmlNodeListPtr facts = XMLDoc::SelectNodes(GetRootChildNode("KeyFacts"), "KeyFact");
    for (std::size_t i = 0; i < facts.length(); ++i) {
        SPtfKeyFact fact;
        fact.m_nId = number(facts.item(i), "ID");
        fact.m_sTitle = attr(facts.item(i), "Title");
        if (m_pPtfData) m_pPtfData->AddKeyFact(fact);
    }
    return true;
}
