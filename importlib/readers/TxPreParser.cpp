/*
 * Turns a token stream into the numbered lines of transcript pages. GetLine drives it: ReadPage
 * fills a ring of line records, finds the margin, the line numbers and the page number and settles
 * where the page ends; NextLine then puts the page out through AppendLineText. Lines beyond the
 * page's end stay in the ring as the start of the next page. The steps hand their findings on
 * through members, so their order is fixed. Doubtful cases go to the query callback, and a refusal
 * there makes the running call return false. Analyse uses the same page reading to guess the
 * layout.
 */
#include "importlib/readers/TxPreParser.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "foundation/files/XErrHandler.h"
#include "importlib/readers/ImportStrings.h"
#include "importlib/readers/TxStructureParser.h"

namespace {

bool isLayout(const STxToken& t) {
    return t.m_nKind == eTokWhitespace || t.m_nKind == eTokNewline || t.m_nKind == eTokFormFeed ||
           t.m_nKind == eTokEnd;
}

bool isDash(const STxToken& t) {
    return t.m_nKind == eTokPunctuation && t.m_sText == "-";
}

// Whether the line's trailing (or leading) number is joined to other text without a blank: a
// trailing number right after a word or a sign, a leading number followed by anything but a blank,
// the line's end, or the closing dash of "-12-".
bool NumberJoinedToText(const STxLineRecord& rec, bool trailing) {
    const std::vector<STxToken>& tok = rec.m_Tokens;
    const int n = rec.m_nTokens;
    if (trailing) {
        // Looks at the last token that is no layout. In CV-1187 something other than a blank
        // stands before the number, so it is joined; in Page 12 it is free. A number that is the
        // line's first token counts as free.
        for (int k = n - 1; k >= 1; --k) {
            if (isLayout(tok[k])) continue;
            return !isLayout(tok[k - 1]);
        }
        return false;
    }
    for (int k = 0; k < n; ++k) {
        if (tok[k].m_nKind == eTokWhitespace) continue;
        if (k + 1 >= n || isLayout(tok[k + 1])) return false;
        if (!isDash(tok[k + 1])) return true;
        for (int j = k + 2; j < n; ++j)
            if (!isLayout(tok[j])) return true;
        return false;
    }
    return false;
}

int integerValue(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    return static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
}

// A word made only of the letters of a volume number.
bool isVolumeWord(const STxToken& t) {
    // An empty text must be ruled out first, since the search below finds no foreign letter in it
    // and would report a volume word.
    if (t.m_nKind != eTokWord || t.m_sText.empty()) return false;
    return t.m_sText.find_first_not_of("IVXivx") == std::string::npos;
}

}  // namespace

// m_Tokens is left as it is so that its storage can be reused; m_nTokens says how many entries
// belong to the current line, and those past it are stale.
void STxLineRecord::Clear() {
    m_bNumbered = m_bHasNumber = m_bInSequence = 0;
    m_nLeading = m_nTrailing = m_nIndent = m_nTokens = m_nWords = 0;
    m_sTime.clear();
}

CBaseTXPreParser::CBaseTXPreParser(bool assumeDosAscii)
    : m_bAssumeDos(assumeDosAscii), m_Ring(new STxLineRecord[kRingSize]) {}

CBaseTXPreParser::~CBaseTXPreParser() = default;

bool CBaseTXPreParser::AttachInput(XFile& file) {
    // A plain-text transcript may come in UTF-8.
    return m_Tokenizer.AttachInput(file, m_bAssumeDos, true);
}

// Without a callback the answer keeps what the caller put in, so callers set their default first.
// False means stop, whatever the answer is.
bool CBaseTXPreParser::Query(int kind, int style, int v1, int v2, int* answer) {
    if (!m_pQuery) return true;
    return m_pQuery(kind, style, v1, v2, m_pQueryUser, answer) != 0;
}

// A count of -1 means that no page carries line numbers; with 2, the pages at ordinals 0 and 1 are
// exempt and numbers are looked for from the third. m_bPastLastNumbered, set in FindPageNumber,
// ends the numbering for the pages that follow.
bool CBaseTXPreParser::LineNumbersExpected() const {
    return !(m_nLeadingUnnumbered == -1 || m_nPagesRead < m_nLeadingUnnumbered || m_bPastLastNumbered);
}

void CBaseTXPreParser::ReportLongLine(bool*, int) {}

bool CBaseTXPreParser::RenumberLines() {
    return true;
}

// Collects one line up to a newline, a form feed, the end of the input or the wrap column. The
// newline is stored as the last token, while a form feed and the end show up in the flags and
// leave no token; a count of 0 makes ReadLines add no record.
bool CBaseTXPreParser::ReadLineTokens(std::vector<STxToken>& tokens, int* count, int* words, int* formFeed,
                                      int* endOfInput) {
    *count = *words = *formFeed = *endOfInput = 0;
    int width = 0;
    const auto store = [&](const STxToken& t) {
        if (static_cast<int>(tokens.size()) <= *count)
            tokens.push_back(t);
        else
            tokens[*count] = t;
        ++*count;
    };
    // A token carried over by a wrap is stored before any width test, so one longer than the wrap
    // column still lands on a line and is not carried again without end.
    if (m_bTokenPending) {
        store(m_CarriedToken);
        *words = 1;
        width = static_cast<int>(m_CarriedToken.m_sText.size());
        m_bTokenPending = false;
    }
    bool reported = false;
    STxToken t;
    for (;;) {
        if (!m_Tokenizer.NextToken(t)) {
            *endOfInput = 1;
            // A token too long or a failed read is a failure, not the end of the text.
            const EInputStop stop = m_Tokenizer.GetStop();
            return stop != EInputStop::TokenTooLong && stop != EInputStop::ReadError;
        }
        const int len = static_cast<int>(t.m_sText.size());
        const bool layout = t.m_nKind == eTokNewline || t.m_nKind == eTokFormFeed || t.m_nKind == eTokEnd;
        // With a wrap column of 253 and 250 columns used, a word of 5 letters would reach 255 and
        // opens the next line instead.
        if (!layout && width + len > m_nWrapColumns) {
            // Wrap: short punctuation stays, other text starts the next line, blanks go.
            if (len == 1 && t.m_nKind == eTokPunctuation && (t.m_nClass & (1 | 4 | 8))) {
                store(t);
                ++*words;
            } else if (t.m_nKind != eTokWhitespace) {
                m_CarriedToken = t;
                m_bTokenPending = true;
            }
            ReportLongLine(&reported, 1);
            return true;
        }
        if (!layout && !reported && width + len > kMaxColumns) ReportLongLine(&reported, 0);
        switch (t.m_nKind) {
            case eTokNewline:
                store(t);
                return true;
            case eTokFormFeed:
                *formFeed = 1;
                ++m_nFormFeeds;
                return true;
            case eTokEnd:
                *endOfInput = 1;
                return true;
            default:
                store(t);
                if (t.m_nKind != eTokWhitespace) ++*words;
                width += len;
                break;
        }
    }
}

