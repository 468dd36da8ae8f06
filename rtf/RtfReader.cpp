/*
 * Turns the bytes of an RTF text into the contents of a QTextDocument, in one pass and within the
 * caller's limits. A stack of groups holds the formatting in force: an opening brace copies the
 * top group and a closing one drops it, so changes end with their group. Characters gather in a
 * pending run, which is written with the format it began with before the cursor moves on. Text
 * bytes first pass through the current font's code page. Tables and pictures go in at the same
 * cursor, which moves from cell to cell. A failed read leaves the document empty.
 */
#include "rtf/RtfReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "devkit/VXLogger.h"
#include "platform/text/CodePage.h"
#include "platform/text/RtfCharacters.h"
#include "platform/text/RtfTextBytes.h"

namespace rtf {

namespace {

// Twips to the document's logical units (1/96 inch); the layout scales them to its device.
double TwipsToUnits(long twips) {
    // An inch is 1440 twips and 96 units, hence the 15: a margin of 720 twips becomes 48 units.
    return static_cast<double>(twips) / 15.0;
}

// Where the characters of a group go. A nested group inherits the value with the rest of its
// parent's state, so a skipped destination also silences the groups inside it.
enum class Dest { Text, Skip, FontTable, ColorTable, Picture };

// Png, Jpeg and Dib are decoded. The other kinds are shown as a transparent box that keeps the
// picture's place in the layout.
enum class PictureKind { None, Png, Jpeg, Dib, DeviceBitmap, Metafile };

struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int halfPoints = 24;
    // -1 means that no font was named, and the default font of \deff is used instead.
    int font = -1;
    int color = 0;
    int highlight = 0;
    int ucSkip = 1;

    bool operator==(const CharState&) const = default;
};

// Paragraph properties as read, lengths in twips. They take effect when the paragraph ends,
// because RTF may change them anywhere before its \par.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    long left = 0, right = 0, first = 0, before = 0, after = 0;
    long lineSpacing = 0;
    bool lineMultiple = false;
    std::vector<long> tabs;
    bool inTable = false;
};

struct Group {
    Dest dest = Dest::Text;
    CharState chars;
    ParaState para;
    bool objectGroup = false;  // inside \object: only \result is read
    bool optional = false;     // after \*: the next word names a destination we may not know
};

struct Picture {
    PictureKind kind = PictureKind::None;
    long width = 0, height = 0;          // \picw, \pich (pixels, or hundredths of mm for metafiles)
    long goalWidth = 0, goalHeight = 0;  // twips
    long scaleX = 100, scaleY = 100;
    QByteArray data;
    bool tooLarge = false;
    // The first hexadecimal digit of a byte whose second digit has not come yet; -1 when there is
    // none.
    int pendingNibble = -1;
};

struct FontEntry {
    QString name;
    int charsetCodePage = 0;  // of \fcharset; 0 none
    int cpg = 0;              // \cpg, which wins
};

// Reads one text into one document. It keeps a view of the input and a reference to the document,
// so both must outlive it.
class Reader {
public:
    Reader(std::string_view in, QTextDocument& doc, const Limits& limits)
        : m_in(in), m_doc(doc), m_limits(limits), m_cursor(&doc) {}

    Result Run();

private:
    // Parsing.
    bool ReadControl(std::size_t& i);
    void HandleWord(std::string_view word, bool hasParam, long param);
    void HandleSymbol(char c);
    // A character RTF writes as a word or symbol of its own (\emdash, \~); false for another word.
    bool AddCharacterWord(std::string_view word);
    // A text byte (plain or \'hh) in the code page in force.
    void AddByteChar(unsigned char c);
    // A character of a control word or symbol, which may stand in for a \uN.
    void AddChar(char16_t c);
    void PutChar(char16_t c);
    void PutCodePoint(char32_t c);
    // A lead byte whose trail did not come is no character.
    void EndLeadByte();
    const plat::text::CodePage& FontCodePage(int font);
    const plat::text::CodePage& CurrentCodePage();
    void OnGroupEnd(Group& closed);

    // Output.
    void Flush();
    void EndParagraph();
    void PageBreak();
    void ApplyBlockFormat();
    QTextCharFormat CharFormat(const CharState& s) const;
    QTextBlockFormat BlockFormat(const ParaState& p) const;
    void EnterTableCell();
    void LeaveTable();
    void InsertPicture(Picture& pict);

    Group& Top() { return m_groups.back(); }
    // Paragraph ends, cells and pictures take a place in the document like characters.
    void Count(std::size_t places) {
        m_totalChars += places;
        if (m_totalChars > m_limits.maxTextChars) m_tooMuchText = true;
    }

    std::string_view m_in;
    QTextDocument& m_doc;
    Limits m_limits;
    QTextCursor m_cursor;
    std::vector<Group> m_groups;
    // Text bytes in their code page, and the stand-ins still skipped after \uN.
    plat::text::RtfTextBytes m_bytes;
    int m_docCodePage = 1252;
    const plat::text::CodePage* m_codePage = nullptr;  // of the current font; null once it may change

