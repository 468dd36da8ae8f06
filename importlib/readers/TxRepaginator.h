#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CNumberedLine;
class CTXFile;
class CTXWriteFile;

// The choices of one repagination run, as the wizard's options hold them.
struct SRepaginationOptions {
    int repaginate = 0;
    // Only the low byte counts (lines of a page are numbered in 8 bits).
    std::uint32_t linesPerPage = 25;
    int rewrap = 0;
    int rewrapWidth = 60;
    // 0 every page; otherwise the pages between startIgnore and endIgnore from the end; with 2
    // the two counts come from the source's leading and trailing pages without line numbers.
    int rangeMode = 0;
    std::uint16_t startIgnore = 0;
    std::uint16_t endIgnore = 0;
    int renumberPages = 0;
    // 0: the source's first page number (written back here).
    int firstPageNumber = 1;
    int discardLineOne = 0;
    int firstLineIsText = 0;
};

// Asks for the password of a protected transcript given its path; false when the user cancels.
using RepaginatePasswordPrompt = std::function<bool(const std::string& path, std::string& password)>;

// Rewrites a finished transcript into a new one with pages of a fixed length and/or its text
// rewrapped to a line width, leaving a range of pages at the start and end as they are.
class CTxRepaginator {
public:
    CTxRepaginator();
    ~CTxRepaginator();
    CTxRepaginator(const CTxRepaginator&) = delete;
    CTxRepaginator& operator=(const CTxRepaginator&) = delete;

    // Line kinds as the source's stored line flags tell them.
    static constexpr int kQuestionStart = 0x1;
    static constexpr int kAnswerStart = 0x2;

    // Opens `source` through the library's session manager (asking `prompt` for the password
    // of a protected file), repaginates it into `target` and closes the session. Failures leave
    // their message in the foundation's error handler.
    bool RepaginateFile(const char* source, const char* target, SRepaginationOptions& options,
                        int* pagesWritten, const RepaginatePasswordPrompt& prompt = {});
    bool Repaginate(CTXFile& transcript, const char* target, SRepaginationOptions& options,
                    int* pagesWritten);
    // The page indexes the run reworks; first > last when none.
    static void GetPageRange(SRepaginationOptions& options, CTXFile& transcript, int& first, int& last);
    void LearnIndents(CTXFile& transcript, int first, int last);

    // Learned indents, -1 when not learned.
    int QuestionIndent() const { return m_nQuestionIndent; }
    int AnswerIndent() const { return m_nAnswerIndent; }
    int QuestionContinuationIndent() const { return m_nQuestionContIndent; }
    int AnswerContinuationIndent() const { return m_nAnswerContIndent; }

    // One source line through the rewrapper: the output lines it completes (none while the
    // paragraph goes on). `kinds` holds kQuestionStart / kAnswerStart.
    std::vector<std::string> Rewrap(int width, const std::string& text, int kinds);
    // The carried text as a final line, if any.
    std::optional<std::string> FlushCarry();
    const std::string& Carry() const { return m_carry; }
    void ResetIndents();

    // The kinds of a stored line's flags.
    static int KindsOf(int lineFlags);

private:
    bool AddLine(bool rewrap, int width, int kinds, const std::string& text, const char* label);
    bool AppendOutputLine(std::string text, const char* label);
    bool WritePage();
    bool PageFull() const;
    void StartCarryLine(int indent);

    // Output state of one run.
    CTXWriteFile* m_pWriter = nullptr;
    std::vector<std::unique_ptr<CNumberedLine>> m_lines;
    std::string m_header;
    std::string m_footer;
    int m_nPageNumber = 1;
    int m_nPagesWritten = 0;
    int m_nLineNumber = 1;
    bool m_bPaging = false;
    int m_nLinesPerPage = 25;
    std::uint32_t m_nPageFlags = 0;
    bool m_bInRange = false;
    // The first line of the source page, repeated at the top of every new output page.
    std::optional<std::pair<std::string, std::optional<std::string>>> m_heading;
    bool m_bAddHeading = false;
    bool m_bBlankLineOne = false;
    // The label of a source line whose text is still carried.
    std::string m_pendingLabel;

    // Rewrap state.
    int m_nQuestionIndent = -1;
    int m_nAnswerIndent = -1;
    int m_nQuestionContIndent = -1;
    int m_nAnswerContIndent = -1;
    bool m_bParaQuestion = false;
    bool m_bParaAnswer = false;
    bool m_bSpecialStart = false;
    int m_nLastIndent = 0;
    // Indent a fresh output line of the running paragraph takes.
    int m_nNextLineIndent = 0;
    std::string m_carry;
    // Whether the carry holds a word yet (beyond its indent).
    bool m_bCarryHasWord = false;
    bool m_bCarryEndsHyphen = false;
};
