#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The common (noise) words that a find's query reaches but cannot find, in query order and
// each once: a plain term that is a noise word once its apostrophes and hyphens are dropped
// (the query drops them, so "don't" is looked up as "dont" while the index keeps "don't"), and
// every noise word that a wildcard term would match (a wildcard never produces a noise word).
// An unparsable query reaches none.
std::vector<std::string> IgnoredNoiseWords(std::string_view query,
                                           const std::map<std::string, unsigned char>& noiseWords);

// The message of a find that found nothing: the base text, followed by the ignored common
// words when there are any.
std::string NotFoundMessage(const std::string& base, const std::vector<std::string>& ignored);
