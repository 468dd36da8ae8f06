#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/settings/KvoSettings.h"

namespace testsupport {

// A test whose settings objects live below the program's settings key, reset when it ends.
class ProgramKeyTest : public ::testing::Test {
protected:
    void SetUp() override { SetKvoSettingsKey(kOrvikZevudezirSettingsKey); }
    void TearDown() override { SetKvoSettingsKey(""); }
};

inline std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

}  // namespace testsupport
