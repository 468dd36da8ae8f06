/*
 * Checks a table of document kinds against the three group predicates, each kind falling into one
 * group at most.
 */
#include <gtest/gtest.h>

#include "search/DocumentsTbl.h"

using namespace NDocumentsTbl;

TEST(DocumentsTbl, KindsFallIntoTranscriptOcrAndNativeGroups) {
    struct Case {
        int kind;
        bool transcript, ocr, native;
    };
    // Kind 1 is the transcript, 2, 6 and 7 are OCR images, 3 to 5 are native; 0, 8 and 11 belong
    // to none.
    const Case cases[] = {{0, false, false, false}, {1, true, false, false}, {2, false, true, false},
                          {3, false, false, true},  {4, false, false, true}, {5, false, false, true},
                          {6, false, true, false},  {7, false, true, false}, {8, false, false, false},
                          {11, false, false, false}};
    for (const Case& c : cases) {
        const auto type = static_cast<EDocType>(c.kind);
        // The kind is streamed so that a failure names its row.
        EXPECT_EQ(isTranscript(type), c.transcript) << c.kind;
        EXPECT_EQ(isOcrImage(type), c.ocr) << c.kind;
        EXPECT_EQ(isNativeDocument(type), c.native) << c.kind;
    }
}
