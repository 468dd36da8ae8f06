#include "transcript/text/TranscriptContext.h"

#include <deque>
#include <string>
#include <vector>

#include "transcript/container/TXFile.h"
#include "transcript/text/TranscriptPhysicalLines.h"

namespace {

// One physical line of a transcript, holding its page while it is there.
class LineCursor {
public:
    explicit LineCursor(CTXFile& file) : m_file(file) {}
    ~LineCursor() { m_file.ReleasePage(m_page); }
    LineCursor(const LineCursor&) = delete;
    LineCursor& operator=(const LineCursor&) = delete;

    // Places the cursor on the physical line of `point` (in index form).
    bool Place(CTranscriptPoint point) {
        int index = 0;
        if (!m_file.GetPhysicalLineIndex(point.GetPage(), static_cast<int>(point.GetLine()),
                                         static_cast<int>(point.GetPosition()), index))
            return false;
        m_file.ReleasePage(m_page);
        m_pageIndex = point.GetPage();
        m_page = m_file.GetPage(m_pageIndex);
        if (!m_page) return false;
        m_index = std::max(0, std::min(index, m_page->GetPhysicalLineCount() - 1));
        return true;
    }
    bool Forward() { return AdvancePhysicalLine(m_file, m_page, m_index, m_pageIndex); }
    bool Backward() { return RetreatPhysicalLine(m_file, m_page, m_index, m_pageIndex); }
    bool Move(int step) { return step > 0 ? Forward() : Backward(); }

    unsigned PageIndex() const { return m_pageIndex; }
    int PhysicalIndex() const { return m_index; }
    bool SameLine(const LineCursor& other) const {
        return m_pageIndex == other.m_pageIndex && m_index == other.m_index;
    }
    bool Before(const LineCursor& other) const {
        return m_pageIndex < other.m_pageIndex ||
               (m_pageIndex == other.m_pageIndex && m_index < other.m_index);
    }
    int LineNumber() const {
        int number = 0;
        int flags = 0;
        Read(number, flags);
        return number;
    }
    int Flags() const {
        int number = 0;
        int flags = 0;
        Read(number, flags);
        return flags;
    }
    CTranscriptPoint Point(unsigned position) const {
        return CTranscriptPoint(m_pageIndex, static_cast<unsigned>(LineNumber()), position);
    }

private:
    void Read(int& number, int& flags) const {
        std::string text;
        int offset = 0;
        if (m_page) m_page->GetPhysicalLine(m_index, text, 1, offset, number, flags);
    }

    CTXFile& m_file;
    CTranscriptPage* m_page = nullptr;
    unsigned m_pageIndex = 0;
    int m_index = 0;
};

int MoveBy(LineCursor& cursor, int lines, int step) {
    int moved = 0;
    while (moved < lines && cursor.Move(step)) ++moved;
    return moved;
}

enum class Kind { Other, Question, Answer };

Kind KindOf(int flags) {
    if (flags & TXLINE_QUESTION) return Kind::Question;
    if (flags & TXLINE_ANSWER) return Kind::Answer;
    return Kind::Other;
}

// A run of consecutive physical lines of one kind: a question block, an answer block, or lines
// that are neither.
struct Run {
    Kind kind;
    int length;
};

// One growing side of the context. The start side walks backward and is done with the
// current exchange once it has left a question block; the end side walks forward and is done
// once it has left an answer block.
struct Side {
    Side(CTXFile& file, int direction, Kind target) : cursor(file), step(direction), doneKind(target) {}

    LineCursor cursor;
    int step;
    Kind doneKind;
    int counted = 0;
    int exits = 0;         // blocks the side has walked out of
    bool stopped = false;  // at an end of the transcript
    bool frozen = false;   // no longer grows: the other side supplies the last exchange
    bool done = false;     // has supplied its part of the current exchange
};

class ExchangeWalk {
public:
    ExchangeWalk(CTXFile& file) : m_start(file, -1, Kind::Question), m_end(file, +1, Kind::Answer) {}

