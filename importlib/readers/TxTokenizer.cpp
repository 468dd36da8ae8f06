/*
 * Turns a stream of characters into tokens by measuring ahead from the token start and, skipped
 * NUL bytes apart, consuming only what a rule has matched. NextToken picks the candidate rules by
 * the first character, Rules answers the length of a match, and Produce takes that many bytes and
 * fills in text, kind and class. The first rule with a nonzero length wins, so the order of the
 * tries decides the kind. Until AttachInput has been called there are no tokens. The end arrives
 * once as an eTokEnd token, while a failed input only makes NextToken return false, with the
 * reason in GetStop.
 */
#include "importlib/readers/TxTokenizer.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/files/XErrHandler.h"
#include "foundation/text/LineEnds.h"

namespace {

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}
bool isLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAlnum(int c) {
    return isDigit(c) || isLetter(c);
}
// Bytes from 0x80 up count as symbols and not as letters, so an accented byte ends a word and
// starts a token of its own. The negative value At gives at the end is no symbol, which stops a
// run there.
bool isSymbol(int c) {
    if (c >= 0x80) return true;
    switch (c) {
        case '#':
        case '$':
        case '%':
        case '&':
        case '*':
        case '+':
        case '-':
        case '=':
        case '^':
        case '_':
        case '{':
        case '|':
        case '}':
        case '~':
        case '@':
            return true;
        default:
            return false;
    }
}
int lower(int c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

std::uint32_t punctuationClass(int c) {
    switch (c) {
        case '.':
        case '!':
        case '?':
            return kPunctSentenceEnd;
        case '"':
        case '\'':
        case '`':
            return kPunctQuote;
        case '(':
        case '[':
            return kPunctOpen;
        case ')':
        case ']':
            return kPunctClose;
        case ',':
        case ':':
            return kPunctColonComma;
        case '-':
        case '/':
        case '\\':
            return kPunctDash;
        case ';':
            // This class contains the kPunctColonComma bit (0x1004 & 4 is 4), so a test for that
            // bit matches a semicolon too.
            return kPunctSemicolon;
        default:
            return 0;
    }
}

// The rules below look at the input through `in.At(k)`, relative to the token start, and
// answer the length of what they match, or 0. None consumes anything.
struct Rules {
    CParseInput& in;
    int at(int k) { return in.At(k); }
    // A token may end at `k` only when no letter or digit follows it.
    int bounded(int k) { return k > 0 && !isAlnum(at(k)) ? k : 0; }
    // Callers pass a `max` one above the longest run they accept: with a limit of 3, a result of 3
    // means "too long" for a field of two digits.
    int digits(int k, int max = 1 << 30) {
        int n = 0;
        while (n < max && isDigit(at(k + n))) ++n;
        return n;
    }
    // An optional minus, digits, and groups of a comma and digits. Unbounded.
    int integer(int k) {
        int i = k + (at(k) == '-');
        int n = digits(i);
        if (!n) return 0;
        i += n;
        while (at(i) == ',' && isDigit(at(i + 1))) i += 1 + digits(i + 1);
        return i - k;
    }
    // A digit must follow the period, so "3." at the end of a sentence stays an integer and a full
    // stop. "3.14" gives 1 + 1 + 2 = 4.
    int decimal(int k) {
        int n = integer(k);
        if (!n || at(k + n) != '.' || !isDigit(at(k + n + 1))) return 0;
        return n + 1 + digits(k + n + 1);
    }
    int ordinal() {
        int n = digits(0);
        if (!n) return 0;
        const int a = lower(at(n)), b = lower(at(n + 1));
        if (a == 'd') return bounded(n + 1);
        if ((a == 'n' && b == 'd') || (a == 'r' && b == 'd') || (a == 's' && b == 't') ||
            (a == 't' && b == 'h'))
            return bounded(n + 2);
        return 0;
    }
    // For "10:30am" the hours take 2, the colon and minutes bring i to 5, and "am" makes it 7.
    // Further ":ss" groups are taken when they have exactly two digits.
    int clock() {
        int n = digits(0, 3);
        if (n < 1 || n > 2 || at(n) != ':' || digits(n + 1, 3) != 2) return 0;
        int i = n + 3;
        while (at(i) == ':' && digits(i + 1, 3) == 2) i += 3;
        const int c = at(i);
        if (c == 'A' || c == 'P') {
            ++i;
        } else if (c == 'a' || c == 'p') {
            if (at(i + 1) == 'm')
                i += 2;
            else if (at(i + 1) == '.' && at(i + 2) == 'm' && at(i + 3) == '.')
                i += 4;
        }
        return bounded(i);
    }
    int date() {
        int n = digits(0, 3);
        if (n < 1 || n > 2 || at(n) != '/') return 0;
        int g = digits(n + 1, 5);
        if (g < 1 || g > 4) return 0;
        int i = n + 1 + g;
        // Only a second field of one or two digits can be followed by another: "3/14/2020" reaches
        // i = 4 and then 9, while "3/2020" is already complete at 6.
        if (g <= 2) {
            while (at(i) == '/') {
                const int more = digits(i + 1, 5);
                if (more < 2 || more > 4) break;
                i += 1 + more;
            }
        }
        return bounded(i);
    }
    // Letters joined by hyphens between letters or digits, from `k`.
    int suffix(int k) {
        // MatchNumber calls this with k just past a digit, so at(i - 1) stays inside the token. A
        // digit is accepted only after the first suffix character.
        int i = k;
        while (isLetter(at(i)) || (at(i) == '-' && isAlnum(at(i - 1)) && isAlnum(at(i + 1))) ||
               (isDigit(at(i)) && i > k))
            ++i;
        return i - k;
    }
    int digitGroups() {
        int n = digits(0);
        if (!n) return 0;
        int i = n, groups = 0;
        while (at(i) == '-' && isDigit(at(i + 1))) {
            i += 1 + digits(i + 1);
            ++groups;
        }
        return groups ? bounded(i) : 0;
    }
    int money() {
        if (at(0) != '$') return 0;
        int n = digits(1);
        if (!n) return 0;
        int i = 1 + n;
        if ((at(i) == '.' || at(i) == ',') && isDigit(at(i + 1))) i += 1 + digits(i + 1);
        return bounded(i);
    }
    int hash() {
        if (at(0) != '#') return 0;
        const int n = digits(1);
        return n ? bounded(1 + n) : 0;
    }
    // Needs at least two groups of one or two letters, each with its period: "a.m." gives 4 and
    // "Ph.D." gives 5, but "Mr." stops at 3 and is left to word(). Counting up to three letters is
    // what exposes a longer group.
    int abbreviation() {
        int i = 0;
        for (;;) {
            int letters = 0;
            while (letters < 3 && isLetter(at(i + letters))) ++letters;
            if (letters < 1 || letters > 2 || at(i + letters) != '.') break;
            i += letters + 1;
        }
        return i >= 4 ? bounded(i) : 0;
    }
    int word() {
        if (!isLetter(at(0))) return 0;
        int i = 1;
        for (;;) {
            const int c = at(i);
            if (isLetter(c))
                ++i;
            else if (c == '-' && isLetter(at(i + 1)))
                ++i;
            else if (c == '\'' && isLetter(at(i + 1)))
                ++i;
            else
                break;
        }
        // Keeps the apostrophe of a plural possessive such as "witnesses'"; after any other letter
        // a trailing apostrophe becomes a separate quote token.
        if (at(i) == '\'' && lower(at(i - 1)) == 's') ++i;
        return bounded(i);
    }
    int alphanumeric() {
        if (!isAlnum(at(0))) return 0;
        int i = 1;
        while (isAlnum(at(i)) || ((at(i) == '-' || at(i) == '\'') && isAlnum(at(i + 1)))) ++i;
        return bounded(i);
    }
    int ellipsis() { return at(0) == '.' && at(1) == '.' && at(2) == '.' ? 3 : 0; }
    int video() {
        if (at(0) != '[' || !isAlnum(at(1))) return 0;
        int i = 1;
        while (isAlnum(at(i)) || (at(i) == '-' && isAlnum(at(i + 1)))) ++i;
        if (at(i) != '.' || lower(at(i + 1)) != 'm' || lower(at(i + 2)) != 'p' || lower(at(i + 3)) != 'g' ||
            at(i + 4) != ']')
            return 0;
        // "[A1.mpg]" leaves i at 3, and the period, the three letters and the bracket make 8. When
        // the pattern fails, NextToken gives the bracket alone as an opening token.
        return bounded(i + 5);
    }
    int symbols() {
        int i = 0;
        while (isSymbol(at(i))) ++i;
        return bounded(i);
    }
};

}  // namespace

