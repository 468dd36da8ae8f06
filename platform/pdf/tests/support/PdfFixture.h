#pragma once
#include <string>
#include <utility>
#include <vector>

// Test PDFs written with Qt's PDF writer: one page per size (points), each with a black
// square of 72 points at its top-left corner on white.
namespace pdftest {

std::string makePdf(const std::vector<std::pair<double, double>>& pageSizesPoints);

}  // namespace pdftest
