/*
 * Turns a transcript's lines into structure entries for headings, examinations and witnesses. Each
 * line becomes tokens and then a record of marks: positions of key words and punctuation,
 * capitals, gaps, columns. When a page ends, its records are judged with knowledge of the whole
 * page, and one check can write into the record of an earlier line, even one on the page before.
 * Reports therefore run a page late: the previous page goes to the recipient after the current one
 * has been analysed, and the two arrays then swap. A caller feeds the lines of a page, ends the
 * page, and flushes once after the last page.
 */
#include "importlib/readers/TxStructureParser.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <new>

#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/text/LogLocation.h"
#include "importlib/readers/TXParseFile.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/readers/WordCase.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace {

bool isWs(const STxToken& t) {
    return t.m_nKind == eTokWhitespace;
}
bool isWord(const STxToken& t) {
    return t.m_nKind == eTokWord;
}
bool ieq(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}
bool iany(const std::string& a, std::initializer_list<const char*> list) {
    for (const char* b : list)
        if (ieq(a, b)) return true;
    return false;
}
bool punct(const STxToken& t, char c) {
    return t.m_nKind == eTokPunctuation && t.m_sText.size() == 1 && t.m_sText[0] == c;
}
bool sentencePunct(const STxToken& t) {
    return t.m_nKind == eTokPunctuation && (t.m_nClass & 8);
}
// Strips spaces at both ends and leaves tabs and other white space alone. A string of spaces comes
// back empty, which callers use to detect that no name or title was found.
std::string trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return s.substr(b);
}
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
bool hasUpperInFirstThree(const std::string& w) {
    for (std::size_t i = 0; i < w.size() && i < 3; ++i)
        if (std::isupper(static_cast<unsigned char>(w[i]))) return true;
    return false;
}

// The text is evaluated only when a logger exists and takes the level. The do/while form makes the
// macro one statement, so it can stand under an if without braces.
#define STRUCT_LOG(level, text)                                                                     \
    do {                                                                                            \
        if (CVXLogger* logger_ = CVXLogger::GetLogger(); logger_ && logger_->LoggingAtLevel(level)) \
            logger_->Log(level, KVO_LOG_LOCATION(text).c_str());                                    \
    } while (0)

}  // namespace

// The token vector is not cleared, only the count. Store overwrites the old slots, so entries
// beyond count may belong to an earlier page and every reader must stop at count, not at
// tokens.size().
void STxStructLine::Reset() {
    count = 0;
    line = 0;
    endColumn = indent = 0;
    letterSpaced = false;
    gaps = 0;
    // These two start true and are disproved by NoteWord, so a line without words, such as one of
    // digits, still passes as capitals.
    allCaps = capsStart = true;
    capsEnd = -1;
    startsParen = endsParen = endsColon = endsNumber = endsStop = false;
    // Token indexes of the first occurrence in the line; -1 means not seen, so tests must use >= 0
    // because index 0 is a valid position.
    iBy = iColon = iComma = iOpen = iClose = iExam = iDepo = -1;
    centred = inParen = depositionWord = heading = exam = witnessFound = witnessEntry = false;
    headingText.clear();
    examText.clear();
    examiner.clear();
    witness.clear();
}

// Stores one finding as an item that the auxiliary data takes over by move. Without auxiliary data
// it reports 1 and stores nothing. The name is cut to 254 bytes, and a null text gives an empty
// name.
int CStructureRecipient::StructureCallBack(int page, int line, int kind, int subkind, const char* text,
                                           const char* text2) {
    if (!m_pAuxData) return 1;
    auto item = std::make_unique<SStructureItem>();
    item->m_strItemName = text ? std::string(text).substr(0, 254) : std::string();
    if (text2) item->m_strItemText = text2;
    item->m_wFirst = static_cast<std::uint16_t>(page);
    item->m_wSecond = static_cast<std::uint8_t>(line);
    item->m_wThird = static_cast<std::uint16_t>(kind);
    item->m_nLevel = static_cast<std::uint16_t>(subkind);
    return m_pAuxData->m_structItems.Add(std::move(item));
}

// The caller owns the result and must check it for null, because the nothrow form gives null when
// the parser object itself cannot be allocated.
CTxStructureParser* CStructureRecipient::CreateStructureParser() {
    return new (std::nothrow) CTxStructureParser(this);
}

