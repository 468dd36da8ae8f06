/*
 * Converts a text transcript into a transcript container, page by page. After SetOptions, Convert
 * has MakePreParser create the output and a configured pre-parser, then pulls lines with GetLine
 * and passes them to WriteLine, which gathers them and writes a page at its end. The parser's
 * questions come back through QueryThunk to OnQuery. The indexed way also feeds the parser page
 * and line numbers from a .zpx or .zpn list. CTextToScxStructure ties a structure parser to the
 * same run and flushes it before the output is closed.
 */
#include "importlib/readers/TextToScxConverter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/text/LineEnds.h"
#include "foundation/text/LogLocation.h"
#include "foundation/tzfc/TzfcException.h"
#include "importlib/readers/ImportReaderUi.h"
#include "importlib/readers/ImportStrings.h"
#include "importlib/readers/PageLimit.h"
#include "importlib/readers/TxIndexedPreParser.h"
#include "importlib/readers/TxPreParser.h"
#include "importlib/readers/ZpxFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TranscriptPage.h"
#include "transcript/text/TranscriptTextHelpers.h"

// The text is put together only when the logger takes this level, so it must have no side effects.
// The do-while makes the macro a single statement, usable in an if without braces.
#define IMPORT_LOG(level, text)                                                                     \
    do {                                                                                            \
        if (CVXLogger* logger_ = CVXLogger::GetLogger(); logger_ && logger_->LoggingAtLevel(level)) \
            logger_->Log(level, KVO_LOG_LOCATION(text).c_str());                                    \
    } while (0)

namespace {

// Replaces %1 and %2 in a message.
std::string Format(const char* text, const std::string& one, const std::string& two = {}) {
    // Inserted text is not searched again, so a path that contains "%1" comes out unchanged.
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
            out += p[1] == '1' ? one : two;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

constexpr char kStartPoints[] = "MPEGSTARTPOINTS:";

}  // namespace

CTextToScxConverter::CTextToScxConverter() = default;

CTextToScxConverter::~CTextToScxConverter() {
    if (m_bReportOpen) m_ReportFile.Close();
}

void CTextToScxConverter::SetWindow(IImportReaderUi* ui, bool interactive) {
    m_pUi = ui;
    m_bInteractive = interactive;
}

void CTextToScxConverter::SetOptions(bool keepHeadersFooters, int linesPerPage, int startingPage,
                                     int leadingUnnumbered, bool applyLineNumbers,
                                     bool numberFromFirstNumbered, bool usePageNumbers, int lastNumberedPage,
                                     bool firstFooterAsText) {
    m_bKeepHeadersFooters = keepHeadersFooters;
    m_nLinesPerPage = linesPerPage;
    m_nStartingPage = startingPage;
    m_nLeadingUnnumbered = leadingUnnumbered;
    m_bApplyLineNumbers = applyLineNumbers;
    m_bNumberFromFirstNumbered = numberFromFirstNumbered;
    m_bUsePageNumbers = usePageNumbers;
    m_nLastNumberedPage = lastNumberedPage;
    m_bFirstFooterAsText = firstFooterAsText;
    m_bOptionsSet = true;
}

void CTextToScxConverter::SetReport(bool enabled, const std::string& path) {
    m_bReport = enabled;
    m_sReportPath = path;
}

// The parser takes a plain function and a pointer; Convert gives it this object as the pointer,
// which is cast back here.
int CTextToScxConverter::QueryThunk(int kind, int style, int v1, int v2, void* user, int* answer) {
    return static_cast<CTextToScxConverter*>(user)->OnQuery(kind, style, v1, v2, answer);
}

void CTextToScxConverter::ShowErrorIfAny() {
    // A cancelled run shows no message, since the user ended it.
    if (m_pUi && !m_bCancelled) XErrShowError();
}

namespace {

// Whether the line is one start point, "name:%d %d^%d^%d;", its name of 1 to 260 characters.
bool IsStartPoint(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 260) return false;
    std::size_t i = colon + 1;
    // Four numbers, each with an optional minus sign, must end in these separators in turn.
    // "clip:3 10^0^5;" passes; "clip:3 10^0;" fails, because its third number is not followed by
    // '^'.
    for (const char separator : {' ', '^', '^', ';'}) {
        if (i < line.size() && line[i] == '-') ++i;
        const std::size_t digits = i;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
        if (i == digits || i >= line.size() || line[i] != separator) return false;
        ++i;
    }
    // Nothing may follow the closing semicolon.
    return i == line.size();
}

}  // namespace

