/*
 * Exports a transcript as an RTF document: ExportToRtf opens the file, writes a header, the pages
 * with page breaks between them and a trailer, then closes it and reports a failure to the user.
 * All output goes through Put, which keeps the first error in m_nWriteError and writes nothing
 * after it. WritePage sets m_nLineSpacing from the page's line count, and PutParagraph uses it for
 * each paragraph, so lines must be written from within WritePage. Braces are balanced across
 * methods: the trailer closes what the header opens.
 */
#include "transcript/text/TxRtfWriter.h"

#include <cerrno>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/FileSystem.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/sys/LastError.h"
#include "transcript/container/TXFile.h"

namespace {

// Every page's lines share this height (600 points, in twips).
constexpr int kPageTextHeight = 12000;
// A page without lines is spaced like a page of the usual 25 lines.
constexpr int kUsualLinesPerPage = 25;

// Paragraph heads take the page's line spacing; the text follows the head.
constexpr const char* kNumberedHead = "\\pard\\plain \\ql \\li0\\ri0\\sl%d\\slmult1\\linemod1\\f2\\fs22   ";
// Same head with \noline, which keeps the paragraph out of the reader's line numbering.
constexpr const char* kUnnumberedHead =
    "\\pard\\plain \\ql \\li0\\ri0\\sl%d\\slmult1\\noline\\linemod0\\f2\\fs22   ";
constexpr const char* kParagraphEnd = "\\par\r\n";
// RTF readers ignore a bare line break in the source, so this leaves the paragraph open.
constexpr const char* kOpenEnd = "\r\n";

// This is a printf format with one int, the first page number, from which the reader counts on; a
// literal percent sign in it would have to be doubled. It leaves two groups open, the document's
// and the one around the pages, for WriteTrailer to close.
constexpr const char* kHeaderText =
    "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\\deflang1033\\deflangfe1033\r\n"
    "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}"
    "{\\f2\\fmodern\\fcharset0\\fprq1 Courier New;}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue255;}\r\n"
    "{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 "
    "\\f2\\fs22\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 \\snext0 Normal;}\r\n"
    "{\\*\\cs10 \\additive \\ssemihidden Default Paragraph Font;}\r\n"
    "{\\*\\cs16 \\additive \\sbasedon10 page number;}\r\n"
    "{\\*\\cs17 \\additive \\sbasedon10 line number;}}\r\n"
    "{\\*\\generator Tessaly Folvia;}\r\n"
    "\\sectd \\psz1\\pgnrestart\\pgnstart%d\\linemod1\\linex0\\sectdefaultcl\\sftnbj\r\n"
    "{\\header \\pard\\plain \\qr "
    "\\li0\\ri0\\widctlpar\\pvpara\\phmrg\\posxr\\posy0\\aspalpha\\aspnum\\faauto"
    "\\adjustright\\rin0\\lin0\\itap0 \\f2\\fs22 "
    "{\\field{\\*\\fldinst {\\cs16 PAGE }}{\\fldrslt {\\cs16\\lang1024\\langfe1024\\noproof 1}}}"
    "{\\cs16 \\par }}\r\n"
    "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang {\\pntxta .}}\r\n"
    "{\\*\\pnseclvl2\\pnucltr\\pnstart1\\pnindent720\\pnhang {\\pntxta .}}\r\n"
    "{\\*\\pnseclvl3\\pndec\\pnstart1\\pnindent720\\pnhang {\\pntxta .}}\r\n"
    "{\\*\\pnseclvl4\\pnlcltr\\pnstart1\\pnindent720\\pnhang {\\pntxta )}}\r\n"
    "{\\*\\pnseclvl5\\pndec\\pnstart1\\pnindent720\\pnhang {\\pntxtb (}{\\pntxta )}}\r\n"
    "{\\*\\pnseclvl6\\pnlcltr\\pnstart1\\pnindent720\\pnhang {\\pntxtb (}{\\pntxta )}}\r\n"
    "{\\*\\pnseclvl7\\pnlcrm\\pnstart1\\pnindent720\\pnhang {\\pntxtb (}{\\pntxta )}}\r\n"
    "{\\*\\pnseclvl8\\pnlcltr\\pnstart1\\pnindent720\\pnhang {\\pntxtb (}{\\pntxta )}}\r\n"
    "{\\*\\pnseclvl9\\pnlcrm\\pnstart1\\pnindent720\\pnhang {\\pntxtb (}{\\pntxta )}}\r\n"
    "\\pard\\plain \\ql \\li0\\ri0\\sl480\\slmult1\\f2\\fs22\\margl1400\\margr800\\margt1400\\margb1400 "
    "{\r\n";

std::string Formatted(const char* format, int value) {
    // Measuring first lets the long header and the short paragraph heads share one function
    // without a fixed limit. The format must take exactly one int.
    const int length = std::snprintf(nullptr, 0, format, value);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, value);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string SystemMessage(int error) {
    std::string text = plat::sys::errorText(plat::sys::errorFromErrno(error));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Closes the file however the export ends; Close reports whether the last bytes reached it.
class OutputFile {
public:
    explicit OutputFile(std::FILE* file) : m_file(file) {}
    ~OutputFile() {
        // Close sets the pointer to null, so the file is not closed a second time here.
        if (m_file) std::fclose(m_file);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* Get() const { return m_file; }
    int Close() {
        // errno is read right after the failed close, before another call can change it. The file
        // counts as closed even on failure, so Close may be called only once.
        const int result = std::fclose(m_file) == 0 ? 0 : errno;
        m_file = nullptr;
        return result;
    }

private:
    std::FILE* m_file;
};

}  // namespace

bool CTxRtfWriter::ExportToRtf(CTXFile& transcript, const std::string& path) {
    // WriteHeader reads the first page number through this pointer, so it must be set before the
    // header is written.
    m_pTranscript = &transcript;
    // Cleared for each export; an error left from an earlier one would make Put write nothing.
    m_nWriteError = 0;
    const std::optional<std::string> hostPath = plat::fs::hostPath(path);
    // A path without a host form ends in the same message as a failed open. Mode "w" empties an
    // existing file at once.
    std::FILE* opened = hostPath ? std::fopen(hostPath->c_str(), "w") : nullptr;
    if (!opened) {
        plat::msgbox::show("Unable to create file " + path +
                               ".\nThe file may exist and be read-only, or in use by another application.",
                           "", plat::msgbox::MB_OK | plat::msgbox::MB_ICONERROR);
        return false;
    }
    OutputFile file(opened);

    WriteHeader(file.Get());
    for (unsigned index = 0; index < transcript.GetPageCount() && m_nWriteError == 0; ++index) {
        // The break is written before the page is fetched, so a page that cannot be read still
        // takes up an empty page and later pages keep their place in the reader's page count.
        if (index > 0) Put(file.Get(), "\\page\r\n");
        CTranscriptPage* page = transcript.GetPage(index);
        if (!page) continue;
        WritePage(file.Get(), *page);
        transcript.ReleasePage(page);
    }
    WriteTrailer(file.Get());

    // Buffered bytes may fail only when they are flushed by the close.
    const int closeError = file.Close();
    // The first write error takes precedence, because a failing close is then usually a
    // consequence of it.
    const int error = m_nWriteError != 0 ? m_nWriteError : closeError;
    if (error == 0) return true;
    const std::string message = SystemMessage(error);
    VXLogPPError(KVO_LOG_LOCATION("Failed to write RTF file: " + path + " with error: " + message).c_str());
    plat::msgbox::show("Unable to write file " + path + ".\n" + message, "",
                       plat::msgbox::MB_OK | plat::msgbox::MB_ICONERROR);
    return false;
}

void CTxRtfWriter::WriteHeader(std::FILE* file) {
    const int firstPageNumber = m_pTranscript ? static_cast<int>(m_pTranscript->GetPageNumber(0)) : 1;
    Put(file, Formatted(kHeaderText, firstPageNumber));
}

void CTxRtfWriter::WritePage(std::FILE* file, const CTranscriptPage& page) {
    const int lines = page.GetPhysicalLineCount();
    // Physical lines are counted because each becomes its own paragraph: 25 lines give 480, 30
    // give 400. The fallback also prevents a division by zero.
    m_nLineSpacing = kPageTextHeight / (lines > 0 ? lines : kUsualLinesPerPage);
    Put(file,
        Formatted("\\pard\\plain \\ql \\li0\\ri0\\sl%d\\slmult1\\nowidctlpar\\faauto\\rin0\\lin0\\itap0\\f2"
                  "\\fs22\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033{",
                  m_nLineSpacing));
    for (const CNumberedLine* line = page.GetFirstLine(); line; line = line->GetNext())
        WriteLine(file, page, *line, line == page.GetFirstLine(), line->GetNext() == nullptr);
    // Ends the page's group and returns to plain paragraph settings. What follows starts with a
    // backslash or a brace, which also ends the last control word.
    Put(file, "}\\pard\\plain \\ql \\li0\\ri0\\sl480\\slmult1\\nowidctlpar\\faauto\\rin0\\lin0\\itap0");
}

// A numbered line's text may hold line feeds. Its first physical line is an RTF-numbered
// paragraph; the continuation after the last break is unnumbered, so that RTF line numbers
// stay those of the transcript. The page's last paragraph is left open for the page break.
void CTxRtfWriter::WriteLine(std::FILE* file, const CTranscriptPage&, const CNumberedLine& line,
                             bool firstLine, bool lastLine) {
    std::string segment;
    bool firstSegment = true;
    bool hadBreak = false;
    // The last line of a page ends open, except that the first paragraph of a one-line page still
    // gets its \par. The lambda reads `firstSegment` at each call, so it must run before that flag
    // is cleared.
    auto numberedTail = [&] { return lastLine && !(firstLine && firstSegment) ? kOpenEnd : kParagraphEnd; };
    for (const char c : line.GetText()) {
        if (c == '\r' || c == '\n') {
            PutParagraph(file, kNumberedHead, numberedTail(), segment);
            segment.clear();
            firstSegment = false;
            hadBreak = true;
            continue;
        }
        // These three characters are RTF syntax, so "{a}" is written as "\{a\}"; other characters
        // pass unchanged.
        if (c == '\\' || c == '{' || c == '}') segment += '\\';
        segment += c;
    }
    // Text that ends in a break comes here with an empty segment and still gets its unnumbered
    // paragraph.
    if (hadBreak)
        PutParagraph(file, kUnnumberedHead, lastLine ? kOpenEnd : kParagraphEnd, segment);
    else
        PutParagraph(file, kNumberedHead, numberedTail(), segment);
}

void CTxRtfWriter::WriteTrailer(std::FILE* file) {
    // One brace closes the group around the pages, the other the document.
    Put(file, "}}\r\n");
}

void CTxRtfWriter::PutParagraph(std::FILE* file, const char* head, const char* tail,
                                const std::string& text) {
    // Only the head is used as a format; the text is added afterwards, so a percent sign in the
    // transcript stays as it is.
    Put(file, Formatted(head, m_nLineSpacing) + text + tail);
}

// After the first failure nothing more is written: the export fails with that error.
void CTxRtfWriter::Put(std::FILE* file, const std::string& text) {
    if (m_nWriteError != 0 || text.empty()) return;
    // fwrite need not set errno, so it is cleared first and EIO stands in when it stays 0. A short
    // write thus always leaves a nonzero error, which stops the page loop and fails the export.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size())
        m_nWriteError = errno != 0 ? errno : EIO;
}
