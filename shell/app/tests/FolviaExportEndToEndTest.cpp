// The viewer's real start-up, saving bundles and transcripts through the frame's commands and
// the registered case exporters, read back from the files, by other programs' tools where the
// file is for other programs (mdbtools, xmllint, unzip).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/ops/TxOpsUI.h"
#include "exchange/tests/support/BundleMaker.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/zip/ZlibEngine.h"
#include "platform/proc/Process.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/frame/MenuBar.h"
#include "shell/app/FolviaApp.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/app/tests/SampleViewer.h"
#include "shell/kit/frame/ShellIds.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

// Command 32880: File > Save As > Bundle as Tvx.
constexpr int kSaveBundleTvx = 32880;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A program's exit code and what it wrote (standard output and error together).
struct ToolRun {
    std::uint32_t code = 255;
    std::string output;
};

ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments) {
    static int counter = 0;
    ToolRun run;
    plat::proc::RunOptions options;
    options.seconds = 60;
    options.logFile = (testsupport::testRoot() / ("tool" + std::to_string(++counter) + ".txt")).string();
    if (plat::proc::runLimited(program, arguments, options, run.code) != plat::proc::RunEnd::Exited)
        run.code = 255;
    run.output = readAll(options.logFile);
    return run;
}

std::vector<std::string> splitOn(const std::string& line, char separator) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = line.find(separator, start);
        cells.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return cells;
        start = at + 1;
    }
}

// A table as mdb-export gives it, one map of column to value per row.
std::vector<std::map<std::string, std::string>> mdbRows(const std::string& database,
                                                        const std::string& table) {
    const ToolRun run = runTool("/usr/bin/mdb-export", {"-Q", "-d", "\t", database, table});
    std::vector<std::map<std::string, std::string>> rows;
    std::istringstream in(run.output);
    std::string line;
    std::vector<std::string> header;
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = splitOn(line, '\t');
        if (header.empty()) {
            header = cells;
            continue;
        }
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i) row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

// The viewer started on the sample bundle, as a user starts it with the package.
class SampleExports : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        // The video of the sample's video deposition lies beside the package; scripts/run lets
        // the viewer know that folder before it starts, and so does the test.
        plat::proc::RunOptions options;
        options.seconds = 60;
        std::uint32_t exitCode = 1;
        ASSERT_EQ(plat::proc::runLimited(REMEMBER_TOOL, {SAMPLE_BUNDLE}, options, exitCode),
                  plat::proc::RunEnd::Exited);
        ASSERT_EQ(exitCode, 0u);
        m_viewer = std::make_unique<viewertest::SampleViewer>(std::vector<std::string>{SAMPLE_BUNDLE});
        m_frame = m_viewer->Frame();
        ASSERT_NE(m_frame, nullptr);
        m_bundle = CBundleManager::GetInstance()->GetCurrentBundle();
        ASSERT_NE(m_bundle, nullptr);
        ASSERT_EQ(m_bundle->GetTranscriptCount(), 3);
        m_out = testsupport::makeTempDir("sample-exports");
    }
    void TearDown() override {
        m_viewer.reset();
    }

    // Opens the transcript of that title in its page, as a double click in the pane does.
    void OpenTranscript(const std::string& title) {
        for (const auto& [id, record] : m_bundle->GetTranscriptMap()) {
            if (record.m_strTitle != title) continue;
            m_viewer->OpenTranscript(id);
            return;
        }
        ADD_FAILURE() << "no transcript " << title;
    }

    // Opens the exhibit of that name in its page.
    void OpenExhibit(const std::string& name) {
        for (const auto& [id, record] : m_bundle->GetExhibitMap()) {
            if (record.m_strExhibitName != name) continue;
            m_viewer->OpenExhibit(id);
            return;
        }
        ADD_FAILURE() << "no exhibit " << name;
    }

    // Chooses the command from its menu and saves to the target in the file dialog it shows;
    // false when the command is grey. The dialog's caption is kept.
    bool SaveThroughMenu(const std::vector<int>& popup, int command, const std::string& target) {
        ui::MenuBar* bar = m_frame->menuBar();
        if (!bar || !bar->openPopup(popup)) return false;
        if (!bar->itemState(command).enabled) {
            bar->closePopups();
            return false;
        }
        m_viewer->Driver().onNextDialog([&](ui::Dialog& d) {
            m_caption = d.text();
            auto& save = static_cast<ui::FileDialog&>(d);
            save.setTypedName(target);
            save.accept();
            return -1;
        });
        const bool chosen = bar->choose(command);
        ui::processEvents();
        // No failure of the export is shown (start-up may say the log file is unavailable).
        for (const auto& box : m_viewer->Driver().messageBoxes())
            EXPECT_EQ(box.text.find("export"), std::string::npos) << box.text;
        return chosen;
    }

    std::unique_ptr<viewertest::SampleViewer> m_viewer;
    CViewerMainFrame* m_frame = nullptr;
    CPubBundle* m_bundle = nullptr;
    fs::path m_out;
    std::string m_caption;
};

}  // namespace

