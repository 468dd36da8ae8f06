/*
 * Keeps the links between transcript ranges and exhibits in an XML file. CTranscriptLinkList
 * handles the whole file: it finds a Transcript element by GUID, and a removal edits that element,
 * saves and then fires an event. The CTranscriptLinks it hands out, and their CTranscriptLink
 * objects, work on the same document, so a change through them lands in the list's document too.
 * List and CTranscriptLinks each flag only their own changes; CTranscriptLink has no such flag, so
 * whoever sets a point through it has to see to the saving.
 */
#include "bundle/model/TranscriptLinks.h"

#include <cstdlib>

#include "bundle/manager/PubBundleEvent.h"
#include "bundle/xml/BundleXmlHelpers.h"

namespace {

constexpr const char* kEmptyLinkFile =
    "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n%s\r\n<TranscriptLinkData>\r\n</TranscriptLinkData>\r\n";
constexpr const char* kTranscriptLinks =
    "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n%s\r\n<TranscriptLinkData>\r\n<Transcript GUID=\"\">\r\n"
    "</Transcript>\r\n</TranscriptLinkData>\r\n";
constexpr const char* kDocumentType = "TranscriptLinkList";

enum : int { kLinkRemoved = 9, kLinkAdded = 11, kLinksRemoved = 39, kLinkChanged = 41 };

// Takes direct children only, in document order. The result is a separate vector, so a caller may
// remove the nodes from the tree while walking it, as RemoveLinks does.
std::vector<XmlNodePtr> elementChildren(const XmlNodePtr& node, const char* name) {
    std::vector<XmlNodePtr> children;
    for (XmlNodePtr child = node.firstChild(); child; child = child.nextSibling()) {
        if (child.type() == plat::xml::NodeType::Element && child.name() == name) children.push_back(child);
    }
    return children;
}

bool pointIs(const XmlNodePtr& link, const char* point, CTranscriptPoint expected) {
    const XmlNodePtr element = ChildElement(link, point);
    if (element.isNull()) return false;
    const auto number = [&](const char* name) {
        return TextToLong(XMLDoc::GetAttributeValue(element, name));
    };
    // Compared as the numbers the query of the stored file would compare.
    return number("Page") == static_cast<long>(expected.GetPage()) &&
           number("Line") == static_cast<long>(expected.GetLine()) &&
           number("Pos") == static_cast<long>(expected.GetPosition());
}

void writePoint(const XmlNodePtr& link, const char* point, long page, long line, long pos, std::int32_t raw) {
    const XmlNodePtr element = ChildElement(link, point);
    XMLDoc::PutAttributeValue(element, "Page", IntText(page));
    XMLDoc::PutAttributeValue(element, "Line", IntText(line));
    XMLDoc::PutAttributeValue(element, "Pos", IntText(pos));
    XMLDoc::PutAttributeValue(element, "RawPoint", IntText(raw));
}

std::int32_t packedPoint(long page, long line, long pos) {
    return static_cast<std::int32_t>(
        CTranscriptPoint(static_cast<unsigned>(page), static_cast<unsigned>(line), static_cast<unsigned>(pos))
            .GetValue());
}

}  // namespace

std::vector<XmlNodePtr> LinksToExhibit(const XmlNodePtr& transcript, const std::string& exhibitId) {
    std::vector<XmlNodePtr> links;
    for (const XmlNodePtr& link : elementChildren(transcript, "TranscriptLink")) {
        if (XMLDoc::GetAttributeValue(link, "ExhibitID") == exhibitId) links.push_back(link);
    }
    return links;
}

CMultiPubLinkEvent::CMultiPubLinkEvent(int code, const CContentId& transcript, const CContentId& exhibit,
                                       std::vector<CTranscriptRange> ranges)
    : CKvoEvent(kLinkEventCategory, code),
      m_transcriptId(transcript),
      m_exhibitId(exhibit),
      m_ranges(std::move(ranges)) {}

// Copies the derived event whole, ranges and m_bNoLinkLeft included. The events fired below are
// local variables, so a receiver that wants to keep one needs such a copy.
std::unique_ptr<CKvoEvent> CMultiPubLinkEvent::Clone() const {
    return std::make_unique<CMultiPubLinkEvent>(*this);
}

CTranscriptLink::CTranscriptLink(const XmlDocumentPtr& document, const XmlNodePtr& element)
    : m_element(element), m_bValid(!element.isNull()) {
    // Has to come before the next line, which dereferences m_pDoc to put the shared document in.
    CreateXmlParser();
    *m_pDoc = document;
}

std::string CTranscriptLink::GetExhibitID() const {
    return m_bValid ? GetAttributeValue(m_element, "ExhibitID") : std::string();
}

// An invalid link, a missing attribute and a real 0 all give 0; IsValid() tells only the first
// apart.
long CTranscriptLink::PointValue(const char* point, const char* name) const {
    return m_bValid ? TextToLong(GetAttributeValue(ChildElement(m_element, point), name)) : 0;
}

