/*
 * Exercises a recent-entries list kept in the registry, copying to the clipboard, an elapsed-time
 * report and the operating system and component version probes. The list tests share a fixture
 * that sets the settings key first, because the lists are given paths below it. Registry and
 * clipboard are state outside the objects under test, so the steps inside a test build on one
 * another and cannot be reordered freely. The version tables are checked with injected numbers,
 * which keeps them independent of the host; a separate test covers what the host and the machine
 * hive report.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "foundation/text/ClipboardText.h"
#include "foundation/logstartup/ElapsedTime.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/settings/OsVersion.h"
#include "foundation/settings/StringRegList.h"
#include "platform/clip/Clipboard.h"
#include "platform/reg/Registry.h"

namespace {

using Entries = std::vector<std::string>;

// The settings key is set through a free function and is not owned by the lists, so the fixture
// sets it before each test and resets it afterwards.
class StringRegListTest : public ::testing::Test {
protected:
    void SetUp() override { SetKvoSettingsKey(kOrvikZevudezirSettingsKey); }
    void TearDown() override { SetKvoSettingsKey(""); }
};

// Creating the key is itself a test step: for some probes an existing key without values already
// changes the answer.
plat::reg::Key machineKey(const char* path) {
    plat::reg::Key key;
    plat::reg::Key::root(plat::reg::Hive::LocalMachine).create(path, plat::reg::kAllAccess, key);
    return key;
}

}  // namespace

TEST_F(StringRegListTest, AddEntryMovesItFirstWithoutDuplicates) {
    CStringRegList list("\\Settings\\Search", 10);
    // With true the given entries replace the list; with false, further down, they go in front of
    // what is already there.
    list.SetEntries({"gamma", "beta", "alpha"}, true);
    std::string text = "  alpha\t";
    // The trimmed text equals an existing entry, so that entry moves up: gamma, beta, alpha
    // becomes alpha, gamma, beta.
    list.AddEntry(text);
    EXPECT_EQ(text, "alpha");  // the caller's text is trimmed too
    std::string blank = "   ";
    // Nothing is left after trimming, so no entry is added; the count of 4 below depends on that.
    list.AddEntry(blank);
    std::string other = "Alpha";  // case matters
    list.AddEntry(other);
    Entries entries;
    EXPECT_EQ(list.LoadEntries(entries), 4);
    EXPECT_EQ(entries, (Entries{"Alpha", "alpha", "gamma", "beta"}));

    // The two new entries come first and the old "beta" is dropped from its later place, so five
    // entries remain, not six.
    list.SetEntries({"beta", "new"}, false);
    entries.clear();
    list.LoadEntries(entries);
    EXPECT_EQ(entries, (Entries{"beta", "new", "Alpha", "alpha", "gamma"}));
}

TEST_F(StringRegListTest, MaximumAndItsStoredOverride) {
    CStringRegList wide("\\Settings\\Find", 6);
    wide.SaveEntries({"1", "2", "3", "4", "5", "6"});
    CStringRegList narrow("\\Settings\\Find", 4);
    // Five entries go into a list of four, so "e" is not stored. Values 1 to 4 are overwritten,
    // while value 5 keeps what the wider list wrote.
    narrow.SaveEntries({"a", "b", "c", "d", "e"});
    plat::reg::Key section;
    ASSERT_EQ(plat::reg::Key::root(plat::reg::Hive::CurrentUser)
                  .open("SOFTWARE\\Tessaly\\Orvik Zevudezir\\Settings\\Find\\ListEntries",
                        plat::reg::kAllAccess, section),
              plat::reg::kSuccess);
    plat::reg::Value value;
    ASSERT_EQ(section.getValue("4", value), plat::reg::kSuccess);
    EXPECT_STREQ(value.data.c_str(), "d");
    ASSERT_EQ(section.getValue("5", value), plat::reg::kSuccess);  // left from the wider list
    EXPECT_STREQ(value.data.c_str(), "5");

    // The stored maximum of 2 wins over the 4 passed to the constructor, so loading stops after
    // "a" and "b" although more values are present.
    section.setDword("SRL_MaxNumEntriess", 2);
    CStringRegList overridden("\\Settings\\Find", 4);
    EXPECT_EQ(overridden.GetMaxEntries(), 2);
    Entries entries;
    overridden.LoadEntries(entries);
    EXPECT_EQ(entries, (Entries{"a", "b"}));
}

TEST(ClipboardText, PutsTextOnTheClipboardAndReportsABusyOne) {
    plat::clip::Provider& clipboard = plat::clip::provider();
    EXPECT_TRUE(CopyTextToClipboard(nullptr, "Page 12, line 4"));
    EXPECT_EQ(clipboard.text(), std::optional<std::string>("Page 12, line 4"));
    // Copying an empty text succeeds and leaves a text on the clipboard, which differs from an
    // optional without a value.
    EXPECT_TRUE(CopyTextToClipboard(nullptr, ""));
    EXPECT_EQ(clipboard.text(), std::optional<std::string>(""));

    ASSERT_TRUE(clipboard.open());  // held elsewhere
    // The open above makes the function's own open fail, so it returns before it empties the
    // clipboard and the earlier text survives.
    EXPECT_FALSE(CopyTextToClipboard(nullptr, "lost"));
    clipboard.close();
    EXPECT_EQ(clipboard.text(), std::optional<std::string>(""));
}

TEST(ElapsedTimer, SecondReportAddsTheDelta) {
    CElapsedTimer timer("Index", true);
    std::string first, second;
    timer.Report(first, false, "Load");
    timer.Report(second, true, nullptr);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(first.rfind("<Index> Load : Elapsed time = ", 0), 0u);
    EXPECT_EQ(first.find("Delta"), std::string::npos);
    EXPECT_EQ(first.back(), '\n');
    // A null label leaves its place empty, hence the two blanks before the colon.
    EXPECT_EQ(second.rfind("<Index>  : Elapsed time = ", 0), 0u);
    EXPECT_NE(second.find(" : Delta time = "), std::string::npos);
    EXPECT_NE(second.find("us : Delta"), std::string::npos);
}

TEST(OsVersion, WindowsTablesFromInjectedNumbers) {
    // The same version numbers can mean different types for client and server, so the flag is part
    // of each case; 5.1 gives 1 as a client but 0 as a server.
    struct Case {
        std::uint32_t major, minor, build;
        bool server;
        int type;
    };
    // Under 10.0 the build number decides: client build 19045 gives 6 and 22000 gives 7, while
    // server build 14393 gives 13 and 20348 gives 14.
    const Case cases[] = {
        {5, 1, 2600, false, 1},   {5, 1, 2600, true, 0},    {5, 2, 3790, true, 8},
        {6, 1, 7601, false, 3},   {6, 3, 9600, true, 12},   {10, 0, 19045, false, 6},
        {10, 0, 22000, false, 7}, {10, 0, 14393, true, 13}, {10, 0, 20348, true, 14},
        {11, 0, 1, false, 7},     {11, 0, 1, true, 0},      {4, 0, 1381, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetOSTypeForVersion(c.major, c.minor, c.build, c.server), c.type)
            << c.major << "." << c.minor << "." << c.build << (c.server ? " server" : "");
    // The flag chooses between the long name (true) and the short one (false). Numbers without a
    // system still give a text, not null.
    EXPECT_STREQ(GetOSName(7, true), "Windows 11");
    EXPECT_STREQ(GetOSName(10, false), "WS8R2");
    EXPECT_STREQ(GetOSName(0, true), "Indeterminate OS");
    EXPECT_STREQ(GetOSName(16, false), "Unkwn");

    struct IeCase {
        const char* version;
        int number;
    };
    // The major number alone is not enough: 6.0.2900 gives 19 but 6.0.3790 gives 16, and 4.72
    // gives 6 but 4.71 gives 4. A text with just two parts, "11.0", is accepted too.
    const IeCase ie[] = {
        {"9.11.9600.19036", 23}, {"6.0.2900.2180", 19}, {"6.0.3790.0", 16}, {"5.50.4807.2300", 15},
        {"5.0.3315.1000", 12},   {"4.72.3110.0", 6},    {"4.71.1712.6", 4}, {"7.0.5730.13", 21},
        {"12.0.1.1", 26},        {"3.0.1.1", 0},        {"11.0", 25},
    };
    for (const auto& c : ie) EXPECT_EQ(GetInternetExplorerVersionForText(c.version), c.number) << c.version;
    EXPECT_STREQ(GetInternetExplorerName(23), "Internet Explorer 9");
    EXPECT_STREQ(GetInternetExplorerName(14), "Internet Explorer 5.5");
    EXPECT_STREQ(GetInternetExplorerName(27), "Indeterminate Internet Explorer Version");
}

TEST(OsVersion, ReportsThisHostAndTheMachineHive) {
    // With 8-byte pointers the result must be 64; otherwise the call is compared with itself, so a
    // narrower build passes with whatever it reports.
    EXPECT_EQ(GetOSBits(), sizeof(void*) == 8 ? 64 : GetOSBits());
    EXPECT_EQ(GetOSType(), 0);
    EXPECT_FALSE(IsWindowsServer());
    std::string description = GetHostOSDescription();
    EXPECT_NE(description.find("Linux"), std::string::npos) << description;

    // A machine without the components.
    EXPECT_EQ(GetInternetExplorerVersion(), 1);
    // These checks have to come before the keys are created below, because they expect the answers
    // for absent components.
    EXPECT_EQ(GetMediaPlayerVersion(), "0");
    EXPECT_EQ(GetDirectXVersion(), "0");

    // Values placed in the machine hive are read as the probes expect.
    machineKey("Software\\Microsoft\\Internet Explorer");
    // The bare key moves the answer from 1 to 2; the Version value written next moves it on to 23.
    EXPECT_EQ(GetInternetExplorerVersion(), 2);
    machineKey("Software\\Microsoft\\Internet Explorer").setString("Version", "9.11.9600.19036");
    EXPECT_EQ(GetInternetExplorerVersion(), 23);
    const unsigned char dx[8] = {0, 9, 0, 0, 0, 0, 0, 0};
    machineKey("Software\\Microsoft\\DirectX").setValue("InstalledVersion", plat::reg::kTypeBinary, dx, 8);
    EXPECT_EQ(GetDirectXVersion(), "0900");
    plat::reg::Key player = machineKey(
        "Software\\Microsoft\\Active Setup\\Installed Components\\{6BF52A52-394A-11d3-B153-00C04F79FAA6}");
    player.setString("Version", "12,0,7601,17514");
    // A version text alone does not count as an installed player: the probe keeps answering "0"
    // until IsInstalled is 1.
    EXPECT_EQ(GetMediaPlayerVersion(), "0");
    player.setDword("IsInstalled", 1);
    EXPECT_EQ(GetMediaPlayerVersion(), "12,0,7601,17514");
}
