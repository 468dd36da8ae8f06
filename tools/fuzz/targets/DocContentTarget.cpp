// A native document's side files as the document view reads them: the page-info file through
// the page list and the page-by-page reader, and the word-offset file through the streaming
// read and the DOM walk, with word lookups over what was read and the paragraphs cut into lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "docview/ViewerTech.h"
#include "docview/content/PageMLDoc.h"
#include "docview/content/ViewerTechLines.h"
#include "docview/content/ViewerTechPageInfo.h"
#include "docview/content/ViewerTechWordInfo.h"
#include "foundation/xml/XMLDoc.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {

// One reference on the document-viewing layer for the whole run, taken before any workspace
// looks at the temporary folder.
void holdLayer() {
    static const bool started = ViewerTechInit();
    (void)started;
}

// The page of a position by walking the entries in file order.
std::uint16_t pageByWalk(const CViewerTechPageInfo& info, std::uint32_t position) {
    bool endsBefore = false;
    for (const auto& entry : info.GetEntries()) {
        if (entry.first <= position && position <= entry.last) return entry.ordinal;
        if (entry.last < position) endsBefore = true;
    }
    if (endsBefore) return info.GetEntries().back().ordinal;
    // Otherwise the page of the greatest (after every entry) or the least name, by the ordinal of
    // its first entry; with no entries, the names' bounds.
    const bool after = position > info.m_lastOffset;
    const SPageInfoEntry* chosen = nullptr;
    for (const auto& entry : info.GetEntries())
        if (!chosen || (after ? entry.name > chosen->name : entry.name < chosen->name)) chosen = &entry;
    if (chosen) return chosen->ordinal;
    return after ? info.m_greatestName : info.m_leastName;
}

bool inBodyByWalk(const CViewerTechPageInfo& info, std::uint32_t position, bool inclusiveEnd) {
    const auto& ranges = info.GetBodyRanges();
    if (ranges.empty()) return false;
    const auto before = [&](std::uint32_t end) { return inclusiveEnd ? position <= end : position < end; };
    if (before(ranges.front().end)) return true;
    for (std::size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].start <= position && before(ranges[i].end)) return true;
    return position >= ranges.back().start;
}

// The page-by-page reading done over the DOM, element by element: the entries the streaming
// reader must give for a file that parses.
void walkPages(const plat::xml::Node& node, std::vector<SPageInfoEntry>& entries) {
    using plat::xml::Node;
    using plat::xml::NodeType;
    for (Node page = node.firstChild(); page; page = page.nextSibling()) {
        if (page.type() != NodeType::Element) continue;
        if (page.name() == "page") {
            const auto ordinal = static_cast<std::uint16_t>(std::atoi(page.attribute("ordinal").c_str()));
            const auto name = static_cast<std::uint16_t>(std::atoi(page.attribute("name").c_str()));
            std::uint32_t first = 0xFFFFFFFFu, last = 0;
            for (Node body = page.firstChild(); body; body = body.nextSibling()) {
                if (body.type() != NodeType::Element || body.name() != "body") continue;
                for (Node run = body.firstChild(); run; run = run.nextSibling()) {
                    if (run.type() != NodeType::Element || !run.hasAttribute("startoffset") ||
                        !run.hasAttribute("endoffset"))
                        continue;
                    const auto s =
                        static_cast<std::uint32_t>(std::atoi(run.attribute("startoffset").c_str()));
                    const auto e = static_cast<std::uint32_t>(std::atoi(run.attribute("endoffset").c_str()));
                    if (s >= e - 1) continue;
                    first = std::min(first, s);
                    last = std::max(last, e);
                }
                if (first < last) entries.push_back({ordinal, name, first, last});
            }
        }
        walkPages(page, entries);
    }
}

// The quick lookups answer as the walks of the file order do.
void checkLookups(CViewerTechPageInfo& info) {
    std::vector<std::uint32_t> probes = {0, 1, 0xFFFFFFFFu, info.m_firstOffset, info.m_lastOffset};
    std::size_t count = 0;
    for (const auto& entry : info.GetEntries()) {
        FUZZ_CHECK(entry.first < entry.last);
        FUZZ_CHECK(info.m_firstOffset <= entry.first && entry.last <= info.m_lastOffset);
        if (++count > 64) continue;
        for (std::uint32_t p :
             {entry.first - 1, entry.first, entry.first + 1, entry.last - 1, entry.last, entry.last + 1})
            probes.push_back(p);
    }
    for (const std::uint32_t p : probes) {
        FUZZ_CHECK(info.GetPage(p) == pageByWalk(info, p));
        FUZZ_CHECK(info.IsInBody(p, true) == inBodyByWalk(info, p, true));
        FUZZ_CHECK(info.IsInBody(p, false) == inBodyByWalk(info, p, false));
    }
    for (const auto& range : info.GetBodyRanges()) FUZZ_CHECK(range.start < range.end);
}

// Opens the reads the parser keeps to itself.
class Reader : public CViewerTechWordInfo {
public:
    using CViewerTechWordInfoParser::ReadDom;
    using CViewerTechWordInfoParser::ReadSax;
};

// Word lookups at and around each paragraph's start: answers or the kit's exception, nothing else.
void lookUp(Reader& reader) {
    for (std::size_t i = 0; i < reader.m_Paragraphs.size() && i < 32; ++i) {
        const ParagraphData& paragraph = reader.m_Paragraphs[i];
        for (const std::uint32_t p :
             {paragraph.m_position, paragraph.m_position + 1,
              paragraph.m_position + static_cast<std::uint32_t>(paragraph.m_text.size())}) {
            std::string text, word, before, after;
            reader.GetText(p, p + 8, text, 0, true, true);
            FUZZ_CHECK(text.size() <= 8);
            reader.GetWord(p, word);
            try {
                reader.GetWordWithContext(p, 4, before, word, after);
            } catch (CVXException* e) {
                FUZZ_CHECK(e->GetType() == 1);
                delete e;
            }
        }
    }
}