long CTranscriptLink::GetStartPage() const {
    return PointValue("StartPoint", "Page");
}
long CTranscriptLink::GetStartLine() const {
    return PointValue("StartPoint", "Line");
}
long CTranscriptLink::GetStartPos() const {
    return PointValue("StartPoint", "Pos");
}
long CTranscriptLink::GetEndPage() const {
    return PointValue("EndPoint", "Page");
}
long CTranscriptLink::GetEndLine() const {
    return PointValue("EndPoint", "Line");
}
long CTranscriptLink::GetEndPos() const {
    return PointValue("EndPoint", "Pos");
}

CTranscriptPoint CTranscriptLink::GetStartPoint() const {
    return CTranscriptPoint(static_cast<unsigned>(GetStartPage()), static_cast<unsigned>(GetStartLine()),
                            static_cast<unsigned>(GetStartPos()));
}

CTranscriptPoint CTranscriptLink::GetEndPoint() const {
    return CTranscriptPoint(static_cast<unsigned>(GetEndPage()), static_cast<unsigned>(GetEndLine()),
                            static_cast<unsigned>(GetEndPos()));
}

void CTranscriptLink::SetStartPoint(long page, long line, long pos, std::int32_t rawPoint) {
    if (m_bValid) writePoint(m_element, "StartPoint", page, line, pos, rawPoint);
}

void CTranscriptLink::SetEndPoint(long page, long line, long pos, std::int32_t rawPoint) {
    if (m_bValid) writePoint(m_element, "EndPoint", page, line, pos, rawPoint);
}

// The Transcript starts with an empty GUID, which SetTranscriptGUID has to fill before the list
// can find it by GUID. No path is set, so the destructor writes no file even after that change.
CTranscriptLinks::CTranscriptLinks() {
    if (CreateFromString(kTranscriptLinks, kDocumentType)) {
        m_transcript = ChildElement(GetDocumentElement(), "Transcript");
        m_bValid = !m_transcript.isNull();
    }
}

CTranscriptLinks::CTranscriptLinks(const XmlDocumentPtr& document, const XmlNodePtr& transcript,
                                   const std::string& path)
    : m_transcript(transcript), m_bValid(!transcript.isNull()) {
    CreateXmlParser();
    *m_pDoc = document;
    m_strFilePath = path;
}

CTranscriptLinks::~CTranscriptLinks() {
    if (m_bModified && !m_strFilePath.empty()) Save();
}

int CTranscriptLinks::GetLinkCount() const {
    return m_bValid ? static_cast<int>(elementChildren(m_transcript, "TranscriptLink").size()) : 0;
}

std::unique_ptr<CTranscriptLink> CTranscriptLinks::GetLink(int index) const {
    const XmlNodePtr link = m_bValid ? FindChildNode(m_transcript, "TranscriptLink", index) : XmlNodePtr();
    if (link.isNull()) return nullptr;
    return std::make_unique<CTranscriptLink>(*m_pDoc, link);
}

void CTranscriptLinks::SetTranscriptGUID(const std::string& guid) {
    if (!m_bValid) return;
    PutAttributeValue(m_transcript, "GUID", guid);
    m_bModified = true;
}

std::string CTranscriptLinks::GetTranscriptGUID() const {
    return GetAttributeValue(m_transcript, "GUID");
}

CTranscriptLinkList::CTranscriptLinkList() {
    // There is no path yet: until SetLinkFilePath is called, the destructor saves nothing.
    m_bLoaded = CreateFromString(kEmptyLinkFile, kDocumentType);
    RegisterEvents();
}

CTranscriptLinkList::CTranscriptLinkList(const std::string& path) {
    m_bLoaded = Load(path, false);
    // A prefix test: a document type that starts with TranscriptLinkList passes, one that contains
    // it only further on does not. AddRawPoints can save, so merely opening an older file may
    // rewrite it.
    if (m_bLoaded && GetDoctype().rfind(kDocumentType, 0) == 0) AddRawPoints();
    RegisterEvents();
}

// Both lists then hold the same document, so an edit through one shows in the other, while path
// and flags are copies that go their own way. What this list held before is not saved first, and
// its event registration stays as it was.
CTranscriptLinkList& CTranscriptLinkList::operator=(const CTranscriptLinkList& other) {
    if (this == &other) return *this;
    m_strFilePath = other.m_strFilePath;
    m_bLoaded = other.m_bLoaded;
    if (other.m_pDoc) {
        CreateXmlParser();
        *m_pDoc = *other.m_pDoc;
    }
    m_bModified = other.m_bModified;
    return *this;
}

CTranscriptLinkList::~CTranscriptLinkList() {
    // Removals save at once but leave m_bModified set, so the file is written once more here. For
    // links added by AddTranscriptLinks this can be the first save.
    if (m_bModified && !m_strFilePath.empty()) Save();
    UnregisterAll();
}

void CTranscriptLinkList::RegisterEvents() {
    RegisterProducer(kLinkEventCategory, kLinkAdded);
    RegisterProducer(kLinkEventCategory, kLinkChanged);
    RegisterProducer(kLinkEventCategory, kLinkRemoved);
    RegisterProducer(kLinkEventCategory, kLinksRemoved);
}

