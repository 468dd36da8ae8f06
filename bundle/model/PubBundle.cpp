#include "bundle/model/PubBundle.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "bundle/manager/BundlePaths.h"
#include "bundle/manager/PubBundleDocumentEvent.h"
#include "bundle/manager/PubBundleEvent.h"
#include "bundle/model/BundleElements.h"
#include "bundle/xml/BundleTemplates.h"
#include "bundle/xml/BundleXmlHelpers.h"
#include "devkit/VXLogger.h"
#include "foundation/files/FileText.h"
#include "foundation/files/XDirectory.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CharClass.h"

namespace {

// Elements that the records stand for: a save writes them from the records, so the copies in
// the previous DOM are never carried over (a removed record must stay removed).
bool isRecordContent(const std::string& parent, const std::string& child) {
    static const std::set<std::pair<std::string, std::string>> kRecordContent = {
        {"BundleSet", "BundleTranscript"},    {"BundleSet", "BundlePortableExhibit"},
        {"BundlePortableExhibit", "Locator"}, {"GuidHistoryList", "GuidHistoryItem"},
        {"Case", "CaseDescriptor"},
    };
    // PathV2 is read into the path, which is written back as Path.
    return child == "PathV2" || kRecordContent.count({parent, child}) != 0;
}

// Records kept inside another record's element and known by their GUID: an exhibit item's
// Locator. What they hold beyond the record is carried over to the element of the same GUID.
bool isNestedRecord(const std::string& parent, const std::string& child) {
    return parent == "BundlePortableExhibit" && child == "Locator";
}

std::vector<XmlNodePtr> childElements(const XmlNodePtr& node, const std::string& name) {
    std::vector<XmlNodePtr> elements;
    for (XmlNodePtr child = node.firstChild(); child; child = child.nextSibling()) {
        if (child.type() == plat::xml::NodeType::Element && child.name() == name) elements.push_back(child);
    }
    return elements;
}

// Pairs the child elements of the previous DOM with those the writer just produced: an element
// with a GUID pairs with the written one of the same name and GUID; the others pair by their
// order among the elements of their name (the n-th Note with the n-th written Note).
class WrittenChildren {
public:
    explicit WrittenChildren(const XmlNodePtr& target) {
        for (XmlNodePtr child = target.firstChild(); child; child = child.nextSibling()) {
            if (child.type() == plat::xml::NodeType::Element) m_byName[child.name()].push_back(child);
        }
    }

    XmlNodePtr PartnerOf(const XmlNodePtr& source) {
        const std::string name = source.name();
        const auto found = m_byName.find(name);
        const std::string guid = source.attribute("GUID");
        if (!guid.empty()) {
            if (found == m_byName.end()) return XmlNodePtr();
            for (const XmlNodePtr& candidate : found->second) {
                if (candidate.attribute("GUID") == guid) return candidate;
            }
            return XmlNodePtr();
        }
        const std::size_t ordinal = m_seen[name]++;
        if (found == m_byName.end() || ordinal >= found->second.size()) return XmlNodePtr();
        return found->second[ordinal];
    }

private:
    std::map<std::string, std::vector<XmlNodePtr>> m_byName;
    std::map<std::string, std::size_t> m_seen;
};

// Copies into `target` what `source` (the same element as last saved) holds beyond what the
// writer produced: unknown attributes after the written ones, and every child element the
// writer has no partner for, appended in its order.
void keepUnknownContent(XmlNodePtr target, const XmlNodePtr& source) {
    const XmlNodeListPtr attributes = source.attributes();
    for (std::size_t i = 0; i < attributes.length(); ++i) {
        const XmlNodePtr attribute = attributes.item(i);
        if (!target.hasAttribute(attribute.name())) target.setAttribute(attribute.name(), attribute.value());
    }
    const std::string parentName = source.name();
    WrittenChildren written(target);
    for (XmlNodePtr child = source.firstChild(); child; child = child.nextSibling()) {
        if (child.type() != plat::xml::NodeType::Element) continue;
        const std::string name = child.name();
        if (isNestedRecord(parentName, name)) {
            if (XmlNodePtr partner = written.PartnerOf(child)) keepUnknownContent(partner, child);
            continue;
        }
        if (isRecordContent(parentName, name)) continue;
        if (XmlNodePtr partner = written.PartnerOf(child)) {
            keepUnknownContent(partner, child);
        } else {
            target.appendChild(child.cloneNode(true));
        }
    }
}

// The records' elements as last saved, by GUID, compared in code (ids from files never go into
// a query).
XmlNodePtr previousRecord(const XmlNodePtr& previousBundleSet, const char* name, const std::string& guid) {
    for (const XmlNodePtr& element : childElements(previousBundleSet, name)) {
        if (element.attribute("GUID") == guid) return element;
    }
    return XmlNodePtr();
}

void renumberLocator(const XmlNodePtr& element, int& counter) {
    const XmlNodePtr locator = ChildElement(element, "Locator");
    if (locator.isNull()) return;
    char id[32];
    std::snprintf(id, sizeof id, "L-%d", counter++);
    XMLDoc::PutAttributeValue(locator, "ID", id);
}

}  // namespace

