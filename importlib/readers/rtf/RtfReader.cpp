/*
 * Reads an RTF file byte by byte and hands its characters to a handler for the destination they
 * stand in, such as the body, a header or the font table. Parse splits the input into groups,
 * control words and text; control words are looked up in a table and change the state, while text
 * is decoded by the current font's code page and goes on to ParseChar, which picks the handler.
 * Formatting and destination live in m_State, copied to a stack at an opening brace and restored
 * at the closing one. An error code ends the read.
 */
#include "importlib/readers/rtf/RtfReader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"
#include "platform/text/Cp1252.h"
#include "platform/text/RtfCharacters.h"

namespace {

// Decides what TranslateKeyword does with a table entry: pass on a character, switch the
// destination, set a property, or change how the input after the word is read.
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
    // Values come from the table: 0 left, 1 right, 2 centred, 3 justified.
    kJustify,
    kLineSpacing,
    kLineSpacingMultiple,
    kParaStyle,
    kColumns,
    // Values come from the table: 0 new page, 1 no break, 2 new column, 3 even page, 4 odd page.
    // SectionBreak relies on these numbers.
    kBreakKind,
    kPageNumberX,
    kPageNumberY,
    // Values come from the table: 0 decimal, 1 and 2 upper and lower case Roman, 3 and 4 upper and
    // lower case letters.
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
    kCharset,
    kFontCodePage,
    kDocCodePage,
    kDefaultFont,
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

// With useDefault the number in the file is ignored, otherwise defaultValue only fills in for a
// missing one: \b gives 1 and \b0 gives 0, but \qc gives 2 even when written \qc5.
struct Keyword {
    const char* word;
    int defaultValue;
    bool useDefault;
    Kind kind;
    // Read according to kind: a character code, a destination, a Prop or a Special.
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
    {"fcharset", 0, false, Kind::Prop, kCharset},
    {"cpg", 0, false, Kind::Prop, kFontCodePage},
    {"ansicpg", 1252, false, Kind::Prop, kDocCodePage},
    {"deff", 0, false, Kind::Prop, kDefaultFont},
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

// The match is case-sensitive and whole, so \f never catches \fs. Null is no error: the caller
// then tries the word as a named character and otherwise ignores it.
const Keyword* FindKeyword(const std::string& word) {
    for (const Keyword& k : kKeywords)
        if (word == k.word) return &k;
    return nullptr;
}

// Both markers are negative, so they cannot be mistaken for a byte from 0 to 255.
constexpr int kShowsNothing = -1;
constexpr int kLacking = -2;

// The transcript's character for one that RTF writes as a word of its own (\emdash, \ldblquote,
// \~) or as \uN: its Windows-1252 form, the dashes and curly quotes as the document holds them; a
// blank for the fixed spaces, the no-break space among them, as the transcript lays out its
// blanks; a hyphen for the non-breaking hyphen, which the code page lacks; kShowsNothing for one
// that shows nothing (the optional hyphen, the zero-width marks); kLacking for any other the code
// page lacks.
int TranscriptChar(char32_t c) {
    switch (c) {
        case 0x00A0:
        case 0x2002:
        case 0x2003:
        case 0x2005:
            return ' ';
        case 0x2011:
            return '-';
        case 0:
        case 0x200B:
        case 0x200C:
        case 0x200D:
        case 0x200E:
        case 0x200F:
        case 0x2060:
        case 0xFEFF:
            return kShowsNothing;
        default: {
            const int byte = plat::text::cp1252Byte(c);
            return byte < 0 ? kLacking : byte;
        }
    }
}

// A text byte's character as the document holds it (a no-break space stays one).
int TextByteChar(char32_t c) {
    // No character is treated as showing nothing here, unlike in TranscriptChar: a text byte that
    // stands for a mark such as U+200E counts as lacking.
    const int byte = plat::text::cp1252Byte(c);
    return byte < 0 ? kLacking : byte;
}

// Tells a page number field by the first four letters of its instruction, in either case. " PAGE "
// and "page" match, "NUMPAGES" does not, and what follows the four letters plays no part.
bool StartsWithPage(const std::string& text) {
    // One leading blank is allowed, as in {\fldinst { PAGE }}, where the blank follows a brace and
    // so is text.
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

// Limits on stored text: characters past them are dropped without an error, so a long field or
// name is cut, not refused.
constexpr std::size_t kFieldChars = 127;
constexpr std::size_t kNameChars = 63;
// Limits on a control word: here going past them ends the read with an error. A word of 32 letters
// passes, the 33rd letter does not.
constexpr std::size_t kMaxLetters = 32;
constexpr std::size_t kMaxDigits = 30;

// unique_ptr does not call its deleter on a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

CRtfReader::CRtfReader() = default;
CRtfReader::~CRtfReader() = default;

// Starts from whatever state the members hold: the group stack, the font tables and the list of
// unkeepable characters are not reset here.
bool CRtfReader::ReadFile(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(plat::fs::hostName(path).c_str(), "rb"));
    // A file that cannot be opened leaves m_nLastError as it was, so false alone does not mean
    // that the code is new.
    if (!file) return false;
    // Only borrowed: the handle belongs to `file`, and the member is cleared before that closes
    // it.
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
        // Must come first: in binary data a brace, a backslash or a line end is plain data and
        // must not be taken as RTF syntax. ParseChar counts the bytes down and leaves this mode.
        if (m_State.mode == ERtfInputMode::Binary) {
            error = ParseChar(c);
        } else if (c == '{') {
            error = PushState();
        } else if (c == '}') {
            error = PopState();
        } else if (c == '\\') {
            error = ParseKeyword();
        } else if (c == '\r' || c == '\n') {
            // Raw line ends only lay out the RTF source; a line end of the text comes as \par or
            // \line. The mode stays, so one between two hex digits does no harm.
            continue;
        } else if (m_State.mode == ERtfInputMode::Normal) {
            error = TextByte(c);
        } else if (m_State.mode == ERtfInputMode::Hex) {
            const int digit = HexDigit(c);
            if (digit < 0) return kRtfInvalidHex;
            // For \'e9 the first digit gives 14 and the second 14 * 16 + 9 = 233, the byte that
            // then goes to TextByte.
            m_nHexValue = m_nHexValue * 16 + digit;
            if (++m_nHexDigits == 2) {
                const int value = m_nHexValue;
                // The value is copied first because the counters are cleared here for the next \'
                // word.
                m_nHexValue = m_nHexDigits = 0;
                m_State.mode = ERtfInputMode::Normal;
                error = TextByte(value);
            }
        } else {
            return kRtfBadInputMode;
        }
        if (error != kRtfOk) return error;
    }
    if (m_nDepth < 0) return kRtfStackUnderflow;
    // A file cut short ends with groups still open. That is reported ahead of unkeepable
    // characters, which are only checked once the structure has proved whole.
    if (m_nDepth > 0) return kRtfUnmatchedBrace;
    // As a text file in UTF-8 holding them is refused, rather than changed.
    if (!m_Unkeepable.empty()) return kRtfUnkeepable;
    return kRtfOk;
}

// The new group starts as a copy of the enclosing one, formatting and destination included; only
// the input mode starts afresh.
int CRtfReader::PushState() {
    if (m_nDepth >= kMaxDepth) return kRtfStackOverflow;
    // A pending half character belongs to the outer group, so it is written out before the state
    // is copied. Doing it later would also save a section break that this output may just have
    // used up.
    if (const int error = EndLeadByte(); error != kRtfOk) return error;
    if (const int error = EndHighSurrogate(); error != kRtfOk) return error;
    m_Stack.push_back(m_State);
    m_State.mode = ERtfInputMode::Normal;
    m_nHexValue = m_nHexDigits = 0;
    // A group ends the stand-ins of a Unicode character.
    m_Bytes.endStandIns();
    ++m_nDepth;
    return kRtfOk;
}

// Undoes what the group changed in m_State. Anything that must outlive the group has to be written
// into the saved states too, or kept in a member outside m_State, as m_Row and m_strFieldInst are.
int CRtfReader::PopState() {
    if (m_Stack.empty()) return kRtfStackUnderflow;
    // Pending halves go out while the closing group's state is still current, so they land in its
    // destination.
    if (const int error = EndLeadByte(); error != kRtfOk) return error;
    if (const int error = EndHighSurrogate(); error != kRtfOk) return error;
    // Only a group that switched destination needs an end action: {\header ...} in the body does,
    // a {\b ...} inside that header does not.
    if (m_State.dest != m_Stack.back().dest) {
        const int error = EndGroupAction(m_State.dest);
        if (error != kRtfOk) return error;
    }
    m_State = m_Stack.back();
    m_Stack.pop_back();
    m_nHexValue = m_nHexDigits = 0;
    m_Bytes.endStandIns();
    // The restored state may name another font. PushState needs no such reset, since the copy has
    // the same font.
    m_pCodePage = nullptr;
    --m_nDepth;
    return kRtfOk;
}

// Called just after a backslash. Reads the word, an optional sign and number, and the blank that
// ends them, then has TranslateKeyword act on the result.
int CRtfReader::ParseKeyword() {
    int c = std::getc(m_pInput);
    if (c == EOF) return kRtfEndOfFile;
    // A control symbol is a single character without number or delimiter, so a blank after it
    // stays text. The two digits of \' are left for Parse, which reads them in hex mode.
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
    // The loop can pass INT_MAX by one step, to 21474836479 at most, which a long long holds.
    // After the cut the negated value fits an int too: -2147483647.
    if (value > INT_MAX) value = INT_MAX;
    const int param = static_cast<int>(negative ? -value : value);
    if (hasParam) m_nLastParam = param;
    // One blank ends the word and is not text: "\b bold" gives "bold". Anything else, such as the
    // backslash in \b\i, belongs to what follows and is put back.
    if (c != ' ' && c != EOF) std::ungetc(c, m_pInput);
    return TranslateKeyword(word, param, hasParam);
}

int CRtfReader::TranslateKeyword(const std::string& keyword, int param, bool hasParam) {
    // A hexadecimal character is a text byte, which may be the trail of a lead byte or a stand-in
    // of a Unicode character; any other control word or symbol ends a lead byte, and as a
    // stand-in counts as one and is dropped.
    if (keyword != "'") {
        if (const int error = EndLeadByte(); error != kRtfOk) return error;
        if (m_Bytes.skipWord()) return kRtfOk;
    }
    // Set by \* for the next word alone. Unless that is one of the three words handled here, the
    // group is skipped, as in {\*\generator ...}, and so are the groups inside it.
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
    if (const int codePage = plat::text::rtfDocumentCodePage(keyword)) {
        m_nDocCodePage = codePage;
        m_pCodePage = nullptr;
        return kRtfOk;
    }
    const Keyword* entry = FindKeyword(keyword);
    if (!entry) {
        // A word known neither here nor in the table is ignored, so newer or foreign control words
        // do not stop the read.
        const std::optional<char16_t> character = plat::text::rtfCharacter(keyword);
        return character ? TextChar(*character, TranscriptChar(*character)) : kRtfOk;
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
    // Skipped groups must not leave traces: a row's left edge or the default font is held outside
    // m_State, so the closing brace would not undo it.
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
            // Tells \f0 from no \f at all; without a named font CurrentCodePage falls back to the
            // default font.
            chars.fontNamed = true;
            m_pCodePage = nullptr;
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
            // Bytes of one character: a count beyond any code page's would eat the text after it.
            m_State.unicodeFallback = std::clamp(value, 0, 16);
            break;
        case kCharset:
        case kFontCodePage:
            // Both words describe the font last named by \f, so {\f2\fcharset204 ...;} files its
            // code page under font 2. Outside the font table they are ignored.
            if (m_State.dest == kRtfDestFontTable) {
                const int codePage = index == kCharset ? plat::text::rtfCharsetCodePage(value) : value;
                const auto font = m_FontCodePages.find(chars.font);
                // When the map is full, new fonts are left out, but those already in it can still
                // be updated.
                if (font == m_FontCodePages.end() && m_FontCodePages.size() >= kMaxFontCodePages) break;
                // The two declarations are kept apart, so neither overwrites the other when a font
                // has both; CurrentCodePage hands over both.
                SFontCodePage& entry =
                    font != m_FontCodePages.end() ? font->second : m_FontCodePages[chars.font];
                (index == kCharset ? entry.charset : entry.cpg) = codePage;
                m_pCodePage = nullptr;
            }
            break;
        case kDocCodePage:
            // An unknown code page leaves the earlier one in force, so there is always one to
            // decode with.
            if (plat::text::CodePage::find(value) != nullptr) m_nDocCodePage = value;
            m_pCodePage = nullptr;
            break;
        case kDefaultFont:
            m_nDefaultFont = value;
            m_pCodePage = nullptr;
            break;
        case kLandscape:
            doc.landscape = byte;
            break;
        case kRowLeft:
            m_Row.left = value;
            break;
        default:
            // What is no plain assignment is handled there; an index unknown to both methods ends
            // the read with kRtfBadTable.
            return ParseSpecialProperty(index, value);
    }
    return kRtfOk;
}

int CRtfReader::ParseSpecialProperty(int index, int value) {
    switch (index) {
        case kResetPara:
            // \pard puts back every paragraph property at once, the tab kinds and leaders among
            // them, and leaves the character formatting alone.
            m_State.para = SRtfParaProps();
            return kRtfOk;
        case kResetChars:
            m_State.chars = SRtfCharProps();
            // The font was reset with the other character properties, so the cached code page may
            // no longer be its own.
            m_pCodePage = nullptr;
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
    // Once a group is skipped, a destination named inside it cannot bring its text back: a header
    // or field within a footnote stays out.
    if (m_State.dest == kRtfDestSkip) return kRtfOk;
    if (index == kDestFieldResult) return FieldResultDest();
    // A new instruction replaces the last one: an earlier field must not decide this one.
    if (index == kRtfDestFieldInst) m_strFieldInst.clear();
    // Holds until the group closes, when PopState restores the enclosing destination.
    m_State.dest = index;
    return kRtfOk;
}

// Depends on \fldinst having come before \fldrslt: the instruction's group is closed by now, but
// its text is kept in m_strFieldInst.
int CRtfReader::FieldResultDest() {
    if (StartsWithPage(m_strFieldInst)) {
        // "%p" stands in for the page number the file holds. With m_bInPageField set,
        // FieldResultChar drops the stored digits, so they are not added to it.
        m_strFieldResult = "%p";
        m_bInPageField = true;
        m_State.dest = kRtfDestPageField;
    }
    // Otherwise the result's text goes where the field stands: the group's destination stays.
    return kRtfOk;
}

// Gets the closing group's destination before the enclosing state is back. Nothing is done with it
// here; an error code would end the read.
int CRtfReader::EndGroupAction(int) {
    return kRtfOk;
}

// Asked for each text byte, so the answer is cached. Code that changes the current font, the
// default font, a font's declaration or the document's code page must set m_pCodePage to null, or
// later bytes are decoded by the old page.
const plat::text::CodePage& CRtfReader::CurrentCodePage() {
    if (m_pCodePage != nullptr) return *m_pCodePage;
    const int font = m_State.chars.fontNamed ? m_State.chars.font : m_nDefaultFont;
    const auto entry = m_FontCodePages.find(font);
    // A font without a declaration passes empty values, leaving the choice to rtfFontCodePage and
    // the document's code page.
    const SFontCodePage declared = entry != m_FontCodePages.end() ? entry->second : SFontCodePage{};
    m_pCodePage = &plat::text::rtfFontCodePage(declared.cpg, declared.charset, m_nDocCodePage);
    return *m_pCodePage;
}

int CRtfReader::TextByte(int byte) {
    char32_t character = 0;
    if (!m_Bytes.read(static_cast<unsigned char>(byte), CurrentCodePage(), character)) return kRtfOk;
    if (const int error = EndHighSurrogate(); error != kRtfOk) return error;
    // Below 0x80 the byte itself, as every code page read writes ASCII: control bytes too.
    return character < 0x80 ? ParseChar(static_cast<int>(character))
                            : TextChar(character, TextByteChar(character));
}

// A lead byte whose second byte never came still yields a character. It counts as lacking, so it
// shows as a question mark and, in kept text, makes the file unkeepable.
int CRtfReader::EndLeadByte() {
    char32_t character = 0;
    return m_Bytes.interrupt(character) ? TextChar(character, kLacking) : kRtfOk;
}

// A high half that gets no low half becomes U+FFFD. The member is cleared first, so the loss is
// reported once.
int CRtfReader::EndHighSurrogate() {
    if (m_nHighSurrogate == 0) return kRtfOk;
    m_nHighSurrogate = 0;
    return TextChar(U'\uFFFD', kLacking);
}

int CRtfReader::UnicodeChar(int unit) {
    // The character is a signed 16-bit value; its stand-ins follow it and are dropped. One out of
    // that range is none: its stand-ins are the text.
    if (unit < -32768 || unit > 0xFFFF) return kRtfOk;
    if (unit < 0) unit += 65536;
    m_Bytes.skipStandIns(m_State.unicodeFallback);
    // A character beyond 0xFFFF comes as two halves.
    if (unit >= 0xDC00 && unit <= 0xDFFF && m_nHighSurrogate != 0) {
        // D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        const char32_t whole = 0x10000 + ((m_nHighSurrogate - 0xD800) << 10) + (unit - 0xDC00);
        m_nHighSurrogate = 0;
        return TextChar(whole, kLacking);
    }
    // From here on the unit does not complete a pair, so a high half still waiting is lost and
    // must be written out ahead of it.
    if (const int error = EndHighSurrogate(); error != kRtfOk) return error;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        m_nHighSurrogate = static_cast<char16_t>(unit);
        return kRtfOk;
    }
    // A low half with no high half before it.
    if (unit >= 0xDC00 && unit <= 0xDFFF) return TextChar(U'\uFFFD', kLacking);
    // A control character would end a line or a page that the document does not end.
    if (unit < 0x20) return kRtfOk;
    return TextChar(static_cast<char32_t>(unit), TranscriptChar(static_cast<char32_t>(unit)));
}

// The way out for characters that may have no byte of their own. `transcriptByte` is a
// Windows-1252 byte or one of the two markers; `character` is used only to record what is lacking.
int CRtfReader::TextChar(char32_t character, int transcriptByte) {
    if (transcriptByte == kShowsNothing) return kRtfOk;
    if (transcriptByte == kLacking) {
        const int dest = m_State.dest;
        // Only text that is kept counts: a font or style name with a foreign letter does not make
        // the file unkeepable. The range test needs the header and footer destinations to be
        // numbered without a gap.
        const bool text = dest == kRtfDestBody || (dest >= kRtfDestHeader && dest <= kRtfDestFooterLeft);
        if (text && std::find(m_Unkeepable.begin(), m_Unkeepable.end(), character) == m_Unkeepable.end()) {
            // Each character is listed once. At the limit only a flag is set, which GetUnkeepable
            // turns into " and more".
            if (m_Unkeepable.size() < kMaxUnkeepable)
                m_Unkeepable.push_back(character);
            else
                m_bMoreUnkeepable = true;
        }
        // The read goes on with a question mark, so one pass can gather the other lacking
        // characters as well; Parse refuses the file at its end.
        return ParseChar('?');
    }
    return ParseChar(transcriptByte);
}

// Names stand in the order the characters were first met, parted by commas. The text is empty when
// nothing was lost.
std::string CRtfReader::GetUnkeepable() const {
    std::string names;
    for (const char32_t character : m_Unkeepable)
        names += (names.empty() ? "" : ", ") + plat::text::characterName(character);
    if (m_bMoreUnkeepable) names += " and more";
    return names;
}

int CRtfReader::ParseSpecialKeyword(int index) {
    if (index == kUnicodeChar) return UnicodeChar(m_nLastUnicode);
    // Binary data must be counted off even in a skipped group, such as a picture, since a brace
    // among its bytes would otherwise close the group. The digits of a skipped \' need no hex
    // mode: they are read as text and dropped.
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

// Characters from text, control words and binary data meet here and go to the handler for the
// current destination.
int CRtfReader::ParseChar(int c) {
    // The last announced byte ends the mode: after \bin3 the count runs 2, 1, 0, and the byte
    // after the third is read as RTF again.
    if (m_State.mode == ERtfInputMode::Binary && --m_nBinaryBytes <= 0) m_State.mode = ERtfInputMode::Normal;
    // A section break takes effect where the next section's body begins: its first character,
    // text or a character word, goes to the new page.
    if (m_State.doc.sectionBreakPending && m_State.dest == kRtfDestBody) {
        // Must be cleared before SectionBreak, which calls ParseChar again for its form feed; with
        // the flag still set the two would call each other without end.
        m_State.doc.sectionBreakPending = 0;
        // The enclosing groups carry the flag as well, and a closing brace would bring it back and
        // break the page twice.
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
    // New page, even page and odd page all become one form feed; no blank page is added to reach
    // an even or odd number. The other two kinds stay on the same page.
    if (kind == 0 || kind == 3 || kind == 4) return ParseChar(12);
    return kRtfOk;
}

int CRtfReader::FieldInstChar(int c) {
    if (m_strFieldInst.size() < kFieldChars) m_strFieldInst += static_cast<char>(c);
    return kRtfOk;
}

int CRtfReader::FieldResultChar(int c) {
    // Inside a page field m_strFieldResult already holds "%p", so the characters from the file are
    // passed over.
    if (!m_bInPageField && m_strFieldResult.size() < kFieldChars) m_strFieldResult += static_cast<char>(c);
    return kRtfOk;
}

// The first character opens an entry and a semicolon closes it: {\f2 Courier New;} gives number 2
// and the name "Courier New". An entry that never meets its semicolon stays marked as not
// complete.
int CRtfReader::FontTableChar(int c) {
    if (!m_bFontEntryOpen) {
        m_Fonts.emplace_back();
        m_bFontEntryOpen = true;
    }
    CFontEntry& entry = m_Fonts.back();
    if (c == ';') {
        // Taken at the semicolon, while the group that named the font is still open.
        entry.number = m_State.chars.font;
        entry.complete = true;
        m_bFontEntryOpen = false;
    } else if (entry.name.size() < kNameChars) {
        entry.name += static_cast<char>(c);
    }
    return kRtfOk;
}

// Works like FontTableChar, but keeps the formatting in force at the semicolon, by which time the
// control words before the style's name have been applied.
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

// Gets the body's characters, among them 10 for a line end, 9 for a tab or cell end and 12 for a
// new page. Nothing is kept here.
int CRtfReader::BodyChar(int) {
    return kRtfOk;
}
int CRtfReader::DrawingChar(int) {
    return kRtfOk;
}
// The first argument is the destination, which tells the header and footer kinds apart.
int CRtfReader::HeaderFooterChar(int, int) {
    return kRtfOk;
}
int CRtfReader::FieldResultEnd(const std::string&) {
    return kRtfOk;
}

// \trowd starts from a blank row, so the last row's left edge does not carry over. The row is held
// outside the group state and survives a closing brace.
int CRtfReader::RowStart() {
    m_Row = SRtfTableRow();
    m_Row.inRow = true;
    return kRtfOk;
}

int CRtfReader::RowEnd() {
    // The line end is sent while inRow is still set, so its handler sees it as part of the row.
    // The flag is cleared even if that handler fails.
    const int error = ParseChar(10);
    m_Row.inRow = false;
    return error;
}

int CRtfReader::CellEnd() {
    // A cell ends in a tab and a row in a line end: cells "a" and "b" arrive as a, tab, b, tab,
    // line end.
    return ParseChar(9);
}

void CRtfReader::ClearPageStartSection() {
    m_State.doc.pageStartSection = 0;
    // Clearing only the current state would not last: the next closing brace would restore the old
    // number from the stack.
    for (SRtfGroupState& saved : m_Stack) saved.doc.pageStartSection = 0;
}

// With the instruction gone, a later \fldrslt is not taken for a page field, and with the flag
// down FieldResultChar collects text again.
void CRtfReader::ClearFieldBuffers() {
    m_strFieldInst.clear();
    m_strFieldResult.clear();
    m_bInPageField = false;
}
