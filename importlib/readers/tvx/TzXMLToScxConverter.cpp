/*
 * Turns an XML transcript into a paged container: Convert loads the input, opens the output, then
 * reads head, video clips, exhibits and body in that order. In the body, text gathers in
 * m_strLineText until the next numbered line or page break emits it into m_Lines, and a break with
 * a nonzero number writes the gathered lines as the page it closes. Front matter is buffered up to
 * its break first, because its layout depends on whether its lines are numbered; proceedings are
 * emitted as they are walked. A cancel, a failed write or too many pages sets m_bStopped, which
 * the walkers test through Reading().
 */
#include "importlib/readers/tvx/TzXMLToScxConverter.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include "devkit/VXLogger.h"
#include "importlib/readers/xml/XmlReadHelpers.h"
#include "platform/text/CharClass.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TranscriptPage.h"

using xmlimport::Child;
using xmlimport::Decimal;

namespace {

// The container keeps a line's text with a 16-bit length and a page's lines with a 16-bit count.
constexpr std::size_t kMaxLineText = 0xFFFF;
constexpr std::size_t kMaxLinesPerPage = 0xFFFF;
constexpr std::size_t kTitleRoom = 254;

std::string Attr(const XmlNodePtr& node, const char* name) {
    return XMLDoc::GetAttributeValue(node, name);
}

// The size test comes first because the subtraction is unsigned and would wrap for a longer text.
// A text of 65,530 bytes takes 5 more; one already at the limit takes nothing.
void AppendBounded(std::string& text, const std::string& more) {
    if (text.size() < kMaxLineText) text.append(more, 0, kMaxLineText - text.size());
}

std::string Bounded(const std::string& text) {
    return text.substr(0, kMaxLineText);
}

bool SameIgnoringCase(const std::string& a, const char* b) {
    return plat::text::toLower(a) == plat::text::toLower(b);
}

// The base name of a file: without its folder and its extension.
std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Without a dot rfind gives npos and the whole name stays; "a.b.pdf" gives "a.b".
    return name.substr(0, name.rfind('.'));
}

// Packs the local date as year << 16 | month << 8 | day, the layout ReadHead uses for a parsed
// date: 15 March 2024 is 0x07E8030F.
std::uint32_t TodayPacked() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (static_cast<std::uint32_t>(local.tm_year + 1900) << 16) |
           (static_cast<std::uint32_t>(local.tm_mon + 1) << 8) | static_cast<std::uint32_t>(local.tm_mday);
}

}  // namespace

CTzXMLToScxConverter::CTzXMLToScxConverter(CTXAuxData* auxData, CPtfData* ptfData)
    : CXMLToScxConverter(auxData, ptfData) {
    m_nFirstPageNumber = 0;
}

CTzXMLToScxConverter::~CTzXMLToScxConverter() {
    // The copy stays open after Convert, so its last lines may sit in the stream's buffer until
    // the converter is destroyed or SetTextCopy is called with another path.
    if (m_pTextCopy) std::fclose(m_pTextCopy);
}

// A null path is turned away before the current copy is closed, so that copy goes on. When the new
// file cannot be opened, m_pTextCopy is null and EmitLine skips the copying.
bool CTzXMLToScxConverter::SetTextCopy(const char* path) {
    if (!path) return false;
    if (m_pTextCopy) std::fclose(m_pTextCopy);
    m_strTextCopy = path;
    m_pTextCopy = std::fopen(path, "wb");
    if (!m_pTextCopy) VXLogPPDebugF("CTzXMLToScxConverter: cannot open the text copy '%s'", path);
    return true;
}

// Gives an empty node when the document element has another name; each reader asks here first and
// returns false on it.
XmlNodePtr CTzXMLToScxConverter::Root() {
    XmlNodePtr root = GetDocumentElement();
    return root && XMLDoc::GetNodeName(root) == "Transcript" ? root : XmlNodePtr();
}

