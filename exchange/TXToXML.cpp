/*
 * Turns a transcript, or a range of it, into XML with a head and a body, written through an XML
 * store. PutTranscript runs start, head, body and end in order; derived classes change the output
 * by overriding WriteHead and WriteEscaped. WriteBody goes over the pages twice: a layout pass
 * lists the lines and refers to spans by number, then a text pass writes the spans. Both passes
 * take their lines from SelectLines and must number spans alike, since the numbers tie the two
 * halves together. In the text pass an open speech carries over from page to page.
 */
#include "exchange/TXToXML.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bundle/model/PubBundleTranscript.h"
#include "foundation/crypto/BinData.h"
#include "foundation/text/GuidText.h"
#include "foundation/xml/XmlStore.h"
#include "platform/text/Cp1252.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TranscriptPage.h"

namespace {

constexpr const char* kBlanks = "                                                                ";
// WriteIndent writes up to this many characters straight out of kBlanks, so it must not exceed
// that string's length.
constexpr int kBlankRun = 64;
// Physical lines are cut at this column.
constexpr int kMaxColumn = 255;

// Where the physical line that starts at `first` ends, and whether another follows.
struct PhysicalLine {
    // The column just past the last character, counted from the start of the numbered line's text.
    int end = 0;
    // True when the line stopped at a line feed; the next one then starts at end + 1.
    bool more = false;
};

// For "ab\ncd" from column 0 the end is 2 and another line follows; from column 3 the end is 5 and
// none does. An end column of 1 cuts the first line to "a" and stops there. Columns count over the
// whole text and do not restart after a line feed.
PhysicalLine physicalLine(const std::string& text, int first, int endColumn) {
    const int length = static_cast<int>(text.size());
    int end = first;
    while (end < length && end < kMaxColumn && text[static_cast<std::size_t>(end)] != '\n') ++end;
    PhysicalLine line;
    // A limit at or before the found end closes the selection, so no further line is reported even
    // when a line feed stands right there.
    if (endColumn <= end) {
        // A limit left of the start gives an empty line rather than a negative length.
        line.end = endColumn < first ? first : endColumn;
        line.more = false;
    } else {
        line.end = end;
        line.more = end < length && end < kMaxColumn && text[static_cast<std::size_t>(end)] == '\n';
    }
    return line;
}

// Counts the leading blanks of a physical line; a tab ends the run. A line of blanks alone gives
// its full length, which leaves the callers no text to write.
int blanksAt(const std::string& text, int first, int end) {
    int count = 0;
    const int length = static_cast<int>(text.size());
    while (first + count < end && first + count < length &&
           text[static_cast<std::size_t>(first + count)] == ' ')
        ++count;
    return count;
}

void appendIndent(std::string& out, int indent) {
    if (indent > 0) out.append(static_cast<std::size_t>(indent), ' ');
}

// A decimal number with at least `digits` digits.
void appendNumber(std::string& out, int value, int digits) {
    // Sixteen characters hold a 32-bit int with its sign.
    char text[16];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc()) return;
    // Value 7 with two digits gives 07, while 123 stays 123: the padding does not cut.
    for (int n = static_cast<int>(end - text); n < digits; ++n) out += '0';
    out.append(text, end);
}

// Counts the line feeds left of a column; a column past the end covers the whole text.
int lineFeeds(const std::string& text, int before) {
    int count = 0;
    const int stop = std::min(before, static_cast<int>(text.size()));
    for (int i = 0; i < stop; ++i)
        if (text[static_cast<std::size_t>(i)] == '\n') ++count;
    return count;
}

// The transcript's page, released when it goes.
class PageHold {
public:
    // Pairs GetPage with ReleasePage, so the early returns in WriteBody's loops give the page back
    // too. A null page is not released.
    PageHold(CTXFile* tx, unsigned index) : m_tx(tx), m_page(tx->GetPage(index)) {}
    ~PageHold() {
        if (m_page) m_tx->ReleasePage(m_page);
    }
    // A copy would release the same page twice.
    PageHold(const PageHold&) = delete;
    PageHold& operator=(const PageHold&) = delete;
    CTranscriptPage* get() const { return m_page; }

private:
    CTXFile* m_tx;
    CTranscriptPage* m_page;
};

}  // namespace

