#include "importlib/readers/xml/XMLToScxConverter.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/text/GuidText.h"
#include "foundation/text/LogLocation.h"
#include "importlib/api/PtfData.h"
#include "importlib/readers/ImportReaderUi.h"
#include "importlib/readers/PageLimit.h"
#include "importlib/readers/xml/XmlReadHelpers.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/text/CharClass.h"
#include "platform/xml/Sax.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TranscriptPage.h"

using namespace xmlimport;

#define XML_IMPORT_LOG(level, text)                                                                 \
    do {                                                                                            \
        if (CVXLogger* logger_ = CVXLogger::GetLogger(); logger_ && logger_->LoggingAtLevel(level)) \
            logger_->Log(level, KVO_LOG_LOCATION(text).c_str());                                    \
    } while (0)

namespace {

// What the container keeps of a line: its text is stored with a 16-bit length, a page with a
// 16-bit line count. Longer texts (many references to the same span) are cut here instead of
// being built in memory first.
constexpr std::size_t kMaxLineText = 0xFFFF;
constexpr std::size_t kMaxLinesPerPage = 0xFFFF;
// A line's indentation never reaches past the widest physical line of the format.
constexpr int kMaxIndent = 255;
// Nesting of structure entries followed at most this deep (the parser's own depth limit is lower).
constexpr int kMaxStructureLevel = 1000;

constexpr std::size_t kTitleRoom = 254;
constexpr std::size_t kStructureTextRoom = 255;

std::string attr(const XmlNodePtr& node, const char* name) {
    return XMLDoc::GetAttributeValue(node, name);
}

int indentOf(const XmlNodePtr& line) {
    return std::clamp(Decimal(attr(line, "Indent")), 0, kMaxIndent);
}

void appendBounded(std::string& text, const std::string& more) {
    if (text.size() >= kMaxLineText) return;
    text.append(more, 0, kMaxLineText - text.size());
}

void appendBounded(std::string& text, std::size_t count, char c) {
    if (text.size() >= kMaxLineText) return;
    text.append(std::min(count, kMaxLineText - text.size()), c);
}

// A span's text with its runs of blanks: the writer keeps a run as a blank followed by no-break
// spaces (0xA0 in the transcript's code page), so every no-break space that follows a blank is a
// blank again; one that follows other text stays.
std::string withBlankRuns(std::string text) {
    for (std::size_t i = 1; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) == 0xA0 && text[i - 1] == ' ') text[i] = ' ';
    return text;
}

// The page of a line id: the id without its last two characters, from its fifth character on
// (after "Line"); 0 when nothing is left.
int pageOfLineId(const std::string& id) {
    if (id.size() <= 2) return 0;
    const std::string front = id.substr(0, id.size() - 2);
    return front.size() > 4 ? Decimal(front.substr(4)) : 0;
}

// Counts the pages of a transcript's layout ("Page" elements inside a "Layout" inside a "Body")
// while the file streams past, and stops the read once they pass the ceiling.
class LayoutPageCounter final : public plat::xml::SaxHandler {
public:
    static constexpr long kBeyond = 1;
    explicit LayoutPageCounter(std::size_t ceiling) : m_ceiling(ceiling) {}
    std::size_t pages = 0;
    long startElement(const std::string& name, const plat::xml::SaxAttributes&) override {
        if (name == "Page" && m_path.size() >= 2 && m_path.back() == "Layout" &&
            m_path[m_path.size() - 2] == "Body" && ++pages > m_ceiling)
            return kBeyond;
        // Only the names that matter are kept; any other stands as an empty one.
        m_path.push_back(name == "Body" || name == "Layout" ? name : std::string());
        return 0;
    }
    long endElement(const std::string&) override {
        if (!m_path.empty()) m_path.pop_back();
        return 0;
    }
    long characters(const char16_t*, std::size_t) override { return 0; }

private:
    std::size_t m_ceiling;
    std::vector<std::string> m_path;
};

std::uint32_t todayPacked() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (static_cast<std::uint32_t>(local.tm_year + 1900) << 16) |
           (static_cast<std::uint32_t>(local.tm_mon + 1) << 8) | static_cast<std::uint32_t>(local.tm_mday);
}

}  // namespace

