/*
 * Turns the DOM of an exhibit's auxdata.xml into a CPexAuxData record. ReadAuxDataFromDOM finds
 * the Document element, then runs one reader per selected part bit and stops at the first that
 * fails; key facts come last. The order matters for issues: the metadata reader stores them in the
 * record, and the annotation reader later looks them up there. Lists are appended to or refused
 * when already filled, so the readers expect a fresh record. The file-local helpers do the shared
 * work of finding children, trimming text and converting numbers and dates.
 */
#include "images/exhibits/PEXAuxDataParserXML.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "images/exhibits/PexAuxData.h"
#include "platform/text/CharClass.h"

namespace {

// atol: leading blanks, a sign and digits; 0 when there are none.
long toLong(const std::string& text) {
    // Parsing stops at the first character that is not a digit, so "12abc" gives 12; a value out
    // of range is clamped to LONG_MIN or LONG_MAX.
    return std::strtol(text.c_str(), nullptr, 10);
}

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    // All-blank text must leave here: substr with npos as its start would throw std::out_of_range.
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(blanks);
    // For "  a b\r\n" first is 2 and last is 4, so three characters, "a b", are kept; inner blanks
    // stay.
    return text.substr(first, last - first + 1);
}

XmlNodePtr child(const XmlNodePtr& node, const char* name) {
    return XMLDoc::FindChildNode(node, name);
}

std::string textOf(const XmlNodePtr& node) {
    return trimmed(XMLDoc::GetNodeText(node));
}

// Returned as XMLDoc gives it, without the trimming that textOf applies to element text.
std::string attribute(const XmlNodePtr& node, const char* name) {
    return XMLDoc::GetAttributeValue(node, name);
}

// A list's items: its element children in document order.
std::vector<XmlNodePtr> items(const XmlNodePtr& list) {
    std::vector<XmlNodePtr> out;
    for (XmlNodePtr node = list.firstChild(); node; node = node.nextSibling()) {
        // Comments and text between the items are passed over, so positions in the result count
        // elements alone.
        if (node.type() == plat::xml::NodeType::Element) out.push_back(node);
    }
    return out;
}

// Valid only when the fields convert and convert back to the same six values.
OleDateTime dateFromFields(int year, int month, int day, int hour, int minute, int second) {
    const OleDateTime date = OleDateTime::FromFields(year, month, day, hour, minute, second);
    // The comparison catches a conversion that rolls over: if 30 February came back as a day in
    // March, month and day would differ and the result would be marked invalid.
    if (!date.IsValid() || date.GetYear() != year || date.GetMonth() != month || date.GetDay() != day ||
        date.GetHour() != hour || date.GetMinute() != minute || date.GetSecond() != second)
        return OleDateTime(0.0, OleDateTime::invalid);
    return date;
}

// Fields that sscanf does not reach stay 0, so "2021-05-04" means midnight of that day. Without
// `seconds` the scan ends at the minutes, and "2021-05-04 9:07:33" gives 9:07:00. The result is
// invalid when the fields do not survive the round trip in dateFromFields.
OleDateTime parseDate(const std::string& text, bool seconds) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (seconds)
        std::sscanf(text.c_str(), "%d-%d-%d %d:%02d:%02d", &year, &month, &day, &hour, &minute, &second);
    else
        std::sscanf(text.c_str(), "%d-%d-%d %d:%02d", &year, &month, &day, &hour, &minute);
    return dateFromFields(year, month, day, hour, minute, second);
}

// The six date attributes of one element as plain numbers. A zero year, month or day means that no
// date was given, while zero hours, minutes and seconds simply mean midnight; callers test HasDay
// before they use ToDate.
struct DateAttributes {
    long year, month, day, hour, minute, second;
    bool HasDay() const { return year != 0 && month != 0 && day != 0; }
    OleDateTime ToDate() const {
        return dateFromFields(int(year), int(month), int(day), int(hour), int(minute), int(second));
    }
};

