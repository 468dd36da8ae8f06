#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "bundle/model/PubBundle.h"
#include "exchange/CaseExportException.h"
#include "exchange/PubCaseExportBase.h"
#include "exchange/tests/support/BundleMaker.h"
#include "platform/db/tests/DbTestHelpers.h"
#include "tools/testsupport/TestEnvironment.h"

namespace exchtest {

// Runs an export and answers the failure's code (-1: none) with its text and details.
struct Outcome {
    int code = -1;
    std::string text;
    std::string details;
};

template <class Work>
Outcome Capture(Work&& work) {
    Outcome outcome;
    try {
        work();
    } catch (CCaseExportException* e) {
        outcome.code = e->GetErrorCode();
        outcome.text = e->GetText();
        outcome.details = e->GetDetails();
        e->Delete();
    }
    return outcome;
}

// The members of a zip archive (leading bytes allowed) and their times as zipinfo lists them,
// "yyyymmdd.hhmmss"; empty when zipinfo is not installed.
inline std::map<std::string, std::string> ZipInfoTimes(const std::string& archive) {
    std::map<std::string, std::string> times;
    if (!std::filesystem::exists("/usr/bin/zipinfo")) return times;
    std::istringstream in(dbtest::runTool("zipinfo", {"-T", archive}));
    std::string line;
    while (std::getline(in, line)) {
        // "... defN 20190601.102030 name": the one word of eight digits, a dot and six digits.
        for (std::size_t at = 0; at + 16 < line.size(); ++at) {
            bool stamp = (at == 0 || line[at - 1] == ' ') && line[at + 8] == '.' && line[at + 15] == ' ';
            for (std::size_t i = 0; stamp && i < 15; ++i)
                stamp = i == 8 || std::isdigit(static_cast<unsigned char>(line[at + i]));
            if (stamp) {
                times[line.substr(at + 16)] = line.substr(at, 15);
                break;
            }
        }
    }
    return times;
}

// A three-page deposition: page numbers from 5, a line holding a break, an empty line, labels.
inline TranscriptSpec Deposition(const std::string& title) {
    TranscriptSpec spec;
    spec.title = title;
    spec.firstPageNumber = 5;
    spec.pages = {
        {{"Q. Your name, please?", "Q"},
         {"A. Harlan Vesey.", "A"},
         {"ABC\nDEF  "},
         {""},
         {"Q. And your address?", "Q"}},
        {{"A. Nine Quay Street."}, {"Q. Thank you."}, {"A. Of course."}},
        {{"MR. DALE: Nothing further."}, {""}, {"(Whereupon the deposition ended.)"}},
    };
    return spec;
}

}  // namespace exchtest
