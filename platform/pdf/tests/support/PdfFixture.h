#pragma once
#include <string>
#include <utility>
#include <vector>

// Test PDFs written with Qt's PDF writer: one page per size (points), each with a black
// square of 72 points at its top-left corner on white.
namespace pdftest {

std::string makePdf(const std::vector<std::pair<double, double>>& pageSizesPoints);

// A PDF written by hand from its objects (numbered from 1; object 1 is the catalog) with a
// sound cross-reference table, for pages no writer would make.
std::string pdfFromObjects(const std::vector<std::string>& objects);
// One page of that size (the MediaBox as written, e.g. "2006000000"), with the 72-point square.
std::string pdfWithMediaBox(const std::string& width, const std::string& height);

}  // namespace pdftest
