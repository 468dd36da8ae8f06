/*
 * Runs the bundle exporter over small bundles built in temporary folders and compares the written
 * folder, packages and XML with what the open bundle held. Each fixture test fills the bundle
 * maker first, then saves and opens the bundle, and exports from the open copy; changes to the
 * source files made between opening and exporting reach the target because the export copies the
 * folder from disk. Two exporter subclasses hook the progress step, one to cancel at a chosen
 * label, the other also to record the steps. The bundle manager, logger, settings key, image
 * library and registered case export are process-wide, so each test has to leave them reset for
 * the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/xml/DtdFolder.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/VideoLocationDoc.h"
#include "controllers/ops/BundleSaveAsDlg.h"
#include "controllers/ops/CaseExport.h"
#include "controllers/ops/TxOpsUI.h"
#include "devkit/VXLogger.h"
#include "exchange/tests/ExportTestSupport.h"
#include "exchange/tests/support/BundleMaker.h"
#include "exchange/ui/CaseExports.h"
#include "exchange/ui/Pub4BundleExporter.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/xml/XMLDoc.h"
#include "images/engine/ImageLibrary.h"
#include "images/engine/tests/support/ImageFixtures.h"
#include "images/exhibits/PEXFile.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "platform/jbig2/Jbig2.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace exchtest;
namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

// Every file below the folder, as paths relative to it.
std::set<std::string> filesBelow(const fs::path& folder) {
    std::set<std::string> files;
    // Folders are skipped, so an empty folder makes no difference when two trees are compared. The
    // set also makes the comparison independent of the order in which the file system lists its
    // entries.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

std::string twoPagePdf() {
    // Both pages are blank squares of 200 by 200 points. There is no cross-reference table, so a
    // reader has to find the objects by scanning. What the tests need from this file is its page
    // count of 2.
    return "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
           "2 0 obj<</Type/Pages/Kids[3 0 R 4 0 R]/Count 2>>endobj\n"
           "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
           "4 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
           "trailer<</Root 1 0 R>>\n%%EOF\n";
}

// A JBIG2 file of two 64 x 48 pages with a black band.
std::string twoPageJbig2() {
    plat::jbig2::Encoder encoder;
    for (int page = 0; page < 2; ++page) {
        encoder.StartPage(64, 48, 0, 0);
        for (int y = 0; y < 48; ++y) {
            // A line of 64 pixels at one bit each takes 8 bytes. Setting the first byte to 0xFF
            // blackens the eight leftmost pixels, and it is set for rows 0 to 15 of the 48.
            std::uint8_t line[8] = {};
            if (y < 16) line[0] = 0xFF;
            encoder.AddLine(line);
        }
        encoder.EndPage();
    }
    std::string file;
    encoder.Finish(file);
    return file;
}

// Replaces an exhibit's package by one whose single page entry is the file (of `pages` pages).
void RewritePackage(const std::string& pexPath, const std::string& name, const std::string& file, int pages) {
    // The page entry and the aux data stay owned by this helper; the writer gets bare pointers
    // that are valid until it returns. The page count is stated by the caller and not read from
    // the file, so it must match the real content.
    auto page = std::make_unique<CAddFilePEX>();
    page->m_strFileName = fs::path(file).filename().string();
    page->m_strSource = file;
    page->m_nPages = pages;
    CPexAuxData aux;
    aux.m_strName = name;
    aux.m_bIsImage = true;
    // The maker's package is removed first so that what stands at the path afterwards comes from
    // this write alone. A failed assertion below leaves just this helper, not the test that called
    // it, though the test is still marked as failed.
    fs::remove(pexPath);
    ASSERT_TRUE(CWriterPEX().WritePEX(pexPath.c_str(), &aux, page.get(), nullptr, nullptr, nullptr));
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // The parent folders are made on demand, which lets a test place a file in a folder the bundle
    // does not have yet, such as Notes or Exhibits/V1. Binary mode keeps the bytes and the length
    // exactly as given.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// An exporter that presses Cancel at the progress step whose label holds a text.
class CancellingExporter : public CPub4BundleExporter {
public:
    CancellingExporter(const std::string& target, std::string at)
        : CPub4BundleExporter(target, nullptr), m_at(std::move(at)) {}
    // The base method runs first, so the step is reported before the flag goes up, and the
    // exporter sees the cancel at its next check. The second label may be null and is tested
    // before it becomes a string.
    void ProgressStep(int delta, const char* second, const char* first) override {
        CPub4BundleExporter::ProgressStep(delta, second, first);
        if (second && std::string(second).find(m_at) != std::string::npos) m_bCancelled = true;
    }

private:
    std::string m_at;
};

// Holds the bundle maker, the output folder and the GUIDs of what a test added. The GUID members
// stay empty until MakeFullBundle or the test itself assigns them, so a test may use just those it
// has filled.
class Bundle4ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        // The logger is reset and pointed at a file in the test root before anything else can log.
        // The video test later searches this same file for the line about a video that was not
        // found.
        CVXLogger::Reset();
        CVXLogger::InitLoggerWithLogFileName((testsupport::testRoot() / "export.log").c_str(),
                                             CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(0);
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        StartImageLibrary();  // as start-up does: the exhibits convert through its plug-ins
        m_maker = std::make_unique<BundleMaker>(testsupport::makeTempDir("bundle4").string());
        m_out = testsupport::makeTempDir("export");
    }
    void TearDown() override {
        // The user interface object and the bundle and app managers are singletons; without this a
        // bundle opened by one test would still be open in the next. The image library is released
        // after them, and the settings key goes back to empty.
        RqxDestroyTxOpsUI();
        CBundleManager::DestroyInstance();
        RqxDestroyAppManager();
        CThemeManager::DestroyThemeMgr(false);
        ReleaseImageLibrary();
        SetKvoSettingsKey("");
        // The exporter reports failures as plain false, so the log is printed when a test has
        // failed, to show the reason. This has to come before the logger is destroyed.
        if (HasFailure()) std::cerr << testsupport::readFile(testsupport::testRoot() / "export.log");
        CVXLogger::Destroy();
    }

    // The bundle of the export tests: two transcripts with links, exhibits of every kind the
    // exporter converts, a TIFF exhibit and a stray picture in Exhibits/.
    void MakeFullBundle() {
        // Everything is added before Open, which saves and loads the bundle. The PNG and JBIG2
        // exhibits start as TIFF exhibits and then have their packages rewritten around another
        // file, since the exporter chooses the conversion by the content of the package. The
        // fourth exhibit stays a TIFF and serves as the one that must not be converted.
        TranscriptSpec spec = Deposition("Vesey");
        m_tx1 = m_maker->AddTranscript(spec);
        spec.title = "Dale";
        m_tx2 = m_maker->AddTranscript(spec);
        m_pdf = m_maker->AddExhibit({"Contract", ExhibitKind::Pdf});
        m_png = m_maker->AddExhibit({"Photo", ExhibitKind::Tiff});
        m_jbig2 = m_maker->AddExhibit({"Fax", ExhibitKind::Tiff});
        m_tiff = m_maker->AddExhibit({"Scan", ExhibitKind::Tiff});
        const fs::path scratch = testsupport::makeTempDir("scratch");
        WriteFile(scratch / "doc.pdf", twoPagePdf());
        RewritePackage(Exhibit(m_pdf), "Contract", (scratch / "doc.pdf").string(), 2);
        ASSERT_TRUE(imgtest::writeRaster((scratch / "photo.png").string(), 24, 0));
        RewritePackage(Exhibit(m_png), "Photo", (scratch / "photo.png").string(), 1);
        WriteFile(scratch / "fax.jb2", twoPageJbig2());
        RewritePackage(Exhibit(m_jbig2), "Fax", (scratch / "fax.jb2").string(), 2);
        WriteFile(fs::path(m_maker->Folder()) / "Exhibits" / "x.jpg", "a stray picture");
        // The first transcript gets one link to an exhibit of the bundle and one to a GUID that no
        // exhibit has. The pair shows that marking depends on the target being in the bundle and
        // is not applied to every link.
        m_maker->WriteLinks(m_tx1, {{m_pdf, 0, 1, 0, 0, 2, 0, "one"},
                                    {"7B0E8F61-0000-4000-8000-000000000001", 0, 1, 0, 0, 2, 0, "none"}});
        m_maker->WriteLinks(m_tx2, {{m_png, 0, 1, 0, 0, 2, 0, "two"}});
    }

    std::string Exhibit(const std::string& guid) const {
        return m_maker->Folder() + "/Exhibits/" + guid + ".pex";
    }

    // Saves and opens the bundle; gives the folder of the open copy.
    fs::path Open() {
        // Failures are recorded without stopping, because a function that returns a value cannot
        // use the ASSERT macros. The returned folder is asked from the bundle manager instead of
        // taken from the maker, as the export works on the folder of the open bundle.
        EXPECT_FALSE(m_maker->Save().empty());
        CBundleManager* bundles = CBundleManager::GetInstance();
        EXPECT_TRUE(bundles->LoadBundle(m_maker->Folder() + "/bundle.xml"));
        return bundles->GetCurrentBundleFolder();
    }

    // The locator of the exhibit in the bundle.xml of a folder.
    static XmlNodePtr Locator(XMLDoc& doc, const fs::path& folder, const std::string& guid) {
        // The caller supplies the document so that it can change the returned node and then save
        // the same document. Each call loads the file again, so a node from an earlier call should
        // not be used after the next one. An unknown GUID gives an empty pointer.
        EXPECT_TRUE(doc.Load((folder / "bundle.xml").string()));
        const XmlNodeListPtr exhibits = doc.GetDocumentElement().selectNodes("//BundlePortableExhibit");
        for (std::size_t i = 0; i < exhibits.length(); ++i)
            if (XMLDoc::GetAttributeValue(exhibits.item(i), "GUID") == guid)
                return XMLDoc::FindChildNode(exhibits.item(i), "Locator");
        return {};
    }

    static std::string ChildText(const XmlNodePtr& node, const char* name) {
        const XmlNodePtr child = XMLDoc::FindChildNode(node, name);
        // A missing child gives the text "(none)", which keeps it apart from a child that is
        // present but empty. Tests compare with this text to show that no PathV2 was written.
        return child ? XMLDoc::GetNodeText(child) : std::string("(none)");
    }

    std::unique_ptr<BundleMaker> m_maker;
    fs::path m_out;
    std::string m_tx1, m_tx2, m_pdf, m_png, m_jbig2, m_tiff;
};

TEST_F(Bundle4ExportTest, ConvertsExhibitsMarksLinksAndSetsTheVersion) {
    MakeFullBundle();
    const fs::path source = Open();
    // One locator keeps a PathV2 of its own, with a doubled separator.
    {
        XMLDoc doc;
        XmlNodePtr locator = Locator(doc, source, m_pdf);
        ASSERT_TRUE(locator);
        XmlNodePtr keep = doc.GetDocument()->createElement("PathV2");
        keep.setAttribute("Type", "Relative");
        // The doubled backslash acts as a marker. If the exporter replaced an existing PathV2 with
        // the current path, the separator would come out single and the check on the target below
        // would fail.
        keep.setText(".\\Exhibits\\\\" + m_pdf + ".pex");
        locator.appendChild(keep);
        ASSERT_TRUE(doc.Save());
    }
    // The listing is taken after the edited bundle.xml is saved and before the export, so it is
    // the exact set of files the copy should reproduce.
    const std::set<std::string> before = filesBelow(source);

    RegisterCaseExports();
    const fs::path target = m_out / "Cases" / "Smith";
    // The chosen name Smith.xml yields the folder Smith, and the folder Cases above it does not
    // exist yet, so the export has to create both. The global registration is cleared right after
    // the call so that later tests start without it.
    EXPECT_TRUE(GetCaseExport()->ExportBundle4((m_out / "Cases" / "Smith.xml").string(), nullptr, true));
    RegisterCaseExport(nullptr);

    // The source tree plus the three packages, in the folder named as chosen.
    std::set<std::string> expected = before;
    // Three packages are expected for four exhibits, since the TIFF one gets none. Comparing the
    // whole set also catches work files left behind in the target.
    for (const std::string& guid : {m_pdf, m_png, m_jbig2}) expected.insert("Exhibits/V1/" + guid + ".pex");
    EXPECT_EQ(filesBelow(target), expected);
    EXPECT_EQ(fs::directory_iterator(m_out)->path().filename(), "Cases");
    EXPECT_EQ(testsupport::readFile(target / "Exhibits" / "x.jpg"), "a stray picture");

    const struct {
        std::string guid;
        std::string name;
        std::uint32_t pages;
    } packages[] = {{m_pdf, "Contract", 2}, {m_png, "Photo", 1}, {m_jbig2, "Fax", 2}};
    for (const auto& package : packages) {
        CReaderPEX reader;
        ASSERT_TRUE(reader.Open((target / "Exhibits" / "V1" / (package.guid + ".pex")).c_str()))
            << package.name;
        CPexAuxData aux;
        ASSERT_TRUE(reader.ReadAuxData(&aux, PEX_AUX_ALL));
        EXPECT_EQ(aux.m_dwTotalPages, package.pages) << package.name;
        EXPECT_EQ(aux.m_strType, "Image") << package.name;
        EXPECT_TRUE(aux.m_bIsImage) << package.name;
        EXPECT_EQ(aux.m_strExhibitNumber, package.name);
        // A converted package must consist of images alone; a page entry still typed PDF would
        // mean the original document had been packed again.
        for (const auto& page : aux.m_Pages) EXPECT_NE(page->m_strType, "PDF") << package.name;
    }

    // The TIFF exhibit keeps its package, its aux data rewritten with the number filled in.
    {
        CReaderPEX reader;
        ASSERT_TRUE(reader.Open((target / "Exhibits" / (m_tiff + ".pex")).c_str()));
        CPexAuxData aux;
        ASSERT_TRUE(reader.ReadAuxData(&aux, PEX_AUX_ALL));
        EXPECT_EQ(aux.m_strExhibitNumber, "Scan");
        EXPECT_EQ(aux.m_dwTotalPages, 3u);
    }

    XMLDoc doc;
    for (const std::string& guid : {m_png, m_jbig2}) {
        const XmlNodePtr locator = Locator(doc, target, guid);
        EXPECT_EQ(ChildText(locator, "Path"), ".\\Exhibits\\V1\\" + guid + ".pex");
        EXPECT_EQ(ChildText(locator, "PathV2"), ".\\Exhibits\\" + guid + ".pex");
        // The exporter writes the type in capitals, while the PathV2 added by hand above says
        // "Relative". The kept node is compared by its path alone.
        EXPECT_EQ(XMLDoc::GetAttributeValue(XMLDoc::FindChildNode(locator, "PathV2"), "Type"), "RELATIVE");
    }
    const XmlNodePtr kept = Locator(doc, target, m_pdf);
    EXPECT_EQ(ChildText(kept, "Path"), ".\\Exhibits\\V1\\" + m_pdf + ".pex");
    EXPECT_EQ(ChildText(kept, "PathV2"), ".\\Exhibits\\\\" + m_pdf + ".pex");
    const XmlNodePtr tiff = Locator(doc, target, m_tiff);
    EXPECT_EQ(ChildText(tiff, "Path"), ".\\Exhibits\\" + m_tiff + ".pex");
    EXPECT_EQ(ChildText(tiff, "PathV2"), "(none)");
    // The document still holds the target's bundle.xml from the last Locator call, so the version
    // is read from the exported copy and not from the source.
    EXPECT_EQ(XMLDoc::GetAttributeValue(doc.GetDocumentElement(), "Version"), "4");

    XMLDoc links;
    ASSERT_TRUE(links.Load((target / "Links" / (m_tx1 + ".xml")).string()));
    const XmlNodeListPtr first = links.GetDocumentElement().selectNodes("//TranscriptLink");
    ASSERT_EQ(first.length(), 2u);
    EXPECT_EQ(XMLDoc::GetAttributeValue(first.item(0), "Action"), "Marked");
    EXPECT_FALSE(XMLDoc::HasAttribute(first.item(1), "Action"));
    ASSERT_TRUE(links.Load((target / "Links" / (m_tx2 + ".xml")).string()));
    EXPECT_EQ(
        XMLDoc::GetAttributeValue(links.GetDocumentElement().selectSingleNode("//TranscriptLink"), "Action"),
        "Marked");
}

TEST_F(Bundle4ExportTest, WithoutExhibitsOnlyFilesAreCopied) {
    m_tx1 = m_maker->AddTranscript(Deposition("Vesey"));
    const fs::path source = Open();
    CPub4BundleExporter exporter((m_out / "plain.xml").string(), nullptr);
    EXPECT_TRUE(exporter.Export(true));
    // With no exhibits to convert, the range is the copy alone at 200 for each file, so a bundle
    // of 5 files would give 1000.
    EXPECT_EQ(exporter.GetProgressRange(), static_cast<int>(filesBelow(source).size()) * 200);
    EXPECT_EQ(filesBelow(m_out / "plain"), filesBelow(source));
    XMLDoc doc;
    ASSERT_TRUE(doc.Load((m_out / "plain" / "bundle.xml").string()));
    EXPECT_EQ(XMLDoc::GetAttributeValue(doc.GetDocumentElement(), "Version"), "4");
}

TEST_F(Bundle4ExportTest, TheVideosOfTheSynchronisationAreCopiedBesideIt) {
    // One video where the synchronisation names it, one found in the folder the player
    // remembered for the transcript, one nowhere; a second transcript plays the first again.
    TranscriptSpec timed = Deposition("Vesey");
    timed.media = true;
    m_tx1 = m_maker->AddTranscript(timed);
    timed.title = "Dale";
    m_tx2 = m_maker->AddTranscript(timed);
    const fs::path media = testsupport::makeTempDir("media");
    const fs::path remembered = testsupport::makeTempDir("remembered");
    WriteFile(media / "tape one.mpg", std::string(1000, 'a'));
    WriteFile(remembered / "tape two.mpg", std::string(2000, 'b'));
    // The second path is on a drive that does not exist here, so that video can be found just by
    // its file name in the remembered folder. The third is in neither place and must be left out
    // without failing the export.
    m_maker->WriteVideo(m_tx1, {{"Tape 1", (media / "tape one.mpg").string(), 0, 60000, {{0, 0, 1000}}},
                                {"Tape 2", "E:\\VESEY\\tape two.mpg", 0, 60000, {{0, 1, 2000}}},
                                {"Tape 3", "E:\\VESEY\\lost.mpg", 0, 60000, {{0, 2, 3000}}}});
    m_maker->WriteVideo(m_tx2, {{"Tape 1", (media / "tape one.mpg").string(), 0, 60000, {{0, 0, 1000}}}});
    const fs::path source = Open();
    const fs::path appData = testsupport::makeTempDir("appdata");
    CBundleManager::GetInstance()->SetApplicationDataFolder(appData.string() + "/");
    {
        // The location file has to lie in the application data folder set just above, as that is
        // where the exporter's lookup reads it. Both folders are given with a trailing separator.
        CVideoLocationDoc locations((appData / CVideoLocationDoc::kFileName).string());
        locations.SetLocation(m_tx1, remembered.string() + "/");
    }

    CPub4BundleExporter exporter((m_out / "video.xml").string(), nullptr);
    EXPECT_TRUE(exporter.Export(true));
    const fs::path videos = m_out / "video" / "Videos";
    EXPECT_EQ(filesBelow(videos), (std::set<std::string>{"tape one.mpg", "tape two.mpg"}));
    EXPECT_EQ(testsupport::readFile(videos / "tape one.mpg"), std::string(1000, 'a'));
    EXPECT_EQ(testsupport::readFile(videos / "tape two.mpg"), std::string(2000, 'b'));
    // The bundle's own files are copied as they are; the synchronisation is unchanged.
    std::set<std::string> saved = filesBelow(m_out / "video");
    for (const char* name : {"Videos/tape one.mpg", "Videos/tape two.mpg"}) saved.erase(name);
    EXPECT_EQ(saved, filesBelow(source));
    EXPECT_EQ(testsupport::readFile(m_out / "video" / "Video" / (m_tx1 + ".xml")),
              testsupport::readFile(source / "Video" / (m_tx1 + ".xml")));
    const std::string log = testsupport::readFile(testsupport::testRoot() / "export.log");
    EXPECT_NE(log.find("the video E:\\VESEY\\lost.mpg of " + m_tx1 + " was not found"), std::string::npos);
}

TEST_F(Bundle4ExportTest, CancelAtAPageBuildsNothingAndKeepsTheLocator) {
    MakeFullBundle();
    Open();
    // The cancel comes at the second and last page of the first document, when page files already
    // exist. The test shows that even then no package is built and the locator is left alone.
    CancellingExporter exporter((m_out / "cancel.xml").string(), "Contract: Page 2 of 2");
    EXPECT_FALSE(exporter.Export(true));
    EXPECT_FALSE(fs::exists(m_out / "cancel" / "Exhibits" / "V1" / (m_pdf + ".pex")));
    XMLDoc doc;
    EXPECT_EQ(ChildText(Locator(doc, m_out / "cancel", m_pdf), "Path"), ".\\Exhibits\\" + m_pdf + ".pex");
}

TEST_F(Bundle4ExportTest, ABlockedPackageKeepsTheLocatorAndFails) {
    MakeFullBundle();
    const fs::path source = Open();
    // A folder already standing at the package's path is copied to the target with the rest, so
    // the builder cannot create a file of that name there. The locator must then keep its old
    // path, or it would point at something that is not a package.
    WriteFile(source / "Exhibits" / "V1" / (m_png + ".pex") / "keep.txt", "a folder of that name");
    CPub4BundleExporter exporter((m_out / "blocked.xml").string(), nullptr);
    EXPECT_FALSE(exporter.Export(true));
    XMLDoc doc;
    const fs::path target = m_out / "blocked";
    EXPECT_EQ(ChildText(Locator(doc, target, m_png), "Path"), ".\\Exhibits\\" + m_png + ".pex");
    EXPECT_EQ(ChildText(Locator(doc, target, m_png), "PathV2"), "(none)");
    // The others are converted all the same.
    EXPECT_EQ(ChildText(Locator(doc, target, m_jbig2), "Path"), ".\\Exhibits\\V1\\" + m_jbig2 + ".pex");
}

TEST_F(Bundle4ExportTest, GuidsAndLocatorsFromBundleXmlNameNothingOutsideTheTarget) {
    MakeFullBundle();
    const fs::path source = Open();
    {
        XMLDoc doc;
        ASSERT_TRUE(doc.Load((source / "bundle.xml").string()));
        const XmlNodeListPtr exhibits = doc.GetDocumentElement().selectNodes("//BundlePortableExhibit");
        for (std::size_t i = 0; i < exhibits.length(); ++i) {
            XmlNodePtr exhibit = exhibits.item(i);
            const std::string guid = XMLDoc::GetAttributeValue(exhibit, "GUID");
            if (guid == m_pdf) exhibit.setAttribute("GUID", "../../x");
            // The target is safe/b below the output folder, so two steps up from it lead to the
            // output folder itself. That is where the real package is placed next, and its bytes
            // are compared after the export to show it was not rewritten.
            if (guid == m_png)
                XMLDoc::PutNodeText(XMLDoc::FindChildNode(XMLDoc::FindChildNode(exhibit, "Locator"), "Path"),
                                    ".\\..\\..\\" + m_png + ".pex");
        }
        ASSERT_TRUE(doc.Save());
    }
    // A real package where the locator leads, outside the target.
    fs::copy_file(source / "Exhibits" / (m_png + ".pex"), m_out / (m_png + ".pex"));
    const std::string outsideBytes = testsupport::readFile(m_out / (m_png + ".pex"));
    CPub4BundleExporter exporter((m_out / "safe" / "b.xml").string(), nullptr);
    // Exhibits with an unusable GUID or a locator leading outside are passed over and do not count
    // as failed conversions, so the result is still true and the JBIG2 exhibit is converted as
    // usual.
    EXPECT_TRUE(exporter.Export(true));
    std::set<std::string> outside;
    for (const auto& entry : fs::directory_iterator(m_out)) outside.insert(entry.path().filename().string());
    EXPECT_EQ(outside, (std::set<std::string>{"safe", m_png + ".pex"}));
    EXPECT_TRUE(testsupport::readFile(m_out / (m_png + ".pex")) == outsideBytes);
    EXPECT_EQ(filesBelow(m_out / "safe").count("b/Exhibits/V1/" + m_jbig2 + ".pex"), 1u);
    EXPECT_FALSE(fs::exists(m_out / "safe" / "b" / "Exhibits" / "V1" / "x.pex"));
}

TEST(Bundle4HelpersTest, GuidTextsAndSeparators) {
    EXPECT_TRUE(CPub4BundleExporter::IsGuidText("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));
    EXPECT_TRUE(CPub4BundleExporter::IsGuidText("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"));
    // The rejected texts are a relative path, a last group one digit short, a slash in place of
    // the first hyphen, an opening brace without its closing one, and the empty text.
    for (const char* bad :
         {"../../x", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F", "0A1B2C3D/4E5F-6071-8293-A4B5C6D7E8F9",
          "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", ""})
        EXPECT_FALSE(CPub4BundleExporter::IsGuidText(bad)) << bad;
    // Written without C++ escapes, \\server\\share\\a.pex becomes \\server\share\a.pex: the
    // leading pair marks a network path and stays, the later pairs shrink to one. The second case
    // starts with a slash, so each doubled backslash in it is made single.
    EXPECT_EQ(CPub4BundleExporter::CollapseSeparators("\\\\server\\\\share\\\\a.pex"),
              "\\\\server\\share\\a.pex");
    EXPECT_EQ(CPub4BundleExporter::CollapseSeparators("/b/.\\Exhibits\\\\a.pex"), "/b/.\\Exhibits\\a.pex");
}

// The bundle save command's earlier-format kind with the exporters registered.
TEST_F(Bundle4ExportTest, SaveBundleAsRunsTheExporter) {
    m_tx1 = m_maker->AddTranscript(Deposition("Vesey"));
    Open();
    RegisterCaseExports();
    ui::TestDriver driver;
    // The handler has to be registered before SaveBundleAs, which opens the dialog and returns
    // after it has closed.
    driver.onNextDialog([&](ui::Dialog& dialog) {
        auto& file = dynamic_cast<ui::FileDialog&>(dialog);
        // The viewer's short list of types.
        file.pickType(CBundleSaveAsDlg::TypeToShortIndex(CBundleSaveAsDlg::kBundle4));
        file.setTypedName((m_out / "Four.xml").string());
        file.accept();
        return ui::IDCANCEL;
    });
    EXPECT_TRUE(RqxGetTxOpsUI()->SaveBundleAs(1, CContentId(), nullptr, true));
    RegisterCaseExport(nullptr);
    EXPECT_TRUE(fs::exists(m_out / "Four" / "bundle.xml"));
    EXPECT_TRUE(fs::exists(m_out / "Four" / "Transcripts" / (m_tx1 + ".ptx")));
}

}  // namespace

namespace {

// Records the progress steps with their labels.
class RecordingExporter : public CPub4BundleExporter {
public:
    using CPub4BundleExporter::CPub4BundleExporter;
    void ProgressStep(int delta, const char* second, const char* first) override {
        CPub4BundleExporter::ProgressStep(delta, second, first);
        // Each entry has the form "delta second | first", with a dash for a null label, so one
        // string comparison covers the amount and both labels.
        steps.push_back(std::to_string(delta) + " " + (second ? second : "-") + " | " +
                        (first ? first : "-"));
        if (!cancelAt.empty() && second && std::string(second).find(cancelAt) != std::string::npos)
            m_bCancelled = true;
    }
    std::vector<std::string> steps;
    std::string cancelAt;
};

TEST_F(Bundle4ExportTest, ProgressCountsFilesAndPages) {
    m_pdf = m_maker->AddExhibit({"Contract", ExhibitKind::Pdf});
    const fs::path scratch = testsupport::makeTempDir("scratch");
    WriteFile(scratch / "doc.pdf", twoPagePdf());
    RewritePackage(Exhibit(m_pdf), "Contract", (scratch / "doc.pdf").string(), 2);
    const fs::path source = Open();
    const int files = static_cast<int>(filesBelow(source).size());
    RecordingExporter exporter((m_out / "p.xml").string(), nullptr);
    EXPECT_TRUE(exporter.Export(true));
    // The single exhibit adds 1000 to the range, and its two page steps of 500 add up to exactly
    // that. Steps that just change a label carry 0, so the total is not exceeded.
    EXPECT_EQ(exporter.GetProgressRange(), 1000 + files * 200);
    const std::vector<std::string>& steps = exporter.steps;
    // Each file: 0 before its copy, 200 after it, the count moving on only then.
    ASSERT_GE(steps.size(), static_cast<std::size_t>(2 * files));
    EXPECT_EQ(steps[0], "0 File 1 of " + std::to_string(files) + "... | -");
    EXPECT_EQ(steps[1], "200 File 1 of " + std::to_string(files) + "... | -");
    EXPECT_EQ(steps[2], "0 File 2 of " + std::to_string(files) + "... | -");
    // The copy makes two steps for each file, so everything from index 2 * files onwards belongs
    // to the conversion and the link marking.
    const std::vector<std::string> tail(steps.begin() + 2 * files, steps.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"0 Gathering info... | Converting exhibits...",
                                              "500 Contract: Page 1 of 2 | Converting exhibits...",
                                              "500 Contract: Page 2 of 2 | Converting exhibits...",
                                              "0 Gathering info... | Fixing transcriptlinks..."}));
}

// The count runs to its total and no further: the total holds every file the copy meets, an
// empty one too, and the video copied beside the bundle.
TEST_F(Bundle4ExportTest, TheFileCountEndsAtItsTotalWithEmptyFilesAndTheVideo) {
    TranscriptSpec timed = Deposition("Vesey");
    timed.media = true;
    m_tx1 = m_maker->AddTranscript(timed);
    const fs::path media = testsupport::makeTempDir("counted-media");
    WriteFile(media / "tape one.mpg", std::string(1000, 'a'));
    m_maker->WriteVideo(m_tx1, {{"Tape 1", (media / "tape one.mpg").string(), 0, 60000, {{0, 0, 1000}}}});
    const fs::path source = Open();
    // The empty file is added after the bundle was opened, so it is known from the folder on disk
    // and not from bundle.xml. It has no bytes to report progress on, which makes it the case
    // where the count could drift from the total.
    WriteFile(source / "Notes" / "reviewed.flag", "");
    const int total = static_cast<int>(filesBelow(source).size()) + 1;  // the video
    RecordingExporter exporter((m_out / "counted.xml").string(), nullptr);
    EXPECT_TRUE(exporter.Export(true));
    EXPECT_TRUE(fs::exists(m_out / "counted" / "Notes" / "reviewed.flag"));
    EXPECT_TRUE(fs::exists(m_out / "counted" / "Videos" / "tape one.mpg"));
    EXPECT_EQ(exporter.GetProgressRange(), total * 200);
    const std::string ofTotal = " of " + std::to_string(total) + "...";
    int last = 0;
    for (const std::string& step : exporter.steps) {
        const std::size_t at = step.find(" File ");
        if (at == std::string::npos) continue;
        // The searched text " File " is 6 characters long, so the number starts 6 past the match,
        // and atoi stops at the blank after it. In "200 File 3 of 9..." the match is at 3 and the
        // number read is 3.
        const int number = std::atoi(step.c_str() + at + 6);
        EXPECT_NE(step.find(ofTotal), std::string::npos) << step;
        EXPECT_LE(number, total) << step;
        last = std::max(last, number);
    }
    EXPECT_EQ(last, total);
    ASSERT_FALSE(exporter.steps.empty());
    // The video is the last file counted, and no step of another kind follows it.
    EXPECT_EQ(exporter.steps.back(), "200 File " + std::to_string(total) + ofTotal + " | -");
}

// A native document is drawn page by page where the tree has a document view that can draw it.
TEST_F(Bundle4ExportTest, NativeDocumentsBecomeImagePagesAndCancelBuildsNothing) {
    const std::string letter = m_maker->AddExhibit({"Letter", ExhibitKind::Native});
    const fs::path source = Open();
    // The source package's aux data is read first to have the page count that the converted
    // package must repeat.
    CPexAuxData aux;
    {
        CReaderPEX reader;
        ASSERT_TRUE(reader.Open(Exhibit(letter).c_str()));
        ASSERT_TRUE(reader.ReadAuxData(&aux, PEX_AUX_ALL));
    }
    RecordingExporter exporter((m_out / "n.xml").string(), nullptr);
    const bool exported = exporter.Export(true);
    const fs::path package = m_out / "n" / "Exhibits" / "V1" / (letter + ".pex");
    // The test is skipped just when the export failed and also left no package. A failure with a
    // package present, or a success without one, still reaches the checks below.
    if (!exported && !fs::exists(package))
        GTEST_SKIP() << "no document view that draws the native document in this tree";
    EXPECT_TRUE(exported);
    CReaderPEX reader;
    ASSERT_TRUE(reader.Open(package.c_str()));
    CPexAuxData converted;
    ASSERT_TRUE(reader.ReadAuxData(&converted, PEX_AUX_ALL));
    EXPECT_EQ(converted.m_dwTotalPages, aux.m_dwTotalPages);
    EXPECT_EQ(converted.m_strType, "Image");
    EXPECT_FALSE(converted.m_bHasOcr);
    EXPECT_FALSE(converted.m_bHasPageML);
    ASSERT_FALSE(converted.m_Pages.empty());
    EXPECT_EQ(converted.m_Pages[0]->m_strType, "JPEG");
    XMLDoc doc;
    EXPECT_EQ(ChildText(Locator(doc, m_out / "n", letter), "Path"), ".\\Exhibits\\V1\\" + letter + ".pex");

    // Cancelled at the first page: no package, the locator as it was.
    RecordingExporter cancelled((m_out / "c.xml").string(), nullptr);
    cancelled.cancelAt = "Letter: Page 1 of";
    EXPECT_FALSE(cancelled.Export(true));
    EXPECT_FALSE(fs::exists(m_out / "c" / "Exhibits" / "V1"));
    EXPECT_EQ(ChildText(Locator(doc, m_out / "c", letter), "Path"), ".\\Exhibits\\" + letter + ".pex");
}

}  // namespace
