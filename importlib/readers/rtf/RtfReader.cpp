#include "importlib/readers/rtf/RtfReader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/fs/FileSystem.h"
#include "platform/text/Cp1252.h"
#include "platform/text/RtfCharacters.h"

namespace {

enum class Kind { Char, Dest, Prop, Special };

// Properties and the special actions of the table; ApplyPropChange dispatches on them.
enum Prop : int {
    kBold,
    kUnderline,
    kItalic,
    kFont,
    kFontSize,
    kCharStyle,
    kLeftIndent,
    kRightIndent,
    kFirstIndent,
    kJustify,
    kLineSpacing,
    kLineSpacingMultiple,
    kParaStyle,
    kColumns,
    kBreakKind,
    kPageNumberX,
    kPageNumberY,
    kPageNumberFormat,
    kPaperWidth,
    kPaperHeight,
    kMarginLeft,
    kMarginRight,
    kMarginTop,
    kMarginBottom,
    kPageStart,
    kPageStartSection,
    kDefaultTab,
    kHeaderY,
    kFooterY,
    kFacingPages,
    kTitlePage,
    kSectionBreak,
    kLandscape,
    kRowLeft,
    kPageBreakBefore,
    kUnicodeFallback,
    // Special properties.
    kResetPara,
    kResetChars,
    kResetSect,
    kTabPosition,
    kTabKind,
    kTabLeader,
    kRowBegin,
    kRowEnd,
    kCellEnd,
    kCellBoundary,
};

enum Special : int { kBinary, kHexChar, kUnicodeChar };

// Destinations the table names; fldrslt is resolved when it is met.
constexpr int kDestFieldResult = 100;

struct Keyword {
    const char* word;
    int defaultValue;
    bool useDefault;
    Kind kind;
    int index;
};

// Looked up by exact comparison, first match.
constexpr Keyword kKeywords[] = {
    {"b", 1, false, Kind::Prop, kBold},
    {"ul", 1, false, Kind::Prop, kUnderline},
    {"ulnone", 0, true, Kind::Prop, kUnderline},
    {"i", 1, false, Kind::Prop, kItalic},
    {"li", 0, false, Kind::Prop, kLeftIndent},
    {"ri", 0, false, Kind::Prop, kRightIndent},
    {"fi", 0, false, Kind::Prop, kFirstIndent},
    {"f", 0, false, Kind::Prop, kFont},
    {"fs", 24, false, Kind::Prop, kFontSize},
    {"cs", 0, false, Kind::Prop, kCharStyle},
    {"sl", 0, false, Kind::Prop, kLineSpacing},
    {"slmult", 0, false, Kind::Prop, kLineSpacingMultiple},
    {"s", 0, false, Kind::Prop, kParaStyle},
    {"cols", 1, false, Kind::Prop, kColumns},
    {"pagebb", 1, false, Kind::Prop, kPageBreakBefore},
    {"uc", 1, false, Kind::Prop, kUnicodeFallback},
    {"sbknone", 1, true, Kind::Prop, kBreakKind},
    {"sbkcol", 2, true, Kind::Prop, kBreakKind},
    {"sbkeven", 3, true, Kind::Prop, kBreakKind},
    {"sbkodd", 4, true, Kind::Prop, kBreakKind},
    {"sbkpage", 0, true, Kind::Prop, kBreakKind},
    {"pgnx", 0, false, Kind::Prop, kPageNumberX},
    {"pgny", 0, false, Kind::Prop, kPageNumberY},
    {"pgndec", 0, true, Kind::Prop, kPageNumberFormat},
    {"pgnucrm", 1, true, Kind::Prop, kPageNumberFormat},
    {"pgnlcrm", 2, true, Kind::Prop, kPageNumberFormat},
    {"pgnucltr", 3, true, Kind::Prop, kPageNumberFormat},
    {"pgnlcltr", 4, true, Kind::Prop, kPageNumberFormat},
    {"qc", 2, true, Kind::Prop, kJustify},
    {"ql", 0, true, Kind::Prop, kJustify},
    {"qr", 1, true, Kind::Prop, kJustify},
    {"qj", 3, true, Kind::Prop, kJustify},
    {"paperw", 12240, false, Kind::Prop, kPaperWidth},
    {"paperh", 15480, false, Kind::Prop, kPaperHeight},
    {"margl", 1800, false, Kind::Prop, kMarginLeft},
    {"margr", 1800, false, Kind::Prop, kMarginRight},
    {"margt", 1440, false, Kind::Prop, kMarginTop},
    {"margb", 1440, false, Kind::Prop, kMarginBottom},
    {"pgnstart", 1, false, Kind::Prop, kPageStart},
    {"pgnstarts", 0, false, Kind::Prop, kPageStartSection},
    {"facingp", 1, true, Kind::Prop, kFacingPages},
    {"titlepg", 1, true, Kind::Prop, kTitlePage},
    {"sect", 1, true, Kind::Prop, kSectionBreak},
    {"landscape", 1, true, Kind::Prop, kLandscape},
    {"deftab", 720, false, Kind::Prop, kDefaultTab},
    {"headery", 720, false, Kind::Prop, kHeaderY},
    {"footery", 720, false, Kind::Prop, kFooterY},
    {"trleft", 0, false, Kind::Prop, kRowLeft},
    {"pard", 0, false, Kind::Prop, kResetPara},
    {"plain", 0, false, Kind::Prop, kResetChars},
    {"sectd", 0, false, Kind::Prop, kResetSect},
    {"tx", 0, false, Kind::Prop, kTabPosition},
    {"tqc", 1, true, Kind::Prop, kTabKind},
    {"tqr", 2, true, Kind::Prop, kTabKind},
    {"tldot", 1, true, Kind::Prop, kTabLeader},
    {"tlmdot", 1, true, Kind::Prop, kTabLeader},
    {"tlhyph", 2, true, Kind::Prop, kTabLeader},
    {"trowd", 0, false, Kind::Prop, kRowBegin},
    {"row", 0, false, Kind::Prop, kRowEnd},
    {"cell", 0, false, Kind::Prop, kCellEnd},
    {"cellx", 0, false, Kind::Prop, kCellBoundary},
    {"bin", 0, false, Kind::Special, kBinary},
    {"'", 0, false, Kind::Special, kHexChar},
    {"u", 0, false, Kind::Special, kUnicodeChar},
    {"par", 0, false, Kind::Char, 10},
    {"line", 0, false, Kind::Char, 10},
    {"\n", 0, false, Kind::Char, 10},
    {"\r", 0, false, Kind::Char, 10},
    {"tab", 0, false, Kind::Char, 9},
    {"page", 0, false, Kind::Char, 12},
    {"{", 0, false, Kind::Char, '{'},
    {"}", 0, false, Kind::Char, '}'},
    {"\\", 0, false, Kind::Char, '\\'},
    {"fonttbl", 0, false, Kind::Dest, kRtfDestFontTable},
    {"header", 0, false, Kind::Dest, kRtfDestHeader},
    {"headerf", 0, false, Kind::Dest, kRtfDestHeaderFirst},
    {"headerr", 0, false, Kind::Dest, kRtfDestHeaderRight},
    {"headerl", 0, false, Kind::Dest, kRtfDestHeaderLeft},
    {"footer", 0, false, Kind::Dest, kRtfDestFooter},
    {"footerf", 0, false, Kind::Dest, kRtfDestFooterFirst},
    {"footerr", 0, false, Kind::Dest, kRtfDestFooterRight},
    {"footerl", 0, false, Kind::Dest, kRtfDestFooterLeft},
    {"fldinst", 0, false, Kind::Dest, kRtfDestFieldInst},
    {"fldrslt", 0, false, Kind::Dest, kDestFieldResult},
    {"do", 0, false, Kind::Dest, kRtfDestDrawing},
    {"stylesheet", 0, false, Kind::Dest, kRtfDestStyleSheet},
    {"author", 0, false, Kind::Dest, kRtfDestSkip},
    {"buptim", 0, false, Kind::Dest, kRtfDestSkip},
    {"colortbl", 0, false, Kind::Dest, kRtfDestSkip},
    {"comment", 0, false, Kind::Dest, kRtfDestSkip},
    {"creatim", 0, false, Kind::Dest, kRtfDestSkip},
    {"doccomm", 0, false, Kind::Dest, kRtfDestSkip},
    {"footnote", 0, false, Kind::Dest, kRtfDestSkip},
    {"ftncn", 0, false, Kind::Dest, kRtfDestSkip},
    {"ftnsep", 0, false, Kind::Dest, kRtfDestSkip},
    {"ftnsepc", 0, false, Kind::Dest, kRtfDestSkip},
    {"info", 0, false, Kind::Dest, kRtfDestSkip},
    {"keywords", 0, false, Kind::Dest, kRtfDestSkip},
    {"operator", 0, false, Kind::Dest, kRtfDestSkip},
    {"pict", 0, false, Kind::Dest, kRtfDestSkip},
    {"printim", 0, false, Kind::Dest, kRtfDestSkip},
    {"private1", 0, false, Kind::Dest, kRtfDestSkip},
    {"revtim", 0, false, Kind::Dest, kRtfDestSkip},
    {"rxe", 0, false, Kind::Dest, kRtfDestSkip},
    {"subject", 0, false, Kind::Dest, kRtfDestSkip},
    {"tc", 0, false, Kind::Dest, kRtfDestSkip},
    {"title", 0, false, Kind::Dest, kRtfDestSkip},
    {"txe", 0, false, Kind::Dest, kRtfDestSkip},
    {"xe", 0, false, Kind::Dest, kRtfDestSkip},
};

const Keyword* FindKeyword(const std::string& word) {
    for (const Keyword& k : kKeywords)
        if (word == k.word) return &k;
    return nullptr;
}

// The transcript's character for one that RTF writes as a word of its own (\emdash, \ldblquote,
// \~): its Windows-1252 form, the dashes and curly quotes as the document holds them; a blank for
// the fixed spaces, the no-break space among them, as the transcript lays out its blanks; a
// hyphen for the non-breaking hyphen, which the code page lacks; -1 for one that shows nothing
// (the optional hyphen, the zero-width marks).
int TranscriptChar(char16_t c) {
    switch (c) {
        case 0x00A0:
        case 0x2002:
        case 0x2003:
        case 0x2005:
            return ' ';
        case 0x2011:
            return '-';
        default:
            return c == 0 ? -1 : plat::text::cp1252Byte(c);
    }
}

bool StartsWithPage(const std::string& text) {
    const std::size_t start = !text.empty() && text[0] == ' ' ? 1 : 0;
    if (text.size() < start + 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(text[start + i])) != "page"[i]) return false;
    return true;
}

