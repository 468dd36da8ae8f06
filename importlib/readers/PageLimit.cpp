#include "importlib/readers/PageLimit.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/text/LogLocation.h"
#include "foundation/text/TextEncoding.h"
#include "importlib/readers/PageHeading.h"

std::string TooManyPagesReason(std::size_t ceiling) {
    return "it has more than " + std::to_string(ceiling) + " pages, more than a transcript can hold";
}

void RecordTooManyPages(const std::string& inputFile, std::size_t ceiling) {
    const std::string text = "The file " + inputFile + " cannot be imported: " + TooManyPagesReason(ceiling) + ".";
    XErrSetError(kTooManyPagesErrorName, text.c_str());
    if (CVXLogger* logger = CVXLogger::GetLogger(); logger && logger->LoggingAtLevel(2))
        logger->Log(2, KVO_LOG_LOCATION(text).c_str());
}

namespace {

// Counts pages line by line, deciding on a "Page N" line once the line after it is known.
class CPageCounter {
public:
    explicit CPageCounter(std::size_t stopAbove) : m_stopAbove(stopAbove) {}

    // One line, without its line end.
    void Line(std::string_view text) {
        const bool blank = text.find_first_not_of(" \t\x1A") == std::string_view::npos;
        if (m_pending) Resolve(blank);
        if (blank) return;
        int number = 0;
        SPageHeadingSpan span;
        if (ReadPageHeading(text, number, span) && (!m_text || (m_opened && m_body))) {
            m_pending = true;
            m_pendingTop = !m_text;
            m_pendingSpan = span;
            m_pendingNumber = number;
            m_text = true;
            return;
        }
        if (m_text && m_opened) m_body = true;
        m_text = true;
    }
    void FormFeed() {
        if (m_pending) Resolve(true);
        if (m_text) ++m_pages;
        m_text = m_opened = m_body = false;
    }
    std::size_t End() {
        FormFeed();
        return m_pages;
    }
    bool Passed() const { return m_pages > m_stopAbove; }
    // The first heading whose number does not follow the one of the heading before, and that one.
    int OutOfSequence() const { return m_outOfSequence; }
    int OutOfSequenceAfter() const { return m_outOfSequenceAfter; }

private:
    void Resolve(bool nextBlank) {
        m_pending = false;
        if (m_pendingTop) {
            // The page opens with a heading: the first such one sets their look.
            m_opened = !m_look.Known() || m_look.Matches(m_pendingSpan, nextBlank);
            if (!m_look.Known()) m_look.Set(m_pendingSpan, nextBlank);
            if (m_opened) Opened(m_pendingNumber);
            return;
        }
        if (!m_look.Matches(m_pendingSpan, nextBlank)) {
            m_body = true;
            return;
        }
        ++m_pages;  // the heading ends the page before it and opens the next
        m_opened = true;
        m_body = false;
        Opened(m_pendingNumber);
    }
    void Opened(int number) {
        if (m_lastNumber > 0 && number != (m_lastNumber < 2147483647 ? m_lastNumber + 1 : m_lastNumber) &&
            m_outOfSequence == 0) {
            m_outOfSequence = number;
            m_outOfSequenceAfter = m_lastNumber;
        }
        m_lastNumber = number;
    }

    std::size_t m_stopAbove;
    std::size_t m_pages = 0;
    SPageHeadingLook m_look;
    bool m_text = false;    // the page holds more than blanks
    bool m_opened = false;  // it opened with a heading
    bool m_body = false;    // and holds text after that heading
    bool m_pending = false;
    bool m_pendingTop = false;
    SPageHeadingSpan m_pendingSpan;
    int m_pendingNumber = 0;
    int m_lastNumber = 0;
    int m_outOfSequence = 0;
    int m_outOfSequenceAfter = 0;
};

}  // namespace

STextPageScan ScanTextPages(const std::string& hostPath, std::size_t stopAbove) {
    STextPageScan scan;
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return scan;
    // Form feeds, line ends and headings are ASCII, the same in Windows-1252 and UTF-8; a text in
    // UTF-16 is read through its conversion. The byte-order mark is no text: read as text it
    // would stand before the first heading, which would then open no page.
    char mark[3] = {};
    in.read(mark, 3);
    const bool utf16 = in.gcount() >= 2 &&
                       ((mark[0] == '\xFF' && mark[1] == '\xFE') || (mark[0] == '\xFE' && mark[1] == '\xFF'));
    const bool utf8 = in.gcount() == 3 && mark[0] == '\xEF' && mark[1] == '\xBB' && mark[2] == '\xBF';
    in.clear();
    in.seekg(utf16 ? 2 : utf8 ? 3 : 0);
    CUserTextReader reader;
    reader.Start(!utf16              ? plat::text::Encoding::Windows1252
                 : mark[0] == '\xFF' ? plat::text::Encoding::Utf16LE
                                     : plat::text::Encoding::Utf16BE,
                 [&in](char* into, std::size_t room) {
                     in.read(into, static_cast<std::streamsize>(room));
                     return in.bad() ? -1L : static_cast<long>(in.gcount());
                 });
    // A line longer than this is no heading; only its start is kept.
    constexpr std::size_t kLongestHeading = 256;
    std::vector<char> buffer(1 << 16);
    std::string line;
    bool lineTooLong = false;
    bool afterCr = false;
    CPageCounter counter(stopAbove);
    const auto endLine = [&] {
        counter.Line(lineTooLong ? std::string_view("too long") : std::string_view(line));
        line.clear();
        lineTooLong = false;
    };
    for (long got; (got = reader.Read(buffer.data(), buffer.size())) > 0;) {
        for (long i = 0; i < got; ++i) {
            const char c = buffer[static_cast<std::size_t>(i)];
            const bool lf = c == '\n';
            if (lf && afterCr) {
                afterCr = false;
                continue;  // the LF of CR LF
            }
            afterCr = c == '\r';
            if (lf || c == '\r') {
                endLine();
            } else if (c == '\f') {
                endLine();
                counter.FormFeed();
            } else if (line.size() < kLongestHeading) {
                line += c;
            } else {
                lineTooLong = true;
            }
            if (counter.Passed()) {
                scan.pages = stopAbove + 1;
                return scan;
            }
        }
    }
    if (!line.empty()) endLine();
    scan.pages = std::min(counter.End(), stopAbove + 1);
    if (counter.OutOfSequence() > 0)
        scan.outOfSequence = PageHeadingsOutOfSequence(counter.OutOfSequence(), counter.OutOfSequenceAfter());
    return scan;
}

std::string LinesPerPageRange() {
    return "a transcript page holds " + std::to_string(kMinTextLinesPerPage) + " to " +
           std::to_string(kMaxTextLinesPerPage) + " lines";
}

std::string LinesPerPageReason(int linesPerPage) {
    return "it gives " + std::to_string(linesPerPage) + " lines per page; " + LinesPerPageRange();
}
