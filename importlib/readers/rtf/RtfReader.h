#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text/RtfTextBytes.h"

// Where the characters of the current group go.
enum ERtfDest : int {
    kRtfDestBody = 0,
    kRtfDestHeader = 1,
    kRtfDestHeaderFirst = 2,
    kRtfDestHeaderRight = 3,
    kRtfDestHeaderLeft = 4,
    kRtfDestFooter = 5,
    kRtfDestFooterFirst = 6,
    kRtfDestFooterRight = 7,
    kRtfDestFooterLeft = 8,
    kRtfDestFontTable = 9,
    kRtfDestFieldInst = 10,
    kRtfDestPageField = 11,
    kRtfDestDrawing = 12,
    kRtfDestStyleSheet = 13,
    kRtfDestSkip = 14,
};

// The reader's result codes: 0 read, otherwise why the parse stopped.
enum ERtfError : int {
    kRtfOk = 0,
    kRtfStackUnderflow = 1,
    kRtfStackOverflow = 2,
    kRtfUnmatchedBrace = 3,
    kRtfInvalidHex = 4,
    kRtfBadTable = 5,
    kRtfBadInputMode = 6,
    kRtfEndOfFile = 7,
    kRtfKeywordTooLong = 8,
    kRtfParamTooLong = 9,
    kRtfTextTooLarge = 10,  // the laid-out text would outgrow its bound (the layout's own stop)
    kRtfUnkeepable = 11,    // the text holds characters Windows-1252 lacks (read to its end)
};

struct SRtfCharProps {
    std::uint8_t bold = 0, underline = 0, italic = 0;
    int font = 0;
    bool fontNamed = false;  // by \f; otherwise the default font's code page applies
    int fontSize = 0;        // half-points
    int charStyle = 0;
};

// Tab stops or cell boundaries: a current slot and ten slots of position, kind and leader.
struct SRtfTabBlock {
    int current = 0;
    int positions[10] = {};
    int kinds[10] = {};
    int leaders[10] = {};
};

struct SRtfParaProps {
    int leftIndent = 0, rightIndent = 0, firstIndent = 0;  // twips
    std::uint8_t justify = 0;                              // 0 left, 1 right, 2 centre, 3 justified
    SRtfTabBlock tabs;
    int lineSpacing = 0;
    int lineSpacingMultiple = 0;
    int style = 0;
    std::uint8_t pageBreakBefore = 0;  // "pagebb": the paragraph starts a new page
};

struct SRtfSectProps {
    int columns = 0;
    std::uint8_t breakKind = 0;  // 0 page, 1 none, 2 column, 3 even, 4 odd
    int pageNumberX = 0, pageNumberY = 0;
    std::uint8_t pageNumberFormat = 0;
};

struct SRtfDocProps {
    int paperWidth = 0, paperHeight = 0;
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    int pageStart = 0;
    std::uint8_t landscape = 0;
    int pageStartSection = 0;  // "pgnstarts"
    int defaultTab = 0;
    int headerY = 0, footerY = 0;
    std::uint8_t facingPages = 0, titlePage = 0, sectionBreakPending = 0;
};

struct SRtfTableRow {
    bool inRow = false;
    int left = 0;
    SRtfTabBlock cells;
};

enum class ERtfInputMode : std::uint8_t { Normal, Binary, Hex };

// The state one group saves and the closing brace restores.
struct SRtfGroupState {
    SRtfCharProps chars;
    SRtfParaProps para;
    SRtfSectProps sect;
    SRtfDocProps doc;
    int dest = kRtfDestBody;
    ERtfInputMode mode = ERtfInputMode::Normal;
    int unicodeFallback = 1;  // "uc": bytes that stand in for each Unicode character
};

struct CFontEntry {
    int number = 0;
    std::string name;  // at most 63 characters
    bool complete = false;
};

struct CStyleEntry {
    std::string name;  // at most 63 characters
    bool complete = false;
    SRtfCharProps chars;
    SRtfParaProps para;
};

// A streaming RTF reader fixed to the byte: control words through a keyword table, a stack of
// group states, and every text character handed to the operation of the current destination.
// Window-free; derived classes lay the text out.
class CRtfReader {
public:
    // Deeper nesting than this stops the parse with kRtfStackOverflow.
    static constexpr int kMaxDepth = 1000;

    CRtfReader();
    virtual ~CRtfReader();
    CRtfReader(const CRtfReader&) = delete;
    CRtfReader& operator=(const CRtfReader&) = delete;