int HexDigit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::size_t kFieldChars = 127;
constexpr std::size_t kNameChars = 63;
constexpr std::size_t kMaxLetters = 32;
constexpr std::size_t kMaxDigits = 30;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

CRtfReader::CRtfReader() = default;
CRtfReader::~CRtfReader() = default;

bool CRtfReader::ReadFile(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(plat::fs::hostName(path).c_str(), "rb"));
    if (!file) return false;
    m_pInput = file.get();
    m_nLastError = Parse();
    m_pInput = nullptr;
    return m_nLastError == kRtfOk;
}

int CRtfReader::Parse() {
    int c;
    while ((c = std::getc(m_pInput)) != EOF) {
        if (m_nDepth < 0) return kRtfStackUnderflow;
        int error = kRtfOk;
        if (m_State.mode == ERtfInputMode::Binary) {
            error = ParseChar(c);
        } else if (c == '{') {
            error = PushState();
        } else if (c == '}') {
            error = PopState();
        } else if (c == '\\') {
            error = ParseKeyword();
        } else if (c == '\r' || c == '\n') {
            continue;
        } else if (m_State.mode == ERtfInputMode::Normal) {
            if (m_nFallbackToSkip > 0)
                --m_nFallbackToSkip;
            else
                error = ParseChar(c);
        } else if (m_State.mode == ERtfInputMode::Hex) {
            const int digit = HexDigit(c);
            if (digit < 0) return kRtfInvalidHex;
            m_nHexValue = m_nHexValue * 16 + digit;
            if (++m_nHexDigits == 2) {
                const int value = m_nHexValue;
                m_nHexValue = m_nHexDigits = 0;
                m_State.mode = ERtfInputMode::Normal;
                if (m_bDropHexChar)
                    m_bDropHexChar = false;
                else
                    error = ParseChar(value);
            }
        } else {
            return kRtfBadInputMode;
        }
        if (error != kRtfOk) return error;
    }
    if (m_nDepth < 0) return kRtfStackUnderflow;
    if (m_nDepth > 0) return kRtfUnmatchedBrace;
    return kRtfOk;
}

