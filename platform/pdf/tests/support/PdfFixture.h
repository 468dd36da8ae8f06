#pragma once
#include <string>
#include <utility>
#include <vector>

class QPdfWriter;

// Test PDFs written with Qt's PDF writer: one page per size (points), each with a black
// square of 72 points at its top-left corner on white.
namespace pdftest {

std::string makePdf(const std::vector<std::pair<double, double>>& pageSizesPoints);
// Sets Qt's writer to Letter pages without margins, at `dotsPerInch`.
void setLetterPage(QPdfWriter& writer, int dotsPerInch);
// One Letter page from Qt's writer (fonts embedded with their letters, as an office converter
// writes them): "office fifty affluent" in Liberation Serif, "clipped halfway through" in bold
// DejaVu Sans clipped halfway, "turned" a quarter turn, a filled rectangle, a dashed line and a
// picture of four coloured quarters. Needs a Qt application for its fonts.
std::string makeDrawnPdf();

// A PDF written by hand from its objects (numbered from 1; object 1 is the catalog) with a
// sound cross-reference table, for pages no writer would make.
std::string pdfFromObjects(const std::vector<std::string>& objects);
// One page of that size (the MediaBox as written, e.g. "2006000000"), with the 72-point square.
std::string pdfWithMediaBox(const std::string& width, const std::string& height);

// A line of makeTextModesPdf: its one word and how it is drawn.
struct TextModeLine {
    const char* word;
    const char* drawing;  // the operators before the text: colours and render mode ("Tr")
    bool bandAfter;       // a blue band across the page is filled after the text, in its clip
    bool inked;           // whether anything of it shows
};
// The lines of makeTextModesPdf, from the top: filled, stroked, outlined (white fill, black
// stroke, as a word processor's outline effect writes it), filled and stroked, invisible, and
// each clipping mode with a band filled after it (its letters show it) and clipping alone.
const std::vector<TextModeLine>& textModeLines();
// One Letter page of the textModeLines, each in its own saved state, at 24 points in the font
// /F1 that `fontDictionary` is (a Type 1 Helvetica, which is not embedded, when empty); 60
// points between lines from 72 points below the top, at 72 points from the left. With
// `multiply`, all of it is drawn in the blend mode Multiply, which on white paper looks the same.
std::string makeTextModesPdf(const std::string& fontDictionary = "", bool multiply = false);

}  // namespace pdftest
