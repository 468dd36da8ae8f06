#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "importlib/readers/xml/tests/support/TranscriptXmlGen.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;

namespace {

// A host that answers the update question from a flag and records the paths asked about.
struct Host : ITxWizardCallbacks {
    bool confirm = true;
    std::vector<std::string> asked;
    bool ConfirmUpdate(plat::ui::Window*, const char* path, CTXAuxData*) override {
        asked.push_back(path);
        return confirm;
    }
    int ImportFinished(plat::ui::Window*, std::vector<CTxImportData>&) override { return 1; }
    int UpdateFinished(plat::ui::Window*, std::vector<CTxImportData>&) override { return 1; }
    int ValidateTranscript(plat::ui::Window*, CTxImportData&) override { return 0; }
    int AuxDataReader(plat::ui::Window*, const char*, const char*, CTXAuxData&) override { return 0; }
    int EditTheme(plat::ui::Window*, CThemeVX*&) override { return 0; }
    uicore::IProgress* GetProgress() override { return nullptr; }
};

class ImportWizardXmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        dir = testsupport::makeTempDir("wizxml");
    }
    std::unique_ptr<impora::CTZTxImportWiz> makeWizard(int mode = 1) {
        return std::make_unique<impora::CTZTxImportWiz>(nullptr, &host, nullptr, nullptr, nullptr, 0,
                                                        "Viewer", mode, 0, "", nullptr);
    }
    std::string write(const std::string& name, const xmltest::TranscriptXmlLayout& gen) {
        const fs::path path = dir / name;
        testsupport::writeFile(path, xmltest::MakeTranscriptXml(gen));
        return path.string();
    }
    static xmltest::TranscriptXmlLayout pages(int count, int lines, int first = 1) {
        xmltest::TranscriptXmlLayout gen;
        xmltest::AddSimplePages(gen, count, lines, first);
        return gen;
    }
    static int read(impora::CTXImportWizard& wizard, const std::string& path) {
        CTxImportData r;
        r.m_sInputFile = path;
        r.m_sFileName = fs::path(path).filename().string();
        bool notify = true;
        const int result = wizard.ReadOneTranscript(r, notify, false);
        last = r;
        return result;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const ui::MessageBoxRequest& box : driver.messageBoxes()) texts.push_back(box.text);
        return texts;
    }

    static inline CTxImportData last;
    fs::path dir;
    Host host;
    ui::TestDriver driver;
};

}  // namespace

TEST_F(ImportWizardXmlTest, AnXmlTranscriptGivesItsLayoutAndPages) {
    auto wizard = makeWizard();
    ASSERT_EQ(read(*wizard, write("depo.xml", pages(3, 25, 5))), 1);
    EXPECT_EQ(wizard->m_nPageCount, 3);
    EXPECT_EQ(wizard->m_nFirstPage, 5);
    EXPECT_EQ(wizard->m_nLinesPerPage, 25);
    EXPECT_EQ(last.m_nPages, 3);
    EXPECT_TRUE(last.m_sError.empty());
    EXPECT_TRUE(fs::exists(wizard->m_strRawTranscript));
    EXPECT_NE(last.GetAuxData().m_dwTxDate, 0u);
}

TEST_F(ImportWizardXmlTest, PagesWithoutLinesWriteNoPageAndFail) {
    auto wizard = makeWizard();
    xmltest::TranscriptXmlLayout gen;
    gen.pages = {xmltest::PageXml{"Page0", std::string("1"), {}},
                 xmltest::PageXml{"Page1", std::string("2"), {}}};
    EXPECT_EQ(read(*wizard, write("empty.xml", gen)), 0);
    EXPECT_EQ(last.m_sError, "Error parsing input file.");
    ASSERT_FALSE(boxTexts().empty());
    EXPECT_EQ(boxTexts().back(), "No page number found.");
}

TEST_F(ImportWizardXmlTest, TheVideoFileOfOneInputDoesNotCarryOverToTheNext) {
    auto wizard = makeWizard();
    std::string xml = xmltest::MakeTranscriptXml(pages(2, 25));
    xml.insert(xml.rfind("</Transcript>"), xmltest::SampleVideoEx());
    const std::string videoPath = (dir / "video.xml").string();
    testsupport::writeFile(videoPath, xml);
    ASSERT_EQ(read(*wizard, videoPath), 1);
    EXPECT_EQ(wizard->m_strXmlVideoFile, videoPath);
    EXPECT_FALSE(last.m_sVideoFile.empty());

    ASSERT_EQ(read(*wizard, write("plain.xml", pages(2, 25))), 1);
    EXPECT_TRUE(wizard->m_strXmlVideoFile.empty());
    EXPECT_TRUE(last.m_sVideoFile.empty());
}

TEST_F(ImportWizardXmlTest, AnUpdateTheHostRefusesFails) {
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        host.confirm = confirm;
        host.asked.clear();
        auto wizard = makeWizard(2);
        EXPECT_EQ(read(*wizard, write("update.xml", pages(2, 25))), confirm ? 1 : 0);
        ASSERT_EQ(host.asked.size(), 1u);
        EXPECT_EQ(host.asked[0], wizard->m_strRawTranscript);
    }
}
