#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "images/engine/ImageLibrary.h"
#include "images/engine/TzImageFIImpl.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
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

struct Member {
    std::string source;
    int pages = 1;
};

// A package of the members in order, with the record's GUID when one is given.
inline bool writePex(const std::string& path, const std::vector<Member>& members, bool image = true,
                     const std::string& guid = "") {
    CPexAuxData record;
    record.m_bIsImage = image;
    record.m_strGUID = guid;
    std::unique_ptr<CAddFilePEX> first;
    CAddFilePEX* last = nullptr;
    for (const Member& m : members) {
        auto entry = std::make_unique<CAddFilePEX>();
        entry->m_strSource = m.source;
        entry->m_strFileName = std::filesystem::path(m.source).filename().string();
        entry->m_nPages = m.pages;
        CAddFilePEX* raw = entry.get();
        if (last)
            last->m_pNext = std::move(entry);
        else
            first = std::move(entry);
        last = raw;
    }
    CWriterPEX writer;
    return writer.WritePEX(path.c_str(), &record, first.get(), nullptr, nullptr, nullptr);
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
