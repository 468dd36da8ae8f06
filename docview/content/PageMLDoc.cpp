/*
 * Turns page-info XML into a list of page records and finds pages by character position or by
 * ordinal. Load hands the file to the XML document and Parse appends one record for each page
 * element. The lookups walk the list in load order, so the first match wins, and a Load that grows
 * the list can invalidate page references handed out before it.
 */
#include "docview/content/PageMLDoc.h"

#include <cstdlib>

#include "docview/ViewerTech.h"
#include "foundation/xml/XMLDoc.h"

namespace {

using plat::xml::Node;
using plat::xml::NodeType;

// The idx-th element child of a node (from 0); text and comment nodes are not counted.
Node elementChild(const Node& node, int index) {
    for (Node child = node.firstChild(); child; child = child.nextSibling()) {
        if (child.type() != NodeType::Element) continue;
        if (index-- == 0) return child;
    }
    return {};
}

void readRuns(const Node& area, std::vector<SOffsetSpan>& out) {
    for (Node child = area.firstChild(); child; child = child.nextSibling()) {
        if (child.type() != NodeType::Element) continue;
        // A run needs both ends; an element that lacks either attribute is passed over rather than
        // read as 0.
        if (!child.hasAttribute("startoffset") || !child.hasAttribute("endoffset")) continue;
        out.push_back({static_cast<std::uint32_t>(std::atoi(child.attribute("startoffset").c_str())),
                       static_cast<std::uint32_t>(std::atoi(child.attribute("endoffset").c_str()))});
    }
}

bool inAny(const std::vector<SOffsetSpan>& runs, std::uint32_t position) {
    for (const auto& run : runs)
        if (run.start <= position && position <= run.end) return true;
    return false;
}

}  // namespace

bool SPageMLPage::Contains(std::uint32_t position) const {
    return inAny(body, position) || inAny(second, position) || inAny(third, position);
}

std::pair<std::uint32_t, std::uint32_t> SPageMLPage::GetBodyBounds() const {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    for (const auto& run : body) {
        // The lowest start wins, but a 0 gives way to the next run's start: runs 0-4 and 5-9 give
        // (5, 9), and runs 5-9 and 2-3 give (2, 9).
        if (first == 0 || run.start < first) first = run.start;
        if (run.end > last) last = run.end;
    }
    if (first == 0) first = 1;
    return {first, last};
}

CPageMLDoc::CPageMLDoc() : m_doc(std::make_unique<XMLDoc>(1)) {
    ViewerTechInit();
}

CPageMLDoc::~CPageMLDoc() {
    // Members are destroyed after this body, so the document is dropped by hand to be gone before
    // the layer's reference is released.
    m_doc.reset();
    ViewerTechDeInit();
}

void CPageMLDoc::Load(const std::string& path) {
    m_path = path;
    m_doc->Load(path, true);
    Parse();
}

// Areas are taken among the element children of a page, so indentation and comments in the
// file (white-space text between elements) neither shift the areas nor stop the read.
void CPageMLDoc::Parse() {
    XmlDocumentPtr* document = m_doc->GetDocument();
    if (!document) return;
    const XmlNodeListPtr pages = document->node().selectNodes("//page");
    // The texts of "ordinal" and "name" carry over to a later page that lacks them.
    std::string ordinalText = "0";
    std::string nameText = "0";
    for (std::size_t i = 0; i < pages.length(); ++i) {
        const Node page = pages.item(i);
        if (page.hasAttribute("ordinal")) ordinalText = page.attribute("ordinal");
        if (page.hasAttribute("name")) nameText = page.attribute("name");
        SPageMLPage record;
        record.ordinal = std::atoi(ordinalText.c_str());
        record.name = std::atoi(nameText.c_str());
        // The order here ties element child 0 to the body, 1 to the second area and 2 to the
        // third.
        std::vector<SOffsetSpan>* areas[] = {&record.body, &record.second, &record.third};
        for (int k = 0; k < 3; ++k) {
            const Node area = elementChild(page, k);
            if (area) readRuns(area, *areas[k]);
        }
        m_pages.push_back(std::move(record));
    }
}

const SPageMLPage& CPageMLDoc::FindPageAtPosition(std::uint32_t position) const {
    for (const auto& page : m_pages)
        if (page.Contains(position)) return page;
    // Static, since the caller receives a reference that must outlive the call.
    static const SPageMLPage noPage{-1, -1, {}, {}, {}};
    return noPage;
}

std::uint32_t CPageMLDoc::GetPageStart(int ordinal) const {
    for (const auto& page : m_pages)
        if (page.ordinal == ordinal) return page.GetBodyBounds().first;
    return 0xFFFFFFFFu;
}