// File > Save As > Bundle > Sanction MDB: the case database mdb-export reads names each file by
// a folder and file name that exist, with the native document's extension and its real size,
// and each deposition by its witness and its date.
TEST_F(SampleExports, SanctionCaseDatabaseNamesItsFilesWitnessesAndDates) {
    if (!fs::exists("/usr/bin/mdb-export")) GTEST_SKIP() << "mdb-export is not installed (package mdbtools)";
    const std::string target = (m_out / "Vesey Case.mdb").string();
    ASSERT_TRUE(SaveThroughMenu({0, 0, 0}, ID_SAVE_BUNDLE_MDB, target));
    const std::string caseFolder = (m_out / "Vesey Case").string();
    const std::string database = caseFolder + "/case.mdb";
    ASSERT_TRUE(fs::exists(database));

    std::map<std::string, std::vector<std::string>> witnesses;  // last name -> first name, date
    for (const auto& row : mdbRows(database, "TRANSCRIPTS"))
        witnesses[row.at("LastName")] = {row.at("FirstName"), row.at("Date")};
    EXPECT_EQ(witnesses,
              (std::map<std::string, std::vector<std::string>>{{"Vesey", {"Harlan", "04/10/2023"}},
                                                               {"Quenby", {"Marisol", "04/17/2023"}},
                                                               {"Penhallow", {"Ysolde", "05/08/2023"}}}));

    // Every exhibit row: Volume, Filepath and File give a file of FileSize bytes in the case.
    std::map<std::string, std::string> files;  // ID -> File
    for (const char* table : {"MISCEX", "DOCUMENTS"}) {
        for (const auto& row : mdbRows(database, table)) {
            files[row.at("ID")] = row.at("File");
            const std::string path = row.at("Volume") + row.at("Filepath") + row.at("File");
            EXPECT_EQ(path.rfind(caseFolder + "/CaseItems/", 0), 0u) << path;
            ASSERT_TRUE(fs::is_regular_file(path)) << table << ": " << path;
            EXPECT_EQ(row.at("FileSize"), std::to_string(fs::file_size(path))) << path;
        }
    }
    EXPECT_EQ(files.at("Ex 1"), "Ex 1.txt");
    EXPECT_EQ(files.at("Ex 2"), "Ex 2.rtf");
    EXPECT_EQ(files.at("Ex 10"), "Ex 10.html");
    EXPECT_EQ(files.at("Ex 12"), "Ex 12.rtf");
    EXPECT_EQ(files.at("Ex 3"), "Ex 3.tif");
    EXPECT_EQ(files.at("Ex 3-003"), "Ex 3.tif");
    EXPECT_NE(readAll(caseFolder + "/CaseItems/Other/Ex 10.html").find("<html"), std::string::npos);
}

// File > Save As > Transcript > XML and PTF from the transcript in front: the XML parses alone
// with xmllint, and both carry the day and time the deposition was taken.
TEST_F(SampleExports, TranscriptXmlParsesAloneAndCarriesTheDepositionsDate) {
    OpenTranscript("Deposition of Harlan Vesey");
    const std::string xml = (m_out / "vesey.xml").string();
    ASSERT_TRUE(SaveThroughMenu({0, 0, 1}, ID_SAVE_TX_XML, xml));
    const std::string text = readAll(xml);
    EXPECT_NE(text.find("<Date>2023-4-10</Date>"), std::string::npos) << text.substr(0, 600);
    EXPECT_EQ(text.find("&nbsp;"), std::string::npos);
    if (fs::exists("/usr/bin/xmllint")) {
        const ToolRun lint = runTool("/usr/bin/xmllint", {"--noout", "--nonet", xml});
        // xmllint answers 0 even for an undefined entity: what it says counts too.
        EXPECT_EQ(lint.code, 0u);
        EXPECT_EQ(lint.output, "");
    }

    const std::string ptf = (m_out / "vesey.ptf").string();
    ASSERT_TRUE(SaveThroughMenu({0, 0, 1}, ID_SAVE_TX_PTF, ptf));
    EXPECT_NE(readAll(ptf).find("datetime=2023 04 10 01 30 00\r\n"), std::string::npos);
}

