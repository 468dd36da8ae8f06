/*
 * Exports bundles as SBF packages and opens the resulting zip archive to check its entry names,
 * texts, XML files and converted exhibits. SetUp builds one bundle for all tests, with two
 * transcripts, three exhibits, links and a two-part video, and loads it before a test starts.
 * Export writes to the fixture's target, either the whole bundle for a default CContentId or one
 * transcript for an id. ReadArchive and Attributes then turn the package into plain values to
 * compare.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "exchange/PubCaseExportSBF.h"
#include "exchange/tests/ExportTestSupport.h"
#include "foundation/xml/XMLDoc.h"
#include "foundation/zip/ZlibEngine.h"
#include "images/engine/ImageLibrary.h"
#include "platform/reg/Registry.h"

namespace fs = std::filesystem;
using namespace exchtest;

namespace {

// The entries of an archive with their bytes.
std::map<std::string, std::string> ReadArchive(const std::string& path) {
    // The map sorts by name, so the tests do not depend on the order of entries in the archive. An
    // archive that does not open gives an empty map, on which a later at() throws.
    std::map<std::string, std::string> entries;
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
    if (!archive) return entries;
    for (int i = 0; i < engine.GetEntryCount(archive); ++i) {
        std::vector<std::uint8_t> bytes;
        engine.ReadWholeEntry(archive, i, bytes);
        entries[engine.GetEntryName(archive, i)] = std::string(bytes.begin(), bytes.end());
    }
    engine.CloseArchive(archive);
    return entries;
}

// The path is relative to the document element, so "transcript" means a child of the root. A null
// attribute name asks for the text of the nodes instead, and a null node list gives an empty
// result.
std::vector<std::string> Attributes(XMLDoc& doc, const char* path, const char* attribute) {
    std::vector<std::string> values;
    const XmlNodeListPtr nodes = XMLDoc::SelectNodes(doc.GetDocumentElement(), path);
    for (std::size_t i = 0; nodes && i < nodes.length(); ++i)
        values.push_back(attribute ? XMLDoc::GetAttributeValue(nodes.item(i), attribute)
                                   : XMLDoc::GetNodeText(nodes.item(i)));
    return values;
}

class SbfExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartImageLibrary();  // as start-up does: image exhibits convert through it
        m_maker = std::make_unique<BundleMaker>(testsupport::makeTempDir("sbf").string());
        TranscriptSpec vesey = Deposition("Vesey");
        vesey.media = true;
        m_vesey = m_maker->AddTranscript(vesey);
        m_quenby = m_maker->AddTranscript(Deposition("Smith & Jones"));
        m_contract = m_maker->AddExhibit({"Contract", ExhibitKind::Pdf});
        m_photo = m_maker->AddExhibit({"Photo", ExhibitKind::Tiff});
        // This title holds path separators. In the package its backslashes become underscores,
        // giving .._.._evil.txt, so that the entry stays in its transcript's folder.
        m_hostile = m_maker->AddExhibit({"..\\..\\evil", ExhibitKind::Native});
        ASSERT_FALSE(m_hostile.empty());
        m_maker->WriteLinks(m_vesey, {{m_contract, 0, 1, 0, 0, 1, 8, "a"},
                                      {m_photo, 0, 1, 0, 0, 1, 8, "b"},
                                      {m_photo, 0, 1, 0, 0, 1, 8, "same text again"},
                                      {m_photo, 0, 2, 0, 0, 5, 6, "over lines"},
                                      {m_hostile, 1, 1, 0, 1, 1, 4, "c"},
                                      {"../x", 1, 1, 0, 1, 1, 4, "d"}});
        // The first source runs from 1000 to 61000, which is 60 seconds, so the second one starts
        // at 60.000 in the package and ends at 90.0000. The second has no label and lies on a
        // network share, to exercise the fallback values.
        m_maker->WriteVideo(m_vesey,
                            {{"Tape 1", "D:\\video\\dep\\one.mpg", 1000, 61000, {{0, 0, 1500}, {1, 0, 4000}}},
                             {"", "\\\\srv\\share\\two.mpg", 0, 30000, {{2, 0, 2000}}}});
        ASSERT_FALSE(m_maker->Save().empty());
        m_bundle = m_maker->Load();
        ASSERT_TRUE(m_bundle);
        m_target = m_maker->Folder() + "/case.sbf";
    }

    Outcome Export(const CContentId& id, CaseExportProgressFn progress = nullptr) {
        CPubCaseExportSBF exporter;
        // A null callback means the export runs without progress reports and cannot be cancelled
        // from here.
        exporter.SetProgressCallback(progress, nullptr);
        return Capture([&] { exporter.Export(m_target.c_str(), m_bundle.get(), id); });
    }

    std::unique_ptr<BundleMaker> m_maker;
    std::unique_ptr<CPubBundle> m_bundle;
    std::string m_vesey, m_quenby, m_contract, m_photo, m_hostile, m_target;
};

TEST_F(SbfExportTest, WholeBundlePackage) {
    ASSERT_EQ(Export(CContentId()).code, -1);
    const auto entries = ReadArchive(m_target);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : entries) names.push_back(name);
    // Names come sorted by byte value: the dot precedes letters, and capitals precede small
    // letters, so Vesey.txt stands before traninfo.xml.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Transcript\\Smith & Jones.txt\\Smith & Jones.txt",
                         "Transcript\\Smith & Jones.txt\\traninfo.xml",
                         "Transcript\\Vesey.txt\\.._.._evil.txt",
                         "Transcript\\Vesey.txt\\Contract.pdf",
                         "Transcript\\Vesey.txt\\Photo.tif",
                         "Transcript\\Vesey.txt\\Vesey.txt",
                         "Transcript\\Vesey.txt\\traninfo.xml",
                         "Transcript\\Vesey.txt\\videoinfo.svi",
                     }));

    // The paged text: a wrapped line continues indented, an empty line takes no number.
    const std::string firstPage =
        "00005\r\n 1    Q. Your name, please?\r\n 2    A. Harlan Vesey.\r\n 3    ABC\r\n      DEF\r\n"
        " 4    Q. And your address?\r\n00006\r\n";
    EXPECT_EQ(entries.at("Transcript\\Vesey.txt\\Vesey.txt").substr(0, firstPage.size()), firstPage);
    EXPECT_NE(entries.at("Transcript\\Vesey.txt\\Vesey.txt")
                  .find("00007\r\n 1    MR. DALE: Nothing further.\r\n 2    "
                        "(Whereupon the deposition ended.)\r\n"),
              std::string::npos);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // alone.
    EXPECT_EQ(entries.at("Transcript\\Vesey.txt\\Contract.pdf").rfind("%PDF-1.4", 0), 0u);
    EXPECT_EQ(entries.at("Transcript\\Vesey.txt\\.._.._evil.txt"), "The native file of ..\\..\\evil\r\n");

    // traninfo.xml parses, escapes the name and lists each exhibit under the name written.
    XMLDoc info;
    ASSERT_TRUE(info.loadXML(entries.at("Transcript\\Smith & Jones.txt\\traninfo.xml")));
    EXPECT_EQ(Attributes(info, "transcript", "file"), std::vector<std::string>{"Smith & Jones.txt"});
    EXPECT_EQ(Attributes(info, "transcript/transcriptproperties/description", nullptr),
              std::vector<std::string>{"Smith & Jones"});
    XMLDoc vesey;
    const std::string& veseyInfo = entries.at("Transcript\\Vesey.txt\\traninfo.xml");
    ASSERT_TRUE(vesey.loadXML(veseyInfo));
    // Exhibits are listed in the order of their first link, and the photo appears once although
    // three links lead to it.
    EXPECT_EQ(Attributes(vesey, "transcript/exhibits/exhibit", "file"),
              (std::vector<std::string>{"Contract.pdf", "Photo.tif", ".._.._evil.txt"}));
    // Two links over the same text give one alias; a link over several lines is one line of text.
    const std::vector<std::string> photoAliases =
        Attributes(vesey, "transcript/exhibits/exhibit[@file='Photo.tif']/aliases/alias", nullptr);
    ASSERT_EQ(photoAliases.size(), 2u);
    // The text spanning several lines has its line breaks and runs of blanks folded into single
    // blanks.
    EXPECT_EQ(photoAliases[1].find('\n'), std::string::npos);
    EXPECT_EQ(photoAliases[1].find("  "), std::string::npos);
    // The parsed document does not show the layout, so the CR LF and tab indentation are checked
    // in the raw bytes.
    EXPECT_NE(
        veseyInfo.find("\r\n\t\t\t<exhibit file=\"Contract.pdf\">\r\n\t\t\t\t<aliases>\r\n\t\t\t\t\t<alias>"),
        std::string::npos);

    // The last exhibit in work is traced in the settings.
    plat::reg::Key key;
    ASSERT_EQ(plat::reg::Key::root(plat::reg::Hive::CurrentUser)
                  .open("Software\\Mardane\\Mardane Viewer\\Support", plat::reg::kRead, key),
              plat::reg::kSuccess);
    plat::reg::Value value;
    ASSERT_EQ(key.getValue("SBFExportExhibit", value), plat::reg::kSuccess);
    // The value holds the exhibit's title as it stands in the bundle, not the entry name made from
    // it. Going through c_str() cuts it at the first null, so a stored terminator cannot spoil the
    // comparison.
    EXPECT_EQ(std::string(value.data.c_str()), "..\\..\\evil");
}

TEST_F(SbfExportTest, VideoInfoAndTheImageExhibitsPages) {
    ASSERT_EQ(Export(CContentId(0, m_vesey)).code, -1);
    const auto entries = ReadArchive(m_target);
    EXPECT_EQ(entries.count("Transcript\\Smith & Jones.txt\\traninfo.xml"), 0u);  // one transcript only
    // Line offsets run on over the sources: 2000 in the second source becomes 60.000 + 2.000 =
    // 62.000, while 1500 in the first stays 1.500. The drive, or the server and share, is taken
    // off the path, which leaves video\dep for the first source and nothing for the second.
    // Missing names and labels read UNKNOWN, and page numbers start at the transcript's first
    // page, 5.
    EXPECT_EQ(entries.at("Transcript\\Vesey.txt\\videoinfo.svi"),
              "<videotranscript date=\"03/03/2011\" firstname=\"UNKNOWN\" lastname=\"UNKNOWN\" "
              "provider=\"Ada Reporter\">\r\n"
              "\t<video file=\"one.mpg\" sourcevolume=\"Tape 1\" startoffset=\"0.000\" endoffset=\"60.0000\" "
              "id=\"1\" "
              "sourcesubdir=\"video\\dep\"/>\r\n"
              "\t<video file=\"two.mpg\" sourcevolume=\"UNKNOWN\" startoffset=\"60.000\" "
              "endoffset=\"90.0000\" id=\"2\" "
              "sourcesubdir=\"\"/>\r\n"
              "\t<body>\r\n"
              "\t\t<line page=\"5\" line=\"1\" offset=\"1.500\" videoid=\"1\"/>\r\n"
              "\t\t<line page=\"6\" line=\"1\" offset=\"4.000\" videoid=\"1\"/>\r\n"
              "\t\t<line page=\"7\" line=\"1\" offset=\"62.000\" videoid=\"2\"/>\r\n"
              "\t</body>\r\n</videotranscript>\r\n");

    const std::string tiff = m_maker->Folder() + "/photo.tif";
    // TIFFOpen works on a file, so the entry's bytes are written out first. Each page of the
    // exhibit is one directory of the same TIFF.
    testsupport::writeFile(tiff, entries.at("Transcript\\Vesey.txt\\Photo.tif"));
    TIFF* file = TIFFOpen(tiff.c_str(), "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(TIFFNumberOfDirectories(file), 3);
    TIFFClose(file);
}

TEST_F(SbfExportTest, ADamagedExhibitIsLeftOutAndNamed) {
    // The package file is overwritten after loading, so the bundle still lists the exhibit. Code 1
    // does not mean that there is no target here: the package is written without the exhibit, and
    // the details name its id.
    testsupport::writeFile(m_maker->Folder() + "/Exhibits/" + m_contract + ".pex", "not a package");
    const Outcome outcome = Export(CContentId(0, m_vesey));
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(outcome.details.find(m_contract), std::string::npos) << outcome.details;
    const auto entries = ReadArchive(m_target);
    EXPECT_EQ(entries.count("Transcript\\Vesey.txt\\Contract.pdf"), 0u);
    XMLDoc info;
    ASSERT_TRUE(info.loadXML(entries.at("Transcript\\Vesey.txt\\traninfo.xml")));
    EXPECT_EQ(Attributes(info, "transcript/exhibits/exhibit", "file"),
              (std::vector<std::string>{"Photo.tif", ".._.._evil.txt"}));
}

TEST_F(SbfExportTest, CancelAndAnUnwritablePackageKeepTheEarlierTarget) {
    testsupport::writeFile(m_target, "earlier");
    // A callback that answers non-zero cancels the export. This one does so at its first call.
    const Outcome cancelled = Export(CContentId(), [](const char*, const char*, int, void*) { return 1; });
    EXPECT_EQ(cancelled.code, 6);
    EXPECT_EQ(ReadFileBytes(m_target), "earlier");

    // A bundle without transcripts has nothing to pack: the file failure.
    BundleMaker empty(testsupport::makeTempDir("empty").string());
    ASSERT_FALSE(empty.Save().empty());
    auto bundle = empty.Load();
    CPubCaseExportSBF exporter;
    const Outcome outcome = Capture([&] { exporter.Export(m_target.c_str(), bundle.get(), CContentId()); });
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(ReadFileBytes(m_target), "earlier");
}

}  // namespace
