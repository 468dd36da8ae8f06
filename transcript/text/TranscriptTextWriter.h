#pragma once

class CNumberedLine;
class CSimpleFileWrapper;
class CTranscriptPage;
class CTXFile;

// Layout of a transcript written as plain text.
struct PlainTextLayout {
    enum PageNumberPosition { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

    bool zeroPadPageNumbers = false;
    int pageNumberDigits = 0;  // digits of a zero-padded page number
    int pageNumberPosition = TopLeft;
    bool showLabels = false;
    bool labelsInFront = false;  // otherwise after the text, at column 69
    bool doubleSpacing = false;
    bool formFeeds = false;     // a form feed after each page
    int leftMargin = 0;         // blanks before the line number
    int gap = 0;                // blanks between the line number and the text
    bool forceNumbers = false;  // page and line numbers even where the page's flags hide them
    bool headerAndFooter = false;
};

// Each writer gives false when a write to the file failed.
bool WriteAsText(const CNumberedLine& line, CSimpleFileWrapper& file, const PlainTextLayout& layout,
                 bool showLineNumber);
bool WriteAsText(const CTranscriptPage& page, CSimpleFileWrapper& file, const PlainTextLayout& layout);
// Every page in index order; a page that cannot be read is left out.
bool WriteAllPagesAsText(CTXFile& transcript, CSimpleFileWrapper& file, const PlainTextLayout& layout);