int CRtfReader::PushState() {
    if (m_nDepth >= kMaxDepth) return kRtfStackOverflow;
    m_Stack.push_back(m_State);
    m_State.mode = ERtfInputMode::Normal;
    m_nHexValue = m_nHexDigits = 0;
    // A group ends the stand-ins of a Unicode character.
    m_nFallbackToSkip = 0;
    m_bDropHexChar = false;
    ++m_nDepth;
    return kRtfOk;
}

int CRtfReader::PopState() {
    if (m_Stack.empty()) return kRtfStackUnderflow;
    if (m_State.dest != m_Stack.back().dest) {
        const int error = EndGroupAction(m_State.dest);
        if (error != kRtfOk) return error;
    }
    m_State = m_Stack.back();
    m_Stack.pop_back();
    m_nHexValue = m_nHexDigits = 0;
    m_nFallbackToSkip = 0;
    m_bDropHexChar = false;
    --m_nDepth;
    return kRtfOk;
}

int CRtfReader::ParseKeyword() {
    int c = std::getc(m_pInput);
    if (c == EOF) return kRtfEndOfFile;
    if (!std::isalpha(c)) return TranslateKeyword(std::string(1, static_cast<char>(c)), 0, false);

    std::string word;
    while (c != EOF && std::isalpha(c)) {
        if (word.size() == kMaxLetters) return kRtfKeywordTooLong;
        word += static_cast<char>(c);
        c = std::getc(m_pInput);
    }
    bool negative = false;
    if (c == '-') {
        negative = true;
        c = std::getc(m_pInput);
    }
    bool hasParam = false;
    long long value = 0;
    std::size_t digits = 0;
    while (c != EOF && std::isdigit(c)) {
        if (digits == kMaxDigits) return kRtfParamTooLong;
        hasParam = true;
        ++digits;
        // Thirty digits overflow any integer: the value stops at the int range.
        if (value <= INT_MAX) value = value * 10 + (c - '0');
        c = std::getc(m_pInput);
    }
    if (value > INT_MAX) value = INT_MAX;
    const int param = static_cast<int>(negative ? -value : value);
    if (hasParam) m_nLastParam = param;
    if (c != ' ' && c != EOF) std::ungetc(c, m_pInput);
    return TranslateKeyword(word, param, hasParam);
}