// Reads the file line by line and drives the parser. The result is true once the last line has
// been read, and false when the file does not open, no parser is made or ContinueStructure
// declines. In that last case the pages not yet emitted are dropped, while items already added
// stay.
bool CStructureRecipient::ParseStructureFromTranscript(const char* path, CTXAuxData* aux, bool assumeDosAscii,
                                                       bool clearFirst) {
    CTXParseFile file;
    if (!file.Open(path, 0)) {
        XErrShowError();
        return false;
    }
    m_pAuxData = aux;
    // Clearing waits until the file is open, so a failed open leaves the old items in place.
    if (clearFirst && aux) aux->m_structItems.Clear();
    std::unique_ptr<CTxStructureParser> parser(CreateStructureParser());
    if (!parser) {
        XErrReport("XERR_OUTOFMEMORY");
        return false;
    }
    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    int printedPageIndex = -1;
    std::uint32_t printed = 0;
    std::vector<STxToken> tokens;
    for (;;) {
        // Taken before NextLine moves on, because the page to be ended below is the one of the
        // line just fed, not of the line that follows.
        const int page = file.GetPageIndex();
        CTxTokenizer tokenizer;
        int count = 0, words = 0;
        tokenizer.AttachInput(file, assumeDosAscii);
        tokenizer.ReadTokenLine(tokens, count, words);
        // Leading white space is kept out of the record and passed on as the indent, its length in
        // characters, so that token 0 of a record is the first real token.
        const int first = count > 0 && tokens[0].m_nKind == eTokWhitespace ? 1 : 0;
        const int indent = first ? static_cast<int>(tokens[0].m_sText.size()) : 0;
        const int line = file.GetLineNumber();
        OnStructureProgress(page * 25 + std::min(line, 25));
        parser->FeedLine(line, tokens.data(), count, first, indent);
        const bool more = file.NextLine();
        // The last page has no page change after it, so it is ended here. The flush must follow,
        // since ending a page reports only the page before it.
        if (!more) {
            parser->EndPage(page);
            parser->FlushStructure();
            return true;
        }
        if (file.GetPageIndex() != page) {
            OnStructureProgress((page + 1) * 25);
            parser->EndPage(page);
        }
        // The printed number of the line's page, asked once per page.
        if (printedPageIndex != page) {
            printed = sessions->GetPageNumber(path, static_cast<unsigned>(page), nullptr);
            printedPageIndex = page;
        }
        if (!ContinueStructure(static_cast<int>(printed))) return false;
    }
}

// Both arrays are allocated once at full page size, so moving to the next page is a swap of the
// two and no records are copied.
CTxStructureParser::CTxStructureParser(CStructureRecipient* recipient)
    : m_pRecipient(recipient), m_Cur(new STxStructLine[kMaxLines]), m_Prev(new STxStructLine[kMaxLines]) {}

CTxStructureParser::~CTxStructureParser() = default;

std::string CTxStructureParser::NormalizeWordCase(const STxToken& token) {
    if (token.m_nKind != eTokWord) return token.m_sText;
    return ProperCaseWord(token.m_sText);
}

// Adds one line to the current page and returns false once the page has used all its records.
// Blank lines take a record too, so record indexes measure distance in lines for the later
// searches.
bool CTxStructureParser::FeedLine(int lineNumber, const STxToken* tokens, int count, int first, int indent) {
    if (m_nFed >= kMaxLines) {
        // A page longer than the recogniser's arrays: the rest of it is not analysed.
        if (!m_bWarnedFull)
            STRUCT_LOG(2, "Structure recognition: page has more than 255 lines; the rest is skipped");
        m_bWarnedFull = true;
        return false;
    }
    STxStructLine& rec = m_Cur[m_nFed];
    rec.Reset();
    // An unnumbered line borrows the number of the line before it, but only once: lines numbered
    // 7, 0, 0 are recorded as 7, 7, 0.
    if (lineNumber == 0) {
        rec.line = m_nLastLine;
        m_nLastLine = 0;
    } else {
        rec.line = lineNumber;
        m_nLastLine = lineNumber;
    }
    rec.indent = indent;
    first = std::max(first, 0);
    // Ends up one past the last token that is not white space or a line, page or input end, so
    // trailing blanks never count as the last token. For a blank line it stays equal to first.
    int end = first;
    for (int k = first; k < count; ++k) {
        const STxToken& t = tokens[k];
        if (!isWs(t) && t.m_nKind != eTokNewline && t.m_nKind != eTokFormFeed && t.m_nKind != eTokEnd)
            end = k + 1;
    }
    // A closing "+" is dropped with the white space before it, and only then a leading "#" with
    // its white space. From "# TEXT +" just TEXT remains.
    if (end > first && tokens[end - 1].m_sText == "+") {
        --end;
        if (end > first && isWs(tokens[end - 1])) --end;
        if (end - first > 1 && tokens[first].m_sText == "#" && isWs(tokens[first + 1])) first += 2;
    }
    // An open parenthesis carries over to the following lines. Store starts the countdown at 7, so
    // the six lines after the opening one can still count as inside; a blank line ends it at once.
    if (m_bParenPending) {
        if (--m_nParenLines <= 0 || end <= first) m_bParenPending = false;
    }
    // Letter spacing: single letters standing apart make at least 0.44 of the tokens.
    int letters = 0;
    // One word of two or more letters rules letter spacing out. "I N D E X" has 5 letters in 9
    // tokens, and 5 is above 0.44 * 9 = 3.96, so it counts as spaced.
    bool spaced = true;
    for (int k = first; k < end && spaced; ++k) {
        const STxToken& t = tokens[k];
        if (!isWord(t)) continue;
        if (t.m_sText.size() > 1) {
            spaced = false;
        } else if (k == first || (isWs(tokens[k - 1]) && tokens[k - 1].m_sText.size() != 2)) {
            ++letters;
        }
    }
    rec.letterSpaced = spaced && letters > 0 && letters >= 0.44 * (end - first);
    AnalyseLine(rec, tokens, first, end);
    ++m_nFed;
    return true;
}