// Appends records behind the lines carried over from the page before, until the ring is full, a
// form feed comes or the input ends. When the ring simply filled up, neither formFeedSeen nor
// m_bEndReached is set by this call. False means that the tokenizer failed.
bool CBaseTXPreParser::ReadLines(int* formFeedSeen) {
    *formFeedSeen = 0;
    bool videoPending = false;
    while (m_nRingLines < kRingSize) {
        STxLineRecord& rec = Line(m_nRingLines);
        rec.Clear();
        int count = 0, words = 0, ff = 0, end = 0;
        if (!ReadLineTokens(rec.m_Tokens, &count, &words, &ff, &end)) return false;
        rec.m_nTokens = count;
        rec.m_nWords = words;
        if (count > 0) {
            std::vector<STxToken>& tok = rec.m_Tokens;
            // A line that starts with a video reference becomes a map entry and is not counted in
            // m_nRingLines, so the next line reuses its record and the reference does not reach
            // the output.
            if (tok[0].m_nKind == eTokVideoRef) {
                std::string name = tok[0].m_sText;
                name.erase(
                    std::remove_if(name.begin(), name.end(), [](char c) { return c == '[' || c == ']'; }),
                    name.end());
                m_sVideoName = name;
                SVideoSyncEntry& e = m_Tokenizer.m_VideoMap[name];
                e.m_sFileName = name;
                e.m_sBaseName = name.substr(0, name.rfind('.'));
                e.m_nHours = e.m_nMinutes = e.m_nSeconds = 0;
                videoPending = true;
                rec.Clear();
            } else {
                int width = 0;
                // Looks for a clock time at the head of the line, behind at most 8 columns of
                // blanks; any other token ends the search.
                for (int k = 0; m_bTakeClockTimes && k < count; ++k) {
                    const STxToken& t = tok[k];
                    if (t.m_nKind == eTokWhitespace) {
                        width += static_cast<int>(t.m_sText.size());
                        if (width > 8) break;
                        continue;
                    }
                    if (t.m_nKind != eTokClockTime) break;
                    // The first clock time after a video reference within this call is that
                    // video's start: 10:22:33 gives 10, 22 and 33, and missing parts stay 0.
                    if (videoPending) {
                        auto it = m_Tokenizer.m_VideoMap.find(m_sVideoName);
                        if (it != m_Tokenizer.m_VideoMap.end()) {
                            SVideoSyncEntry& e = it->second;
                            e.m_sStartTime = t.m_sText;
                            int parts[3] = {0, 0, 0};
                            std::size_t pos = 0;
                            for (int p = 0; p < 3 && pos <= t.m_sText.size(); ++p) {
                                parts[p] = std::atoi(t.m_sText.c_str() + pos);
                                const std::size_t colon = t.m_sText.find(':', pos);
                                if (colon == std::string::npos) break;
                                pos = colon + 1;
                            }
                            e.m_nHours = parts[0];
                            e.m_nMinutes = parts[1];
                            e.m_nSeconds = parts[2];
                        }
                        videoPending = false;
                        m_bVideoTimes = true;
                    }
                    // A time followed by a blank and a number stands before a line number, so it
                    // is kept as a time stamp even after unnumbered pages. m_bUnnumberedPage still
                    // describes an earlier page here, as this one is judged after reading.
                    const bool numberFollows = k + 2 < count && tok[k + 1].m_nKind == eTokWhitespace &&
                                               tok[k + 2].m_nKind == eTokInteger;
                    if (m_bUnnumberedPage && !numberFollows) {
                        // Keep the columns: the time and the blanks around it become one blank.
                        int first = k, last = k;
                        if (k > 0 && tok[k - 1].m_nKind == eTokWhitespace) first = k - 1;
                        if (k + 1 < count && tok[k + 1].m_nKind == eTokWhitespace) last = k + 1;
                        // Two blanks, 10:22:33 and two more blanks become one blank of 12 columns,
                        // so the text behind keeps its column.
                        int w = 0;
                        for (int j = first; j <= last; ++j) w += static_cast<int>(tok[j].m_sText.size());
                        STxToken blank;
                        blank.m_nKind = eTokWhitespace;
                        blank.m_sText.assign(w, ' ');
                        tok[first] = blank;
                        const int removed = last - first;
                        tok.erase(tok.begin() + first + 1, tok.begin() + last + 1);
                        rec.m_nTokens -= removed;
                    } else {
                        rec.m_sTime = t.m_sText;
                        tok.erase(tok.begin() + k);
                        rec.m_nTokens -= 1;
                    }
                    rec.m_nWords -= 1;
                    break;
                }
                ++m_nRingLines;
            }
        }
        // A form feed with no line before it in the ring opens no empty page.
        if (ff && m_nRingLines == 0) continue;
        if (end) {
            m_bEndReached = true;
            break;
        }
        if (ff) {
            *formFeedSeen = 1;
            break;
        }
    }
    return true;
}

bool CBaseTXPreParser::ClassifyLines() {
    m_bAllBlank = true;
    for (int i = 0; i < m_nRingLines; ++i) {
        STxLineRecord& rec = Line(i);
        rec.m_bNumbered = rec.m_bHasNumber = rec.m_bInSequence = 0;
        rec.m_nLeading = rec.m_nTrailing = 0;
        // Lines without words get the largest indent so that they cannot pull down the minimum
        // taken in FindMargin.
        rec.m_nIndent = rec.m_nWords ? 0 : 0x7FFF;
        if (rec.m_nWords) m_bAllBlank = false;
        for (int k = 0; k < rec.m_nTokens; ++k) {
            const STxToken& t = rec.m_Tokens[k];
            if (t.m_nKind == eTokWhitespace) {
                if (rec.m_nWords) rec.m_nIndent += static_cast<int>(t.m_sText.size());
                continue;
            }
            if (t.m_nKind == eTokInteger) {
                rec.m_nLeading = integerValue(t.m_sText);
                rec.m_bHasNumber = 1;
                // 07 is a line number, 007 is not.
                rec.m_bNumbered = !(t.m_sText.size() > 2 && t.m_sText[0] == '0');
            } else if (t.m_nKind == eTokNewline) {
                rec.m_nIndent = 0x7FFF;
            }
            break;
        }
        // The loop ends at token 1: a number that is the line's first token has been taken as
        // leading and leaves m_nTrailing at 0.
        for (int k = rec.m_nTokens - 1; k >= 1; --k) {
            const STxToken& t = rec.m_Tokens[k];
            if (isLayout(t)) continue;
            if (t.m_nKind == eTokInteger) {
                rec.m_bHasNumber = 1;
                rec.m_nTrailing = integerValue(t.m_sText);
            }
            break;
        }
    }
    return true;
}