// Leaves the file at the first byte of the transcript's own text. Without the header that is
// offset 0; with it, the start of the first line that is not a start point.
void CTextToScxConverter::SkipStartPoints(XFile& input) {
    char buffer[4096];
    input.Seek(0, 0);
    const int got = input.Read(buffer, sizeof buffer);
    // A failed read counts as an empty text, which has no header.
    const std::string_view text(buffer, static_cast<std::size_t>(std::max(got, 0)));
    const std::size_t headerLength = std::strlen(kStartPoints);
    if (text.substr(0, headerLength) != kStartPoints) {
        input.Seek(0, 0);
        return;
    }
    // The header's own line may hold the first start point; whole lines follow, each ended by its
    // line end, as many as the block holds.
    std::size_t pos = headerLength;
    std::string_view line;
    // With line feeds, the header alone on its line, then "clip:3 10^0^5;" and "TEXT": the header
    // ends at 16, the empty rest of its line moves pos to 17, the start point to 32, and "TEXT"
    // stops the loop there.
    for (std::size_t at = pos; NextTextLine(text, at, line);) {
        // NextTextLine having moved past the line's own characters shows that a line end was
        // there. A line cut off by the end of the block has none and is left to the parser.
        const bool ended = at > static_cast<std::size_t>(line.data() - text.data()) + line.size();
        const bool first = pos == headerLength;
        if (!ended || !((first && line.empty()) || IsStartPoint(line))) break;
        pos = at;
    }
    input.Seek(static_cast<long>(pos), 0);
}

CBaseTXPreParser* CTextToScxConverter::CreatePreParser(XFile& input) {
    // WriteLine then drops lines numbered 0.
    m_bIndexedMode = false;
    return MakePreParser(input, false);
}

CBaseTXPreParser* CTextToScxConverter::InitConvertTZ8to10(XFile& input) {
    return MakePreParser(input, true);
}