CTxTokenizer::CTxTokenizer() = default;

CTxTokenizer::~CTxTokenizer() {
    m_VideoMap.clear();
}

bool CTxTokenizer::AttachInput(XFile& file, bool assumeDosAscii, bool detectUtf8) {
    m_pInput.reset(new (std::nothrow) CParseInput(file, assumeDosAscii, detectUtf8));
    if (!m_pInput) {
        XErrReport("XERR_OUTOFMEMORY");
        return false;
    }
    // Clearing the end flag lets one tokenizer read several inputs in turn; m_nLastTime and
    // m_VideoMap keep what they held.
    m_bEnd = false;
    return m_pInput->Reset();
}

std::uint64_t CTxTokenizer::GetInputPosition() const {
    return m_pInput ? m_pInput->GetInputPosition() : 0;
}

// Lookahead can reach the end of the file while tokens are still to be given, so EndOfInput is
// reported as None until eTokEnd has gone out. After a 0x1A byte the input itself may have no
// stop, and EndOfInput is reported in its place.
EInputStop CTxTokenizer::GetStop() const {
    if (!m_pInput) return EInputStop::None;
    if (m_bEnd) return m_pInput->GetStop() == EInputStop::None ? EInputStop::EndOfInput : m_pInput->GetStop();
    const EInputStop stop = m_pInput->GetStop();
    return stop == EInputStop::EndOfInput ? EInputStop::None : stop;
}