// Finds the column of the line numbers by a vote: each line that opens with a number from 1 to 60
// votes for its indent, and the column with the most votes wins, the one met first on a tie.
// lastNumbered receives the last such line, a first guess that FindLineNumbers narrows down.
bool CBaseTXPreParser::FindMargin(int* margin, int* lastNumbered) {
    int indents[30], counts[30], distinct = 0;
    int minIndent = 0x7FFF, minText = 0x7FFF;
    bool textLine = false;
    *lastNumbered = -1;
    for (int i = 0; i < m_nRingLines; ++i) {
        const STxLineRecord& rec = Line(i);
        if (rec.m_bNumbered && rec.m_nLeading >= 1 && rec.m_nLeading <= 60) {
            // Right-aligned numbers 1 to 9 share the column of 10 and above.
            const int indent = rec.m_nLeading <= 9 ? std::max(0, rec.m_nIndent - 1) : rec.m_nIndent;
            // With 9 at indent 5 and 10 at indent 4, both lines vote for column 4. Once 30 columns
            // are known, votes for further ones are dropped.
            int j = 0;
            while (j < distinct && indents[j] != indent) ++j;
            if (j < distinct) {
                ++counts[j];
            } else if (distinct < 30) {
                indents[distinct] = indent;
                counts[distinct++] = 1;
            }
            *lastNumbered = i;
        } else {
            minIndent = std::min(minIndent, rec.m_nIndent);
            if (rec.m_nWords) {
                textLine = true;
                minText = std::min(minText, rec.m_nIndent);
            }
        }
    }
    if (!LineNumbersExpected()) {
        *margin = minIndent == 0x7FFF ? 0 : minIndent;
        return true;
    }
    int best = -1;
    for (int j = 0; j < distinct; ++j)
        if (best < 0 || counts[j] > counts[best]) best = j;
    const int count = best < 0 ? 0 : counts[best];
    *margin = best < 0 ? 0 : indents[best];
    // Fewer than 21 votes raise a question, except after an unnumbered page. Below 5 votes the
    // smallest indent of the other text lines replaces the winning column, if there are such
    // lines.
    if (count < 21) {
        if (!m_bUnnumberedPage) {
            int answer = kTxAnswerIgnore;
            if (!Query(kTxQueryMargin, 0x21, count, m_nLinesPerPage, &answer)) return false;
        }
        if (count < 5 && textLine) *margin = minText;
    }
    return true;
}

// Settles which leading numbers are line numbers and so what kind of page this is. On a numbered
// page lastNumbered becomes the last line kept, on an unnumbered one the page's last line, so
// later steps can use it as the end of the text either way. m_nNumberedLines holds the count of
// kept numbers or the page's length.
bool CBaseTXPreParser::FindLineNumbers(int margin, int* lastNumbered, bool formFeed) {
    const int n = m_nRingLines;
    const int L = m_nLinesPerPage;
    int kept = 0, lastKept = -1, firstKept = -1, gap = 0x7FFF;
    const bool wasSeen = m_bNumberedPageSeen;
    m_nHeadingLine = -1;
    m_bFirstNumberedPage = false;
    if (LineNumbersExpected()) {
        // 1. Only numbers near the margin column and within 1-60 are line numbers.
        const int lo = std::max(0, margin - 1), hi = margin + 1 + std::min(m_nGap, 2);
        // With margin 4 and a gap of 5, indents 3 to 7 pass. Right-aligned single digits stand one
        // column to the right of the margin and so are let in.
        for (int i = 0; i < n; ++i) {
            STxLineRecord& rec = Line(i);
            if (rec.m_bNumbered &&
                (rec.m_nIndent < lo || rec.m_nIndent > hi || rec.m_nLeading < 1 || rec.m_nLeading > 60))
                rec.m_bNumbered = 0;
        }
        // 2. Sequence.
        int end = *lastNumbered, prev = -1, accepted = 0;
        for (int i = 0; i <= *lastNumbered && i < n; ++i) {
            STxLineRecord& rec = Line(i);
            if (!rec.m_bNumbered) continue;
            if (prev >= 0) {
                STxLineRecord& p = Line(prev);
                if (rec.m_nLeading == p.m_nLeading + 1) {
                    rec.m_bInSequence = p.m_bInSequence = 1;
                } else if ((rec.m_nLeading == 1 && p.m_nLeading == 1) ||
                           (accepted == 1 && rec.m_nLeading < p.m_nLeading)) {
                    p.m_bNumbered = 0;
                    p.m_bInSequence = 0;
                    --accepted;
                } else if (rec.m_nLeading < p.m_nLeading) {
                    // The numbers start again lower: in 1 to 25 followed by 1, this page's
                    // numbering ends at the line of 25.
                    end = prev;
                    break;
                }
            }
            prev = i;
            ++accepted;
        }
        // 3. Acceptance.
        int prevNumber = 0;
        for (int i = 0; i <= end && i < n; ++i) {
            STxLineRecord& rec = Line(i);
            if (!rec.m_bNumbered) continue;
            // A number without a neighbour in sequence must not exceed the smaller of lines per
            // page and last page number: with 25 lines and last page 3, a lone 7 is dropped, while
            // a lone 2 goes on to the question below.
            if (!rec.m_bInSequence && rec.m_nLeading > std::min(L, m_nLastPageNumber)) {
                rec.m_bNumbered = 0;
                continue;
            }
            if (lastKept >= 0 && prevNumber >= L && rec.m_nLeading == NextNumber(m_nLastPageNumber) &&
                !(rec.m_nLeading < L && rec.m_bInSequence)) {
                // The next page's page number, not a line.
                rec.m_bNumbered = 0;
                break;
            }
            if (!rec.m_bInSequence) {
                int answer = kTxAnswerIgnore;
                if (!Query(kTxQueryLineSequence, 0x01, rec.m_nLeading, prevNumber + 1, &answer)) return false;
            }
            ++kept;
            if (firstKept < 0) firstKept = i;
            lastKept = i;
            prevNumber = rec.m_nLeading;
            // The smallest blank between number and text becomes m_nPageGap; through m_nGap it
            // lets AppendLineText tell this gap from real indentation.
            for (int k = 0; k + 1 < rec.m_nTokens; ++k) {
                if (rec.m_Tokens[k].m_nKind == eTokWhitespace) continue;
                if (rec.m_Tokens[k + 1].m_nKind == eTokWhitespace)
                    gap = std::min(gap, static_cast<int>(rec.m_Tokens[k + 1].m_sText.size()));
                break;
            }
        }
        // Lines after the end of this page's numbering keep their marks for the next page.
        for (int i = 0; i <= end && i < n; ++i)
            if (i > lastKept && Line(i).m_bNumbered && i <= end) Line(i).m_bNumbered = 0;
    } else {
        for (int i = 0; i < n; ++i) Line(i).m_bNumbered = 0;
    }
    m_nPageGap = gap == 0x7FFF ? 0 : gap;
    // 4. A numbered page.
    if (kept > 0 && firstKept < 29) {
        m_bNumberedPageSeen = true;
        m_bFirstNumberedPage = !wasSeen;
        m_bPageNumbered = true;
        // m_bPageNumbered describes this page, m_bUnnumberedPage the run of pages. Up to 6 kept
        // numbers after an unnumbered page leave the latter set, and NextLine then still puts the
        // page out as unnumbered text.
        if (m_bUnnumberedPage && kept > 6) m_bUnnumberedPage = false;
        m_nNumberedLines = kept;
        *lastNumbered = lastKept;
        return true;
    }
    // 5. An unnumbered page: how long it is. A page that opens with "Page N" ends where the next
    // heading opens the next one.
    int len;
    const int limit = 2 * L + 20;
    int heading = -1;
    FindPageHeadings(&m_nHeadingLine, &heading);
    if (heading > 0) {
        len = heading;
        ++m_nHeadingBreaks;
    } else if (!formFeed && !m_bEndReached) {
        // The ring filled up without a page break. The page gets the usual length unless, within
        // the first 70 lines for L = 25, text is followed by 8 or more blank lines and then more
        // text; in that case it ends with the blanks.
        len = std::min(L, n);
        bool text = false;
        for (int i = 0; i < n && i < limit; ++i) {
            if (!IsBlank(i)) {
                text = true;
                continue;
            }
            if (!text) continue;
            int j = i;
            while (j < n && IsBlank(j)) ++j;
            if (j - i >= 8 && j < n) {
                len = j;
                break;
            }
            i = j - 1;
        }
    } else if ((!m_bUnnumberedPage || n <= limit) && (m_bNumberedPageSeen || !m_bEndReached ||
                                                      m_nFormFeeds + m_nHeadingBreaks >= m_nPagesRead - 2)) {
        // A form feed or the end of the input closed the page, so it takes the whole ring. At the
        // end of a text without numbered pages, the breaks must have kept up with the pages: after
        // 6 pages and no break, 0 is less than 4 and the page is cut at L lines.
        len = n;
    } else {
        len = std::min(L, n);
    }
    m_bBlankPage = true;
    for (int i = 0; i < n; ++i) {
        Line(i).m_bNumbered = 0;
        Line(i).m_bInSequence = 0;
        if (i < len && !IsBlank(i)) m_bBlankPage = false;
    }
    m_bPageNumbered = false;
    m_bUnnumberedPage = true;
    if (m_bAnalysisMode && !m_bNumberedPageSeen) ++m_nLeadingUnnumbered;
    m_nNumberedLines = len;
    *lastNumbered = len - 1;
    return true;
}