    // Pending text of one character format.
    QString m_run;
    // The format the pending run began with. The top group may have moved on by the time the run
    // is written.
    CharState m_runState;
    std::size_t m_totalChars = 0;
    bool m_tooMuchText = false;

    std::map<int, FontEntry> m_fonts;
    int m_fontTableCurrent = -1;
    int m_defaultFont = 0;
    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    // Set by \page until a paragraph's format or a new table has carried the break.
    bool m_pageBreakPending = false;
    // Whether the current block has text or a picture. It tells if the block must be ended before
    // a page break or a table.
    bool m_blockHasContent = false;

    // Tables.
    QTextTable* m_table = nullptr;
    std::vector<long> m_cellEdges;  // \cellx of the row being defined
    int m_row = 0, m_column = 0;
    // Differs from m_column between a \cell and the next text: \cell advances m_column alone, and
    // EnterTableCell then moves the cursor after it.
    int m_cursorColumn = -1;  // the cell column the cursor is in
    bool m_rowEnded = false;

    Picture m_pict;
    // Size of the group stack when \pict was read, so that the end of a group nested in the
    // picture is not taken for the picture's own end.
    int m_pictDepth = -1;
    int m_pictureNumber = 0;
};

Result Reader::Run() {
    if (m_in.size() > m_limits.maxInputBytes) return {Error::TooLarge, "RTF text too large"};
    std::size_t i = 0;
    while (i < m_in.size() && (m_in[i] == ' ' || m_in[i] == '\r' || m_in[i] == '\n' || m_in[i] == '\t')) ++i;
    // Past this test the first character read is an opening brace, so a group is open from there
    // on until the closing brace that ends the loop.
    if (m_in.substr(i, 5) != "{\\rtf") return {Error::NotRtf, "not an RTF text"};

    m_doc.clear();
    m_cursor = QTextCursor(&m_doc);
    // The edit block belongs to the document, not to this cursor, so m_cursor may be replaced by
    // cursors of table cells before it is ended.
    m_cursor.beginEditBlock();
    bool finished = false;
    while (i < m_in.size() && !finished) {
        const char c = m_in[i];
        if (c == '{') {
            EndLeadByte();
            Flush();
            // Checked before the push, so the stack holds at most maxDepth groups. The edit block
            // must be ended on this way out too, as on the other error returns below.
            if (static_cast<int>(m_groups.size()) >= m_limits.maxDepth) {
                m_cursor.endEditBlock();
                m_doc.clear();
                return {Error::TooDeep, "RTF groups nested too deeply"};
            }
            m_groups.push_back(m_groups.empty() ? Group{} : Top());
            m_bytes.endStandIns();
            ++i;
        } else if (c == '}') {
            // Both steps come before the pop: a character left over from a lead byte must go by
            // the destination and format of the group it was read in.
            EndLeadByte();
            Flush();
            if (m_groups.empty()) break;
            // Text after the last \par has had no paragraph format yet. ApplyBlockFormat reads the
            // top group, so it has to run while the outermost group is still on the stack.
            if (m_groups.size() == 1) ApplyBlockFormat();  // the last paragraph's format
            Group closed = Top();
            m_groups.pop_back();
            OnGroupEnd(closed);
            m_bytes.endStandIns();
            // The group now on top may use another font than the closed one, so the code page is
            // looked up again.
            m_codePage = nullptr;
            ++i;
            // The text ends with its outermost group; whatever follows that brace is ignored.
            if (m_groups.empty()) finished = true;
        } else if (c == '\\') {
            ++i;
            if (!ReadControl(i)) break;
        } else if (c == '\r' || c == '\n') {
            ++i;
        } else {
            if (m_groups.empty()) break;
            if (Top().dest == Dest::Picture) {
                // Hexadecimal picture data, two digits a byte.
                const int v =
                    std::isxdigit(static_cast<unsigned char>(c))
                        ? (c <= '9' ? c - '0' : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10))
                        : -1;
                if (v >= 0 && !m_pict.tooLarge) {
                    // Two digits make a byte: 4 then D gives 4 * 16 + 13 = 77. Blanks and line
                    // ends between them leave the pending digit as it is, so the data may be
                    // wrapped anywhere.
                    if (m_pict.pendingNibble < 0) {
                        m_pict.pendingNibble = v;
                    } else {
                        // At the limit the data stops growing, and the flag later makes
                        // InsertPicture draw an empty box instead of decoding part of a picture.
                        if (static_cast<std::size_t>(m_pict.data.size()) >= m_limits.maxPictureBytes)
                            m_pict.tooLarge = true;
                        else
                            m_pict.data.append(static_cast<char>(m_pict.pendingNibble * 16 + v));
                        m_pict.pendingNibble = -1;
                    }
                }
            } else {
                AddByteChar(static_cast<unsigned char>(c));
            }
            ++i;
        }
        // Tested after each step of the loop, not inside the methods that count. One step can
        // therefore go past the limit, by a table row for example, before reading stops.
        if (m_tooMuchText) {
            m_cursor.endEditBlock();
            m_doc.clear();
            return {Error::TooLarge, "RTF document too large"};
        }
    }
    // The input ended, or broke off inside a control, before the first group was closed. What was
    // read so far is dropped.
    if (!finished) {
        m_cursor.endEditBlock();
        m_doc.clear();
        return {Error::Truncated, "RTF text truncated"};
    }
    m_cursor.endEditBlock();
    return {};
}

