/*
 * Drives the save-as of portable exhibits through a scripted file dialog and checks the types
 * offered, the name proposed and the way the file gets saved. Exhibit lays down a .pex file with
 * matching metadata in the fake service; Save queues a handler that types a name and picks a type,
 * then calls Execute, which runs the dialog. The fake logs its calls as text and its writable list
 * governs which conversions succeed, so results are read from that log. The last test registers
 * the real services and reads the saved files back instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "controllers/core/PubSaveAs.h"
#include "controllers/core/PubSaveAsDialog.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/PexExhibitFiles.h"
#include "images/exhibits/WriterPEX.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

// The exhibit-file variant over a test exhibit, with its type list open to the test.
class TestSaveAs : public CPubPEXSaveAs {
public:
    // Sets the source path directly, so the tests need no bundle that holds the exhibit.
    TestSaveAs(const std::string& path, EPubDocSaveType kind) : CPubPEXSaveAs(CContentId(1, path), kind) {
        m_strSourcePath = path;
    }
};

class PubSaveAsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        m_folder = testsupport::makeTempDir("saveas");
        m_files = std::make_shared<FakeExhibitFiles>();
        RegisterExhibitFiles(m_files);
    }
    void TearDown() override { RegisterExhibitFiles(nullptr); }
    // The optional file argument separates the exhibit's name from its file stem, for names such
    // as "A/B" that cannot be a file name. A repeated stem overwrites the file and its metadata
    // entry, which the type list test relies on when it reuses "x".
    std::string Exhibit(const std::string& name, const std::string& page0, bool image,
                        const std::string& file = "") {
        const std::string stem = file.empty() ? name : file;
        const std::string path = (m_folder / (stem + ".pex")).string();
        testsupport::writeFile(path, "pex");
        SExhibitMetadata data;
        data.m_strName = name;
        data.m_strPage0FileName = page0;
        data.m_bIsImage = image;
        m_files->metadata[stem + ".pex"] = data;
        return path;
    }
    // Runs the save with the dialog driven: the name typed and the type picked (0 keeps it).
    bool Save(const std::string& exhibit, EPubDocSaveType kind, const std::string& typed, int type = 0) {
        // The driver must be alive and its handler queued before Execute, because the dialog runs
        // inside that call.
        ui::TestDriver driver;
        driver.onNextDialog([&](ui::Dialog& dialog) {
            // A cast to a reference throws if some other dialog comes up, so an unexpected one
            // does not go unnoticed.
            auto& file = dynamic_cast<ui::FileDialog&>(dialog);
            file.setInitialDir(m_folder.string());
            // The type is picked before the name is typed, since a change of type rewrites the
            // extension of the name in the box. Types count from 1, which leaves 0 free to mean no
            // change.
            if (type) file.pickType(type);
            file.setTypedName((m_folder / typed).string());
            file.accept();
            // An accepted dialog keeps its own result, as the saves that return true show. This
            // answer matters only when accept left the dialog open.
            return ui::IDCANCEL;
        });
        return TestSaveAs(exhibit, kind).Execute(false);
    }

    fs::path m_folder;
    std::shared_ptr<FakeExhibitFiles> m_files;
};

TEST_F(PubSaveAsTest, TheTypeListAndThePreselectionAgree) {
    // One stored file name, whether the exhibit is an image, and the extensions expected in list
    // order.
    struct Case {
        const char* native;
        bool image;
        std::vector<std::string> extensions;
    } cases[] = {
        {"a.doc", false, {"pex", "doc"}},
        {"a.wpd", false, {"pex", "wp", "wpd"}},
        {"a.htm", false, {"pex", "htm", "html"}},
        {"a.txt", false, {"pex", "txt"}},
        {"a.pdf", false, {"pex", "pdf"}},
        {"a.xyz", false, {"pex", "xyz"}},
        {"a.tif", true, {"tif", "jpg", "pex", "png"}},
        {"a.pdf", true, {"tif", "jpg", "pex", "png", "pdf"}},
    };
    for (const Case& c : cases) {
        const std::string path = Exhibit("x", c.native, c.image);
        for (EPubDocSaveType kind : {kPubDocSavePex, kPubDocSaveNative, kPubDocSaveImage}) {
            std::string defaultExtension;
            int index = 0;
            const std::vector<SSaveAsType> types =
                TestSaveAs(path, kind).GetSaveAsTypes(defaultExtension, index);
            std::vector<std::string> extensions;
            for (const SSaveAsType& type : types) extensions.push_back(type.extension);
            EXPECT_EQ(extensions, c.extensions) << c.native;
            // The index counts from 1, as file dialog filters do, so the entry is types[index -
            // 1]. The bounds are asserted first because that access is unchecked.
            ASSERT_GE(index, 1);
            ASSERT_LE(index, static_cast<int>(types.size()));
            EXPECT_EQ(defaultExtension, "." + types[index - 1].extension) << c.native << " kind " << kind;
            // Works out the preselected extension for each kind. The file names have a one-letter
            // stem, so substr(1) turns "a.wpd" into ".wpd", the third entry of its list. The image
            // kind expects ".tif" for image exhibits; for others it stays empty and only the
            // agreement of index and extension is checked.
            const std::string wanted = kind == kPubDocSavePex      ? ".pex"
                                       : kind == kPubDocSaveNative ? std::string(c.native).substr(1)
                                                                   : (c.image ? ".tif" : "");
            if (!wanted.empty()) {
                EXPECT_EQ(defaultExtension, wanted) << c.native << " kind " << kind;
            }
            // Each filter entry names its own extension.
            EXPECT_NE(types[index - 1].pattern.find(types[index - 1].extension), std::string::npos);
        }
    }
    EXPECT_EQ(CPubSaveAs::FilterText(CPubSaveAs::GetNativeTypes(".xyz")), "(*.xyz)|*.xyz||");
    // The slash becomes a hyphen, while the colon and the question mark become underscores.
    EXPECT_EQ(CPubSaveAs::ProposedName("A/B: C?", ".doc"), "A-B_ C_.doc");
}

TEST_F(PubSaveAsTest, TheProposedNameAndATypeChangeFollowTheEntry) {
    // The file is stored as "ab.pex" because the slash in the name would otherwise point into a
    // subfolder.
    const std::string path = Exhibit("A/B", "a.doc", false, "ab");
    ui::TestDriver driver;
    std::string proposed, afterChange;
    driver.onNextDialog([&](ui::Dialog& dialog) {
        auto& file = dynamic_cast<ui::FileDialog&>(dialog);
        proposed = file.typedName();
        // Entry 1 of a Word exhibit is the package type, so the extension in the box changes from
        // .doc to .pex while the stem stays.
        file.pickType(1);
        afterChange = file.typedName();
        return ui::IDCANCEL;
    });
    EXPECT_FALSE(TestSaveAs(path, kPubDocSaveNative).Execute(false));
    EXPECT_EQ(proposed, "A-B.doc");
    EXPECT_EQ(afterChange, "A-B.pex");
}

TEST_F(PubSaveAsTest, ANameWithAnotherExtensionGetsTheEntrysAfterTheQuestion) {
    const std::string path = Exhibit("report", "a.doc", false);
    // Lies at the name the save ends up with: "report.doc" under the .pex entry is extended, not
    // replaced, and so becomes "report.doc.pex". Without this file no question would be asked.
    testsupport::writeFile(m_folder / "report.doc.pex", "old");
    ui::TestDriver driver;
    // The answers are used up in the order queued: No goes to the first accept, Yes to the second.
    driver.answerNextMessageBox(ui::IDNO);
    driver.answerNextMessageBox(ui::IDYES);
    driver.onNextDialog([&](ui::Dialog& dialog) {
        auto& file = dynamic_cast<ui::FileDialog&>(dialog);
        file.setTypedName((m_folder / "report.doc").string());
        file.accept();  // No: the dialog stays
        EXPECT_TRUE(dialog.isCreated());
        file.accept();  // Yes
        return ui::IDCANCEL;
    });
    EXPECT_TRUE(TestSaveAs(path, kPubDocSavePex).Execute(false));
    ASSERT_EQ(driver.messageBoxes().size(), 2u);
    EXPECT_EQ(driver.messageBoxes()[0].text,
              (m_folder / "report.doc.pex").string() + " already exists.\rDo you want to replace it?");
    // One call in total, so the refused attempt wrote nothing.
    ASSERT_EQ(m_files->calls.size(), 1u);
    EXPECT_EQ(m_files->calls[0], "pex " + (m_folder / "report.doc.pex").string() + " report");
}

TEST_F(PubSaveAsTest, NativeCopiesOnlyForTheStoredTypeElseConvertsOrFails) {
    const std::string word = Exhibit("memo", "memo.doc", false);
    EXPECT_TRUE(Save(word, kPubDocSaveNative, "memo"));
    EXPECT_EQ(m_files->calls.back(), "native " + (m_folder / "memo.doc").string());

    // A TIFF exhibit under the PNG entry: its pages are converted, never the TIFF copied.
    const std::string tiff = Exhibit("scan", "scan.tif", true);
    m_files->calls.clear();
    // Entry 4 of the image list is PNG, which the fake cannot write yet. The save must fail rather
    // than fall back on the stored TIFF; once .png is writable the same save succeeds.
    m_files->writable = {".tif"};
    EXPECT_FALSE(Save(tiff, kPubDocSaveNative, "scan", 4));
    m_files->writable = {".tif", ".png"};
    EXPECT_TRUE(Save(tiff, kPubDocSaveNative, "scan", 4));
    // With start position 0, rfind only matches a prefix, so this checks that no logged call
    // begins with "native".
    for (const std::string& call : m_files->calls)
        EXPECT_EQ(call.rfind("native", 0), std::string::npos) << call;
    EXPECT_EQ(m_files->calls.back(), "pages " + m_folder.string() + "/ scan .png");
    // A name typed with another extension gets the entry's: the stored type is kept.
    EXPECT_TRUE(Save(tiff, kPubDocSaveNative, "scan.pdf"));
    EXPECT_EQ(m_files->calls.back(), "native " + (m_folder / "scan.pdf.tif").string());

    const std::string pdf = Exhibit("brief", "brief.pdf", true);
    // The stored type is PDF and its entry is preselected, so the typed extension already fits and
    // is not added twice.
    EXPECT_TRUE(Save(pdf, kPubDocSaveNative, "brief.pdf"));
    EXPECT_EQ(m_files->calls.back(), "native " + (m_folder / "brief.pdf").string());
}

// With the portable-exhibit services registered, a real package is saved as a package that
// opens with the same record, and as the native file it keeps.
TEST_F(PubSaveAsTest, RealPortableExhibitsSaveAsPackageAndNativeFile) {
    RegisterPexExhibitFiles();
    // The source on disk and the name inside the package differ on purpose: the saved file must
    // take its extension from "memo.doc" and its bytes from the package.
    testsupport::writeFile(m_folder / "memo-source.doc", "native bytes");
    CPexAuxData record;
    record.m_strGUID = "0A1B2C3D-0000-4000-8000-00000000ABCD";
    record.m_strName = "memo";
    record.m_strAuthor = "Ann";
    record.m_bIsImage = false;
    CAddFilePEX doc;
    doc.m_strFileName = "memo.doc";
    doc.m_strSource = (m_folder / "memo-source.doc").string();
    const std::string exhibit = (m_folder / "source.pex").string();
    CWriterPEX writer;
    ASSERT_TRUE(writer.WritePEX(exhibit.c_str(), &record, &doc, nullptr, nullptr, nullptr));

    // Asserted, since the checks below need the copy to exist. They read it through the registered
    // service to show that it opens as a package.
    ASSERT_TRUE(Save(exhibit, kPubDocSavePex, "copy.pex"));
    SExhibitMetadata copied;
    ASSERT_TRUE(GetExhibitFiles()->ReadMetadata((m_folder / "copy.pex").string(), copied));
    EXPECT_EQ(copied.m_strGUID, record.m_strGUID);
    EXPECT_EQ(copied.m_strName, "memo");
    EXPECT_EQ(copied.m_strAuthor, "Ann");
    EXPECT_FALSE(copied.m_bIsImage);

    // Typed without an extension, the name gets .doc from the stored file.
    ASSERT_TRUE(Save(exhibit, kPubDocSaveNative, "saved"));
    EXPECT_EQ(testsupport::readFile(m_folder / "saved.doc"), "native bytes");
}

}  // namespace