// Compares the page's line count with the expected one and may ask whether to drop the page. A
// count off by one raises a question and then becomes the expected count: with 25 expected, a page
// of 24 sets 24, so another 24 passes quietly and the next 25 is asked about.
bool CBaseTXPreParser::CheckLinesPerPage(bool* discard) {
    *discard = false;
    const int n = m_nNumberedLines;
    const int L = m_nLinesPerPage;
    int answer = kTxAnswerIgnore;
    if (m_bPageNumbered) {
        if (n == L) return true;
        if (m_bAnalysisMode) {
            m_nLinesPerPage = n;
            return true;
        }
        if (static_cast<long long>(n) < static_cast<long long>(L) - 1) {
            if (!Query(kTxQueryTooFewLines, 0x22, n, L, &answer)) return false;
            *discard = answer == kTxAnswerDiscard;
        } else if (static_cast<long long>(n) == static_cast<long long>(L) - 1) {
            if (!Query(kTxQueryOneLineShort, 0x21, n, L, &answer)) return false;
            m_nLinesPerPage = n;
        } else if (n == L + 1) {
            if (!Query(kTxQueryOneLineOver, 0x21, n, L, &answer)) return false;
            m_nLinesPerPage = n;
        } else {
            if (!Query(kTxQueryTooManyLines, 0x22, n, L, &answer)) return false;
            *discard = answer == kTxAnswerDiscard;
        }
        return true;
    }
    // After numbered pages, an unnumbered rest at the end of the input is dropped without a
    // question if it is blank or no longer than a page.
    if (m_bNumberedPageSeen && m_bEndReached && (n <= L || m_bBlankPage)) {
        *discard = true;
        return true;
    }
    if (!m_bNumberedPageSeen || m_bPastLastNumbered) return true;
    const bool shortPage = n < L;
    // This default holds when nobody answers: a page shorter than L is dropped, one of L lines or
    // more stays.
    answer = shortPage ? kTxAnswerDiscard : kTxAnswerIgnore;
    if (!Query(kTxQueryUnnumberedPage, shortPage ? 0x12 : 0x22, n, 0, &answer)) return false;
    *discard = answer == kTxAnswerDiscard;
    return true;
}

bool CBaseTXPreParser::IsPageNumberOnlyLine(int i) {
    // Blanks, and one number that may carry dashes ("12", "-12-").
    const STxLineRecord& rec = Line(i);
    int numbers = 0;
    for (int k = 0; k < rec.m_nTokens; ++k) {
        const STxToken& t = rec.m_Tokens[k];
        if (isLayout(t) || isDash(t)) continue;
        if (t.m_nKind != eTokInteger) return false;
        ++numbers;
    }
    return numbers == 1;
}

// Returns the number of a heading line, or -1. Blanks are kept when the text is put together, so
// the place reported in span refers to the line as printed; span is written on success alone.
int CBaseTXPreParser::PageHeadingNumber(int i, SPageHeadingSpan* span) {
    const STxLineRecord& rec = Line(i);
    int k = 0;
    while (k < rec.m_nTokens && rec.m_Tokens[k].m_nKind == eTokWhitespace) ++k;
    if (k >= rec.m_nTokens || strcasecmp(rec.m_Tokens[k].m_sText.c_str(), "page") != 0) return -1;
    std::string text;
    for (int j = 0; j < rec.m_nTokens; ++j) {
        const STxToken& t = rec.m_Tokens[j];
        if (t.m_nKind != eTokNewline && t.m_nKind != eTokFormFeed && t.m_nKind != eTokEnd) text += t.m_sText;
    }
    int number = 0;
    SPageHeadingSpan place;
    if (!ReadPageHeading(text, number, place)) return -1;
    if (span) *span = place;
    return number;
}

bool CBaseTXPreParser::IsPageHeading(int i) {
    SPageHeadingSpan span;
    if (PageHeadingNumber(i, &span) < 0) return false;
    // The heading's place and the blank line after it must agree with the first heading seen. The
    // last line in the ring counts as followed by a blank.
    return m_HeadingLook.Matches(span, i + 1 >= m_nRingLines || IsBlank(i + 1));
}

// A page is opened by a heading when its first line that is not blank is one. The first heading
// met fixes the look that later ones must match. The next heading counts after at least one other
// line of text, so two headings in a row do not make an empty page.
void CBaseTXPreParser::FindPageHeadings(int* headingLine, int* nextHeading) {
    *headingLine = *nextHeading = -1;
    const int n = m_nRingLines;
    int top = 0;
    while (top < n && IsBlank(top)) ++top;
    SPageHeadingSpan span;
    if (top >= n || PageHeadingNumber(top, &span) < 0) return;
    const bool nextBlank = top + 1 >= n || IsBlank(top + 1);
    if (!m_HeadingLook.Known())
        m_HeadingLook.Set(span, nextBlank);
    else if (!m_HeadingLook.Matches(span, nextBlank))
        return;
    *headingLine = top;
    bool text = false;
    for (int i = top + 1; i < n; ++i) {
        if (IsBlank(i)) continue;
        if (text && IsPageHeading(i)) {
            *nextHeading = i;
            return;
        }
        text = true;
    }
}

bool CBaseTXPreParser::IsAboveTheText(int i) {
    // The page number printed above the text ("12", "-12-", "Page 12") goes with the blanks
    // around it, as it is cut from a page of numbered lines.
    return IsBlank(i) || i == m_nHeadingLine || (i == m_nPageNumberLine && !TextSpan(i).word);
}

// With a page number on the first of 28 lines and two blanks below it, top reaches 3 and the
// result is 25. A page without a heading on which nothing else is found returns its whole count.
int CBaseTXPreParser::UnnumberedTextLines() {
    // Only a page number printed above the text takes its blanks with it: blank lines alone at
    // the top of a page count, as they always did.
    int top = 0;
    while (top < m_nNumberedLines && IsAboveTheText(top)) ++top;
    if (m_nHeadingLine >= 0) {
        // A page opened by its heading holds its lines of text as printed.
        int end = m_nNumberedLines;
        while (end > top && IsBlank(end - 1)) --end;
        return end - top;
    }
    const bool numberOnTop = m_nPageNumberLine >= 0 && m_nPageNumberLine < top;
    return numberOnTop && top < m_nNumberedLines ? m_nNumberedLines - top : m_nNumberedLines;
}

