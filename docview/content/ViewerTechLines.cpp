#include "docview/content/ViewerTechLines.h"

#include <algorithm>
#include <fstream>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "docview/ViewerTech.h"
#include "docview/ViewerTechInfoCreators.h"
#include "docview/content/VTWordInfoSAXParser.h"
#include "foundation/tzfc/TzfcRegKey.h"
#include "images/exhibits/PEXFile.h"
#include "platform/fs/FileSystem.h"
#include "platform/msgbox/MessageBox.h"

namespace {

constexpr std::size_t kLineLength = 81;

// Whether a side file was written by our document-viewing layer: its root names it.
bool writtenByOurLayer(const std::string& path) {
    const auto host = plat::fs::hostPath(path);
    if (!host) return false;
    std::ifstream in(*host, std::ios::binary);
    std::string head(1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head.find("generator=\"tessaly-docview ") != std::string::npos;
}

}  // namespace

std::uint32_t ParagraphLine::PositionOf(std::uint32_t index) const {
    const auto before = std::upper_bound(fillsAt.begin(), fillsAt.end(), index) - fillsAt.begin();
    return start + index + static_cast<std::uint32_t>(before);
}

CViewerTechLines::CViewerTechLines() {
    VXLogPPDebug("CViewerTechLines::CViewerTechLines()");
}

CViewerTechLines::~CViewerTechLines() {
    VXLogPPDebug("CViewerTechLines::~CViewerTechLines()");
    Close();
}

bool CViewerTechLines::Close() {
    VXLogPPDebug("bool CViewerTechLines::Close()");
    if (m_WordInfo.m_bOpen) m_WordInfo.CViewerTechWordInfoParser::Close();
    if (m_PageInfo.IsLoaded()) m_PageInfo.Clear();
    m_strPath.clear();
    return true;
}

bool CViewerTechLines::Open(const std::string& path, bool createSideFiles) {
    VXLogPPDebug("bool CViewerTechLines::Open(const CString& czPath, bool bFlag, bool bCreateSideFiles)");
    Close();
    m_strPath = path;
    std::unique_ptr<IPEXFile> exhibit;
    try {
        exhibit = CPEXFileFactory::OpenTextPEXFile(path);
    } catch (CVXException* e) {
        // A missing or unreadable exhibit is "no exhibit"; one of the wrong kind passes on.
        if (e->GetType() != 2) throw;
        LogVXException(e, __FILE__, __LINE__);
        return false;
    }
    if (!exhibit) return false;
    std::string pageInfoPath;
    std::string wordOffsetPath;
    if (!exhibit->GetPageMLFile(pageInfoPath) || !exhibit->GetOcrFile(wordOffsetPath)) return false;
    std::string documentPath;
    exhibit->GetFile(documentPath);

    bool deletePageInfo = false;
    bool deleteWordOffsets = false;
    const auto regenerate = [&] {
        // The exports need the document-viewing layer: hold a reference while they run, so that
        // an exhibit is read the same whether or not its caller has started the layer.
        struct LayerReference {
            LayerReference() : held(ViewerTechInit()) {}
            ~LayerReference() {
                if (held) ViewerTechDeInit();
            }
            bool held;
        } layer;
        const std::string newPageInfo = CViewerTechPageInfoCreator(false).CreateTmpPageInfo(documentPath);
        std::string newWordOffsets;
        try {
            newWordOffsets = CViewerTechWordInfoCreator(false).CreateTmpWordOffsetXml(documentPath);
        } catch (...) {
            plat::fs::removeFile(newPageInfo);
            throw;
        }
        pageInfoPath = newPageInfo;
        wordOffsetPath = newWordOffsets;
        deletePageInfo = deleteWordOffsets = true;
    };
    if (createSideFiles) {
        regenerate();
    } else if (!writtenByOurLayer(pageInfoPath) || !writtenByOurLayer(wordOffsetPath)) {
        // Positions written by another engine do not match our view of the document: make the
        // side files again, and read the exhibit's own only when that fails.
        try {
            regenerate();
        } catch (CVXException* e) {
            VXLogPPWarnF(
                "The side files of %s were not written by this system and could not be made again: %s",
                path.c_str(), e->GetError().c_str());
            delete e;
        }
    }
    m_PageInfo.Load(pageInfoPath, deletePageInfo);
    // The word-offset file names no position beyond the document's pages (and the gaps a
    // document may hold after its last line): a hostile file is refused while it is read.
    m_WordInfo.m_positionLimit = CVTWordInfoSAXParser::kPositionCeiling;
    if (!m_PageInfo.GetEntries().empty())
        m_WordInfo.m_positionLimit = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            std::uint64_t(m_PageInfo.m_lastOffset) + kGapAllowance, CVTWordInfoSAXParser::kPositionCeiling));
    bool opened = m_WordInfo.Open(wordOffsetPath, deleteWordOffsets);
    exhibit.reset();
    if (opened && !CheckParagraphs()) {
        // A damaged or hostile word-offset file fails as an unreadable one does.
        m_WordInfo.CViewerTechWordInfoParser::Close();
        opened = false;
    }
    if (opened) return true;
    VXLogPPErrorF("Unable to open %s.", wordOffsetPath.c_str());
    return false;
}