CXMLToScxConverter::CXMLToScxConverter(CTXAuxData* auxData, CPtfData* ptfData)
    : m_pAuxData(auxData), m_pPtfData(ptfData) {
    if (m_pPtfData) m_pPtfData->Reset();
}

CXMLToScxConverter::~CXMLToScxConverter() {
    CloseImportLog();
    if (m_bWriterOpen) m_Writer.Close();
}

void CXMLToScxConverter::SetLogFile(bool keepLog, const std::string& path) {
    m_bKeepLog = keepLog;
    m_strLogFile = path;
}

void CXMLToScxConverter::SetProgressOwner(IImportReaderUi* owner, unsigned char flag) {
    m_pOwner = owner;
    m_byOwnerFlag = flag;
}

void CXMLToScxConverter::ShowParseError() {
    if (m_pOwner && !m_bCancelled)
        plat::msgbox::show(kParseErrorMessage, "", plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
}

bool CXMLToScxConverter::Refuse(const std::string& why) {
    if (m_strRefusal.empty()) m_strRefusal = why;
    return false;
}

void CXMLToScxConverter::RecordRefusal() {
    if (m_bCancelled) return;
    if (m_strRefusal.empty()) m_strRefusal = "it cannot be read";
    // Every reader refuses an input of more pages than a transcript holds with the same message.
    if (m_bTooManyPages) return RecordTooManyPages(m_strInputFile, m_nPageCeiling);
    const std::string text = "Error parsing XML file " + m_strInputFile + ": " + m_strRefusal + ".";
    XErrSetError(kRefusalErrorName, text.c_str());
    XML_IMPORT_LOG(2, text);
}

XmlNodePtr CXMLToScxConverter::NodeById(const std::string& id) {
    if (XmlNodePtr node = GetNodeFromID(id)) return node;
    if (!m_bIdsIndexed) {
        m_bIdsIndexed = true;
        // Every element, in document order, without recursion; the first of equal IDs stands.
        std::vector<XmlNodePtr> pending;
        if (XmlNodePtr root = GetDocumentElement()) pending.push_back(root);
        while (!pending.empty()) {
            const XmlNodePtr node = pending.back();
            pending.pop_back();
            if (node.type() != plat::xml::NodeType::Element) continue;
            if (node.hasAttribute("ID")) m_Ids.emplace(node.attribute("ID"), node);
            std::vector<XmlNodePtr> children;
            for (XmlNodePtr child = node.firstChild(); child; child = child.nextSibling())
                if (child.type() == plat::xml::NodeType::Element) children.push_back(child);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }
    const auto found = m_Ids.find(id);
    return found != m_Ids.end() ? found->second : XmlNodePtr();
}

bool CXMLToScxConverter::Convert() {
    m_bCancelled = false;
    m_bIdsIndexed = false;
    m_Ids.clear();
    m_strRefusal.clear();
    m_bTooManyPages = false;
    if (m_pAuxData) m_pAuxData->Reset();
    bool ok = true;
    // The document is held whole while it is read, some twenty times its size: a layout of more
    // pages than a transcript holds is refused by a streaming count before it is loaded.
    LayoutPageCounter counter(m_nPageCeiling);
    if (plat::xml::parseSaxFile(m_strInputFile, counter).code == LayoutPageCounter::kBeyond) {
        m_bTooManyPages = true;
        ok = Refuse(TooManyPagesReason(m_nPageCeiling));
    } else if (!Load(m_strInputFile, false)) {
        ok = Refuse(GetLastError().empty() ? "it does not load"
                                           : "it does not parse (" + GetLastError() + ")");
    } else if (!CreateOutput()) {
        ok = Refuse("the transcript " + m_strOutputFile + " cannot be created");
    }
    m_nPagesWritten = 0;
    if (ok) {
        if (IsBinder()) {
            m_bNeedsStructure = false;
            // The case data, each step only after the ones before it succeeded.
            using Step = bool (CXMLToScxConverter::*)();
            static constexpr struct {
                Step read;
                const char* what;
            } kCaseData[] = {{&CXMLToScxConverter::ReadStructureEntries, "structure entries"},
                             {&CXMLToScxConverter::ReadIssues, "issues"},
                             {&CXMLToScxConverter::ReadAnnotations, "annotations"},
                             {&CXMLToScxConverter::ReadSummaries, "summaries"},
                             {&CXMLToScxConverter::ReadDocLevelItems, "document-level items"},
                             {&CXMLToScxConverter::ReadDesignations, "designations"},
                             {&CXMLToScxConverter::ReadCustomProperties, "custom properties"},
                             {&CXMLToScxConverter::ReadKeyFacts, "key facts"}};
            for (const auto& step : kCaseData) {
                if ((this->*step.read)()) continue;
                ok = Refuse(std::string("its case data's ") + step.what + " cannot be read");
                break;
            }
        } else {
            m_bNeedsStructure = true;
        }
    }
    if (ok) ok = ReadBody() && (ReadHead() || Refuse("it has no transcript element"));
    if (ok) ReadVideoSources();
    if (!ok) ShowParseError();
    if (!FinishOutput() && ok) {
        ShowParseError();
        ok = Refuse("the transcript " + m_strOutputFile + " cannot be finished");
    }
    EndProgress();
    if (!ok) RecordRefusal();
    return ok;
}

bool CXMLToScxConverter::CreateOutput() {
    if (!m_Writer.Create(m_strOutputFile.c_str())) return false;
    m_bWriterOpen = true;
    OpenImportLog();
    return true;
}

bool CXMLToScxConverter::FinishOutput() {
    CloseImportLog();
    if (!m_bWriterOpen) return false;
    m_bWriterOpen = false;
    return m_Writer.Close();
}

bool CXMLToScxConverter::OpenImportLog() {
    if (!m_bKeepLog || m_bLogOpen) return m_bLogOpen;
    XErrClearError();
    const bool exists = std::filesystem::exists(m_strLogFile);
    const unsigned flags = XFILE_READWRITE | XFILE_SHARE_EXCLUSIVE | (exists ? 0u : XFILE_CREATE);
    if (m_LogFile.Open(m_strLogFile.c_str(), flags) && m_LogFile.Seek(0, 2) >= 0) {
        m_bLogOpen = true;
        return true;
    }
    m_LogFile.Close();
    if (m_pOwner) XErrShowError();
    m_bKeepLog = false;
    return false;
}

void CXMLToScxConverter::CloseImportLog() {
    if (!m_bKeepLog || !m_bLogOpen) return;
    m_LogFile.Close();
    m_bLogOpen = false;
}

bool CXMLToScxConverter::BeginProgress(int pageCount) {
    return m_Progress.Begin(m_pOwner, static_cast<std::uint64_t>(std::max(pageCount, 0)), m_strInputFile,
                            m_nFirstPageNumber, m_nPageLength, kProgressCaption);
}

bool CXMLToScxConverter::StepProgress(int position, int lineNumber, int pageNumber) {
    return m_Progress.Step(static_cast<std::uint64_t>(std::max(position, 0)), pageNumber, lineNumber,
                           m_nPagesWritten, 0);
}

void CXMLToScxConverter::EndProgress() {
    m_Progress.End(true, -1, m_nPageLength, m_nPagesWritten, 0);
}

XmlNodePtr CXMLToScxConverter::GetTranscriptElement() {
    XmlNodePtr root = GetDocumentElement();
    return IsBinder() ? Child(root, "Transcript") : root;
}

bool CXMLToScxConverter::FindLayout() {
    m_pLayout = Child(Child(GetTranscriptElement(), "Body"), "Layout");
    return static_cast<bool>(m_pLayout);
}

bool CXMLToScxConverter::ReadBody() {
    if (!FindLayout()) return Refuse("it has no transcript element with a Body and its Layout");
    if (!Child(Child(GetTranscriptElement(), "Body"), "Text")) return Refuse("its Body has no Text element");
    const XmlNodeListPtr pages = XMLDoc::SelectNodes(m_pLayout, "Page");
    if (!pages || pages.length() == 0) return Refuse("its Layout has no Page");
    const int pageCount = static_cast<int>(std::min<std::size_t>(pages.length(), 0x7FFFFFFF));
    const XmlNodePtr firstPage = pages.item(0);
    m_nFirstPageNumber = Decimal(attr(firstPage, "Number"));
    const XmlNodeListPtr firstLines = XMLDoc::SelectNodes(firstPage, "Line");
    m_nPageLength = static_cast<int>(std::min<std::size_t>(firstLines.length(), 0x7FFFFFFF));
    if (!BeginProgress(pageCount)) {
        EndProgress();
        return Refuse("the progress could not be shown");
    }

    // The page length is that of the longest page written: the first page may be a short one.
    std::size_t longest = 0;
    // A line without a number continues the number of the line before it; the body's first
    // line has none before it and starts at 1.
    int lineNumber = 1;
    // Whether the previous Line element continues onto the next one (a wrapped line).
    bool continuing = false;
    std::string label;
    for (int p = 0; p < pageCount; ++p) {
        const XmlNodePtr page = pages.item(static_cast<std::size_t>(p));
        m_Lines.clear();
        const int pageNumber = Decimal(attr(page, "Number"));
        const XmlNodeListPtr lines = XMLDoc::SelectNodes(page, "Line");
        const std::size_t lineCount = lines.length();
        for (std::size_t j = 0; j < lineCount; ++j) {
            const XmlNodePtr line = lines.item(j);
            const std::string numberText = attr(line, "Number");
            if (const int own = Decimal(numberText); own != 0) lineNumber = own;
            bool continues = false;
            if (j + 1 < lineCount) {
                const std::string next = attr(lines.item(j + 1), "Number");
                continues = next.empty() || next == numberText;
            }
            if (!StepProgress(p, lineNumber, pageNumber)) {
                m_bCancelled = true;
                EndProgress();
                return false;
            }
            const int indent = indentOf(line);
            // A new numbered line starts with an empty text and no label; a piece of a wrapped
            // line adds to what the pieces before it built. (Going by the previous element rather
            // than by this one's own number keeps the first piece of a line whose pieces repeat
            // the number, and does not carry the last line of a page into the next page.)
            if (!continuing) {
                m_strLineText.clear();
                label.clear();
            }
            bool firstChild = true;
            for (XmlNodePtr child = line.firstChild(); child; child = child.nextSibling()) {
                if (XMLDoc::GetNodeName(child) == "SpanRef") {
                    const XmlNodePtr span = NodeById(attr(child, "IDREF"));
                    if (span) {
                        if (firstChild && XMLDoc::HasAttribute(span, "Begin")) label = attr(span, "Begin");
                        appendBounded(m_strLineText, static_cast<std::size_t>(indent), ' ');
                        appendBounded(m_strLineText, withBlankRuns(ElementText(span)));
                    }
                }
                firstChild = false;
            }
            continuing = continues;
            if (continues) {
                appendBounded(m_strLineText, 1, '\n');
            } else if (m_Lines.size() < kMaxLinesPerPage) {
                m_Lines.push_back(std::make_unique<CNumberedLine>(lineNumber, m_strLineText, label));
            }
        }
        // The last line of a page never continues onto the next page.
        continuing = false;
        if (m_Lines.empty()) continue;
        longest = std::max(longest, m_Lines.size());
        CTranscriptPage transcriptPage(static_cast<std::uint32_t>(pageNumber), 0, std::move(m_Lines));
        m_Lines.clear();
        if (!m_Writer.WriteLump(transcriptPage, -1)) {
            XML_IMPORT_LOG(3, "Writing page " + std::to_string(pageNumber) + " of the transcript failed");
            EndProgress();
            return Refuse("page " + std::to_string(pageNumber) + " could not be written");
        }
        ++m_nPagesWritten;
    }
    if (longest > 0) m_nPageLength = static_cast<int>(longest);
    EndProgress();
    return true;
}

int CXMLToScxConverter::GetLineNumberOfLine(const XmlNodePtr& line) {
    const std::string id = attr(line, "ID");
    const std::string firstId = (id.size() >= 2 ? id.substr(0, id.size() - 2) : std::string()) + "00";
    const XmlNodePtr first = NodeById(firstId);
    // Without the page's first line there is nothing to count from: the line's own number.
    if (!first) return Decimal(attr(line, "Number"));
    int number = Decimal(attr(first, "Number")) - 1;
    for (XmlNodePtr node = first; node; node = node.nextSibling()) {
        if (XMLDoc::HasAttribute(node, "Number")) ++number;
        if (plat::text::equalNoCase(attr(node, "ID"), id)) break;
    }
    return number;
}

bool CXMLToScxConverter::ParsePoint(const XmlNodePtr& point, int& page, int& line, int& character) {
    const std::string id = attr(point, "LineID");
    const std::string pos = attr(point, "Pos");
    line = Decimal(id.size() >= 2 ? id.substr(id.size() - 2) : id) + 1;
    page = pageOfLineId(id);
    character = Decimal(pos);
    const XmlNodePtr element = NodeById(id);
    if (!element) return true;
    line = GetLineNumberOfLine(element);
    if (XMLDoc::HasAttribute(element, "Number")) return true;
    // A piece of a wrapped line: the character counts from the start of the numbered line, so
    // every piece before this one adds its indentation, its text and the line feed after it.
    for (XmlNodePtr node = element.previousSibling(); node; node = node.previousSibling()) {
        if (XMLDoc::GetNodeName(node) != "Line") continue;
        const XmlNodePtr spanRef = Child(node, "SpanRef");
        const XmlNodePtr span = spanRef ? NodeById(attr(spanRef, "IDREF")) : XmlNodePtr();
        const std::size_t length = span ? Trimmed(ElementText(span)).size() : 0;
        const long long sum =
            static_cast<long long>(character) + indentOf(node) + 1 + static_cast<long long>(length);
        character = static_cast<int>(std::min<long long>(sum, 0x7FFFFFFF));
        if (XMLDoc::HasAttribute(node, "Number")) break;
    }
    return true;
}

bool CXMLToScxConverter::ParsePointRange(const XmlNodePtr& element, int& startPage, int& startLine,
                                         int& startChar, int& endPage, int& endLine, int& endChar) {
    const XmlNodePtr start = Child(element, "StartPoint");
    const XmlNodePtr end = Child(element, "EndPoint");
    if (start) ParsePoint(start, startPage, startLine, startChar);
    if (end) ParsePoint(end, endPage, endLine, endChar);
    return start && end;
}

bool CXMLToScxConverter::ParseLocationRange(const XmlNodePtr& element, int& startPage, int& startLine,
                                            int& endPage, int& endLine) {
    // The number of the line named by a location, or of the nearest numbered line before
    // (start) or after (end) it; `fallback` when the walk runs out of siblings.
    const auto locate = [&](const char* name, bool backwards, const char* fallback, int& page, int& number) {
        const std::string id = attr(Child(element, name), "LineID");
        const XmlNodePtr line = id.empty() ? XmlNodePtr() : NodeById(id);
        if (!line) return false;
        std::string text = attr(line, "Number");
        for (XmlNodePtr node = line; text.empty();) {
            node = backwards ? node.previousSibling() : node.nextSibling();
            if (!node) {
                text = fallback;
                break;
            }
            text = attr(node, "Number");
        }
        number = Decimal(text);
        page = pageOfLineId(id);
        return true;
    };
    const bool startFound = locate("StartLocation", true, "1", startPage, startLine);
    const bool endFound = locate("EndLocation", false, "25", endPage, endLine);
    return startFound && endFound;
}

bool CXMLToScxConverter::ReadStructureEntries() {
    const XmlNodePtr entries = GetRootChildNode("StructureEntries");
    if (!entries) return false;
    ReadStructureEntryList(entries, 0);
    return true;
}

bool CXMLToScxConverter::ReadStructureEntryList(const XmlNodePtr& element, int level) {
    const XmlNodeListPtr children = XMLDoc::GetChildNodes(element);
    if (!children) return false;
    if (children.length() == 0) m_bNeedsStructure = true;
    static constexpr struct {
        const char* name;
        std::uint16_t type;
    } kTypes[] = {{"Witness", 1}, {"Examiner", 2},  {"Generic", 3},
                  {"Exhibit", 4}, {"Objection", 5}, {"Other", 6}};
    for (std::size_t i = 0; i < children.length(); ++i) {
        const XmlNodePtr entry = children.item(i);
        if (XMLDoc::GetNodeName(entry) != "StructureEntry") continue;
        auto item = std::make_unique<SStructureItem>();
        item->m_nLevel = level;
        const std::string type = attr(entry, "Type");
        item->m_wThird = 3;
        for (const auto& known : kTypes)
            if (type == known.name) item->m_wThird = known.type;
        int startPage = 0, startLine = 0, startChar = 0, endPage = 0, endLine = 0, endChar = 0;
        ParsePointRange(Child(entry, "TranscriptRange"), startPage, startLine, startChar, endPage, endLine,
                        endChar);
        item->m_wFirst = static_cast<std::uint16_t>(startPage);
        item->m_wSecond = static_cast<std::uint8_t>(startLine);
        item->m_strItemName = ElementText(Child(entry, "EntryTitle")).substr(0, kStructureTextRoom);
        item->m_strItemText = ElementText(Child(entry, "EntryText")).substr(0, kStructureTextRoom);
        if (m_pAuxData) m_pAuxData->m_structItems.Add(std::move(item));
        if (level < kMaxStructureLevel) ReadStructureEntryList(entry, level + 1);
    }
    return true;
}

bool CXMLToScxConverter::ReadHead() {
    const XmlNodePtr transcript = GetTranscriptElement();
    if (!transcript) return false;
    const XmlNodePtr head = Child(transcript, "Head");
    const std::string title = ElementText(Child(head, "Title"));
    const std::string date = ElementText(Child(head, "Date"));
    const XmlNodePtr flags = Child(head, "Flags");
    m_strGuid = ElementText(Child(head, "GUID"));
    if (!m_pAuxData) return true;

    m_pAuxData->m_strTxTitle = title.substr(0, kTitleRoom);
    if (date.empty()) {
        m_pAuxData->m_dwTxDate = todayPacked();
    } else {
        int parts[3] = {0, 0, 0};
        if (ScanNumbers(date, "%d-%d-%d", parts, 3) == 3)
            m_pAuxData->m_dwTxDate = (static_cast<std::uint32_t>(parts[0]) << 16) |
                                     ((static_cast<std::uint32_t>(parts[1]) & 0xFF) << 8) |
                                     (static_cast<std::uint32_t>(parts[2]) & 0xFF);
        else
            m_pAuxData->m_dwTxDate = 0;
    }
    m_pAuxData->m_dwStatus = 0;
    if (attr(flags, "IsDraft") == "Yes") m_pAuxData->m_dwStatus |= CTXAuxData::kStatusDraft;
    if (attr(flags, "IsSealed") == "Yes") m_pAuxData->m_dwStatus |= CTXAuxData::kStatusSealed;
    if (attr(flags, "IsSigned") == "Yes") m_pAuxData->m_dwStatus |= CTXAuxData::kStatusSigned;

    // A text that is not a GUID stores zeros; saving the transcript gives it a new one.
    std::string guidText = m_strGuid;
    if (guidText.size() == 38 && guidText.front() == '{' && guidText.back() == '}')
        guidText = guidText.substr(1, 36);
    GUID guid{};
    if (!GuidFromString(guidText.c_str(), guid)) guid = GUID{};
    m_pAuxData->m_guidTx = guid;
    return true;
}

bool CXMLToScxConverter::ReadVideoSources() {
    const XmlNodePtr sources = Child(GetRootChildNode("VideoEx"), "VideoSources");
    const XmlNodeListPtr list = XMLDoc::SelectNodes(sources, "VideoSource");
    if (!list || list.length() == 0) return false;
    m_strVideoSyncFile = m_strInputFile;
    return true;
}

bool CXMLToScxConverter::ReadExhibits() {
    return false;
}