    // Reads the whole file ("rb"); false when it cannot be opened or the parse failed (the code
    // is kept as the last error).
    bool ReadFile(const std::string& path);
    int GetLastError() const { return m_nLastError; }

    const std::vector<CFontEntry>& GetFonts() const { return m_Fonts; }
    const std::vector<CStyleEntry>& GetStyles() const { return m_Styles; }
    const std::string& GetFieldInstruction() const { return m_strFieldInst; }
    const std::string& GetFieldResult() const { return m_strFieldResult; }
    // After kRtfUnkeepable: the characters of the text that Windows-1252 lacks, each named once
    // by its code and Unicode name in the order they first stand, at most kMaxUnkeepable, " and
    // more" standing for the rest.
    std::string GetUnkeepable() const;
    static constexpr std::size_t kMaxUnkeepable = 12;

protected:
    virtual int Parse();
    virtual int PushState();
    virtual int PopState();
    virtual int ParseKeyword();
    virtual int ParseChar(int c);
    virtual int SectionBreak();
    virtual int FieldInstChar(int c);
    virtual int FieldResultChar(int c);
    virtual int FontTableChar(int c);
    virtual int StyleSheetChar(int c);
    virtual int BodyChar(int c);
    virtual int DrawingChar(int c);
    virtual int HeaderFooterChar(int dest, int c);
    virtual int FieldResultEnd(const std::string& result);
    virtual int RowStart();
    virtual int RowEnd();
    virtual int CellEnd();
    virtual int TranslateKeyword(const std::string& keyword, int param, bool hasParam);
    virtual int ApplyPropChange(int index, int value);
    virtual int ParseSpecialProperty(int index, int value);
    virtual void StoreTabProperty(SRtfTabBlock& block, int index, int value);
    virtual int ChangeDest(int index);
    virtual int FieldResultDest();
    virtual int EndGroupAction(int dest);
    virtual int ParseSpecialKeyword(int index);

    // The destination the group being closed returns to (body text at the outermost level).
    int OuterDest() const { return m_Stack.empty() ? kRtfDestBody : m_Stack.back().dest; }
    // A text byte (plain or \'hh) read in the code page in force, and a Unicode character
    // (\uN), handed on in Windows-1252.
    int TextByte(int byte);
    int UnicodeChar(int unit);
    // A character read into the text; one Windows-1252 lacks is noted where it would be text.
    int TextChar(char32_t character, int transcriptByte);
    // A lead byte whose trail did not come, and half of a character beyond 0xFFFF whose other half
    // did not, are no character.
    int EndLeadByte();
    int EndHighSurrogate();
    // The code page of the current font (\fcharset, \cpg), else the document's (\ansicpg, \mac,
    // \pc, \pca).
    const plat::text::CodePage& CurrentCodePage();
    // Clears "pgnstarts" here and in every saved state: it applies to one page only.
    void ClearPageStartSection();
    void ClearFieldBuffers();

    std::FILE* m_pInput = nullptr;
    int m_nLastError = kRtfOk;
    int m_nDepth = 0;
    SRtfGroupState m_State;
    std::vector<SRtfGroupState> m_Stack;
    long m_nBinaryBytes = 0;
    int m_nHexValue = 0;
    int m_nHexDigits = 0;
    int m_nLastParam = 0;
    int m_nIgnorablePending = 0;
    // Text bytes in their code page, and the stand-ins still to drop after a Unicode character.
    plat::text::RtfTextBytes m_Bytes;
    int m_nLastUnicode = 0;
    char16_t m_nHighSurrogate = 0;  // of a character beyond 0xFFFF, whose low half comes next
    int m_nDocCodePage = 1252;
    int m_nDefaultFont = 0;
    // Code pages of the fonts that declare one: by their character set, and by \cpg, which wins.
    struct SFontCodePage {
        int charset = 0;
        int cpg = 0;
    };
    std::unordered_map<int, SFontCodePage> m_FontCodePages;
    static constexpr std::size_t kMaxFontCodePages = 4096;
    const plat::text::CodePage* m_pCodePage = nullptr;  // of the current font; null once it may change
    std::vector<char32_t> m_Unkeepable;
    bool m_bMoreUnkeepable = false;
    SRtfTableRow m_Row;
    std::string m_strFieldInst;    // at most 127 characters
    std::string m_strFieldResult;  // at most 127 characters
    bool m_bInPageField = false;
    std::vector<CFontEntry> m_Fonts;
    std::vector<CStyleEntry> m_Styles;
    bool m_bFontEntryOpen = false;
    bool m_bStyleEntryOpen = false;
};
