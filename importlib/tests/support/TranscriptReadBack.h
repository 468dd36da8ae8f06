#pragma once
#include <string>
#include <utility>
#include <vector>

namespace importtest {

// One page of a transcript as read back.
struct ReadPage {
    int number = 0;
    unsigned flags = 0;
    std::string header, footer;
    std::vector<std::pair<int, std::string>> lines;  // line number, text
    std::vector<std::string> labels;
};

// Finishes a converted body into "<body>.ptx" and reads every page back (failures are test
// failures).
std::vector<ReadPage> FinalizeAndReadBack(const std::string& body);

}  // namespace importtest