// The paragraphs read cut into lines over two pages (0..999 and 1000..4999) and over page
// information without pages: the cut is refused, or it makes no more lines than the positions
// the paragraphs may span and their text, each of one to 81 positions.
void cutLines(Workspace& workspace, const Reader& reader) {
    static const std::string twoPages =
        "<pageml><page ordinal=\"1\" name=\"1\"><body><run startoffset=\"0\" endoffset=\"999\"/></body>"
        "</page><page ordinal=\"2\" name=\"2\"><body><run startoffset=\"1000\" endoffset=\"4999\"/>"
        "</body></page></pageml>";
    static const std::string noPages = "<pageml/>";
    std::uint64_t bound = CViewerTechLines::kGapAllowance;
    for (const ParagraphData& paragraph : reader.m_Paragraphs) bound += 2 * paragraph.m_text.size() + 2;
    for (const std::string* pages : {&twoPages, &noPages}) {
        CViewerTechLines lines;
        const std::string pagePath = workspace.writeInput(
            "lines-page.xml", reinterpret_cast<const std::uint8_t*>(pages->data()), pages->size());
        lines.m_PageInfo.Load(pagePath, true);
        lines.m_WordInfo.m_Paragraphs = reader.m_Paragraphs;
        lines.m_WordInfo.m_strPath = reader.m_strPath;
        lines.m_WordInfo.m_bDeleteOnClose = false;
        lines.m_WordInfo.m_bOpen = true;
        const bool fits = lines.CheckParagraphs();
        try {
            FUZZ_CHECK(lines.ParseParagraphs(lines.m_PageInfo.m_firstOffset, lines.m_PageInfo.m_lastOffset) ==
                       fits);
        } catch (CVXException* e) {
            // A line crossing into a page the page information does not hold.
            FUZZ_CHECK(fits && e->GetType() == 1);
            delete e;
        }
        FUZZ_CHECK(lines.m_ParagraphLines.size() <= bound);
        for (const ParagraphLine& line : lines.m_ParagraphLines) {
            FUZZ_CHECK(line.DocumentLength() >= 1 && line.DocumentLength() <= 81);
            FUZZ_CHECK(line.start <= line.end);
        }
        try {
            lines.GetLine(static_cast<std::uint32_t>(lines.m_ParagraphLines.size()));
            FUZZ_CHECK(false);
        } catch (CVXException* e) {
            FUZZ_CHECK(e->GetType() == 1);
            delete e;
        }
    }
}

}  // namespace

void fuzzPageInfo(const std::uint8_t* data, std::size_t size) {
    holdLayer();
    Workspace workspace;
    const std::string path = workspace.writeInput("page.xml", data, size);
    CPageMLDoc list;
    list.Load(path);
    const int pages = list.GetPageCount();
    for (const auto& page : list.GetPages()) {
        const auto bounds = page.GetBodyBounds();
        FUZZ_CHECK(bounds.first >= 1);
        FUZZ_CHECK(!page.body.empty() || (bounds.first == 1 && bounds.second == 0));
    }
    FUZZ_CHECK(list.FindPageAtPosition(0xFFFFFFFFu).ordinal == -1 ||
               list.FindPageAtPosition(0xFFFFFFFFu).Contains(0xFFFFFFFFu));

    CViewerTechPageInfo fromList;
    FUZZ_CHECK(fromList.LoadFromPageMLDoc(list));
    FUZZ_CHECK(fromList.GetPageCount() <= pages);
    checkLookups(fromList);

    CViewerTechPageInfo loaded;
    FUZZ_CHECK(loaded.Load(path, false));
    FUZZ_CHECK(loaded.IsLoaded());
    // The streaming read gives the entries of the DOM walk (when the DOM reads the file at all).
    XMLDoc dom(1);
    if (dom.Load(path, true) && dom.GetDocument()) {
        std::vector<SPageInfoEntry> expected;
        walkPages(dom.GetDocument()->node(), expected);
        const auto& got = loaded.GetEntries();
        FUZZ_CHECK(got.size() == expected.size());
        for (std::size_t i = 0; i < got.size() && i < expected.size(); ++i)
            FUZZ_CHECK(got[i].ordinal == expected[i].ordinal && got[i].name == expected[i].name &&
                       got[i].first == expected[i].first && got[i].last == expected[i].last);
    }
    checkLookups(loaded);
    // A page the list does not hold is reported through the kit's exception.
    try {
        loaded.GetPageRange(-1);
    } catch (CVXException* e) {
        FUZZ_CHECK(e->GetType() == 1);
        delete e;
    }
    loaded.Clear();
    FUZZ_CHECK(loaded.GetPageCount() == 0 && loaded.m_firstOffset == 0xFFFFFFFFu);
}

void fuzzWordOffsets(const std::uint8_t* data, std::size_t size) {
    holdLayer();
    Workspace workspace;
    const std::string path = workspace.writeInput("words.xml", data, size);
    Reader reader;
    reader.m_bDeleteOnClose = false;
    reader.m_strPath = path;
    if (reader.ReadSax(path)) {
        reader.m_bOpen = true;
        lookUp(reader);
        cutLines(workspace, reader);
    }
    // The streaming read may have rewritten an e-mail's file: the DOM walk reads what is there.
    if (reader.ReadDom(path)) {
        FUZZ_CHECK(reader.m_bOpen);
        lookUp(reader);
    } else {
        FUZZ_CHECK(!reader.m_bOpen);
    }
    reader.Close();
}

}  // namespace fuzz