// Creates the output, then the parser, and sets the parser up. The caller owns the result. On null
// the output may already be open; m_bWriterOpen and m_bOutputCreated tell Convert to close and
// remove it.
CBaseTXPreParser* CTextToScxConverter::MakePreParser(XFile& input, bool indexed) {
    if (!m_Writer.Create(m_sOutputPath.c_str())) return nullptr;
    m_bWriterOpen = true;
    m_bOutputCreated = true;
    bool dos = false;
    ReadBool("AssumeDosAscii", dos, false);
    WriteInt("AssumeDosAscii", dos ? 1 : 0);
    std::unique_ptr<CBaseTXPreParser> parser;
    if (indexed)
        parser.reset(new (std::nothrow) CTZV8to10PreParser(dos));
    else
        parser.reset(new (std::nothrow) CTXPreParser(dos));
    // The nothrow form of new gives null instead of throwing, so running out of memory ends up
    // here.
    if (!parser) {
        XErrReport("XERR_OUTOFMEMORY");
        return nullptr;
    }
    // Lowering byte by byte keeps the length, so a position found in this copy is also valid in
    // m_sInputPath.
    std::string lowerName = m_sInputPath;
    std::transform(lowerName.begin(), lowerName.end(), lowerName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Must come before AttachInput, because it moves the file's read position. ".pts" counts
    // anywhere in the path, not just at its end.
    if (lowerName.find(".pts") != std::string::npos) SkipStartPoints(input);
    if (!parser->AttachInput(input)) return nullptr;
    parser->SetLinesPerPage(m_nLinesPerPage);
    parser->SetStartingPage(m_nStartingPage);
    parser->SetLeadingUnnumberedPages(m_nLeadingUnnumbered);
    parser->SetApplyLineNumbers(m_bApplyLineNumbers);
    parser->SetNumberFromFirstNumberedPage(m_bNumberFromFirstNumbered);
    parser->SetUsePageNumbers(m_bUsePageNumbers);
    parser->SetLastNumberedPage(m_nLastNumberedPage);
    parser->SetFirstFooterAsText(m_bFirstFooterAsText);
    if (indexed) {
        // "name.txt" -> "name.zpx", else "name.zpn"; a text of another name has no index. ".txt"
        // is found in any letter case; the rest of the path keeps its own (file names here are
        // case-sensitive).
        auto* indexedParser = static_cast<CTZV8to10PreParser*>(parser.get());
        std::string zpx = m_sInputPath, zpn = m_sInputPath;
        bool replaced = false;
        // Old and new endings are both four characters, so one position serves all three strings.
        // Each ".txt" in the path is replaced, one in a folder name included.
        for (std::size_t at = lowerName.find(".txt"); at != std::string::npos;
             at = lowerName.find(".txt", at + 4)) {
            zpx.replace(at, 4, ".zpx");
            zpn.replace(at, 4, ".zpn");
            replaced = true;
        }
        // The .zpn list is tried only when the .zpx could not be loaded. If both are missing, the
        // run goes on without an index.
        if (replaced && !LoadZPX(zpx, indexedParser)) LoadZPN(zpn, indexedParser);
    }
    if (m_bReport && !m_bReportOpen) {
        // Clears an earlier error, so that the message shown below is about the report.
        XErrClearError();
        const bool exists = std::filesystem::exists(m_sReportPath);
        unsigned flags = XFILE_READWRITE | XFILE_SHARE_EXCLUSIVE | (exists ? 0u : XFILE_CREATE);
        // An existing report is opened without XFILE_CREATE and written from its end, so earlier
        // runs stay in it.
        if (m_ReportFile.Open(m_sReportPath.c_str(), flags) && m_ReportFile.Seek(0, 2) >= 0) {
            m_bReportOpen = true;
        } else {
            m_ReportFile.Close();
            // A report that cannot be opened switches reporting off but does not fail the
            // conversion.
            m_bReport = false;
            IMPORT_LOG(2, "Import report cannot be opened; reporting is off for this run");
            if (m_pUi) XErrShowError();
        }
    }
    return parser.release();
}

void CTextToScxConverter::Report(const std::string& text) {
    if (!m_bReport || !m_bReportOpen) return;
    if (m_ReportFile.Write(text.data(), static_cast<int>(text.size()))) return;
    // A full disk under the log must not cut the transcript short: the log stops, the run goes on.
    IMPORT_LOG(3, "Writing the import report failed; reporting is off for the rest of this run");
    m_ReportFile.Close();
    m_bReportOpen = false;
    m_bReport = false;
    if (m_pUi) XErrShowError();
}

// Answers one question of the parser. 1 lets the run go on with the choice in *answer; 0 aborts
// it. Each question that gets past the switch is logged and reported, whether or not the user is
// asked.
int CTextToScxConverter::OnQuery(int kind, int style, int v1, int v2, int* answer) {
    const std::string one = std::to_string(v1), two = std::to_string(v2);
    std::string message;
    switch (kind) {
        case kTxQueryStart:
            message = Format(kImportStr3313, m_sInputPath);
            break;
        case kTxQueryMargin:
            message = Format(kImportStr3314, one, two);
            break;
        case kTxQueryUnnumberedPage:
            message = Format(kImportStr3315, one);
            break;
        case kTxQueryTooFewLines:
        case kTxQueryOneLineShort:
            // With a v1 of 0 the question is dropped: no report, and the answer stays as the
            // parser set it.
            if (kind == kTxQueryTooFewLines && v1 == 0) return 1;
            message = Format(kImportStr3316, one, two);
            break;
        case kTxQueryOneLineOver:
        case kTxQueryTooManyLines:
            message = Format(kImportStr3317, one, two);
            break;
        case kTxQueryNoPageNumber:
            message = kImportStr3318;
            break;
        case kTxQueryLineSequence:
            message = Format(kImportStr3319, one, two);
            break;
        case kTxQueryPageNumberOff:
            message = Format(kImportStr3320, one, two);
            break;
        case kTxQueryPageNumberJump:
            message = Format(kImportStr3320, one, two) + "\r\n\r\nChoose Ignore to number as page " + one +
                      "\r\nor Override to number as page " + two;
            break;
        case kTxQueryLongLine:
            // A long line is only logged; nobody is asked and the answer is left alone.
            IMPORT_LOG(3, "TRANSCRIPT IMPORT LINE LENGTH ISSUE in transcript \"" +
                              (m_sTranscriptName.empty() ? std::string("Unknown") : m_sTranscriptName) +
                              "\" in file \"" + m_sInputPath + "\"");
            return 1;
        default:
            return 1;
    }
    // A page length that is off by one is adopted here. EndProgress shows it, and it stays in
    // force until SetOptions sets another.
    if (kind == kTxQueryOneLineShort || kind == kTxQueryOneLineOver) m_nLinesPerPage = v1;
    IMPORT_LOG(1, message);
    if (kind != kTxQueryStart)
        Report(std::to_string(kind) + ": Previous page was number " + std::to_string(m_nLastPageWritten) +
               ". " + message);
    else
        Report(message);
    // An automatic question takes its default from the style bits, with ignore before discard
    // before override, and ignore when none is set. Otherwise an interactive user is asked; with
    // no one to ask, the answer the parser came with stands.
    if (style & kTxStyleAutomatic) {
        *answer = (style & kTxStyleIgnoreDefault)     ? kTxAnswerIgnore
                  : (style & kTxStyleSecondDefault)   ? kTxAnswerDiscard
                  : (style & kTxStyleOverrideDefault) ? kTxAnswerOverride
                                                      : kTxAnswerIgnore;
    } else if (m_pUi && m_bInteractive) {
        int given = *answer;
        // m_nLastPageWritten is -1 until a page is written, so the dialog gets 0 at first.
        if (!m_pUi->AskQuery(std::max(0, m_nLastPageWritten), message, style, given)) {
            // This flag keeps Convert from showing an error and from drawing a last progress
            // state.
            m_bCancelled = true;
            Report("Aborted\r\n");
            return 0;
        }
        *answer = given;
    }
    if (*answer == kTxAnswerDiscard)
        Report("Discarded page\r\n");
    else if (*answer == kTxAnswerOverride)
        Report("Overrode page number\r\n");
    Report("\r\n");
    return 1;
}

// Collects lines in m_Lines until one carries kTxLinePageEnd, then writes them as one page. False
// means the page limit was reached or the writer failed.
bool CTextToScxConverter::WriteLine(const std::string& text, const std::string& timeStamp, int pageNumber,
                                    int lineNumber, int flags) {
    // Lines numbered 0 are kept only in indexed mode. Their header, footer and page-end flags
    // still count below.
    if (lineNumber != 0 || m_bIndexedMode) {
        std::optional<std::string> label;
        if (!timeStamp.empty()) label = timeStamp;
        m_Lines.push_back(std::make_unique<CNumberedLine>(lineNumber, text, label));
    }
    if (m_bKeepHeadersFooters) {
        if (flags & kTxLineHeader) m_sHeader = text;
        if (flags & kTxLineFooter) m_sFooter = text;
    }
    if (!(flags & kTxLinePageEnd)) return true;
    // m_nPagesWritten does not yet include this page: with 65535 written, the next one is refused.
    if (static_cast<std::size_t>(m_nPagesWritten) >= kMaxTranscriptPages) {
        RecordTooManyPages(m_sInputPath);
        return false;
    }
    std::uint32_t pageFlags = 0;
    // The same bit that CTXParseFile tests to count pages without line numbers.
    if (flags & kTxLineNoLineNumbers) pageFlags |= 2;
    if (flags & kTxLineSequencePage) pageFlags |= 1;
    CTranscriptPage page(static_cast<std::uint32_t>(pageNumber), pageFlags, std::move(m_Lines), m_sHeader,
                         m_sFooter);
    // A vector that was moved from holds no promised content, so it is emptied before the next
    // page uses it. Header and footer are cleared too, or a page without its own would inherit
    // them.
    m_Lines.clear();
    m_sHeader.clear();
    m_sFooter.clear();
    return m_Writer.WriteLump(page, static_cast<std::uint32_t>(pageNumber));
}

bool CTextToScxConverter::Finish() {
    if (m_bReportOpen) {
        m_ReportFile.Close();
        m_bReportOpen = false;
    }
    if (!m_bWriterOpen) return true;
    // Cleared before Close, so that Convert does not close the writer again when Close fails.
    m_bWriterOpen = false;
    return m_Writer.Close();
}

bool CTextToScxConverter::StartProgress(std::uint64_t inputLength) {
    // The phase is as long as the input in bytes, the measure against which GetInputPosition is
    // later shown.
    return m_Progress.Begin(m_pUi, inputLength, m_sInputPath, m_nStartingPage, m_nLinesPerPage);
}

bool CTextToScxConverter::UpdateProgress(std::uint64_t position, int lineNumber, int pageNumber) {
    return m_Progress.Step(position, pageNumber, lineNumber, m_nPagesWritten, m_nUnnumberedPages);
}

void CTextToScxConverter::EndProgress() {
    m_Progress.End(!m_bCancelled, m_nLastPageWritten, m_nLinesPerPage, m_nPagesWritten, m_nUnnumberedPages);
}

// Runs one whole conversion; true only when the text was read to its end and the output closed
// properly. The two early returns come before anything is opened, so they have nothing to undo.
bool CTextToScxConverter::Convert() {
    if (!m_bOptionsSet) return false;
    m_bCancelled = false;
    // The pre-parser lays each page out in a ring of lines: a page length beyond those the
    // wizard offers is refused before anything is read or written.
    if (!IsReadableLinesPerPage(m_nLinesPerPage)) {
        const std::string text =
            "The file " + m_sInputPath + " cannot be imported: " + LinesPerPageReason(m_nLinesPerPage) + ".";
        XErrSetError(kLinesPerPageErrorName, text.c_str());
        IMPORT_LOG(2, text);
        ShowErrorIfAny();
        return false;
    }
    XFile input;
    bool ok = input.Open(m_sInputPath.c_str(), XFILE_SHARE_DENYWRITE);
    if (ok) m_pPreParser.reset(m_bUseIndexed ? InitConvertTZ8to10(input) : CreatePreParser(input));
    m_bLine1Varies = false;
    m_nPagesWritten = 0;
    // The order matters: progress starts only when there is a parser. EndProgress below runs in
    // either case and does nothing if progress never began.
    ok = ok && m_pPreParser && StartProgress(static_cast<std::uint64_t>(std::max(0L, input.GetLength())));
    m_nLastPageWritten = -1;
    m_nUnnumberedPages = 0;
    if (ok) {
        CBaseTXPreParser& parser = *m_pPreParser;
        parser.SetQueryCallback(&CTextToScxConverter::QueryThunk, this);
        std::string last1, last2;
        int line1Count = 0;
        std::string text, time;
        int page = 0, line = 0, flags = 0;
        for (;;) {
            if (!parser.GetLine(&text, &time, &page, &line, &flags)) {
                // Cancelled, or the input failed: either way the text is not all there.
                ok = false;
                break;
            }
            // Taking the larger page number keeps the display from falling back when a line
            // carries a lower one. False means the user cancelled.
            if (!UpdateProgress(parser.GetInputPosition(), line, std::max(page, m_nLastPageWritten))) {
                m_bCancelled = true;
                ok = false;
                break;
            }
            // The line that carries this flag is not written.
            if (flags & kTxLineEndOfInput) break;
            if (line == 1 && (flags & kTxLineText)) {
                // Set when a nonblank first line differs from the one before, and that one from
                // its own predecessor. First lines "A", "B", "C" set it; "A", "A", "B" do not. The
                // count of 2 makes sure both remembered texts are real.
                if (!m_bLine1Varies && line1Count >= 2 && !IsBlankText(text.c_str()) &&
                    !(flags & kTxLineNoLineNumbers) && text != last1 && last1 != last2)
                    m_bLine1Varies = true;
                last2 = last1;
                last1 = text;
                ++line1Count;
            }
            if (!WriteLine(text, time, page, line, flags)) {
                ok = false;
                break;
            }
            if (flags & kTxLinePageEnd) {
                // Read while the count is still 0, so the start time comes from the first page.
                if (m_nPagesWritten == 0) m_nStartTime = parser.GetLastTime();
                ++m_nPagesWritten;
                m_nLastPageWritten = page;
                // With a setting of -1 every page counts as unnumbered.
                if ((flags & kTxLineNoLineNumbers) || m_nLeadingUnnumbered == -1) ++m_nUnnumberedPages;
            }
            // Both flags are needed: the last page is complete only at its own end, not at its
            // first line.
            if ((flags & (kTxLinePageEnd | kTxLineLastPage)) == (kTxLinePageEnd | kTxLineLastPage)) break;
        }
        // The output counts only once it is closed; a failing Finish leads to the clean-up below.
        if (ok) ok = Finish();
    }
    // A cancel noted in OnQuery fails the run however the loop ended.
    if (m_bCancelled) ok = false;
    if (!ok) {
        ShowErrorIfAny();
        // Nothing half-written is left behind as if it were a transcript.
        if (m_bReportOpen) {
            m_ReportFile.Close();
            m_bReportOpen = false;
        }
        if (m_bWriterOpen) {
            m_Writer.Close();
            m_bWriterOpen = false;
        }
        // The overload with an error code keeps a failed removal from throwing.
        std::error_code error;
        if (m_bOutputCreated) std::filesystem::remove(m_sOutputPath, error);
    }
    EndProgress();
    // The map has to be taken before the parser is destroyed on the next line.
    if (m_pPreParser) m_VideoMap = m_pPreParser->GetVideoMap();
    // The parser was attached to the local input, so it must go before this function returns.
    m_pPreParser.reset();
    return ok;
}

bool CTextToScxConverter::ConvertIndexed() {
    m_bUseIndexed = true;
    const bool ok = Convert();
    // Switched off again, so that a later plain Convert does not look for an index.
    m_bUseIndexed = false;
    return ok;
}

// Reads the whole list before passing anything on, so a failed read leaves the parser untouched
// for LoadZPN.
bool CTextToScxConverter::LoadZPX(const std::string& path, CTZV8to10PreParser* parser) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        IMPORT_LOG(0, "Can't find an .zpx file '" + path + "'");
        return false;
    }
    std::vector<SZPXRecord> records;
    LZPXFile* index = new LZPXFile(path);
    try {
        index->GetRecords(records);
    } catch (const TZFC::LFileException& failure) {
        // The index is given back with Release, on this path as on the normal one.
        index->Release();
        IMPORT_LOG(0, "Failed to open the .zpx file '" + path + "': " + failure.What());
        return false;
    }
    index->Release();
    IMPORT_LOG(0, "Succeeded in opening the .zpx file");
    // Records are taken in file order, because whether a line is the first of its page depends on
    // the page record before it.
    IndexWalk walk;
    for (const SZPXRecord& record : records) {
        // Kind 1 is a page and kind 0 a line. Lines with a negative index and other kinds are
        // passed over.
        if (record.m_nKind == 1)
            AddIndexedPage(walk, parser, record.m_nIndex, LZPXFile::RecordValue(record));
        else if (record.m_nKind == 0 && record.m_nIndex >= 0)
            AddIndexedLine(walk, parser, record.m_nIndex, LZPXFile::RecordValue(record));
    }
    return true;
}