bool Reader::ReadControl(std::size_t& i) {
    if (i >= m_in.size()) return false;
    const char c = m_in[i];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
        ++i;
        // No EndLeadByte here, unlike for other symbols: the trail byte of a two-byte character
        // may itself be written as \'hh. If the two characters are not both hexadecimal digits,
        // they are passed over and add nothing.
        if (c == '\'') {
            if (i + 2 > m_in.size()) return false;
            auto hex = [](char h) {
                return std::isxdigit(static_cast<unsigned char>(h))
                           ? (h <= '9' ? h - '0' : std::tolower(static_cast<unsigned char>(h)) - 'a' + 10)
                           : -1;
            };
            const int hi = hex(m_in[i]), lo = hex(m_in[i + 1]);
            i += 2;
            if (hi >= 0 && lo >= 0 && !m_groups.empty())
                AddByteChar(static_cast<unsigned char>(hi * 16 + lo));
            return true;
        }
        if (!m_groups.empty()) {
            EndLeadByte();
            HandleSymbol(c);
        }
        return true;
    }
    // A control word cannot be a trail byte, so a waiting lead byte is settled before the word
    // takes effect.
    if (!m_groups.empty()) EndLeadByte();
    const std::size_t start = i;
    while (i < m_in.size() && std::isalpha(static_cast<unsigned char>(m_in[i])) && i - start < 32) ++i;
    const std::string_view word = m_in.substr(start, i - start);
    bool hasParam = false;
    bool negative = false;
    long param = 0;
    if (i < m_in.size() && m_in[i] == '-') {
        negative = true;
        ++i;
    }
    int digits = 0;
    while (i < m_in.size() && std::isdigit(static_cast<unsigned char>(m_in[i]))) {
        hasParam = true;
        // Digits after the tenth are read past but left out of the value: 123456789012 counts as
        // 1234567890. The clamp below keeps the value in the range of int, which later casts rely
        // on.
        if (digits < 10) param = param * 10 + (m_in[i] - '0');
        ++digits;
        ++i;
    }
    if (negative) param = -param;
    param = std::clamp(param, static_cast<long>(INT_MIN), static_cast<long>(INT_MAX));
    if (i < m_in.size() && m_in[i] == ' ') ++i;  // the delimiting space belongs to the word
    if (word == "bin") {
        // Binary data: skipped, bounded by what is left.
        const std::size_t n = hasParam && param > 0 ? static_cast<std::size_t>(param) : 0;
        // The bytes may contain braces and backslashes, so they must be jumped over before the
        // main loop can take them for markup. They are not added to a picture's data.
        i += std::min(n, m_in.size() - i);
        return true;
    }
    if (!m_groups.empty()) HandleWord(word, hasParam, param);
    return true;
}

void Reader::HandleSymbol(char c) {
    Group& g = Top();
    switch (c) {
        case '*':
            // An optional destination: skipped unless it is one we read.
            g.optional = true;
            return;
        case '\\':
        case '{':
        case '}':
            AddChar(static_cast<char16_t>(c));
            return;
        case '\n':
        // A backslash before a line end means \par. With a carriage return and line feed, the
        // first makes the paragraph and the main loop passes over the second, so there is one
        // paragraph end.
        case '\r':
            HandleWord("par", false, 0);
            return;
        case '\t':
            AddChar('\t');
            return;
        default:
            // The characters RTF writes as symbols (\~, \_); \- (optional hyphen), \: and the rest
            // draw nothing.
            AddCharacterWord(std::string_view(&c, 1));
            return;
    }
}

bool Reader::AddCharacterWord(std::string_view word) {
    const std::optional<char16_t> character = plat::text::rtfCharacter(word);
    if (!character) return false;
    if (*character != 0) AddChar(*character);
    return true;
}