// Finds the part of a line that is text: first is the token after the leading blanks, cut the end
// behind which a page number lies, and word tells whether anything but layout is left.
// AppendLineText and IsAboveTheText both rely on it and so agree on what is cut.
CBaseTXPreParser::STextSpan CBaseTXPreParser::TextSpan(int index) {
    const STxLineRecord& rec = Line(index);
    const std::vector<STxToken>& tok = rec.m_Tokens;
    STextSpan span;
    // The heading that opens the page is no text, whatever number it shows.
    if (index == m_nHeadingLine) return span;
    span.cut = rec.m_nTokens;
    while (span.first < span.cut && tok[span.first].m_nKind == eTokWhitespace) ++span.first;
    const int first = span.first;
    if (index == m_nPageNumberLine) {
        int last = span.cut - 1;
        while (last >= 0 && isLayout(tok[last])) --last;
        int number = -1;
        if (last >= 0 && tok[last].m_nKind == eTokInteger)
            number = last;
        else if (last >= 1 && isDash(tok[last]) && tok[last - 1].m_nKind == eTokInteger)
            number = last - 1;  // "-12-"
        if (number >= 0 && number >= first) {
            // Works leftwards from the number: SMITH II Page 12 loses 12 and Page, then the volume
            // number II, then the blank before it, and SMITH remains. Each test looks at what
            // stands next to the cut, so their order matters.
            int c = number;
            const auto ws = [&](int k) { return k >= 0 && tok[k].m_nKind == eTokWhitespace; };
            if (c >= 1 && isDash(tok[c - 1]))
                c -= 1;
            else if (c >= 2 && ws(c - 1) && isDash(tok[c - 2]))
                c -= 2;
            if (c >= 2 && ws(c - 1) && strcasecmp(tok[c - 2].m_sText.c_str(), "page") == 0) c -= 2;
            if (c >= 2 && ws(c - 1) && isVolumeWord(tok[c - 2])) c -= 2;
            if (ws(c - 1)) c -= 1;
            span.cut = c;
        } else if (rec.m_bHasNumber && first < span.cut && tok[first].m_nKind == eTokInteger) {
            // The number opens the line, as in 12 SMITH. Cutting there would lose the text, so
            // AppendLineText leaves out just the number and the blank after it.
            span.skipLeadingNumber = true;
        }
    }
    for (int k = first; k < span.cut; ++k)
        if (!isLayout(tok[k]) && !(span.skipLeadingNumber && k == first)) span.word = true;
    return span;
}

// Collects numbers from the lines around the text, picks one as the page number and checks it
// against the last page's. Here a is the last line of the page's text. On the way it counts the
// header lines, may shorten the footer and notes a line that seems to hold the next page's number.
// When no number is accepted, the page gets the next one in sequence and pageNumberLine is -1.
bool CBaseTXPreParser::FindPageNumber(int a, int* pageNumber, int* pageNumberLine, int* nextPageLine,
                                      int* headerLines, int* footerLines) {
    const int n = m_nRingLines;
    *headerLines = 0;
    *nextPageLine = 0x7FFF;
    *footerLines = m_bPageNumbered ? n - 1 - a : 0;
    *pageNumberLine = -1;
    struct Candidate {
        int value, line;
        bool trailing;
    } cand[20];
    int found = 0;
    bool searched = m_bPageNumbered || !m_bNumberFromFirstNumbered;
    if (!m_bPageNumbered && m_nHeadingLine >= 0) {
        // The heading that opens the page prints its number.
        searched = true;
        cand[found++] = {PageHeadingNumber(m_nHeadingLine), m_nHeadingLine, false};
    } else if (searched) {
        const int limit = std::min(n - 1, a + std::min(*footerLines, 16));
        bool firstMet = false;
        for (int i = 0; i <= limit; ++i) {
            STxLineRecord& rec = Line(i);
            if (m_bPageNumbered && !firstMet) {
                if (!rec.m_bNumbered) {
                    ++*headerLines;
                } else {
                    firstMet = true;
                    if (!m_bUsePageNumbers) {
                        found = 0;
                        break;
                    }
                }
            }
            if (m_bPageNumbered && firstMet && i <= a) {
                rec.m_bHasNumber = 0;
                continue;
            }
            if (i > a && rec.m_bInSequence) {
                *footerLines = i - a - 1;
                break;
            }
            if (!rec.m_bHasNumber) continue;
            int v = rec.m_nTrailing ? rec.m_nTrailing : rec.m_nLeading;
            if (v == 0) continue;
            // A number between dashes can arrive as -12 followed by a dash. The closing dash turns
            // it into 12; without one it stays negative and is passed over below.
            if (v < 0) {
                for (int k = rec.m_nTokens - 1; k >= 0; --k) {
                    if (rec.m_Tokens[k].m_nKind == eTokNewline || rec.m_Tokens[k].m_nKind == eTokWhitespace)
                        continue;
                    if (isDash(rec.m_Tokens[k])) v = -v;
                    break;
                }
            }
            // A page number is never negative, and a number joined to the text around it (the
            // 1187 of "No. 24-CV-1187", the 24 of "1187/24") belongs to a reference.
            if (v < 0 || NumberJoinedToText(rec, rec.m_nTrailing != 0)) continue;
            // After page 7 this page should be 8, so a 9 is taken for the next page's number, and
            // FindPageEnd uses its line as a limit. The 64-bit sum cannot overflow.
            if (static_cast<long long>(v) == static_cast<long long>(m_nLastPageNumber) + 2 &&
                *nextPageLine == 0x7FFF)
                *nextPageLine = i;
            if (found < 20) cand[found++] = {v, i, rec.m_nTrailing != 0};
        }
    }
    int chosen = -1;  // index into cand
    if (searched && found > 0 && m_bUsePageNumbers) {
        if (found == 1) {
            chosen = 0;
        } else {
            const int afterLeading = std::max(0, m_nLeadingUnnumbered);
            // Where the numbering starts, the last page number is set one below the starting page,
            // so that the search for the expected value looks for the starting page itself.
            if ((m_nStartingPage > 0 && m_nPagesRead == 0) ||
                (m_bNumberFromFirstNumbered && m_bPageNumbered && m_nPagesRead == afterLeading))
                m_nLastPageNumber = m_nStartingPage - 1;
            if (m_nPagesRead > 0 || m_nStartingPage > 0)
                for (int j = 0; j < found && chosen < 0; ++j)
                    if (cand[j].value == NextNumber(m_nLastPageNumber)) chosen = j;
            for (int v = 0; v < found && chosen < 0; ++v) {
                // First, last, then second, third and so on.
                const int j = v == 0 ? 0 : v == 1 ? found - 1 : v - 1;
                const STxLineRecord& rec = Line(cand[j].line);
                if (IsPageNumberOnlyLine(cand[j].line)) {
                    chosen = j;
                    break;
                }
                // In a longer line that ends with PAGE, a blank, 12 and a newline, the fourth
                // token from the end is PAGE. A line of fewer than 5 tokens is judged by its
                // first.
                const STxToken& t = rec.m_nTokens < 5 ? rec.m_Tokens[0] : rec.m_Tokens[rec.m_nTokens - 4];
                if (strcasecmp(t.m_sText.c_str(), "PAGE") == 0 || t.m_sText == "-") chosen = j;
            }
            if (chosen < 0 && m_bPageNumbered) {
                // Last resort on a numbered page: the lowest candidate that ends its line, else
                // the topmost one. An unnumbered page falls back to the sequence.
                for (int j = found - 1; j >= 0 && chosen < 0; --j)
                    if (cand[j].trailing) chosen = j;
                if (chosen < 0) chosen = 0;
            }
        }
    }
    bool accepted = false;
    if (chosen >= 0) {
        const int v = cand[chosen].value;
        if (m_nPagesRead == 0 && m_nStartingPage > 0 && !m_bAnalysisMode && v != m_nStartingPage) {
            accepted = false;
        } else if (static_cast<long long>(v) - m_nLastPageNumber < 26 || m_nPagesRead == 0 ||
                   (m_bFirstNumberedPage && m_bPageNumbered && v == m_nStartingPage &&
                    m_bNumberFromFirstNumbered) ||
                   (m_bAnalysisMode && m_nPagesRead < 2)) {
            // A step of up to 25 forward passes here, and so does a step back; ReadPage asks about
            // both when the number is not the next one.
            accepted = true;
        } else {
            // Within the first pages, while the last number equals the count of pages read, a
            // number below 10000 and outside 1995 to 2001 is accepted by default. Otherwise the
            // default rejects the jump.
            const bool plain = m_nPagesRead < 5 && m_nLastPageNumber == m_nPagesRead && v < 10000 &&
                               !(v >= 1995 && v <= 2001);
            int answer = plain ? kTxAnswerIgnore : kTxAnswerOverride;
            if (!Query(kTxQueryPageNumberJump, plain ? 0x24 : 0x44, v, NextNumber(m_nLastPageNumber),
                       &answer))
                return false;
            accepted = answer != kTxAnswerOverride;
        }
        if (accepted) {
            // The flag switches line numbers off from the next page on, as FindLineNumbers has
            // already dealt with this one.
            if (v >= m_nLastNumberedPage) m_bPastLastNumbered = true;
            if (!m_bPageNumbered && m_bAnalysisMode) m_bNumberFromFirstNumbered = false;
            *pageNumber = v;
            *pageNumberLine = cand[chosen].line;
            return true;
        }
    }
    if (!m_bPageNumbered && m_bAnalysisMode && m_nLeadingUnnumbered != -1) m_bNumberFromFirstNumbered = true;
    if (!(m_bNumberFromFirstNumbered && !m_bPageNumbered) && m_nLeadingUnnumbered == -1) {
        int answer = kTxAnswerIgnore;
        if (!Query(kTxQueryNoPageNumber, 0x21, 0, 0, &answer)) return false;
    }
    *pageNumber = m_nPagesRead == 0 ? std::max(1, m_nStartingPage) : NextNumber(m_nLastPageNumber);
    *pageNumberLine = -1;
    return true;
}

