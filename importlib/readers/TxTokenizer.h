#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "importlib/api/TxImportData.h"
#include "importlib/readers/ParseInput.h"

class XFile;

// Kinds of transcript tokens.
enum ETxTokenKind : std::int32_t {
    eTokNumberSuffix = 0,
    eTokInteger = 1,
    eTokDecimal = 2,
    eTokDigitGroups = 3,
    eTokOrdinal = 4,
    eTokClockTime = 5,
    eTokDate = 6,
    eTokMoney = 7,
    eTokHashNumber = 8,
    eTokAbbreviation = 9,
    eTokWord = 11,
    eTokAlphaNumeric = 12,
    eTokPunctuation = 13,
    eTokWhitespace = 14,
    eTokSymbols = 15,
    eTokOther = 16,
    eTokVideoRef = 17,
    eTokNewline = 19,
    eTokFormFeed = 20,
    eTokEnd = 21,
};

// Class flags of punctuation tokens.
enum : std::uint32_t {
    kPunctColonComma = 4,
    kPunctSentenceEnd = 8,
    kPunctOpen = 16,
    kPunctClose = 32,
    kPunctQuote = 64,
    kPunctDash = 128,
    kPunctSemicolon = 0x1004,
};

struct STxToken {
    std::string m_sText;
    std::uint32_t m_nClass = 0;
    std::int32_t m_nKind = eTokEnd;
};

// Cuts plain transcript text into numbers, clock times, dates, words, punctuation, whitespace,
// line ends, form feeds and video references.
class CTxTokenizer {
public:
    CTxTokenizer();
    ~CTxTokenizer();
    CTxTokenizer(const CTxTokenizer&) = delete;
    CTxTokenizer& operator=(const CTxTokenizer&) = delete;

    // Reads `file` from its current offset; false when the first block cannot be read. With
    // `detectUtf8` (a text file on disk) a text in UTF-8 is read as Windows-1252.
    bool AttachInput(XFile& file, bool assumeDosAscii, bool detectUtf8 = false);
    // The next token; false once the end-of-input token has been given, and when the input
    // failed (GetStop says why).
    bool NextToken(STxToken& token);
    // Reads the tokens of one line into `tokens` (emptied first): up to and including a newline,
    // the end of input or a failed read. `count` is the number of tokens stored, `words` the
    // number of them that are not whitespace. Always 1.
    int ReadTokenLine(std::vector<STxToken>& tokens, int& count, int& words);
    // Input bytes consumed so far; 0 without input.
    std::uint64_t GetInputPosition() const;
    // Why the token stream ended: EndOfInput, TokenTooLong or ReadError; None while it runs.
    EInputStop GetStop() const;

    // The last clock time read: hours in the high byte, minutes in the low; 0 before any.
    std::uint16_t m_nLastTime = 0;
    // Filled by the pre-parser.
    VideoSyncMap m_VideoMap;

private:
    int MatchNumber(int& kind);
    bool Produce(STxToken& token, int length, std::int32_t kind, std::uint32_t flags = 0);

    std::unique_ptr<CParseInput> m_pInput;
    bool m_bEnd = false;
};