void Reader::HandleWord(std::string_view w, bool hasParam, long p) {
    Group& g = Top();
    CharState& ch = g.chars;
    ParaState& pa = g.para;
    // A switch is on without a number or with one other than zero: \b and \b1 turn bold on, \b0
    // turns it off.
    const bool on = !hasParam || p != 0;

    // Words that start a destination.
    static const char* const kSkipped[] = {
        "info",       "stylesheet",   "header",     "headerl",           "headerr",
        "headerf",    "footer",       "footerl",    "footerr",           "footerf",
        "footnote",   "fldinst",      "listtable",  "listoverridetable", "revtbl",
        "rsidtbl",    "xmlnstbl",     "pn",         "themedata",         "colorschememapping",
        "datastore",  "latentstyles", "nonshppict", "objdata",           "objclass",
        "generator",  "filetbl",      "private",    "bkmkstart",         "bkmkend",
        "annotation", "atnid",        "atnauthor"};
    // After \* the word decides the whole group. Only \shppict keeps the group's destination, so
    // that the \pict inside is read; its twin \nonshppict is in the list above, which keeps the
    // picture from appearing twice.
    if (g.optional) {
        g.optional = false;
        if (w != "shppict") g.dest = Dest::Skip;
        return;
    }
    // Must stand before the return for skipped groups: \object set the destination to Skip, and
    // the \result group inherited that together with objectGroup.
    if (w == "result" && g.objectGroup) {
        g.dest = Dest::Text;
        g.objectGroup = false;
        return;
    }
    for (const char* s : kSkipped) {
        if (w == s) {
            g.dest = Dest::Skip;
            return;
        }
    }
    if (g.dest == Dest::Skip) return;
    // The font or the code page may change with any word; found again for the next byte.
    m_codePage = nullptr;
    if (const int codePage = plat::text::rtfDocumentCodePage(w)) {
        m_docCodePage = codePage;
        return;
    }
    if (w == "ansicpg") {
        // A code page the platform does not know is ignored, and the one set before stays in
        // force.
        if (hasParam && plat::text::CodePage::find(p) != nullptr) m_docCodePage = static_cast<int>(p);
        return;
    }
    if (w == "fonttbl") {
        g.dest = Dest::FontTable;
        return;
    }
    if (w == "colortbl") {
        g.dest = Dest::ColorTable;
        m_colorSet = false;
        m_red = m_green = m_blue = 0;
        return;
    }
    if (g.dest == Dest::FontTable) {
        if (w == "f" && hasParam) {
            m_fontTableCurrent = static_cast<int>(p);
            // Starts the entry afresh, so a font number defined twice keeps the later definition.
            // The words and name bytes that follow belong to this entry until a semicolon or the
            // end of a group.
            m_fonts[m_fontTableCurrent] = FontEntry{};
        } else if (w == "fcharset" && hasParam && m_fontTableCurrent >= 0) {
            m_fonts[m_fontTableCurrent].charsetCodePage = plat::text::rtfCharsetCodePage(p);
        } else if (w == "cpg" && hasParam && m_fontTableCurrent >= 0) {
            m_fonts[m_fontTableCurrent].cpg = static_cast<int>(p);
        }
        return;
    }
    if (g.dest == Dest::ColorTable) {
        if (w == "red") m_red = static_cast<int>(std::clamp(p, 0L, 255L)), m_colorSet = true;
        if (w == "green") m_green = static_cast<int>(std::clamp(p, 0L, 255L)), m_colorSet = true;
        if (w == "blue") m_blue = static_cast<int>(std::clamp(p, 0L, 255L)), m_colorSet = true;
        return;
    }
    if (w == "pict") {
        g.dest = Dest::Picture;
        m_pict = Picture{};
        m_pictDepth = static_cast<int>(m_groups.size());
        return;
    }
    if (g.dest == Dest::Picture) {
        if (w == "pngblip")
            m_pict.kind = PictureKind::Png;
        else if (w == "jpegblip")
            m_pict.kind = PictureKind::Jpeg;
        else if (w == "dibitmap")
            m_pict.kind = PictureKind::Dib;
        else if (w == "wbitmap")
            m_pict.kind = PictureKind::DeviceBitmap;
        else if (w == "wmetafile" || w == "emfblip" || w == "pmmetafile" || w == "macpict")
            m_pict.kind = PictureKind::Metafile;
        else if (w == "picw")
            m_pict.width = p;
        else if (w == "pich")
            m_pict.height = p;
        else if (w == "picwgoal")
            m_pict.goalWidth = p;
        else if (w == "pichgoal")
            m_pict.goalHeight = p;
        else if (w == "picscalex")
            m_pict.scaleX = p;
        else if (w == "picscaley")
            m_pict.scaleY = p;
        return;
    }
    if (w == "object") {
        g.objectGroup = true;
        g.dest = Dest::Skip;
        return;
    }

    // Characters.
    if (w == "par") return EndParagraph();
    if (w == "line") return AddChar(0x2028);
    if (w == "tab") return AddChar('\t');
    if (w == "page" || w == "sect") return PageBreak();
    // A control word stands for one of the characters that follow \uN.
    if (m_bytes.skipWord()) return;
    if (w == "u" && hasParam) {
        // A signed 16-bit value; one out of that range is no character, and its stand-ins the text.
        if (p >= -32768 && p <= 0xFFFF) {
            PutChar(static_cast<char16_t>(p < 0 ? p + 65536 : p));
            m_bytes.skipStandIns(ch.ucSkip);
        }
        return;
    }
    if (AddCharacterWord(w)) return;

    // Character formatting.
    if (w == "plain") {
        const int uc = ch.ucSkip;
        ch = CharState{};
        ch.ucSkip = uc;
        ch.font = m_defaultFont;
    } else if (w == "b")
        ch.bold = on;
    else if (w == "i")
        ch.italic = on;
    else if (w == "ul")
        ch.underline = on;
    else if (w == "ulnone")
        ch.underline = false;
    else if (w == "strike")
        ch.strike = on;
    else if (w == "fs" && hasParam && p > 0)
        ch.halfPoints = static_cast<int>(std::min(p, 3276L));
    else if (w == "f" && hasParam)
        ch.font = static_cast<int>(p);
    else if (w == "cf" && hasParam)
        ch.color = static_cast<int>(p);
    else if ((w == "highlight" || w == "cb" || w == "chcbpat") && hasParam)
        ch.highlight = static_cast<int>(p);
    else if (w == "uc" && hasParam)
        ch.ucSkip = static_cast<int>(std::clamp(p, 0L, 16L));
    else if (w == "deff" && hasParam)
        m_defaultFont = static_cast<int>(p), ch.font = m_defaultFont;
    // Paragraph formatting.
    else if (w == "pard") {
        // This clears inTable too, so text that follows without a new \intbl leaves the table.
        pa = ParaState{};
    } else if (w == "ql")
        pa.align = Qt::AlignLeft;
    else if (w == "qr")
        pa.align = Qt::AlignRight;
    else if (w == "qc")
        pa.align = Qt::AlignHCenter;
    else if (w == "qj")
        pa.align = Qt::AlignJustify;
    else if (w == "li")
        pa.left = p;
    else if (w == "ri")
        pa.right = p;
    else if (w == "fi")
        pa.first = p;
    else if (w == "sb")
        pa.before = p;
    else if (w == "sa")
        pa.after = p;
    else if (w == "sl")
        pa.lineSpacing = p;
    else if (w == "slmult")
        pa.lineMultiple = on;
    else if (w == "tx" && pa.tabs.size() < 64)
        pa.tabs.push_back(p);
    // Tables.
    else if (w == "intbl")
        pa.inTable = true;
    else if (w == "trowd")
        m_cellEdges.clear();
    else if (w == "cellx" && static_cast<int>(m_cellEdges.size()) < m_limits.maxTableColumns)
        m_cellEdges.push_back(p);
    else if (w == "cell" || w == "nestcell") {
        // Entering the cell first makes an empty cell take its place, and creates the table if the
        // row starts with one. For A\cell B\cell, A is written in column 0, m_column becomes 1,
        // and B then moves the cursor there.
        EnterTableCell();
        Flush();
        ++m_column;
        m_blockHasContent = false;
    } else if (w == "row") {
        // The row is only marked as ended. The next one is appended when text for it arrives, so a
        // table has no empty row after its last.
        m_rowEnded = true;
    }
}

