/*
 * Converts a text file of `key=value` lines, grouped by `begin=Name` and `end=Name`, into a paged
 * transcript file and side data. Convert opens both files and runs ReadTopLevel, which gives each
 * section to its own reader; a reader consumes lines up to an `end=` line and returns that line's
 * keyword, so the caller can tell a wrong or missing end. Metadata goes to m_pPtfData and
 * m_pAuxData, while ParseText builds lines and pages for m_Writer. The input only moves forward
 * and is shared by the readers. Page and line names, first page and page length must be read
 * before the Text section, which uses them as they stand.
 */
#include "importlib/readers/ptf/PtfToScxConverter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "bundle/model/OleDateTime.h"
#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "importlib/readers/PageLimit.h"
#include "importlib/api/PtfData.h"
#include "importlib/readers/ImportReaderUi.h"
#include "importlib/readers/TxStructureParser.h"
#include "importlib/readers/TxTokenizer.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TranscriptPage.h"

namespace {

// The position of a word is its PtfActionType value: the constructor casts the index to the enum.
// A new keyword has to go into the same place in both.
constexpr const char* kKeywords[] = {"begin",
                                     "end",
                                     "Head",
                                     "type",
                                     "version",
                                     "CaseInfo",
                                     "path",
                                     "name",
                                     "TranscriptInfo",
                                     "datetime",
                                     "comments",
                                     "firstpage",
                                     "pagelen",
                                     "ActiveIssues",
                                     "DeletedIssues",
                                     "Annotations",
                                     "quick",
                                     "anno",
                                     "pos",
                                     "issues",
                                     "note",
                                     "Text",
                                     "fmt",
                                     "pb",
                                     "attach",
                                     "video",
                                     "pagenames",
                                     "linenames",
                                     "linetimestamps",
                                     "IssueNumbering",
                                     "IssueColor",
                                     "DocLevelIssues",
                                     "DocLevelNotes",
                                     "Designations",
                                     "designation",
                                     "DesignationTypes",
                                     "designationtype",
                                     "designationtypename",
                                     "designationvideo",
                                     "designationvideopos",
                                     "XML",
                                     "keyfacts",
                                     "keyfact",
                                     "title",
                                     "id"};
// Catches a difference in number only; two words swapped here would still compile and be read as
// each other.
static_assert(sizeof kKeywords / sizeof kKeywords[0] == ePtfNone);

// Applies to titles longer than 255 characters: one of 255 stays whole, one of 256 is cut to 254.
constexpr std::size_t kTitleCut = 254;
// Applies to notes longer than 4000 characters, in the same way: 4000 stay whole, 4001 become
// 3999.
constexpr std::size_t kNoteCut = 3999;
constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\"?>";
// Character positions of annotations are held below this, so that the shifts continuation
// lines add to them stay within 32 bits.
constexpr std::int32_t kMaxCharPosition = 1 << 30;

// A decimal number as the C library's atoi reads it (leading blanks, a sign, digits; 0 when
// there are none), held within 32 bits.
std::int32_t ToInt(const char* text, const char** end = nullptr) {
    errno = 0;
    char* stop = nullptr;
    // A number too large even for 64 bits comes back as the nearest limit, and the clamp below
    // brings it into 32 bits: `5000000000` gives 2147483647.
    long long value = std::strtoll(text, &stop, 10);
    // Points at the start of the text when no number was found, which is how callers end their
    // loops.
    if (end) *end = stop;
    if (stop == text) return 0;
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

std::int32_t ToInt(const std::string& text) {
    return ToInt(text.c_str());
}

// Up to `count` blank-separated decimal numbers from the start of the text; the count read.
int ReadNumbers(const std::string& text, std::int32_t* out, int count) {
    // Stops at the first thing that is not a number: `12 34 x` gives two, `12,34` gives one. Slots
    // beyond the count read keep what the caller put there, so callers fill in their defaults
    // first.
    const char* p = text.c_str();
    int read = 0;
    while (read < count) {
        const char* end = nullptr;
        const std::int32_t value = ToInt(p, &end);
        if (end == p) break;
        out[read++] = value;
        p = end;
    }
    return read;
}

// Removes one LF at most. The CR of a CR LF pair is already gone, since LineSource drops it.
void DropLineEnd(std::string& text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
}

void DropLineEnds(std::string& text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
}

// Six blank-separated numbers: year, month, day, hour, minute, second.
bool ReadDateTime(const std::string& text, std::int32_t (&fields)[6]) {
    // A date without its time is false, though the fields read so far have been overwritten; use
    // the fields only on true.
    return ReadNumbers(text, fields, 6) == 6;
}

}  // namespace

// The input read line by line in binary; a CR just before a LF is dropped, as a text-mode read
// would, so CR LF and LF files read alike.
class CPtfToScxConverter::LineSource {
public:
    bool Open(const std::string& path) { return m_file.Open(path.c_str(), XFILE_SHARE_DENYWRITE); }
    long Length() { return m_file.GetLength(); }
    // The bytes consumed so far.
    std::uint32_t Position() const { return m_consumed; }
    void Close() { m_file.Close(); }

    // One line with its LF, at most kLineLimit characters; false at the end of the file.
    bool Read(std::string& line) {
        line.clear();
        // A line longer than the limit comes back in pieces without an LF; the next call continues
        // where this one stopped, and ReadLine splits that piece like a line of its own.
        while (line.size() < static_cast<std::size_t>(kLineLimit)) {
            if (m_next == m_filled && !Fill()) break;
            const char c = m_buffer[m_next++];
            // Counts bytes taken from the file, dropped CRs included, so that the position can be
            // set against the file length.
            ++m_consumed;
            line += c;
            if (c == '\n') {
                // `abc`, CR, LF has size 5; the character at index 3 is the CR and goes. A CR
                // anywhere else stays.
                if (line.size() >= 2 && line[line.size() - 2] == '\r') line.erase(line.size() - 2, 1);
                break;
            }
        }
        // A blank line still holds its LF, so an empty result means the end of the file. A last
        // line without an LF is returned like the others.
        return !line.empty();
    }

private:
    bool Fill() {
        const int got = m_file.Read(m_buffer, sizeof m_buffer);
        m_next = 0;
        // A failed read counts as the end of the file.
        m_filled = got > 0 ? got : 0;
        return m_filled > 0;
    }