// The values are listed in the member order of DateAttributes; changing the order on one side
// alone would swap fields without a compile error.
DateAttributes dateAttributes(const XmlNodePtr& node) {
    return {toLong(attribute(node, "Year")),   toLong(attribute(node, "Month")),
            toLong(attribute(node, "Day")),    toLong(attribute(node, "Hour")),
            toLong(attribute(node, "Minute")), toLong(attribute(node, "Second"))};
}

// DateTime and its kin: set only when year, month and day are all non-zero.
template <class Setter>
void readDateElement(const XmlNodePtr& node, Setter set) {
    // A null node is accepted so that callers can pass the result of child() directly.
    if (!node) return;
    const DateAttributes fields = dateAttributes(node);
    if (!fields.HasDay()) return;
    // Non-zero fields that form no real date, such as month 13, still reach the setter, as an
    // invalid date. The setter gets the address of a local, which is good for the duration of the
    // call.
    const OleDateTime date = fields.ToDate();
    set(&date);
}

// A missing element leaves the field as it was, whereas an element that is present but empty
// overwrites it with an empty string.
void readText(const XmlNodePtr& document, const char* name, std::string& field) {
    if (const XmlNodePtr node = child(document, name)) field = textOf(node);
}

// The number after the first `skip` characters of an identifier ("Iss001", "p3").
long numberAfter(const std::string& text, std::size_t skip) {
    // "Iss001" with skip 3 leaves "001" and gives 1; "p3" with skip 1 gives 3. The skipped
    // characters are not compared with anything, and text no longer than the prefix gives 0.
    return text.size() > skip ? toLong(text.substr(skip)) : 0;
}

// Reads the File child of the named element: its ID attribute and its text as the name. `found` is
// false when either element is missing, and `out` is then left untouched.
void readMemberFile(const XmlNodePtr& document, const char* name, CPexAuxDataFile& out, bool& found) {
    found = false;
    const XmlNodePtr element = child(document, name);
    const XmlNodePtr file = element ? child(element, "File") : XmlNodePtr();
    if (!file) return;
    out.m_strID = attribute(file, "ID");
    out.m_strName = textOf(file);
    found = true;
}

}  // namespace

bool CPEXAuxDataParserXML::ReadAuxDataFromDOM(XMLDoc& document, unsigned long flags, CPexAuxData* record) {
    if (!record) return false;
    const XmlNodePtr root = document.GetDocumentElement();
    if (!root) return false;
    const XmlNodePtr doc = child(root, "Document");
    if (!doc) return false;
    record->m_strGUID = attribute(doc, "GUID");

    CPexAuxData& r = *record;
    // Each bit is tested on its own and && skips the reader of an unselected part; flags 0x05, for
    // example, run the metadata and the pages. Metadata has to come before annotations, because
    // the issues that annotations refer to are stored by it.
    if ((flags & PEX_AUX_META) && !ReadAuxDataMeta(doc, r)) return false;
    if ((flags & PEX_AUX_OCR) && !ReadAuxDataOcr(doc, r)) return false;
    if ((flags & PEX_AUX_RTF) && !ReadAuxDataRtf(doc, r)) return false;
    if ((flags & PEX_AUX_PAGES) && !ReadAuxDataPages(doc, r)) return false;
    if ((flags & PEX_AUX_ATTACHMENTS) && !ReadAuxDataAttachments(doc, r)) return false;
    if ((flags & PEX_AUX_LINKS) && !ReadAuxDataLinks(doc, r)) return false;
    if ((flags & PEX_AUX_ANNOTATIONS) && !ReadAuxDataAnnotations(doc, r)) return false;
    // Reached when no selected part has failed. The result is ignored because a document without
    // KeyFacts is acceptable.
    ReadAuxDataKeyFacts(doc, r);
    return true;
}