// The output is created before the document element is checked, so from there on a failure does
// not return early: it is gathered in `ok`, and FinishOutput and EndProgress still run.
// RecordRefusal comes last, once the final reason is known.
bool CTzXMLToScxConverter::Convert() {
    m_bCancelled = false;
    m_strRefusal.clear();
    m_bTooManyPages = false;
    if (m_pAuxData) m_pAuxData->Reset();
    if (!Load(m_strInputFile, true)) {
        Refuse(GetLastError().empty() ? "it does not load" : "it does not parse (" + GetLastError() + ")");
        RecordRefusal();
        return false;
    }
    if (!CreateOutput()) {
        Refuse("the transcript " + m_strOutputFile + " cannot be created");
        RecordRefusal();
        return false;
    }
    m_nPagesWritten = 0;
    bool ok = ReadHead() || Refuse("its document element is not a Transcript");
    // The reader stands left of &&, so it runs whatever `ok` already holds and can only turn the
    // result to false.
    ok = ReadVideoSources() && ok;
    ok = ReadExhibits() && ok;
    ok = ReadBody() && ok;
    if (!FinishOutput()) ok = Refuse("the transcript " + m_strOutputFile + " cannot be finished");
    // The progress is ended also after a failed finish, so that the owner window comes back.
    EndProgress();
    if (!ok) RecordRefusal();
    return ok;
}

// Fails only for a missing Transcript root; without auxiliary data there is nothing to fill and it
// succeeds. An absent date becomes today's, while a malformed one becomes 0, so the two cases can
// be told apart.
bool CTzXMLToScxConverter::ReadHead() {
    const XmlNodePtr root = Root();
    if (!root) return false;
    if (!m_pAuxData) return true;
    // Ten characters hold "2024/03/15", which packs to 0x07E8030F; a time after the date is cut
    // off. Month and day are masked to 8 bits below so that an oversized number cannot spill into
    // its neighbour.
    const std::string date = Attr(root, "Date").substr(0, 10);
    if (date.empty()) {
        m_pAuxData->m_dwTxDate = TodayPacked();
    } else {
        // A date without three numbers stores 0.
        int parts[3] = {0, 0, 0};
        m_pAuxData->m_dwTxDate = xmlimport::ScanNumbers(date, "%d/%d/%d", parts, 3) == 3
                                     ? (static_cast<std::uint32_t>(parts[0]) << 16) |
                                           ((static_cast<std::uint32_t>(parts[1]) & 0xFF) << 8) |
                                           (static_cast<std::uint32_t>(parts[2]) & 0xFF)
                                     : 0;
    }
    const std::string name = Attr(root, "Name");
    // An absent name leaves the title as it is, whereas the case name is overwritten, even with
    // empty text, whenever CaseInfo exists.
    if (!name.empty()) m_pAuxData->m_strTxTitle = name.substr(0, kTitleRoom);
    if (const XmlNodePtr caseInfo = Child(Child(root, "TranscriptInformation"), "CaseInfo"))
        m_pAuxData->m_strCaseName = Attr(caseInfo, "Name").substr(0, kTitleRoom);
    return true;
}

bool CTzXMLToScxConverter::ReadVideoSources() {
    const XmlNodePtr root = Root();
    if (!root) return false;
    const XmlNodePtr videos = Child(Child(root, "TranscriptInformation"), "Videos");
    // Clips are optional: neither a transcript without them nor a caller without a list is an
    // error.
    if (!videos || !m_pVideoPoints) return true;
    for (XmlNodePtr video = videos.firstChild(); video; video = video.nextSibling()) {
        if (video.type() != plat::xml::NodeType::Element ||
            !SameIgnoringCase(XMLDoc::GetNodeName(video), "Video"))
            continue;
        STvxVideoPoint point;
        point.m_sFileName = Attr(video, "Filename");
        point.m_nStartLine = Decimal(Attr(video, "startLineNum"));
        point.m_nEndLine = Decimal(Attr(video, "endLineNum"));
        point.m_nStartMs = Decimal(Attr(video, "startMs"));
        point.m_nEndMs = Decimal(Attr(video, "endMs"));
        // Clips are appended in document order; whatever the caller's list already held stays in
        // front.
        m_pVideoPoints->push_back(point);
    }
    return true;
}