    XFile m_file;
    char m_buffer[65536];
    int m_next = 0;
    int m_filled = 0;
    std::uint32_t m_consumed = 0;
};

// Any of the three pointers may be null: the results meant for it are then dropped, and without a
// recogniser pages are written with no structure search.
CPtfToScxConverter::CPtfToScxConverter(CTXAuxData* aux, CPtfData* data, CTxStructureParser* recogniser)
    : m_pAuxData(aux), m_pPtfData(data), m_pRecogniser(recogniser) {
    for (int i = 0; i < ePtfNone; ++i) m_Keywords.emplace(kKeywords[i], static_cast<PtfActionType>(i));
    // Emptied once per converter; Convert does not reset it.
    if (m_pPtfData) m_pPtfData->Reset();
}

// Convert closes the log and the input itself on its normal way out; this covers a converter
// destroyed in the middle of one.
CPtfToScxConverter::~CPtfToScxConverter() {
    if (m_bLogOpen) m_LogFile.Close();
    if (m_pInput) m_pInput->Close();
}

// Only stores the choice. The log is opened in CreateOutput, so this has to be called before
// Convert.
void CPtfToScxConverter::SetLogFile(bool keep, const std::string& path) {
    m_bKeepLog = keep;
    m_sLogPath = path;
}

void CPtfToScxConverter::SetProgressOwner(IImportReaderUi* owner, unsigned char flag) {
    m_pOwner = owner;
    m_nOwnerFlag = flag;
}

// ePtfNone stands for any text that is not a keyword. Lines whose key is a number, as in the issue
// maps, get it too, so it does not mean an error by itself.
PtfActionType CPtfToScxConverter::Keyword(const std::string& text) const {
    const auto found = m_Keywords.find(text);
    return found == m_Keywords.end() ? ePtfNone : found->second;
}

// Splits at the first `=`, so `a=b=c` has the key `a` and the value `b=c`. The untouched line
// stays in `raw` for ReadXml.
bool CPtfToScxConverter::ReadLine(Line& line) {
    // Cleared before reading, so that after a false return no keyword of the previous line
    // remains.
    line.action = ePtfNone;
    line.key.clear();
    line.value.clear();
    if (!m_pInput || !m_pInput->Read(line.raw)) return false;
    const std::size_t equals = line.raw.find('=');
    if (equals == std::string::npos) {
        // The LF stays in the key here, so a bare `end` followed by a line end is not taken for
        // the keyword.
        line.key = line.raw;
    } else {
        line.key.assign(line.raw, 0, equals);
        line.value.assign(line.raw, equals + 1, std::string::npos);
    }
    line.action = Keyword(line.key);
    // Values under keywords are single items and lose their LF. Under other keys, and under the
    // three text keywords, the LF is part of the text: ReadSectionText turns it into CR LF and
    // CompleteLine counts on it as the last character.
    if (line.action != ePtfNone && line.action != ePtfComments && line.action != ePtfNote &&
        line.action != ePtfText)
        DropLineEnd(line.value);
    return true;
}

// Empty entries between commas are kept, because an entry's position is the page or line it
// belongs to: `1,,3` gives three entries. An empty text gives none.
std::vector<std::string> CPtfToScxConverter::SplitList(const std::string& text) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (std::size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
        entries.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    // A comma at the very end adds no empty entry, so `1,2,` gives two.
    if (start < text.size()) entries.push_back(text.substr(start));
    return entries;
}

// Takes the index of the text line counted over the whole Text section. A name of 0 marks a
// continuation of the line before, and -1 tells ParseText to use the number in the line's own key.
int CPtfToScxConverter::GetLineName(int index) const {
    const int count = static_cast<int>(m_LineNames.size());
    if (index >= 0 && index < count) return ToInt(m_LineNames[static_cast<std::size_t>(index)]);
    // The first line past the end of the list counts as a continuation; those after it get -1.
    if (index == count && count > 0) return 0;
    VXLogPPDebug("Unable to read line name from ptf");
    return -1;
}

std::string CPtfToScxConverter::GetLineTimestamp(int index) const {
    if (index < 0 || index >= static_cast<int>(m_LineTimestamps.size())) return std::string();
    return m_LineTimestamps[static_cast<std::size_t>(index)];
}

// An entry that is missing, empty or does not start with a positive number falls back on the
// running number: `12a` gives 12, `A-3` gives the default.
int CPtfToScxConverter::GetPageName(int index, int defaultNumber) const {
    if (index < 0 || index >= static_cast<int>(m_PageNames.size())) return defaultNumber;
    const std::string& name = m_PageNames[static_cast<std::size_t>(index)];
    if (name.empty()) return defaultNumber;
    const int number = ToInt(name);
    return number > 0 ? number : defaultNumber;
}

// ------------------------------------------------------------------ sections

void CPtfToScxConverter::SkipSection(const std::string& name) {
    // Compares the name as text, since unknown names share one keyword value. Sections of other
    // names inside are skipped along with it. At the end of the file it just returns, and the
    // caller's next ReadLine fails.
    Line line;
    while (ReadLine(line))
        if (line.action == ePtfEnd && line.value == name) return;
}

// Joins the values of the lines up to the next `end=` line and returns that line's keyword; the
// caller compares it with the section it opened.
PtfActionType CPtfToScxConverter::ReadSectionText(std::string& text) {
    text.clear();
    Line line;
    while (ReadLine(line)) {
        if (line.action == ePtfBegin) {
            // Only unknown sections are skipped. A `begin=` with a known name falls through, and
            // its value joins the text.
            if (Keyword(line.value) == ePtfNone) {
                SkipSection(line.value);
                continue;
            }
        } else if (line.action == ePtfEnd) {
            return Keyword(line.value);
        }
        std::string piece = line.value;
        // Only values that kept their LF get a line break; a value under a keyword joins the next
        // one directly.
        if (!piece.empty() && piece.back() == '\n') {
            piece.pop_back();
            piece += "\r\n";
        }
        text += piece;
    }
    return ePtfNone;
}

PtfActionType CPtfToScxConverter::ReadHead() {
    Line line;
    while (ReadLine(line)) {
        switch (line.action) {
            case ePtfType:
                // Any other file type ends the conversion, because ReadTopLevel takes ePtfNone as
                // a failed section.
                if (line.value != "ptf") return ePtfNone;
                break;
            case ePtfVersion: {
                const char* end = nullptr;
                m_nVersionMajor = ToInt(line.value.c_str(), &end);
                // The minor part is a whole number and not a decimal fraction: `2.10` is minor 10,
                // above the 3 that AddTextLine tests for. Without a dot it is 0.
                m_nVersionMinor = *end == '.' ? ToInt(end + 1) : 0;
                break;
            }
            case ePtfBegin:
                // A known section in here is not skipped: its lines are read as if they belonged
                // to this one, and its `end=` line closes the loop.
                if (Keyword(line.value) == ePtfNone) SkipSection(line.value);
                break;
            case ePtfEnd:
                return Keyword(line.value);
            default:
                break;
        }
    }
    return ePtfNone;
}

PtfActionType CPtfToScxConverter::ReadCaseInfo() {
    Line line;
    while (ReadLine(line)) {
        switch (line.action) {
            case ePtfPath:
                m_sCasePath = line.value;
                break;
            case ePtfName:
                m_sCaseName = line.value;
                break;
            case ePtfBegin:
                if (Keyword(line.value) == ePtfNone) SkipSection(line.value);
                break;
            case ePtfEnd:
                return Keyword(line.value);
            default:
                break;
        }
    }
    return ePtfNone;
}

PtfActionType CPtfToScxConverter::ReadTranscriptInfo() {
    // Set once document-level issues or notes were read; a comments section after them no longer
    // becomes the document-level note, while one before them does.
    bool docLevelRead = false;
    Line line;
    while (ReadLine(line)) {
        switch (line.action) {
            case ePtfName:
                if (m_pAuxData)
                    m_pAuxData->m_strTxTitle =
                        line.value.size() > 255 ? line.value.substr(0, kTitleCut) : line.value;
                break;
            case ePtfDatetime: {
                std::int32_t f[6] = {};
                if (ReadDateTime(line.value, f) && m_pAuxData) {
                    // Packs year, month and day into one number: 2004-03-15 gives 2004 * 65536 + 3
                    // * 256 + 15 = 131334927.
                    m_pAuxData->m_dwTxDate = static_cast<std::uint32_t>(f[0]) * 65536u +
                                             static_cast<std::uint32_t>(f[1]) * 256u +
                                             static_cast<std::uint32_t>(f[2]);
                    // Hour and minute packed the same way: 14:30 gives 14 * 256 + 30 = 3614. The
                    // seconds are not kept.
                    m_pAuxData->m_wTxCode = static_cast<std::uint16_t>(
                        static_cast<std::uint32_t>(f[3]) * 256u + static_cast<std::uint32_t>(f[4]));
                }
                break;
            }
            case ePtfFirstpage:
                m_nFirstPage = ToInt(line.value);
                break;
            case ePtfPagelen:
                m_nPageLength = ToInt(line.value);
                break;
            case ePtfPagenames:
                // Indexed by page from 0 in the order of the text, whatever numbers the pages
                // carry.
                m_PageNames = SplitList(line.value);
                break;
            case ePtfLinenames:
                // Indexed by text line over the whole file and not restarted at a page;
                // GetLineName and ParseText depend on this.
                m_LineNames = SplitList(line.value);
                break;
            case ePtfLinetimestamps:
                m_LineTimestamps = SplitList(line.value);
                break;
            case ePtfBegin: {
                const PtfActionType name = Keyword(line.value);
                if (name == ePtfComments) {
                    if (ReadSectionText(m_sComments) != ePtfComments) return ePtfNone;
                    // m_sComments keeps the full text; only the copy for the note is shortened.
                    if (!docLevelRead && m_pAuxData)
                        m_pAuxData->m_strDocLevelNote =
                            m_sComments.size() > 4000 ? m_sComments.substr(0, kNoteCut) : m_sComments;
                } else if (name == ePtfDocLevelIssues) {
                    docLevelRead = true;
                    if (ReadDocLevelIssues() != ePtfDocLevelIssues) return ePtfNone;
                } else if (name == ePtfDocLevelNotes) {
                    docLevelRead = true;
                    if (ReadDocLevelNote() != ePtfDocLevelNotes) return ePtfNone;
                } else {
                    SkipSection(line.value);
                }
                break;
            }
            case ePtfEnd:
                // Unlike ReadHead, this ignores an `end=` line of another name and reads on to its
                // own.
                if (Keyword(line.value) == ePtfTranscriptInfo) return ePtfTranscriptInfo;
                break;
            default:
                break;
        }
    }
    return ePtfNone;
}

PtfActionType CPtfToScxConverter::ReadDocLevelIssues() {
    Line line;
    while (ReadLine(line)) {
        if (line.action == ePtfEnd && line.value == "DocLevelIssues") return ePtfDocLevelIssues;
        // Every line before the end is one issue, whatever its key; a line without `=` adds an
        // empty one.
        std::string issue = line.value;
        DropLineEnd(issue);
        if (m_pPtfData) m_pPtfData->m_DocLevelIssues.push_back(issue);
    }
    return ePtfNone;
}

PtfActionType CPtfToScxConverter::ReadDocLevelNote() {
    std::string name, text;
    OleDateTime first(0, OleDateTime::invalid), second(0, OleDateTime::invalid);
    bool firstSeen = false;
    Line line;
    while (ReadLine(line)) {
        switch (line.action) {
            case ePtfName:
                name = line.value;
                break;
            // The first date line fills `first`, the next `second`; a further one replaces
            // `second`. A line with fewer than six numbers stores an invalid date but still counts
            // as seen.
            case ePtfDatetime: {
                std::int32_t f[6] = {};
                OleDateTime date(0, OleDateTime::invalid);
                if (ReadDateTime(line.value, f))
                    date = OleDateTime::FromFields(f[0], f[1], f[2], f[3], f[4], f[5]);
                (firstSeen ? second : first) = date;
                firstSeen = true;
                break;
            }
            case ePtfBegin:
                if (Keyword(line.value) == ePtfText) {
                    std::string joined;
                    bool any = false;
                    Line inner;
                    bool closed = false;
                    while (ReadLine(inner)) {
                        if (inner.action == ePtfEnd && inner.value == "Text") {
                            closed = true;
                            break;
                        }
                        // Values under unknown keys already end with an LF, so `a` and `b` become
                        // a LF CR LF b LF here; the pass below reduces the doubled break to a
                        // single CR LF.
                        if (any) joined += "\r\n";
                        joined += inner.value;
                        any = true;
                    }
                    if (!closed) return ePtfNone;
                    // Every LF CR LF becomes CR LF, in one pass.
                    text.clear();
                    for (std::size_t i = 0; i < joined.size(); ++i) {
                        if (joined.compare(i, 3, "\n\r\n") == 0) {
                            text += "\r\n";
                            // Two here and one from the loop step past all three characters, so
                            // the LF just written cannot start another match.
                            i += 2;
                        } else {
                            text += joined[i];
                        }
                    }
                } else {
                    SkipSection(line.value);
                }
                break;
            case ePtfEnd:
                if (Keyword(line.value) == ePtfDocLevelNotes) {
                    // Each date goes in with a status next to it, 0 for valid and 1 for invalid.
                    if (m_pPtfData)
                        m_pPtfData->m_DocLevelNotes.emplace_back(text, name, first.GetValue(),
                                                                 first.IsValid() ? 0 : 1, second.GetValue(),
                                                                 second.IsValid() ? 0 : 1);
                    return ePtfDocLevelNotes;
                }
                break;
            default:
                break;
        }
    }
    return ePtfNone;
}

// Reads `number=text` lines for the two issue maps. Lines in nested sections are passed over by
// counting `begin=` and `end=`; only an `end=` at depth 0 closes the map.
PtfActionType CPtfToScxConverter::ParseIssueMap(std::map<std::uint32_t, std::string>& map,
                                                const char* errorText) {
    int depth = 0;
    Line line;
    while (ReadLine(line)) {
        if (line.action == ePtfBegin) {
            ++depth;
        } else if (line.action == ePtfEnd) {
            if (depth == 0) return Keyword(line.value);
            --depth;
        } else if (depth == 0) {
            // A keyword cannot be an issue number: the line is logged and left out, and reading
            // goes on.
            if (line.action != ePtfNone) {
                VXLogPPError(errorText);
                continue;
            }
            std::string value = line.value;
            DropLineEnds(value);
            // The first value for a number wins, since emplace does not replace it. A key that is
            // not a number is stored under 0.
            map.emplace(static_cast<std::uint32_t>(ToInt(line.key)), value);
        }
    }
    return ePtfNone;
}

PtfActionType CPtfToScxConverter::ParseIssueNumbering(std::map<std::uint32_t, std::string>& numbering) {
    return ParseIssueMap(numbering, "An error occurred while parsing the issue numbering section.");
}

PtfActionType CPtfToScxConverter::ParseIssueColor(std::map<std::uint32_t, std::string>& colours) {
    return ParseIssueMap(colours, "An error occurred while parsing the issue color section.");
}

PtfActionType CPtfToScxConverter::ReadActiveIssues() {
    // Looked up at the moment an issue line is read, so the numbering and colour sections only
    // affect issues that follow them.
    std::map<std::uint32_t, std::string> numbering, colours;
    int depth = 0;
    Line line;
    while (ReadLine(line)) {
        if (line.action == ePtfBegin) {
            const PtfActionType name = depth == 0 ? Keyword(line.value) : ePtfNone;
            if (name == ePtfIssueNumbering) {
                ParseIssueNumbering(numbering);
            } else if (name == ePtfIssueColor) {
                ParseIssueColor(colours);
            } else {
                // Any other nested section is passed over by depth; its lines are not taken as
                // issues.
                ++depth;
            }
        } else if (line.action == ePtfEnd) {
            if (depth == 0) return Keyword(line.value);
            --depth;
        } else if (depth == 0) {
            SPtfIssue issue;
            // A name given under a keyword instead of a number is kept as an issue numbered 0.
            issue.m_nNumber = line.action == ePtfNone ? static_cast<std::uint32_t>(ToInt(line.key)) : 0;
            issue.m_sName = line.value;
            DropLineEnd(issue.m_sName);
            if (const auto n = numbering.find(issue.m_nNumber); n != numbering.end())
                issue.m_sNumbering = n->second;
            if (const auto c = colours.find(issue.m_nNumber); c != colours.end()) issue.m_sColor = c->second;
            if (m_pPtfData) m_pPtfData->AddIssue(issue);
        }
    }
    return ePtfNone;
}

// Stores nothing; it reads only to move the input past the section.
PtfActionType CPtfToScxConverter::ReadDeletedIssues() {
    Line line;
    while (ReadLine(line)) {
        if (line.action == ePtfBegin && Keyword(line.value) == ePtfNone) SkipSection(line.value);
        if (line.action == ePtfEnd) return Keyword(line.value);
    }
    return ePtfNone;
}

PtfActionType CPtfToScxConverter::ReadAnnotations() {
    // The section replaces annotations held so far instead of adding to them.
    if (m_pPtfData) m_pPtfData->ClearAnnotations();
    Line line;
    while (ReadLine(line)) {
        switch (line.action) {
            case ePtfBegin:
                if (Keyword(line.value) == ePtfAnno) {
                    // An annotation without its proper end fails the whole section, and through it
                    // the conversion.
                    if (ReadAnno() != ePtfAnno) return ePtfNone;
                } else {
                    SkipSection(line.value);
                }
                break;
            case ePtfQuick: {
                auto mark = std::make_unique<_annotationElement>();
                mark->m_nStartAbsLine = mark->m_nEndAbsLine = ToInt(line.value);
                mark->m_bQuickMark = 1;
                mark->m_bFollowUp = 0;
                mark->m_nDateStatus = 1;
                if (const std::size_t at = line.value.find("i="); at != std::string::npos) {
                    const std::int32_t issue = ToInt(line.value.c_str() + at + 2);
                    if (issue > 0) mark->m_Issues.push_back(issue);
                }
                // release gives the element to m_pPtfData; without one the unique_ptr frees it.
                if (m_pPtfData) m_pPtfData->AddAnnotation(mark.release());
                break;
            }
            case ePtfEnd:
                return Keyword(line.value);
            default:
                break;
        }
    }
    return ePtfNone;
}

PtfActionType CPtfToScxConverter::ReadAnno() {
    auto anno = std::make_unique<_annotationElement>();
    anno->m_bFollowUp = 0;
    anno->m_nDateStatus = 1;
    Line line;
    while (ReadLine(line)) {
        switch (line.action) {
            case ePtfPos: {
                // Filled with the element's present values, so that a short `pos` line changes
                // only the numbers it has.
                std::int32_t n[4] = {anno->m_nStartAbsLine, anno->m_nStartChar, anno->m_nEndAbsLine,
                                     anno->m_nEndChar};
                ReadNumbers(line.value, n, 4);
                anno->m_nStartAbsLine = n[0];
                anno->m_nStartChar = std::min(n[1], kMaxCharPosition);
                anno->m_nEndAbsLine = n[2];
                anno->m_nEndChar = std::min(n[3], kMaxCharPosition);
                break;
            }
            case ePtfQuick:
                // Inside an annotation this sets a one-line range and does not turn it into a
                // quick mark.
                anno->m_nStartAbsLine = anno->m_nEndAbsLine = ToInt(line.value);
                break;
            case ePtfIssues: {
                const char* p = line.value.c_str();
                for (;;) {
                    // Takes numbers until none follows. Unlike the quick mark, this keeps 0 and
                    // negative numbers.
                    const char* end = nullptr;
                    const std::int32_t issue = ToInt(p, &end);
                    if (end == p) break;
                    anno->m_Issues.push_back(issue);
                    p = end;
                }
                break;
            }
            case ePtfAttach:
                anno->m_sAttachment = line.value;
                break;
            case ePtfVideo: {
                std::int32_t n[4] = {-1, 1, -1, -1};
                ReadNumbers(line.value, n, 4);
                // Only four times -1 means no video. The second number starts at 1, so a line has
                // to give at least its first two as -1.
                if (n[0] != -1 || n[1] != -1 || n[2] != -1 || n[3] != -1) {
                    anno->m_nBeginSource = n[0];
                    anno->m_nBeginPosition = n[1];
                    anno->m_nEndSource = n[2];
                    anno->m_nEndPosition = n[3];
                    anno->m_sVideo = line.value;
                    anno->m_bHasVideo = 1;
                }
                break;
            }
            case ePtfBegin:
                if (Keyword(line.value) == ePtfNote) {
                    if (ReadSectionText(anno->m_sNote) != ePtfNote) return ePtfNone;
                } else {
                    SkipSection(line.value);
                }
                break;
            case ePtfEnd:
                if (Keyword(line.value) == ePtfAnno) {
                    // Handed over only at its proper end; an annotation cut off by the end of the
                    // file is freed on return.
                    if (m_pPtfData) m_pPtfData->AddAnnotation(anno.release());
                    return ePtfAnno;
                }
                break;
            default:
                break;
        }
    }
    return ePtfNone;
}

PtfActionType CPtfToScxConverter::ReadDesignations() {
    if (m_pPtfData) m_pPtfData->ClearDesignations();
    return ReadItemList(ePtfDesignation, &CPtfToScxConverter::ReadDesignation);
}

// Common loop of the designation, designation type and key fact lists. The reader passed in takes
// over after the item's `begin=` line and has to return `item`, which shows that it stopped at its
// own end; otherwise the list fails.
PtfActionType CPtfToScxConverter::ReadItemList(PtfActionType item,
                                               PtfActionType (CPtfToScxConverter::*readItem)()) {
    Line line;
    while (ReadLine(line)) {
        if (line.action == ePtfBegin) {
            if (Keyword(line.value) == item) {
                if ((this->*readItem)() != item) return ePtfNone;
            } else {
                SkipSection(line.value);
            }
        } else if (line.action == ePtfEnd) {
            return Keyword(line.value);
        }
    }
    return ePtfNone;
}

PtfActionType CPtfToScxConverter::ReadDesignation() {
    SPtfDesignation designation;
    Line line;
    while (ReadLine(line)) {
        switch (line.action) {
            case ePtfType:
                designation.m_nTypeId = ToInt(line.value);
                break;
            case ePtfPos: {
                // Missing numbers become 0 here, while ReadAnno keeps the earlier ones.
                std::int32_t n[4] = {};
                ReadNumbers(line.value, n, 4);
                designation.m_nLocationStart = n[0];
                designation.m_nLocationEnd = n[1];
                designation.m_nDisplayStart = n[2];
                designation.m_nDisplayEnd = n[3];
                break;
            }
            case ePtfBegin: {
                const PtfActionType name = Keyword(line.value);
                if (name == ePtfNote) {
                    if (ReadSectionText(designation.m_sNotes) != ePtfNote) return ePtfNone;
                } else if (name == ePtfDesignationvideo) {
                    Line inner;
                    PtfActionType closing = ePtfNone;
                    while (ReadLine(inner)) {
                        // Any `end=` line leaves this loop; the check after it fails the
                        // designation when the name was another one or the file ended. With
                        // several position lines the last one counts.
                        if (inner.action == ePtfEnd) {
                            closing = Keyword(inner.value);
                            break;
                        }
                        if (inner.action != ePtfDesignationvideopos) continue;
                        std::int32_t n[4] = {};
                        ReadNumbers(inner.value, n, 4);
                        designation.m_nVideoBeginSource = n[0];
                        designation.m_nVideoBeginPosition = n[1];
                        designation.m_nVideoEndSource = n[2];
                        designation.m_nVideoEndPosition = n[3];
                    }
                    if (closing != ePtfDesignationvideo) return ePtfNone;
                } else {
                    SkipSection(line.value);
                }
                break;
            }
            case ePtfEnd:
                if (Keyword(line.value) == ePtfDesignation) {
                    if (m_pPtfData) m_pPtfData->AddDesignation(designation);
                    return ePtfDesignation;
                }
                break;
            default:
                break;
        }
    }
    return ePtfNone;
}

PtfActionType CPtfToScxConverter::ReadDesignationTypes() {
    if (m_pPtfData) m_pPtfData->ClearDesignationTypes();
    return ReadItemList(ePtfDesignationtype, &CPtfToScxConverter::ReadDesignationType);
}

PtfActionType CPtfToScxConverter::ReadDesignationType() {
    SPtfDesignationType type;
    Line line;
    while (ReadLine(line)) {
        if (line.action == ePtfType) {
            // Starts from the type's defaults, so a line with only two numbers sets the id and the
            // colour and leaves pattern and order alone.
            std::int32_t n[4] = {type.m_nId, type.m_nColor, type.m_nPattern, type.m_nOrder};
            ReadNumbers(line.value, n, 4);
            type.m_nId = n[0];
            type.m_nColor = n[1];
            type.m_nPattern = n[2];
            type.m_nOrder = n[3];
        } else if (line.action == ePtfDesignationtypename) {
            type.m_sName = line.value;
        } else if (line.action == ePtfBegin) {
            SkipSection(line.value);
        } else if (line.action == ePtfEnd && Keyword(line.value) == ePtfDesignationtype) {
            if (m_pPtfData) m_pPtfData->AddDesignationType(type);
            return ePtfDesignationtype;
        }
    }
    return ePtfNone;
}

PtfActionType CPtfToScxConverter::ReadXml() {
    Line line;
    // The definitions are gathered only when there is an object to load them; otherwise the
    // section is just read past.
    if (m_pPtfData && m_pPtfData->m_pCustPropDefs) {
        std::string xml = "<XML>\r\n";
        while (ReadLine(line)) {
            // Uses the raw line, because splitting at `=` would break attributes. The
            // declaration's line is left out: XML allows one only at the very start, and here the
            // text is wrapped in an outer element.
            if (line.raw.find(kXmlDeclaration) == std::string::npos) xml += line.raw;
            // Tested after the line was added, so the closing tag is part of the text.
            if (line.raw.find("/CustomPropDefinitions") != std::string::npos) break;
        }
        xml += "</XML>";
        m_pPtfData->m_pCustPropDefs->LoadDefinitions(xml.c_str());
    }
    // Moves on to the `end=` line, which ReadTopLevel still has to check.
    while (ReadLine(line))
        if (line.action == ePtfEnd) return Keyword(line.value);
    return ePtfNone;
}

PtfActionType CPtfToScxConverter::ReadKeyFacts() {
    if (m_pPtfData) m_pPtfData->ClearKeyFacts();
    return ReadItemList(ePtfKeyfact, &CPtfToScxConverter::ReadKeyFact);
}

PtfActionType CPtfToScxConverter::ReadKeyFact() {
    SPtfKeyFact fact;
    Line line;
    while (ReadLine(line)) {
        if (line.action == ePtfTitle) {
            fact.m_sTitle = line.value;
        } else if (line.action == ePtfId) {
            fact.m_nId = ToInt(line.value);
        } else if (line.action == ePtfBegin) {
            SkipSection(line.value);
        } else if (line.action == ePtfEnd && Keyword(line.value) == ePtfKeyfact) {
            if (m_pPtfData) m_pPtfData->AddKeyFact(fact);
            return ePtfKeyfact;
        }
    }
    return ePtfNone;
}

// ------------------------------------------------------------------ the text

PtfActionType CPtfToScxConverter::ParseText() {
    // Counts text lines over the whole section. It is the index into the line names and timestamps
    // and the key of the line map.
    m_nAbsIndex = 0;
    // Means that no line is pending, so a continuation mark on the very first line has nothing to
    // join.
    m_nPendingNumber = -1;
    m_sPendingText.clear();
    m_nRunningPage = m_nFirstPage;
    m_nPageIndex = 0;
    m_nNextSlot = 1;
    m_sTimestamp.clear();
    m_sPendingTimestamp.clear();
    m_PageLines.Open(nullptr, 0);
    if (!BeginProgress(m_nFileLength)) return ePtfNone;

    int lastNumber = 0;
    Line line;
    for (;;) {
        // A cancel returns the section's own keyword, so it does not pass for a wrong end here;
        // Convert looks at m_bCancelled and fails the run.
        if (!StepProgress(m_pInput->Position(), m_nNextSlot, m_nRunningPage)) {
            m_bCancelled = true;
            return ePtfText;
        }
        if (!ReadLine(line)) return ePtfNone;
        switch (line.action) {
            case ePtfBegin:
                SkipSection(line.value);
                break;
            case ePtfEnd:
                // The last line is still pending at this point, so the page has to be closed
                // before the section ends.
                if (!AddTextLine(nullptr, lastNumber, true)) return ePtfNone;
                return Keyword(line.value);
            case ePtfFmt:
                // `pb` is the page break; any other format fails the file.
                if (line.value != "pb" || !AddTextLine(nullptr, lastNumber, true)) return ePtfNone;
                break;
            default: {
                // With the names `1,2,0,3`, the first four lines get 1, 2, 2 and 3: the third has
                // the name 0 and joins the second. A fifth line also reads 0 and joins the fourth,
                // and from the sixth on the number comes from the line's key.
                const int name = GetLineName(m_nAbsIndex);
                int number = name;
                if (name == 0) {
                    if (m_nPendingNumber != -1) {
                        // Reusing the pending number makes AddTextLine join the text. The
                        // timestamp is left alone, so a joined line keeps the one of its first
                        // piece.
                        number = m_nPendingNumber;
                    } else {
                        m_sTimestamp = GetLineTimestamp(m_nAbsIndex);
                    }
                } else {
                    if (name == -1) number = ToInt(line.key);
                    m_sTimestamp = GetLineTimestamp(m_nAbsIndex);
                }
                if (!AddTextLine(line.value.c_str(), number, false)) return ePtfNone;
                ++m_nAbsIndex;
                lastNumber = number;
                break;
            }
        }
    }
}

// Holds one line back as pending, because only the next line shows whether it continues. Text with
// the pending number is appended; another number completes the pending line. At the end of a page
// the pending line is completed and the page is written.
bool CPtfToScxConverter::AddTextLine(const char* text, int number, bool endOfPage) {
    const bool continuation = number == m_nPendingNumber;
    // Positions count from 0 on each page: the first line sends 1 - 1 = 0, and the second,
    // arriving while the first is still pending in slot 1, sends 1.
    if (m_pPtfData)
        m_pPtfData->SetLinePosition(m_nAbsIndex, m_nPageIndex,
                                    m_nNextSlot - (m_nTextLinesOnPage == 0 ? 1 : 0), continuation);
    // From minor version 3 on, the page length does not break pages; only `fmt=pb` or the end of
    // the section does.
    const bool full = m_nVersionMinor < 3 && m_nNextSlot > m_nPageLength;
    if (!endOfPage && !full) {
        if (!continuation) {
            ++m_nTextLinesOnPage;
            return CompleteLine(number, text);
        }
        // Has to come before the append, since the shift is the length of the text already there:
        // with `abc` and its LF pending, marks on the new piece move by 4.
        if (m_pPtfData)
            m_pPtfData->ShiftLineOffsets(m_nAbsIndex, static_cast<std::int32_t>(m_sPendingText.size()));
        m_sPendingText += text ? text : "";
        ++m_nTextLinesOnPage;
        return true;
    }
    if (!m_sPendingText.empty() && !CompleteLine(number, text)) return false;
    // Two page breaks in a row write no empty page and use up no page name.
    if (m_Lines.empty()) return true;

    const int pageNumber = GetPageName(m_nPageIndex, m_nRunningPage);
    // Marked separately, so that Convert reports the limit and not a parse error.
    if (static_cast<std::size_t>(m_nPagesWritten) >= kMaxTranscriptPages) {
        m_bTooManyPages = true;
        return false;
    }
    CTranscriptPage page(static_cast<std::uint32_t>(pageNumber), 0, std::move(m_Lines));
    // A moved-from vector has no guaranteed content; clearing it makes sure the next page starts
    // empty.
    m_Lines.clear();
    if (!ProcessPage(page) || !m_Writer.WriteLump(page)) return false;
    ++m_nPagesWritten;
    ++m_nPageIndex;
    // Advances for named pages too: with a first page of 5, a third page without a name gets 7.
    ++m_nRunningPage;
    m_nTextLinesOnPage = 0;
    m_nNextSlot = 1;
    return true;
}

// Stores the pending line in the next slot and makes `text` the new pending one. A null text, as
// at a page end, leaves nothing pending.
bool CPtfToScxConverter::CompleteLine(int number, const char* text) {
    // With nothing pending there is no line to store, so no slot is used.
    if (m_sPendingText.empty()) {
        m_sPendingText = text ? text : "";
        m_nPendingNumber = number;
        // Saved with the text because m_sTimestamp already belongs to the following line when this
        // one is stored.
        m_sPendingTimestamp = m_sTimestamp;
        return true;
    }
    // The pending text ends with the line feed of its last piece.
    std::string lineText = m_sPendingText.substr(0, m_sPendingText.size() - 1);
    m_Lines.push_back(
        std::make_unique<CNumberedLine>(m_nNextSlot & 0xFF, std::move(lineText), m_sPendingTimestamp));
    // Page index and slot in one number: page index 2 and slot 5 give 2 * 256 + 5 = 517.
    const auto where = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_nPageIndex) * 256u +
                                                 static_cast<std::uint32_t>(m_nNextSlot));
    // The pending line ended one text line before the current index, hence the -1. Of a line
    // joined from several pieces, only the last piece is entered.
    if (m_pLineMap) m_pLineMap->emplace(m_nAbsIndex - 1, where);
    VXLogPPDebugF("CPtfToScxConverter: map absolute %d to pageindex %d, linenumber %d", m_nAbsIndex - 1,
                  m_nPageIndex, m_nNextSlot);
    ++m_nNextSlot;
    m_nPendingNumber = number;
    m_sPendingText = text ? text : "";
    m_sPendingTimestamp = m_sTimestamp;
    return true;
}