bool CTxTokenizer::Produce(STxToken& token, int length, std::int32_t kind, std::uint32_t flags) {
    // A rule that ran into a failed input has matched only the valid bytes: nothing is given.
    const EInputStop stop = m_pInput->GetStop();
    if (stop == EInputStop::TokenTooLong || stop == EInputStop::ReadError) return false;
    m_pInput->Take(length, token.m_sText);
    token.m_nKind = kind;
    token.m_nClass = flags;
    // Whatever bytes Take handed over, the text of a whitespace token is plain spaces of the same
    // length.
    if (kind == eTokWhitespace) token.m_sText.assign(token.m_sText.size(), ' ');
    if (kind == eTokClockTime) {
        int hours = 0, minutes = 0;
        if (std::sscanf(token.m_sText.c_str(), "%d:%d", &hours, &minutes) == 2) {
            // Hours 1 to 5 are counted as afternoon: "2:30" is stored as 14 * 256 + 30 = 3614.
            // Both fields have at most two digits, so the value fits in 16 bits.
            if (hours >= 1 && hours <= 5) hours += 12;
            m_nLastTime = static_cast<std::uint16_t>(hours * 256 + minutes);
        }
    }
    return true;
}

// Sets `kind` even when it answers 0, so callers read it only after a nonzero length. Decimal goes
// first because integer would match just the part before the period. "10A" becomes a number with
// suffix of length 3.
int CTxTokenizer::MatchNumber(int& kind) {
    Rules r{*m_pInput};
    int n = r.decimal(0);
    kind = eTokDecimal;
    if (!n) {
        n = r.integer(0);
        kind = eTokInteger;
    }
    if (!n) return 0;
    if (isLetter(r.at(n))) {
        kind = eTokNumberSuffix;
        return r.bounded(n + r.suffix(n));
    }
    // Digits joined by hyphens are a digit-group token, not a number and a hyphen.
    if (r.at(n) == '-' && isDigit(r.at(n + 1))) return 0;
    return r.bounded(n);
}

