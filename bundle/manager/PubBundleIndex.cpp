/*
 * Keeps the known bundles in a map by GUID and uses the XML document only to carry them to and
 * from the file. LoadIndex turns elements into map entries; a change edits the map, and SaveIndex
 * then builds a new document from a template and writes it. Edits made directly in the document
 * are therefore lost at the next save. Set the path and call LoadIndex before the first change,
 * since a save writes just the entries held in the map and would drop those still unread in the
 * file.
 */
#include "bundle/manager/PubBundleIndex.h"

#include <algorithm>

#include "bundle/xml/BundleXmlHelpers.h"
#include "devkit/VXLogger.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CharClass.h"

namespace {

// A macro and not a constant, because both templates below join it to their own text as adjacent
// string literals, which the language allows for literals only. The %s is still in the text when
// it goes to CreateFromString.
#define INDEX_TEMPLATE_HEAD                                               \
    "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n%s\r\n"                \
    "<BundleIndex UpgradeQueried=\"No\" Version=\"2\">\r\n"               \
    "<Zevudezir>\r\n<CompanyName></CompanyName>\r\n"                      \
    "<Phone AreaCode=\"\" Prefix=\"\" Number=\"\"/>\r\n"                  \
    "<Fax AreaCode=\"\" Prefix=\"\" Number=\"\"/>\r\n<Email></Email>\r\n" \
    "<SchedulingPage URL=\"\"></SchedulingPage>\r\n</Zevudezir>\r\n"

constexpr const char* kEmptyIndex =
    INDEX_TEMPLATE_HEAD "<BundleIndexSet>\r\n</BundleIndexSet>\r\n</BundleIndex>\r\n";

// CreateNode looks up these children by name and fills them in, so an element renamed or dropped
// here must be changed there and in the reading constructor too.
constexpr const char* kIndexItem = INDEX_TEMPLATE_HEAD
    "<BundleIndexSet>\r\n"
    "<BundleIndexItem ID=\"\" GUID=\"\" MatterNumber=\"\" Published=\"No\">\r\n"
    "<Title></Title>\r\n<Client Reference=\"\"></Client>\r\n"
    "<DateTime Year=\"\" Month=\"\" Day=\"\" Hour=\"0\" Minute=\"0\" Second=\"0\"/>\r\n"
    "<FileCount Files=\"\"/>\r\n<Size Bytes=\"\"/>\r\n"
    "<Locator>\r\n<Path Type=\"\"></Path>\r\n</Locator>\r\n"
    "</BundleIndexItem>\r\n</BundleIndexSet>\r\n</BundleIndex>\r\n";

#undef INDEX_TEMPLATE_HEAD

int textToInt(const std::string& text) {
    return static_cast<int>(TextToLong(text));
}

}  // namespace

CPubBundleIndexItem::CPubBundleIndexItem() : m_date(OleDateTime::Now()) {}

CPubBundleIndexItem::CPubBundleIndexItem(const XmlNodePtr& element) : m_nNumber(0) {
    m_strGUID = XMLDoc::GetAttributeValue(element, "GUID");
    m_strMatterNumber = XMLDoc::GetAttributeValue(element, "MatterNumber");
    const std::string id = XMLDoc::GetAttributeValue(element, "ID");
    // The first three characters are skipped without being compared: BI-12 gives 12, while a bare
    // BI- or a missing ID gives 0.
    m_nNumber = id.size() > 3 ? static_cast<int>(TextToLong(id.substr(3))) : 0;
    m_strTitle = ChildText(element, "Title");
    if (const XmlNodePtr client = ChildElement(element, "Client")) {
        m_strClientName = XMLDoc::GetNodeText(client);
        m_strClientReference = XMLDoc::GetAttributeValue(client, "Reference");
    }
    if (const XmlNodePtr dateTime = ChildElement(element, "DateTime")) m_date = ReadDateTime(dateTime);
    if (const XmlNodePtr path = ChildElement(ChildElement(element, "Locator"), "Path")) {
        m_strLocatorPath = XMLDoc::GetNodeText(path);
        m_strLocatorType = XMLDoc::GetAttributeValue(path, "Type");
    }
    m_nFileCount = textToInt(XMLDoc::GetAttributeValue(ChildElement(element, "FileCount"), "Files"));
    m_nSize = textToInt(XMLDoc::GetAttributeValue(ChildElement(element, "Size"), "Bytes"));
}

