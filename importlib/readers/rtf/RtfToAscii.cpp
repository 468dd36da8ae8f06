#include "importlib/readers/rtf/RtfToAscii.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "importlib/readers/rtf/RtfToAsciiPageStat.h"

namespace {

// The grid: 12 columns per inch; x starts half a column in.
constexpr long long kColumnTwips = 120;
constexpr long long kStartX = 60;
constexpr int kRowColumns = 80;
constexpr int kBaseLineHeight = 240;
constexpr const char* kUnnumbered = "      ";

int MapChar(int c) {
    switch (c) {
        case 23:
            return '*';
        case 133:
            return '.';
        case 147:
        case 148:
            return '"';
        case 154:
            return '`';
        default:
            return c;
    }
}

void AddChar(std::vector<CRtfToAsciiChunk>& chunks, int c) {
    chunks.back().text += static_cast<char>(c);
    if (chunks.back().text.size() >= CRtfToAsciiChunk::kMaxChars) chunks.emplace_back();
}

void AddTab(std::vector<CRtfToAsciiChunk>& chunks) {
    if (!chunks.back().text.empty() || chunks.back().tab) chunks.emplace_back();
    chunks.back().tab = true;
    chunks.emplace_back();
}

// After a line break inside a chunk: the rest of the paragraph's text moves up into it.
void PullFollowingText(std::vector<CRtfToAsciiChunk>& chunks, std::size_t index) {
    std::string& text = chunks[index].text;
    for (std::size_t next = index + 1; next < chunks.size() && !chunks[next].tab; ++next) {
        const std::size_t room =
            CRtfToAsciiChunk::kMaxChars - std::min(text.size(), CRtfToAsciiChunk::kMaxChars);
        const std::size_t take = std::min(room, chunks[next].text.size());
        text += chunks[next].text.substr(0, take);
        chunks[next].text.erase(0, take);
        if (!chunks[next].text.empty()) return;
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

CRtfToAscii::CRtfToAscii(const IRtfTextMetrics& metrics)
    : m_Metrics(metrics), m_nTwipsPerPixel(std::max(1, metrics.TwipsPerPixel())) {}

CRtfToAscii::~CRtfToAscii() = default;

bool CRtfToAscii::ConvertToText(const std::string& rtfPath, const std::string& textPath) {
    CRtfToAsciiPageStat stat;
    {
        CRtfToAscii measure(m_Metrics);
        measure.m_bStatistics = true;
        measure.m_pStat = &stat;
        if (!measure.ReadFile(rtfPath)) {
            m_nLastError = measure.GetLastError();
            return false;
        }
        measure.FinishLastPage(false);
    }
    stat.Analyse();
    m_nLinesPerPage = stat.GetLinesPerPage();
    m_pStat = &stat;

    std::unique_ptr<std::FILE, FileCloser> output(std::fopen(textPath.c_str(), "wb"));
    if (!output) return false;
    m_pOutput = output.get();
    const bool read = ReadFile(rtfPath);
    if (read) FinishLastPage(true);
    m_pOutput = nullptr;
    m_pStat = nullptr;
    const bool closed = std::fclose(output.release()) == 0;
    return read && closed && !m_bWriteFailed;
}

void CRtfToAscii::FinishLastPage(bool restoreSpacing) {
    if (!PageOpen()) return;
    // The last paragraph may lack its end.
    if (m_Body.size() > 1 || !m_Body.front().text.empty()) LayOut(m_Body, m_Font, true, nullptr);
    if (!PageOpen()) return;
    m_nPageEndMarker = m_nLineCount;
    if (restoreSpacing) {
        m_State.para.lineSpacing = m_nSavedLineSpacing;
        m_State.para.lineSpacingMultiple = m_nSavedLineSpacingMultiple;
    }
    Pad();
}

void CRtfToAscii::SetUpPage() {
    const SRtfDocProps& doc = m_State.doc;
    m_nPageHeight = doc.paperHeight > 0 ? doc.paperHeight : 15840;
    m_nMarginTop = doc.marginTop > 0 ? doc.marginTop : 1440;
    m_nMarginBottom = doc.marginBottom > 0 ? doc.marginBottom : 1440;
    m_nPageWidth = doc.paperWidth > 0 ? doc.paperWidth : 12240;
    m_nMarginLeft = doc.marginLeft > 0 ? doc.marginLeft : 1800;
    m_nMarginRight = doc.marginRight > 0 ? doc.marginRight : 1800;
    if (m_bStatistics) {
        if (doc.pageStart > 0) m_pStat->SetFirstPageNumber(doc.pageStart);
    } else {
        m_nPageNumber = m_nFirstPageNumber = m_pStat->GetFirstPageNumber();
    }
    if (doc.defaultTab > 0) m_nDefaultTab = doc.defaultTab;
    m_nSavedLineSpacing = m_State.para.lineSpacing;
    m_nSavedLineSpacingMultiple = m_State.para.lineSpacingMultiple;
    RealiseFont(m_Font);
    m_bPageSetupDone = true;
}

void CRtfToAscii::RealiseFont(CRtfToAsciiFontSet& font) const {
    const SRtfCharProps& chars = m_State.chars;
    font.fontNumber = chars.font;
    font.points = chars.fontSize > 0 ? std::max(1, chars.fontSize / 2) : 12;
    font.face = "Arial";
    for (const CFontEntry& entry : m_Fonts)
        if (entry.complete && entry.number == chars.font && !entry.name.empty()) {
            font.face = entry.name;
            break;
        }
    font.weight = chars.bold ? 700 : 400;
    font.italic = chars.italic != 0;
    font.underline = chars.underline != 0;
    font.columns = 64;
    font.centre = 32;
    font.lineHeight = kBaseLineHeight;
    font.realised = true;
}

void CRtfToAscii::StartPage() {
    if (m_bStatistics && m_State.doc.pageStartSection > 0) {
        m_pStat->SetFirstPageNumber(m_State.doc.pageStartSection);
        ClearPageStartSection();
    }
    WriteNumber("%5.5llu\r\n", m_nPageNumber);
    WriteHeaderFooter(Select(false), false);
    WriteNumber(" %2.2llu   ", m_nNextLine);
    ++m_nLineCount;
    ++m_nNextLine;
    m_bAtPageStart = false;
}

int CRtfToAscii::BodyChar(int c) {
    if (!m_bPageSetupDone) SetUpPage();
    const int wantedPoints = m_State.chars.fontSize > 0 ? std::max(1, m_State.chars.fontSize / 2) : 12;
    if (m_Font.fontNumber != m_State.chars.font || m_Font.points != wantedPoints) RealiseFont(m_Font);
    if (m_bAtPageStart) StartPage();
    c = MapChar(c);
    switch (c) {
        case 9:
            AddTab(m_Body);
            break;
        case 10:
            LayOut(m_Body, m_Font, true, nullptr);
            break;
        case 12:
            // Text before the break belongs to the page it ends; when laying it out ended that
            // page, the break has happened.
            if (m_Body.size() > 1 || !m_Body.front().text.empty()) {
                LayOut(m_Body, m_Font, true, nullptr);
                if (m_bAtPageStart) break;
            }
            m_nPageEndMarker = m_nLineCount;
            Pad();
            break;
        default:
            AddChar(m_Body, c);
            break;
    }
    return kRtfOk;
}

int CRtfToAscii::HeaderFooterChar(int dest, int c) {
    CRtfToAsciiHeaderFooter& hf = m_HeaderFooters[dest - kRtfDestHeader];
    if (hf.replace) hf = CRtfToAsciiHeaderFooter();
    if (!hf.inParagraph) {
        hf.inParagraph = true;
        hf.dropping = hf.lines >= CRtfToAsciiHeaderFooter::kMaxLines;
        if (!hf.dropping) {
            RealiseFont(hf.fonts[hf.lines]);
            ++hf.lines;
            const int distance = dest < kRtfDestFooter ? m_State.doc.headerY : m_State.doc.footerY;
            if (distance > 0) hf.distance = distance;
        }
    }
    c = MapChar(c);
    if (c == 10) {
        if (!hf.dropping) {
            m_pOutputLine = &hf.buffers[hf.lines - 1];
            LayOut(hf.chunks, hf.fonts[hf.lines - 1], false, &hf);
            m_pOutputLine = nullptr;
        }
        hf.chunks.assign(1, CRtfToAsciiChunk());
        hf.inParagraph = false;
        hf.dropping = false;
    } else if (!hf.dropping) {
        if (c == 9)
            AddTab(hf.chunks);
        else
            AddChar(hf.chunks, c);
    }
    return kRtfOk;
}

int CRtfToAscii::FieldResultEnd(const std::string& result) {
    const int dest = OuterDest();
    for (const char c : result) {
        const int value = static_cast<unsigned char>(c);
        if (dest == kRtfDestBody)
            BodyChar(value);
        else if (dest >= kRtfDestHeader && dest <= kRtfDestFooterLeft)
            HeaderFooterChar(dest, value);
    }
    return kRtfOk;
}

int CRtfToAscii::EndGroupAction(int dest) {
    if (dest >= kRtfDestHeader && dest <= kRtfDestFooterLeft) {
        m_HeaderFooters[dest - kRtfDestHeader].replace = true;
    } else if (dest == kRtfDestPageField) {
        const std::string result = m_strFieldResult;
        ClearFieldBuffers();
        return FieldResultEnd(result);
    }
    return kRtfOk;
}

void CRtfToAscii::LayOut(std::vector<CRtfToAsciiChunk>& chunks, const CRtfToAsciiFontSet& font, bool body,
                         CRtfToAsciiHeaderFooter* headerFooter) {
    const SRtfParaProps& para = m_State.para;
    const bool inRow = body && m_Row.inRow;
    const long long lineColumns = inRow ? kRowColumns : font.columns;
    const SRtfFontSpec spec{font.face, font.points, font.weight, font.italic};
    auto startIfNeeded = [&] {
        if (body && m_bAtPageStart) StartPage();
    };
    long long x = kStartX;
    long long used = 0;
    bool indented = false;

    const long long indent = inRow ? m_Row.left : static_cast<long long>(para.leftIndent) + para.firstIndent;
    if (indent >= 0) {
        const long long spaces = (indent + kStartX) / kColumnTwips;
        if (spaces >= 1 && spaces <= lineColumns) {
            WriteSpaces(spaces);
            used += spaces;
        }
        x = indent + kStartX;
        indented = true;
    }
    if (para.justify == 2 && !(chunks.size() > 1 && chunks[1].tab)) {
        const long long spaces = font.centre - static_cast<long long>(chunks[0].text.size()) / 2 - used;
        if (spaces >= 1 && spaces <= lineColumns) {
            WriteSpaces(spaces);
            used += spaces;
        }
    }

    for (std::size_t i = 0; i < chunks.size(); ++i) {
        CRtfToAsciiChunk& chunk = chunks[i];
        if (chunk.tab) {
            x += m_nDefaultTab - x % m_nDefaultTab;
            const long long spaces = x / kColumnTwips - used;
            if (spaces >= 1 && spaces <= lineColumns) {
                WriteSpaces(spaces);
                used += spaces;
            }
            continue;
        }
        while (!chunk.text.empty()) {
            if (!indented && para.leftIndent != 0) {
                const long long spaces = (para.leftIndent + x) / kColumnTwips - used;
                if (spaces >= 1 && spaces <= lineColumns) {
                    startIfNeeded();
                    WriteSpaces(spaces);
                    used += spaces;
                }
            }
            indented = true;
            const long long length = static_cast<long long>(chunk.text.size());
            const long long remaining = lineColumns - used;
            startIfNeeded();
            if (length <= remaining) {
                Write(chunk.text);
                x += static_cast<long long>(m_Metrics.TextWidthPixels(spec, chunk.text)) * m_nTwipsPerPixel;
                used += length;
                break;
            }
            long long cut = -1;
            for (long long j = std::min(remaining, length - 1); j >= 0; --j)
                if (chunk.text[static_cast<std::size_t>(j)] == ' ') {
                    cut = j;
                    break;
                }
            if (cut < 0) cut = std::min(length, lineColumns);
            Write(std::string_view(chunk.text).substr(0, static_cast<std::size_t>(cut)));
            EndLine(body, headerFooter);
            // The break drops the space it was made at; a word cut at the margin keeps its letters.
            std::size_t rest = static_cast<std::size_t>(cut);
            if (rest < chunk.text.size() && chunk.text[rest] == ' ') ++rest;
            chunk.text.erase(0, rest);
            PullFollowingText(chunks, i);
            x = kStartX;
            used = 0;
            indented = false;
        }
    }
    // A paragraph whose last line ended the page has no line left to end.
    if (!(body && m_bAtPageStart)) EndLine(body, headerFooter);
    chunks.assign(1, CRtfToAsciiChunk());
}

bool CRtfToAscii::EndLine(bool body, CRtfToAsciiHeaderFooter* headerFooter) {
    if (body) return EndBodyLine(false);
    headerFooter->height += LineHeight();
    Write("\r\n");
    return false;
}

long long CRtfToAscii::LineHeight() const {
    const long long spacing = std::llabs(static_cast<long long>(m_State.para.lineSpacing));
    long long height = m_State.para.lineSpacingMultiple ? spacing * kBaseLineHeight / 240
                                                        : std::max<long long>(kBaseLineHeight, spacing);
    // A line always takes room, so that every page fills.
    return std::max<long long>(height, 1);
}

long long CRtfToAscii::TextSpace() {
    const CRtfToAsciiHeaderFooter& header = Select(false);
    const CRtfToAsciiHeaderFooter& footer = Select(true);
    const long long headerHeight = header.lines > 0 ? header.distance + header.height : 0;
    const long long footerHeight = footer.lines > 0 ? footer.distance + footer.height : 0;
    return m_nPageHeight - std::max(footerHeight, m_nMarginBottom) - std::max(headerHeight, m_nMarginTop);
}

bool CRtfToAscii::EndBodyLine(bool forcedBreak) {
    const long long height = LineHeight();
    m_nHeightUsed += height;
    const long long space = TextSpace();
    // Past the lines the measuring pass expects, an output line writes nothing: padding that
    // reaches them has filled the page.
    const bool full = !m_bStatistics && m_nLineCount >= m_pStat->ExpectedLines(m_nPageIndex);
    if (space < kBaseLineHeight + m_nHeightUsed || (forcedBreak && (m_nLinesPerPage < m_nNextLine || full))) {
        Write("\r\n");
        WriteHeaderFooter(Select(true), true);
        if (m_bStatistics) m_pStat->AddPage(m_nPageIndex, m_nLineCount, m_nPageEndMarker);
        if (m_nPageIndex < 2147483647) ++m_nPageIndex;
        ++m_nPageNumber;
        m_nHeightUsed = 0;
        m_nLinesPerPage = m_nNextLine - 1;
        m_nNextLine = 1;
        m_nLineCount = 0;
        m_nPageEndMarker = -1;
        Write("\f\r\n");
        m_bAtPageStart = true;
        return true;
    }
    Write("\r\n");
    if (m_bStatistics) {
        if (m_nLinesPerPage < space / height && !m_State.para.lineSpacingMultiple && m_nLineCount % 2 == 1) {
            Write(kUnnumbered);
        } else {
            WriteNumber(" %2.2llu   ", m_nNextLine);
            ++m_nNextLine;
        }
        ++m_nLineCount;
    } else if (!full) {
        const int label = m_pStat->LineLabel(m_nPageIndex, m_nLineCount);
        if (label > 0) {
            WriteNumber(" %2.2llu   ", label);
            m_nNextLine = label + 1;
        } else {
            Write(kUnnumbered);
        }
        ++m_nLineCount;
    }
    return false;
}

void CRtfToAscii::Pad() {
    while (!EndBodyLine(true)) {
    }
}

CRtfToAsciiHeaderFooter& CRtfToAscii::Select(bool footer) {
    const std::size_t base = footer ? 4 : 0;
    CRtfToAsciiHeaderFooter& plain = m_HeaderFooters[base];
    CRtfToAsciiHeaderFooter& first = m_HeaderFooters[base + 1];
    CRtfToAsciiHeaderFooter& right = m_HeaderFooters[base + 2];
    CRtfToAsciiHeaderFooter& left = m_HeaderFooters[base + 3];
    if (m_nPageIndex == 0 && m_State.doc.titlePage && first.lines > 0) return first;
    if (!m_State.doc.facingPages) return plain.lines == 0 && right.lines > 0 ? right : plain;
    if (m_nPageIndex % 2 == 0 && left.lines > 0) return left;
    if (m_nPageIndex % 2 == 1 && right.lines > 0) return right;
    return plain;
}

void CRtfToAscii::WriteHeaderFooter(const CRtfToAsciiHeaderFooter& headerFooter, bool footer) {
    if (headerFooter.lines == 0) return;
    if (footer) Write("\r\n");
    const std::string number = std::to_string(m_nPageNumber);
    for (int i = 0; i < headerFooter.lines; ++i) {
        const std::string& line = headerFooter.buffers[static_cast<std::size_t>(i)];
        std::string text;
        for (std::size_t k = 0; k < line.size(); ++k) {
            if (line[k] == '%') {
                text += number;
                ++k;
            } else {
                text += line[k];
            }
        }
        Write(kUnnumbered);
        Write(text);
    }
    if (!footer) Write("\r\n");
}

void CRtfToAscii::Write(std::string_view text) {
    if (m_pOutputLine) {
        if (m_pOutputLine->size() + text.size() <= CRtfToAsciiChunk::kMaxChars) m_pOutputLine->append(text);
        return;
    }
    if (!m_pOutput || text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), m_pOutput) != text.size()) m_bWriteFailed = true;
}

void CRtfToAscii::WriteSpaces(long long count) {
    Write(std::string(static_cast<std::size_t>(count), ' '));
}

void CRtfToAscii::WriteNumber(const char* format, long long value) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned long long>(value));
    Write(buffer);
}