bool CTxTokenizer::NextToken(STxToken& token) {
    if (!m_pInput || m_bEnd) return false;
    if (m_pInput->GetStop() == EInputStop::TokenTooLong || m_pInput->GetStop() == EInputStop::ReadError)
        return false;
    Rules r{*m_pInput};
    int c = r.at(0);
    // NUL bytes are skipped; the end of the file or 0x1A ends the input.
    while (c == 0) {
        m_pInput->Skip(1);
        c = r.at(0);
    }
    if (c < 0 || c == 0x1A) {
        // A negative character can mean a failure as well as the end, so the stop reason is
        // checked before eTokEnd is given.
        const EInputStop stop = m_pInput->GetStop();
        if (stop == EInputStop::TokenTooLong || stop == EInputStop::ReadError) return false;
        m_bEnd = true;
        token.m_sText.clear();
        token.m_nKind = eTokEnd;
        token.m_nClass = 0;
        return true;
    }
    int n = 0;
    switch (c) {
        case ' ':
            while (r.at(n) == ' ') ++n;
            return Produce(token, n, eTokWhitespace);
        case '\n':
        case '\r': {
            // One line end per token: a blank line of a text with CR line ends is a line too.
            char ahead[kMaxLineEndLength];
            std::size_t got = 0;
            for (int b; got < kMaxLineEndLength && (b = r.at(static_cast<int>(got))) >= 0; ++got)
                ahead[got] = static_cast<char>(b);
            return Produce(token, static_cast<int>(LineEndLength({ahead, got})), eTokNewline);
        }
        case '\f':
            return Produce(token, 1, eTokFormFeed);
        case '!':
        case '(':
        case ')':
        case ',':
        case '/':
        case ':':
        case ';':
        case '?':
        case '\\':
        case ']':
        case '"':
        case '\'':
        case '`':
            return Produce(token, 1, eTokPunctuation, punctuationClass(c));
        case '#':
            if ((n = r.hash())) return Produce(token, n, eTokHashNumber);
            break;
        case '$':
            if ((n = r.money())) return Produce(token, n, eTokMoney);
            break;
        case '-': {
            int kind = 0;
            if ((n = MatchNumber(kind))) return Produce(token, n, kind);
            return Produce(token, 1, eTokPunctuation, kPunctDash);
        }
        case '.':
            // An ellipsis is classed as a dash, so it does not count as a sentence end; it has to
            // be tried before the single period.
            if (r.ellipsis()) return Produce(token, 3, eTokPunctuation, kPunctDash);
            return Produce(token, 1, eTokPunctuation, kPunctSentenceEnd);
        case '[':
            if ((n = r.video())) return Produce(token, n, eTokVideoRef);
            return Produce(token, 1, eTokPunctuation, kPunctOpen);
        default:
            if (isDigit(c)) {
                int kind = 0;
                // Ordinal precedes MatchNumber, which would take "2nd" as a number with suffix;
                // clock and date precede it because it would stop at the 10 of "10:30". The
                // alphanumeric rule catches the rest, such as "12-34A", where digitGroups fails on
                // the letter.
                if ((n = r.ordinal())) return Produce(token, n, eTokOrdinal);
                if ((n = r.clock())) return Produce(token, n, eTokClockTime);
                if ((n = r.date())) return Produce(token, n, eTokDate);
                if ((n = MatchNumber(kind))) return Produce(token, n, kind);
                if ((n = r.digitGroups())) return Produce(token, n, eTokDigitGroups);
                if ((n = r.alphanumeric())) return Produce(token, n, eTokAlphaNumeric);
            } else {
                // Abbreviation must come before word, which would take only the "a" of "a.m.".
                // Word refuses "Smith2" because a digit follows, and alphanumeric then takes it
                // whole.
                if ((n = r.abbreviation())) return Produce(token, n, eTokAbbreviation);
                if ((n = r.word())) return Produce(token, n, eTokWord);
                if ((n = r.alphanumeric())) return Produce(token, n, eTokAlphaNumeric);
            }
            break;
    }
    if ((n = r.symbols())) return Produce(token, n, eTokSymbols);
    // Takes a single character no rule claimed, so the input still moves on. The "&" of "&Co" ends
    // here, since a symbol run may not touch a letter.
    return Produce(token, 1, eTokOther);
}

int CTxTokenizer::ReadTokenLine(std::vector<STxToken>& tokens, int& count, int& words) {
    tokens.clear();
    count = 0;
    words = 0;
    STxToken token;
    while (NextToken(token)) {
        tokens.push_back(token);
        ++count;
        // The newline and end tokens count as words too: "Q. Yes" with its line end gives count 5
        // and words 4, and a blank line gives words 1. As the result is always 1, a count of 0 is
        // the sign that nothing more could be read.
        if (token.m_nKind != eTokWhitespace) ++words;
        if (token.m_nKind == eTokNewline || token.m_nKind == eTokEnd) break;
    }
    return 1;
}
