#include <gtest/gtest.h>

#include "docview/ViewerTechErrors.h"

TEST(ViewerTechErrors, TextsAndDescriptionsByCode) {
    struct Case {
        std::uint32_t code;
        const char* text;
        const char* details;
    };
    const Case cases[] = {
        {0, "Undefined Error.", "Unable to find error code"},
        {49, "Undefined Error.", "Unable to find error code"},
        {4, "File format not supported.", "No filter available for this file type"},
        {1, "Error: Invalid File Id.", "The passed or generated file ID is invalid"},
        {22, "Error: At last page.", "Page just drawn is the last in the file"},
        {40, "File format could not be found.", "Exception in filter: divide by zero"},
        {1600, "TRUNCATION LIMIT REACHED", "Non-fatal error:  we've reached the insertion truncation limit"},
        {1574, "INVALID TAG", "Invalid ## tag  [U]"},
        {2056, "DIFFERENT TREE", "The node is from a different tree"},
        {2057, "Undefined Error.", "Unable to find error code"},
        {0xFFFFFFFFu, "Undefined Error.", "Unable to find error code"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetViewerTechErrorText(c.code), c.text) << c.code;
        EXPECT_EQ(GetViewerTechErrorDetails(c.code), c.details) << c.code;
    }
}

TEST(ViewerTechErrors, MemoryCodesShareOneDescription) {
    const char* texts[] = {"Error: Memory Full.",  "Error: Invalid Handle.", "Error: Zero Memory",
                           "Error: Locked Memory", "Error: Unlocked Memory", "Error: Null Memory."};
    for (std::uint32_t code = 256; code <= 261; ++code) {
        EXPECT_EQ(GetViewerTechErrorText(code), texts[code - 256]);
        EXPECT_EQ(GetViewerTechErrorDetails(code), "No file is currently open");
    }
}