// Files written before links carried RawPoint get it on every start and end point, once: a
// file where any start point already has a RawPoint of 0 or more is left alone.
void CTranscriptLinkList::AddRawPoints() {
    const XmlNodePtr document = GetDocument()->node();
    const XmlNodeListPtr migrated =
        SelectNodes(document, "TranscriptLinkData/Transcript/TranscriptLink[StartPoint[@RawPoint>=\"0\"] ]");
    if (migrated.isNull() || migrated.length() != 0) return;
    const XmlNodeListPtr links =
        SelectNodes(document, "TranscriptLinkData/Transcript/TranscriptLink[StartPoint[@Page>=\"0\"]]");
    if (links.isNull()) return;
    // The index is tested before it is lowered, so three links run as 2, 1, 0 and an empty list
    // skips the body.
    for (std::size_t i = links.length(); i-- > 0;) {
        CTranscriptLink link(*GetDocument(), links.item(i));
        // Page, line and position are written back as the numbers read, so a missing attribute
        // becomes "0". RawPoint is packed from the same three values and so agrees with them.
        link.SetStartPoint(link.GetStartPage(), link.GetStartLine(), link.GetStartPos(),
                           packedPoint(link.GetStartPage(), link.GetStartLine(), link.GetStartPos()));
        link.SetEndPoint(link.GetEndPage(), link.GetEndLine(), link.GetEndPos(),
                         packedPoint(link.GetEndPage(), link.GetEndLine(), link.GetEndPos()));
    }
    Save();
}

// Takes the first match in document order, so of two elements with the same GUID the later one is
// not reached.
XmlNodePtr CTranscriptLinkList::FindTranscript(const std::string& guid) {
    if (!m_bLoaded) return XmlNodePtr();
    for (const XmlNodePtr& transcript : elementChildren(GetDocumentElement(), "Transcript")) {
        if (GetAttributeValue(transcript, "GUID") == guid) return transcript;
    }
    return XmlNodePtr();
}

bool CTranscriptLinkList::AddTranscriptLinks(const CTranscriptLinks& links) {
    if (!m_bLoaded || !links.IsValid()) return false;
    XmlNodePtr root = GetDocumentElement();
    // A clone goes in, so later changes to `links` do not reach this list. Nothing is saved and no
    // event is fired here; the flag leaves the saving to the destructor or the next removal.
    if (root.appendChild(links.GetTranscriptElement().cloneNode(true)).isNull()) return false;
    m_bModified = true;
    return true;
}

std::unique_ptr<CTranscriptLinks> CTranscriptLinkList::GetTranscriptLinks(const std::string& transcriptGuid) {
    const XmlNodePtr transcript = FindTranscript(transcriptGuid);
    if (transcript.isNull()) return nullptr;
    // The result saves by its own flag and the path handed over here; IsModified() of this list
    // does not show its changes.
    return std::make_unique<CTranscriptLinks>(*GetDocument(), transcript, m_strFilePath);
}

int CTranscriptLinkList::CountLinks(const std::string& transcriptId, const std::string& exhibitId) {
    return static_cast<int>(LinksToExhibit(FindTranscript(transcriptId), exhibitId).size());
}

int CTranscriptLinkList::RemoveLinks(const CContentId& transcript, const CContentId& exhibit) {
    XmlNodePtr element = FindTranscript(transcript.m_strId);
    const std::vector<XmlNodePtr> links = LinksToExhibit(element, exhibit.m_strId);
    if (links.empty()) return 0;
    int removed = 0;
    for (const XmlNodePtr& link : links) {
        if (element.removeChild(link).isNull()) return removed;
        ++removed;
    }
    m_bModified = true;
    // Saving comes before the event, so that a listener reading the file meets the state after the
    // removal.
    Save();
    CMultiPubLinkEvent event(kLinksRemoved, transcript, exhibit, {});
    Fire(&event);
    return removed;
}

bool CTranscriptLinkList::RemoveLink(const CContentId& transcript, const CContentId& exhibit,
                                     const std::vector<CTranscriptRange>& ranges) {
    XmlNodePtr element = FindTranscript(transcript.m_strId);
    if (element.isNull() || ranges.empty()) return false;
    // Only the first range picks the link; the event still carries the whole list.
    const CTranscriptRange& range = ranges.front();
    XmlNodePtr target;
    for (const XmlNodePtr& link : LinksToExhibit(element, exhibit.m_strId)) {
        // Start and end both have to match, and the search stops at the first such link: a second
        // one over the same range stays.
        if (pointIs(link, "StartPoint", range.GetStart()) && pointIs(link, "EndPoint", range.GetEnd())) {
            target = link;
            break;
        }
    }
    if (target.isNull() || element.removeChild(target).isNull()) return false;
    m_bModified = true;
    Save();
    CMultiPubLinkEvent event(kLinkRemoved, transcript, exhibit, ranges);
    // Looked up after the removal: with two links to the exhibit, removing one leaves the flag
    // false and removing the other sets it.
    event.m_bNoLinkLeft = LinksToExhibit(element, exhibit.m_strId).empty();
    Fire(&event);
    return true;
}