bool CTXToXML::WriteIndent(CXmlStore* store, int indent) {
    // An indent of 70 goes out as 64 and then 6 blanks. Zero or less writes nothing and just
    // reports whether the store has already failed.
    while (indent > 0) {
        const int n = indent < kBlankRun ? indent : kBlankRun;
        if (!store->Write(kBlanks, n)) return false;
        indent -= n;
    }
    return !store->HasFailed();
}

bool CTXToXML::WriteLine(CXmlStore* store, int indent, const std::string& text) {
    return WriteIndent(store, indent) && store->Write(text.data(), static_cast<int>(text.size())) &&
           store->Write("\r\n", 2);
}

// The text passes through the virtual WriteEscaped, so a derived class's treatment of control
// bytes applies here. The element name is written as it stands.
bool CTXToXML::WriteTextElement(CXmlStore* store, int indent, const char* name, const std::string& text) {
    const std::string open = std::string("<") + name + ">";
    const std::string close = std::string("</") + name + ">\r\n";
    return WriteIndent(store, indent) && store->Write(open.c_str()) &&
           WriteEscaped(store, text.c_str(), static_cast<int>(text.size())) && store->Write(close.c_str()) &&
           !store->HasFailed();
}

bool CTXToXML::WriteFlags(CXmlStore* store, int indent, bool draft, bool sealed) {
    return WriteLine(store, indent,
                     std::string("<Flags IsDraft=\"") + (draft ? "Yes" : "No") + "\" IsSealed=\"" +
                         (sealed ? "Yes" : "No") + "\"/>");
}

// Builds in a buffer of its own and hands it over at the end, so a failed conversion does not put
// half a transcript into the result.
bool CTXToXML::ConvertToMemory(CBinData& result, int indent, CTXFile* tx) {
    CBinData buffer;
    // A first size; the buffer then grows by doubling, so a long transcript costs few copies.
    buffer.SetGrowBy(65536);
    // Each override calls Grow before the base class appends, so the growth step is set by the
    // time the buffer has to enlarge.
    struct GrowingStore : CXmlMemoryStore {
        explicit GrowingStore(CBinData* data) : CXmlMemoryStore(data), m_data(data) {}
        bool Write(const char* text, int length) override {
            // A length of -1 stands for null-terminated text; a null pointer keeps the -1, which
            // Grow ignores.
            Grow(length == -1 && text ? static_cast<int>(std::strlen(text)) : length);
            return CXmlMemoryStore::Write(text, length);
        }
        bool Write(const char* text) override { return Write(text, -1); }
        void WriteChar(char c) override {
            Grow(1);
            CXmlMemoryStore::WriteChar(c);
        }
        // When the new text does not fit and the capacity exceeds the step, the step becomes the
        // capacity: at capacity 131072 with step 65536 it is set to 131072.
        void Grow(int more) {
            if (more > 0 && m_data->GetLength() + more > m_data->GetCapacity() &&
                m_data->GetCapacity() > m_data->GetGrowBy())
                m_data->SetGrowBy(m_data->GetCapacity());
        }
        CBinData* m_data;
    } store(&buffer);
    if (!PutTranscript(&store, indent, tx)) return false;
    if (!result.SetData(buffer.GetData(), buffer.GetLength())) return false;
    return true;
}

bool CTXToXML::PutTranscript(CXmlStore* store, int indent, CTXFile* tx) {
    if (!store) return false;
    int i = indent;
    if (!PutTranscriptStart(store, i, tx)) return false;
    if (!WriteLine(store, i, "<Head>")) return false;
    // Only the store's state is checked, not the result: a head whose source cannot be read leaves
    // the Head element empty and the body still follows.
    WriteHead(store, i + 2, tx);
    if (store->HasFailed() || !WriteLine(store, i, "</Head>")) return false;
    if (!WriteLine(store, i, "<Body>")) return false;
    // The end page is simply a high index; WriteBody limits it to the pages the transcript has.
    if (!WriteBody(store, i + 2, tx, CTranscriptPoint(0, 0, 0), CTranscriptPoint(32767, 0, 0))) return false;
    if (!WriteLine(store, i, "</Body>")) return false;
    return PutTranscriptEnd(store, i, tx) && !store->HasFailed();
}