bool CPtfToScxConverter::ProcessPage(CTranscriptPage& page) {
    if (!m_pRecogniser) return true;
    m_PageLines.SetPage(&page);
    // Old structure is dropped when the first page arrives, so a file without text pages leaves it
    // in place. Later pages must not clear it again, as they add to the same result.
    if (!m_bStructureCleared && m_pAuxData) m_pAuxData->m_structItems.Clear();
    m_bStructureCleared = true;
    bool dos = false;
    ReadBool("AssumeDOSASCII", dos, false);
    WriteInt("AssumeDOSASCII", dos ? 1 : 0);
    std::vector<STxToken> tokens;
    // `numbered` supplies the line numbers and m_PageLines the text; both move on together at the
    // end of the loop, or text and numbers would drift apart.
    const CNumberedLine* numbered = page.GetFirstLine();
    while (numbered) {
        CTxTokenizer tokenizer;
        int count = 0, words = 0;
        tokenizer.AttachInput(m_PageLines, dos);
        tokenizer.ReadTokenLine(tokens, count, words);
        // A leading blank token is not the first word: the recogniser gets index 1 and the blank's
        // length as indent. A line starting with four spaces in one such token gives first 1 and
        // indent 4.
        const int first = count > 0 && tokens[0].m_nKind == eTokWhitespace ? 1 : 0;
        const int indent = first ? static_cast<int>(tokens[0].m_sText.size()) : 0;
        m_pRecogniser->FeedLine(numbered->GetLineNumber(), tokens.data(), count, first, indent);
        numbered = numbered->GetNext();
        if (!m_PageLines.NextLine()) break;
    }
    // Uses the index of the page just fed; AddTextLine advances it only after the page is written.
    m_pRecogniser->EndPage(m_nPageIndex);
    return true;
}

