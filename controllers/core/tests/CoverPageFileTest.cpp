/*
 * Checks the XML written for a bundle's cover page: placeholders, escaping, prefixes, which
 * addresses and logo names are accepted, and how the file is removed or restored. The fixture sets
 * the settings key and the DTD folder before it asks for the bundle manager, then keeps the
 * current bundle and its folder for the tests. Most tests change that bundle and call Written(),
 * which creates the file and reads it back from the path the class itself reports. The version and
 * date are fixed so that the whole text can be compared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/xml/DtdFolder.h"
#include "controllers/core/BundleCoverPageXMLFile.h"
#include "foundation/settings/KvoSettings.h"
#include "printstyles/CompanyInfo.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

class CoverPageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        SetDtdFolder(CONTROLLERS_TEST_DTD_DIR);
        m_bundles = CBundleManager::GetInstance();
        m_bundle = m_bundles->GetCurrentBundle();
        m_folder = m_bundles->GetCurrentBundleFolder();
        m_bundle->SetVersion(3);
        // Appears in the expected text as "March 05, 2010": the day has two digits and the time is
        // not written.
        m_bundle->SetDateTime(OleDateTime::FromFields(2010, 3, 5, 14, 0, 0));
    }
    void TearDown() override {
        // m_bundle and m_bundles are stale after this; SetUp fetches them again for each test.
        CBundleManager::DestroyInstance();
        SetKvoSettingsKey("");
    }
    // A failed creation is recorded but does not stop the test. Repeated calls must replace the
    // earlier file, since the logo test calls this once per name and searches the new text.
    std::string Written() {
        EXPECT_TRUE(CBundleCoverPageXMLFile::CreateXMLforBundleCoverPage(m_bundle, false));
        return testsupport::readFile(CBundleCoverPageXMLFile::GetCoverPageXmlPath());
    }

    CBundleManager* m_bundles = nullptr;
    CPubBundle* m_bundle = nullptr;
    std::string m_folder;
};

TEST_F(CoverPageFileTest, AnEmptyBundleGivesThePlaceholders) {
    // An empty publisher is set so that the company fields have known content. They come out as
    // empty elements, while missing case and client fields get placeholder text; "mailto:" is
    // written even without an address.
    m_bundle->SetPublisher(CPubBundlePublisher(), false);
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        "\t<CompanyInfo>\r\n"
        "\t\t<CaseName>Case name goes here</CaseName>\r\n"
        "\t\t<CaseNumber>Case Number goes here</CaseNumber>\r\n"
        "\t\t<Plaintiff>Plaintiff name goes here</Plaintiff>\r\n"
        "\t\t<Defendent>Defendant name goes here</Defendent>\r\n"
        "\t\t<ClientName>Client name goes here</ClientName>\r\n"
        "\t\t<CompanyName></CompanyName>\r\n"
        "\t\t<CompanyAddress></CompanyAddress>\r\n"
        "\t\t<CompanyCity></CompanyCity>\r\n"
        "\t\t<CompanyState></CompanyState>\r\n"
        "\t\t<CompanyZipCode></CompanyZipCode>\r\n"
        "\t\t<PhoneNumber></PhoneNumber>\r\n"
        "\t\t<FaxNumber></FaxNumber>\r\n"
        "\t\t<Email>mailto:</Email>\r\n"
        "\t\t<EmailText></EmailText>\r\n"
        "\t\t<SchedulingPage>" +
        SSchedulingService::Read().address +
        "</SchedulingPage>\r\n"
        "\t\t<Version>3</Version>\r\n"
        "\t\t<Date>March 05, 2010</Date>\r\n"
        "\t</CompanyInfo>\r\n";
    // Whole-text equality also fixes the element order, the tabs and the CRLF line ends, and shows
    // that no Logo element is written when there is no logo.
    EXPECT_EQ(Written(), expected);
}

TEST_F(CoverPageFileTest, AFullBundleIsEscapedAndPrefixed) {
    CPubBundleCaseDescriptor caseInfo;
    caseInfo.m_strCaption = "Smith & Sons v. \"Jones\"";
    caseInfo.m_strNumber = "10-123";
    // The file declares UTF-8, where a lone E9 byte would be malformed. It has to come out as the
    // character reference &#xE9;, which is plain ASCII.
    caseInfo.m_strPlaintiff = "Ren\xE9";  // Windows-1252 e acute
    caseInfo.m_strDefendant = "Jones <Ltd>";
    m_bundle->SetCaseDescriptor(caseInfo);
    CPubBundleClient client;
    client.m_strName = "Client's";
    m_bundle->SetClient(client);
    CPubBundlePublisher company;
    company.m_strCompanyName = "Reporters";
    company.m_strAddress = "1 Main St";
    company.m_strCity = "Springfield";
    company.m_strState = "IL";
    company.m_strZipCode = "62701";
    company.m_strPhone = "555-1000";
    company.m_strFax = "555-1001";
    company.m_strEmail = "desk@example.com";
    company.m_strSchedulingPage = "HTTPS://book.example.com";
    company.m_strLogo = "logo.png";
    m_bundle->SetPublisher(company, false);

    const std::string text = Written();
    // The lines are matched with their tabs and line ends, so extra text in an element fails the
    // check. They show what is added to the stored values: a comma after the city, "phone - ",
    // "fax - " and "mailto:", the last in Email but not in EmailText.
    for (const char* line :
         {"\t\t<CaseName>Smith &amp; Sons v. &quot;Jones&quot;</CaseName>\r\n",
          "\t\t<Plaintiff>Ren&#xE9;</Plaintiff>\r\n", "\t\t<Defendent>Jones &lt;Ltd&gt;</Defendent>\r\n",
          "\t\t<ClientName>Client&apos;s</ClientName>\r\n", "\t\t<CompanyCity>Springfield,</CompanyCity>\r\n",
          "\t\t<PhoneNumber>phone - 555-1000</PhoneNumber>\r\n",
          "\t\t<FaxNumber>fax - 555-1001</FaxNumber>\r\n", "\t\t<Email>mailto:desk@example.com</Email>\r\n",
          "\t\t<EmailText>desk@example.com</EmailText>\r\n",
          "\t\t<SchedulingPage>HTTPS://book.example.com</SchedulingPage>\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The logo is stored as a bare name and written as a full path inside the bundle folder.
    EXPECT_NE(text.find("\t\t<Logo>" + m_folder + "logo.png</Logo>\r\n"), std::string::npos) << text;
    for (char c : text) EXPECT_LT(static_cast<unsigned char>(c), 128u);
}

TEST_F(CoverPageFileTest, SchedulingPageAndEmailRules) {
    const std::string fallback = SSchedulingService::Read().address;
    struct Case {
        const char* stored;
        std::string written;
    } cases[] = {
        {"http://a.example", "http://a.example"},
        {"Https://b.example", "Https://b.example"},
        {"c.example/page", "http://c.example/page"},
        {"javascript:alert(1)//http://x", fallback},
        {"ftp://d.example", fallback},
        {"", fallback},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBundleCoverPageXMLFile::SchedulingPageText(c.stored), c.written) << c.stored;

    CPubBundlePublisher company;
    // A prefix already stored is not doubled: the result has one "mailto:".
    company.m_strEmail = "mailto:desk@example.com";
    m_bundle->SetPublisher(company, false);
    EXPECT_NE(Written().find("<Email>mailto:desk@example.com</Email>"), std::string::npos);
}

TEST_F(CoverPageFileTest, ALogoNameThatLeavesTheBundleFolderGivesNoLogo) {
    // The name must be a plain file name. Both kinds of slash, a drive prefix and ".." are
    // refused, and so is "sub/logo.png", although it stays below the bundle folder. The rest of
    // the page is still written.
    for (const char* name :
         {"../secret.png", "sub/logo.png", "..\\x.png", "/etc/passwd", "C:logo.png", ".."}) {
        CPubBundlePublisher company;
        company.m_strLogo = name;
        m_bundle->SetPublisher(company, false);
        EXPECT_EQ(Written().find("<Logo>"), std::string::npos) << name;
    }
}

TEST_F(CoverPageFileTest, WrittenPrivatelyAndRemovedOrRestored) {
    Written();
    const std::string path = CBundleCoverPageXMLFile::GetCoverPageXmlPath();
    const auto perms = std::filesystem::status(std::filesystem::path(path).parent_path()).permissions();
    // The mask leaves the read, write and execute bits of owner, group and others, so set-id or
    // sticky bits do not matter. What remains must be the owner's three.
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    // With true the written file is removed; with false, further down, the .bak file takes the
    // place of the current one and is itself gone afterwards.
    CBundleCoverPageXMLFile::RestoreDefaultCoverPage(true);
    EXPECT_FALSE(std::filesystem::exists(path));

    const std::filesystem::path appData = testsupport::makeTempDir("appdata");
    m_bundles->SetApplicationDataFolder(appData.string());
    // The name differs from CoverPageInfo.xml in case alone. On a case-sensitive file system these
    // are two files, so the old one has to be found and removed by a comparison that ignores case.
    testsupport::writeFile(appData / "coverpageinfo.xml", "current");
    testsupport::writeFile(appData / "CoverPageInfo.bak", "default");
    CBundleCoverPageXMLFile::RestoreDefaultCoverPage(false);
    // The old file is replaced whatever the letter case of its name.
    EXPECT_FALSE(fs::exists(appData / "coverpageinfo.xml"));
    EXPECT_EQ(testsupport::readFile(appData / "CoverPageInfo.xml"), "default");
    EXPECT_FALSE(std::filesystem::exists(appData / "CoverPageInfo.bak"));
}

}  // namespace
