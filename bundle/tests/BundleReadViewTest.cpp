/*
 * Checks how a bundle document is read, how its locators turn into full paths, and when changes
 * reach the disk. One in-memory XML text serves the reading and saving tests; each writes it to a
 * fixture file and opens a view on that path. The view's second constructor argument selects
 * read-only access, and saving happens in the destructor, so block scopes decide when the file is
 * compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "bundle/model/Bundle.h"
#include "bundle/tests/BundleTestSupport.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

std::string Transcript(int n) {
    return "<BundleTranscript GUID=\"t" + std::to_string(n) + "\"><Name>Depo " + std::to_string(n) +
           "</Name><Locator><Path Type=\"Relative\">.\\Transcripts\\t" + std::to_string(n) +
           ".ptx</Path></Locator></BundleTranscript>";
}

std::string Exhibit(const std::string& guid, int locators) {
    std::string text = "<BundleExhibit GUID=\"" + guid + "\">";
    for (int i = 0; i < locators; ++i) text += "<Locator ID=\"" + guid + "-" + std::to_string(i) + "\"/>";
    return text + "</BundleExhibit>";
}

// Four transcripts, two exhibits with three and two locators, one portable exhibit.
const std::string kBundleXml =
    "<Bundle GUID=\"g\" Version=\"5\"><Case><BundleSet>" + Transcript(1) + Exhibit("e1", 3) + Transcript(2) +
    Transcript(3) + Exhibit("e2", 2) + Transcript(4) +
    "<BundlePortableExhibit GUID=\"p\" ExhibitName=\"Ex 1\"><Locator ID=\"L-5\"><Path "
    "Type=\"FULL\">a.pex</Path>"
    "<PathV2 Type=\"Relative\">.\\Exhibits\\a.pex</PathV2></Locator></BundlePortableExhibit>"
    "</BundleSet></Case></Bundle>\r\n";

using BundleReadViewTest = BundleTest;

}  // namespace

TEST_F(BundleReadViewTest, CountsFilesOfTranscriptsAndExhibitLocators) {
    const std::string path =
        WriteFixture("view", "bundle.xml", ExternalDoctype("Bundle", "bundle2003_07_25.dtd") + kBundleXml);
    CBundle view(path, true);
    ASSERT_TRUE(view.IsLoaded());
    // Four transcripts plus 3 + 2 exhibit locators make 9; the portable exhibit's locator adds
    // nothing.
    EXPECT_EQ(view.GetFileCount(), 9);
    EXPECT_EQ(view.GetTranscriptCount(), 4);
    EXPECT_EQ(view.GetExhibitCount(), 2);
    EXPECT_EQ(view.GetPortableExhibitCount(), 1);
    EXPECT_EQ(view.GetTranscript(4), nullptr);
    EXPECT_EQ(view.GetExhibit(-1), nullptr);

    // Indexes are zero-based and count transcripts only, so 2 gives t3 although an exhibit stands
    // before it in the set.
    const auto third = view.GetTranscript(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetGUID(), "t3");
    EXPECT_EQ(third->GetName(), "Depo 3");
    std::string locatorPath, locatorType;
    third->GetLocator(locatorPath, locatorType);
    EXPECT_EQ(locatorPath, ".\\Transcripts\\t3.ptx");
    EXPECT_EQ(locatorType, "Relative");
    EXPECT_EQ(view.GetTranscriptByGUID("t4")->GetName(), "Depo 4");
    // The argument must be compared as plain text. Pasted unescaped into a quoted XPath predicate,
    // it would form a union that matches t4 and t1.
    EXPECT_EQ(view.GetTranscriptByGUID("t4\"] | //*[@GUID=\"t1"), nullptr);

    const auto exhibit = view.GetPortableExhibit(0);
    EXPECT_EQ(exhibit->GetExhibitName(), "Ex 1");
    const auto locator = exhibit->GetLocator(0);
    ASSERT_NE(locator, nullptr);
    EXPECT_EQ(locator->GetID(), "L-5");
    // When a locator has both Path and PathV2, the path and its type come from PathV2, not from
    // a.pex and FULL.
    EXPECT_EQ(locator->GetPath(), ".\\Exhibits\\a.pex");
    EXPECT_EQ(locator->GetPathType(), "Relative");
    EXPECT_EQ(exhibit->GetLocator(1), nullptr);

    // Relative locators resolve against the folder of the bundle document.
    const std::string folder = path.substr(0, path.size() - std::string("bundle.xml").size());
    EXPECT_EQ(GetLocatorFullPath(*locator, &view), folder + ".\\Exhibits\\a.pex");
    // Without a view there is no folder to prepend, so the stored path comes back unchanged.
    EXPECT_EQ(GetLocatorFullPath(*locator, nullptr), ".\\Exhibits\\a.pex");
    std::string relative = ".\\Transcripts\\t1.ptx";
    EXPECT_EQ(ResolveRelativeBundlePath(relative, "RELATIVE", &view), folder + "Transcripts\\t1.ptx");
    std::string full = "/data/t1.ptx";
    EXPECT_EQ(ResolveRelativeBundlePath(full, "FULL", &view), "/data/t1.ptx");
}

TEST_F(BundleReadViewTest, SavesAtDestructionOnlyWhenModifiedAndWritable) {
    const std::string text = ExternalDoctype("Bundle", "bundle2003_07_25.dtd") + kBundleXml;
    const std::string path = WriteFixture("save", "bundle.xml", text);
    {
        // Modified but read-only: closing the scope destroys the view and must leave the file
        // untouched.
        CBundle view(path, true);
        view.SetVersion(4);
        view.m_bModified = true;
    }
    EXPECT_EQ(testsupport::readFile(path), text);
    {
        // Writable, but SetVersion alone does not mark the document modified, so nothing is saved.
        CBundle view(path, false);
        view.SetVersion(4);
    }
    EXPECT_EQ(testsupport::readFile(path), text);
    {
        // Both conditions hold here, so the destructor writes the file and the version changes
        // from 5 to 4.
        CBundle view(path, false);
        view.SetVersion(4);
        view.m_bModified = true;
    }
    CBundle reread(path, true);
    EXPECT_EQ(reread.GetDocumentElement().attribute("Version"), "4");
}

TEST_F(BundleReadViewTest, MissingFileGivesAnEmptyView) {
    // A failed load still yields a usable object: counts are zero and lookups return null.
    CBundle view("/nonexistent/bundle.xml", true);
    EXPECT_FALSE(view.IsLoaded());
    EXPECT_EQ(view.GetFileCount(), 0);
    EXPECT_EQ(view.GetTranscript(0), nullptr);
}