// False only when the file cannot be opened; a bad list line is skipped and does not fail the
// load.
bool CTextToScxConverter::LoadZPN(const std::string& path, CTZV8to10PreParser* parser) {
    XFile file;
    if (!file.Open(path.c_str(), XFILE_SHARE_DENYWRITE)) return false;
    IndexWalk walk;
    std::string line;
    bool tooLong = false;
    // One list line: "P<ordinal>=<page number>" or "L<ordinal>=<line number>[,...]"; lines of
    // 128 characters or more, without "=" or with numbers out of range are passed over.
    const auto take = [&] {
        if (tooLong || line.empty() || (line[0] != 'P' && line[0] != 'L')) return;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) return;
        int ordinal = 0;
        // In "P12=5" the equals sign is at 3, so two characters from position 1 give "12".
        if (!ParseIndexNumber(line.substr(1, equals - 1), 10, ordinal)) return;
        std::string value = line.substr(equals + 1);
        int number = 0;
        if (line[0] == 'P') {
            // A value of blanks only becomes empty here and is then refused by ParseIndexNumber.
            value.erase(0, value.find_first_not_of(' '));
            if (!ParseIndexNumber(value, 19, number)) return;
            AddIndexedPage(walk, parser, ordinal, number);
        } else {
            // The line number: at most five characters before the first comma.
            if (!ParseIndexNumber(value.substr(0, std::min<std::size_t>(value.find(','), 5)), 5, number))
                return;
            AddIndexedLine(walk, parser, ordinal, number);
        }
    };
    char buffer[4096];
    for (;;) {
        const int got = file.Read(buffer, sizeof buffer);
        if (got <= 0) break;
        // The line and tooLong live outside the read loop, so a list line split between two blocks
        // is joined.
        for (int i = 0; i < got; ++i) {
            const char c = buffer[i];
            // LF, CR LF and CR all end a list line; the empty line between CR and LF is passed over.
            if (IsLineEndByte(static_cast<unsigned char>(c))) {
                take();
                line.clear();
                tooLong = false;
            } else {
                if (line.size() < 127)
                    line += c;
                else
                    tooLong = true;
            }
        }
    }
    take();  // a last line without a line break counts
    return true;
}