    bool Begin(CTranscriptPoint start, CTranscriptPoint end, CTXFile& file) {
        if (!m_start.cursor.Place(start) || !m_end.cursor.Place(end)) return false;
        if (m_end.cursor.Before(m_start.cursor) && !m_end.cursor.Place(start)) return false;
        m_singleLine = m_start.cursor.SameLine(m_end.cursor);
        // The runs of the hit's own lines.
        LineCursor walk(file);
        walk.Place(start);
        m_runs.push_back({KindOf(walk.Flags()), 1});
        m_hitLines = 1;
        while (walk.Before(m_end.cursor) && walk.Forward()) {
            ++m_hitLines;
            const Kind kind = KindOf(walk.Flags());
            if (kind == m_runs.back().kind)
                ++m_runs.back().length;
            else
                m_runs.push_back({kind, 1});
        }
        m_hitKind = m_runs.front().kind;
        return true;
    }

    void Run(int exchanges, int lineLimit, bool useLimit) {
        int count = CountExchanges();
        for (;;) {
            if (count >= exchanges) {
                DropUnfinishedRuns();
                return;
            }
            if (useLimit && Lines() >= lineLimit) return;
            bool moved = false;
            for (Side* side : {&m_start, &m_end}) {
                Side& other = side == &m_start ? m_end : m_start;
                if (side->stopped || side->frozen || (side->done && !other.stopped)) continue;
                moved = true;
                if (!Step(*side, side == &m_start) && !side->stopped) continue;
                const int now = CountExchanges();
                if (now == count) continue;
                count = now;
                m_start.done = m_end.done = false;
                if (exchanges >= 2 && count == exchanges - 1) FreezeOneSide();
                break;
            }
            if (!moved) {
                // Both sides wait, or neither can move: let waiting sides go on once more.
                const bool startIdle = m_start.stopped || m_start.frozen;
                const bool endIdle = m_end.stopped || m_end.frozen;
                if (!(m_start.done || m_end.done) || (startIdle && endIdle)) return;
                m_start.done = m_end.done = false;
            }
        }
    }

    const Side& StartSide() const { return m_start; }
    const Side& EndSide() const { return m_end; }

private:
    int Lines() const { return m_hitLines + m_start.counted + m_end.counted; }

    // Moves a side by one line; true when the side left a block (the line began a new run).
    bool Step(Side& side, bool front) {
        if (!side.cursor.Move(side.step)) {
            side.stopped = true;
            return false;
        }
        ++side.counted;
        const Kind kind = KindOf(side.cursor.Flags());
        ::Run& edge = front ? m_runs.front() : m_runs.back();
        if (kind == edge.kind) {
            ++edge.length;
            return false;
        }
        const Kind left = edge.kind;
        if (front) {
            m_runs.push_front({kind, 1});
            ++m_frontRuns;
        } else {
            m_runs.push_back({kind, 1});
        }
        ++side.exits;
        if (left == side.doneKind) side.done = true;
        return left != Kind::Other;
    }

    // Complete exchanges among the runs that the walk has left on both sides: a question block
    // followed by its answer block; for a hit within one line that is neither, also the answer
    // before it with the question after it.
    int CountExchanges() const {
        struct Block {
            Kind kind;
            std::size_t at;
        };
        std::vector<Block> blocks;
        // A block at an end of the transcript is bounded by that end; a frozen side's last
        // block was complete when the side stopped growing.
        const std::size_t first = m_start.frozen || m_start.stopped ? 0 : 1;
        const std::size_t last = m_end.frozen || m_end.stopped ? m_runs.size() : m_runs.size() - 1;
        for (std::size_t i = first; i < last; ++i)
            if (m_runs[i].kind != Kind::Other) blocks.push_back({m_runs[i].kind, i});
        const std::size_t hit = static_cast<std::size_t>(m_frontRuns);
        int count = 0;
        for (std::size_t i = 0; i + 1 < blocks.size();) {
            const bool questionThenAnswer =
                blocks[i].kind == Kind::Question && blocks[i + 1].kind == Kind::Answer;
            const bool aroundHit = m_singleLine && m_hitKind == Kind::Other &&
                                   blocks[i].kind == Kind::Answer && blocks[i + 1].kind == Kind::Question &&
                                   blocks[i].at < hit && hit < blocks[i + 1].at;
            if (questionThenAnswer || aroundHit) {
                ++count;
                i += 2;
            } else {
                ++i;
            }
        }
        return count;
    }