// Returns the index of the page's last line. The arguments are the last line of text, the line of
// the page number or -1, the line with the next page's number or 0x7FFF, and the count of header
// lines. Lines after a that are still marked as numbered belong to the next page, which is why
// FindLineNumbers leaves those marks in place.
int CBaseTXPreParser::FindPageEnd(int a, int b, int c, int h) {
    const int n = m_nRingLines;
    if (!m_bPageNumbered && !m_bNumberedPageSeen) return a >= 0 ? a : std::min(n - 1, m_nLinesPerPage - 1);
    int next = -1, lastText = -1;
    for (int i = a + 1; i < n; ++i)
        if (Line(i).m_bNumbered) {
            next = i;
            break;
        }
    for (int i = n - 1; i >= 0; --i)
        if (!IsBlank(i)) {
            lastText = i;
            break;
        }
    const int rest = n - 1 - a;
    int f;
    if (b < 0) {
        // No page number tells footer from header, so the lines between are halved: with the last
        // line at 24 and the next number at 31, 6 lines lie between and 3 go to this page.
        if (next >= 0)
            f = (next - a - 1) / 2;
        else
            f = lastText - a < 16 ? rest : 0;
    } else if (next >= 0) {
        // The next page is taken to have as many header lines as this one: of 6 lines between, 4
        // stay here when h is 2. The tests below then move the end down to the page number's line
        // or up to just before the next page's number.
        f = std::max(0, next - a - 1 - h);
        if (b > a + f) f = b - a;
        if (c != 0x7FFF && c > a && a + f >= c) f = c - a - 1;
    } else {
        // No numbered line follows. If the text ends within 15 lines after a, the rest of the ring
        // belongs to this page; otherwise the page ends at its number, or at a when the number
        // stands above.
        f = lastText - a < 16 ? rest : std::max(0, b - a);
    }
    return a + f;
}

// Reads until a page is kept or the input runs out; success with an empty ring means the end. Each
// check uses what the ones before it left in the records and members, and the first that fails
// ends the call. The count of pages read goes up for kept pages alone.
bool CBaseTXPreParser::ReadPage() {
    for (;;) {
        int ff = 0;
        // These lines were left over from a block that a form feed closed. They are judged as a
        // page without reading on, as if the form feed had just been met.
        if (m_bCarriedPending) {
            ff = 1;
            m_bCarriedPending = false;
        } else if (!ReadLines(&ff)) {
            return false;
        }
        if (m_nRingLines == 0) return true;
        int margin = 0, last = -1, pageNumber = 0, pageNumberLine = -1, nextPageLine = 0x7FFF, header = 0,
            footer = 0;
        bool discard = false;
        if (!ClassifyLines() || !FindMargin(&margin, &last) || !FindLineNumbers(margin, &last, ff != 0) ||
            !CheckLinesPerPage(&discard) ||
            !FindPageNumber(last, &pageNumber, &pageNumberLine, &nextPageLine, &header, &footer))
            return false;
        if ((pageNumberLine >= 0 || m_bPageNumbersGiven) && !discard && m_nPagesRead > 0 &&
            !(m_bFirstNumberedPage && m_nStartingPage > 0 && m_bNumberFromFirstNumbered)) {
            // After page 7, a second 7 gives 0 and a 9 gives 2, and both raise the question.
            const long long d = static_cast<long long>(pageNumber) - m_nLastPageNumber;
            if (d != 1 && d < 26) {
                int answer = kTxAnswerIgnore;
                if (!Query(kTxQueryPageNumberOff, 0x22, pageNumber, NextNumber(m_nLastPageNumber), &answer))
                    return false;
                discard = answer == kTxAnswerDiscard;
            }
        }
        int carried = 0;
        // When a form feed closed the page and the footer reaches the ring's end with at most 16
        // lines, the whole ring is the page. Otherwise FindPageEnd decides, and the lines after
        // its result are carried over.
        if (!ff || footer > 16 || footer < m_nRingLines - 1 - last) {
            const int end = FindPageEnd(last, pageNumberLine, nextPageLine, header);
            carried = m_nRingLines - 1 - end;
            if (carried < 0) {
                XErrSetError("TXPRE_ERRUNKNOWN", kImportStr3312);
                return false;
            }
            footer = end - last;
            if (ff && carried > 0) m_bCarriedPending = true;
        }
        // Must be set before DropPage, which keeps this many lines for the next turn of the loop.
        m_nCarried = carried;
        if (discard) {
            DropPage();
            continue;
        }
        if (m_pStructure && m_nPagesRead > 0) m_pStructure->EndPage(m_nPagesRead - 1);
        if (m_bUnnumberedPage) {
            // Over a run of unnumbered pages the margin can only shrink, so a page with all its
            // lines indented keeps the left edge of the others. A blank page does not change the
            // stored minimum; a numbered page resets it.
            const int m = std::min(margin, m_nMarginMin);
            if (!m_bAllBlank) m_nMarginMin = m;
            m_nMargin = m;
        } else {
            m_nMargin = margin;
            m_nMarginMin = 0x7FFF;
        }
        // A page that shows no gap works with 0 and leaves the stored minimum alone.
        const int g = std::min(m_nPageGap, m_nGapMin);
        if (m_bPageNumbered && m_nPageGap != 0) m_nGapMin = g;
        m_nGap = g;
        ++m_nPagesRead;
        m_nHeaderLines = header;
        m_nFooterLines = footer;
        m_nLastNumbered = last;
        m_nPageNumber = pageNumber;
        m_nLastPageNumber = pageNumber;
        m_nPageNumberLine = pageNumberLine;
        return true;
    }
}