// Reads the document-level fields and lists. Missing elements are not an error here: the method
// returns true on every path, and most fields then keep the value the record already had.
bool CPEXAuxDataParserXML::ReadAuxDataMeta(const XmlNodePtr& doc, CPexAuxData& r) {
    readText(doc, "Name", r.m_strName);
    readText(doc, "Description", r.m_strDescription);
    readText(doc, "Type", r.m_strType);
    readText(doc, "Author", r.m_strAuthor);
    readText(doc, "Recipient", r.m_strRecipient);
    readText(doc, "CC", r.m_strCC);
    readText(doc, "BCC", r.m_strBCC);
    readText(doc, "Custodian", r.m_strCustodian);
    if (const XmlNodePtr exhibit = child(doc, "Exhibit")) {
        r.m_strExhibitPrefix = attribute(exhibit, "Prefix");
        r.m_strExhibitNumber = attribute(exhibit, "Number");
    }
    if (const XmlNodePtr bates = child(doc, "Bates")) {
        r.m_strBatesStart = attribute(bates, "Start");
        r.m_strBatesEnd = attribute(bates, "End");
    }
    if (const XmlNodePtr dates = child(doc, "DocLevelDates")) {
        for (const XmlNodePtr& item : items(dates)) {
            CPexItemDate date;
            // An entry whose date fails the round trip is still appended, with an invalid date, so
            // the list keeps one entry per item.
            date.m_Date = parseDate(attribute(item, "Date"), true);
            date.m_bTimeSet = toLong(attribute(item, "TimeSet")) != 0;
            date.m_nType = static_cast<std::int32_t>(toLong(attribute(item, "Type")));
            r.m_DocLevelDates.push_back(date);
        }
    }
    if (const XmlNodePtr issues = child(doc, "Issues")) {
        // The key is the item's position, counted from 0. The number used for references is m_nID,
        // cut from the identifier: "Iss012" gives 12, the same way ReadAuxDataIssueList cuts an
        // annotation's IDREF.
        std::uint32_t key = 0;
        for (const XmlNodePtr& item : items(issues)) {
            CPexItemIssue issue;
            issue.m_nID = static_cast<std::int32_t>(numberAfter(attribute(item, "ID"), 3));
            issue.m_strColor = attribute(item, "Color");
            issue.m_strNumber = attribute(item, "Number");
            issue.m_strText = textOf(item);
            r.m_Issues.emplace(key++, std::move(issue));
        }
    }
    // The single Category element is a fallback. A DocLevelIssues element suppresses it even when
    // it has no items.
    if (const XmlNodePtr issues = child(doc, "DocLevelIssues")) {
        for (const XmlNodePtr& item : items(issues)) r.m_DocLevelIssues.push_back(textOf(item));
    } else if (const XmlNodePtr category = child(doc, "Category")) {
        r.AddDocLevelIssue(textOf(category));
    }
    // Same pattern as the issues: Comments is read when there is no DocLevelNotes element at all,
    // not when that list is empty.
    if (const XmlNodePtr notes = child(doc, "DocLevelNotes")) {
        std::uint32_t key = 0;
        for (const XmlNodePtr& item : items(notes)) {
            CPexItemNote note;
            note.m_strText = textOf(item);
            note.m_strAuthor = attribute(item, "Author");
            // Note dates are read to the minute, unlike the document-level dates above, which
            // carry seconds.
            note.m_Modified = parseDate(attribute(item, "ModifyDate"), false);
            note.m_Created = parseDate(attribute(item, "CreateDate"), false);
            r.m_Notes.emplace(key++, std::move(note));
        }
    } else if (const XmlNodePtr comments = child(doc, "Comments")) {
        r.AddDocLevelNote(textOf(comments));
    }
    readDateElement(child(doc, "DateTime"), [&](const OleDateTime* date) { r.SetDate(date); });
    if (const XmlNodePtr node = child(doc, "IsDatesTimeSet")) r.m_bDatesTimeSet = toLong(textOf(node)) != 0;
    const XmlNodePtr format = child(doc, "DataFormat");
    // An image is the default: a missing DataFormat, or one with a text other than "Text" in any
    // letter case, sets the flag. CPEXFile::IsImage answers from it, and through that the factory
    // functions accept or refuse a file.
    r.m_bIsImage = !(format && plat::text::equalNoCase(textOf(format), "Text"));
    // Set first, so that a missing DataType or a name not matched below leaves the record a plain
    // document.
    r.m_nDataType = CPexAuxData::kDocument;
    if (const XmlNodePtr type = child(doc, "DataType")) {
        const std::string name = textOf(type);
        if (plat::text::equalNoCase(name, "Pleading"))
            r.m_nDataType = CPexAuxData::kPleading;
        else if (plat::text::equalNoCase(name, "Research"))
            r.m_nDataType = CPexAuxData::kResearch;
        else if (plat::text::equalNoCase(name, "Outline"))
            r.m_nDataType = CPexAuxData::kOutline;
    }
    const XmlNodePtr version = child(doc, "AuxDataVersion");
    // Assigned in both cases, so no earlier version number survives when the element is missing.
    r.m_dwAuxDataVersion = version ? static_cast<std::uint32_t>(toLong(textOf(version))) : 0;
    if (const XmlNodePtr node = child(doc, "IsVantor")) r.m_bIsVantor = toLong(textOf(node)) != 0;
    // The test is on the record's flag, which keeps its earlier value when the document has no
    // IsVantor element. The VZ fields are left alone when it is false.
    if (r.m_bIsVantor) {
        if (const XmlNodePtr node = child(doc, "VZValdicId"))
            r.m_dwVZValdicId = static_cast<std::uint32_t>(toLong(textOf(node)));
        readText(doc, "VZResearchEvent", r.m_strVZResearchEvent);
        readText(doc, "VZDatabase", r.m_strVZDatabase);
        readText(doc, "VZResultType", r.m_strVZResultType);
        readText(doc, "VZXMLVersion", r.m_strVZXMLVersion);
        readText(doc, "VZMatterNumber", r.m_strVZMatterNumber);
        readText(doc, "VZCopyWithReferenceTitle", r.m_strVZCopyWithReferenceTitle);
        readText(doc, "VZCopyWithReferenceData", r.m_strVZCopyWithReferenceData);
        readText(doc, "VZValdicUpdateString", r.m_strVZValdicUpdateString);
        readText(doc, "VZPersistentURL", r.m_strVZPersistentURL);
        readText(doc, "VZValdicURL", r.m_strVZValdicURL);
        readDateElement(child(doc, "VZRequestDate"),
                        [&](const OleDateTime* date) { r.SetVZRequestDate(date); });
        readDateElement(child(doc, "VZValdicUpdateDate"),
                        [&](const OleDateTime* date) { r.SetVZValdicUpdateDate(date); });
    }
    return true;
}

