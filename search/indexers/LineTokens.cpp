/*
 * Sorts each byte value into the classes ForEachWord tests, once per tokenizer, so a later locale
 * change doesn't reach an existing table.
 */
#include "search/indexers/LineTokens.h"

#include <cctype>
#include <cstring>

#include "platform/text/CharClass.h"

CLineTokenizer::CLineTokenizer() {
    for (unsigned b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        std::uint8_t cls = 0;
        // strchr also finds the terminating NUL, so '\0' must be ruled out first.
        if (plat::text::isAlphaNumeric(c) || (c != '\0' && std::strchr("-'/&", c) != nullptr))
            cls |= kContinues;
        if (std::isspace(static_cast<int>(b)) != 0) cls |= kSpace;
        if (plat::text::isPunct(c)) cls |= kPunct;
        if (c >= '0' && c <= '9') cls |= kDigit;
        m_classes[b] = cls;
    }
}