// File > Save As > Bundle > Tessaly 10 TVX: grey while an exhibit is in front of a bundle of
// three transcripts; from a transcript's page it writes that transcript, which its dialog names. unzip reads
// the archive after the package's header (which it reports as extra bytes) with each member
// dated by its file.
TEST_F(SampleExports, TvxGoesOutForTheTranscriptInFrontAndSaysWhich) {
    // An exhibit in front of a bundle of three transcripts: grey, and the menu says why.
    OpenExhibit("Ex 1");
    ui::MenuBar* bar = m_frame->menuBar();
    ASSERT_TRUE(bar->openPopup({0, 0, 0}));
    EXPECT_FALSE(bar->itemState(ID_SAVE_BUNDLE_TVX).enabled);
    EXPECT_EQ(bar->itemState(ID_SAVE_BUNDLE_TVX).reason, cui::CTxOpsUI::kTvxNeedsOneTranscript);
    bar->closePopups();

    OpenTranscript("Deposition of Harlan Vesey");
    const std::string target = (m_out / "vesey.tvx").string();
    ASSERT_TRUE(SaveThroughMenu({0, 0, 0}, ID_SAVE_BUNDLE_TVX, target));
    EXPECT_EQ(m_caption, "Save As Tessaly - Deposition of Harlan Vesey");
    const std::string bytes = readAll(target);
    const std::size_t header = bytes.find("</TVXInfo>\n\x1A");
    ASSERT_NE(header, std::string::npos);
    if (!fs::exists("/usr/bin/unzip")) GTEST_SKIP() << "unzip is not installed";
    const ToolRun test = runTool("/usr/bin/unzip", {"-t", target});
    EXPECT_NE(test.output.find(std::to_string(header + 12) + " extra bytes at beginning"), std::string::npos)
        << test.output;
    EXPECT_NE(test.output.find("No errors detected"), std::string::npos) << test.output;
    const ToolRun list = runTool("/usr/bin/zipinfo", {"-T", target});
    for (const char* member :
         {"scriv.ptx", "transcript.ptf", "transcript.exh", "transcript.eex", "Ex 10.html"})
        EXPECT_NE(list.output.find(member), std::string::npos) << member << "\n" << list.output;
    EXPECT_EQ(list.output.find(" 20001205."), std::string::npos) << list.output;
}

TEST(FolviaExportEndToEnd, SavesAOneTranscriptBundleAsATvxPackage) {
    ui::ensureApplication();
    const fs::path root = testsupport::makeTempDir("e2e-export");
    std::string bundleXml;
    {
        exchtest::BundleMaker maker((root / "bundle").string());
        exchtest::TranscriptSpec spec;
        spec.title = "Vesey";
        spec.pages = {{{"Q. Your name?"}, {"A. Harlan Vesey."}}, {{"Q. Thank you."}}};
        const std::string tx = maker.AddTranscript(spec);
        const std::string letter = maker.AddExhibit({"Letter", exchtest::ExhibitKind::Pdf});
        maker.WriteLinks(tx, {{letter, 0, 2, 0, 0, 2, 17, ""}});
        bundleXml = maker.Save();
        ASSERT_FALSE(bundleXml.empty());
    }
    const std::string target = (root / "Vesey.tvx").string();

    ui::TestDriver driver;
    {
        CFolviaApp app;
        ASSERT_TRUE(app.InitInstance());
        auto* frame = dynamic_cast<CViewerMainFrame*>(app.GetMainFrame());
        ASSERT_NE(frame, nullptr);
        // The bundle folder's bundle.xml, as the frame opens a file it is given.
        frame->OpenFileFromCommandLine(bundleXml);
        ui::processEvents();

        CPubBundle* loaded = CBundleManager::GetInstance()->GetCurrentBundle();
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->GetTranscriptCount(), 1) << loaded->GetBundleFolder();
        driver.onNextDialog([&](ui::Dialog& d) {
            auto& save = static_cast<ui::FileDialog&>(d);
            save.setTypedName(target);
            save.accept();
            return -1;
        });
        frame->routeCommand(kSaveBundleTvx);
        ui::processEvents();
        // No failure of the export is shown (start-up may say the log file is unavailable).
        for (const auto& box : driver.messageBoxes())
            EXPECT_EQ(box.text.find("export"), std::string::npos) << box.text;
        EXPECT_EQ(app.ExitInstance(), 0);
    }

    // The header, the marker byte and the archive with the transcript, its PTF text, the
    // exhibit and its references.
    const std::string bytes = readAll(target);
    ASSERT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<TVXInfo>\n", 0), 0u)
        << bytes.substr(0, 80);
    const std::size_t end = bytes.find("</TVXInfo>\n");
    ASSERT_NE(end, std::string::npos);
    ASSERT_EQ(bytes[end + 11], '\x1A');
    EXPECT_NE(bytes.find("<NumberOfFiles>5</NumberOfFiles>"), std::string::npos);
    const std::string zip = (root / "archive.zip").string();
    std::ofstream(zip, std::ios::binary) << bytes.substr(end + 12);
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(zip.c_str(), "r");
    ASSERT_NE(archive, nullptr);
    std::vector<std::string> names;
    std::string exh;
    for (int i = 0; i < engine.GetEntryCount(archive); ++i) {
        names.push_back(engine.GetEntryName(archive, i));
        if (names.back() == "transcript.exh") {
            std::vector<std::uint8_t> entry;
            engine.ReadWholeEntry(archive, i, entry);
            exh.assign(entry.begin(), entry.end());
        }
    }
    engine.CloseArchive(archive);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"letter.pdf", "scriv.ptx", "transcript.eex", "transcript.exh",
                                               "transcript.ptf"}));
    EXPECT_EQ(exh, "\\{=e\r\n\\r=A. Harlan Vesey\r\n\\p=letter.pdf\r\n\\a=\r\n\\}=e\r\n");
    EXPECT_EQ(ui::mainWindow(), nullptr);
    SetKvoSettingsKey("");
}