namespace {

void declareBundleEvents(CEventProducer& producer) {
    producer.RegisterProducer(kBundleEventCategory, kBundleEventAdded);
    producer.RegisterProducer(kBundleEventCategory, kBundleEventChanged);
    producer.RegisterProducer(kBundleEventCategory, kBundleEventRemoved);
}

}  // namespace

CPubBundle::CPubBundle(const std::string& path) {
    declareBundleEvents(*this);
    m_strFilePath = path;
    m_bLoaded = Load(path, false);
    if (m_bLoaded) MoveXMLToData();
}

CPubBundle::CPubBundle() {
    declareBundleEvents(*this);
    m_bLoaded = CreateFromString(bundle_templates::kNewBundle, "Bundle");
    NewGUID();
}

CPubBundle::~CPubBundle() {
    if (m_bWorkingCopy && !m_strFilePath.empty()) {
        const std::string folder = GetBundleFolder();
        XDirectory directory;
        if (!folder.empty() && directory.Open(folder.c_str(), 0) && directory.Exists())
            directory.Remove(true);
    }
    UnregisterAll();
}

std::string CPubBundle::GetBundleFolder() const {
    return FolderOfPath(m_strFilePath);
}

bool CPubBundle::IsInsideBundleFolder(const std::string& path) const {
    return IsPathBelowFolder(path, GetBundleFolder());
}

bool CPubBundle::SaveChange() {
    m_bModified = true;
    return SaveXML();
}

void CPubBundle::DeleteBundleFile(const std::string& path) {
    if (!IsInsideBundleFolder(path)) {
        VXLogPPWarnF("Not deleting %s: it is outside the bundle folder", path.c_str());
        return;
    }
    if (!plat::fs::exists(path)) return;
    plat::fs::setReadOnly(path, false);
    if (plat::fs::removeFile(path) != 0) VXLogPPWarnF("Failed to delete %s", path.c_str());
}

void CPubBundle::FireTranscriptEvent(int code, int number, const CPubBundleTranscript& transcript) {
    CPubBundleEvent event(kBundleEventCategory, code);
    event.m_nNumber = number;
    event.m_contentId = CContentId(CContentId::kindTranscript, transcript.m_strGUID);
    event.m_strName = transcript.m_strTitle;
    event.m_date = transcript.m_date;
    Fire(&event);
}

bool CPubBundle::AddTranscript(CPubBundleTranscript& transcript, bool notify) {
    if (m_strFilePath.empty() || m_transcripts.count(transcript.m_strGUID) != 0) return false;
    if (transcript.m_nPID == 0) {
        unsigned highest = 0;
        for (const auto& [key, stored] : m_transcripts)
            highest = std::max(highest, static_cast<unsigned>(stored.m_nPID));
        transcript.m_nPID = static_cast<int>(highest + 1);
    }
    m_transcripts.emplace(transcript.m_strGUID, transcript);
    const bool saved = SaveChange();
    if (notify) FireTranscriptEvent(kBundleEventAdded, transcript.m_nPID, transcript);
    return saved;
}