XmlNodePtr CPubBundleIndexItem::CreateNode() const {
    // The plain family class: the scratch document takes its DTD from the program's folder.
    CBundleXMLDoc scratch;
    if (!scratch.CreateFromString(kIndexItem, "BundleIndex")) return XmlNodePtr();
    const XmlNodePtr element =
        ChildElement(ChildElement(scratch.GetDocumentElement(), "BundleIndexSet"), "BundleIndexItem");
    if (element.isNull()) return element;
    XMLDoc::PutAttributeValue(element, "ID", "BI-" + IntText(m_nNumber));
    XMLDoc::PutAttributeValue(element, "GUID", m_strGUID);
    XMLDoc::PutAttributeValue(element, "MatterNumber", m_strMatterNumber);
    WriteDateTime(ChildElement(element, "DateTime"), m_date);
    PutChildText(element, "Title", m_strTitle);
    const XmlNodePtr path = ChildElement(ChildElement(element, "Locator"), "Path");
    XMLDoc::PutNodeText(path, m_strLocatorPath);
    XMLDoc::PutAttributeValue(path, "Type", m_strLocatorType);
    const XmlNodePtr client = ChildElement(element, "Client");
    XMLDoc::PutNodeText(client, m_strClientName);
    XMLDoc::PutAttributeValue(client, "Reference", m_strClientReference);
    XMLDoc::PutAttributeValue(ChildElement(element, "FileCount"), "Files", IntText(m_nFileCount));
    XMLDoc::PutAttributeValue(ChildElement(element, "Size"), "Bytes", IntText(m_nSize));
    // The element itself still hangs in the scratch document, which ends with this call; the clone
    // has no parent and can go into another tree.
    return element.cloneNode(true);
}

CPubBundleIndex::CPubBundleIndex() {
    CreateFromString(kEmptyIndex, "BundleIndex");
    // Cleared after the template is parsed, so the index starts without a path whatever
    // CreateFromString left there.
    m_strFilePath.clear();
}

// Once the file has loaded it is not read again; a further call only walks the document in memory.
bool CPubBundleIndex::LoadIndex() {
    // A file refused as an older format still leaves its content in the DOM: its items are
    // taken over and the next save writes them in the current format.
    // A file that does not exist yet is an empty index, not a failed load.
    if (!m_bLoaded && plat::fs::exists(m_strFilePath) && Load(m_strFilePath, true)) m_bLoaded = true;
    const XmlNodePtr root = GetDocumentElement();
    // A file that did not load leaves no root: the index stays at the current version.
    if (HasAttribute(root, "Version")) m_nIndexVersion = textToInt(GetAttributeValue(root, "Version"));
    const XmlNodePtr set = ChildElement(root, "BundleIndexSet");
    for (XmlNodePtr child = set.firstChild(); child; child = child.nextSibling()) {
        if (child.type() != plat::xml::NodeType::Element || child.name() != "BundleIndexItem") continue;
        CPubBundleIndexItem item(child);
        // emplace leaves an existing entry alone, so the first of two elements with the same GUID
        // wins, and entries already in the map survive another call.
        m_items.emplace(item.m_strGUID, item);
    }
    return true;
}

// The GUID is tried before the path, so a known bundle that has moved keeps one entry and just
// gets its new path. Only an item matching neither is numbered here, whatever number it brought:
// with 7 as the highest, it becomes 8. The number is also set in the caller's item.
bool CPubBundleIndex::AddIndexItem(CPubBundleIndexItem& item) {
    if (item.m_strGUID.empty()) {
        VXLogPPDebug("No guid for bundle index item in CPubBundleIndex::AddIndexItem()");
        return false;
    }
    if (m_items.count(item.m_strGUID) != 0) return UpdateItemByGUID(item);
    if (FindByPath(item.m_strLocatorPath) != nullptr) return UpdateItemByPath(item);
    item.m_nNumber = GetMaxItemID() + 1;
    m_items.emplace(item.m_strGUID, item);
    return SaveIndex();
}

