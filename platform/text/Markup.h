#pragma once
#include <string>

namespace plat::text {

// The text with "&", "<", ">" and '"' written as their entities, so that it can stand in XML or
// HTML character data and in a double-quoted attribute value.
std::string escapeMarkup(const std::string& text);

}  // namespace plat::text
