// The viewer's real start-up on a one-transcript bundle, saving the bundle as a Tvx package from
// the frame's command through the registered case exporters, read back from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "exchange/tests/support/BundleMaker.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/zip/ZlibEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/frame/Desktop.h"
#include "shell/app/FolviaApp.h"
#include "shell/app/ViewerMainFrame.h"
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

}  // namespace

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