// ------------------------------------------------------------------ output and progress

bool CPtfToScxConverter::CreateOutput() {
    if (!m_Writer.Create(m_sOutputPath.c_str())) return false;
    m_bWriterOpen = true;
    // Stays set after the writer is closed: it tells Convert that there is a file to delete after
    // a failure, while m_bWriterOpen tells FinishOutput whether there is one to close.
    m_bOutputCreated = true;
    if (m_bKeepLog && !m_bLogOpen) {
        std::error_code error;
        const bool exists = std::filesystem::exists(m_sLogPath, error);
        const unsigned flags = XFILE_READWRITE | XFILE_SHARE_EXCLUSIVE | (exists ? 0u : XFILE_CREATE);
        if (m_LogFile.Open(m_sLogPath.c_str(), flags) && m_LogFile.Seek(0, 2) >= 0) {
            m_bLogOpen = true;
        } else {
            // A log that cannot be opened does not stop the conversion; logging is turned off and
            // the result is still true.
            m_LogFile.Close();
            m_bKeepLog = false;
            if (m_pOwner) XErrShowError();
        }
    }
    return true;
}

// May be called twice: Convert calls it again on its failure path, where the cleared flags turn it
// into a plain true.
bool CPtfToScxConverter::FinishOutput() {
    if (m_bLogOpen) {
        m_LogFile.Close();
        m_bLogOpen = false;
    }
    if (!m_bWriterOpen) return true;
    // Cleared before closing, so that a failed Close is not tried again.
    m_bWriterOpen = false;
    return m_Writer.Close();
}