int CRtfReader::TranslateKeyword(const std::string& keyword, int param, bool hasParam) {
    // A stand-in of a Unicode character already taken: a control word or symbol counts as one
    // character and is dropped; a hexadecimal character is read and dropped.
    if (m_nFallbackToSkip > 0) {
        --m_nFallbackToSkip;
        if (keyword == "'") {
            m_State.mode = ERtfInputMode::Hex;
            m_nHexValue = m_nHexDigits = 0;
            m_bDropHexChar = true;
        }
        return kRtfOk;
    }
    if (m_nIgnorablePending > 0) {
        --m_nIgnorablePending;
        if (keyword != "do" && keyword != "cs" && keyword != "fldinst") {
            m_State.dest = kRtfDestSkip;
            return kRtfOk;
        }
    } else if (keyword == "*") {
        m_nIgnorablePending = 1;
        return kRtfOk;
    }
    const Keyword* entry = FindKeyword(keyword);
    if (!entry) {
        const std::optional<char16_t> character = plat::text::rtfCharacter(keyword);
        const int c = character ? TranscriptChar(*character) : -1;
        return c < 0 ? kRtfOk : ParseChar(c);
    }

    const int value = hasParam && !entry->useDefault ? param : entry->defaultValue;
    switch (entry->kind) {
        case Kind::Char:
            return ParseChar(entry->index);
        case Kind::Dest:
            return ChangeDest(entry->index);
        case Kind::Prop:
            return ApplyPropChange(entry->index, value);
        case Kind::Special:
            if (entry->index == kBinary) m_nBinaryBytes = value;
            if (entry->index == kUnicodeChar) m_nLastUnicode = hasParam ? param : '?';
            return ParseSpecialKeyword(entry->index);
    }
    return kRtfBadTable;
}

