/*
 * Keeps one process-wide locale choice, built from the environment on first use and replaced
 * whenever a new locale name is set. Both ways go through choose, which derives the language and
 * the collation together. The language is copied out under the mutex, while the collation is an
 * atomic that readers load without locking.
 */
#include "platform/text/ProcessCollation.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace plat::text {
namespace {

std::string localeFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "C";
}

struct ProcessLocale {
    explicit ProcessLocale(std::string_view localeName) { choose(localeName); }

    std::mutex mutex;
    std::string language;
    std::atomic<Collation> collation{Collation::Standard};

    void choose(std::string_view localeName) {
        // "es_ES.UTF-8" is cut to "es" and then stored as "Spanish"; a name without a separator is
        // kept whole, and ".UTF-8" leaves nothing and becomes "C".
        std::string language(localeName.substr(0, localeName.find_first_of("_.@")));
        if (language.empty()) language = "C";
        const bool spanish = equalNoCase(language, "es") || equalNoCase(language, "spanish");
        if (spanish) language.assign("Spanish");
        const std::lock_guard lock(mutex);
        this->language.swap(language);
        collation = spanish ? Collation::Spanish : Collation::Standard;
    }
};

ProcessLocale& processLocale() {
    static ProcessLocale locale(localeFromEnvironment());
    return locale;
}

}  // namespace

Collation processCollation() {
    return processLocale().collation.load(std::memory_order_relaxed);
}

std::string processCollationLanguage() {
    ProcessLocale& locale = processLocale();
    const std::lock_guard lock(locale.mutex);
    return locale.language;
}

void setProcessCollationLocale(std::string_view localeName) {
    if (localeName.empty())
        processLocale().choose(localeFromEnvironment());
    else
        processLocale().choose(localeName);
}

}  // namespace plat::text