// Copies the tokens of a line into its record. In a letter-spaced line the single letters are
// gathered and the single spaces between them dropped, so "I N D E X" is stored as INDEX and the
// key word tests can match it.
void CTxStructureParser::AnalyseLine(STxStructLine& rec, const STxToken* tokens, int first, int end) {
    rec.endColumn = rec.indent;
    bool joining = rec.letterSpaced, firstWord = true;
    std::string gathered;
    const auto flush = [&](bool last) {
        if (gathered.empty()) return;
        STxToken w;
        w.m_nKind = eTokWord;
        w.m_sText = gathered;
        gathered.clear();
        Store(rec, w, last, firstWord);
    };
    for (int k = first; k < end; ++k) {
        const STxToken& t = tokens[k];
        const bool last = k == end - 1;
        // Read before the last token is stored, because a closing parenthesis there clears the
        // pending state and the line that ends a remark still belongs to it.
        if (last) rec.inParen = m_bParenPending;
        if (joining) {
            if (isWord(t) && t.m_sText.size() == 1) {
                gathered += t.m_sText;
                if (last) flush(true);
                continue;
            }
            if (isWs(t) && t.m_sText.size() == 1 && !gathered.empty()) continue;
            if (isWs(t) && t.m_sText.size() >= 2 && gathered.empty()) {
                STxToken one;
                one.m_nKind = eTokWhitespace;
                one.m_sText = " ";
                Store(rec, one, last, firstWord);
                continue;
            }
            flush(false);
            if (isWord(t)) joining = false;
        }
        Store(rec, t, last, firstWord);
    }
    // The widest line of the page serves as the right margin when EndPage tests for centring.
    m_nWidest = std::max(m_nWidest, rec.endColumn);
}

// Appends a token and notes what the checks need from it. Marks are set from the index before the
// push, so they point at the token itself. The firstWord flag belongs to the caller and is cleared
// by the first word stored.
void CTxStructureParser::Store(STxStructLine& rec, const STxToken& t, bool last, bool& firstWord) {
    const auto push = [&](const STxToken& token) {
        if (static_cast<int>(rec.tokens.size()) <= rec.count)
            rec.tokens.push_back(token);
        else
            rec.tokens[rec.count] = token;
        ++rec.count;
        rec.endColumn += static_cast<int>(token.m_sText.size());
    };
    const int idx = rec.count;
    switch (t.m_nKind) {
        case eTokInteger:
            push(t);
            if (last) rec.endsNumber = true;
            break;
        case eTokWord: {
            std::string w = t.m_sText;
            // Takes out a hyphen before these words so that RE-DIRECT becomes REDIRECT.
            // RE-CROSS-EXAMINATION becomes RECROSS-EXAMINATION here and is split by the next loop.
            for (const char* pat : {"CROSS", "cross", "Cross", "DIRECT", "direct", "Direct"}) {
                const std::size_t pos = w.find(pat);
                if (pos != std::string::npos) {
                    if (pos > 0 && w[pos - 1] == '-') w.erase(pos - 1, 1);
                    break;
                }
            }
            // CROSS-EXAMINATION is stored as three tokens, CROSS, a space and EXAMINATION, so that
            // the second word gets its own index in iExam and the title reads as two words.
            for (const char* pat : {"EXAMINATION", "examination"}) {
                const std::size_t pos = w.find(pat);
                if (pos != std::string::npos && pos > 0 && w[pos - 1] == '-') {
                    STxToken a = t, space, b = t;
                    a.m_sText = w.substr(0, pos - 1);
                    space.m_nKind = eTokWhitespace;
                    space.m_sText = " ";
                    b.m_sText = w.substr(pos);
                    NoteWord(rec, a.m_sText, firstWord);
                    push(a);
                    firstWord = false;
                    push(space);
                    // NoteWord takes rec.count as the word's index, so it has to run before the
                    // push of the same word.
                    NoteWord(rec, b.m_sText, false);
                    push(b);
                    return;
                }
            }
            STxToken word = t;
            word.m_sText = w;
            NoteWord(rec, w, firstWord);
            firstWord = false;
            push(word);
            break;
        }
        case eTokPunctuation:
            if (punct(t, '(')) {
                if (rec.iOpen < 0) rec.iOpen = idx;
                // A line that begins with a parenthesis may be a remark running over several
                // lines. It stays pending until a closing parenthesis ends a line, or appears in a
                // line that also began with one.
                if (idx == 0) {
                    rec.startsParen = true;
                    m_bParenPending = true;
                    m_nParenLines = 7;
                }
            } else if (punct(t, ')')) {
                if (rec.iClose < 0) rec.iClose = idx;
                if (rec.startsParen || last) m_bParenPending = false;
                if (last) rec.endsParen = true;
            } else if (punct(t, ',')) {
                if (rec.iComma < 0) rec.iComma = idx;
            } else if (punct(t, '.')) {
                if (last) rec.endsStop = true;
            } else if (punct(t, ':')) {
                if (rec.iColon < 0) rec.iColon = idx;
                if (last) rec.endsColon = true;
            }
            push(t);
            break;
        case eTokWhitespace:
            // Two or more spaces inside a line suggest columns, and AnalysePage skips lines with
            // such gaps. Wide space after a colon, full stop or closing parenthesis is ordinary
            // spacing and does not count.
            if (t.m_sText.size() >= 2) {
                const bool afterEnd =
                    idx > 0 && rec.tokens[idx - 1].m_nKind == eTokPunctuation &&
                    !rec.tokens[idx - 1].m_sText.empty() &&
                    std::string(":.)").find(rec.tokens[idx - 1].m_sText.back()) != std::string::npos;
                if (!afterEnd) ++rec.gaps;
            }
            push(t);
            break;
        default:
            push(t);
            break;
    }
}