int CRtfReader::ApplyPropChange(int index, int value) {
    if (m_State.dest == kRtfDestSkip) return kRtfOk;
    SRtfCharProps& chars = m_State.chars;
    SRtfParaProps& para = m_State.para;
    SRtfSectProps& sect = m_State.sect;
    SRtfDocProps& doc = m_State.doc;
    const auto byte = static_cast<std::uint8_t>(value);
    switch (index) {
        case kBold:
            chars.bold = byte;
            break;
        case kUnderline:
            chars.underline = byte;
            break;
        case kItalic:
            chars.italic = byte;
            break;
        case kFont:
            chars.font = value;
            break;
        case kFontSize:
            chars.fontSize = value;
            break;
        case kCharStyle:
            chars.charStyle = value;
            break;
        case kLeftIndent:
            para.leftIndent = value;
            break;
        case kRightIndent:
            para.rightIndent = value;
            break;
        case kFirstIndent:
            para.firstIndent = value;
            break;
        case kJustify:
            para.justify = byte;
            break;
        case kLineSpacing:
            para.lineSpacing = value;
            break;
        case kLineSpacingMultiple:
            para.lineSpacingMultiple = value;
            break;
        case kParaStyle:
            para.style = value;
            break;
        case kColumns:
            sect.columns = value;
            break;
        case kBreakKind:
            sect.breakKind = byte;
            break;
        case kPageNumberX:
            sect.pageNumberX = value;
            break;
        case kPageNumberY:
            sect.pageNumberY = value;
            break;
        case kPageNumberFormat:
            sect.pageNumberFormat = byte;
            break;
        case kPaperWidth:
            doc.paperWidth = value;
            break;
        case kPaperHeight:
            doc.paperHeight = value;
            break;
        case kMarginLeft:
            doc.marginLeft = value;
            break;
        case kMarginRight:
            doc.marginRight = value;
            break;
        case kMarginTop:
            doc.marginTop = value;
            break;
        case kMarginBottom:
            doc.marginBottom = value;
            break;
        case kPageStart:
            doc.pageStart = value;
            break;
        case kPageStartSection:
            doc.pageStartSection = value;
            break;
        case kDefaultTab:
            doc.defaultTab = value;
            break;
        case kHeaderY:
            doc.headerY = value;
            break;
        case kFooterY:
            doc.footerY = value;
            break;
        case kFacingPages:
            doc.facingPages = byte;
            break;
        case kTitlePage:
            doc.titlePage = byte;
            break;
        case kSectionBreak:
            // The break belongs to the document, not to the group that names it: a closing
            // brace before the next section's text must not lose it.
            doc.sectionBreakPending = byte;
            for (SRtfGroupState& saved : m_Stack) saved.doc.sectionBreakPending = byte;
            break;
        case kPageBreakBefore:
            para.pageBreakBefore = byte;
            break;
        case kUnicodeFallback:
            m_State.unicodeFallback = std::max(0, value);
            break;
        case kLandscape:
            doc.landscape = byte;
            break;
        case kRowLeft:
            m_Row.left = value;
            break;
        default:
            return ParseSpecialProperty(index, value);
    }
    return kRtfOk;
}

