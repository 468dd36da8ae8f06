/*
 * Checks the parts a theme is built from, each on its own and without a theme manager: RTF texts,
 * company information, stationery and the window placement of a page setup sheet. A part is made
 * from a root, a name and a sub key, which together give its settings section. Tests write to that
 * same section through a SectionStore and then load the part, or set a part in memory and copy it.
 * The stationery file test works on a temporary folder instead of the settings.
 */
#include <gtest/gtest.h>

#include "foundation/settings/tests/FakePlacementWindow.h"
#include "printstyles/CompanyInfo.h"
#include "printstyles/RtfRgsObject.h"
#include "printstyles/Stationery.h"
#include "printstyles/tests/ProgramKeyTest.h"
#include "printstyles/tests/TestStore.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

using ThemeObjectsTest = testsupport::ProgramKeyTest;

using testsupport::bytes;

}  // namespace

TEST_F(ThemeObjectsTest, FullKeyIsBuiltFromRootNameAndSubKey) {
    struct Case {
        const char* root;
        const char* name;
        const char* subKey;
        const char* fullKey;
    };
    // Without a root the name is left out too, so an empty or null root with "N" and "S" gives
    // just "S". Without a sub key there is no trailing backslash.
    const Case cases[] = {
        {"R", "N", "S", "R\\N\\S"}, {"", "N", "S", "S"},         {nullptr, "N", "S", "S"},
        {"R", "N", "", "R\\N"},     {"R", "N", nullptr, "R\\N"}, {"", "", "", ""},
    };
    for (const Case& c : cases) {
        CRtfRgsObject part(c.root, c.name, c.subKey);
        EXPECT_STREQ(part.GetSectionKey(), c.fullKey);
    }
}

TEST_F(ThemeObjectsTest, AssignmentKeepsTheTargetsNameAndCopiesTheRest) {
    CRtfRgsObject source("Root", "SourceGuid", "CoverPage");
    source.SetFileName("cover.rtf");
    source.m_strRtf = "{\\rtf1 cover}";
    CRtfRgsObject target("Other", "TargetGuid", "EmailText");
    // The section key is copied as it stands and not rebuilt from the target's name. It goes on
    // naming SourceGuid while GetName() answers TargetGuid.
    target = source;
    EXPECT_EQ(target.GetName(), "TargetGuid");
    EXPECT_EQ(target.GetRoot(), "Root");
    EXPECT_EQ(target.GetSubKey(), "CoverPage");
    EXPECT_STREQ(target.GetSectionKey(), "Root\\SourceGuid\\CoverPage");
    EXPECT_EQ(target.GetFileName(), "cover.rtf");
    EXPECT_EQ(target.m_strRtf, "{\\rtf1 cover}");

    // The copy constructor differs from assignment: it takes over the name but not the file name.
    CRtfRgsObject copy(source);
    EXPECT_EQ(copy.GetName(), "SourceGuid");
    EXPECT_EQ(copy.GetFileName(), "");
}

TEST_F(ThemeObjectsTest, CompanyInfoLoadsContactTextsAndKeepsItsDefaults) {
    CCompanyInfo info("", "", "CompanyInfo");
    const std::string aboutText = info.m_strAboutText;
    EXPECT_NE(aboutText.find("<COMPANYPHONE>"), std::string::npos);
    EXPECT_EQ(info.m_strAdminSite, SSchedulingService::Read().adminSite);
    // Stale values show what Load does when nothing is stored: these two become empty, while the
    // about text and the admin site go back to or keep their defaults.
    info.m_strCompanyName = "stale";
    info.m_strSchedulingPage = "stale";

    EXPECT_TRUE(info.Load());
    EXPECT_EQ(info.m_strCompanyName, "");
    EXPECT_EQ(info.m_strSchedulingPage, "");
    EXPECT_EQ(info.m_strAboutText, aboutText);
    EXPECT_EQ(info.m_strAdminSite, SSchedulingService::Read().adminSite);

    testsupport::SectionStore store("CompanyInfo");
    store.WriteString("CompanyName", "Able Reporting");
    // The about text has room for all 3999 characters. The admin site has a smaller limit, and a
    // value beyond it is ignored as a whole, not cut.
    store.WriteString("AboutText", std::string(3999, 'a').c_str());
    store.WriteString("AdminSite", std::string(255, 's').c_str());  // too long: the default stays
    info.Load();
    EXPECT_EQ(info.m_strCompanyName, "Able Reporting");
    EXPECT_EQ(info.m_strAboutText, std::string(3999, 'a'));
    EXPECT_EQ(info.m_strAdminSite, SSchedulingService::Read().adminSite);
}