    // With all exchanges but one complete, the side that has grown more keeps what it has,
    // ending on the nearest line of its own kind of block.
    void FreezeOneSide() {
        Side& side = m_end.counted >= m_start.counted ? m_end : m_start;
        const bool front = &side == &m_start;
        const Kind keep = front ? Kind::Question : Kind::Answer;
        while (side.counted > 0 && KindOf(side.cursor.Flags()) != keep && side.cursor.Move(-side.step)) {
            --side.counted;
            ::Run& edge = front ? m_runs.front() : m_runs.back();
            if (--edge.length == 0) {
                if (front) {
                    m_runs.pop_front();
                    --m_frontRuns;
                } else {
                    m_runs.pop_back();
                }
            }
        }
        side.frozen = true;
    }

    // The lines past the last complete block on each growing side (at least the line that
    // ended it) are not part of the context.
    void DropUnfinishedRuns() {
        for (Side* side : {&m_start, &m_end}) {
            if (side->frozen || side->stopped || side->exits == 0) continue;
            const bool front = side == &m_start;
            const int length = front ? m_runs.front().length : m_runs.back().length;
            for (int i = 0; i < length && side->counted > 0 && side->cursor.Move(-side->step); ++i)
                --side->counted;
        }
    }

    Side m_start;
    Side m_end;
    std::deque<::Run> m_runs;
    int m_frontRuns = 0;  // runs added in front of the hit's first run
    int m_hitLines = 0;
    bool m_singleLine = false;
    Kind m_hitKind = Kind::Other;
};

// Widens start and end by up to `before` and `after` physical lines.
void WidenByLines(CTXFile& file, CTranscriptPoint& start, CTranscriptPoint& end, int& linesBefore,
                  int& linesAfter, int before, int after) {
    linesBefore = 0;
    linesAfter = 0;
    LineCursor first(file);
    if (first.Place(start)) {
        linesBefore = MoveBy(first, before, -1);
        start = first.Point(start.GetPosition());
    }
    LineCursor last(file);
    if (last.Place(end)) {
        linesAfter = MoveBy(last, after, +1);
        end = last.Point(end.GetPosition());
    }
}

}  // namespace

bool GetContextByLines(CTXFile& file, CTranscriptPoint& start, CTranscriptPoint& end, int& linesBefore,
                       int& linesAfter, int lineCount, bool odd) {
    WidenByLines(file, start, end, linesBefore, linesAfter, lineCount / 2,
                 lineCount - lineCount / 2 - (odd ? 1 : 0));
    return true;
}

bool GetPreviewRangeByLines(CTXFile& file, CTranscriptPoint& start, CTranscriptPoint& end, int& linesBefore,
                            int& linesAfter, int lineCount) {
    const int after = std::max(0, lineCount / 2);
    WidenByLines(file, start, end, linesBefore, linesAfter, std::max(0, lineCount - 1 - after), after);
    return true;
}

bool GetContextByExchanges(CTXFile& file, CTranscriptPoint& start, CTranscriptPoint& end, int& linesBefore,
                           int& linesAfter, int exchanges, int lineLimit, bool useLimit) {
    ExchangeWalk walk(file);
    if (!walk.Begin(start, end, file)) return false;
    walk.Run(exchanges, lineLimit, useLimit);
    linesBefore = walk.StartSide().counted;
    linesAfter = walk.EndSide().counted;
    start = walk.StartSide().cursor.Point(0);
    end = walk.EndSide().cursor.Point(CTranscriptPoint::kEndOfLine);
    return true;
}