bool CViewerTechLines::ParseParagraphs(std::uint32_t from, std::uint32_t to) {
    VXLogPPDebug(
        "bool CViewerTechLines::ParseParagraphs(DWORD& dwStartOffset, DWORD& dwEndOffset, bool bFlag)");
    if (!m_PageInfo.IsLoaded() || !m_WordInfo.m_bOpen) {
        VXLogPPError(
            "bool CViewerTechLines::ParseParagraphs(DWORD& dwStartOffset, DWORD& dwEndOffset, bool bFlag): "
            "The Page.xml or OCR.xml file has not been opened.  Unable to parse paragraphs.");
        return false;
    }
    if (!CheckParagraphs()) return false;
    const ParagraphList& paragraphs = m_WordInfo.m_Paragraphs;
    std::uint32_t lastPage = 0;
    const auto notePage = [&](std::uint32_t page) {
        if (page > lastPage) {
            lastPage = page;
            m_PageStarts[page] = static_cast<std::uint32_t>(m_ParagraphLines.size());
        }
    };
    for (std::size_t k = 0; k < paragraphs.size(); ++k) {
        const std::uint32_t start = paragraphs[k].m_position;
        const std::uint32_t end =
            k + 1 < paragraphs.size() ? paragraphs[k + 1].m_position : m_PageInfo.m_lastOffset;
        if (end < start) continue;
        if (start > to) break;
        if (from >= end) continue;
        std::string_view text = start == end ? std::string_view() : std::string_view(paragraphs[k].m_text);
        std::uint32_t i = start;
        while (!text.empty()) {
            std::string_view cut = text.substr(0, kLineLength);
            const std::uint32_t lineEnd = i + static_cast<std::uint32_t>(cut.size()) - 1;
            const std::uint16_t pageOfStart = m_PageInfo.GetPage(i);
            if (pageOfStart != m_PageInfo.GetPage(lineEnd)) {
                const SPageInfoEntry entry = m_PageInfo.GetPageRange(pageOfStart);
                const std::int64_t over = static_cast<std::int64_t>(lineEnd) - entry.last;
                if (over > 0) cut = cut.substr(0, cut.size() - std::min<std::size_t>(cut.size(), over));
            }
            if (cut.size() == kLineLength) {
                const auto space = cut.rfind(' ');
                cut = space != std::string_view::npos ? cut.substr(0, space + 1)
                                                      : cut.substr(0, kLineLength - 1);
            }
            const bool visible = m_PageInfo.IsInBody(i, false);
            const std::uint32_t page = pageOfStart;
            notePage(page);
            const auto used = static_cast<std::uint32_t>(cut.size());
            if (used == 0) break;
            ParagraphLine line;
            line.start = i;
            line.end = i + used - 1;
            line.page = page;
            if (m_bRemoveFill) {
                line.text.reserve(cut.size());
                for (char c : cut) {
                    if (c == kFillChar)
                        line.fillsAt.push_back(static_cast<std::uint32_t>(line.text.size()));
                    else
                        line.text += c;
                }
            } else {
                line.text.assign(cut);
            }
            if (visible) m_ParagraphLines.push_back(std::move(line));
            text.remove_prefix(used);
            i += used;
        }
        for (; i < end; ++i) {
            if (!m_PageInfo.IsInBody(i, false)) continue;
            ParagraphLine line;
            line.text = "\n";
            line.start = line.end = i;
            line.page = m_PageInfo.GetPage(i);
            notePage(line.page);
            m_ParagraphLines.push_back(std::move(line));
        }
    }
    TZFC::LRegKey key(plat::reg::Hive::CurrentUser, "Software\\Tessaly\\Orvik Tessaly\\", false, false, true);
    if (key.ReadDWord("VerifyParseParagraphs", 0) != 0)
        VerifyParseParagraphs(key.ReadDWord("VerifyParseParagraphsAndMessage", 0) != 0);
    m_PageStarts[lastPage + 1] = static_cast<std::uint32_t>(m_ParagraphLines.size());
    VXLogPPDebugF("%d lines have been parsed from file %s.", static_cast<int>(m_ParagraphLines.size()),
                  m_strPath.c_str());
    VXLogPPDebugF("%d pages have been identified from %s.", static_cast<int>(m_PageStarts.size()),
                  m_strPath.c_str());
    return true;
}

