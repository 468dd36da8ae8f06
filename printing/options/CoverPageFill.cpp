/*
 * Fills the cover page template from a map of names to texts, which ReadCoverPageInfo builds from
 * the data file. FillCoverPage makes three passes: conditional regions, attribute tokens, then
 * fields. Both scanners copy the text between markers into a new string and move past what they
 * replaced, so inserted text is not scanned again within its pass.
 */
#include "printing/options/CoverPageFill.h"

#include "foundation/xml/XMLDoc.h"
#include "platform/xml/Xml.h"

namespace {

// Null means the name is missing, which callers treat differently from an empty value. The pointer
// refers into the map.
const std::string* valueOf(const std::map<std::string, std::string>& values, const std::string& name) {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : &found->second;
}

// Replaces every region "<open>Name-->...<close>" through the action, which gets the name and
// the region's inner text and answers the replacement of the whole region.
template <typename Action>
std::string replaceRegions(const std::string& page, const std::string& open, const std::string& close,
                           Action action) {
    std::string out;
    out.reserve(page.size());
    std::size_t at = 0;
    for (;;) {
        const std::size_t start = page.find(open, at);
        if (start == std::string::npos) break;
        const std::size_t nameEnd = page.find("-->", start + open.size());
        // A marker without its end leaves the position unmoved, so the final append copies the
        // rest of the page unchanged.
        if (nameEnd == std::string::npos) break;
        const std::size_t innerStart = nameEnd + 3;
        // The first closing marker ends the region, so a region nested in one of the same kind
        // would end the outer one early.
        const std::size_t end = page.find(close, innerStart);
        if (end == std::string::npos) break;
        out.append(page, at, start - at);
        const std::string name = page.substr(start + open.size(), nameEnd - start - open.size());
        out += action(name, page.substr(start, end + close.size() - start),
                      page.substr(innerStart, end - innerStart));
        at = end + close.size();
    }
    out.append(page, at, std::string::npos);
    return out;
}

}  // namespace

std::map<std::string, std::string> ReadCoverPageInfo(const std::string& path) {
    std::map<std::string, std::string> values;
    plat::xml::Document doc;
    plat::xml::ParseOptions options;
    options.preserveWhiteSpace = false;
    if (!doc.loadFile(path, options).parsed()) return values;
    const plat::xml::Node root = doc.documentElement();
    if (!root) return values;
    // When an element name repeats, the last text wins.
    for (plat::xml::Node n = root.firstChild(); n; n = n.nextSibling())
        if (n.type() == plat::xml::NodeType::Element) values[n.name()] = n.text();
    return values;
}

std::string EscapeHtmlText(const std::string& text) {
    std::string escaped = XMLDoc::EscapeText(text);
    // "&apos;" is not an HTML 4 entity.
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped.compare(i, 6, "&apos;") == 0) {
            out += "&#39;";
            // Five here plus the loop's own step pass the six characters of the entity.
            i += 5;
        } else {
            out += escaped[i];
        }
    }
    return out;
}

// Replaces the attribute tokens "@@Name@@" and "@@Name|fallback@@" of the template.
static std::string replaceTokens(const std::string& page, const std::map<std::string, std::string>& values) {
    std::string result;
    result.reserve(page.size());
    std::size_t at = 0;
    for (;;) {
        const std::size_t start = page.find("@@", at);
        if (start == std::string::npos) break;
        const std::size_t end = page.find("@@", start + 2);
        if (end == std::string::npos) break;
        result.append(page, at, start - at);
        const std::string token = page.substr(start + 2, end - start - 2);
        const std::size_t bar = token.find('|');
        // For "@@City|none@@" the bar is at 4, giving the name "City" and the fallback "none".
        // Without a bar the count is npos, so the whole token is the name.
        const std::string name = token.substr(0, bar);
        const std::string fallback = bar == std::string::npos ? std::string() : token.substr(bar + 1);
        const std::string* value = valueOf(values, name);
        // The fallback is the page's own text and goes in unescaped. A name present with an empty
        // value yields nothing, not the fallback.
        result += value != nullptr ? EscapeHtmlText(*value) : fallback;
        at = end + 2;
    }
    result.append(page, at, std::string::npos);
    return result;
}

std::string FillCoverPage(const std::string& page, const std::map<std::string, std::string>& values) {
    // Conditions run first, on the unfilled page, so tokens and fields inside a dropped region
    // never reach the later passes.
    std::string out =
        replaceRegions(page, "<!--if:", "<!--/if-->",
                       [&](const std::string& name, const std::string&, const std::string& inner) {
                           const std::string* value = valueOf(values, name);
                           return value != nullptr && !value->empty() ? inner : std::string();
                       });
    // Tokens before fields, so that a value that holds "@@" is shown as it is rather than read
    // again as a token (escaped values cannot hold a field's "<!--" either).
    out = replaceTokens(out, values);
    return replaceRegions(out, "<!--field:", "<!--/field-->",
                          [&](const std::string& name, const std::string& whole, const std::string&) {
                              const std::string* value = valueOf(values, name);
                              // The markers returned with the region are HTML comments, so just
                              // the page's own text shows.
                              return value != nullptr ? EscapeHtmlText(*value) : whole;
                          });
}