int CRtfReader::ParseSpecialProperty(int index, int value) {
    switch (index) {
        case kResetPara:
            m_State.para = SRtfParaProps();
            return kRtfOk;
        case kResetChars:
            m_State.chars = SRtfCharProps();
            return kRtfOk;
        case kResetSect:
            m_State.sect = SRtfSectProps();
            return kRtfOk;
        case kTabPosition:
        case kTabKind:
        case kTabLeader:
            StoreTabProperty(m_State.para.tabs, index, value);
            return kRtfOk;
        case kCellBoundary:
            StoreTabProperty(m_Row.cells, index, value);
            return kRtfOk;
        case kRowBegin:
            return RowStart();
        case kRowEnd:
            return RowEnd();
        case kCellEnd:
            return CellEnd();
        default:
            return kRtfBadTable;
    }
}

// Positions are not recorded, so every slot keeps position 0 and the layout uses default stops;
// kinds and leaders go to the current slot.
void CRtfReader::StoreTabProperty(SRtfTabBlock& block, int index, int value) {
    if (index != kTabKind && index != kTabLeader) return;
    if (block.positions[block.current] != 0 && block.current < 9) ++block.current;
    if (index == kTabKind)
        block.kinds[block.current] = value;
    else
        block.leaders[block.current] = value;
}

int CRtfReader::ChangeDest(int index) {
    if (m_State.dest == kRtfDestSkip) return kRtfOk;
    if (index == kDestFieldResult) return FieldResultDest();
    // A new instruction replaces the last one: an earlier field must not decide this one.
    if (index == kRtfDestFieldInst) m_strFieldInst.clear();
    m_State.dest = index;
    return kRtfOk;
}

int CRtfReader::FieldResultDest() {
    if (StartsWithPage(m_strFieldInst)) {
        m_strFieldResult = "%p";
        m_bInPageField = true;
        m_State.dest = kRtfDestPageField;
    }
    // Otherwise the result's text goes where the field stands: the group's destination stays.
    return kRtfOk;
}

int CRtfReader::EndGroupAction(int) {
    return kRtfOk;
}

int CRtfReader::Cp1252Of(int unit) {
    if (unit < 0x80) return unit;
    const char16_t text[1] = {static_cast<char16_t>(unit)};
    const std::string converted = plat::text::utf16ToCp1252(std::u16string_view(text, 1));
    // The codec writes '?' for a character the code page lacks.
    if (converted.size() != 1 || converted[0] == '?') return -1;
    return static_cast<unsigned char>(converted[0]);
}

int CRtfReader::ParseSpecialKeyword(int index) {
    if (index == kUnicodeChar) {
        // The character is a signed 16-bit value; its stand-ins follow it. Taken, it replaces
        // them; without a Windows-1252 form the stand-ins are the text.
        const int unit = m_nLastUnicode < 0 ? m_nLastUnicode + 65536 : m_nLastUnicode;
        const int c = unit >= 0 && unit <= 0xFFFF ? Cp1252Of(unit) : -1;
        const int fallback = m_State.unicodeFallback;
        if (c < 0 && fallback > 0) return kRtfOk;
        m_nFallbackToSkip = fallback;
        // A control character would end a line or a page that the document does not end.
        if (c < 0) return ParseChar('?');
        if (c < 0x20) return kRtfOk;
        return ParseChar(c);
    }
    if (m_State.dest == kRtfDestSkip && index != kBinary) return kRtfOk;
    if (index == kBinary) {
        // A count of zero or less announces no data.
        if (m_nBinaryBytes > 0) m_State.mode = ERtfInputMode::Binary;
        return kRtfOk;
    }
    if (index == kHexChar) {
        m_State.mode = ERtfInputMode::Hex;
        m_nHexValue = m_nHexDigits = 0;
        return kRtfOk;
    }
    return kRtfBadTable;
}

