/*
 * Holds the wizard library's texts by numeric id, in a table built on first use and kept until the
 * program ends. WizardString searches it from the top and returns a copy, with placeholders such
 * as %s left for the caller to fill.
 */
#include "wizardlib/records/WizardStrings.h"

const std::vector<std::pair<int, const char*>>& WizardStringTable() {
    static const std::vector<std::pair<int, const char*>> table = {
        {4010, ".tvx|"},
        {4011,
         "Removing OCR will remove the document text from the Word Index and the Search Index, meaning you "
         "will "
         "not be able to find the text in searches.\n\nAre you sure you want to continue?"},
        {4012, "The file \"%s\" is empty or locked"},
        {4074, "Key Facts Import"},
        {4075, "Select the file to import"},
        {40050, "Undisputed"},
        {40051, "Full-Text Sources"},
        {40053, "Characters"},
        {40054, "End Date"},
        {40055, "Start Date"},
        {40059, "Title"},
        {40060, "Description"},
        {40062, "Issues"},
    };
    return table;
}

std::string WizardString(int id) {
    for (const auto& [key, text] : WizardStringTable())
        if (key == id) return text;
    // An unknown id yields an empty string, not an error.
    return {};
}