void CTextToScxConverter::AddIndexedPage(IndexWalk& walk, CTZV8to10PreParser* parser, int ordinal,
                                         int number) {
    parser->AddPageNumber(ordinal, number);
    if (walk.adjusting) ReportTxHasAdjustedLineNumbers(number);
    // The next line decides afresh whether this page's numbers are raised.
    walk.firstLineOfPage = true;
    walk.adjusting = false;
}

void CTextToScxConverter::AddIndexedLine(IndexWalk& walk, CTZV8to10PreParser* parser, int ordinal,
                                         int value) {
    // A page whose first line carries 0 has all its numbered lines raised by one.
    if (walk.firstLineOfPage && value == 0) walk.adjusting = true;
    // After a page, the values 0, 1, 0, 2 become 1, 2, 0, 3. A 0 that is not first stays 0, and
    // the largest int is not raised, since it would overflow.
    if (!walk.firstLineOfPage && value == 0)
        parser->AddLineNumber(ordinal, 0);
    else
        parser->AddLineNumber(ordinal, walk.adjusting && value < 2147483647 ? value + 1 : value);
    walk.firstLineOfPage = false;
}

// Reads an optional sign and digits and ignores what follows, so "12abc" gives 12. On failure the
// value is left unchanged.
bool CTextToScxConverter::ParseIndexNumber(const std::string& text, std::size_t maxDigits, int& value) {
    std::size_t i = 0;
    const bool negative = !text.empty() && (text[0] == '-' || text[0] == '+') ? text[0] == '-' : false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    const std::size_t first = i;
    long long number = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // The sign does not count towards the limit, but leading zeros do.
        if (i - first >= maxDigits) return false;
        number = number * 10 + (text[i] - '0');
        // Checked at each digit, so the sum cannot overflow. 2147483648 itself passes here because
        // it is valid with a minus sign; without one it is refused below.
        if (number > 2147483648LL) return false;
    }
    if (i == first) return false;
    if (negative) number = -number;
    if (number > 2147483647LL) return false;
    value = static_cast<int>(number);
    return true;
}