// Moves the ring start past the page's lines, so that the carried ones become the first lines of
// the next page; the modulus keeps the start inside the ring.
void CBaseTXPreParser::DropPage() {
    const int lines = PageLines();
    m_nRingStart = (m_nRingStart + lines) % kRingSize;
    m_nRingLines = m_nCarried;
    m_nCarried = 0;
    m_nOutputPos = 0;
    m_nLineNumber = 0;
}

// Hands out one line per call and reads the next page when this one is used up. False means a
// failure or a refused question. The end of the input is a success with empty text and
// kTxLineEndOfInput set, and later calls give the same again.
bool CBaseTXPreParser::GetLine(std::string* text, std::string* timeStamp, int* pageNumber, int* lineNumber,
                               int* flags) {
    const auto endOfInput = [&] {
        text->clear();
        timeStamp->clear();
        *pageNumber = 0;
        *lineNumber = 0;
        *flags = kTxLineEndOfInput | kTxLinePageEnd | kTxLineLastPage;
        return true;
    };
    if (m_nRingLines == 0 && !m_bStarted) {
        m_bStarted = true;
        int answer = kTxAnswerIgnore;
        if (!Query(kTxQueryStart, 0x21, 0, 0, &answer)) return false;
        if (!ReadPage()) return false;
        m_nOutputPos = 0;
        m_nLineNumber = 0;
    }
    if (m_nRingLines == 0) return endOfInput();
    if (m_nOutputPos >= PageLines()) {
        DropPage();
        if (m_nRingLines > 0 || !m_bEndReached) {
            if (!ReadPage()) return false;
        }
        if (m_nRingLines == 0) return endOfInput();
    }
    const bool join = m_bFirstFooterAsText && m_nOutputPos == m_nLastNumbered;
    m_nOutputStart = m_nOutputPos;
    *text = NextLine(join);
    *timeStamp = m_sOutTime;
    *pageNumber = m_nPageNumber;
    *lineNumber = m_nLineNumber;
    *flags = m_nOutFlags;
    // The last page has no successor whose ReadPage could close it for the structure parser, so it
    // is closed here.
    if ((m_nOutFlags & (kTxLinePageEnd | kTxLineLastPage)) == (kTxLinePageEnd | kTxLineLastPage) &&
        m_pStructure)
        m_pStructure->EndPage(m_nPagesRead - 1);
    return true;
}

// Builds one line of output from one or more ring lines, starting at m_nOutputPos, and leaves its
// flags, time and number in members for GetLine. A numbered line takes the unnumbered lines below
// it as its continuation, header and footer lines are gathered into blocks, and an unnumbered page
// is counted from 1.
std::string CBaseTXPreParser::NextLine(bool joinFooter) {
    const int pageLines = PageLines();
    const bool unnumbered = m_bUnnumberedPage;
    const bool headingPage = unnumbered && m_nHeadingLine >= 0;
    int cur = m_nOutputPos;
    std::string text;
    const bool isText = Line(cur).m_bNumbered || unnumbered;
    m_sOutTime.clear();
    int flags = 0;
    if (m_nCarried == 0 && m_bEndReached) flags |= kTxLineLastPage;
    if (m_nPageNumberLine < 0 && m_bUsePageNumbers &&
        (m_nLeadingUnnumbered != -1 || !m_bNumberFromFirstNumbered))
        flags |= kTxLineSequencePage;
    if (unnumbered && !m_bApplyLineNumbers) flags |= kTxLineNoLineNumbers;
    if (isText) {
        if (!unnumbered) {
            m_nLineNumber = Line(cur).m_nLeading;
        } else {
            ++m_nLineNumber;
            if (m_nLineNumber == 1) {
                // The page number above the text and its blanks: on a page opened by its heading
                // always (one line kept when there is nothing else), on another page when it is
                // longer than a page.
                while (headingPage ? cur + 1 < pageLines
                                   : cur < pageLines && pageLines - cur > m_nLinesPerPage) {
                    if (!IsAboveTheText(cur)) break;
                    ++cur;
                    ++m_nOutputStart;
                }
            }
        }
        flags |= kTxLineText;
    } else {
        m_nLineNumber = 0;
        flags |= cur < m_nHeaderLines ? kTxLineHeader : kTxLineFooter;
    }
    AppendLineText(cur, text, true, false);
    ++cur;
    if (cur < pageLines) {
        if (!isText) {
            const int stop = (flags & kTxLineHeader) ? std::min(m_nHeaderLines, pageLines) : pageLines;
            for (; cur < stop; ++cur) AppendLineText(cur, text, text.empty(), false);
        } else if (!unnumbered) {
            const int footerStart = m_nLastNumbered + 1;
            bool joined = false;
            // Stops at the next numbered line and at the page number's line, which must not run
            // into the text.
            while (cur < pageLines && !Line(cur).m_bNumbered && cur != m_nPageNumberLine) {
                if (cur < footerStart) {
                    AppendLineText(cur++, text, false, true);
                } else if (joinFooter && !joined && cur == footerStart) {
                    // Only the first footer line continues the last numbered line.
                    AppendLineText(cur++, text, false, true);
                    joined = true;
                } else {
                    break;
                }
            }
        } else if (headingPage) {
            // As printed: each line a line of its own; the blanks after the last line of text
            // are no lines.
            int k = cur;
            while (k < pageLines && IsBlank(k)) ++k;
            if (k == pageLines) cur = pageLines;
        } else {
            const int L = m_nLinesPerPage;
            // Surplus lines are joined early: 27 lines with L = 25 put two ring lines into each of
            // the first two output lines, and the other 23 stay single.
            if ((pageLines - cur) + m_nLineNumber > L) AppendLineText(cur++, text, false, true);
            if (cur < pageLines && m_nLineNumber > L / 2) {
                int k = 0;
                while (cur + k < pageLines && IsBlank(cur + k)) ++k;
                // In the lower half blank lines may be given up. At line L a rest of blanks is
                // skipped; one line before, the whole run goes if text follows, which then becomes
                // line L; elsewhere a run of more than 6 loses at most half.
                if (k >= 1) {
                    if (m_nLineNumber == L) {
                        if (cur + k == pageLines) cur += k;
                    } else if (m_nLineNumber == L - 1) {
                        if (cur + k < pageLines && cur != pageLines - 1) cur += k;
                    } else if (k > 6) {
                        const int excess = (pageLines - cur) - (L - m_nLineNumber);
                        cur += std::max(0, std::min(k / 2, excess));
                    }
                }
            }
        }
    }
    m_nOutputPos = cur;
    // A header or footer block without text is skipped by building the next line at once. At the
    // end of the page the empty line is returned, because it carries the page-end flag.
    if (!isText && text.empty() && cur < pageLines) return NextLine(joinFooter);
    if (cur >= pageLines) flags |= kTxLinePageEnd;
    m_nOutFlags = flags;
    return text;
}