// Updates the capitals marks and key word positions for the word about to be stored at rec.count.
void CTxStructureParser::NoteWord(STxStructLine& rec, const std::string& word, bool first) {
    const int i = rec.count;
    int lowerCount = 0;
    for (char c : word)
        if (std::islower(static_cast<unsigned char>(c))) ++lowerCount;
    // One lower-case letter is forgiven in a word of three or more letters: McDONALD has one where
    // two are needed and stays capitals, while in Mr one is enough to count as lower case.
    if (lowerCount >= 1 && lowerCount >= std::min<int>(2, static_cast<int>(word.size()) - 1)) {
        const bool wasAllCaps = rec.allCaps;
        rec.allCaps = false;
        // Lower case in the first word or before token index 4 means the line does not start in
        // capitals. Later on, the first such word marks where the capitals end: in "JOHN SMITH,
        // called" that is index 5.
        if (first || i < 4)
            rec.capsStart = false;
        else if (wasAllCaps)
            rec.capsEnd = i;
    }
    if (ieq(word, "EXAMINATION") && rec.iExam < 0) rec.iExam = i;
    if (word == "DEPOSITION" && rec.iDepo < 0) rec.iDepo = i;
    // The caption state is still that of the preceding page here, because the current page is
    // classified in EndPage after all its lines have been fed.
    if (!m_bCaptionPage)
        for (const char* w :
             {"EXCERPTS", "TESTIMONY", "PLAINTIFF", "VIDEOTAPE", "VIDEOTAPED", "READING", "READ"})
            if (word == w) rec.depositionWord = true;
    if (ieq(word, "BY") && rec.iBy < 0) rec.iBy = i;
}

// Finishes a page: completes the marks that need the whole page, classifies it, runs the checks
// and makes it the previous page. The order of the steps matters, since the checks look at both
// arrays.
void CTxStructureParser::EndPage(int pageIndex) {
    int blank = 0, capsOrShort = 0;
    for (int i = 0; i < m_nFed; ++i) {
        STxStructLine& rec = m_Cur[i];
        // A line set in this far is treated like one with a column gap and left out of the
        // analysis.
        if (rec.indent > 33) ++rec.gaps;
        // Compares the left margin with the right one, which is the widest column less endColumn.
        // With widest 60, indent 20 and endColumn 42 the margins differ by 2, and 3 * 2 is below
        // 20, so the line is centred. With indent 12 they differ by 6, and 18 is not below 12.
        if (rec.indent >= 6 && rec.indent <= 33 &&
            3 * std::abs(rec.endColumn + rec.indent - m_nWidest) < rec.indent)
            rec.centred = true;
        if (rec.count == 0)
            ++blank;
        else if (rec.allCaps || rec.count < 4 || (rec.capsStart && rec.capsEnd == rec.count - 1))
            ++capsOrShort;
    }
    // More than three ordinary lines make a body page. Failing that, more than six short or
    // capital lines make a caption page; a page that meets neither test keeps the state of the
    // page before.
    if (blank + capsOrShort < m_nFed - 3) {
        m_bBodySeen = true;
        m_bCaptionPage = false;
    } else if (capsOrShort > 6) {
        m_bCaptionPage = true;
    }
    m_nCurPage = pageIndex;
    // Emits the previous page under the old m_nEmitPage, so the page index may move on only after
    // this call.
    AnalysePage();
    m_nEmitPage = m_nCurPage;
    std::swap(m_Cur, m_Prev);
    // After the swap a waiting examination lies in m_Prev, and this flag tells SpeakerCheck to
    // look there.
    if (m_bExamPending && !m_bExamOnPrev)
        m_bExamOnPrev = true;
    else if (m_bExamPending)
        m_bExamPending = false;  // two pages back: too far for its examiner
    // Set after AnalysePage, because Emit resets this count to zero.
    m_nPrevCount = m_nFed;
    m_nFed = 0;
    // The floor for the widest column, so that a page of short lines does not centre them against
    // each other.
    m_nWidest = 52;
    m_bWarnedFull = false;
}