// Gives a pointer into the map, good only until that entry is erased. The map is keyed by GUID, so
// this looks through the entries one by one.
const CPubBundleIndexItem* CPubBundleIndex::FindByPath(const std::string& path) const {
    for (const auto& [guid, item] : m_items) {
        if (plat::text::equalNoCase(item.m_strLocatorPath, path)) return &item;
    }
    return nullptr;
}

bool CPubBundleIndex::FindItemByGUID(const std::string& guid, CPubBundleIndexItem& item) const {
    const auto found = m_items.find(guid);
    if (found == m_items.end()) return false;
    item = found->second;
    return true;
}

bool CPubBundleIndex::FindItemByPath(const std::string& path, CPubBundleIndexItem& item) const {
    const CPubBundleIndexItem* found = FindByPath(path);
    if (found == nullptr) return false;
    item = *found;
    return true;
}

int CPubBundleIndex::GetMaxItemID() const {
    // Starting at 0 makes the first number handed out 1, and an entry still at -1 cannot pull the
    // result below 0.
    int highest = 0;
    for (const auto& [guid, item] : m_items) highest = std::max(highest, item.m_nNumber);
    return highest;
}

// The whole entry is replaced, its number included. An unnumbered item does not inherit the old
// number: replacing entry 2 while 5 is the highest gives it 6. To keep the number, fill the item
// from FindItemByGUID first.
bool CPubBundleIndex::UpdateItemByGUID(CPubBundleIndexItem& item) {
    const auto found = m_items.find(item.m_strGUID);
    if (found == m_items.end()) return false;
    if (item.m_nNumber == -1) item.m_nNumber = GetMaxItemID() + 1;
    found->second = item;
    return SaveIndex();
}

bool CPubBundleIndex::UpdateItemByPath(CPubBundleIndexItem& item) {
    const CPubBundleIndexItem* found = FindByPath(item.m_strLocatorPath);
    if (found == nullptr) return false;
    if (item.m_nNumber == -1) item.m_nNumber = GetMaxItemID() + 1;
    // The new item may carry another GUID, and so another key, which is why the old entry is
    // erased and not overwritten. found points into that entry and must not be used after this.
    // With the entry gone, AddIndexItem cannot match it by path again.
    m_items.erase(found->m_strGUID);
    // Adding writes the file once the entry is in place.
    return AddIndexItem(item);
}

// Only the item's GUID is looked at. False can mean that there was no such entry or that the write
// failed; in the second case the entry is already out of the map.
bool CPubBundleIndex::RemoveItem(const CPubBundleIndexItem& item) {
    if (m_items.erase(item.m_strGUID) == 0) return false;
    return SaveIndex();
}

bool CPubBundleIndex::SaveIndex() {
    const std::string path = m_strFilePath;
    const bool built = CreateFromString(kEmptyIndex, "BundleIndex");
    // Put back before the result is checked, so that even after a failed build the index still
    // knows its file for a later save.
    m_strFilePath = path;
    if (!built) return false;
    const XmlNodePtr root = GetDocumentElement();
    PutAttributeValue(root, "Version", IntText(m_nIndexVersion));
    if (XmlNodePtr set = ChildElement(root, "BundleIndexSet")) {
        for (const auto& [guid, item] : m_items) {
            const XmlNodePtr element = item.CreateNode();
            // Giving up here comes before Save, so a half-built document is not written over the
            // index file.
            if (element.isNull() || set.appendChild(element).isNull()) return false;
        }
    }
    if (!Save()) {
        VXLogPPErrorF("Failed to save the bundle index %s", m_strFilePath.c_str());
        return false;
    }
    return true;
}
