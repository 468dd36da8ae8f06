#include "search/words/WordOrder.h"

#include "platform/text/CharClass.h"
#include "platform/text/ProcessCollation.h"

namespace {

bool startsWithDigit(std::string_view word) {
    return !word.empty() && word.front() >= '0' && word.front() <= '9';
}

}  // namespace

int CompareDigitGroups(std::string_view a, std::string_view b) {
    const bool digitA = startsWithDigit(a);
    const bool digitB = startsWithDigit(b);
    if (digitA == digitB) return 0;
    return digitA ? 1 : -1;
}

std::string AlphaBeforeNumericKey(std::string_view word) {
    std::string key(1, startsWithDigit(word) ? '\2' : '\1');
    key += plat::text::sortKey(word, plat::text::processCollation());
    return key;
}

bool AlphaBeforeNumericLessThan::operator()(std::string_view a, std::string_view b) const {
    if (const int group = CompareDigitGroups(a, b)) return group < 0;
    return plat::text::collate(a, b, plat::text::processCollation()) < 0;
}
