#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bundle/tests/BundleTestSupport.h"
#include "bundle/xml/BinderXMLDoc.h"
#include "bundle/xml/DtdFolder.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// A DTD folder of its own, holding the current DTD of a transcript list with an identifier.
class BinderXMLDocTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        m_dtdFolder = testsupport::makeTempDir("xml");
        testsupport::writeFile(
            m_dtdFolder / "transcript2001_09_12.dtd",
            "<!ELEMENT Transcripts (Item)*>\n<!ELEMENT Item EMPTY>\n<!ATTLIST Item Key ID #IMPLIED>\n");
        SetDtdFolder(m_dtdFolder.string());
    }
    std::filesystem::path m_dtdFolder;
};

}  // namespace

TEST_F(BinderXMLDocTest, MissingDtdIsReplacedByTheInstalledOneThroughAPrivateCopy) {
    const std::string text = ExternalDoctype("Transcripts", "old/transcripts1999.dtd") +
                             "<Transcripts><Item Key=\"k1\"/></Transcripts>\r\n";
    const std::string path = WriteFixture("binder", "list.xml", text);

    CBinderXMLDoc doc;
    ASSERT_TRUE(doc.Load(path));
    EXPECT_EQ(doc.GetKind(), CBinderXMLDoc::kindTranscripts);
    EXPECT_TRUE(doc.GetNodeFromID("k1")) << "the copy names transcript2001_09_12.dtd, found by the resolver";
    EXPECT_EQ(doc.GetFilePath(), path);
    EXPECT_EQ(testsupport::readFile(path), text);
    // Nothing was written into the DTD folder, and the copy is gone.
    EXPECT_EQ(CountEntries(m_dtdFolder), 1);
    EXPECT_EQ(CountFilesNamed(std::filesystem::temp_directory_path(), "list.xml"), 0);
}

TEST_F(BinderXMLDocTest, RewritesOnlyTheFirstDoctypeLineOfAKnownRoot) {
    CBinderXMLDoc doc;
    // A root outside the table keeps its line: the file loads (without its DTD) as it is.
    const std::string unknown = WriteFixture(
        "binder", "other.xml", ExternalDoctype("Other", "other.dtd") + "<Other><!-- DOCTYPE --></Other>\r\n");
    ASSERT_TRUE(doc.Load(unknown));
    EXPECT_EQ(doc.GetDoctype(), "Other");
    EXPECT_EQ(doc.GetKind(), CBinderXMLDoc::kindNone);

    // "Transcript" is not taken for "Transcripts".
    const std::string single =
        WriteFixture("binder2", "tx.xml", ExternalDoctype("Transcript", "old.dtd") + "<Transcript/>\r\n");
    ASSERT_TRUE(doc.Load(single));
    EXPECT_EQ(doc.GetKind(), CBinderXMLDoc::kindTranscript);
}

TEST_F(BinderXMLDocTest, DeprecatedDoctypeLoadsTheDomButFails) {
    const std::string path = WriteFixture(
        "binder", "old.xml",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE DEPRECATED [ <!ELEMENT DEPRECATED ANY> ]>\n<DEPRECATED/>\n");
    CBinderXMLDoc doc;
    EXPECT_FALSE(doc.Load(path));
    EXPECT_TRUE(doc.GetDocumentElement());
}
