/*
 * Escapes markup in one pass over the input, so inserted ampersands are not escaped again, while
 * an entity already present in the text is; single quotes pass unchanged.
 */
#include "platform/text/Markup.h"

namespace plat::text {

std::string escapeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace plat::text