// Runs the checks in a fixed order on each line that has tokens and no gaps. ExaminationCheck and
// SwornCheck run even when done is set, because SpeakerCheck sets it after taking the examiner
// from an examination line, and WitnessNameCheck sets it after finding the name SwornCheck needs.
void CTxStructureParser::AnalysePage() {
    for (int i = 0; i < m_nFed; ++i) {
        const STxStructLine& rec = m_Cur[i];
        if (rec.count == 0 || rec.gaps > 0) continue;
        bool done = false;
        // A line ending in a colon is tried as a heading first; otherwise SpeakerCheck would take
        // "APPEARANCES:" for a speaker's name.
        if (rec.iColon >= 0 && rec.iColon == rec.count - 1) HeadingCheck(i, done);
        if (!done) {
            SpeakerCheck(i, done);
            if (!done) HeadingCheck(i, done);
        }
        ExaminationCheck(i, done);
        if (!done) WitnessNameCheck(i, done);
        SwornCheck(i, false, done);
    }
    // Comes after all checks, since any line of this page may still have completed a record of the
    // previous one.
    Emit();
}

// Reports the records of the previous page. A line with several roles is reported once, as a
// witness before a heading and a heading before an examination.
void CTxStructureParser::Emit() {
    if (!m_pRecipient) return;
    for (int i = 0; i < m_nPrevCount; ++i) {
        const STxStructLine& rec = m_Prev[i];
        if (rec.witnessEntry) {
            m_pRecipient->StructureCallBack(m_nEmitPage, rec.line, 1, 0, rec.witness.c_str(), nullptr);
            m_bHeadingBefore = false;
        } else if (rec.heading) {
            m_pRecipient->StructureCallBack(m_nEmitPage, rec.line, 3, 0, rec.headingText.c_str(), nullptr);
            m_bHeadingBefore = true;
        } else if (rec.exam && !rec.examText.empty()) {
            const std::string text = rec.examText + " by " + rec.examiner;
            m_pRecipient->StructureCallBack(m_nEmitPage, rec.line, 2, m_bHeadingBefore ? 0 : 1, text.c_str(),
                                            rec.examiner.c_str());
            m_bHeadingBefore = false;
        }
    }
    // Marks the page as reported, so a second call sends nothing twice.
    m_nPrevCount = 0;
}

void CTxStructureParser::FlushStructure() {
    Emit();
}

