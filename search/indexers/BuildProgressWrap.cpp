/*
 * Turns the steps of an index build into status texts and positions for a progress sink. A build
 * starts files, counts pages, merges rows and optimizes, while the overall position climbs through
 * fixed bands. The sink can set the shared cancel flag during a report, and the step methods
 * return false once it is set, so a caller has to check their result.
 */
#include "search/indexers/BuildProgressWrap.h"

#include <algorithm>
#include <cstddef>

namespace {

// Pages move the overall position from 1000 to 9000, merged rows from 9000 to 9900.
constexpr int kIndexStart = 1000;
constexpr int kMergeStart = 9000;
constexpr int kOptimizeStart = 9900;
constexpr unsigned kPagesPerReport = 10;
constexpr unsigned kRowsPerReport = 250;

// done of total as a share of `span`, never past the whole span.
int share(unsigned done, unsigned total, int span) {
    // A total of zero counts as finished, which also avoids dividing by zero.
    if (total == 0) return span;
    // Multiplied in 64 bits so that large counts do not overflow: 10 of 40 pages over a span of
    // 8000 give 2000, an overall position of 3000.
    const unsigned long long part = static_cast<unsigned long long>(std::min(done, total)) * span / total;
    return static_cast<int>(part);
}

// The prefix followed by the number in decimal, as snprintf's "%s%u" writes it; the steps of a
// build make one such line per transcript line and per word, where snprintf would cost more than
// the step itself.
class NumberedLine {
public:
    NumberedLine(const char* prefix, unsigned number) {
        char digits[10];
        int count = 0;
        // Digits come out lowest first and are copied in reverse below; the do loop gives zero its
        // one digit.
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        std::size_t at = 0;
        // Cuts the prefix at 32 - 10 - 1 = 21 characters, leaving room for ten digits and the
        // terminator.
        while (prefix[at] != '\0' && at < sizeof m_text - sizeof digits - 1) {
            m_text[at] = prefix[at];
            ++at;
        }
        while (count > 0) m_text[at++] = digits[--count];
        m_text[at] = '\0';
    }
    const char* c_str() const { return m_text; }

private:
    char m_text[32];
};

}  // namespace

// A null sink is replaced by a plain CBuildProgress, so later calls need no null check. m_sink
// refers to the owned object and relies on m_ownedSink being initialized first.
CBuildProgressWrap::CBuildProgressWrap(std::unique_ptr<CBuildProgress> sink)
    : m_ownedSink(sink ? std::move(sink) : std::make_unique<CBuildProgress>()), m_sink(*m_ownedSink) {
    SetStatus("Initializing files...");
    SetDetailLine("");
    m_sink.SetRange(0, kScale);
    Report(0, 0);
}

// Borrows the sink: nothing is reported at the start, and the destructor sends neither Complete
// nor End.
CBuildProgressWrap::CBuildProgressWrap(CBuildProgress& sink) : m_sink(sink) {}

CBuildProgressWrap::~CBuildProgressWrap() {
    if (!m_ownedSink) return;
    if (!m_bCancel) m_sink.Complete();
    m_sink.End(m_bCancel);
}

void CBuildProgressWrap::SetStatus(const char* status) {
    m_strStatus = status;
    m_sink.SetStatusText(status);
}

void CBuildProgressWrap::SetDetailLine(const char* detail) {
    m_strDetail = detail;
    m_sink.SetDetailText(detail);
}

void CBuildProgressWrap::Report(int filePosition, int overallPosition) {
    m_sink.SetProgress(filePosition, overallPosition, &m_bCancel);
}

bool CBuildProgressWrap::StartFile(unsigned pageCount) {
    m_nPageCount = pageCount;
    m_nPagesDone = 0;
    SetStatus("Indexing file");
    SetDetailLine("Loading document into memory ...");
    Report(0, kIndexStart);
    return !m_bCancel;
}

bool CBuildProgressWrap::NextPage() {
    SetDetailLine(NumberedLine("Page Count: ", m_nPagesDone + 1).c_str());
    ++m_nPagesDone;
    // Reports on every tenth page, so a cancel set during a report is normally seen with that
    // page's return value.
    if (m_nPagesDone % kPagesPerReport == 0) {
        Report(share(m_nPagesDone, m_nPageCount, kScale),
               kIndexStart + share(m_nPagesDone, m_nPageCount, kMergeStart - kIndexStart));
    }
    return !m_bCancel;
}

bool CBuildProgressWrap::FileDone() {
    ++m_nFilesDone;
    return !m_bCancel;
}

bool CBuildProgressWrap::SetDetail(const char* text) {
    SetDetailLine(text ? text : "");
    return !m_bCancel;
}

bool CBuildProgressWrap::StartMerge(unsigned rowCount) {
    m_nRowCount = rowCount;
    m_nRowsDone = 0;
    SetStatus("Merging index files...");
    SetDetailLine("");
    Report(0, kMergeStart);
    return !m_bCancel;
}

bool CBuildProgressWrap::NextRow() {
    ++m_nRowsDone;
    SetDetailLine(NumberedLine("Row: ", m_nRowsDone).c_str());
    if (m_nRowsDone % kRowsPerReport == 0) {
        Report(share(m_nRowsDone, m_nRowCount, kScale),
               kMergeStart + share(m_nRowsDone, m_nRowCount, kOptimizeStart - kMergeStart));
    }
    return !m_bCancel;
}

bool CBuildProgressWrap::Optimizing() {
    SetStatus("Optimizing index...");
    SetDetailLine("");
    Report(kScale, kOptimizeStart);
    return !m_bCancel;
}
