// "CoverPageInfo.xml" as the cover page's preview reads it, and the page filled with its values:
// whatever the file holds, a value reaches the page only as escaped plain text.
#include <map>
#include <string>

#include "printing/options/CoverPageFill.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {
// A page with each kind of field the cover page uses.
const char* const kPage =
    "<html><body><h1><!--field:CaseName-->Case<!--/field--></h1>"
    "<a href=\"@@SchedulingPage|https://example.invalid/@@\">schedule</a>"
    "<!--if:ClientName--><p><!--field:ClientName-->Client<!--/field--></p><!--/if-->"
    "<img alt=\"@@CompanyName@@\"></body></html>";

// What an escaped value may hold: printable ASCII without markup characters.
bool plainText(const std::string& text) {
    for (const unsigned char c : text)
        if (c >= 0x80 || c == '<' || c == '>' || c == '"' || c == '\'') return false;
    return true;
}
}  // namespace

void fuzzCoverPage(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("CoverPageInfo.xml", data, size);
    const std::map<std::string, std::string> values = ReadCoverPageInfo(path);
    for (const auto& [name, value] : values) {
        FUZZ_CHECK(!name.empty());
        const std::string escaped = EscapeHtmlText(value);
        FUZZ_CHECK(plainText(escaped));
        if (name == "CaseName") {
            const std::string page = FillCoverPage(kPage, values);
            FUZZ_CHECK(page.find("<h1>" + escaped + "</h1>") != std::string::npos);
        }
    }
    const std::string page = FillCoverPage(kPage, values);
    // No value adds markup: the page keeps exactly the tags of the template.
    std::size_t tags = 0;
    for (const char c : page) tags += c == '<' ? 1 : 0;
    std::size_t templateTags = 0;
    for (const char* c = kPage; *c; ++c) templateTags += *c == '<' ? 1 : 0;
    FUZZ_CHECK(tags <= templateTags);
}

}  // namespace fuzz
