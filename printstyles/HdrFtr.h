#pragma once
#include <array>
#include <string>
#include <vector>

#include "printstyles/RgsObject.h"

// The printed header and footer of a theme: three columns (left, center, right) of four lines
// each. Lines 0 and 1 are the header, 2 and 3 the footer.
class CHdrFtr : public CRgsObject {
public:
    static constexpr int kLineCount = 4;

    CHdrFtr(const char* root, const char* name, const char* subKey);
    CHdrFtr(const CHdrFtr& source);
    CHdrFtr& operator=(const CHdrFtr& source);

    // Reads the twelve lines; a missing value gives the line's default, not its current text:
    // empty at the sides, the page's own header and footer lines in the center.
    bool Load(const char* unused = nullptr) override;
    bool Save(const char* unused = nullptr) override;

    // A copy of the line; empty for an index outside the column.
    std::string GetLeft(int line) const { return lineOf(m_left, line); }
    std::string GetCenter(int line) const { return lineOf(m_center, line); }
    std::string GetRight(int line) const { return lineOf(m_right, line); }

    // Store a line, growing the column when the index lies beyond its end.
    void SetLeft(int line, const std::string& text) { setLineOf(m_left, line, text); }
    void SetCenter(int line, const std::string& text) { setLineOf(m_center, line, text); }
    void SetRight(int line, const std::string& text) { setLineOf(m_right, line, text); }
    void SetLine(int line, const std::string& left, const std::string& center, const std::string& right);
    // Entries 0-3 are the left lines, 4-7 the center lines, 8-11 the right lines.
    void SetLines(const std::array<std::string, 12>& texts);
    void Clear();

    // Writes into `out` the four lines of one page: the page tokens ("<PAGEHDR>", "<PAGEFTR>",
    // "<PAGEHDR[n]>", "<PAGEFTR[n]>") become lines of the page's own header and footer texts
    // (lines separated by line feeds). Each expanded text holds at most 127 characters.
    void ExpandFields(CHdrFtr& out, const std::string& pageHeader, const std::string& pageFooter) const;

private:
    static std::string lineOf(const std::vector<std::string>& column, int line);
    static void setLineOf(std::vector<std::string>& column, int line, const std::string& text);

    std::vector<std::string> m_left;
    std::vector<std::string> m_center;
    std::vector<std::string> m_right;
};