// Marks a line as a heading when its layout fits and it holds one of the listed words. It sets
// done for lines that later checks should not take for a name.
void CTxStructureParser::HeadingCheck(int i, bool& done) {
    STxStructLine& rec = m_Cur[i];
    const bool paren = rec.startsParen && rec.endsParen;
    if (rec.endsNumber || (rec.inParen && !paren)) return;
    // Caption pages are full of capitals, so capitals alone prove nothing there and the line needs
    // spacing, a parenthesis, centring or very few tokens.
    if (m_bCaptionPage) {
        if (!(rec.letterSpaced || rec.startsParen || (rec.centred && rec.indent >= 7 && rec.iColon < 0) ||
              rec.count <= 3))
            return;
    } else if (rec.allCaps == paren) {
        // Reached when a plain line is not all capitals or a parenthesised one is. Such a line
        // must start in capitals and be letter-spaced, or centred with at most 7 tokens.
        if (!(rec.capsStart && (rec.letterSpaced || (rec.centred && rec.count <= 7)))) return;
    }
    bool isHeading = false;
    const STxToken& lastToken = rec.tokens[rec.count - 1];
    for (int k = 0; k < rec.count && !isHeading; ++k) {
        const std::string& w = rec.tokens[k].m_sText;
        if (rec.tokens[k].m_nKind != eTokWord) continue;
        // These words rule a heading out if they come before any heading word, since the loop
        // stops at whichever it meets first.
        if (iany(w, {"REPORTER'S", "REPORTERS'", "TRANSCRIPT", "CERTIFICATE", "CERTIFICATION", "WHEREUPON",
                     "WHEREAS"})) {
            done = true;
            return;
        }
        // The first group does not count inside parentheses, where such words occur in remarks,
        // for example about a marked exhibit.
        const bool word =
            (!paren && iany(w, {"EXHIBIT", "EXHIBITS", "PROCEEDING", "PROCEEDINGS", "TESTIMONY"})) ||
            iany(w, {"APPEARANCES", "ARGUMENT",  "ARGUMENTS",    "CLOSING",   "CONFERENCE",
                     "CONTENTS",    "FINAL",     "INDEX",        "JUDGEMENT", "JUDGMENT",
                     "MOTION",      "OPENING",   "RULING",       "SENTENCE",  "SIDEBAR",
                     "SIDE-BAR",    "STATEMENT", "STIPULATIONS", "SUMMATION", "UNDERTAKINGS"});
        if (word && (!m_bCaptionPage || m_bBodySeen || rec.letterSpaced ||
                     (rec.count < 6 && !(lastToken.m_nKind == eTokPunctuation && (lastToken.m_nClass & 8)))))
            isHeading = true;
    }
    if (!isHeading) return;
    const int stop = rec.iColon >= 0 ? std::min(rec.iColon, rec.count) : rec.count;
    const bool skipOpen = paren || (rec.iOpen >= 0 && rec.iClose < 0);
    const bool skipLast = paren || (rec.iClose >= 0 && rec.iOpen < 0);
    std::string text;
    bool firstToken = true;
    for (int k = 0; k < stop; ++k) {
        const STxToken& t = rec.tokens[k];
        if (skipOpen && k == rec.iOpen) continue;
        if (skipLast && k == rec.count - 1) continue;
        if (firstToken && ieq(t.m_sText, "of")) {
            ++k;
            firstToken = false;
            continue;
        }
        firstToken = false;
        // With "Opening Statement" as the last heading, "OPENING STATEMENT (CONTINUED)" is
        // recognised at its last word, because the text gathered so far begins with that heading.
        // It makes no new entry.
        if (lower(t.m_sText).rfind("cont", 0) == 0 && !m_sLastHeading.empty() &&
            lower(text).compare(0, m_sLastHeading.size(), lower(m_sLastHeading)) == 0 &&
            text.size() >= m_sLastHeading.size())
            return;  // a continued heading
        text += NormalizeWordCase(t);
    }
    text = trim(text);
    // A heading repeated at the top of following pages is entered once, until a different heading
    // comes between.
    if (text.empty() || ieq(text, m_sLastHeading.c_str())) return;
    rec.heading = true;
    rec.headingText = text;
    // A deposition line stays open for WitnessNameCheck, which may find the witness in it.
    if (!(rec.iDepo >= 0 && rec.depositionWord)) done = true;
    m_sLastHeading = text;
    m_nLastHeadingPage = m_nCurPage;
    m_bHeadingBefore = true;
}

// Finds the name of a speaker or examiner and hands it to the examination on the same line or to
// one just above. It reads token 0 unchecked and relies on AnalysePage skipping empty lines.
void CTxStructureParser::SpeakerCheck(int i, bool& done) {
    STxStructLine& rec = m_Cur[i];
    const std::vector<STxToken>& tok = rec.tokens;
    if (iany(tok[0].m_sText, {"Q", "A", "Q.", "A."}) && rec.iBy < 0) {
        done = true;
        return;
    }
    std::string name;
    const auto add = [&](int k) { name += NormalizeWordCase(tok[k]); };
    if (rec.iBy >= 0 && rec.iExam >= 0 && rec.iExam < rec.iBy) {
        // The name starts two tokens after BY, past the space. A full stop is accepted up to the
        // token after the first name part, so "MR. SMITH" passes and a later stop ends the name.
        for (int k = rec.iBy + 2; k < rec.count; ++k) {
            const STxToken& t = tok[k];
            if (isWord(t) || isWs(t) || (punct(t, '.') && k <= rec.iBy + 3))
                add(k);
            else
                break;
        }
        // Cuts BY and the name off the record so that the title built later lacks them: "DIRECT
        // EXAMINATION BY MR. SMITH" drops from 10 tokens to 3.
        rec.count = rec.iBy > 0 && isWs(tok[rec.iBy - 1]) ? rec.iBy - 1 : rec.iBy;
    } else {
        if (rec.iExam >= 0) return;
        if (rec.iBy >= 0 && rec.iColon > rec.iBy + 2) {
            for (int k = rec.iBy + 2; k < rec.iColon; ++k) add(k);
        } else if (rec.iBy >= 0 && rec.iOpen >= 0 && rec.iOpen < rec.iBy && rec.iClose > rec.iBy) {
            for (int k = rec.iBy + 2; k < rec.iClose; ++k) {
                if (!(sentencePunct(tok[k]) || isWord(tok[k]) || isWs(tok[k]))) break;
                add(k);
            }
        } else if (rec.iColon >= 0 && (rec.iColon == rec.count - 1 || rec.allCaps ||
                                       (rec.capsStart && !(rec.capsEnd >= 0 && rec.capsEnd < rec.iColon)))) {
            for (int k = 0; k < rec.iColon; ++k) {
                add(k);
                if (!(isWord(tok[k]) || isWs(tok[k]) || (punct(tok[k], '.') && k < 3))) break;
            }
        }
    }
    name = trim(name);
    if (name.empty()) return;
    if ((rec.allCaps || (rec.capsStart && rec.capsEnd == rec.iOpen + 1)) && rec.iExam >= 0)
        rec.examiner = name;
    // The first named speaker after an examination settles the wait, whatever the distance, but
    // becomes its examiner only within two lines. With the examination at index 23 of a 25-line
    // previous page, a speaker at index 0 is 0 + (25 - 23) = 2 lines away and is accepted.
    if (m_bExamPending) {
        const int distance = m_bExamOnPrev ? i + (m_nPrevCount - m_nExamLine) : i - m_nExamLine;
        if (distance == 1 || distance == 2) (m_bExamOnPrev ? m_Prev : m_Cur)[m_nExamLine].examiner = name;
        m_bExamPending = false;
    }
    done = true;
}

