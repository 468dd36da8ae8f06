/*
 * Tests the settings classes and registry helpers against the current user's hive. Values are
 * mostly written through one settings object and then read through another object or directly
 * through a registry key, so that a test checks what was stored and not what an object remembers.
 * The fixture sets the global settings key before each test and clears it afterwards; without it,
 * settings reads return defaults and writes are lost.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/settings/KvoRegistry.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/settings/tests/FakePlacementWindow.h"

using plat::reg::Hive;
using plat::reg::Key;

namespace {

// Gives the base class a section chosen by the test, held as a member so that the returned pointer
// stays valid while the object lives.
class SectionSettings : public CKvoSettings {
public:
    explicit SectionSettings(std::string section) : m_section(std::move(section)) {}
    const char* GetSectionKey() override { return m_section.c_str(); }

private:
    std::string m_section;
};

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { SetKvoSettingsKey(kOrvikZevudezirSettingsKey); }
    void TearDown() override { SetKvoSettingsKey(""); }

    // The path starts at the hive's root, not at the settings key. The key comes back false when
    // it does not exist, so tests also use this to check that a section is present or gone.
    static Key openHkcu(const std::string& path) {
        Key key;
        Key::root(Hive::CurrentUser).open(path, plat::reg::kAllAccess, key);
        return key;
    }
};

using FakeWindow = testsupport::FakePlacementWindow;

// The negative minimised and maximised positions are there to show that signed numbers survive
// being stored as unsigned ones.
WindowPlacement placementOf(std::uint32_t show, WindowPlacement::Rect normal) {
    WindowPlacement p;
    p.showCommand = show;
    p.minPosition = {-1, -1};
    p.maxPosition = {-8, -8};
    p.normalRect = normal;
    return p;
}

}  // namespace

TEST_F(SettingsTest, TypedValuesRoundTripUnderTheSettingsKey) {
    SectionSettings settings("\\Settings\\Logging");
    settings.WriteInt("Level", 3);
    settings.WriteLong("Offset", -12);
    settings.WriteString("Path", "C:\\Logs\\x.log");

    std::uint32_t level = 0;
    long offset = 0;
    bool on = false;
    std::string path;
    // Names are looked up without regard to case: "level" finds "Level", and "PATH" below finds
    // "Path".
    settings.ReadDWord("level", level, 9);
    settings.ReadLong("Offset", offset, 0);
    // The same stored 3 reads as true, since a bool is any number but zero.
    settings.ReadBool("Level", on, false);
    settings.ReadString("PATH", path, "none", 255);
    EXPECT_EQ(level, 3u);
    EXPECT_EQ(offset, -12);
    EXPECT_TRUE(on);
    EXPECT_EQ(path, "C:\\Logs\\x.log");

    // Stored where the viewer's start-up key says, as REG_DWORD and REG_SZ with its zero.
    Key section = openHkcu("SOFTWARE\\Tessaly\\Orvik Zevudezir\\Settings\\Logging");
    ASSERT_TRUE(section);
    plat::reg::Value value;
    ASSERT_EQ(section.getValue("Path", value), plat::reg::kSuccess);
    EXPECT_EQ(value.type, plat::reg::kTypeString);
    // The text has 13 characters, so a length of 14 makes the expected data include the
    // terminating zero.
    EXPECT_EQ(value.data, std::string("C:\\Logs\\x.log", 14));
    ASSERT_EQ(section.getValue("Level", value), plat::reg::kSuccess);
    EXPECT_EQ(value.type, plat::reg::kTypeDword);
    EXPECT_EQ(value.data.size(), 4u);
}

// Writing through one form of the path and reading through the other shows that both reach one
// key. The default of 100 differs from the stored 150, so a missed lookup would fail the test.
TEST_F(SettingsTest, LeadingBackslashNamesTheSameSection) {
    SectionSettings with("\\Settings\\TranscriptDisplay");
    SectionSettings without("Settings\\TranscriptDisplay");
    with.WriteInt("Zoom", 150);
    std::uint32_t zoom = 0;
    without.ReadDWord("Zoom", zoom, 100);
    EXPECT_EQ(zoom, 150u);
}

TEST_F(SettingsTest, ReadsFallBackToTheDefault) {
    SectionSettings settings("Settings\\Edge");
    settings.WriteString("Word", "12345");        // 6 bytes under a number's name
    settings.WriteString("Short", "abc");         // 4 bytes: read as a number
    settings.WriteString("Fits", "1234567");      // 8 bytes with its zero
    settings.WriteString("TooLong", "12345678");  // 9 bytes: one more than the buffer

    std::uint32_t number = 0;
    settings.ReadDWord("Word", number, 77);
    EXPECT_EQ(number, 77u);
    settings.ReadDWord("Short", number, 77);
    // The bytes 61 62 63 00 of "abc" and its zero, taken as a little-endian number. Only the size
    // of four bytes is checked on this read, not the stored type.
    EXPECT_EQ(number, 0x00636261u);
    settings.ReadDWord("Missing", number, 5);
    EXPECT_EQ(number, 5u);

    char buffer[8];
    settings.ReadStringBuf("Fits", buffer, "dflt", sizeof buffer);
    EXPECT_STREQ(buffer, "1234567");
    // A value that does not fit gives the default whole, not a shortened value. The default itself
    // is cut to the buffer: seven characters and the zero, as the last check shows.
    settings.ReadStringBuf("TooLong", buffer, "dflt", sizeof buffer);
    EXPECT_STREQ(buffer, "dflt");
    settings.ReadStringBuf("Missing", buffer, "a default longer than the buffer", sizeof buffer);
    EXPECT_STREQ(buffer, "a defau");

    // No settings key: every read gives its default and writes go nowhere.
    SetKvoSettingsKey("");
    settings.WriteInt("Lost", 1);
    settings.ReadDWord("Fits", number, 42);
    EXPECT_EQ(number, 42u);
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    // Reading again with the key restored shows that the earlier write was dropped, not held back
    // until a key was set.
    settings.ReadDWord("Lost", number, 42);
    EXPECT_EQ(number, 42u);
}

TEST_F(SettingsTest, WriteStringDeletesValuesAndOnlyALeafSection) {
    SectionSettings settings("\\Themes\\Dark");
    settings.WriteString("Font", "Arial");
    // A null text deletes the named value; a null name as well, as used below, deletes the section
    // itself.
    settings.WriteString("Font", nullptr);
    std::string font;
    settings.ReadString("Font", font, "gone", 255);
    EXPECT_EQ(font, "gone");

    SectionSettings child("\\Themes\\Dark\\PrintSetup");
    child.WriteInt("Margins", 1);
    EXPECT_FALSE(settings.WriteString(nullptr, nullptr));  // has a subkey: stays
    EXPECT_TRUE(openHkcu("SOFTWARE\\Tessaly\\Orvik Zevudezir\\Themes\\Dark"));
    // Once the child is addressed itself it has no subkeys, so the same call succeeds.
    EXPECT_TRUE(child.WriteString(nullptr, nullptr));
    EXPECT_FALSE(openHkcu("SOFTWARE\\Tessaly\\Orvik Zevudezir\\Themes\\Dark\\PrintSetup"));
}

TEST_F(SettingsTest, DeleteSectionRemovesTheWholeTree) {
    SectionSettings root("\\Themes\\Old");
    root.WriteInt("A", 1);
    // The intermediate key "One" is never written to directly, so the deletion has to go through a
    // level that holds only a subkey.
    SectionSettings("\\Themes\\Old\\One\\Two").WriteInt("B", 2);
    SectionSettings("\\Themes\\Old\\Three").WriteInt("C", 3);
    SectionSettings("\\Themes\\Kept").WriteInt("D", 4);

    EXPECT_TRUE(root.DeleteSection());
    EXPECT_FALSE(openHkcu("SOFTWARE\\Tessaly\\Orvik Zevudezir\\Themes\\Old"));
    EXPECT_TRUE(openHkcu("SOFTWARE\\Tessaly\\Orvik Zevudezir\\Themes\\Kept"));

    Key app = root.OpenAppKey();
    testing::internal::CaptureStdout();
    // A missing key counts as deleted: the call returns true and only prints a notice, which is
    // why standard output is captured here.
    EXPECT_TRUE(root.DeleteKeyTree(app, "Themes\\Never"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Key not found.\n");

    // A settings object without a section never deletes the program key's other sections.
    for (const char* section : {"", "\\", "\\\\"}) {
        // Each of these texts names no section once its backslashes are ignored. Deleting then has
        // to be refused, because the path would otherwise mean the program's key with all its
        // sections.
        EXPECT_FALSE(SectionSettings(section).DeleteSection()) << section;
        EXPECT_TRUE(openHkcu("SOFTWARE\\Tessaly\\Orvik Zevudezir\\Themes\\Kept")) << section;
    }
}

TEST_F(SettingsTest, PlacementRules) {
    SectionSettings settings("Progress");
    FakeWindow window;
    window.current = placementOf(WindowPlacement::kShowNormal, {10, 20, 300, 400});

    // Nothing stored: the window is left alone.
    EXPECT_TRUE(settings.RestoreWindowPlacement(window));
    // Restoring reports success even though there was nothing to apply, so the count is what shows
    // that the window was not touched.
    EXPECT_EQ(window.applied, 0);

    // A minimised window comes back restored.
    window.current = placementOf(WindowPlacement::kShowMinimized, {10, 20, 300, 400});
    settings.SaveWindowPlacement(window);
    FakeWindow fresh;
    // A separate object has no memory of the save, so the placement must come from the store.
    SectionSettings reader("Progress");
    reader.RestoreWindowPlacement(fresh);
    EXPECT_EQ(fresh.applied, 1);
    // The saved state was minimised, but the window is asked to restore, so it does not come back
    // hidden in the task bar.
    EXPECT_EQ(fresh.current.showCommand, WindowPlacement::kRestore);
    EXPECT_EQ(fresh.current.normalRect.right, 300);
    EXPECT_EQ(fresh.current.maxPosition.x, -8);  // negative positions survive the DWORD store

    // Maximised (or parked off-screen): the last real normal rectangle is kept.
    window.current = placementOf(WindowPlacement::kShowMaximized, {0, 0, 1920, 1080});
    // The same reader is used because its earlier restore gave it the rectangle 10, 20, 300, 400.
    // It saves that in place of the maximised window's full-screen one, so a later restore still
    // has a normal size to return to.
    reader.SaveWindowPlacement(window);
    FakeWindow again;
    SectionSettings("Progress").RestoreWindowPlacement(again);
    EXPECT_EQ(again.current.showCommand, WindowPlacement::kShowMaximized);
    EXPECT_EQ(again.current.normalRect.left, 10);
    EXPECT_EQ(again.current.normalRect.bottom, 400);

    // The show state is normal here, so only the far negative coordinates tell that the rectangle
    // must not replace the known one.
    window.current = placementOf(WindowPlacement::kShowNormal, {-32000, -32000, -31840, -31970});
    reader.SaveWindowPlacement(window);
    EXPECT_EQ(reader.GetWindowPlacement().normalRect.left, 10);

    // A fresh object knows no earlier rectangle: a maximised window saves its own.
    SectionSettings other("Other");
    // The section is new as well as the object, so there is no earlier rectangle to prefer and the
    // full-screen one is saved.
    window.current = placementOf(WindowPlacement::kShowMaximized, {0, 0, 1920, 1080});
    other.SaveWindowPlacement(window);
    EXPECT_EQ(other.GetWindowPlacement().normalRect.right, 1920);
}

TEST_F(SettingsTest, CopyKeyTreeCopiesEveryValueWhateverItsSize) {
    Key source;
    ASSERT_EQ(
        Key::root(Hive::CurrentUser).create("Themes\\From\\Print\\Header", plat::reg::kAllAccess, source),
        plat::reg::kSuccess);
    // The long name and the long data sit between short values, so a copy that stopped or skipped
    // at a large item would also lose or misplace "After".
    const std::string longName(300, 'n');
    const std::string longData(5000, 'd');
    source.setString("Before", "1");
    source.setString(longName, "long name");
    source.setValue("Blob", plat::reg::kTypeBinary, longData.data(),
                    static_cast<std::uint32_t>(longData.size()));
    // An empty value must arrive as an existing value with its type and no data, which is checked
    // apart from the list of names.
    source.setValue("Empty", plat::reg::kTypeBinary, nullptr, 0);
    source.setString("", "default value");
    source.setString("After", "2");
    Key from = openHkcu("Themes\\From");
    // A value on the top key itself checks that the copy takes the root's values and not just
    // those of its subkeys.
    from.setDword("Top", 7);

    CKvoRegistry registry("Themes\\To", {"Themes\\Missing", "Themes\\From"});
    ASSERT_TRUE(registry.CopyKeyTree("Themes\\To", "Themes\\From"));

    Key copy = openHkcu("Themes\\To\\Print\\Header");
    ASSERT_TRUE(copy);
    std::string name;
    plat::reg::Value value;
    std::vector<std::string> names;
    for (std::uint32_t i = 0; copy.enumValue(i, name, &value) == plat::reg::kSuccess; ++i)
        names.push_back(name);
    // The copy keeps the order in which the values were created, with the unnamed default value in
    // its place between "Empty" and "After".
    EXPECT_EQ(names, (std::vector<std::string>{"Before", longName, "Blob", "Empty", "", "After"}));
    ASSERT_EQ(copy.getValue("Blob", value), plat::reg::kSuccess);
    EXPECT_EQ(value.data, longData);
    ASSERT_EQ(copy.getValue("Empty", value), plat::reg::kSuccess);
    EXPECT_EQ(value.type, plat::reg::kTypeBinary);
    EXPECT_TRUE(value.data.empty());
    EXPECT_EQ(openHkcu("Themes\\To").getValue("Top", value), plat::reg::kSuccess);

    EXPECT_FALSE(registry.CopyKeyTree("Themes\\To2", "Themes\\Nowhere"));
    // The target lies inside the source, where a copy would keep meeting the keys it had just
    // made.
    EXPECT_FALSE(registry.CopyKeyTree("Themes\\From\\Print\\Inner", "Themes\\From"));  // into itself
}

TEST_F(SettingsTest, DeleteRegistryTreeAndReadHkcuDWord) {
    Key leaf;
    // One call makes the missing parent keys too, which the next two lines rely on when they open
    // "Parse".
    Key::root(Hive::CurrentUser).create("Software\\Doc\\Parse\\Deep", plat::reg::kAllAccess, leaf);
    openHkcu("Software\\Doc\\Parse").setDword("Strict", 1);
    openHkcu("Software\\Doc\\Parse").setString("Text", "1");

    EXPECT_EQ(ReadHkcuDWord("Software\\Doc\\Parse", "Strict", 9), 1u);
    // "1" with its zero is two bytes of text, so the default comes back and the text is not
    // converted.
    EXPECT_EQ(ReadHkcuDWord("Software\\Doc\\Parse", "Text", 9), 9u);  // not a number
    EXPECT_EQ(ReadHkcuDWord("Software\\Doc\\Missing", "Strict", 9), 9u);
    EXPECT_TRUE(openHkcu("Software\\Doc\\Missing"));  // reading creates the missing key

    Key doc = openHkcu("Software\\Doc");
    // Returns a registry status and not a bool: 0 when the key and its subkey "Deep" are gone.
    // Unlike DeleteKeyTree, a second call reports the missing key as an error.
    EXPECT_EQ(DeleteRegistryTree(doc, "Parse"), 0);
    EXPECT_FALSE(openHkcu("Software\\Doc\\Parse"));
    EXPECT_EQ(DeleteRegistryTree(doc, "Parse"), plat::reg::kFileNotFound);
}