// A document without an OCR file is valid, so this returns true either way and leaves the record's
// OCR fields alone when nothing is found.
bool CPEXAuxDataParserXML::ReadAuxDataOcr(const XmlNodePtr& doc, CPexAuxData& r) {
    CPexAuxDataFile file;
    bool found = false;
    readMemberFile(doc, "Ocr", file, found);
    if (found) {
        r.SetOcrFile(&file);
        // A File element without an ID is still stored but does not count as having OCR.
        r.m_bHasOcr = !file.m_strID.empty();
    }
    return true;
}

// Works as ReadAuxDataOcr does, for the RTF element: absence is no failure, and m_bHasRtf needs a
// non-empty ID.
bool CPEXAuxDataParserXML::ReadAuxDataRtf(const XmlNodePtr& doc, CPexAuxData& r) {
    CPexAuxDataFile file;
    bool found = false;
    readMemberFile(doc, "RTF", file, found);
    if (found) {
        r.SetRtfFile(&file);
        r.m_bHasRtf = !file.m_strID.empty();
    }
    return true;
}

// Unlike attachments and links, the Pages element is required; an empty one is accepted. The order
// of the checks matters: an empty list succeeds even if the record already has pages, while a
// filled list is refused instead of being appended to them.
bool CPEXAuxDataParserXML::ReadAuxDataPages(const XmlNodePtr& doc, CPexAuxData& r) {
    const XmlNodePtr pages = child(doc, "Pages");
    if (!pages) return false;
    const std::vector<XmlNodePtr> list = items(pages);
    if (list.empty()) return true;
    if (!r.m_Pages.empty()) return false;
    r.m_Pages.reserve(list.size());
    for (const XmlNodePtr& item : list) {
        auto page = std::make_unique<CPexAuxDataPage>();
        page->m_nNumber = static_cast<std::int32_t>(toLong(attribute(item, "Number")));
        page->m_strType = attribute(item, "Type");
        // HasAttribute tells a missing count, taken as 1, from a written "0".
        page->m_nPages = XMLDoc::HasAttribute(item, "Pages")
                             ? static_cast<std::int32_t>(toLong(attribute(item, "Pages")))
                             : 1;
        // Adds to the record's running total. Three entries with Pages "3", no attribute and "2"
        // give 3 + 1 + 2 = 6 pages, though m_Pages holds three entries.
        r.m_dwTotalPages += static_cast<std::uint32_t>(page->m_nPages);
        if (const XmlNodePtr original = child(item, "Original")) page->m_strOriginal = textOf(original);
        if (const XmlNodePtr file = child(item, "File")) {
            page->m_File.m_strID = attribute(file, "ID");
            page->m_File.m_strName = textOf(file);
        }
        if (const XmlNodePtr dpi = child(item, "NativeDPI"))
            page->m_nNativeDPI = static_cast<std::int32_t>(toLong(textOf(dpi)));
        // The position in m_Pages is what CPEXFile::GetFile takes as dwFileNum, so document order
        // has to be kept.
        r.m_Pages.push_back(std::move(page));
    }
    return true;
}