const plat::text::CodePage& Reader::FontCodePage(int font) {
    const auto entry = m_fonts.find(font);
    if (entry == m_fonts.end()) return plat::text::rtfFontCodePage(0, 0, m_docCodePage);
    return plat::text::rtfFontCodePage(entry->second.cpg, entry->second.charsetCodePage, m_docCodePage);
}

const plat::text::CodePage& Reader::CurrentCodePage() {
    if (m_codePage == nullptr) {
        const CharState& chars = Top().chars;
        // The address is kept for the bytes that follow, so the code pages handed out must outlast
        // this call.
        m_codePage = &FontCodePage(chars.font >= 0 ? chars.font : m_defaultFont);
    }
    return *m_codePage;
}

void Reader::EndLeadByte() {
    char32_t character = 0;
    if (m_bytes.interrupt(character)) PutCodePoint(character);
}

void Reader::AddByteChar(unsigned char c) {
    Group& g = Top();
    char32_t character = 0;
    if (g.dest == Dest::FontTable) {
        // A font's name is written in its own code page.
        if (c == ';') {
            // Drops a lead byte still waiting, so that it cannot join the first byte of the next
            // name.
            m_bytes.interrupt(character);
            m_fontTableCurrent = -1;
        } else if (m_fontTableCurrent >= 0 && m_fonts[m_fontTableCurrent].name.size() < 128 &&
                   m_bytes.read(c, FontCodePage(m_fontTableCurrent), character)) {
            // The name takes one UTF-16 unit per character here, so a character beyond U+FFFF
            // becomes the replacement character.
            const char32_t unit = character > 0xFFFF ? U'\uFFFD' : character;
            m_fonts[m_fontTableCurrent].name.append(QChar(static_cast<char16_t>(unit)));
        }
        return;
    }
    if (g.dest == Dest::ColorTable) {
        if (c == ';') {
            // An entry without \red, \green or \blue is stored as an invalid colour and stands for
            // the default. {\colortbl;\red255\green0\blue0;} gives an invalid entry 0 and red as
            // entry 1, which keeps the numbers of \cf in step.
            m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_colorSet = false;
        }
        return;
    }
    if (m_bytes.read(c, CurrentCodePage(), character)) PutCodePoint(character);
}