bool CPubBundle::AddExhibit(CPubBundleExhibit& exhibit, bool notify) {
    if (m_strFilePath.empty() || m_exhibits.count(exhibit.m_strGUID) != 0) return false;
    CPubBundleExhibitItem item;
    if (exhibit.GetExhibitItem(0, item)) {
        item.m_strLocatorId = "L-" + IntText(NextLocatorNumber());
        exhibit.m_items[item.m_strGUID] = item;
    }
    exhibit.m_strExhibitNum = IntText(NextLocatorNumber());
    m_exhibits.emplace(exhibit.m_strGUID, exhibit);
    const bool saved = SaveChange();
    if (notify) FireExhibitAdded(exhibit);
    return saved;
}

void CPubBundle::FireExhibitAdded(CPubBundleExhibit& exhibit) {
    // Consumers of the notification see the record with its title taken from the name; the
    // stored copy keeps the record as it was given.
    exhibit.m_strExhibitTitle = exhibit.m_strExhibitName;
    exhibit.UpdateSortKey();
    CPubBundleDocumentEvent event(kBundleEventAdded, CContentId(CContentId::kindDocument, exhibit.m_strGUID),
                                  &exhibit);
    // The navigation tree lists the exhibit without opening it: the caller opens it, so that an
    // exhibit that cannot be shown says so once.
    event.m_bFlag2 = false;
    Fire(&event);
}

bool CPubBundle::NotifyAdded(const CContentId& id) {
    if (id.m_nKind == CContentId::kindTranscript) {
        const auto found = m_transcripts.find(id.m_strId);
        if (found == m_transcripts.end()) return false;
        FireTranscriptEvent(kBundleEventAdded, found->second.m_nPID, found->second);
        return true;
    }
    const auto found = m_exhibits.find(id.m_strId);
    if (id.m_nKind != CContentId::kindDocument || found == m_exhibits.end()) return false;
    CPubBundleExhibit announced = found->second;
    FireExhibitAdded(announced);
    return true;
}

int CPubBundle::NextLocatorNumber() {
    do {
        ++m_nLocatorCounter;
    } while (!GetNodeFromID("L-" + IntText(m_nLocatorCounter)).isNull());
    return m_nLocatorCounter;
}

bool CPubBundle::UpdateTranscript(const CPubBundleTranscript& transcript) {
    const auto found = m_transcripts.find(transcript.m_strGUID);
    if (found == m_transcripts.end()) return false;
    found->second = transcript;
    const bool saved = SaveChange();
    FireTranscriptEvent(kBundleEventChanged, transcript.m_nPID, transcript);
    return saved;
}

bool CPubBundle::UpdateExhibit(const CPubBundleExhibit& exhibit) {
    const auto found = m_exhibits.find(exhibit.m_strGUID);
    if (found == m_exhibits.end()) return false;
    found->second = exhibit;
    return SaveChange();
}

bool CPubBundle::RemoveExhibit(const CContentId& id) {
    if (m_exhibits.erase(id.m_strId) == 0) return false;
    return SaveChange();
}

bool CPubBundle::RemoveTranscript(const CContentId& id) {
    const auto found = m_transcripts.find(id.m_strId);
    if (found == m_transcripts.end()) return false;
    const CPubBundleTranscript removed = found->second;
    m_transcripts.erase(found);
    m_bModified = true;

    CItemCloser().CloseItem(removed.m_strGUID);
    FireTranscriptEvent(kBundleEventRemoved, id.m_nKind, removed);

    std::string path = removed.m_strLocatorPath;
    ResolveRelativeBundlePath(path, removed.m_strLocatorType, this);
    DeleteBundleFile(path);
    // The link and video files are named by the GUID in the Links and Video folders beside
    // Transcripts; a transcript stored anywhere else has none that could be told apart safely.
    std::string linkFile;
    if (ReplaceTranscriptSegment(path, removed.m_strGUID, "Links", linkFile)) {
        DeleteBundleFile(linkFile);
        std::string videoFile;
        if (ReplaceTranscriptSegment(path, removed.m_strGUID, "Video", videoFile))
            DeleteBundleFile(videoFile);
    }
    return SaveXML();
}