bool CPEXAuxDataParserXML::ReadAuxDataAttachments(const XmlNodePtr& doc, CPexAuxData& r) {
    const XmlNodePtr attachments = child(doc, "Attachments");
    // A missing element is treated as an empty list, because an exhibit need not have attachments.
    const std::vector<XmlNodePtr> list = attachments ? items(attachments) : std::vector<XmlNodePtr>();
    if (list.empty()) return true;
    if (!r.m_Attachments.empty()) return false;
    for (const XmlNodePtr& item : list) {
        auto file = std::make_unique<CPexAuxDataFile>();
        file->m_strID = attribute(item, "ID");
        file->m_strName = textOf(item);
        r.m_Attachments.push_back(std::move(file));
    }
    return true;
}

bool CPEXAuxDataParserXML::ReadAuxDataLinks(const XmlNodePtr& doc, CPexAuxData& r) {
    const XmlNodePtr links = child(doc, "Links");
    const std::vector<XmlNodePtr> list = links ? items(links) : std::vector<XmlNodePtr>();
    if (list.empty()) return true;
    if (!r.m_Links.empty()) return false;
    // Copies a point's three numbers; when the element is missing, the link's point stays as it
    // was constructed.
    const auto point = [](const XmlNodePtr& node, CPexAuxDataTxLinkPoint& out) {
        if (!node) return;
        out.Set(static_cast<unsigned>(toLong(attribute(node, "Page"))),
                static_cast<unsigned>(toLong(attribute(node, "Line"))),
                static_cast<unsigned>(toLong(attribute(node, "Pos"))));
    };
    for (const XmlNodePtr& item : list) {
        auto link = std::make_unique<CPexAuxDataTxLink>();
        link->m_strID = attribute(item, "ID");
        link->m_strAction = attribute(item, "Action");
        point(child(item, "StartPoint"), link->m_Start);
        point(child(item, "EndPoint"), link->m_End);
        if (const XmlNodePtr title = child(item, "Title")) link->m_strTitle = textOf(title);
        if (const XmlNodePtr text = child(item, "Text")) link->m_strText = textOf(text);
        r.m_Links.push_back(std::move(link));
    }
    return true;
}

