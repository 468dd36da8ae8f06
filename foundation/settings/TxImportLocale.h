#pragma once
#include <string>

#include "foundation/settings/KvoSettings.h"

// Sets the C library's locale for one or two categories while it lives and restores the locale
// in force before it when destroyed; objects nest and must go in reverse order. Categories are
// numbered 0 all, 1 collation, 2 character types, 3 monetary, 4 numeric, 5 time; numbers
// outside 0..5 are clamped.
class CTxImportLocale : public CKvoSettings {
public:
    // The main program's form: both categories are set, in order.
    CTxImportLocale(int category1, int category2, const std::string& locale);
    // The import library's form: categories and locale from the "ImportWiz" section; a negative
    // second category sets none.
    CTxImportLocale();
    ~CTxImportLocale() override;
    CTxImportLocale(const CTxImportLocale&) = delete;
    CTxImportLocale& operator=(const CTxImportLocale&) = delete;

    const char* GetSectionKey() override { return "ImportWiz"; }

    // Sets one category's locale; an empty text selects the user's default locale.
    void Init(int category, const std::string& locale);
    // The locale in force for the category; empty when the library names none.
    static std::string QueryLocale(int category);

    std::string m_strSavedLocale;
    std::string m_strLocale;
    int m_nCategory1 = 2;
    int m_nCategory2 = -1;
};