// Adds one ring line without its line number and page number, with the indentation rebuilt
// relative to the margin. A line with no text left adds nothing, not even the newline.
void CBaseTXPreParser::AppendLineText(int index, std::string& out, bool noNewline, bool keepIndent) {
    const STxLineRecord& rec = Line(index);
    const bool unnumberedPage = m_bUnnumberedPage;
    const bool preserve = rec.m_bNumbered || keepIndent || unnumberedPage;
    // Done before the early return, so the time of a line without text is kept; among joined lines
    // the last time wins.
    if (!rec.m_sTime.empty()) m_sOutTime = rec.m_sTime;
    const std::vector<STxToken>& tok = rec.m_Tokens;
    const STextSpan span = TextSpan(index);
    const int first = span.first;
    const int cut = span.cut;
    const bool skipLeadingNumber = span.skipLeadingNumber;
    if (cut <= 0 || rec.m_nWords == 0 || !span.word) return;
    if (!noNewline) out += '\n';
    int start = first;
    int indent = 0;
    if (!rec.m_bNumbered) {
        if (preserve) {
            int w = rec.m_nIndent == 0x7FFF ? 0 : rec.m_nIndent;
            // On a numbered page the indent includes two digits and the gap. With gap 5, margin 4
            // and indent 20, 20 - 7 - 4 leaves 9 columns, as the text starts at column 11.
            if (!unnumberedPage) w = std::max(0, w - (m_nGap + 2));
            if (w >= m_nMargin) {
                indent = w - m_nMargin;
                out.append(indent, ' ');
            }
        }
    } else {
        start = first + 1;
        if (start < cut && tok[start].m_nKind == eTokWhitespace) {
            const int w = static_cast<int>(tok[start].m_sText.size());
            // With a gap of 5, a blank of 9 columns after the number gives 4 columns of
            // indentation; a blank narrower than the gap gives none.
            if (w >= m_nGap) {
                indent = w - m_nGap;
                out.append(indent, ' ');
            }
            ++start;
        }
    }
    if (m_pStructure && preserve)
        m_pStructure->FeedLine(m_nLineNumber, tok.data(), rec.m_nTokens, start, indent);
    for (int k = start; k < cut; ++k) {
        const STxToken& t = tok[k];
        if (t.m_nKind == eTokNewline || t.m_nKind == eTokFormFeed || t.m_nKind == eTokEnd) continue;
        if (skipLeadingNumber && (k == first || (k == first + 1 && t.m_nKind == eTokWhitespace))) continue;
        out += t.m_sText;
    }
}

// Reads up to 8 pages and derives the conversion settings from them. The input read is used up,
// and members such as m_nPagesRead and m_nLinesPerPage keep what the pages left in them;
// m_bAnalysisMode is put back on both ways out.
bool CBaseTXPreParser::Analyse(int* firstPage, int* secondPage, int* linesPerPage, int* leadingUnnumbered,
                               int* numberFromFirstNumbered, int* pageNumbersPresent) {
    const bool wasAnalysing = m_bAnalysisMode;
    m_bAnalysisMode = true;
    *firstPage = std::max(1, m_nStartingPage);
    *secondPage = 0;
    *linesPerPage = m_nLinesPerPage;
    *leadingUnnumbered = 0;
    *numberFromFirstNumbered = 0;
    *pageNumbersPresent = 0;
    int numbered = 0, firstNumberedIndex = -1;
    bool firstFromUnnumbered = false, lastHadNumberLine = false;
    int lastNumberedCount = m_nLinesPerPage;
    // Pages opened by "Page N" headings: the longest page's lines, the last heading's number.
    int headingLines = 0, lastHeading = 0;
    m_sLayoutDoubt.clear();
    for (int k = 0; k < 8; ++k) {
        if (!ReadPage()) {
            XErrShowError();
            m_bAnalysisMode = wasAnalysing;
            return false;
        }
        if (m_nRingLines == 0) break;
        const bool numberLine = m_nPageNumberLine >= 0;
        lastHadNumberLine = numberLine;
        lastNumberedCount = m_bPageNumbered ? m_nNumberedLines : UnnumberedTextLines();
        // A heading prints its page's number, whatever it is (a year or not).
        const bool fromHeading = numberLine && m_nPageNumberLine == m_nHeadingLine;
        if (!m_bPageNumbered && m_nHeadingLine >= 0) {
            headingLines = std::max(headingLines, lastNumberedCount);
            const int printed = PageHeadingNumber(m_nHeadingLine);
            if (lastHeading > 0 && printed != NextNumber(lastHeading) && m_sLayoutDoubt.empty())
                m_sLayoutDoubt = PageHeadingsOutOfSequence(printed, lastHeading);
            lastHeading = printed;
        }
        if (numbered >= 2 && numberLine) break;
        if (m_bPageNumbered) {
            ++numbered;
            if (numbered == 1) {
                *firstPage = m_nPageNumber;
                *linesPerPage = m_nNumberedLines;
                firstNumberedIndex = k;
            } else if (numbered == 2) {
                *secondPage = m_nPageNumber;
                if (m_nNumberedLines != *linesPerPage) *linesPerPage = m_nNumberedLines;
                // A first page without a printed number may have been counted as 1. If the second
                // then shows 48, the first is set to 47.
                if (*firstPage == 1 && *secondPage > 2) *firstPage = *secondPage - 1;
                if (*firstPage == *secondPage && *firstPage > 9999) {
                    *firstPage = 1;
                    *secondPage = 2;
                }
                if (numberLine) break;
            }
        } else if (numberLine && numbered < 2 && !firstFromUnnumbered &&
                   (fromHeading || m_nPageNumber < 1995 || (m_nPageNumber > 2001 && m_nPageNumber < 19999))) {
            *firstPage = m_nPageNumber - k;
            // The printed number was counted back to the first page: 5 on the third page, where k
            // is 2, gives 3. The flag keeps later pages from changing it this way.
            firstFromUnnumbered = true;
        }
        if (m_nCarried == 0 && m_bEndReached) break;
        DropPage();
    }
    *numberFromFirstNumbered = m_bNumberFromFirstNumbered;
    *leadingUnnumbered = m_nLeadingUnnumbered;
    if (numbered > 0) {
        // If the numbered pages begin at index 2 with number 10, the first page is 8: the
        // unnumbered pages ahead are counted in, and numbering no longer starts at the first
        // numbered page.
        if (*firstPage > firstNumberedIndex && firstNumberedIndex > 0) {
            *firstPage -= firstNumberedIndex;
            if (*secondPage) *secondPage -= firstNumberedIndex;
            *numberFromFirstNumbered = 0;
        }
        *pageNumbersPresent = lastHadNumberLine;
    } else {
        *leadingUnnumbered = -1;
        *secondPage = *firstPage + 1;
        *linesPerPage = headingLines > 0 ? headingLines : lastNumberedCount;
        *pageNumbersPresent = !*numberFromFirstNumbered;
    }
    m_bAnalysisMode = wasAnalysing;
    return true;
}