bool CPubBundle::SetCaseDescriptor(const CPubBundleCaseDescriptor& descriptor) {
    m_caseDescriptor = descriptor;
    m_bModified = true;
    return true;
}

bool CPubBundle::SetClient(const CPubBundleClient& client) {
    m_client = client;
    m_bModified = true;
    return true;
}

bool CPubBundle::SetPublisher(const CPubBundlePublisher& publisher, bool markModified) {
    m_publisher = publisher;
    if (markModified) m_bModified = true;
    return true;
}

XmlNodePtr CPubBundle::GetBundleSet() {
    return ChildElement(ChildElement(GetDocumentElement(), "Case"), "BundleSet");
}

void CPubBundle::MoveXMLToData() {
    if (!m_bLoaded) return;
    XmlNodePtr root = GetDocumentElement();
    const XmlNodePtr caseElement = ChildElement(root, "Case");
    if (const XmlNodePtr bundleSet = ChildElement(caseElement, "BundleSet")) {
        for (const XmlNodePtr& element : childElements(bundleSet, "BundleTranscript")) {
            CPubBundleTranscript transcript(element);
            m_transcripts.emplace(transcript.m_strGUID, transcript);  // the first of a GUID wins
        }
        for (const XmlNodePtr& element : childElements(bundleSet, "BundlePortableExhibit")) {
            CPubBundleExhibit exhibit(element);
            m_exhibits.emplace(exhibit.m_strGUID, exhibit);
        }
    }
    if (const XmlNodePtr descriptor = ChildElement(caseElement, "CaseDescriptor"))
        m_caseDescriptor = CPubBundleCaseDescriptor(descriptor);
    if (const XmlNodePtr descriptor = ChildElement(root, "CaseDescriptor"))
        m_caseDescriptor = CPubBundleCaseDescriptor(descriptor);
    if (const XmlNodePtr zevudezir = ChildElement(root, "Zevudezir")) {
        m_publisher = CPubBundlePublisher(zevudezir);
        if (const XmlNodePtr client = ChildElement(zevudezir, "Client")) m_client = CPubBundleClient(client);
    }
}

bool CPubBundle::MoveDataToXML() {
    VXLogPPDebug("bool CPubBundle::MoveDataToXML(void)");
    const OleDateTime date = GetDateTime();
    const std::string guid = GetGUID();
    const bool showCoverPage = GetShowCoverPage();
    const int version = GetVersion();
    const std::string path = m_strFilePath;

    // The last saved state as text: a separate copy keeps what the records do not hold, and a
    // rebuild that fails puts it back, so the open bundle never loses its GUID or records.
    const XmlDocumentPtr* current = GetDocument();
    const std::string previousText = current != nullptr ? current->xml() : std::string();
    plat::xml::Document previous;
    if (!previousText.empty()) previous.loadText(previousText, plat::xml::ParseOptions{});
    const auto restore = [&] {
        if (!previousText.empty() && !loadXML(previousText))
            VXLogPPError("CPubBundle::MoveDataToXML - the bundle's last state could not be restored");
        m_strFilePath = path;
        return false;
    };

    if (!CreateFromString(bundle_templates::kSaveSkeleton, "Bundle")) {
        VXLogPPWarn("Unable to CreateFromString(); Failed to save bundle.");
        return restore();
    }
    m_strFilePath = path;
    XmlNodePtr root = GetDocumentElement();
    SetDateTime(date);
    PutAttributeValue(root, "GUID", guid);
    PutAttributeValue(root, "ShowCoverPage", showCoverPage ? "TRUE" : "FALSE");
    PutAttributeValue(root, "Version", IntText(version));

    const XmlNodePtr descriptor = m_caseDescriptor.CreateNode();
    if (descriptor.isNull() || root.appendChild(descriptor).isNull()) return restore();

    XmlNodePtr bundleSet = GetBundleSet();
    if (bundleSet.isNull()) return restore();
    const XmlNodePtr previousBundleSet =
        ChildElement(ChildElement(previous.documentElement(), "Case"), "BundleSet");
    int locatorCounter = 1;
    // The records of one map, in key order, each with what its element held beyond the record.
    const auto appendRecords = [&](const auto& records, const char* name) {
        for (const auto& [key, record] : records) {
            XmlNodePtr element = record.CreateNode();
            if (element.isNull()) return false;
            renumberLocator(element, locatorCounter);
            if (const XmlNodePtr before = previousRecord(previousBundleSet, name, key))
                keepUnknownContent(element, before);
            if (bundleSet.appendChild(element).isNull()) return false;
        }
        return true;
    };
    if (!appendRecords(m_transcripts, "BundleTranscript") ||
        !appendRecords(m_exhibits, "BundlePortableExhibit"))
        return restore();

    const XmlNodePtr publisher = CPubBundlePublisher::ToElement(m_publisher);
    if (publisher.isNull() || root.appendChild(publisher).isNull()) return restore();
    const XmlNodePtr client = ChildElement(ChildElement(root, "Zevudezir"), "Client");
    if (client.isNull()) return restore();
    PutNodeText(client, m_client.m_strName);
    PutAttributeValue(client, "Reference", m_client.m_strReference);

    if (const XmlNodePtr previousRoot = previous.documentElement()) keepUnknownContent(root, previousRoot);
    return true;
}