bool CPtfToScxConverter::BeginProgress(std::uint32_t fileLength) {
    return m_Progress.Begin(m_pOwner, fileLength, m_sInputPath, m_nFirstPage, m_nPageLength,
                            "Reading Ptf File");
}

bool CPtfToScxConverter::StepProgress(std::uint32_t position, int lineSlot, int pageNumber) {
    // A false answer makes ParseText treat the run as cancelled.
    return m_Progress.Step(position, pageNumber, lineSlot, m_nPagesWritten, 0);
}

void CPtfToScxConverter::EndProgress() {
    m_Progress.End(true, -1, m_nPageLength, m_nPagesWritten, 0);
}

// ------------------------------------------------------------------ the whole file

bool CPtfToScxConverter::ReadTopLevel() {
    // Runs through the sections in file order. Reaching the end of the file between sections is
    // success, so a file without a Text section converts to an output without pages.
    Line line;
    while (ReadLine(line)) {
        switch (line.action) {
            case ePtfBegin: {
                const PtfActionType name = Keyword(line.value);
                PtfActionType closing = ePtfNone;
                switch (name) {
                    case ePtfHead:
                        closing = ReadHead();
                        break;
                    case ePtfCaseInfo:
                        closing = ReadCaseInfo();
                        break;
                    case ePtfTranscriptInfo:
                        closing = ReadTranscriptInfo();
                        break;
                    case ePtfActiveIssues:
                        closing = ReadActiveIssues();
                        break;
                    case ePtfDeletedIssues:
                        closing = ReadDeletedIssues();
                        break;
                    case ePtfAnnotations:
                        closing = ReadAnnotations();
                        break;
                    case ePtfText:
                        closing = ParseText();
                        break;
                    case ePtfDesignations:
                        closing = ReadDesignations();
                        break;
                    case ePtfDesignationTypes:
                        closing = ReadDesignationTypes();
                        break;
                    case ePtfXML:
                        closing = ReadXml();
                        break;
                    case ePtfKeyfacts:
                        closing = ReadKeyFacts();
                        break;
                    // A section named after a line key cannot stand at the top; "begin" and "end"
                    // as names would otherwise leave the reader where it was.
                    case ePtfBegin:
                    case ePtfEnd:
                    case ePtfType:
                    case ePtfVersion:
                    case ePtfPath:
                    case ePtfName:
                    case ePtfComments:
                    case ePtfFirstpage:
                    case ePtfPagelen:
                    case ePtfQuick:
                    case ePtfAnno:
                    case ePtfPos:
                    case ePtfIssues:
                    case ePtfNote:
                    case ePtfFmt:
                    case ePtfPb:
                        return false;
                    case ePtfAttach:
                    case ePtfVideo:
                    case ePtfPagenames:
                    case ePtfLinenames:
                    case ePtfLinetimestamps:
                    case ePtfIssueNumbering:
                    case ePtfIssueColor:
                    case ePtfDocLevelIssues:
                    case ePtfDocLevelNotes:
                    case ePtfDesignation:
                    case ePtfDesignationtypename:
                    case ePtfDesignationvideo:
                    case ePtfDesignationvideopos:
                        // Such a section ends what the file has to say.
                        while (ReadLine(line)) {
                        }
                        return true;
                    default:
                        SkipSection(line.value);
                        // Goes straight to the next line and past the check below, which a known
                        // name without a reader, such as `title`, would fail.
                        continue;
                }
                // Each reader returns the keyword of the line that ended it, or ePtfNone at the
                // end of the file, so both a wrong and a missing end stop here.
                if (closing != name) return false;
                break;
            }
            case ePtfEnd:
            case ePtfType:
            case ePtfVersion:
            case ePtfPath:
            case ePtfName:
            case ePtfComments:
            case ePtfFirstpage:
            case ePtfPagelen:
            case ePtfQuick:
            case ePtfAnno:
            case ePtfPos:
            case ePtfIssues:
            case ePtfNote:
            case ePtfFmt:
            case ePtfPb:
                // These keywords belong inside a section; meeting one at the top means that the
                // sections do not fit together.
                return false;
            // Blank lines, unknown keys and the remaining keywords between sections are passed
            // over.
            default:
                break;
        }
    }
    return true;
}