TEST_F(ThemeObjectsTest, SchedulingServiceAddressesAreSettings) {
    CCompanyInfo info("", "", "CompanyInfo");
    const SSchedulingService builtIn = SSchedulingService::Read();
    // With an empty address the upper-case comparison below would prove nothing.
    ASSERT_FALSE(builtIn.address.empty());

    std::string upper = builtIn.address;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The plain scheduling address is recognised in any letter case and replaced by the secure
    // one. Other addresses are kept as given.
    info.SetSchedulingPage(upper);
    EXPECT_EQ(info.m_strSchedulingPage, builtIn.secureAddress);
    info.SetSchedulingPage("http://elsewhere.example/");
    EXPECT_EQ(info.m_strSchedulingPage, "http://elsewhere.example/");

    testsupport::SectionStore settings("Settings\\SchedulingService");
    settings.WriteString("SchedulingAddress", "http://moved.example/");
    settings.WriteString("SecureSchedulingAddress", "https://moved.example/");
    settings.WriteString("AdminSiteAddress", "https://moved.example/admin");
    // "info" was made before the settings changed and still follows the new addresses, so they are
    // read when the page is set and not remembered from construction.
    info.SetSchedulingPage("HTTP://MOVED.EXAMPLE/");
    EXPECT_EQ(info.m_strSchedulingPage, "https://moved.example/");
    EXPECT_EQ(CCompanyInfo("", "", "CompanyInfo").m_strAdminSite, "https://moved.example/admin");
}

TEST_F(ThemeObjectsTest, StationeryFileIsFoundUnderEitherSpellingOfItsFolder) {
    const auto root = testsupport::makeTempDir("themes");
    // Each file lies in a folder spelled differently from the path asked for: page.bmp is
    // requested below "Stationery" and other.bmp below "Stationary".
    testsupport::writeFile(root / "stationary" / "page.bmp", "BMbytes");
    testsupport::writeFile(root / "Stationery" / "other.bmp", "other");
    // Filled beforehand, so that leftovers would show if a read added to the buffer instead of
    // replacing it.
    std::vector<std::uint8_t> data{1, 2, 3};

    EXPECT_TRUE(CStationery::ReadFileInto((root / "Stationery" / "page.bmp").c_str(), data));
    EXPECT_EQ(data, bytes("BMbytes"));
    EXPECT_TRUE(CStationery::ReadFileInto((root / "Stationary" / "other.bmp").c_str(), data));
    EXPECT_EQ(data, bytes("other"));
    // A missing file is a failure and still empties the buffer. A null path, below, means there is
    // no file to read and succeeds with an empty buffer.
    EXPECT_FALSE(CStationery::ReadFileInto((root / "Stationery" / "missing.bmp").c_str(), data));
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(CStationery::ReadFileInto(nullptr, data));
    EXPECT_TRUE(data.empty());
}