// Marks examination titles and leaves them waiting for an examiner. It depends on SpeakerCheck
// having run on the line first: a line with BY but no examiner found is rejected.
void CTxStructureParser::ExaminationCheck(int i, bool& done) {
    STxStructLine& rec = m_Cur[i];
    if (rec.iExam < 0 || (rec.iBy >= 0 && rec.examiner.empty())) return;
    const bool exempt =
        (rec.letterSpaced || rec.allCaps) && (!m_bCaptionPage || (rec.centred && !rec.endsStop));
    if (!exempt && (m_bCaptionPage || !rec.capsStart || rec.tokens[rec.iExam].m_sText != "EXAMINATION"))
        return;
    // Near the top of a page headed as an index or contents, an examination line is a table entry
    // and not the start of questioning.
    if (i < 6 && m_nLastHeadingPage == m_nCurPage &&
        m_sLastHeading.find("Proceedings") == std::string::npos &&
        (m_sLastHeading.find("Index") != std::string::npos ||
         m_sLastHeading.find("Contents") != std::string::npos))
        return;
    const int last = rec.count - 1;
    if (ieq(rec.tokens[last].m_sText, "PAGE") || (last > 0 && ieq(rec.tokens[last - 1].m_sText, "PAGE")))
        return;
    rec.exam = true;
    const int stop = rec.iColon >= 0 ? std::min(rec.iColon, rec.count) : rec.count;
    std::string title;
    for (int k = 0; k < stop; ++k) title += NormalizeWordCase(rec.tokens[k]);
    rec.examText = trim(title);
    if (rec.examText.empty()) return;
    // Before the first examination nothing may yet have confirmed a witness, so the lines above
    // are searched even without a word like "sworn". A heading on the same page prevents this.
    if (!m_bEstablished && m_nLastHeadingPage != m_nCurPage) SwornCheck(i, true, done);
    m_bExamPending = true;
    m_bExamOnPrev = false;
    m_nExamLine = i;
    m_bEstablished = true;
    done = true;
}

