/*
 * Normalizes, escapes and measures short texts: white space, separators, RTF, file names, lines,
 * words, addresses and printf output. The functions keep no state between calls. White-space, RTF
 * and file-name rewriting build a local result and assign it last, so input and output may be the
 * same string. Address and printf formatting clear the output before they finish reading their
 * input, so the two may not share storage. Addresses have their dot segments removed before they
 * are percent-encoded.
 */
#include "foundation/text/TextHelpers.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/text/WordRule.h"
#include "platform/text/CharClass.h"

namespace {

bool isSpace(char c) {
    // std::isspace takes an unsigned char's value or EOF; where char is signed, a Windows-1252
    // letter above 0x7F would reach it negative without the cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAlnum(char c) {
    return plat::text::isAlphaNumeric(c);
}

// Characters of URLs that must travel percent-encoded.
bool isUnsafeInUrl(unsigned char c) {
    // The first test catches the zero byte before strchr, which would match it as the list's
    // terminator. '%' is not listed, so a "%20" already in an address stays as it is.
    return c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr;
}

// Removes "." and ".." segments from the path of an address.
std::string removeDotSegments(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t pos = 0;
    const bool absolute = !path.empty() && path[0] == '/';
    if (absolute) pos = 1;
    bool trailingSlash = false;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        const std::string segment = path.substr(pos, end - pos);
        // Only the last pass's value counts, and there end equals the path's size, so it is true
        // when the last segment is "." or "..": "/a/b/.." drops b and gives "/a/". A path ending
        // in '/' gets its slash from the empty last segment instead.
        trailingSlash = end < path.size() || segment == "." || segment == "..";
        if (segment == "..") {
            // A ".." with nothing left to remove is dropped: "/../a" gives "/a".
            if (!segments.empty()) segments.pop_back();
        } else if (segment != ".") {
            segments.push_back(segment);
        }
        if (end == path.size()) break;
        pos = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i) out += '/';
        out += segments[i];
    }
    if (trailingSlash && !segments.empty() && !segments.back().empty()) out += '/';
    return out;
}

}  // namespace

void CollapseWhiteSpace(std::string& out, const std::string& in) {
    std::string result;
    bool pendingBlank = false;
    for (char c : in) {
        if (isSpace(c)) {
            // Blanks at the start leave this false, and a run at the end is never written: "  a \t
            // b " gives "a b".
            pendingBlank = !result.empty();
            continue;
        }
        if (pendingBlank) result += ' ';
        pendingBlank = false;
        result += c;
    }
    out = result;
}

void AddTrailingBackslash(std::string& path) {
    if (path.empty()) {
        path = "\\";
        return;
    }
    if (path.back() == '\\' || path.back() == '/') return;
    // "/home/x" gets '/', while a path with both separators or with neither gets '\'.
    const bool hostPath = path.find('/') != std::string::npos && path.find('\\') == std::string::npos;
    path += hostPath ? '/' : '\\';
}

void EscapeRtfText(std::string& out, const std::string& in, bool lineBreaks) {
    std::string result;
    for (char c : in) {
        if (c == '\\' || c == '{' || c == '}') {
            result += '\\';
            result += c;
        } else if (c == '\n' && lineBreaks) {
            // The blank after \par ends the RTF control word; without it a letter that follows
            // would be read as part of its name.
            result += "\r\\par ";
        } else {
            result += c;
        }
    }
    out = result;
}

void ReplaceFileNameChars(std::string& out, const std::string& in, char replacement, bool keepBlanks) {
    std::string result = in;
    for (char& c : result) {
        if (!keepBlanks && (c == ' ' || c == '\t')) c = replacement;
        // Tabs are in this set too, so keepBlanks spares only ' '. strchr also finds the
        // terminator, hence the test for '\0'.
        if (c != '\0' && std::strchr("<>:\"/\\|*?\t\r\n", c)) c = replacement;
    }
    out = result;
}

std::string GetTextLine(const char* text, int index) {
    if (!text || index < 0) return {};
    const char* line = text;
    for (int i = 0; i < index; ++i) {
        line = std::strchr(line, '\n');
        if (!line) return {};
        ++line;
    }
    const char* end = std::strchr(line, '\n');
    return end ? std::string(line, end) : std::string(line);
}

int GetTextCase(const char* text) {
    bool lower = false, upper = false;
    for (const char* p = text; p && *p; ++p) {
        lower = lower || plat::text::isLower(*p);
        upper = upper || plat::text::isUpper(*p);
    }
    // A null or empty text, or one of digits only, also ends here.
    if (!lower) return 2;
    return upper ? 1 : 0;
}

int GetWordLength(const char* text, int end, int start) {
    if (!text || start < 0 || start >= end) return 0;
    const CWordRule rule;
    CWordRule::Token wordRead;
    wordRead.holds = CWordRule::Token::kRead | CWordRule::Token::kWordChar;
    int i = start;
    if (text[i] == '$' && i + 1 < end && isDigit(text[i + 1])) ++i;
    while (i < end && text[i] != '\0' && !isSpace(text[i])) {
        if (!isAlnum(text[i])) {
            // A mark counts only with a letter or digit after it inside the range: "3.5," gives 3,
            // the point having '5' after it and the comma nothing.
            const char next = i + 1 < end ? text[i + 1] : '\0';
            // A dash between two words ends the first («went—I»).
            if (!isAlnum(next) || rule.Breaks(text[i], next, wordRead)) break;
        }
        ++i;
    }
    return i - start;
}

void CanonicalizeUrl(std::string& out, const std::string& url) {
    out.clear();
    if (url.empty()) return;
    // The path begins after "scheme://host"; query and fragment keep their dots.
    std::size_t pathStart = 0;
    const std::size_t scheme = url.find("://");
    if (scheme != std::string::npos) {
        pathStart = url.find('/', scheme + 3);
        if (pathStart == std::string::npos) pathStart = url.size();
    }
    std::size_t pathEnd = url.find_first_of("?#", pathStart);
    if (pathEnd == std::string::npos) pathEnd = url.size();
    const std::string canonical = url.substr(0, pathStart) +
                                  removeDotSegments(url.substr(pathStart, pathEnd - pathStart)) +
                                  url.substr(pathEnd);
    // Unsigned bytes keep %02X to two digits, so 0xE9 becomes "%E9" and fits the buffer with its
    // NUL.
    for (unsigned char c : canonical) {
        if (isUnsafeInUrl(c)) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
}

void FormatString(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures. It uses up the list it reads, so it gets a copy and args stays
    // fresh for the second pass.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    out.clear();
    if (length > 0) {
        // vsnprintf also writes a NUL, so the string is one longer for the call and is cut back
        // afterwards. A failed or empty format leaves out empty.
        out.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<std::size_t>(length));
    }
    va_end(args);
}

void AppendInt(int value, char* text) {
    // The caller's buffer needs room for up to 11 more characters ("-2147483648") and the NUL.
    std::strcat(text, std::to_string(value).c_str());
}