// The Annotations element is required as Pages is, and an empty one succeeds. Each annotation is
// filled completely, issue references included, before it moves into the record.
bool CPEXAuxDataParserXML::ReadAuxDataAnnotations(const XmlNodePtr& doc, CPexAuxData& r) {
    const XmlNodePtr annotations = child(doc, "Annotations");
    if (!annotations) return false;
    const std::vector<XmlNodePtr> list = items(annotations);
    if (list.empty()) return true;
    if (!r.m_Annotations.empty()) return false;
    for (const XmlNodePtr& item : list) {
        auto a = std::make_unique<CPexAuxDataAnnotation>();
        // The page is written with a one-character prefix, so "p3" gives 3; the coordinates below
        // are plain numbers.
        a->m_nPage = static_cast<std::int32_t>(numberAfter(attribute(item, "Page"), 1));
        a->m_nX1 = static_cast<std::int32_t>(toLong(attribute(item, "X1")));
        a->m_nY1 = static_cast<std::int32_t>(toLong(attribute(item, "Y1")));
        a->m_nX2 = static_cast<std::int32_t>(toLong(attribute(item, "X2")));
        a->m_nY2 = static_cast<std::int32_t>(toLong(attribute(item, "Y2")));
        if (const XmlNodePtr dateNode = child(item, "DateTime")) {
            const DateAttributes fields = dateAttributes(dateNode);
            if (fields.HasDay()) {
                // The flag records that year, month and day were all non-zero; m_Date can still be
                // invalid if they name no real day.
                a->m_bHasDate = true;
                a->m_Date = fields.ToDate();
            }
        }
        if (const XmlNodePtr flags = child(item, "Flags")) {
            // The word "Yes" in any letter case sets the flag; other texts, such as "1", clear it.
            a->m_bFollowUp = plat::text::equalNoCase(attribute(flags, "FollowUp"), "Yes");
            a->m_wImportance = static_cast<std::uint16_t>(toLong(attribute(flags, "Importance")));
            a->m_wWeight = static_cast<std::uint16_t>(toLong(attribute(flags, "Weight")));
        }
        // Taken through GetChildText instead of textOf, so no trimming is applied here.
        if (const XmlNodePtr comment = child(item, "Comment"))
            a->m_strComment = XMLDoc::GetChildText(comment);
        if (const XmlNodePtr attachment = child(item, "Attachment")) {
            if (const XmlNodePtr locator = child(attachment, "Locator")) a->m_strLocator = textOf(locator);
        }
        if (const XmlNodePtr issues = child(item, "IssueList")) ReadAuxDataIssueList(issues, r, *a);
        r.m_Annotations.push_back(std::move(a));
    }
    return true;
}

// Resolves each IDREF against the record's issues: "Iss002" asks FindIssue for 2. References that
// match nothing are dropped. The annotation keeps the pointers FindIssue returns, not copies, so
// those issues must outlive its use of them. An annotation that already has issues is left as it
// is.
void CPEXAuxDataParserXML::ReadAuxDataIssueList(const XmlNodePtr& list, const CPexAuxData& r,
                                                CPexAuxDataAnnotation& annotation) {
    if (!annotation.m_Issues.empty()) return;
    for (const XmlNodePtr& item : items(list)) {
        const long id = numberAfter(attribute(item, "IDREF"), 3);
        if (const CPexItemIssue* issue = r.FindIssue(static_cast<std::int32_t>(id)))
            annotation.m_Issues.push_back(issue);
    }
}

// Appends one ID and title pair per item, with no check for facts already in the record; the
// element is optional and the result is true either way.
bool CPEXAuxDataParserXML::ReadAuxDataKeyFacts(const XmlNodePtr& doc, CPexAuxData& r) {
    if (const XmlNodePtr facts = child(doc, "KeyFacts")) {
        for (const XmlNodePtr& item : items(facts))
            r.m_KeyFacts.emplace_back(static_cast<std::uint32_t>(toLong(attribute(item, "ID"))),
                                      attribute(item, "Title"));
    }
    return true;
}
