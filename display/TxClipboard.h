#pragma once
#include <memory>
#include <optional>
#include <string>

#include "transcript/text/TranscriptPoint.h"
#include "transcript/text/TranscriptRange.h"

class CTXAuxData;
class CTXFile;

// Turns a range of an open transcript into plain text for the clipboard: optionally headed by a
// citation (the title and the page:line range), optionally with page and line numbers laid out
// as in the printed transcript, with the transcript's line breaks or the lines joined by blanks.
// Every line end is CR LF. Range points hold page indexes.
class CTxClipboard {
public:
    CTxClipboard();
    virtual ~CTxClipboard();
    CTxClipboard(const CTxClipboard&) = delete;
    CTxClipboard& operator=(const CTxClipboard&) = delete;

    // Formats the text and puts it on the clipboard for `owner`; false when there is no text or
    // the clipboard cannot be had (it then keeps its old content).
    virtual bool CopyToClipboard(CTXFile* document, const CTranscriptRange& range, const void* owner,
                                 bool headingCitation, bool numbers, bool endCitation, bool keepLineBreaks,
                                 const char* citationName, const char* citationDate);
    // The text of the range, or none when nothing was produced. The end citation, its name and
    // date are accepted for the callers' sake; no caller asks for them.
    virtual std::optional<std::string> FormatText(CTXFile* document, const CTranscriptRange& range,
                                                  bool headingCitation, bool numbers, bool endCitation,
                                                  bool keepLineBreaks, const char* citationName,
                                                  const char* citationDate);

private:
    std::unique_ptr<CTXAuxData> m_pAux;
    bool m_bAuxRead = false;
};

// Moves a selection end that lies at the very start of a line back to the end (position 255)
// of the line before it, on the same page or the previous one.
class CTranscriptLocationTranslator {
public:
    static bool Translate(CTranscriptPoint& point, CTXFile* document);
};