TEST_F(ThemeObjectsTest, StationeryKeepsOneKindOfDataAtATime) {
    CStationery stationery("", "", "Stationery");
    EXPECT_EQ(stationery.GetType(), CStationery::kNone);
    const auto dib = bytes("DIB");
    stationery.SetDib(dib.data(), dib.size(), 10, 20, 3);
    EXPECT_EQ(stationery.GetType(), CStationery::kDib);
    ASSERT_NE(stationery.GetDib(), nullptr);
    EXPECT_EQ(stationery.GetRawData(), nullptr);
    EXPECT_EQ(stationery.m_nLength, 3);

    const auto raw = bytes("raw file");
    // Setting raw data drops the bitmap, so at most one of GetDib and GetRawData gives bytes, in
    // step with GetType.
    stationery.SetRawData(raw.data(), raw.size(), 4);
    EXPECT_EQ(stationery.GetType(), CStationery::kRawData);
    EXPECT_EQ(stationery.GetDib(), nullptr);
    EXPECT_EQ(*stationery.GetRawData(), raw);
    EXPECT_EQ(stationery.m_nPosition, 4);

    // Null data of length 0 is the way to clear the stationery and puts the type back to kNone.
    stationery.SetRawData(nullptr, 0, 0);
    EXPECT_EQ(stationery.GetType(), CStationery::kNone);
    EXPECT_EQ(stationery.GetRawData(), nullptr);
}

TEST_F(ThemeObjectsTest, CopyingAStationeryCopiesTheBytesInMemory) {
    CStationery source("", "", "Stationery");
    const auto raw = bytes("stationery bytes from a transcript");
    source.SetRawData(raw.data(), raw.size(), 2);
    source.m_strFileName = "/nowhere/Stationery/gone.bmp";  // no file behind it

    CStationery copy("", "", "Stationery");
    // The bytes have to come from the source's memory, since the file name leads nowhere. The name
    // itself is copied along.
    copy = source;
    EXPECT_EQ(copy.GetType(), CStationery::kRawData);
    ASSERT_NE(copy.GetRawData(), nullptr);
    EXPECT_EQ(*copy.GetRawData(), raw);
    EXPECT_EQ(copy.m_nPosition, 2);
    EXPECT_EQ(copy.m_strFileName, source.m_strFileName);

    // The record holds type, bytes, width, height and position, in that order. Assigning again
    // must replace the raw data that the copy got above with this bitmap and its size of 5 by 6.
    SStationeryRecord record{CStationery::kDib, bytes("bitmap"), 5, 6, 1};
    source.SetFromAux(record);
    copy = source;
    ASSERT_NE(copy.GetDib(), nullptr);
    EXPECT_EQ(*copy.GetDib(), bytes("bitmap"));
    EXPECT_EQ(copy.m_nWidth, 5);
    EXPECT_EQ(copy.m_nHeight, 6);
}

namespace {

using FakeWindow = testsupport::FakePlacementWindow;

}  // namespace

TEST_F(ThemeObjectsTest, PageSetupSectionRestoresAPlacementOnlyWithItsNormalRectangle) {
    CRgsObject sheet(nullptr, nullptr, "Page Setup Full-Sized A");
    testsupport::SectionStore store("Page Setup Full-Sized A");
    // Everything but the normal rectangle's right edge gets a value, so that edge alone decides
    // the first restore.
    for (const char* name : {"ShowCmd", "MinLeft", "MinTop", "MaxLeft", "MaxTop", "NormalLeft", "NormalTop"})
        store.WriteInt(name, 2);
    store.WriteInt("NormalBottom", 500);
    FakeWindow window;
    sheet.RestoreWindowPlacement(window);
    EXPECT_EQ(window.applied, 0);  // "NormalRight" is 0

    // With a right edge of 400 the normal rectangle is complete and the placement reaches the
    // window, once.
    store.WriteInt("NormalRight", 400);
    sheet.RestoreWindowPlacement(window);
    EXPECT_EQ(window.applied, 1);
    EXPECT_EQ(window.current.showCommand, WindowPlacement::kRestore);
    EXPECT_EQ(window.current.normalRect.right, 400);
    // The sheet also remembers the placement it restored.
    EXPECT_EQ(sheet.GetWindowPlacement().normalRect.bottom, 500);
}