void CPtfToScxConverter::ReportParseError() {
    XErrReport("XERR_PTFPARSE", "Error parsing ptf file");
    // The error is recorded in any case but shown only when there is an owner and the user did not
    // cancel.
    if (m_pOwner && !m_bCancelled) XErrShowError();
}

// Each step runs only while `ok` holds, so the first failure skips the rest and falls into the
// common clean-up. A false result covers errors and cancelling alike.
bool CPtfToScxConverter::Convert() {
    m_bCancelled = false;
    m_bTooManyPages = false;
    m_pInput = std::make_unique<LineSource>();
    bool ok = m_pInput->Open(m_sInputPath);
    if (ok) m_nFileLength = static_cast<std::uint32_t>(std::clamp<long>(m_pInput->Length(), 0, UINT32_MAX));
    // Comes after the input was opened, so an unreadable input leaves an existing output file
    // untouched.
    ok = ok && CreateOutput();
    m_nPagesWritten = 0;
    ok = ok && ReadTopLevel() && !m_bCancelled;
    // The recogniser is flushed only when at least one page went through it.
    if (ok && m_pRecogniser && m_nPagesWritten > 0) m_pRecogniser->FlushStructure();
    // A writer that fails to close fails the whole conversion, and the output is then removed
    // below.
    if (ok) ok = FinishOutput();
    if (!ok) {
        if (m_bTooManyPages) {
            RecordTooManyPages(m_sInputPath);
            if (m_pOwner) XErrShowError();
        } else {
            ReportParseError();
        }
        // The writer has to be closed before its file is removed.
        FinishOutput();
        // A transcript cut short is not left behind as if it were whole.
        std::error_code error;
        if (m_bOutputCreated) std::filesystem::remove(m_sOutputPath, error);
    }
    // Runs after success and failure alike, even when ParseText never began the progress.
    EndProgress();
    m_pInput->Close();
    m_pInput.reset();
    return ok;
}
