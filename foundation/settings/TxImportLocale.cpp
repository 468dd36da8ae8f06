/*
 * Switches the C library's locale for the lifetime of an object. Both constructors first save the
 * whole current locale, then change one or two categories through Init, and the destructor puts
 * the saved text back. The locale belongs to the whole process, so other threads see the change
 * too. Debug logging surrounds these steps but does not alter them.
 */
#include "foundation/settings/TxImportLocale.h"

#include <algorithm>
#include <clocale>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"

namespace {

// The highest index of the two parallel tables below, which must keep the same order.
constexpr int kLastCategory = 5;

int clampCategory(int category) {
    return std::clamp(category, 0, kLastCategory);
}

const char* categoryName(int category) {
    static const char* const names[] = {"LC_ALL",      "LC_COLLATE", "LC_CTYPE",
                                        "LC_MONETARY", "LC_NUMERIC", "LC_TIME"};
    return names[clampCategory(category)];
}

// The C library's own number of a category.
int libraryCategory(int category) {
    // The LC_ constants have values that differ between platforms, so the settings' own numbers
    // cannot be passed to setlocale directly.
    static const int categories[] = {LC_ALL, LC_COLLATE, LC_CTYPE, LC_MONETARY, LC_NUMERIC, LC_TIME};
    return categories[clampCategory(category)];
}

bool debugLogging() {
    CVXLogger* logger = CVXLogger::GetLogger();
    return logger && logger->LoggingAtLevel(0);
}

}  // namespace

CTxImportLocale::CTxImportLocale(int category1, int category2, const std::string& locale)
    : m_strLocale(locale), m_nCategory1(category1), m_nCategory2(category2) {
    // This must come before the first Init, or the destructor would restore the changed locale.
    m_strSavedLocale = QueryLocale(0);
    Init(m_nCategory1, m_strLocale);
    // Here a negative category is not skipped: Init clamps -1 to 0 and sets all categories.
    Init(m_nCategory2, m_strLocale);
}

CTxImportLocale::CTxImportLocale() {
    // The starting values double as the defaults. The unsigned form of -1 turns back into -1 in
    // the cast below and so means no second category.
    std::uint32_t category1 = 2, category2 = static_cast<std::uint32_t>(-1);
    ReadDWord("LocaleCategory1", category1, category1);
    ReadDWord("LocaleCategory2", category2, category2);
    m_nCategory1 = static_cast<int>(category1);
    m_nCategory2 = static_cast<int>(category2);
    ReadString("LocaleSetting", m_strLocale, "C", 256);
    m_strSavedLocale = QueryLocale(0);
    Init(m_nCategory1, m_strLocale);
    if (m_nCategory2 >= 0) Init(m_nCategory2, m_strLocale);
}

CTxImportLocale::~CTxImportLocale() {
    std::setlocale(LC_ALL, m_strSavedLocale.c_str());
    if (debugLogging())
        VXLogPPDebug(
            KVO_LOG_LOCATION("CTxImportLocale::~CTxImportLocale(): Locale restored to: " + QueryLocale(0))
                .c_str());
}

void CTxImportLocale::Init(int category, const std::string& locale) {
    category = clampCategory(category);
    if (debugLogging())
        VXLogPPDebug(KVO_LOG_LOCATION(std::string("Setting locale for category: ") + categoryName(category) +
                                      " to: \"" + locale + "\"")
                         .c_str());
    // A name the library does not know leaves the locale unchanged.
    std::setlocale(libraryCategory(category), locale.c_str());
    // QueryLocale logs a line of its own, which appears before this one.
    if (debugLogging()) VXLogPPDebug(KVO_LOG_LOCATION("Locale is now: " + QueryLocale(0)).c_str());
}

std::string CTxImportLocale::QueryLocale(int category) {
    category = clampCategory(category);
    const char* current = std::setlocale(libraryCategory(category), nullptr);
    // Copied at once because a later setlocale call may overwrite the library's text.
    std::string text = current ? current : "";
    if (debugLogging()) {
        if (category == 0)
            VXLogPPDebug(KVO_LOG_LOCATION("Currently set locale: " + text).c_str());
        else
            VXLogPPDebug(KVO_LOG_LOCATION(std::string("Currently set locale (") + categoryName(category) +
                                          "): " + text)
                             .c_str());
    }
    return text;
}
