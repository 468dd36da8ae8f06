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

}  // namespace pdftest