// Matches each Exhibit to a package file by the lower-case stem of its file name and adds the link
// names to that entry. An exhibit without a match is logged and skipped, and the result stays
// true.
bool CTzXMLToScxConverter::ReadExhibits() {
    const XmlNodePtr root = Root();
    if (!root) return false;
    const XmlNodePtr exhibits = Child(Child(root, "TranscriptInformation"), "Exhibits");
    for (XmlNodePtr exhibit = exhibits ? exhibits.firstChild() : XmlNodePtr(); exhibit;
         exhibit = exhibit.nextSibling()) {
        if (XMLDoc::GetNodeName(exhibit) != "Exhibit") continue;
        // Must be built like the map's keys: "docs\EX12.PDF" looks up "ex12".
        const std::string key = plat::text::toLower(BaseName(Attr(exhibit, "Filename")));
        const std::string name = plat::text::toLower(Attr(exhibit, "Name"));
        // The default iterator only fills the type when there is no lookup; the tests in the next
        // condition short-circuit before it could be compared.
        const auto found = m_pExhibits && !key.empty() ? m_pExhibits->find(key) : TvxExhibitMap::iterator();
        if (!m_pExhibits || key.empty() || found == m_pExhibits->end()) {
            VXLogPPDebugF("CTzXMLToScxConverter - no exhibit mapped to %s or %s", name.c_str(), key.c_str());
            continue;
        }
        STvxExhibitEntry& entry = found->second;
        const auto addLink = [&entry](const std::string& link) {
            entry.m_LinkNames.push_back(link);
            VXLogPPDebugF("Parse TVX transcript.xml; link %s for exhibit %s", link.c_str(),
                          entry.m_sFileName.c_str());
        };
        // The Name attribute gives the first link and each Name child one more, so a single file
        // can be reached through several names.
        if (!name.empty()) addLink(name);
        for (XmlNodePtr child = exhibit.firstChild(); child; child = child.nextSibling())
            if (XMLDoc::GetNodeName(child) == "Name")
                addLink(plat::text::toLower(XMLDoc::GetNodeText(child)));
    }
    return true;
}

// Front matter and Speech must both be present before the progress begins. Afterwards the flags
// tell why the walk stopped: too many pages and a failed write get a refusal text, while a cancel
// just returns false.
bool CTzXMLToScxConverter::ReadBody() {
    const XmlNodePtr root = Root();
    if (!root) return false;
    const int totalPages = Decimal(Attr(root, "TotalPages"));
    const XmlNodePtr body = Child(root, "TranscriptBody");
    const XmlNodePtr frontMatter = Child(body, "FrontMatter");
    const XmlNodePtr speech = Child(Child(body, "Proceedings"), "Speech");
    if (!frontMatter || !speech)
        return Refuse("its TranscriptBody lacks the FrontMatter or the Proceedings' Speech");
    m_nPageLength = 25;
    m_nFirstPageNumber = 1;
    if (!BeginProgress(totalPages)) return Refuse("the progress could not be shown");
    m_bStopped = false;
    WalkFrontMatter(frontMatter);
    if (Reading()) WalkProceedings(speech);
    if (m_bTooManyPages) return Refuse(TooManyPagesReason(m_nPageCeiling));
    if (m_bWriteFailed) return Refuse("page " + std::to_string(m_nPageNumber) + " could not be written");
    return !m_bCancelled;
}

void CTzXMLToScxConverter::MapLine(std::int32_t absolute, int lineNumber) {
    if (!m_pLineMap) return;
    const auto value =
        (static_cast<std::uint32_t>(m_nPageIndex) << 8) | (static_cast<std::uint32_t>(lineNumber) & 0xFF);
    m_pLineMap->emplace(absolute, static_cast<std::int32_t>(value));
}

// Moves the gathered text and label into m_Lines under the current line number, of which the low 8
// bits are kept (300 becomes 44). A line beyond the page's limit is left out of the page but still
// goes to the text copy.
void CTzXMLToScxConverter::EmitLine() {
    if (!Reading()) return;
    // Copied because the member is cleared for the next line before the text copy is written.
    const std::string text = m_strLineText;
    if (m_Lines.size() < kMaxLinesPerPage)
        m_Lines.push_back(std::make_unique<CNumberedLine>(m_nLineNumber & 0xFF, text, m_strLabel));
    m_strLineText.clear();
    m_strLabel.clear();
    // A false return is the user's cancel. The line is already in m_Lines, but WritePage refuses
    // once m_bStopped is set, so the unfinished page is not written.
    if (!StepProgress(m_nPageNumber, m_nLineNumber, m_nPageNumber)) {
        m_bCancelled = true;
        m_bStopped = true;
        return;
    }
    if (m_pTextCopy) {
        std::fwrite(text.data(), 1, text.size(), m_pTextCopy);
        std::fputc('\n', m_pTextCopy);
    }
}

// Empty text means that nothing is pending, so a numbered line without text is held as a single
// blank; here that blank is turned back into an empty line before it is emitted.
void CTzXMLToScxConverter::EmitPendingLine() {
    if (m_strLineText.empty()) return;
    if (m_strLineText == " ") m_strLineText.clear();
    EmitLine();
}