// The buffer overloads wrap the buffer in a store for the length of the call and pass on to the
// store overloads.
bool CTXToXML::PutTranscriptStart(CBinData* buffer, int& indent, CTXFile* tx) {
    CXmlMemoryStore store(buffer);
    return PutTranscriptStart(&store, indent, tx);
}

bool CTXToXML::PutTranscriptStart(CXmlStore* store, int& indent, CTXFile*) {
    // Indent 0 means the transcript is a document by itself; deeper, it is an element of a
    // surrounding document that has its own declaration.
    if (indent == 0) {
        if (!WriteLine(store, 0, "<?xml version=\"1.0\" standalone=\"no\" ?>")) return false;
        if (!WriteLine(store, 0, std::string("<!DOCTYPE Transcript SYSTEM \"") + kDtdName + "\" >"))
            return false;
    }
    if (!WriteLine(store, indent, "<Transcript>")) return false;
    // Handed back through the reference; PutTranscriptEnd takes the same 2 off again.
    indent += 2;
    return true;
}

bool CTXToXML::WriteHead(CBinData* buffer, int indent, CTXFile* tx) {
    CXmlMemoryStore store(buffer);
    return WriteHead(&store, indent, tx);
}

bool CTXToXML::WriteHead(CXmlStore* store, int indent, CTXFile* tx) {
    if (!tx) return false;
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (!themes) return false;
    auto aux = std::make_unique<CTXAuxData>();
    std::uint16_t mark = 0;
    SAuxReadOptions options;
    options.withHdrFtr = false;
    // Nothing has been written up to here, so a failed read leaves no partial head.
    if (tx->ReadAuxData(*themes, *aux, mark, options) != 1) return false;

    if (!WriteTextElement(store, indent, "Title", aux->m_strTxTitle)) return false;
    char date[64];
    const std::uint32_t packed = aux->m_dwTxDate;
    int n = std::snprintf(date, sizeof date, "%d-%d-%d", static_cast<int>(packed >> 16),
                          static_cast<int>((packed >> 8) & 0xFF), static_cast<int>(packed & 0xFF));
    // 0xFFFF marks a missing time, so 0 is written as 0:00, and 0x0E05 gives 14:05.
    // CSancTxToXmlSuper differs: its head takes 0 as missing.
    if (aux->m_wTxCode != 0xFFFF)
        std::snprintf(date + n, sizeof date - static_cast<std::size_t>(n), " %d:%02d", aux->m_wTxCode >> 8,
                      aux->m_wTxCode & 0xFF);
    if (!WriteLine(store, indent, std::string("<Date>") + date + "</Date>")) return false;
    if (!WriteFlags(store, indent, (aux->m_dwStatus & CTXAuxData::kStatusDraft) != 0,
                    (aux->m_dwStatus & CTXAuxData::kStatusSealed) != 0))
        return false;
    // The table holds references into aux, which lives until the function returns.
    const struct {
        const char* name;
        const std::string& text;
    } optional[] = {
        {"Reporter", aux->m_strReporter},    {"Company", aux->m_strCompany},
        {"JobNumber", aux->m_strJobNumber},  {"Witness", aux->m_strWitness},
        {"Examiner", aux->m_strInterviewer}, {"DeposedBy", aux->m_strDeposer},
    };
    // An empty field leaves no element, unlike the title and the GUID.
    for (const auto& element : optional)
        if (!element.text.empty() && !WriteTextElement(store, indent, element.name, element.text))
            return false;
    char guid[40] = {};
    GuidToString(aux->m_guidTx, guid);
    return WriteTextElement(store, indent, "GUID", guid);
}

bool CTXToXML::WriteBody(CBinData* buffer, int indent, CTXFile* tx, CTranscriptPoint start,
                         CTranscriptPoint end) {
    CXmlMemoryStore store(buffer);
    return WriteBody(&store, indent, tx, start, end);
}

