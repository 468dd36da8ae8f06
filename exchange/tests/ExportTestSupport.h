#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bundle/model/PubBundle.h"
#include "exchange/CaseExportException.h"
#include "exchange/PubCaseExportBase.h"
#include "exchange/tests/support/BundleMaker.h"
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
