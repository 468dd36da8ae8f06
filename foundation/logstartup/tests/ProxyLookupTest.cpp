/*
 * Checks where CProxyLookup finds its configuration file, what it takes from it, how long the
 * process-wide record lasts and what is logged on the way. The tests lay out files and a registry
 * value, then call either a single step or GetProxyInfo, which runs the whole lookup. As the
 * record outlives a call, it has to be freed before a changed file can have an effect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "devkit/VXLogger.h"
#include "devkit/tests/LoggerTestSupport.h"
#include "foundation/logstartup/ProxyLookup.h"
#include "platform/reg/Registry.h"
#include "platform/sys/KnownFolders.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {
namespace fs = std::filesystem;

fs::path CommonConfigFile() {
    return fs::path(plat::sys::knownFolder(plat::sys::KnownFolder::CommonDocuments, true)) / "Tessaly" /
           "ProxyConfiguration.xml";
}

// Only stores the path; whether a file exists there is up to the test.
void SetRegistryConfigFile(const std::string& path) {
    plat::reg::Key key;
    plat::reg::Key::root(plat::reg::Hive::LocalMachine)
        .create("SOFTWARE\\Tessaly", plat::reg::kAllAccess, key);
    key.setString("ProxyConfigFile", path);
}

class ProxyLookup : public ::testing::Test {
protected:
    // Frees the record so that the next test in this process does not get this one's result.
    void TearDown() override { CProxyLookup::FreeProxyInfo(); }
};

TEST_F(ProxyLookup, ConfigFileIsFoundThroughRegistryThenCommonDocuments) {
    std::string path;
    EXPECT_FALSE(CProxyLookup::FindConfigFile(path));

    // A registry value naming a missing file falls through to the common documents folder.
    const fs::path registered = testsupport::makeTempDir("config") / "proxy.xml";
    SetRegistryConfigFile(registered.string());
    EXPECT_FALSE(CProxyLookup::FindConfigFile(path));
    testsupport::writeFile(CommonConfigFile(), "<Proxy Name=\"common\"/>");
    ASSERT_TRUE(CProxyLookup::FindConfigFile(path));
    EXPECT_EQ(path, CommonConfigFile().string());

    testsupport::writeFile(registered, "<Proxy Name=\"registered\"/>");
    ASSERT_TRUE(CProxyLookup::FindConfigFile(path));
    // Both files exist now, and the registered one wins.
    EXPECT_EQ(path, registered.string());
}

TEST_F(ProxyLookup, ConfigFileContentsGiveAccessTypeAndTrimmedName) {
    // Surrounding blanks and tabs are cut from the name. An empty Name still counts as read but
    // gives access type 0, the system's own configuration.
    const struct {
        const char* content;
        bool read;
        std::uint32_t accessType;
        const char* name;
    } cases[] = {
        {"<ProxySettings Name=\"  proxy.example.net:8080 \t\"/>", true, 3, "proxy.example.net:8080"},
        {"<ProxySettings Name=\"\"/>", true, 0, ""},
        {"<ProxySettings Host=\"proxy\"/>", false, 0, "kept"},
        {"not XML at all", false, 0, "kept"},
    };
    const fs::path file = testsupport::makeTempDir("config") / "ProxyConfiguration.xml";
    for (const auto& c : cases) {
        testsupport::writeFile(file, c.content);
        SProxyInfo info;
        // A marker that tells "unchanged" from "emptied": the failed reads must keep it, while the
        // empty Name must overwrite it.
        info.m_strProxyName = "kept";
        EXPECT_EQ(CProxyLookup::ReadConfigFile(file.string(), info), c.read) << c.content;
        EXPECT_EQ(info.m_dwAccessType, c.accessType) << c.content;
        EXPECT_EQ(info.m_strProxyName, c.name) << c.content;
    }
}

TEST_F(ProxyLookup, RecordIsReadOnceUntilFreed) {
    SProxyInfo* empty = CProxyLookup::GetProxyInfo();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_dwAccessType, 0u);
    EXPECT_EQ(empty->m_strProxyName, "");

    testsupport::writeFile(CommonConfigFile(), "<Proxy Name=\"proxy:3128\"/>");
    // The file came after the first call, so the same record is returned, still without a name.
    EXPECT_EQ(CProxyLookup::GetProxyInfo(), empty);
    EXPECT_EQ(empty->m_strProxyName, "");

    // From here on the pointer in empty is no longer valid.
    CProxyLookup::FreeProxyInfo();
    SProxyInfo* fresh = CProxyLookup::GetProxyInfo();
    EXPECT_EQ(fresh->m_dwAccessType, 3u);
    EXPECT_EQ(fresh->m_strProxyName, "proxy:3128");
}

using ProxyLookupLog = devkittest::FreshLoggerTest;

TEST_F(ProxyLookupLog, LookupIsLogged) {
    StartLogger(false, 1);
    CProxyLookup::GetProxyInfo();
    // Without freeing between the calls, the later ones would return the old record and log no new
    // lookup.
    CProxyLookup::FreeProxyInfo();
    const fs::path registered = testsupport::makeTempDir("config") / "proxy.xml";
    testsupport::writeFile(registered, "<Proxy/>");
    SetRegistryConfigFile(registered.string());
    CProxyLookup::GetProxyInfo();
    CProxyLookup::FreeProxyInfo();
    testsupport::writeFile(registered, "<Proxy Name=\"\"/>");
    CProxyLookup::GetProxyInfo();
    CProxyLookup::FreeProxyInfo();
    CVXLogger::Destroy();

    const auto messages = Messages();
    // Makes sure that the fixed positions used below exist.
    ASSERT_GE(messages.size(), 6u);
    EXPECT_EQ(messages[0], "Config file not found.");
    EXPECT_EQ(messages[1], "Config file found via registry at " + registered.string());
    // The missing attribute is the kit's exception, logged where it was caught.
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.find("VX Exception Logged: (ProxyLookup)") != std::string::npos;
    }));
    // The last two lines belong to the third lookup, whose file has an empty Name.
    EXPECT_EQ(messages[messages.size() - 2], "Config file found via registry at " + registered.string());
    EXPECT_EQ(messages.back(), "Proxy in use");
}

}  // namespace