bool CViewerTechLines::CheckParagraphs() const {
    const ParagraphList& paragraphs = m_WordInfo.m_Paragraphs;
    const std::string& file = m_WordInfo.m_strPath;
    // The page information bounds the document: the last paragraph's lines run to its last
    // offset, and no paragraph of the document starts after it.
    if (!m_PageInfo.GetEntries().empty()) {
        for (const ParagraphData& paragraph : paragraphs) {
            if (paragraph.m_position <= m_PageInfo.m_lastOffset) continue;
            VXLogPPErrorF(
                "The word-offset file %s holds a paragraph at offset %u, beyond the document's "
                "last offset %u.",
                file.c_str(), static_cast<unsigned>(paragraph.m_position),
                static_cast<unsigned>(m_PageInfo.m_lastOffset));
            return false;
        }
    }
    // Cutting a paragraph walks the positions from its own to the next paragraph's (or the last
    // offset), one line per position that its text does not fill. Real gaps are the breaks
    // between paragraphs and a few positions without text; the sum of every span the cut walks
    // may exceed the text by two per paragraph and the allowance, and no more. This also bounds
    // a page-info file whose last offset lies far beyond the paragraphs.
    std::uint64_t budget = kGapAllowance;
    for (const ParagraphData& paragraph : paragraphs) budget += paragraph.m_text.size() + 2;
    std::uint64_t walked = 0;
    for (std::size_t k = 0; k < paragraphs.size(); ++k) {
        const std::uint32_t start = paragraphs[k].m_position;
        const std::uint32_t end =
            k + 1 < paragraphs.size() ? paragraphs[k + 1].m_position : m_PageInfo.m_lastOffset;
        if (end <= start) continue;
        walked += end - start;
        if (walked <= budget) continue;
        VXLogPPErrorF(
            "The word-offset file %s leaves more positions without text than the document "
            "can hold, from the paragraph at offset %u to offset %u.",
            file.c_str(), static_cast<unsigned>(start), static_cast<unsigned>(end));
        return false;
    }
    return true;
}

bool CViewerTechLines::VerifyParseParagraphs(bool showMessage) {
    if (m_ParagraphLines.size() < 2) return true;
    for (std::size_t k = 0; k < m_ParagraphLines.size(); ++k) {
        const ParagraphLine& line = m_ParagraphLines[k];
        const std::uint32_t length = line.DocumentLength();
        bool wrong = false;
        if (line.start == line.end)
            wrong = length != 1;
        else
            wrong = length != line.end - line.start && length != line.end - line.start + 1;
        if (!wrong && k + 1 < m_ParagraphLines.size()) wrong = line.end + 1 != m_ParagraphLines[k + 1].start;
        if (!wrong) continue;
        VXLogPPDebugF("File %s contains a gap at page %d at offset %d where text starts with %s.",
                      m_strPath.c_str(), static_cast<int>(line.page), static_cast<int>(line.start),
                      line.text.c_str());
        if (showMessage)
            plat::msgbox::show("File " + m_strPath + " contains a gap.", "", plat::msgbox::MB_OK);
        return false;
    }
    return true;
}

ParagraphLine CViewerTechLines::GetLine(std::uint32_t index) const {
    if (index >= m_ParagraphLines.size()) {
        VXLogPPDebug("The requested line index is larger than m_ParagraphLines.size().");
        ThrowVXExceptionFn(1, "Unable to return the requested line line.",
                           "Unable to return the requested line line.", "ViewerTechLines", 206, false);
    }
    return m_ParagraphLines[index];
}
