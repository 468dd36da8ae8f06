/*
 * Checks how CPubBundle turns a bundle.xml into records and writes those records back. One large
 * fixture is loaded and its records are compared field by field; the same fixture is then saved
 * and reread through CBundleXMLDoc, so the written file is judged by a separate parse and not by
 * the bundle that wrote it. LoadAndSave returns the saved bytes, which lets two tests demand that
 * a second pass leaves the file identical. The other tests cover a description that is refused, a
 * bundle made without a file, and a save that fails and later succeeds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bundle/model/Bundle.h"
#include "bundle/model/PubBundle.h"
#include "bundle/tests/BundleTestSupport.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// These must stay above kBundleXml, which is concatenated from them: objects at namespace scope in
// one source file are initialised in the order they are written. The fixture lists kTranscriptB
// before kTranscriptA although "a0..." sorts before "b0...", so a save that merely copied the file
// order would be noticed.
const std::string kTranscriptA = "a0000000-0000-4000-8000-000000000002";
const std::string kTranscriptB = "b0000000-0000-4000-8000-000000000001";
const std::string kExhibit = "c0000000-0000-4000-8000-000000000003";

// Transcripts out of GUID order, a portable exhibit whose first locator (by GUID) is the second in
// the file, an exhibit kept only as a BundleExhibit, and content the records do not know.
const std::string kBundleXml =
    "<Bundle GUID=\"99999999-0000-4000-8000-000000000000\" Version=\"4\" ShowCoverPage=\"true\" "
    "Custom=\"1\">\r\n"
    "<Zevudezir><CompanyName>Acme Reporting</CompanyName><Phone AreaCode=\"A\" Prefix=\"P\" Number=\"N\"/>"
    "<Fax AreaCode=\"\" Prefix=\"1\" Number=\"2\"/><Email>desk@acme.test</Email>"
    "<SchedulingPage URL=\"http://acme.test/s\"></SchedulingPage><Client Reference=\"R-1\">Client Co</Client>"
    "<Logo>logo.gif</Logo><Website>acme.test</Website></Zevudezir>\r\n"
    "<DateTime Year=\"2020\" Month=\"2\" Day=\"29\" Hour=\"13\" Minute=\"14\" Second=\"15\"/>\r\n"
    "<Case><CaseDescriptor Plaintiff=\"Pla\" Defendant=\"Def\" Number=\"42\" Type=\"Civil\">Pla v "
    "Def</CaseDescriptor>\r\n"
    "<BundleSet>\r\n"
    "<BundleTranscript PID=\"3\" Type=\"fact witness\" GUID=\"" +
    kTranscriptB +
    "\" Color=\"red\"><Name>Depo 10</Name>"
    "<DateTime Year=\"2019\" Month=\"5\" Day=\"6\" Hour=\"7\" Minute=\"8\" Second=\"9\"/>"
    "<Locator Page=\"\" ID=\"L-99\" IDREF=\"\" GUID=\"\" Extra=\"x\"><Path "
    "Type=\"Relative\">.\\Transcripts\\b.ptx</Path></Locator>"
    "<Flags IsDraft=\"yes\" IsSigned=\"Y\" IsMediaPresent=\"NO\"/>"
    "<GuidHistoryList><GuidHistoryItem>zz</GuidHistoryItem><GuidHistoryItem>yy</"
    "GuidHistoryItem><GuidHistoryItem></GuidHistoryItem></GuidHistoryList>"
    "<Remark>keep me</Remark></BundleTranscript>\r\n"
    "<BundleExhibit Type=\"T\" GUID=\"e0000000-0000-4000-8000-000000000005\"><Locator ID=\"E-1\" "
    "GUID=\"f1\"/>"
    "<Locator ID=\"E-2\" GUID=\"f2\"/><Locator ID=\"E-3\" GUID=\"f3\"/></BundleExhibit>\r\n"
    "<BundlePortableExhibit Version=\"7\" GUID=\"" +
    kExhibit +
    "\" ExhibitName=\"Ex 10\" ExhibitTitle=\"Letter\" "
    "ExhibitNum=\"10\" OCR=\"true\" IsImage=\"FALSE\"><DateTime Year=\"\" Month=\"\" Day=\"\" Hour=\"0\" "
    "Minute=\"0\" Second=\"0\"/>"
    "<Locator Page=\"2\" ID=\"X-9\" IDREF=\"r\" GUID=\"d2\"><Path Type=\"FULL\">old.pex</Path>"
    "<PathV2 Type=\"Relative\">.\\Exhibits\\new.pex</PathV2><ImageType Type=\"PEX\"/></Locator>"
    "<Locator Page=\"1\" ID=\"X-10\" GUID=\"d1\"><Path Type=\"FULL\">second.pex</Path><ImageType "
    "Type=\"PEX\"/></Locator>"
    "</BundlePortableExhibit>\r\n"
    "<BundleTranscript PID=\"4\" Type=\"other\" GUID=\"" +
    kTranscriptA +
    "\"><Name>Depo 2</Name>"
    "<Locator ID=\"L-98\"><Path Type=\"FULL\">/x/a.ptx</Path></Locator></BundleTranscript>\r\n"
    "</BundleSet></Case>\r\n"
    "<Annotations Owner=\"me\"><Note>n</Note></Annotations>\r\n"
    "</Bundle>\r\n";

using BundleDescriptionTest = BundleTest;

// Gives one "name/GUID" entry for each element child, in document order. Line breaks between
// elements are text nodes and are skipped. An element without a GUID shows up with a bare slash at
// the end, such as "BundleSet/".
std::vector<std::string> ChildNames(const XmlNodePtr& node) {
    std::vector<std::string> names;
    for (XmlNodePtr child = node.firstChild(); child; child = child.nextSibling()) {
        if (child.type() == plat::xml::NodeType::Element)
            names.push_back(child.name() + "/" + child.attribute("GUID"));
    }
    return names;
}

// Opens the bundle.xml at `path` and saves it once; the saved file's bytes (empty when the save
// failed).
std::string LoadAndSave(const std::string& path) {
    // A new bundle is made on each call, so a second call really parses the saved file again
    // instead of writing records still held in memory.
    CPubBundle bundle(path);
    if (!bundle.SaveXML()) return std::string();
    return testsupport::readFile(path);
}

// Reads an attribute of the node that the path selects, starting from the given node. Positions in
// XPath brackets count from 1, while item() on a node list counts from 0.
std::string Attribute(const XmlNodePtr& root, const std::string& xpath, const std::string& name) {
    return root.selectSingleNode(xpath).attribute(name);
}

}  // namespace

TEST_F(BundleDescriptionTest, ReadsTheRecords) {
    const std::string path =
        WriteFixture("read", "bundle.xml", ExternalDoctype("Bundle", "bundle2003_07_25.dtd") + kBundleXml);
    CPubBundle bundle(path);
    ASSERT_TRUE(bundle.IsLoaded());
    // The BundleExhibit in the same BundleSet enters neither of these two counts.
    EXPECT_EQ(bundle.GetTranscriptCount(), 2);
    EXPECT_EQ(bundle.GetPortableExhibitCount(), 1);

    CPubBundleTranscript b;
    ASSERT_TRUE(bundle.GetTranscript(CContentId(CContentId::kindTranscript, kTranscriptB), b));
    EXPECT_EQ(b.m_nPID, 3);
    EXPECT_EQ(b.m_strTitle, "Depo 10");
    // The number at the end of the title is kept as a number, 10.0 for "Depo 10". Compared as
    // plain text, "Depo 10" would come before "Depo 2".
    EXPECT_EQ(b.m_titleSortKey.GetTrailingNumber(), 10.0);
    EXPECT_EQ(b.m_strLocatorId, "L-99");
    EXPECT_EQ(b.m_strLocatorType, "Relative");
    // The fixture spells the three flags "yes", "Y" and "NO". The full word reads as true in lower
    // case too, but the short form "Y" counts as false.
    EXPECT_TRUE(b.m_bIsDraft);
    EXPECT_FALSE(b.m_bIsSigned);
    EXPECT_FALSE(b.m_bIsMediaPresent);
    // The file holds zz, yy and an empty item. The history is a sorted set, so yy comes first, and
    // the empty item is dropped.
    EXPECT_EQ(b.m_guidHistory, (std::set<std::string>{"yy", "zz"}));
    EXPECT_EQ(b.m_date, OleDateTime::FromFields(2019, 5, 6, 7, 8, 9));

    CPubBundleTranscript a;
    ASSERT_TRUE(bundle.GetTranscript(CContentId(CContentId::kindTranscript, kTranscriptA), a));
    EXPECT_FALSE(a.m_bIsDraft);  // no Flags element
    EXPECT_TRUE(a.m_guidHistory.empty());

    CPubBundleExhibit exhibit;
    ASSERT_TRUE(bundle.GetExhibit(CContentId(CContentId::kindDocument, kExhibit), exhibit));
    // The version is taken from the file here; the save test shows that 1 is written back in its
    // place.
    EXPECT_EQ(exhibit.m_nVersion, 7);
    EXPECT_TRUE(exhibit.m_bOCR);
    EXPECT_FALSE(exhibit.IsImage());
    // The key text joins exhibit name and title with a space: "Ex 10" and "Letter" give "Ex 10
    // Letter".
    EXPECT_EQ(exhibit.m_sortKey.GetText(), "Ex 10 Letter");
    // Year, month and day are empty while the time fields are 0, so no date can be formed: the
    // result is invalid and its value is 0.
    EXPECT_FALSE(exhibit.m_date.IsValid());
    EXPECT_EQ(exhibit.m_date.GetValue(), 0.0);
    CPubBundleExhibitItem item;
    // The locator d2 stands first in the file but is returned for index 1. That fits items held in
    // GUID order and counted from 0, with d1 at 0 and d2 at 1.
    ASSERT_TRUE(exhibit.GetExhibitItem(1, item));
    EXPECT_EQ(item.m_strGUID, "d2");
    EXPECT_EQ(item.m_strPath, ".\\Exhibits\\new.pex");  // PathV2 wins
    EXPECT_EQ(item.m_strPathType, "Relative");
    EXPECT_EQ(item.m_nPage, 2);
    EXPECT_FALSE(bundle.GetExhibit(CContentId(CContentId::kindDocument, "missing"), exhibit));

    EXPECT_EQ(bundle.GetCaseDescriptor().m_strCaption, "Pla v Def");
    EXPECT_EQ(bundle.GetCaseDescriptor().m_strNumber, "42");
    EXPECT_EQ(bundle.GetClient().m_strReference, "R-1");
    EXPECT_EQ(bundle.GetClient().m_strName, "Client Co");
    // The phone is joined as prefix, area code in brackets, then number, so "P", "A" and "N" give
    // "P(A)N". The fax has an empty area code, so the brackets are left out and "1" and "2" give
    // "12".
    EXPECT_EQ(bundle.GetPublisher().m_strPhone, "P(A)N");
    EXPECT_EQ(bundle.GetPublisher().m_strFax, "12");
    EXPECT_EQ(bundle.GetPublisher().m_strLogo, "logo.gif");
    EXPECT_EQ(bundle.GetVersion(), 4);
    EXPECT_TRUE(bundle.GetShowCoverPage());
    EXPECT_EQ(bundle.GetDateTime(), OleDateTime::FromFields(2020, 2, 29, 13, 14, 15));
}

// The saved document is rebuilt from the records, and what the records do not hold is carried over
// from the loaded one. The checks follow that split: first the order and ids of the records, then
// the form of the elements the writer knows, then the content carried over.
TEST_F(BundleDescriptionTest, SaveWritesRecordsInGuidOrderWithRenumberedLocatorsAndKeepsUnknownContent) {
    const std::string path =
        WriteFixture("save", "bundle.xml", ExternalDoctype("Bundle", "bundle2003_07_25.dtd") + kBundleXml);
    const std::string firstSave = LoadAndSave(path);
    // This has to stop the test: LoadAndSave returns an empty string on failure, and two failed
    // saves would compare equal at the end.
    ASSERT_FALSE(firstSave.empty());

    CBundleXMLDoc saved;
    ASSERT_TRUE(saved.Load(path));
    const XmlNodePtr root = saved.GetDocumentElement();
    // Transcripts come first in GUID order, then the portable exhibit, then the BundleExhibit. The
    // file had them as transcript B, BundleExhibit, portable exhibit, transcript A.
    EXPECT_EQ(
        ChildNames(root.selectSingleNode("Case/BundleSet")),
        (std::vector<std::string>{"BundleTranscript/" + kTranscriptA, "BundleTranscript/" + kTranscriptB,
                                  "BundlePortableExhibit/" + kExhibit,
                                  "BundleExhibit/e0000000-0000-4000-8000-000000000005"}));
    // Locator ids: L-1, L-2 over the transcripts, L-3 on the first locator of the exhibit only.
    EXPECT_EQ(Attribute(root, "Case/BundleSet/BundleTranscript[1]/Locator", "ID"), "L-1");
    EXPECT_EQ(Attribute(root, "Case/BundleSet/BundleTranscript[2]/Locator", "ID"), "L-2");
    EXPECT_EQ(Attribute(root, "Case/BundleSet/BundlePortableExhibit/Locator[1]", "ID"), "L-3");
    // X-9 belongs to d2, which was first in the file and is now second, after d1. It keeps its id,
    // while the X-10 of d1 has been replaced by L-3.
    EXPECT_EQ(Attribute(root, "Case/BundleSet/BundlePortableExhibit/Locator[2]", "ID"), "X-9");
    // An attribute becomes an id through its declaration in the DTD, so a hit here also shows that
    // the saved file still leads to its DTD.
    EXPECT_TRUE(saved.GetNodeFromID("L-3"));
    // The BundleExhibit is kept whole.
    EXPECT_EQ(root.selectNodes("Case/BundleSet/BundleExhibit/Locator").length(), 3u);
    EXPECT_EQ(Attribute(root, "Case/BundleSet/BundleExhibit/Locator[3]", "ID"), "E-3");

    // Element rules of the writer.
    EXPECT_EQ(ChildNames(root.selectSingleNode("Case")), (std::vector<std::string>{"BundleSet/"}));
    // The case descriptor moves on saving: it stood below Case in the fixture and is written
    // directly below the root, which leaves BundleSet as the one child of Case.
    EXPECT_EQ(root.selectSingleNode("CaseDescriptor").text(), "Pla v Def");
    // The joined phone text is written whole into Number and the area code stays empty. Reading
    // that back has to give "P(A)N" again, or the second save would differ.
    EXPECT_EQ(Attribute(root, "Zevudezir/Phone", "Number"), "P(A)N");
    EXPECT_EQ(Attribute(root, "Zevudezir/Phone", "AreaCode"), "");
    EXPECT_EQ(Attribute(root, "Zevudezir/Client", "Reference"), "R-1");
    // The fixture has "true" in lower case; the writer puts the flag in capitals.
    EXPECT_EQ(root.attribute("ShowCoverPage"), "TRUE");
    EXPECT_EQ(root.attribute("Version"), "4");
    EXPECT_EQ(Attribute(root, "DateTime", "Day"), "29");
    // Flags are written as Yes or No. "yes" becomes "Yes", and "Y", which was read as false, turns
    // into "No".
    EXPECT_EQ(Attribute(root, "Case/BundleSet/BundleTranscript[2]/Flags", "IsDraft"), "Yes");
    EXPECT_EQ(Attribute(root, "Case/BundleSet/BundleTranscript[2]/Flags", "IsSigned"), "No");
    // The list is written from the sorted set, so yy now stands before zz.
    EXPECT_EQ(
        root.selectNodes("Case/BundleSet/BundleTranscript[2]/GuidHistoryList/GuidHistoryItem").item(0).text(),
        "yy");
    EXPECT_EQ(root.selectNodes("Case/BundleSet/BundleTranscript[2]/GuidHistoryList/GuidHistoryItem").length(),
              2u);
    const XmlNodePtr exhibit = root.selectSingleNode("Case/BundleSet/BundlePortableExhibit");
    EXPECT_EQ(exhibit.attribute("Version"), "1");
    // The invalid date goes back out in the form it had, with an empty year and hour 0, and does
    // not turn into a made-up date.
    EXPECT_EQ(Attribute(exhibit, "DateTime", "Year"), "");
    EXPECT_EQ(Attribute(exhibit, "DateTime", "Hour"), "0");
    // PathV2 is folded into Path: the value that won on reading is written as the Path of d2, now
    // the second locator, and old.pex is gone.
    EXPECT_TRUE(exhibit.selectSingleNode("Locator/PathV2").isNull());
    EXPECT_EQ(exhibit.selectSingleNode("Locator[2]/Path").text(), ".\\Exhibits\\new.pex");

    // Content the records do not hold survives.
    EXPECT_EQ(root.attribute("Custom"), "1");
    EXPECT_EQ(root.selectSingleNode("Annotations/Note").text(), "n");
    // Website sits inside an element that the writer produces itself, so unknown content is also
    // merged below known elements and not just kept beside them.
    EXPECT_EQ(root.selectSingleNode("Zevudezir/Website").text(), "acme.test");
    EXPECT_EQ(Attribute(root, "Case/BundleSet/BundleTranscript[2]", "Color"), "red");
    EXPECT_EQ(root.selectSingleNode("Case/BundleSet/BundleTranscript[2]/Remark").text(), "keep me");
    EXPECT_EQ(Attribute(root, "Case/BundleSet/BundleTranscript[2]/Locator", "Extra"), "x");

    // A second load and save changes nothing.
    EXPECT_EQ(LoadAndSave(path), firstSave);
}

// Every element of a repeated name survives, not only the first: two BundleExhibits, two Notes
// in an element the writer writes, and unknown content of an exhibit item's second Locator.
TEST_F(BundleDescriptionTest, SaveKeepsEveryRepeatedUnknownElementInOrder) {
    const std::string body =
        "<Bundle GUID=\"g\" Version=\"5\" ShowCoverPage=\"FALSE\">\r\n"
        "<Note>first</Note><Case><BundleSet>"
        "<BundleExhibit GUID=\"x1\"><Locator ID=\"A-1\"/><Locator ID=\"A-2\"/><Locator ID=\"A-3\"/>"
        "</BundleExhibit>"
        "<BundlePortableExhibit GUID=\"" +
        kExhibit +
        "\" ExhibitName=\"Ex 1\">"
        "<Locator Page=\"1\" ID=\"X-1\" GUID=\"d1\"><Path Type=\"FULL\">one.pex</Path></Locator>"
        "<Locator Page=\"2\" ID=\"X-2\" GUID=\"d2\" Extra=\"keep\"><Path Type=\"FULL\">two.pex</Path>"
        "<Custom Mode=\"m\">inside</Custom></Locator></BundlePortableExhibit>"
        "<BundleExhibit GUID=\"x2\"><Locator ID=\"B-1\"/><Locator ID=\"B-2\"/></BundleExhibit>"
        "</BundleSet></Case><Note>second</Note></Bundle>\r\n";
    const std::string path =
        WriteFixture("repeated", "bundle.xml", ExternalDoctype("Bundle", "bundle2003_07_25.dtd") + body);
    const std::string firstSave = LoadAndSave(path);
    ASSERT_FALSE(firstSave.empty());

    CBundleXMLDoc saved;
    ASSERT_TRUE(saved.Load(path));
    const XmlNodePtr root = saved.GetDocumentElement();
    // x1 stood before the portable exhibit and now follows it, since elements without a record are
    // put after the records. x1 and x2 keep their order between themselves.
    EXPECT_EQ(ChildNames(root.selectSingleNode("Case/BundleSet")),
              (std::vector<std::string>{"BundlePortableExhibit/" + kExhibit, "BundleExhibit/x1",
                                        "BundleExhibit/x2"}));
    const XmlNodeListPtr exhibits = root.selectNodes("Case/BundleSet/BundleExhibit");
    ASSERT_EQ(exhibits.length(), 2u);
    // The two exhibits hold three and two locators, so a save that wrote the first one twice would
    // show up in these counts.
    EXPECT_EQ(exhibits.item(0).selectNodes("Locator").length(), 3u);
    EXPECT_EQ(exhibits.item(1).selectNodes("Locator").length(), 2u);
    EXPECT_EQ(Attribute(exhibits.item(1), "Locator[2]", "ID"), "B-2");

    const XmlNodeListPtr notes = root.selectNodes("Note");
    ASSERT_EQ(notes.length(), 2u);
    EXPECT_EQ(notes.item(0).text(), "first");
    EXPECT_EQ(notes.item(1).text(), "second");

    // The locator is found by its GUID because saving may change both its position and its ID.
    const XmlNodePtr second =
        root.selectSingleNode("Case/BundleSet/BundlePortableExhibit/Locator[@GUID='d2']");
    ASSERT_TRUE(second);
    EXPECT_EQ(second.attribute("Extra"), "keep");
    EXPECT_EQ(second.selectSingleNode("Custom").text(), "inside");
    EXPECT_EQ(Attribute(second, "Custom", "Mode"), "m");
    // One and not two: the unknown child may be merged into the rewritten locator just once.
    EXPECT_EQ(second.selectNodes("Custom").length(), 1u);
    const XmlNodePtr first =
        root.selectSingleNode("Case/BundleSet/BundlePortableExhibit/Locator[@GUID='d1']");
    ASSERT_TRUE(first);
    // Unknown content has to return to the locator it came from. Matching by element name alone
    // would have put it on the first one.
    EXPECT_FALSE(first.hasAttribute("Extra"));
    EXPECT_TRUE(first.selectSingleNode("Custom").isNull());

    // A second load and save changes nothing: nothing is doubled.
    EXPECT_EQ(LoadAndSave(path), firstSave);
}

// The same file is refused by one class and read by another. A CPubBundle on a document naming the
// 2001 DTD does not count as loaded and then declines to save as well, while CBundle, given true
// as its second argument, loads it and finds the transcript.
TEST_F(BundleDescriptionTest, ABundleNamingThe2001DtdIsRefusedButReadByTheReadView) {
    const std::string body =
        "<Bundle GUID=\"g\" Version=\"2\"><Case><BundleSet><BundleTranscript GUID=\"t\"><Name>Old</Name>"
        "</BundleTranscript></BundleSet></Case></Bundle>\r\n";
    const std::string path =
        WriteFixture("old", "bundle.xml", ExternalDoctype("Bundle", "bundle2001_12_12.dtd") + body);
    {
        CPubBundle bundle(path);
        EXPECT_FALSE(bundle.IsLoaded());
        EXPECT_FALSE(bundle.SaveXML());
    }
    CBundle view(path, true);
    ASSERT_TRUE(view.IsLoaded());
    EXPECT_EQ(view.GetKind(), 6);
    EXPECT_EQ(view.GetTranscript(0)->GetName(), "Old");
}

// A bundle made without a path counts as loaded at once. It has a fresh GUID and version 1, but no
// valid date yet.
TEST_F(BundleDescriptionTest, NewBundleHasAGuidAndTheEmptyBundleElements) {
    CPubBundle bundle;
    ASSERT_TRUE(bundle.IsLoaded());
    EXPECT_TRUE(IsGuidText(bundle.GetGUID()));
    EXPECT_EQ(bundle.GetVersion(), 1);
    EXPECT_EQ(bundle.GetTranscriptCount(), 0);
    EXPECT_FALSE(bundle.GetDateTime().IsValid());
    // In a new bundle the case descriptor lies below Case, unlike in a saved one, where it lies
    // below the root.
    EXPECT_TRUE(bundle.GetDocumentElement().selectSingleNode("Case/CaseDescriptor"));
}

// The bundle is loaded while the description is still sound and the description is damaged
// afterwards, so the failure belongs to the save and not to the load.
TEST_F(BundleDescriptionTest, ASaveThatCannotRebuildTheDocumentKeepsTheOpenBundleAsItWas) {
    const std::string path =
        WriteFixture("keep", "bundle.xml", ExternalDoctype("Bundle", "bundle2003_07_25.dtd") + kBundleXml);
    CPubBundle bundle(path);
    ASSERT_TRUE(bundle.IsLoaded());
    const std::string guid = bundle.GetGUID();
    const std::string before = testsupport::readFile(path);

    // A damaged description of the format in the application-data folder: the document cannot
    // be rebuilt from it.
    const std::string damaged = WriteFixture("appdata", "bundle2003_07_25.dtd", "<!ELEMENT Bundle (");
    // The folder is set on the class, not on this bundle, so it would also affect later tests in
    // the same process. The checks up to the point where it is cleared are EXPECTs, which do not
    // leave the test early when they fail.
    CPubBundleXMLDoc::SetApplicationDataFolder(std::filesystem::path(damaged).parent_path().string());
    EXPECT_FALSE(bundle.SaveXML());
    EXPECT_EQ(testsupport::readFile(path), before);
    EXPECT_EQ(bundle.GetGUID(), guid);
    EXPECT_EQ(bundle.GetTranscriptCount(), 2);
    EXPECT_EQ(bundle.GetPortableExhibitCount(), 1);

    // Once the description is sound again the same bundle saves with its GUID and records.
    CPubBundleXMLDoc::SetApplicationDataFolder("");
    ASSERT_TRUE(bundle.SaveXML());
    // Opened again from disk, so the GUID and the counts come from the file and not from the
    // bundle that saved it.
    CPubBundle reopened(path);
    EXPECT_EQ(reopened.GetGUID(), guid);
    EXPECT_EQ(reopened.GetTranscriptCount(), 2);
    EXPECT_EQ(reopened.GetPortableExhibitCount(), 1);
}
