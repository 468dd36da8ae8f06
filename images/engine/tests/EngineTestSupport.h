#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/settings/KvoSettings.h"
#include "images/engine/ImageLibrary.h"
#include "images/engine/TzImageFIImpl.h"
#include "platform/reg/Registry.h"
#include "tools/testsupport/TestEnvironment.h"

namespace imgtest {

inline std::string file(const char* name) {
    return (testsupport::testRoot() / name).string();
}

// HKCU "Software\Tessaly", where the plug-ins' limits live.
inline plat::reg::Key limitsKey() {
    plat::reg::Key key;
    plat::reg::Key::root(plat::reg::Hive::CurrentUser)
        .create("Software\\Tessaly", plat::reg::kAllAccess, key);
    return key;
}

// Every test runs in its own process: the plug-ins are registered after the test has put
// its registry values in place.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { SetKvoSettingsKey(kOrvikZevudezirSettingsKey); }
    void TearDown() override { SetKvoSettingsKey(""); }
    void start() { StartImageLibrary(); }
};

}  // namespace imgtest