bool CTXToXML::WriteBody(CXmlStore* store, int indent, CTXFile* tx, CTranscriptPoint start,
                         CTranscriptPoint end) {
    if (!tx) return false;
    // Only indexes the transcript has are asked for; the rest could not give a page.
    const unsigned pageCount = tx->GetPageCount();
    // Without pages the subtraction would wrap to a huge index, hence the 0; anyPage then keeps
    // both loops from running.
    const unsigned last = std::min({end.GetPage(), 0xFFFEu, pageCount ? pageCount - 1 : 0u});
    const bool anyPage = pageCount > 0 && start.GetPage() < 0xFFFF;

    int spans = 0;
    if (!WriteLine(store, indent, "<Layout>")) return false;
    if (anyPage) {
        for (unsigned p = start.GetPage(); p <= last; ++p) {
            PageHold page(tx, p);
            if (!page.get()) continue;
            // A fresh indent for each page, as a layout page ends at the depth where it began.
            int l = indent + 2;
            if (!WritePageLayout(store, l, page.get(), start, end, spans) || store->HasFailed()) return false;
        }
    }
    if (!WriteLine(store, indent, "</Layout>")) return false;

    // Spans are numbered through all pages, from 0 in the layout and again from 0 here, so Span5
    // in the text is the piece that Span5 in the layout refers to.
    spans = 0;
    // An earlier run that failed midway may have left this set.
    m_bSpeechOpen = 0;
    if (!WriteLine(store, indent, "<Text>")) return false;
    // Declared outside the loop, because a speech left open keeps the indent two deeper on the
    // next page.
    int t = indent + 2;
    if (anyPage) {
        for (unsigned p = start.GetPage(); p <= last; ++p) {
            PageHold page(tx, p);
            if (!page.get()) continue;
            if (!WritePageText(store, t, page.get(), start, end, spans) || store->HasFailed()) return false;
        }
    }
    // The last speech has no following one to close it.
    if (m_bSpeechOpen && !WriteLine(store, indent + 2, "</Speech>")) return false;
    m_bSpeechOpen = 0;
    return WriteLine(store, indent, "</Text>");
}

template <class Visit, class Skipped>
bool CTXToXML::SelectLines(CTranscriptPage* page, CTranscriptPoint start, CTranscriptPoint end, Visit visit,
                           Skipped skipped) {
    const unsigned index = page->GetPageIndex();
    const bool startPage = index == start.GetPage();
    const bool endPage = index == end.GetPage();
    // Pages other than the start page are taken from their first line.
    bool started = !startPage;
    for (const CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext()) {
        const unsigned number = static_cast<unsigned>(line->GetLineNumber()) & 0xFF;
        // Relies on ascending line numbers, as the loop ends at the first one beyond the end line.
        if (endPage && number > end.GetLine()) break;
        int first = 0;
        if (!started) {
            if (number < start.GetLine()) {
                skipped(1 + lineFeeds(line->GetText(), static_cast<int>(line->GetText().size())));
                continue;
            }
            started = true;
            first = static_cast<int>(start.GetPosition());
            skipped(lineFeeds(line->GetText(), first));
        }
        // The end line itself is still visited: with end position 0 it gives a layout line without
        // a span.
        const int endColumn =
            endPage && number == end.GetLine() ? static_cast<int>(end.GetPosition()) : kMaxColumn;
        if (!visit(line, first, endColumn)) return false;
    }
    return true;
}

bool CTXToXML::PutTranscriptEnd(CBinData* buffer, int& indent, CTXFile* tx) {
    CXmlMemoryStore store(buffer);
    return PutTranscriptEnd(&store, indent, tx);
}

bool CTXToXML::PutTranscriptEnd(CXmlStore* store, int& indent, CTXFile*) {
    indent -= 2;
    return WriteLine(store, indent, "</Transcript>");
}

bool CTXToXML::WritePageLayout(CXmlStore* store, int& indent, CTranscriptPage* page, CTranscriptPoint start,
                               CTranscriptPoint end, int& spanCounter) {
    char tag[128];
    const char* prefix = GetIdPrefix();
    std::snprintf(tag, sizeof tag, "<Page ID=\"%sPage%d\" Number=\"%ld\">", prefix ? prefix : "",
                  static_cast<int>(page->GetPageIndex()), static_cast<long>(page->GetPageNumber()));
    if (!WriteLine(store, indent, tag)) return false;
    // Line ids restart at 0 on each page, while spanCounter runs on across pages.
    int lines = 0;
    indent += 2;
    const int pageIndex = page->GetPageIndex();
    const bool ok = SelectLines(
        page, start, end,
        [&](const CNumberedLine* line, int first, int endColumn) {
            return WriteLineLayout(store, indent, pageIndex, line, first, endColumn, lines, spanCounter) &&
                   !store->HasFailed();
        },
        [&](int count) { lines += count; });
    indent -= 2;
    return ok && WriteLine(store, indent, "</Page>");
}