void Reader::AddChar(char16_t c) {
    if (!m_bytes.skipWord()) PutChar(c);
}

void Reader::PutCodePoint(char32_t c) {
    // A character beyond U+FFFF is stored as two units: U+1F600 becomes D83D and DE00. Both count
    // towards the text limit.
    if (c <= 0xFFFF) return PutChar(static_cast<char16_t>(c));
    PutChar(QChar::highSurrogate(c));
    PutChar(QChar::lowSurrogate(c));
}

void Reader::PutChar(char16_t c) {
    Group& g = Top();
    if (g.dest != Dest::Text) return;
    if (g.para.inTable)
        EnterTableCell();
    else if (m_table != nullptr)
        LeaveTable();
    // The table step above comes first because it may write the pending run and move the cursor. A
    // run has a single format, so a character in another format forces the old run out, and the
    // new one takes its format from its first character.
    if (!m_run.isEmpty() && !(g.chars == m_runState)) Flush();
    if (m_run.isEmpty()) m_runState = g.chars;
    m_run.append(QChar(c));
    m_blockHasContent = true;
    if (++m_totalChars > m_limits.maxTextChars) m_tooMuchText = true;
}

void Reader::OnGroupEnd(Group& closed) {
    // The group is already off the stack, hence the + 1. A \pict read with three groups open is
    // complete when two remain.
    if (closed.dest == Dest::Picture && static_cast<int>(m_groups.size()) + 1 == m_pictDepth) {
        InsertPicture(m_pict);
        m_pict = Picture{};
        m_pictDepth = -1;
    }
    if (closed.dest == Dest::FontTable) m_fontTableCurrent = -1;
}

QTextCharFormat Reader::CharFormat(const CharState& s) const {
    QTextCharFormat f;
    const auto font = m_fonts.find(s.font >= 0 ? s.font : m_defaultFont);
    if (font != m_fonts.end() && !font->second.name.trimmed().isEmpty())
        f.setFontFamilies({font->second.name.trimmed()});
    f.setFontPointSize(s.halfPoints / 2.0);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontStrikeOut(s.strike);
    // Entry 0, a number outside the table and an invalid entry set no colour, which leaves the
    // document's default in force.
    if (s.color > 0 && s.color < static_cast<int>(m_colors.size()) && m_colors[s.color].isValid())
        f.setForeground(m_colors[s.color]);
    if (s.highlight > 0 && s.highlight < static_cast<int>(m_colors.size()) && m_colors[s.highlight].isValid())
        f.setBackground(m_colors[s.highlight]);
    return f;
}