// A page without lines is not written and takes no page index, which keeps the indexes in the line
// map in step with the pages in the container.
void CTzXMLToScxConverter::WritePage() {
    if (!Reading() || m_Lines.empty()) return;
    // Tested before writing, so exactly m_nPageCeiling pages fit and the next one stops the
    // reading.
    if (static_cast<std::size_t>(m_nPagesWritten) >= m_nPageCeiling) {
        m_bTooManyPages = true;
        m_bStopped = true;
        return;
    }
    CTranscriptPage page(static_cast<std::uint32_t>(m_nPageNumber), 0, std::move(m_Lines), m_strHeader,
                         m_strFooter);
    // Gives the next page a surely empty vector after the move, also when the write below fails.
    m_Lines.clear();
    if (!m_Writer.WriteLump(page, -1)) {
        VXLogPPDebugF("CTzXMLToScxConverter: writing page %d failed", m_nPageNumber);
        m_bWriteFailed = true;
        m_bStopped = true;
        return;
    }
    // Both counters advance only after a successful write; MapLine depends on that for the next
    // page's lines.
    ++m_nPagesWritten;
    ++m_nPageIndex;
}

void CTzXMLToScxConverter::WalkFrontMatter(const XmlNodePtr& frontMatter) {
    for (XmlNodePtr child = frontMatter.firstChild(); child && Reading(); child = child.nextSibling()) {
        const std::string name = XMLDoc::GetNodeName(child);
        if (SameIgnoringCase(name, "pbreak")) {
            FrontMatterBreak(child);
        } else if (SameIgnoringCase(name, "Para")) {
            for (XmlNodePtr item = child.firstChild(); item && Reading(); item = item.nextSibling()) {
                const std::string itemName = XMLDoc::GetNodeName(item);
                if (itemName == "Line")
                    FrontMatterLine(item);
                else if (itemName == "pbreak")
                    FrontMatterBreak(item);
            }
        } else if (name == "Line") {
            FrontMatterLine(child);
        }
    }
}

void CTzXMLToScxConverter::FrontMatterLine(const XmlNodePtr& line) {
    const int number = Decimal(Attr(line, "Number"));
    // One numbered line selects the numbered layout in FlushFrontMatter for its page and for the
    // later front matter pages, as nothing clears the flag.
    if (number != 0) m_bNumberedFrontMatter = true;
    const std::string text = XMLDoc::GetNodeText(line);
    // Only an empty line marked Empty is dropped; an unmarked one is kept and takes up a line.
    if (text.empty() && XMLDoc::HasAttribute(line, "Empty")) return;
    m_FrontMatter.push_back({Bounded(text), number, Decimal(Attr(line, "AbsNum"))});
}

// A break closes the page before it: its footer is set before the flush because it belongs to that
// page, its header after it because it belongs to the next. A break numbered 0 changes footer and
// header but lets the lines run on.
void CTzXMLToScxConverter::FrontMatterBreak(const XmlNodePtr& pbreak) {
    m_nPageNumber = Decimal(Attr(pbreak, "Number"));
    if (const XmlNodePtr footer = Child(pbreak, "footer")) m_strFooter = XMLDoc::GetNodeText(footer);
    if (m_nPageNumber != 0) {
        m_nLastPageBreak = m_nPageNumber;
        FlushFrontMatter();
    }
    if (const XmlNodePtr header = Child(pbreak, "header")) m_strHeader = XMLDoc::GetNodeText(header);
}

// Lays out the buffered lines as one page and writes it. With numbered lines, an unnumbered one
// continues the line before it; without them, the lines are counted from 1.
void CTzXMLToScxConverter::FlushFrontMatter() {
    m_strLineText.clear();
    m_strLabel.clear();
    if (m_bNumberedFrontMatter) {
        for (const SFrontLine& entry : m_FrontMatter) {
            if (!Reading()) break;
            if (entry.number != 0) {
                // Emits the previous line together with its continuations; it must run before
                // number and text are replaced.
                EmitPendingLine();
                m_strLabel.clear();
                m_strLineText = entry.text.empty() ? std::string(" ") : entry.text;
                m_nAbsLine = entry.absolute;
                m_nLineNumber = entry.number;
                MapLine(m_nAbsLine, m_nLineNumber);
            } else {
                AppendBounded(m_strLineText, "\n");
                AppendBounded(m_strLineText, entry.text);
                // A continuation has no absolute number used here, so it maps again to the line it
                // continues.
                MapLine(m_nAbsLine, m_nLineNumber);
            }
        }
    } else {
        // More than 25 lines: the first ones are joined in pairs until 25 numbered lines remain.
        const std::size_t count = m_FrontMatter.size();
        std::size_t joins = count >= 25 ? count - 25 : 0;
        bool joinPending = false;
        m_nLineNumber = 1;
        for (std::size_t i = 0; i < count && Reading(); ++i) {
            const SFrontLine& entry = m_FrontMatter[i];
            MapLine(entry.absolute, m_nLineNumber);
            if (joinPending) {
                AppendBounded(m_strLineText, "\n");
                AppendBounded(m_strLineText, entry.text);
            } else {
                m_strLineText = entry.text;
            }
            // The last line never opens a pair, since no partner follows to complete and emit it.
            if (joins > 0 && i + 1 < count && !joinPending) {
                --joins;
                joinPending = true;
            } else {
                // Emitted directly, so that an empty line also takes its number.
                EmitLine();
                ++m_nLineNumber;
                joinPending = false;
            }
        }
    }
    // Only the numbered layout can still hold text here: its last line waits for a successor that
    // does not come.
    EmitPendingLine();
    m_FrontMatter.clear();
    WritePage();
}

