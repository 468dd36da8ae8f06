/*
 * Keeps the header and footer lines of a theme and turns them into the texts of one page. Load and
 * Save walk the four line numbers through three name tables; the setters can grow a column, while
 * copying, saving and expanding handle just the first four lines. ExpandFields splits the page's
 * own texts into lines, replaces the page tokens in each column and stores the results in the
 * object passed to it.
 */
#include "printstyles/HdrFtr.h"

#include <algorithm>

#include "foundation/text/TextHelpers.h"
#include "platform/text/CharClass.h"

namespace {

// Room of a stored line in bytes, terminating zero included.
constexpr int kLineRoom = 255;
// Longest expanded text.
constexpr std::size_t kMaxExpanded = 127;

// The three name tables are indexed by line number, top lines first. These are the stored names,
// so renaming one cuts off the value saved under the old name.
constexpr const char* kLeftNames[CHdrFtr::kLineCount] = {"Left Top", "Left Top 1", "Left Bottom",
                                                         "Left Bottom 1"};
constexpr const char* kCenterNames[CHdrFtr::kLineCount] = {"Center Top", "Center Top 1", "Center Bottom",
                                                           "Center Bottom 1"};
constexpr const char* kRightNames[CHdrFtr::kLineCount] = {"Right Top", "Right Top 1", "Right Bottom",
                                                          "Right Bottom 1"};
constexpr const char* kCenterDefaults[CHdrFtr::kLineCount] = {"<PAGEHDR[1]>", "<PAGEHDR[2]>", "<PAGEFTR[1]>",
                                                              "<PAGEFTR[2]>"};

// A negative line number selects the first line.
std::string textLine(const std::string& text, int line) {
    return GetTextLine(text.c_str(), std::max(line, 0));
}

// Holds references, so it may not outlive the page texts; the first lines are extracted once for
// all twelve expansions.
struct SPageTexts {
    const std::string& header;
    const std::string& footer;
    std::string headerFirst;
    std::string footerFirst;
};

// Expands one text of a line. A token cut off by the end of the line expands as if it were
// complete, and nothing past the end is read.
std::string expandText(const std::string& line, const SPageTexts& page) {
    std::string result;
    std::size_t pos = 0;
    while (pos < line.size() && result.size() < kMaxExpanded) {
        const char c = line[pos];
        if (c != '<') {
            result += c;
            ++pos;
            continue;
        }
        const bool header = plat::text::startsWithNoCase(std::string_view(line).substr(pos + 1), "PAGEHDR");
        if (!header && !plat::text::startsWithNoCase(std::string_view(line).substr(pos + 1), "PAGEFTR")) {
            // Dropping just the bracket turns "<DATE>" into "DATE>".
            ++pos;  // only the page tokens are ours; the rest of any other token is copied
            continue;
        }
        const std::size_t bracket = pos + 8;
        if (bracket < line.size() && line[bracket] == '[') {
            // The character '3' gives 3 - 1 = 2, the third line; '0' or a missing digit gives a
            // negative number and so the first line.
            const char digit = bracket + 1 < line.size() ? line[bracket + 1] : '\0';
            const std::string text = textLine(header ? page.header : page.footer, digit - '1');
            // A line that does not fit is left out whole: with 100 characters collected, 27 more
            // fit and 28 do not.
            if (result.size() + text.size() <= kMaxExpanded) result += text;
            // Twelve is the length of "<PAGEHDR[1]>", so a single digit is expected; the position
            // may pass the end of the line, which the loop condition handles.
            pos += 12;
        } else {
            result += header ? page.headerFirst : page.footerFirst;
            // Eight characters up to the end of the token's name, plus the closing bracket.
            pos += 9;
        }
    }
    // A long first line appended by "<PAGEHDR>" may pass the limit: cut it there.
    if (result.size() > kMaxExpanded) result.resize(kMaxExpanded);
    return result;
}

}  // namespace

CHdrFtr::CHdrFtr(const char* root, const char* name, const char* subKey)
    : CRgsObject(root, name, subKey), m_left(kLineCount), m_center(kLineCount), m_right(kLineCount) {}

CHdrFtr::CHdrFtr(const CHdrFtr& source)
    : CRgsObject(source), m_left(kLineCount), m_center(kLineCount), m_right(kLineCount) {
    for (int line = 0; line < kLineCount; ++line)
        SetLine(line, source.GetLeft(line), source.GetCenter(line), source.GetRight(line));
}

CHdrFtr& CHdrFtr::operator=(const CHdrFtr& source) {
    if (this != &source) {
        CRgsObject::operator=(source);
        for (int line = 0; line < kLineCount; ++line)
            SetLine(line, source.GetLeft(line), source.GetCenter(line), source.GetRight(line));
    }
    return *this;
}

bool CHdrFtr::Load(const char* /*unused*/) {
    for (int line = 0; line < kLineCount; ++line) {
        std::string left, center, right;
        ReadString(kLeftNames[line], left, "", kLineRoom);
        ReadString(kCenterNames[line], center, kCenterDefaults[line], kLineRoom);
        ReadString(kRightNames[line], right, "", kLineRoom);
        SetLine(line, left, center, right);
    }
    return true;
}

bool CHdrFtr::Save(const char* /*unused*/) {
    for (int line = 0; line < kLineCount; ++line) {
        WriteString(kLeftNames[line], GetLeft(line).c_str());
        WriteString(kCenterNames[line], GetCenter(line).c_str());
        WriteString(kRightNames[line], GetRight(line).c_str());
    }
    return true;
}

void CHdrFtr::SetLine(int line, const std::string& left, const std::string& center,
                      const std::string& right) {
    SetLeft(line, left);
    SetCenter(line, center);
    SetRight(line, right);
}

void CHdrFtr::SetLines(const std::array<std::string, 12>& texts) {
    for (int line = 0; line < kLineCount; ++line)
        SetLine(line, texts[line], texts[kLineCount + line], texts[2 * kLineCount + line]);
}

void CHdrFtr::Clear() {
    for (int line = 0; line < kLineCount; ++line) SetLine(line, "", "", "");
}

void CHdrFtr::ExpandFields(CHdrFtr& out, const std::string& pageHeader, const std::string& pageFooter) const {
    const SPageTexts page{pageHeader, pageFooter, textLine(pageHeader, 0), textLine(pageFooter, 0)};
    for (int line = 0; line < kLineCount; ++line) {
        // All three texts are built from copies before the line is stored, so out may be this
        // object itself.
        const std::string right = expandText(GetRight(line), page);
        const std::string center = expandText(GetCenter(line), page);
        const std::string left = expandText(GetLeft(line), page);
        out.SetLine(line, left, center, right);
    }
}

std::string CHdrFtr::lineOf(const std::vector<std::string>& column, int line) {
    if (line < 0 || static_cast<std::size_t>(line) >= column.size()) return {};
    return column[static_cast<std::size_t>(line)];
}

void CHdrFtr::setLineOf(std::vector<std::string>& column, int line, const std::string& text) {
    if (line < 0) return;
    const auto index = static_cast<std::size_t>(line);
    if (index >= column.size()) column.resize(index + 1);
    column[index] = text;
}