void CTextToScxConverter::ReportTxHasAdjustedLineNumbers(int pageNumber) {
    char text[64];
    std::snprintf(text, sizeof text, "%d", pageNumber);
    IMPORT_LOG(3, "TRANSCRIPT PAGE NUMBER CHANGE: In \"" + m_sTranscriptName + "\", on page # " + text +
                      " the line numbers were incremented by one.");
}

CTextToScxStructure::CTextToScxStructure() = default;

CTextToScxStructure::~CTextToScxStructure() {
    // The parser may hold a plain pointer to m_pStructure. Members of this class are destroyed
    // before those of the base, so the parser has to be dropped first.
    m_pPreParser.reset();
}

CBaseTXPreParser* CTextToScxStructure::CreatePreParser(XFile& input) {
    CBaseTXPreParser* parser = CTextToScxConverter::CreatePreParser(input);
    // When AttachStructure fails it has already deleted the parser, so null is all that may be
    // returned.
    return parser && AttachStructure(parser) ? parser : nullptr;
}

CBaseTXPreParser* CTextToScxStructure::InitConvertTZ8to10(XFile& input) {
    IMPORT_LOG(0, "CTextToScxStructure::InitConvertTZ8to10");
    CBaseTXPreParser* parser = CTextToScxConverter::InitConvertTZ8to10(input);
    if (!parser || !AttachStructure(parser)) return nullptr;
    // Continuation lines (line number 0) are written too.
    m_bIndexedMode = true;
    return parser;
}

// Readies the structure side for a run. It takes a parser not yet owned by m_pPreParser and
// deletes it on failure, so the caller must not touch it after false.
bool CTextToScxStructure::AttachStructure(CBaseTXPreParser* parser) {
    m_pStructure.reset();
    // Items of an earlier run are cleared even when no structure is wanted this time.
    if (m_pAuxData) m_pAuxData->m_structItems.Clear();
    if (m_bStructureWanted) {
        m_pStructure.reset(CreateStructureParser());
        if (!m_pStructure) {
            XErrReport("XERR_OUTOFMEMORY");
            delete parser;
            return false;
        }
        // The parser is given only a pointer; the structure parser stays owned here and must
        // outlive its use.
        parser->SetStructureParser(m_pStructure.get());
    }
    return true;
}

bool CTextToScxStructure::Finish() {
    if (m_bStructureWanted && m_pStructure) {
        // The order is fixed: flush what is still pending, detach the parser so that it keeps no
        // dead pointer, then destroy. Convert comes here only after a complete read, so a failed
        // run is not flushed.
        m_pStructure->FlushStructure();
        if (m_pPreParser) m_pPreParser->SetStructureParser(nullptr);
        m_pStructure.reset();
    }
    return CTextToScxConverter::Finish();
}