bool CTXToXML::WritePageText(CXmlStore* store, int& indent, CTranscriptPage* page, CTranscriptPoint start,
                             CTranscriptPoint end, int& spanCounter) {
    int lines = 0;
    const int pageIndex = page->GetPageIndex();
    // The text carries no line ids, so the skipped lines need no counting here.
    return SelectLines(
        page, start, end,
        [&](const CNumberedLine* line, int first, int endColumn) {
            return WriteLineText(store, indent, pageIndex, line, first, endColumn, lines, spanCounter) &&
                   !store->HasFailed();
        },
        [](int) {});
}

bool CTXToXML::WriteLineLayout(CXmlStore* store, int& indent, int pageIndex, const CNumberedLine* line,
                               int firstColumn, int endColumn, int& lineCounter, int& spanCounter) {
    const std::string& text = line->GetText();
    int f = firstColumn;
    bool firstPhysical = true;
    // Each Line element is assembled whole and written at once.
    std::string element;
    for (;;) {
        const PhysicalLine physical = physicalLine(text, f, endColumn);
        const int blanks = blanksAt(text, f, physical.end);
        element.clear();
        appendIndent(element, indent);
        // Page index 3 and line counter 7 give Line307; the counter is padded to two digits.
        element += "<Line ID=\"Line";
        appendNumber(element, pageIndex, 1);
        appendNumber(element, lineCounter, 2);
        element += '"';
        // Physical lines after a line feed belong to the same numbered line, so the number stands
        // on the first of them.
        if (firstPhysical) {
            element += " Number=\"";
            appendNumber(element, line->GetLineNumber() & 0xFF, 1);
            element += '"';
        }
        if (blanks != 0) {
            element += " Indent=\"";
            appendNumber(element, blanks, 1);
            element += '"';
        }
        element += ">\r\n";
        // A line of blanks gets a Line element but no span. WriteLineText applies the same test;
        // if the two differed, the later span numbers would no longer match.
        if (physical.end - f - blanks > 0) {
            appendIndent(element, indent + 2);
            element += "<SpanRef IDREF=\"Span";
            appendNumber(element, spanCounter, 1);
            element += "\"/>\r\n";
            ++spanCounter;
        }
        appendIndent(element, indent);
        element += "</Line>\r\n";
        if (!store->Write(element.data(), static_cast<int>(element.size()))) return false;
        ++lineCounter;
        firstPhysical = false;
        if (!physical.more) return true;
        // Steps over the line feed.
        f = physical.end + 1;
    }
}

bool CTXToXML::WriteLineText(CXmlStore* store, int& indent, int, const CNumberedLine* line, int firstColumn,
                             int endColumn, int& lineCounter, int& spanCounter) {
    // Comes before the spans, since it can change the indent they are written with.
    if (!WriteSpeechStart(store, line, indent)) return false;
    const std::string& text = line->GetText();
    const char* label = line->GetLabel();
    int f = firstColumn;
    bool firstPhysical = true;
    std::string piece;
    for (;;) {
        const PhysicalLine physical = physicalLine(text, f, endColumn);
        const int blanks = blanksAt(text, f, physical.end);
        // The leading blanks stay out of the span; the layout's Indent attribute carries their
        // number.
        const int count = physical.end - f - blanks;
        if (count >= 1) {
            piece.clear();
            appendIndent(piece, indent);
            piece += "<Span ID=\"Span";
            appendNumber(piece, spanCounter, 1);
            piece += '"';
            // The label is attribute text: escaped like any other text.
            if (firstPhysical && label && *label) {
                // The piece so far must go out before WriteEscaped, which writes directly to the
                // store. The quote left in piece afterwards closes the attribute.
                piece += " Begin=\"";
                if (!store->Write(piece.data(), static_cast<int>(piece.size())) ||
                    !WriteEscaped(store, label, -1))
                    return false;
                piece.assign(1, '"');
            }
            piece += ">\r\n";
            appendIndent(piece, indent);
            if (!store->Write(piece.data(), static_cast<int>(piece.size()))) return false;
            ++spanCounter;
            if (!WriteEscaped(store, text.data() + f + blanks, count)) return false;
            piece.assign("\r\n");
            appendIndent(piece, indent);
            piece += "</Span>\r\n";
            if (!store->Write(piece.data(), static_cast<int>(piece.size()))) return false;
        }
        ++lineCounter;
        firstPhysical = false;
        if (!physical.more) return true;
        f = physical.end + 1;
    }
}

