// HTML pages through the pass that bounds what the rich-text layout is given.
#include "platform/docview/HtmlFlatten.h"
#include "tools/fuzz/targets/FuzzTargets.h"

namespace fuzz {

void fuzzHtmlFlatten(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    plat::docview::FlattenReport report;
    const std::string flat = plat::docview::flattenHtml(bytes, 8, report);
    // The report names what changed, and only then.
    FUZZ_CHECK(report.describe().empty() == (report.tables == 0 && report.elements == 0 && report.runs == 0));
    FUZZ_CHECK(report.tables >= 0 && report.elements >= 0 && report.runs >= 0);
    (void)flat;
}

}  // namespace fuzz