void CTzXMLToScxConverter::WalkProceedings(const XmlNodePtr& speech) {
    for (XmlNodePtr child = speech.firstChild(); child && Reading(); child = child.nextSibling()) {
        const std::string name = XMLDoc::GetNodeName(child);
        if (name == "pbreak") {
            ProceedingsBreak(child);
        } else if (name == "Para") {
            for (XmlNodePtr item = child.firstChild(); item && Reading(); item = item.nextSibling()) {
                const std::string itemName = XMLDoc::GetNodeName(item);
                if (itemName == "Line") {
                    ProceedingsLine(item);
                } else if (itemName == "pbreak") {
                    // Inside a paragraph the pending line ends even at a break numbered 0;
                    // directly under Speech such a break leaves it open.
                    EmitPendingLine();
                    ProceedingsBreak(item);
                }
            }
        } else if (name == "Line") {
            ProceedingsLine(child);
        }
    }
    // Lines after the last numbered page break make one more page, numbered one past it.
    if (!Reading()) return;
    if (!m_strLineText.empty()) EmitLine();
    // Empty when the document ends with a numbered break, so no extra page is made.
    if (!m_Lines.empty()) {
        m_nPageNumber = m_nLastPageBreak + 1;
        WritePage();
    }
}

void CTzXMLToScxConverter::ProceedingsBreak(const XmlNodePtr& pbreak) {
    // Set before the line is emitted, because the number is that of the page being closed:
    // progress and WritePage both use it.
    m_nPageNumber = Decimal(Attr(pbreak, "Number"));
    if (const XmlNodePtr footer = Child(pbreak, "footer")) m_strFooter = XMLDoc::GetNodeText(footer);
    if (m_nPageNumber != 0) {
        m_nLastPageBreak = m_nPageNumber;
        // A single blank stays a blank line here.
        if (!m_strLineText.empty()) EmitLine();
        WritePage();
    }
    if (const XmlNodePtr header = Child(pbreak, "header")) m_strHeader = XMLDoc::GetNodeText(header);
}

// A numbered line first emits the one before it and then becomes the pending line; an unnumbered
// one is appended to the pending line.
void CTzXMLToScxConverter::ProceedingsLine(const XmlNodePtr& line) {
    m_nAbsLine = Decimal(Attr(line, "AbsNum"));
    const int number = Decimal(Attr(line, "Number"));
    const std::string text = XMLDoc::GetNodeText(line);
    if (number != 0) {
        EmitPendingLine();
        // Emitting may have met a cancel; no new line is begun then.
        if (!Reading()) return;
        // Must follow EmitPendingLine, which takes the old label for the previous line and clears
        // it. A stamp counts only with a colon: "00:01:05" is kept, "65" is not.
        m_strLabel = Attr(line, "TimeStamp");
        if (m_strLabel.find(':') == std::string::npos) m_strLabel.clear();
        m_strLineText = text.empty() ? std::string(" ") : Bounded(text);
        m_nLineNumber = number;
    } else {
        // A continuation marked Empty adds no line feed, so it leaves no blank row in the line.
        if (!XMLDoc::HasAttribute(line, "Empty")) AppendBounded(m_strLineText, "\n");
        AppendBounded(m_strLineText, text);
    }
    // A continuation maps its own absolute number to the number of the line it continues.
    MapLine(m_nAbsLine, m_nLineNumber);
}