bool CTXToXML::WriteEscaped(CXmlStore* store, const char* text, int length) {
    return EscapeInto(store, text, length, " ");
}

// Replaces markup characters by entities and bytes above 127 by hexadecimal references. For "a&b"
// the flush at 1 writes the a, the entity follows, plain moves to 2 and the last flush writes the
// b. A null text succeeds with nothing written; a negative length means null-terminated text.
bool CTXToXML::EscapeInto(CXmlStore* store, const char* text, int length, const char* controlByteText) {
    if (!text) return true;
    const std::size_t size = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    // Runs of bytes that need no change are written in one piece.
    std::size_t plain = 0;
    auto flush = [&](std::size_t upTo) {
        const bool ok = upTo <= plain || store->Write(text + plain, static_cast<int>(upTo - plain));
        return ok;
    };
    // Starts at 0 in each call, so a blank at the start of the text stays plain.
    unsigned char previous = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const char* entity = nullptr;
        // entity may point into this buffer, so it has to be written before this pass of the loop
        // ends.
        char reference[16];
        switch (c) {
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '&':
                entity = "&amp;";
                break;
            case '\'':
                entity = "&apos;";
                break;
            case '"':
                entity = "&quot;";
                break;
            case ' ':
                // Of three blanks in a row the first stays and the next two become no-break
                // spaces, because previous holds the source byte, not what was written for it.
                if (previous == ' ') entity = CTXToXML::kNoBreakSpace;
                break;
            // XML 1.0 admits no characters below 32 except tab, line feed and carriage return, not
            // even as references, so the others are replaced by the caller's text.
            default:
                if (c > 127) {
                    std::snprintf(reference, sizeof reference, "&#x%lX;",
                                  static_cast<unsigned long>(plat::text::utf16Unit(c)));
                    entity = reference;
                } else if (c < 32 && c != '\t' && c != '\n' && c != '\r') {
                    entity = controlByteText;
                }
                break;
        }
        previous = c;
        if (!entity) continue;
        // The pending run goes out first to keep the text in order.
        if (!flush(i) || !store->Write(entity)) return false;
        plain = i + 1;
    }
    return flush(size) && !store->HasFailed();
}

bool CTXToXML::WriteSpeechStart(CXmlStore* store, const CNumberedLine* line, int& indent) {
    const int flags = line->GetFlags();
    // A line without a start flag continues the speech before it; ahead of the first start, spans
    // stand outside a Speech element.
    if (!(flags & (TXLINE_QA_START | TXLINE_COLLOQUY_START))) return true;
    if (m_bSpeechOpen) {
        // Back to the depth of the Speech tag, so the closing tag lines up with it and the new
        // speech opens at the same depth.
        indent -= 2;
        if (!WriteLine(store, indent, "</Speech>")) return false;
    } else {
        m_bSpeechOpen = 1;
    }
    // Question wins when both flags are set; a start with neither is Other.
    const char* type = (flags & TXLINE_QUESTION) ? "Question" : (flags & TXLINE_ANSWER) ? "Answer" : "Other";
    if (!WriteLine(store, indent, std::string("<Speech Type=\"") + type + "\">")) return false;
    indent += 2;
    return true;
}

// Takes the head from the bundle's record, so the transcript is not read here. Without a record
// nothing is written, and PutTranscript goes on with an empty head.
bool CProjTxToXml::WriteHead(CXmlStore* store, int indent, CTXFile*) {
    if (!m_pRecord) return false;
    if (!WriteTextElement(store, indent, "Title", m_pRecord->m_strTitle)) return false;
    char date[64];
    std::snprintf(date, sizeof date, "<Date>%lu-%lu-%lu</Date>",
                  static_cast<unsigned long>(m_pRecord->m_date.GetYear()),
                  static_cast<unsigned long>(m_pRecord->m_date.GetMonth()),
                  static_cast<unsigned long>(m_pRecord->m_date.GetDay()));
    return WriteLine(store, indent, date) && WriteFlags(store, indent, m_pRecord->m_bIsDraft, false) &&
           WriteTextElement(store, indent, "GUID", m_pRecord->m_strGUID);
}