// Looks for a witness's name that ends at the first comma or closing parenthesis, whichever comes
// first. A name found here is a candidate and is not reported until witnessEntry is set as well.
void CTxStructureParser::WitnessNameCheck(int i, bool& done) {
    STxStructLine& rec = m_Cur[i];
    const std::vector<STxToken>& tok = rec.tokens;
    int end = rec.count;
    if (rec.iComma >= 0) end = rec.iComma;
    if (rec.iClose >= 0 && (rec.iComma < 0 || rec.iClose < rec.iComma)) end = rec.iClose;
    const bool comma = rec.iComma >= 0 && end == rec.iComma;
    int start = 0;
    if (!comma) {
        bool ok = m_bCaptionPage ? ((rec.centred && rec.count <= 5) || rec.indent >= 13)
                                 : (rec.allCaps && (rec.centred || rec.letterSpaced || rec.depositionWord));
        if (!ok) {
            if (!(rec.startsParen && rec.endsParen)) return;
            start = rec.iOpen + 1;
            // Inside a remark the name is taken to be two capitalised words, and the text is cut
            // after the second. Lower-case words of three or more letters restart the count:
            // "(John Smith was sworn)" stops after Smith.
            int counted = 0;
            for (int k = start; k < end; ++k) {
                const STxToken& t = tok[k];
                if (isWord(t) || t.m_nKind == eTokAbbreviation) {
                    if (hasUpperInFirstThree(t.m_sText) || t.m_nKind == eTokAbbreviation) {
                        if (++counted == 2) {
                            end = k + 1;
                            break;
                        }
                    } else if (t.m_sText.size() >= 3) {
                        counted = 0;
                    }
                } else if (t.m_nKind == eTokPunctuation && !sentencePunct(t)) {
                    counted = 0;
                }
            }
            if (counted < 2) return;
        }
    } else {
        for (int k = 0; k < end; ++k) {
            if (!isWord(tok[k])) continue;
            // Words like these before the comma show running prose rather than a name.
            if (iany(tok[k].m_sText, {"AND", "FOR", "IN", "I", "THE", "TO"})) return;
            if (ieq(tok[k].m_sText, "OF") && !rec.depositionWord) return;
        }
        bool ok = false;
        if (rec.iComma == rec.count - 1) {
            const bool upperFirst =
                !tok[0].m_sText.empty() && std::isupper(static_cast<unsigned char>(tok[0].m_sText[0]));
            if (rec.centred && (rec.capsStart || upperFirst)) {
                ok = true;
            } else if (rec.letterSpaced) {
                ok = true;
            } else if (iany(tok[0].m_sText, {"Dr", "Rev"})) {
                // After the title and an optional full stop, the next word must have no lower-case
                // letters, so "Dr. SMITH," passes.
                int k = 1;
                if (k < rec.count && punct(tok[k], '.')) ++k;
                if (k + 1 < rec.count && isWs(tok[k]) && isWord(tok[k + 1])) {
                    const std::string& w = tok[k + 1].m_sText;
                    ok = std::none_of(w.begin(), w.end(), [](unsigned char c) { return std::islower(c); });
                }
            }
        }
        if (!ok) {
            // Outside caption pages the capitals must last up to the comma: in "JOHN SMITH,
            // called" they end at index 5, beyond the comma at 3.
            ok = m_bCaptionPage
                     ? (rec.startsParen || rec.iComma >= rec.count - 3 || (rec.centred && rec.count <= 5))
                     : (rec.allCaps || (rec.capsStart && !(rec.capsEnd >= 0 && rec.capsEnd < rec.iComma)));
            if (!ok) return;
        }
    }
    std::string name;
    for (int k = start; k < end; ++k) {
        const STxToken& t = tok[k];
        if (isWord(t) || t.m_nKind == eTokAlphaNumeric || t.m_nKind == eTokAbbreviation || isWs(t) ||
            sentencePunct(t))
            name += NormalizeWordCase(t);
    }
    // A short word after the comma, or one with a full stop in it, is kept as a suffix if it lies
    // within the capitals: "JOHN SMITH, MD, having" keeps MD. The k != end test makes sure
    // something separated it from the name.
    int k = end;
    if (k < rec.count && punct(tok[k], ',')) ++k;
    while (k < rec.count && isWs(tok[k])) ++k;
    if (k < rec.count && (isWord(tok[k]) || tok[k].m_nKind == eTokAbbreviation) &&
        (tok[k].m_sText.size() < 4 || tok[k].m_sText.find('.') != std::string::npos) &&
        (rec.allCaps || k < rec.capsEnd) && k != end)
        name = trim(name) + ", " + NormalizeWordCase(tok[k]);
    name = trim(name);
    if (name.empty()) return;
    rec.witnessFound = true;
    rec.witness = name;
    done = true;
    if (rec.iDepo >= 0 && rec.depositionWord) rec.witnessEntry = true;
}

// Confirms a witness. Without forced the line must hold one of the key words; a name on the line
// itself is then enough, and otherwise the lines above are searched, for "sworn" alone among the
// key words.
void CTxStructureParser::SwornCheck(int i, bool forced, bool& done) {
    STxStructLine& rec = m_Cur[i];
    std::string keyword;
    if (!forced) {
        for (int k = 0; k < rec.count && keyword.empty(); ++k)
            for (const char* w : {"sworn", "recalled", "re-called", "resumed", "resumes", "affirmed"})
                if (ieq(rec.tokens[k].m_sText, w)) {
                    keyword = lower(w);
                    break;
                }
        if (keyword.empty()) return;
    }
    if (rec.witnessFound) {
        rec.witnessEntry = true;
        return;
    }
    if (!forced && keyword != "sworn") return;
    // The nearest line above naming a witness, continuing into the previous page.
    const int reach = forced ? 10 : 5;
    for (int back = 1; back <= reach; ++back) {
        const int j = i - back;
        STxStructLine* other = nullptr;
        if (j >= 0)
            other = &m_Cur[j];
        else if (m_nPrevCount + j >= 0)
            other = &m_Prev[m_nPrevCount + j];
        if (!other) break;
        if (other->witnessFound) {
            other->witnessEntry = true;
            done = true;
            m_bEstablished = true;
            return;
        }
    }
}
