#pragma once
#include <memory>
#include <string>
#include <vector>

#include "importlib/readers/TxTokenizer.h"

class CTXAuxData;
class CTxStructureParser;

// Receives the structure entries (witnesses, examinations, headings) a recogniser finds. The
// default stores them as structure items of its aux data; the import wizards replace it.
class CStructureRecipient {
public:
    virtual ~CStructureRecipient() = default;
    // kind 1 witness, 2 examination, 3 heading; page is the page index, line its line number.
    virtual int StructureCallBack(int page, int line, int kind, int subkind, const char* text,
                                  const char* text2);
    virtual void OnStructureProgress(int) {}
    virtual int ContinueStructure(int) { return 1; }

    // A recogniser reporting to this recipient; null when memory runs out.
    CTxStructureParser* CreateStructureParser();
    // Runs the recogniser over the text of a finished transcript; false when it cannot be read
    // (the error is shown) or ContinueStructure stopped it.
    bool ParseStructureFromTranscript(const char* path, CTXAuxData* aux, bool assumeDosAscii,
                                      bool clearFirst);

    CTXAuxData* m_pAuxData = nullptr;
};

// One physical line as the recogniser sees it.
struct STxStructLine {
    std::vector<STxToken> tokens;
    int count = 0;
    int line = 0;
    int endColumn = 0;
    int indent = 0;
    bool letterSpaced = false;
    int gaps = 0;
    bool allCaps = true;
    bool capsStart = true;
    int capsEnd = -1;
    bool startsParen = false, endsParen = false, endsColon = false, endsNumber = false, endsStop = false;
    int iBy = -1, iColon = -1, iComma = -1, iOpen = -1, iClose = -1, iExam = -1, iDepo = -1;
    bool centred = false;
    bool inParen = false;
    bool depositionWord = false;
    bool heading = false;
    std::string headingText;
    bool exam = false;
    std::string examText, examiner;
    bool witnessFound = false;
    std::string witness;
    bool witnessEntry = false;

    STxStructLine() { tokens.reserve(40); }
    void Reset();
};

// Finds witnesses, examinations and headings in the lines of a transcript page by page, and
// delivers each page's entries once the page after it has been seen.
class CTxStructureParser {
public:
    static constexpr int kMaxLines = 255;

    explicit CTxStructureParser(CStructureRecipient* recipient);
    virtual ~CTxStructureParser();

    // One physical line of the current page. False (nothing stored) past the 255th line of a page.
    virtual bool FeedLine(int lineNumber, const STxToken* tokens, int count, int firstText, int indent);
    // The current page is complete: analyse it and emit the previous page's entries.
    virtual void EndPage(int pageIndex);
    // Emits the entries of the last analysed page.
    void FlushStructure();

    static std::string NormalizeWordCase(const STxToken& token);

    int GetLinesFed() const { return m_nFed; }

private:
    void AnalyseLine(STxStructLine& rec, const STxToken* tokens, int first, int end);
    void Store(STxStructLine& rec, const STxToken& token, bool last, bool& firstWord);
    void NoteWord(STxStructLine& rec, const std::string& word, bool first);
    void AnalysePage();
    void HeadingCheck(int i, bool& done);
    void SpeakerCheck(int i, bool& done);
    void ExaminationCheck(int i, bool& done);
    void WitnessNameCheck(int i, bool& done);
    void SwornCheck(int i, bool forced, bool& done);
    void Emit();

    CStructureRecipient* m_pRecipient;
    int m_nFed = 0;
    int m_nLastLine = 0;
    int m_nCurPage = 0;
    int m_nEmitPage = 0;
    int m_nPrevCount = 0;
    int m_nWidest = 52;
    std::unique_ptr<STxStructLine[]> m_Cur;
    std::unique_ptr<STxStructLine[]> m_Prev;
    bool m_bExamPending = false;
    int m_nExamLine = -1;
    bool m_bExamOnPrev = false;
    bool m_bEstablished = false;
    std::string m_sLastHeading;
    int m_nLastHeadingPage = -1;
    bool m_bHeadingBefore = true;
    bool m_bParenPending = false;
    int m_nParenLines = 7;
    bool m_bCaptionPage = false;
    bool m_bBodySeen = false;
    bool m_bWarnedFull = false;
};