QTextBlockFormat Reader::BlockFormat(const ParaState& p) const {
    QTextBlockFormat f;
    f.setAlignment(p.align);
    f.setLeftMargin(TwipsToUnits(std::max(0L, p.left)));
    f.setRightMargin(TwipsToUnits(std::max(0L, p.right)));
    // The indent may be negative, for a hanging first line, while the margins are held at zero or
    // more: \li720\fi-360 gives a margin of 48 and an indent of -24.
    f.setTextIndent(TwipsToUnits(p.first));
    f.setTopMargin(TwipsToUnits(std::max(0L, p.before)));
    f.setBottomMargin(TwipsToUnits(std::max(0L, p.after)));
    // \sl and \slmult may come in either order, so they are combined here. \sl360\slmult1 is 150
    // percent; without \slmult, \sl360 is at least 24 units and \sl-360 exactly 24.
    if (p.lineSpacing != 0) {
        if (p.lineMultiple)
            f.setLineHeight(std::abs(p.lineSpacing) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.lineSpacing > 0)
            f.setLineHeight(TwipsToUnits(p.lineSpacing), QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(TwipsToUnits(-p.lineSpacing), QTextBlockFormat::FixedHeight);
    }
    if (!p.tabs.empty()) {
        QList<QTextOption::Tab> tabs;
        for (long t : p.tabs) tabs.append(QTextOption::Tab(TwipsToUnits(t), QTextOption::LeftTab));
        f.setTabPositions(tabs);
    }
    return f;
}

void Reader::Flush() {
    if (m_run.isEmpty()) return;
    m_cursor.insertText(m_run, CharFormat(m_runState));
    m_run.clear();
}

void Reader::ApplyBlockFormat() {
    if (m_groups.empty()) return;
    QTextBlockFormat f = BlockFormat(Top().para);
    // setBlockFormat replaces the whole format, including a page break that PageBreak put on the
    // block, so the break is added again. Inside a table it stays pending.
    if (m_pageBreakPending && m_cursor.currentTable() == nullptr) {
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        m_pageBreakPending = false;
    }
    m_cursor.setBlockFormat(f);
}

void Reader::EndParagraph() {
    Group& g = Top();
    if (g.dest != Dest::Text) return;
    m_bytes.endStandIns();
    if (m_table != nullptr && !g.para.inTable)
        LeaveTable();
    else if (m_table == nullptr && g.para.inTable)
        EnterTableCell();
    Flush();
    ApplyBlockFormat();
    Count(1);
    // The new block gets an empty format; without it the block would take over the margins,
    // spacing and page break of the one just ended.
    m_cursor.insertBlock(QTextBlockFormat(), CharFormat(g.chars));
    m_blockHasContent = false;
}

void Reader::PageBreak() {
    if (Top().dest != Dest::Text) return;
    Flush();
    if (m_table != nullptr) LeaveTable();
    // An empty block is reused, so two \page words in a row make one break and no empty page.
    if (m_blockHasContent) {
        ApplyBlockFormat();
        Count(1);
        m_cursor.insertBlock(QTextBlockFormat(), CharFormat(Top().chars));
        m_blockHasContent = false;
    }
    // The paragraph now current starts the next page.
    m_pageBreakPending = true;
    QTextBlockFormat f = m_cursor.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_cursor.setBlockFormat(f);
}

void Reader::EnterTableCell() {
    if (m_table == nullptr) {
        Flush();
        if (m_blockHasContent) {
            ApplyBlockFormat();
            Count(1);
            m_cursor.insertBlock();
        }
        // A cell without any \cellx before it still gets a table, of one column.
        const int columns = std::max<int>(1, static_cast<int>(m_cellEdges.size()));
        QTextTableFormat tf;
        tf.setCellPadding(2);
        tf.setCellSpacing(0);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setBorder(1);
        if (m_cellEdges.size() > 1) {
            QList<QTextLength> widths;
            long previous = 0;
            // Each width is the distance from the previous edge as a share of the last edge:
            // \cellx1440\cellx4320 gives 33.3 and 66.7 percent. Edges out of order would give a
            // negative share, so a column gets at least 1 percent.
            const long total = std::max(1L, m_cellEdges.back());
            for (long edge : m_cellEdges) {
                widths.append(
                    QTextLength(QTextLength::PercentageLength,
                                std::max(1.0, 100.0 * static_cast<double>(edge - previous) / total)));
                previous = edge;
            }
            tf.setColumnWidthConstraints(widths);
        }
        if (m_pageBreakPending) {
            tf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            m_pageBreakPending = false;
        }
        Count(static_cast<std::size_t>(columns) + 1);
        m_table = m_cursor.insertTable(1, columns, tf);
        m_row = 0;
        m_column = 0;
        m_rowEnded = false;
        m_cursor = m_table->cellAt(0, 0).firstCursorPosition();
        m_cursorColumn = 0;
        return;
    }
    if (m_rowEnded) {
        // The pending run belongs to the row that ended and must be written before the cursor
        // moves.
        Flush();
        Count(static_cast<std::size_t>(m_table->columns()));
        m_table->appendRows(1);
        ++m_row;
        m_column = 0;
        m_rowEnded = false;
        m_cursor = m_table->cellAt(m_row, 0).firstCursorPosition();
        m_cursorColumn = 0;
        return;
    }
    // After \cell the text goes to the next cell; a row longer than its definition gets a column.
    if (m_cursorColumn == m_column) return;
    Flush();
    // \cell comes through here before it advances m_column, so m_column is at most one past the
    // last column and one new column is enough. At the limit the text of surplus cells joins the
    // last cell, which is why the cursor goes to the cell's end.
    if (m_column >= m_table->columns()) {
        if (m_table->columns() >= m_limits.maxTableColumns) {
            m_column = m_table->columns() - 1;
        } else {
            // A new column adds a cell to every row, and each takes a place in the document.
            Count(static_cast<std::size_t>(m_table->rows()));
            m_table->appendColumns(1);
        }
    }
    m_cursor = m_table->cellAt(m_row, m_column).lastCursorPosition();
    m_cursorColumn = m_column;
}

void Reader::LeaveTable() {
    if (m_table == nullptr) return;
    Flush();
    // After writing the run in its cell, the cursor goes to the end of the last cell and on to the
    // block that Qt keeps behind a table. Ordinary text continues there.
    m_cursor = m_table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_table = nullptr;
    m_blockHasContent = false;
}

void Reader::InsertPicture(Picture& pict) {
    if (!m_groups.empty() && Top().dest == Dest::Skip) return;
    // A \pict in the outermost group closes the text itself, leaving no group to draw in.
    if (m_groups.empty()) return;
    QImage image;
    if (pict.tooLarge) {
        VXLogPPWarnF("RTF: a picture over %zu bytes is shown as an empty box", m_limits.maxPictureBytes);
    } else if (pict.kind == PictureKind::Png || pict.kind == PictureKind::Jpeg ||
               pict.kind == PictureKind::Dib) {
        QByteArray bytes = pict.data;
        if (pict.kind == PictureKind::Dib && bytes.size() >= 40) {
            // A packed bitmap: the BMP reader wants the file header in front.
            const std::uint32_t headerSize =
                static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8;
            const int bitCount = static_cast<unsigned char>(bytes[14]) | static_cast<unsigned char>(bytes[15])
                                                                             << 8;
            std::uint32_t colors =
                static_cast<unsigned char>(bytes[32]) | static_cast<unsigned char>(bytes[33]) << 8;
            // A count of zero means a full palette for up to 8 bits a pixel. With a 40-byte header
            // and 8 bits that is 256 colours of 4 bytes, so the pixels start at 14 + 40 + 1024 =
            // 1078.
            if (colors == 0 && bitCount <= 8) colors = 1u << bitCount;
            const std::uint32_t offset = 14 + headerSize + colors * 4;
            const std::uint32_t size = 14 + static_cast<std::uint32_t>(bytes.size());
            // The file header is 14 bytes: the two letters, then the file size, a zero and the
            // pixel offset, each with its low byte first.
            QByteArray header("BM", 2);
            for (std::uint32_t v : {size, 0u, offset})
                for (int k = 0; k < 4; ++k) header.append(static_cast<char>((v >> (8 * k)) & 0xFF));
            bytes.prepend(header);
        }
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        // The limit is in megabytes and caps the decoded image: 16 MB of picture data allow 65.
        // The + 1 matters for limits under 1 MB, as Qt takes 0 for no limit. It is a static
        // setting of QImageReader, so it applies to other readers in the process too.
        reader.setAllocationLimit(static_cast<int>(m_limits.maxPictureBytes >> 20) * 4 + 1);
        const QSize size = reader.size();
        // Asks for the size before decoding, so that an oversized picture is turned down without
        // its pixels being read. If the size cannot be told, read() decides.
        if (size.isValid() &&
            (size.width() > m_limits.maxPictureSide || size.height() > m_limits.maxPictureSide)) {
            VXLogPPWarnF("RTF: a picture of %d x %d pixels is shown as an empty box", size.width(),
                         size.height());
        } else {
            image = reader.read();
        }
    } else {
        VXLogPPInfoF("RTF: a metafile or device-dependent picture is shown as an empty box of its size");
    }
    // The size shown: the goal size in twips, scaled; else the picture's own pixels.
    double w = 0, h = 0;
    // Both goal sizes are needed. \picwgoal2880 is 192 units wide, and \picscalex50 then halves it
    // to 96.
    if (pict.goalWidth > 0 && pict.goalHeight > 0) {
        w = TwipsToUnits(pict.goalWidth);
        h = TwipsToUnits(pict.goalHeight);
    } else if (!image.isNull()) {
        w = image.width();
        h = image.height();
    } else if (pict.kind == PictureKind::Metafile) {
        // Hundredths of a millimetre.
        w = pict.width * 96.0 / 2540.0;
        h = pict.height * 96.0 / 2540.0;
    } else {
        w = static_cast<double>(pict.width);
        h = static_cast<double>(pict.height);
    }
    w *= std::clamp(pict.scaleX, 1L, 1000L) / 100.0;
    h *= std::clamp(pict.scaleY, 1L, 1000L) / 100.0;
    // A picture without a stated size ends up at zero and is raised to one unit; huge sizes are
    // cut so that one picture cannot blow up the layout.
    w = std::clamp(w, 1.0, 4000.0);
    h = std::clamp(h, 1.0, 4000.0);
    // A transparent pixel stretched to the size worked out above keeps the space the picture would
    // have taken.
    if (image.isNull()) {
        image = QImage(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
    }
    // The running number keeps pictures of one document apart. The format below must use the same
    // name, since the layout finds the image by it.
    const QString name = QStringLiteral("rtfpicture:%1").arg(++m_pictureNumber);
    m_doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    Flush();
    if (m_table == nullptr && Top().para.inTable) EnterTableCell();
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(w);
    f.setHeight(h);
    Count(1);
    m_cursor.insertImage(f);
    m_blockHasContent = true;
}

}  // namespace

Result Read(std::string_view bytes, QTextDocument& document, const Limits& limits) {
    Reader reader(bytes, document, limits);
    Result result = reader.Run();
    if (!result.ok()) {
        // Run returns for oversized or foreign input before it clears the document, so this call
        // is what removes the old contents in those cases.
        document.clear();
        VXLogPPWarnF("RTF reader: %s", result.message.c_str());
    }
    return result;
}

}  // namespace rtf
