#include "importlib/readers/rtf/RtfToAscii.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "importlib/readers/PageHeading.h"
#include "importlib/readers/rtf/RtfToAsciiPageStat.h"
#include "platform/fs/FileSystem.h"

namespace {

// The grid: 12 columns per inch; x starts half a column in.
constexpr long long kColumnTwips = 120;
constexpr long long kStartX = 60;
constexpr int kRowColumns = 80;
constexpr int kBaseLineHeight = 240;
constexpr const char* kUnnumbered = "      ";
// The longest typed transcript line, its number included: longer ones are paragraphs of prose.
constexpr std::size_t kOwnLineChars = 100;

// Character 23 stands for an asterisk. Every other character is the text's own and kept as it is,
// the word processor's curly quotes, ellipsis and accented letters among them: Windows-1252 holds
// them, as the transcript does.
int MapChar(int c) {
    return c == 23 ? '*' : c;
}

void AddTab(std::vector<CRtfToAsciiChunk>& chunks) {
    if (!chunks.back().text.empty() || chunks.back().tab) chunks.emplace_back();
    chunks.back().tab = true;
    chunks.emplace_back();
}

// What a body paragraph starts with: -1 nothing but blanks, 0 text that is no line number, or the
// line number it carries (1 to 60, first on the line and followed by a blank or nothing), as the
// lines of a transcript typed with its numbers do.
int LeadingLineNumber(const std::vector<CRtfToAsciiChunk>& chunks) {
    int value = 0;
    int digits = 0;
    const auto number = [&] { return value >= 1 && value <= 60 ? value : 0; };
    for (const CRtfToAsciiChunk& chunk : chunks) {
        if (chunk.tab) {
            if (digits > 0) return number();
            continue;
        }
        for (const char c : chunk.text) {
            if (c == ' ') {
                if (digits > 0) return number();
                continue;
            }
            if (c >= '0' && c <= '9' && digits < 3) {
                value = value * 10 + (c - '0');
                ++digits;
                continue;
            }
            return 0;
        }
    }
    return digits > 0 ? number() : -1;
}

// N of a paragraph that holds nothing but "Page N" or "Page N of M" (ReadPageHeading), else 0.
long long PageHeadingNumber(const std::vector<CRtfToAsciiChunk>& chunks) {
    std::string text;
    for (const CRtfToAsciiChunk& chunk : chunks) text += chunk.tab ? std::string(" ") : chunk.text;
    int number = 0;
    SPageHeadingSpan span;
    return ReadPageHeading(text, number, span) ? number : 0;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

CRtfToAscii::CRtfToAscii(const IRtfTextMetrics& metrics)
    : m_Metrics(metrics), m_nTwipsPerPixel(std::max(1, metrics.TwipsPerPixel())) {}

CRtfToAscii::~CRtfToAscii() = default;

bool CRtfToAscii::CarriesOwnNumbers(const SRtfOwnNumbering& counts) {
    // Ten numbered lines at least; three in four paragraphs numbered (page-number and heading
    // lines are not), three in four numbers in sequence (a page's first line starts again), and
    // three in four numbered paragraphs short enough for one line.
    return counts.numbered >= 10 && counts.numbered * 4 >= counts.paragraphs * 3 &&
           counts.inSequence * 4 >= counts.numbered * 3 && counts.fitting * 4 >= counts.numbered * 3;
}

bool CRtfToAscii::SetsOwnPages(const SRtfOwnNumbering& counts) {
    // Ten paragraphs with text at least, nine in ten of them short enough for one line; and a
    // page break at least with no page filled by its text, or two pages at least headed "Page N"
    // in sequence (the heading ends the page before it, as the text reader reads it); ten lines a
    // page on average (a page of a transcript holds some 25; a page break after every word sets
    // no such pages).
    const bool lines = counts.paragraphs >= 10 && counts.shortParagraphs * 10 >= counts.paragraphs * 9;
    const bool broken =
        counts.breaks >= 1 && counts.overflows == 0 && counts.lines >= 10 * (counts.breaks + 1);
    const bool headed = counts.headings >= 2 && counts.lines >= 10 * counts.headings;
    return lines && (broken || headed);
}

bool CRtfToAscii::ConvertToText(const std::string& rtfPath, const std::string& textPath) {
    std::error_code sizeError;
    const auto inputSize = std::filesystem::file_size(rtfPath, sizeError);
    const long long limit =
        (sizeError ? 0 : static_cast<long long>(inputSize)) * kTextBytesPerInputByte + kTextSlack;
    CRtfToAsciiPageStat stat;
    {
        CRtfToAscii measure(m_Metrics);
        measure.m_bStatistics = true;
        measure.m_pStat = &stat;
        measure.m_nTextLimit = limit;
        const bool read = measure.ReadFile(rtfPath);
        if (read) measure.FinishLastPage(false);
        m_nWork += measure.m_nWork;
        if (!read || measure.m_bTooLarge) {
            m_nLastError = measure.m_bTooLarge ? kRtfTextTooLarge : measure.GetLastError();
            m_Unkeepable = measure.m_Unkeepable;
            m_bMoreUnkeepable = measure.m_bMoreUnkeepable;
            return false;
        }
        m_bOwnLines = CarriesOwnNumbers(measure.m_Numbering) || SetsOwnPages(measure.m_Numbering);
    }
    stat.Analyse();
    m_nLinesPerPage = stat.GetLinesPerPage();
    m_pStat = &stat;
    m_nTextLimit = limit;

    std::unique_ptr<std::FILE, FileCloser> output(std::fopen(plat::fs::hostName(textPath).c_str(), "wb"));
    if (!output) return false;
    m_pOutput = output.get();
    bool read = ReadFile(rtfPath);
    if (read) FinishLastPage(true);
    if (m_bTooLarge) {
        m_nLastError = kRtfTextTooLarge;
        read = false;
    }
    m_pOutput = nullptr;
    m_pStat = nullptr;
    const bool closed = std::fclose(output.release()) == 0;
    // A text cut short by its bound is no transcript.
    if (!read) {
        std::error_code removeError;
        std::filesystem::remove(textPath, removeError);
    }
    return read && closed && !m_bWriteFailed;
}

void CRtfToAscii::FinishLastPage(bool restoreSpacing) {
    if (m_bOwnLines) {
        if (!m_bPageSetupDone || m_bAtPageStart) return;
        if (m_Body.size() > 1 || !m_Body.front().text.empty()) WriteOwnLine(m_Body);
        WriteHeldBlank();
        EndOwnPage(false);
        return;
    }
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

void CRtfToAscii::AddChar(std::vector<CRtfToAsciiChunk>& chunks, int c) {
    chunks.back().text += static_cast<char>(c);
    ++m_nWork;
}

// Ends the page where the text stands: text before the break belongs to the page it ends; when
// laying it out ended that page, the break has happened.
void CRtfToAscii::BreakPage() {
    if (m_bStatistics) ++m_Numbering.breaks;
    if (m_bOwnLines) {
        if (m_Body.size() > 1 || !m_Body.front().text.empty()) WriteOwnLine(m_Body);
        // An empty paragraph just before the break is the empty start of a line that a form feed
        // begins ("\n\f" in a text): no line of the page, as a text reader does not count it.
        m_bBlankHeld = false;
        EndOwnPage(true);
        return;
    }
    if (m_Body.size() > 1 || !m_Body.front().text.empty()) {
        LayOut(m_Body, m_Font, true, nullptr);
        if (m_bAtPageStart) return;
    }
    m_nPageEndMarker = m_nLineCount;
    Pad();
}

int CRtfToAscii::BodyChar(int c) {
    if (m_bTooLarge) return kRtfTextTooLarge;
    if (!m_bPageSetupDone) SetUpPage();
    // A paragraph that asks for a new page ends the page before it, unless nothing stands on
    // that page yet.
    if (!m_bParagraphOpen && c != 12 && m_State.para.pageBreakBefore && !m_bAtPageStart && !m_bPageEmpty)
        BreakPage();
    m_bParagraphOpen = c != 10 && c != 12;
    if (m_bOwnLines) {
        if (m_bAtPageStart) StartOwnPage();
        switch (c) {
            case 9:
                AddTab(m_Body);
                break;
            case 10:
                WriteOwnLine(m_Body);
                break;
            case 12:
                BreakPage();
                break;
            default:
                AddChar(m_Body, c);
                break;
        }
        return Result();
    }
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
            BreakPage();
            break;
        default:
            AddChar(m_Body, c);
            break;
    }
    return Result();
}

int CRtfToAscii::HeaderFooterChar(int dest, int c) {
    if (m_bTooLarge) return kRtfTextTooLarge;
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
    if (!m_bOwnLines) c = MapChar(c);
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
    return Result();
}

int CRtfToAscii::FieldResultEnd(const std::string& result) {
    const int dest = OuterDest();
    for (const char c : result) {
        const int value = static_cast<unsigned char>(c);
        int error = kRtfOk;
        if (dest == kRtfDestBody)
            error = BodyChar(value);
        else if (dest >= kRtfDestHeader && dest <= kRtfDestFooterLeft)
            error = HeaderFooterChar(dest, value);
        if (error != kRtfOk) return error;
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

void CRtfToAscii::CountOwnNumber(const std::vector<CRtfToAsciiChunk>& chunks) {
    ++m_Numbering.lines;
    const int number = LeadingLineNumber(chunks);
    if (number < 0) return;
    ++m_Numbering.paragraphs;
    if (const long long heading = PageHeadingNumber(chunks);
        heading > 0 && (m_Numbering.headings == 0 || heading == m_Numbering.lastHeading + 1)) {
        ++m_Numbering.headings;
        m_Numbering.lastHeading = heading;
    }
    std::size_t length = 0;
    for (const CRtfToAsciiChunk& chunk : chunks) length += chunk.tab ? 1 : chunk.text.size();
    const bool fits = length <= kOwnLineChars;
    if (fits) ++m_Numbering.shortParagraphs;
    if (number == 0) return;
    ++m_Numbering.numbered;
    if (number == m_Numbering.last + 1) ++m_Numbering.inSequence;
    if (fits) ++m_Numbering.fitting;
    m_Numbering.last = number;
}

// A paragraph of a transcript typed line by line is one of its lines: its indent, its text and
// its tabs as they are, so that the text pre-parser reads it as it reads the plain text.
void CRtfToAscii::WriteOwnLine(std::vector<CRtfToAsciiChunk>& chunks) {
    WriteHeldBlank();
    m_bPageEmpty = false;
    // An empty paragraph waits: a page break that follows it drops it.
    if (chunks.size() == 1 && chunks.front().text.empty() && !chunks.front().tab) {
        m_bBlankHeld = true;
        return;
    }
    const SRtfParaProps& para = m_State.para;
    const long long indent =
        m_Row.inRow ? m_Row.left : static_cast<long long>(para.leftIndent) + para.firstIndent;
    long long used = 0;
    if (indent > 0) {
        used = std::min<long long>((indent + kStartX) / kColumnTwips, m_Font.columns);
        WriteSpaces(used);
    }
    if (para.justify == 2) {
        const long long length =
            static_cast<long long>(std::min(chunks[0].text.size(), CRtfToAsciiChunk::kMaxChars));
        const long long spaces = m_Font.centre - length / 2 - used;
        if (spaces >= 1 && spaces <= m_Font.columns) WriteSpaces(spaces);
    }
    for (const CRtfToAsciiChunk& chunk : chunks) Write(chunk.tab ? std::string_view("\t") : chunk.text);
    Write("\r\n");
    chunks.assign(1, CRtfToAsciiChunk());
}

// A header or footer line with the page number in place of each "%" and the character after it.
std::string CRtfToAscii::WithPageNumber(const std::string& line) const {
    const std::string number = std::to_string(m_nPageNumber);
    std::string text;
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (line[k] == '%') {
            text += number;
            ++k;
        } else {
            text += line[k];
        }
    }
    return text;
}

void CRtfToAscii::WriteHeldBlank() {
    if (!m_bBlankHeld) return;
    m_bBlankHeld = false;
    Write("\r\n");
}

void CRtfToAscii::StartOwnPage() {
    const CRtfToAsciiHeaderFooter& header = Select(false);
    for (int i = 0; i < header.lines; ++i) Write(WithPageNumber(header.buffers[static_cast<std::size_t>(i)]));
    m_bAtPageStart = false;
}

void CRtfToAscii::EndOwnPage(bool formFeed) {
    const CRtfToAsciiHeaderFooter& footer = Select(true);
    for (int i = 0; i < footer.lines; ++i) Write(WithPageNumber(footer.buffers[static_cast<std::size_t>(i)]));
    if (formFeed) Write("\f");
    if (m_nPageIndex < 2147483647) ++m_nPageIndex;
    ++m_nPageNumber;
    m_bAtPageStart = true;
    m_bPageEmpty = true;
}

void CRtfToAscii::LayOut(std::vector<CRtfToAsciiChunk>& chunks, const CRtfToAsciiFontSet& font, bool body,
                         CRtfToAsciiHeaderFooter* headerFooter) {
    if (body && m_bStatistics) CountOwnNumber(chunks);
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
        const long long first =
            static_cast<long long>(std::min(chunks[0].text.size(), CRtfToAsciiChunk::kMaxChars));
        const long long spaces = font.centre - first / 2 - used;
        if (spaces >= 1 && spaces <= lineColumns) {
            WriteSpaces(spaces);
            used += spaces;
        }
    }

    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const CRtfToAsciiChunk& chunk = chunks[i];
        if (chunk.tab) {
            x += m_nDefaultTab - x % m_nDefaultTab;
            const long long spaces = x / kColumnTwips - used;
            if (spaces >= 1 && spaces <= lineColumns) {
                WriteSpaces(spaces);
                used += spaces;
            }
            continue;
        }
        // The text is laid out from an offset: a line break moves the offset, never the text.
        const std::string_view text = chunk.text;
        std::size_t at = 0;
        while (at < text.size() && !m_bTooLarge) {
            if (!indented && para.leftIndent != 0) {
                const long long spaces = (para.leftIndent + x) / kColumnTwips - used;
                if (spaces >= 1 && spaces <= lineColumns) {
                    startIfNeeded();
                    WriteSpaces(spaces);
                    used += spaces;
                }
            }
            indented = true;
            const std::string_view rest = text.substr(at);
            const long long length = static_cast<long long>(rest.size());
            const long long remaining = lineColumns - used;
            startIfNeeded();
            if (length <= remaining) {
                Write(rest);
                x += static_cast<long long>(m_Metrics.TextWidthPixels(spec, rest)) * m_nTwipsPerPixel;
                used += length;
                break;
            }
            long long cut = -1;
            const long long from = std::min(remaining, length - 1);
            for (long long j = from; j >= 0; --j)
                if (rest[static_cast<std::size_t>(j)] == ' ') {
                    cut = j;
                    break;
                }
            m_nWork += from >= 0 ? from - std::max<long long>(cut, 0) + 1 : 0;
            if (cut < 0) cut = std::min(length, lineColumns);
            Write(rest.substr(0, static_cast<std::size_t>(cut)));
            EndLine(body, headerFooter);
            // The break drops the space it was made at; a word cut at the margin keeps its letters.
            at += static_cast<std::size_t>(cut);
            if (at < text.size() && text[at] == ' ') ++at;
            x = kStartX;
            used = 0;
            indented = false;
        }
    }
    // A paragraph whose last line ended the page has no line left to end.
    if (!(body && m_bAtPageStart)) EndLine(body, headerFooter);
    if (body && !m_bAtPageStart) m_bPageEmpty = false;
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
        if (m_bStatistics) {
            m_pStat->AddPage(m_nPageIndex, m_nLineCount, m_nPageEndMarker);
            if (m_nPageEndMarker < 0) ++m_Numbering.overflows;
        }
        if (m_nPageIndex < 2147483647) ++m_nPageIndex;
        ++m_nPageNumber;
        m_nHeightUsed = 0;
        m_nLinesPerPage = m_nNextLine - 1;
        m_nNextLine = 1;
        m_nLineCount = 0;
        m_nPageEndMarker = -1;
        Write("\f\r\n");
        m_bAtPageStart = true;
        m_bPageEmpty = true;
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
    for (int i = 0; i < headerFooter.lines; ++i) {
        Write(kUnnumbered);
        Write(WithPageNumber(headerFooter.buffers[static_cast<std::size_t>(i)]));
    }
    if (!footer) Write("\r\n");
}

void CRtfToAscii::Write(std::string_view text) {
    m_nWork += static_cast<long long>(text.size());
    if (m_pOutputLine) {
        if (m_pOutputLine->size() + text.size() <= CRtfToAsciiChunk::kMaxChars) m_pOutputLine->append(text);
        return;
    }
    // Both passes count what the text would hold; past its bound nothing more is written.
    m_nTextBytes += static_cast<long long>(text.size());
    if (m_nTextLimit > 0 && m_nTextBytes > m_nTextLimit) m_bTooLarge = true;
    if (m_bTooLarge || !m_pOutput || text.empty()) return;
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
