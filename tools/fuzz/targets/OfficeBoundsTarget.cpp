// Office documents and RTF through the document view's bounds, which printing applies to rich
// text too: they answer from the bytes alone, the same for the same bytes, and a refusal names
// one of the bounds.
#include <string>
#include <string_view>

#include "platform/docview/Formats.h"
#include "tools/fuzz/targets/FuzzTargets.h"

namespace fuzz {
namespace {

bool namesABound(const std::string& reason) {
    for (const char* start : {"a control word of more than ", "a control word's number of more than ",
                              "binary data of ", "more than ", "a table of more than ", "members of more than ",
                              "a package of more than ", "a member of more than "})
        if (reason.rfind(start, 0) == 0) return true;
    return false;
}

// The answer of one bound, checked against its reason.
bool checked(bool within, const std::string& reason) {
    FUZZ_CHECK(within == reason.empty());
    if (!within) FUZZ_CHECK(namesABound(reason));
    return within;
}

}  // namespace

void fuzzOfficeBounds(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string rtfReason, again;
    const bool rtf = checked(plat::docview::rtfWithinBounds(bytes, rtfReason), rtfReason);
    FUZZ_CHECK(plat::docview::rtfWithinBounds(bytes, again) == rtf && again == rtfReason);

    const plat::docview::Format* format = nullptr;
    if (plat::docview::detectFormat(".bin", bytes, format) != plat::docview::Detection::Found || !format ||
        format->road != plat::docview::Road::Office)
        return;
    std::string reason;
    const bool within = checked(plat::docview::officeWithinBounds(*format, bytes, reason), reason);
    // RTF is bounded the one way, whoever asks.
    if (format->fileId == 1002) FUZZ_CHECK(within == rtf && reason == rtfReason);
}

}  // namespace fuzz
