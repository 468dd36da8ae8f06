/*
 * Checks that a CTxImportLocale object changes the C library's locale for up to two categories
 * while it lives and puts back the earlier one when it is destroyed. Categories and setting come
 * either from constructor arguments or, in the default form, from a registry section below the
 * settings key. The locale belongs to the whole process, so the fixture returns it to "C" before
 * and after each test, and inner blocks end an object's life at the point where the restore is
 * checked.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "devkit/VXLogger.h"
#include "foundation/settings/TxImportLocale.h"
#include "platform/reg/Registry.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// A null locale asks without changing anything. The answer is copied because a later setlocale
// call may overwrite the library's buffer.
std::string current(int category) {
    const char* text = std::setlocale(category, nullptr);
    return text ? text : "";
}

class TxImportLocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        // The tests compare against "C", so each needs this known starting point.
        std::setlocale(LC_ALL, "C");
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        SetKvoSettingsKey("");
    }
};

}  // namespace

TEST_F(TxImportLocaleTest, SetsBothCategoriesAndRestoresInReverseOrder) {
    const auto logPath = testsupport::testRoot() / "locale.log";
    CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(0);
    {
        // Category number 2 is character types and 1 is collation here, as the checks show;
        // numeric formatting is in neither and must stay at "C".
        CTxImportLocale outer(2, 1, "C.UTF-8");
        EXPECT_NE(current(LC_CTYPE), "C");
        EXPECT_NE(current(LC_COLLATE), "C");
        EXPECT_EQ(current(LC_NUMERIC), "C");
        EXPECT_EQ(CTxImportLocale::QueryLocale(2), current(LC_CTYPE));
        {
            // Both categories are the same one, so the inner object must leave collation to the
            // outer one. When it ends, character types go back to the outer object's locale, not
            // to "C".
            CTxImportLocale inner(2, 2, "C");
            EXPECT_EQ(current(LC_CTYPE), "C");
            EXPECT_NE(current(LC_COLLATE), "C");
        }
        EXPECT_NE(current(LC_CTYPE), "C");
    }
    EXPECT_EQ(current(LC_CTYPE), "C");
    EXPECT_EQ(current(LC_COLLATE), "C");
    // Both locale objects are gone by now, so their restore messages are already logged when the
    // file is read.
    CVXLogger::Destroy();
    const std::string log = testsupport::readFile(logPath);
    for (const char* line : {"Setting locale for category: LC_CTYPE to: \"C.UTF-8\"",
                             "Locale is now: ", "Currently set locale (LC_CTYPE): ", "Locale restored to: "})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(TxImportLocaleTest, CategoriesOutsideTheRangeAreClamped) {
    // 9 clamps to time (5); -3 clamps to all categories (0).
    {
        CTxImportLocale locale(9, 9, "C.UTF-8");
        EXPECT_NE(current(LC_TIME), "C");
        // Clamping 9 to 5 must touch time alone; character types show that it did not turn into
        // all categories.
        EXPECT_EQ(current(LC_CTYPE), "C");
    }
    EXPECT_EQ(current(LC_TIME), "C");
    {
        CTxImportLocale locale(-3, -3, "C.UTF-8");
        EXPECT_NE(current(LC_NUMERIC), "C");
    }
    EXPECT_EQ(current(LC_NUMERIC), "C");
}

TEST_F(TxImportLocaleTest, ImportFormReadsItsSection) {
    // Defaults: character types only, to "C".
    {
        // Starts away from "C", because the default setting is "C" and its effect would otherwise
        // not be visible.
        std::setlocale(LC_CTYPE, "C.UTF-8");
        CTxImportLocale locale;
        EXPECT_EQ(current(LC_CTYPE), "C");
    }
    // The destructor restored the locale set before the object was made, so the test has to return
    // to "C" itself for its second half.
    EXPECT_NE(current(LC_CTYPE), "C");
    std::setlocale(LC_ALL, "C");

    plat::reg::Key key;
    plat::reg::Key::root(plat::reg::Hive::CurrentUser)
        .create(std::string(kOrvikZevudezirSettingsKey) + "\\ImportWiz", plat::reg::kAllAccess, key);
    const std::uint32_t collate = 1;
    key.setValue("LocaleCategory1", plat::reg::kTypeDword, &collate, sizeof collate);
    const std::string setting = "C.UTF-8";
    // The size includes the terminating zero, as registry strings are stored with it.
    key.setValue("LocaleSetting", plat::reg::kTypeString, setting.c_str(), setting.size() + 1);
    {
        CTxImportLocale locale;
        EXPECT_NE(current(LC_COLLATE), "C");
        // The second category is negative by default: nothing else changes.
        EXPECT_EQ(current(LC_CTYPE), "C");
    }
    EXPECT_EQ(current(LC_COLLATE), "C");
}

TEST_F(TxImportLocaleTest, ImportFormWithAnEmptySettingTakesTheUsersLocaleForBothCategories) {
    plat::reg::Key key;
    plat::reg::Key::root(plat::reg::Hive::CurrentUser)
        .create(std::string(kOrvikZevudezirSettingsKey) + "\\ImportWiz", plat::reg::kAllAccess, key);
    const std::uint32_t collate = 1;
    // Just the second category is written; the first stays at its default, character types, so
    // both take part.
    key.setValue("LocaleCategory2", plat::reg::kTypeDword, &collate, sizeof collate);
    key.setValue("LocaleSetting", plat::reg::kTypeString, "", 1);
    const char* saved = std::getenv("LC_ALL");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string savedAll = saved ? saved : "";
    // LC_ALL outranks the other locale variables, so the user's locale is the same on whatever
    // host runs the test.
    setenv("LC_ALL", "C.UTF-8", 1);
    {
        CTxImportLocale locale;
        EXPECT_EQ(current(LC_CTYPE), "C.UTF-8");
        EXPECT_EQ(current(LC_COLLATE), "C.UTF-8");
        EXPECT_EQ(current(LC_NUMERIC), "C");
    }
    // A variable that was unset is removed again, not left behind as an empty one.
    if (saved)
        setenv("LC_ALL", savedAll.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(current(LC_CTYPE), "C");
    EXPECT_EQ(current(LC_COLLATE), "C");
}
