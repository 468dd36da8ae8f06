/*
 * Loads, creates and saves bundle documents and checks which DTD ends up inside them. Attribute
 * "ID" is an identifier only when a DTD declares it, so a lookup by identifier serves as the proof
 * that the DTD was inlined. The repair tests name a DTD that is not installed and then compare
 * files and folder counts from before and after the load. Other tests cover the kind taken from
 * the DOCTYPE, refused formats, the choice of DTD folder and GUID texts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bundle/tests/BundleTestSupport.h"
#include "bundle/xml/BundleTemplates.h"
#include "bundle/xml/BundleXMLDoc.h"
#include "bundle/xml/PubBundleXMLDoc.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// Holds no XML declaration or DOCTYPE, so a test can put one in front that names an installed DTD
// or a missing one. Locator "L-7" is the node that the repair tests look up by identifier.
const std::string kBundleBody =
    "<Bundle GUID=\"g\" Version=\"5\">\r\n<Case>\r\n<BundleSet>\r\n"
    "<BundleTranscript GUID=\"t\"><Locator ID=\"L-7\"><Path "
    "Type=\"FULL\">a.ptx</Path></Locator></BundleTranscript>\r\n"
    "</BundleSet>\r\n</Case>\r\n</Bundle>\r\n";

using BundleXMLDocTest = BundleTest;

}  // namespace

TEST_F(BundleXMLDocTest, CreateFromStringInlinesTheDtdSoThatLocatorIdsAreIdentifiers) {
    CBundleXMLDoc doc;
    ASSERT_TRUE(doc.CreateFromString(bundle_templates::kExhibitItem, "Bundle"));
    const XmlNodePtr locator =
        doc.GetDocumentElement().selectSingleNode("Case/BundleSet/BundleExhibit/Locator");
    ASSERT_TRUE(locator);
    // The ID is set on the finished document and looked up after a second parse, so the text alone
    // must carry the declaration that makes it an identifier.
    XMLDoc::PutAttributeValue(locator, "ID", "L-1");

    CBundleXMLDoc reread;
    ASSERT_TRUE(reread.loadXML(doc.GetDocument()->xml()));
    EXPECT_NE(reread.GetDocument()->doctype().xml().find("<!ELEMENT Bundle"), std::string::npos);
    EXPECT_TRUE(reread.GetNodeFromID("L-1"));
}

TEST_F(BundleXMLDocTest, CreateFromStringRefusesBadArgumentsAndKeepsThePath) {
    CBundleXMLDoc doc;
    EXPECT_FALSE(doc.CreateFromString("<Bundle/>", "Bundle"));  // no "%s"
    EXPECT_FALSE(doc.CreateFromString(bundle_templates::kSaveSkeleton, ""));
    EXPECT_FALSE(doc.CreateFromString("", "Bundle"));
    // None of the three refused calls, for a missing placeholder, an empty root name and an empty
    // text, leaves a root element behind.
    EXPECT_TRUE(doc.GetDocumentElement().isNull());

    const std::string path =
        WriteFixture("keep", "bundle.xml", ExternalDoctype("Bundle", "bundle2003_07_25.dtd") + kBundleBody);
    ASSERT_TRUE(doc.Load(path));
    // Creating from a string replaces the contents but not the path that the earlier Load
    // recorded.
    ASSERT_TRUE(doc.CreateFromString(bundle_templates::kSaveSkeleton, "Bundle"));
    EXPECT_EQ(doc.GetFilePath(), path);
}

TEST_F(BundleXMLDocTest, DtdFileNamesAndInlineDoctype) {
    // The lower-case "bundle" finds the same DTD as the root "Bundle", so this lookup ignores
    // case; a root without a DTD gives an empty name.
    EXPECT_EQ(CBundleXMLDoc::GetDtdFileName("bundle"), "bundle2003_07_25.dtd");
    EXPECT_EQ(CBundleXMLDoc::GetDtdFileName("TranscriptLinkList"), "transcriptlinkdata2003_07_25.dtd");
    EXPECT_EQ(CBundleXMLDoc::GetDtdFileName("Exhibits"), "");
    CBundleXMLDoc doc;
    const std::string doctype = doc.GetInlineDoctype("BundleIndex");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins this way.
    EXPECT_EQ(doctype.rfind("<!DOCTYPE BundleIndex [\n<!ELEMENT BundleIndex", 0), 0u);
    EXPECT_EQ(doctype.substr(doctype.size() - 4), "\n]>\n");
    EXPECT_EQ(doc.GetInlineDoctype("Summaries"), "");  // not installed here
}

// Each file has the root <Root/>, which matches none of the DOCTYPE names, so the kind must come
// from the DOCTYPE and the load does not validate. An unknown name or no DOCTYPE loads with kind
// 0, while "deprecated" is refused.
TEST_F(BundleXMLDocTest, LoadRecordsTheKindFromTheDoctypeName) {
    struct Case {
        const char* doctype;
        bool loads;
        int kind;
    };
    const Case cases[] = {
        {"<!DOCTYPE bundle [ <!ELEMENT bundle ANY> ]>", true, 6},
        {"<!DOCTYPE BundleIndex [ <!ELEMENT BundleIndex ANY> ]>", true, 7},
        {"<!DOCTYPE Exhibits [ <!ELEMENT Exhibits ANY> ]>", true, 0},
        {"<!DOCTYPE deprecated [ <!ELEMENT deprecated ANY> ]>", false, 0},
        {"", true, 0},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFixture(
            "kind", "doc.xml", std::string("<?xml version=\"1.0\"?>\n") + c.doctype + "\n<Root/>\n");
        CBundleXMLDoc doc;
        EXPECT_EQ(doc.Load(path), c.loads) << c.doctype;
        EXPECT_EQ(doc.GetKind(), c.kind) << c.doctype;
    }
}

TEST_F(BundleXMLDocTest, MissingExternalDtdIsRepairedInAPrivateCopyAndThePathKept) {
    // The DOCTYPE names a DTD that is not installed: the copy carries the current DTD inline.
    const std::string path =
        WriteFixture("repair", "bundle.xml", ExternalDoctype("Bundle", "bundle1999_01_01.dtd") + kBundleBody);
    const std::string original = testsupport::readFile(path);
    // Counted before the load, so that a file added to the source tree's DTD folder by the repair
    // would show up afterwards.
    const int dtdFiles = CountEntries(BUNDLE_TEST_DTD_DIR);

    CBundleXMLDoc doc;
    ASSERT_TRUE(doc.Load(path));
    EXPECT_EQ(doc.GetKind(), 6);
    EXPECT_TRUE(doc.GetNodeFromID("L-7")) << "the identifier attribute comes from the inlined DTD";
    EXPECT_EQ(doc.GetFilePath(), path);

    // The repair copy is gone, the original untouched, and nothing was written to the DTD folder.
    EXPECT_EQ(CountFilesNamed(std::filesystem::temp_directory_path(), "bundle.xml"), 0);
    EXPECT_EQ(testsupport::readFile(path), original);
    EXPECT_EQ(CountEntries(BUNDLE_TEST_DTD_DIR), dtdFiles);
    // The fixture folder was fresh, so a count of 1 means that no second file was left beside the
    // document.
    EXPECT_EQ(CountEntries(std::filesystem::path(path).parent_path()), 1);

    // A save goes to the file the document was loaded from.
    ASSERT_TRUE(doc.Save());
    // Loading left the file as it was, but saving writes the repaired document, so from here on
    // the original carries the inline DTD.
    EXPECT_NE(testsupport::readFile(path).find("<!ELEMENT Bundle"), std::string::npos);
    EXPECT_EQ(CountFilesNamed(std::filesystem::temp_directory_path(), "bundle.xml"), 0);
}

// Without a private temporary folder the repair writes no copy anywhere else: a file of the
// same name in the current folder is neither overwritten nor removed, and the document is the
// file as it stands, without the DTD it names.
TEST_F(BundleXMLDocTest, WithoutAPrivateTemporaryFolderNoRepairedCopyIsWritten) {
    const std::string path =
        WriteFixture("norepair", "bundle.xml", ExternalDoctype("Bundle", "bundle1999_01_01.dtd") + kBundleBody);
    const std::string original = testsupport::readFile(path);
    {
        const testsupport::NoTemporaryFolder none;
        // Has the same file name as the document, so a copy written under a relative path would
        // overwrite it.
        const std::filesystem::path bystander = none.Current() / "bundle.xml";
        testsupport::writeFile(bystander, "someone's own file");
        CBundleXMLDoc doc;
        // The result of Load is deliberately left open: what counts is the path, the missing
        // identifier and the untouched files.
        doc.Load(path);
        EXPECT_EQ(doc.GetFilePath(), path);
        EXPECT_FALSE(doc.GetNodeFromID("L-7")) << "no repaired copy was loaded";
        EXPECT_EQ(testsupport::readFile(bystander), "someone's own file");
        EXPECT_EQ(CountEntries(none.Current()), 1);
    }
    EXPECT_EQ(testsupport::readFile(path), original);
    EXPECT_EQ(CountEntries(std::filesystem::path(path).parent_path()), 1);
}

// GetDtdFileName gives nothing for "Exhibits", so there is no DTD to inline; the DOCTYPE is
// removed instead and the document still loads.
TEST_F(BundleXMLDocTest, RepairOfAnUnknownRootDropsTheDoctype) {
    const std::string path = WriteFixture(
        "unknown", "list.xml", ExternalDoctype("Exhibits", "exhibitlist2002_08_13.dtd") + "<Exhibits/>\r\n");
    CBundleXMLDoc doc;
    ASSERT_TRUE(doc.Load(path));
    EXPECT_TRUE(doc.GetDocument()->doctype().isNull());
    EXPECT_EQ(doc.GetFilePath(), path);
}

// A format is refused by root and DTD name together. "BUNDLEINDEX2001_12_11.DTD" is matched
// despite its capitals, yet the root BundleIndex with the 2001 DTD of Bundle loads.
TEST_F(BundleXMLDocTest, PubBundleDocumentRefusesThe2001Formats) {
    struct Case {
        std::string text;
        bool loads;
    };
    const Case cases[] = {
        {ExternalDoctype("Bundle", "bundle2001_12_12.dtd") + "<Bundle/>\r\n", false},
        {ExternalDoctype("BundleIndex", "BUNDLEINDEX2001_12_11.DTD") + "<BundleIndex/>\r\n", false},
        {ExternalDoctype("BundleIndex", "bundle2001_12_12.dtd") + "<BundleIndex/>\r\n", true},
        {ExternalDoctype("Bundle", "bundle2003_07_25.dtd") + "<Bundle/>\r\n", true},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFixture("old", "bundle.xml", c.text);
        CPubBundleXMLDoc doc;
        EXPECT_EQ(doc.Load(path), c.loads) << c.text;
        // Compares two truth values: the doctype must read "Deprecated" exactly when the load is
        // refused.
        EXPECT_EQ(doc.GetDoctype() == "Deprecated", !c.loads) << c.text;
        EXPECT_TRUE(doc.GetDocumentElement()) << "the DOM stays loaded";
    }
}

TEST_F(BundleXMLDocTest, PubBundleDtdsComeFromTheApplicationDataFolderOnlyWhenItHoldsTheBundleDtd) {
    const std::filesystem::path appData = testsupport::makeTempDir("appdata");
    CPubBundleXMLDoc::SetApplicationDataFolder(appData.string());
    CPubBundleXMLDoc doc;
    // The application data folder exists but is still empty, so the folder set by the fixture is
    // used.
    EXPECT_EQ(doc.GetDtdFolder(), std::string(BUNDLE_TEST_DTD_DIR) + "/");

    testsupport::writeFile(appData / "bundle2003_07_25.dtd", "<!ELEMENT Bundle ANY>\n");
    // The same document object now answers differently, so the folder is chosen at each call and
    // must not be cached.
    EXPECT_EQ(doc.GetDtdFolder(), appData.string() + "/");
    // The empty line comes from the DTD's own line end followed by the one that is put before
    // "]>".
    EXPECT_EQ(doc.GetInlineDoctype("Bundle"), "<!DOCTYPE Bundle [\n<!ELEMENT Bundle ANY>\n\n]>\n");
}

TEST(BundleGuid, NewGuidsAreLowerCaseGuidText) {
    const std::string guid = NewGuidString();
    EXPECT_TRUE(IsGuidText(guid));
    // Upper-case digits are refused only in new GUIDs; the check below accepts them in a given
    // text.
    EXPECT_EQ(guid.find_first_of("ABCDEF"), std::string::npos);
    EXPECT_NE(guid, NewGuidString());
    EXPECT_TRUE(IsGuidText("0A1B2C3D-0000-4000-8000-00000000000F"));
    // The quote takes the place of the last digit, so the length is still 36 and only the
    // character check can refuse it.
    EXPECT_FALSE(IsGuidText("0a1b2c3d-0000-4000-8000-00000000000\""));
    EXPECT_FALSE(IsGuidText("{0a1b2c3d-0000-4000-8000-000000000000}"));
}