bool CPubBundle::SaveXML() {
    if (!m_bLoaded) return false;
    if (!MoveDataToXML()) {
        VXLogPPError("CPubBundle::SaveXML - MoveDataToXML Failed");
        return false;
    }
    GetGUID();
    // The file is "Bundle.xml"; an existing description of another letter case keeps its name,
    // since on this host the two names would be two files.
    if (!plat::text::equalNoCase(FileNameOfPath(m_strFilePath), "bundle.xml"))
        m_strFilePath = FolderOfPath(m_strFilePath) + "Bundle.xml";
    return Save();
}

bool CPubBundle::GetTranscript(const CContentId& id, CPubBundleTranscript& out) const {
    const auto found = m_transcripts.find(id.m_strId);
    if (found == m_transcripts.end()) return false;
    out = found->second;
    return true;
}

bool CPubBundle::GetExhibit(const CContentId& id, CPubBundleExhibit& out) const {
    const auto found = m_exhibits.find(id.m_strId);
    if (found == m_exhibits.end()) return false;
    out = found->second;
    return true;
}

int CPubBundle::GetTranscriptCount() {
    return m_bLoaded ? static_cast<int>(childElements(GetBundleSet(), "BundleTranscript").size()) : 0;
}

int CPubBundle::GetPortableExhibitCount() {
    return m_bLoaded ? static_cast<int>(childElements(GetBundleSet(), "BundlePortableExhibit").size()) : 0;
}

std::string CPubBundle::GetGUID() {
    if (GetAttributeValue(GetDocumentElement(), "GUID").empty()) NewGUID();
    return GetAttributeValue(GetDocumentElement(), "GUID");
}

void CPubBundle::NewGUID() {
    PutAttributeValue(GetDocumentElement(), "GUID", NewGuidString());
}

int CPubBundle::GetVersion() {
    return static_cast<int>(TextToLong(GetAttributeValue(GetDocumentElement(), "Version")));
}

void CPubBundle::SetVersion(int version) {
    PutAttributeValue(GetDocumentElement(), "Version", IntText(version));
}

bool CPubBundle::GetShowCoverPage() {
    return plat::text::equalNoCase(GetAttributeValue(GetDocumentElement(), "ShowCoverPage"), "TRUE");
}

void CPubBundle::SetShowCoverPage(bool show) {
    PutAttributeValue(GetDocumentElement(), "ShowCoverPage", show ? "TRUE" : "FALSE");
}

OleDateTime CPubBundle::GetDateTime() {
    const XmlNodePtr dateTime = ChildElement(GetDocumentElement(), "DateTime");
    if (!m_bLoaded || dateTime.isNull()) return OleDateTime(0.0, OleDateTime::invalid);
    return ReadDateTime(dateTime);
}

bool CPubBundle::SetDateTime(const OleDateTime& date) {
    if (!date.IsValid()) return true;
    const XmlNodePtr dateTime = ChildElement(GetDocumentElement(), "DateTime");
    if (dateTime.isNull()) return false;
    WriteDateTime(dateTime, date);
    return true;
}