int CRtfReader::ParseChar(int c) {
    if (m_State.mode == ERtfInputMode::Binary && --m_nBinaryBytes <= 0) m_State.mode = ERtfInputMode::Normal;
    // A section break takes effect where the next section's body begins: its first character,
    // text or a character word, goes to the new page.
    if (m_State.doc.sectionBreakPending && m_State.dest == kRtfDestBody) {
        m_State.doc.sectionBreakPending = 0;
        for (SRtfGroupState& saved : m_Stack) saved.doc.sectionBreakPending = 0;
        const int error = SectionBreak();
        if (error != kRtfOk) return error;
    }
    switch (m_State.dest) {
        case kRtfDestBody:
            return BodyChar(c);
        case kRtfDestFontTable:
            return FontTableChar(c);
        case kRtfDestFieldInst:
            return FieldInstChar(c);
        case kRtfDestPageField:
            return FieldResultChar(c);
        case kRtfDestDrawing:
            return DrawingChar(c);
        case kRtfDestStyleSheet:
            return StyleSheetChar(c);
        case kRtfDestSkip:
            return kRtfOk;
        default:
            if (m_State.dest >= kRtfDestHeader && m_State.dest <= kRtfDestFooterLeft)
                return HeaderFooterChar(m_State.dest, c);
            return kRtfBadTable;
    }
}

int CRtfReader::SectionBreak() {
    const int kind = m_State.sect.breakKind;
    if (kind == 0 || kind == 3 || kind == 4) return ParseChar(12);
    return kRtfOk;
}

int CRtfReader::FieldInstChar(int c) {
    if (m_strFieldInst.size() < kFieldChars) m_strFieldInst += static_cast<char>(c);
    return kRtfOk;
}

int CRtfReader::FieldResultChar(int c) {
    if (!m_bInPageField && m_strFieldResult.size() < kFieldChars) m_strFieldResult += static_cast<char>(c);
    return kRtfOk;
}

int CRtfReader::FontTableChar(int c) {
    if (!m_bFontEntryOpen) {
        m_Fonts.emplace_back();
        m_bFontEntryOpen = true;
    }
    CFontEntry& entry = m_Fonts.back();
    if (c == ';') {
        entry.number = m_State.chars.font;
        entry.complete = true;
        m_bFontEntryOpen = false;
    } else if (entry.name.size() < kNameChars) {
        entry.name += static_cast<char>(c);
    }
    return kRtfOk;
}

int CRtfReader::StyleSheetChar(int c) {
    if (!m_bStyleEntryOpen) {
        m_Styles.emplace_back();
        m_bStyleEntryOpen = true;
    }
    CStyleEntry& entry = m_Styles.back();
    if (c == ';') {
        entry.complete = true;
        entry.chars = m_State.chars;
        entry.para = m_State.para;
        m_bStyleEntryOpen = false;
    } else if (entry.name.size() < kNameChars) {
        entry.name += static_cast<char>(c);
    }
    return kRtfOk;
}

int CRtfReader::BodyChar(int) {
    return kRtfOk;
}
int CRtfReader::DrawingChar(int) {
    return kRtfOk;
}
int CRtfReader::HeaderFooterChar(int, int) {
    return kRtfOk;
}
int CRtfReader::FieldResultEnd(const std::string&) {
    return kRtfOk;
}

int CRtfReader::RowStart() {
    m_Row = SRtfTableRow();
    m_Row.inRow = true;
    return kRtfOk;
}

int CRtfReader::RowEnd() {
    const int error = ParseChar(10);
    m_Row.inRow = false;
    return error;
}

int CRtfReader::CellEnd() {
    return ParseChar(9);
}

void CRtfReader::ClearPageStartSection() {
    m_State.doc.pageStartSection = 0;
    for (SRtfGroupState& saved : m_Stack) saved.doc.pageStartSection = 0;
}

void CRtfReader::ClearFieldBuffers() {
    m_strFieldInst.clear();
    m_strFieldResult.clear();
    m_bInPageField = false;
}
