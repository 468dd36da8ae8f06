/*
 * Follows the video window's search for a source file: the desired path, the remembered folder,
 * the roots of the searchable drives, then the user, and after a cancelled dialog a scan that goes
 * on with the ticks. The fixture's drives C, D and E are folders below m_root, and its drive table
 * lists the paths probed. Files are put on a drive before or during the search, and Tick stands
 * for the passing of time. A found file leads to kWaitForDuration, an unfound one to kScanning.
 * Dialogs and message boxes are answered by a TestDriver.
 */
#include "controllers/core/VideoLocationDoc.h"
#include "platform/gfx/Image.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "video/player/FindVideoFileDlg.h"
#include "video/tests/SlowProbe.h"
#include "video/tests/VideoPlayerFixture.h"

using videotest::VideoPlayerFixture;
using State = CHistoricalVideoWnd::PlayerState;

namespace {

// Opens a document with two sources for each test; the searches below look for a.mpg first and
// b.mpg after it. Folders are remembered under the key "TX-1".
class VideoFileLocationTest : public VideoPlayerFixture {
protected:
    void SetUp() override {
        VideoPlayerFixture::SetUp();
        OpenDocument(TwoSources());
    }
    std::filesystem::path LocationsFile() const { return m_appData / CVideoLocationDoc::kFileName; }
    void Remember(const std::string& folder) {
        CVideoLocationDoc locations(LocationsFile().string());
        locations.SetLocation("TX-1", folder);
    }
    // Opens the file anew on each call, so the answer is what was saved there and not a value some
    // earlier object holds.
    std::string Remembered() {
        CVideoLocationDoc locations(LocationsFile().string());
        return locations.GetLocation("TX-1");
    }
    // The drive roots probed, in order ("d:\a.mpg" → 'd').
    std::string RootProbes() const {
        std::string letters;
        // "d:\a.mpg" has 8 characters, so a path in a subfolder such as "e:\depo\a.mpg" (13) is
        // left out. The length is tested first because substr(1) throws on an empty string.
        for (const std::string& p : m_drives->probes)
            if (p.size() == 8 && p.substr(1) == ":\\a.mpg") letters += p[0];
        return letters;
    }
};

TEST_F(VideoFileLocationTest, TheDesiredPathIsUsedWithoutOpeningTheRememberedFolders) {
    PutFile("c", "a.mpg");
    CreateWindow();
    m_wnd->Play(-1, -1, -1, -1, -1, -1);
    EXPECT_EQ(m_wnd->GetCurrentVideoPath(), "c:\\a.mpg");
    EXPECT_EQ(m_drives->probes.front(), "c:\\a.mpg");
    // Finding the file at once must not leave a locations file behind either.
    EXPECT_FALSE(std::filesystem::exists(LocationsFile()));
    EXPECT_EQ(m_wnd->GetVideoFilePath(), "c:\\a.mpg");
}

TEST_F(VideoFileLocationTest, ARememberedFolderWithOrWithoutItsSeparator) {
    PutFile("e", "depo/a.mpg");
    for (const char* folder : {"e:\\depo", "e:\\depo\\"}) {
        SCOPED_TRACE(folder);
        // Without this the second round would start with the folder the first one stored.
        std::filesystem::remove(LocationsFile());
        Remember(folder);
        CreateWindow();
        m_wnd->Play(-1, -1, -1, -1, -1, -1);
        EXPECT_EQ(m_wnd->GetCurrentVideoPath(), "e:\\depo\\a.mpg");
        EXPECT_EQ(State(), State::kWaitForDuration);
        // The window is a member of the fixture and would otherwise last into the next round.
        m_wnd.reset();
    }
}

TEST_F(VideoFileLocationTest, OnlyTheDrivesOfTheOptionTheirOrderAndTheRememberedFolderKept) {
    PutFile("e", "a.mpg");
    Remember("c:\\old");
    // Set before the window is created, because the window takes its starting path from the
    // option: "d:\" although C exists.
    RqxGetVideoDataOpts()->m_strDrives = "DE";
    CreateWindow();
    EXPECT_EQ(m_wnd->GetCurrentVideoPath(), "d:\\") << "the first searchable drive";
    // Drops whatever creating the window probed, so that the list holds the probes of Play alone.
    m_drives->probes.clear();
    m_wnd->Play(-1, -1, -1, -1, -1, -1);
    EXPECT_EQ(RootProbes(), "dde") << "the desired path on the first searchable drive, then D and E";
    EXPECT_EQ(m_wnd->GetCurrentVideoPath(), "e:\\a.mpg");
    EXPECT_EQ(Remembered(), "c:\\old") << "a folder already remembered stays";
}

// An empty option still yields drive 2, C, as a fallback. The driver has no handler queued and
// cancels the dialog; that brings the "could not find" box, and the window goes on scanning with
// the player hidden.
TEST_F(VideoFileLocationTest, WithoutASearchableDriveCIsTriedOnceThenTheUserIsAsked) {
    RqxGetVideoDataOpts()->m_strDrives = "";
    CreateWindow();
    EXPECT_EQ(m_wnd->NextValidDrive(0), 2);
    plat::ui::TestDriver driver;  // Cancel
    m_drives->probes.clear();
    m_wnd->Play(-1, -1, -1, -1, -1, -1);
    EXPECT_EQ(RootProbes(), "cc") << "the desired path on C, then C in the drive search";
    ASSERT_EQ(driver.dialogCaptions(), std::vector<std::string>{"Find Video File"});
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, CHistoricalVideoWnd::kCouldNotFind);
    EXPECT_EQ(State(), State::kScanning);
    EXPECT_FALSE(m_player->isVisible());
}

// The remembered folder's drive answers only after the search stopped waiting for it (a busy
// machine): the search asks the user for nothing while that answer is out, and scanning plays the
// file from that folder once it comes. When the slow drive turns out not to hold the file, the
// user is asked then.
TEST_F(VideoFileLocationTest, ASlowDriveIsAskedAgainNotSkipped) {
    for (const bool there : {true, false}) {
        SCOPED_TRACE(there);
        // The first round leaves the file in place, and the second needs it gone.
        std::filesystem::remove_all(m_root / "e" / "depo");
        if (there) PutFile("e", "depo/a.mpg");
        std::filesystem::remove(LocationsFile());
        Remember("e:\\depo");
        videotest::SlowProbe slow((m_root / "e" / "depo" / "a.mpg").string());
        // Cuts the wait so that the held probe counts as unknown at once. The drive table is the
        // fixture's own, so this stays in force for both rounds.
        m_drives->SetProbeWait(std::chrono::milliseconds(1));
        plat::ui::TestDriver driver;  // Cancel
        CreateWindow();
        m_wnd->Play(-1, -1, -1, -1, -1, -1);
        EXPECT_EQ(State(), State::kScanning);
        Tick(4);  // each drive, and round again, while the answer is out
        EXPECT_EQ(State(), State::kScanning);
        EXPECT_TRUE(driver.dialogCaptions().empty()) << "asked for a file that may be there";
        slow.Release();
        // Ticks inside the condition, as the scan moves on with ticks alone. It stops on a found
        // file or on a dialog, whichever comes, and leaves it to the checks below to say which was
        // right.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            Tick();
            return State() != State::kScanning || !driver.dialogCaptions().empty();
        }));
        if (there) {
            EXPECT_EQ(m_wnd->GetCurrentVideoPath(), "e:\\depo\\a.mpg");
            EXPECT_EQ(State(), State::kWaitForDuration);
            EXPECT_TRUE(driver.dialogCaptions().empty());
        } else {
            EXPECT_EQ(driver.dialogCaptions(), std::vector<std::string>{"Find Video File"});
            EXPECT_EQ(State(), State::kScanning);
            // Further ticks after the cancelled dialog must keep scanning without opening a second
            // one.
            Tick(4);
            EXPECT_EQ(driver.dialogCaptions().size(), 1u) << "asked once";
        }
        // The driver and the slow probe end with this round, so the window that uses them has to
        // go as well.
        m_wnd.reset();
    }
}

TEST_F(VideoFileLocationTest, TheDialogsFolderIsUsedAndRemembered) {
    PutFile("c", "Videos/Depo/a.mpg");
    // Leaves C out of the search, so the file that is there can be reached through the dialog
    // only.
    RqxGetVideoDataOpts()->m_strDrives = "D";
    CreateWindow();
    plat::ui::TestDriver driver;
    // Queued before Play, because the dialog runs inside that call.
    driver.onNextDialog([](plat::ui::Dialog& dialog) {
        EXPECT_EQ(dialog.itemText(CFindVideoFileDlg::IDC_MEDIA_LABEL), "Tape 1");
        EXPECT_EQ(dialog.itemText(CFindVideoFileDlg::IDC_ICON), "") << "the icon shows no resource name";
        EXPECT_EQ(dialog.itemText(CFindVideoFileDlg::IDC_LOCATION), "C:\\");
        dialog.setItemText(CFindVideoFileDlg::IDC_LOCATION, "c:\\Videos");
        // OK with a folder that lacks the file keeps the dialog open and puts the location back to
        // "C:\", so the handler can try a second folder in the same dialog.
        dialog.routeCommand(plat::ui::IDOK);
        EXPECT_FALSE(dialog.isEnded()) << "the folder does not hold the file";
        EXPECT_EQ(dialog.itemText(CFindVideoFileDlg::IDC_LOCATION), "C:\\");
        dialog.setItemText(CFindVideoFileDlg::IDC_LOCATION, "c:\\Videos\\Depo");
        dialog.routeCommand(plat::ui::IDOK);
        EXPECT_TRUE(dialog.isEnded());
        return plat::ui::IDOK;
    });
    m_wnd->Play(-1, -1, -1, -1, -1, -1);
    EXPECT_EQ(m_wnd->GetCurrentVideoPath(), "c:\\Videos\\Depo\\a.mpg");
    // The folder was typed without a separator at its end and is stored with one.
    EXPECT_EQ(Remembered(), "c:\\Videos\\Depo\\");
    EXPECT_TRUE(driver.messageBoxes().empty());
}

TEST_F(VideoFileLocationTest, BrowseKeepsTheFolderAsChosen) {
    PutFile("c", "Videos/a.mpg");
    // The dialog takes the base class, so the fixture's recording table is converted; both
    // pointers share ownership of it.
    auto drives = std::shared_ptr<CVideoDriveTable>(m_drives);
    CFindVideoFileDlg dialog("Tape 1", "C:\\", "a.mpg", &m_frame, drives);
    plat::ui::TestDriver driver;
    const std::string chosen = (m_root / "c" / "Videos" / "a.mpg").string();
    // The browse command opens the file dialog from inside this handler, so the second handler
    // runs before the first returns. Accepting a file there ends the outer dialog with IDOK, and
    // the value returned here no longer counts.
    driver.onNextDialog([](plat::ui::Dialog& d) {
        d.routeCommand(CFindVideoFileDlg::IDC_BROWSE);
        return plat::ui::IDCANCEL;  // ended by the browse already
    });
    driver.onNextDialog([&chosen](plat::ui::Dialog& d) {
        auto& files = dynamic_cast<plat::ui::FileDialog&>(d);
        files.setTypedName(chosen);
        files.accept();
        return plat::ui::IDOK;
    });
    const int result = dialog.doModal();
    ASSERT_EQ(result, plat::ui::IDOK);
    // A folder picked by browsing stays a path on disk ending in a slash; it is not turned into
    // "c:\Videos\", though it lies below C's root.
    EXPECT_EQ(dialog.GetFolder(), (m_root / "c" / "Videos").string() + "/");
    EXPECT_EQ(dialog.GetFullPath(), chosen);
}

// Each tick moves the wanted path to the next drive, from C over D and E back to C, and the window
// stays in kScanning meanwhile.
TEST_F(VideoFileLocationTest, ScanningTriesEachDriveOnEachTickUntilTheFileIsThere) {
    plat::ui::TestDriver driver;
    CreateWindow();
    m_wnd->Play(-1, -1, -1, -1, -1, -1);
    ASSERT_EQ(State(), State::kScanning);
    EXPECT_EQ(m_wnd->GetVideoFilePath(), "c:\\a.mpg");
    Tick();
    EXPECT_EQ(m_wnd->GetVideoFilePath(), "d:\\a.mpg");
    Tick();
    EXPECT_EQ(m_wnd->GetVideoFilePath(), "e:\\a.mpg");
    Tick();
    EXPECT_EQ(m_wnd->GetVideoFilePath(), "c:\\a.mpg") << "round again";
    // The file appears on D while "c:\a.mpg" is the path in turn. The first tick therefore just
    // moves on to "d:\a.mpg", and the second finds it.
    PutFile("d", "a.mpg");
    Tick();
    EXPECT_EQ(m_wnd->GetVideoFilePath(), "d:\\a.mpg");
    Tick();
    EXPECT_EQ(m_wnd->GetCurrentVideoPath(), "d:\\a.mpg");
    EXPECT_EQ(State(), State::kWaitForDuration);
    // The scan remembers that playing was asked for. The player stays out of the picture until
    // DurationRead delivers the length.
    EXPECT_EQ(m_wnd->GetStateAfterDuration(), State::kPlaying);
    m_wnd->DurationRead(4.0);
    EXPECT_TRUE(m_player->isVisible());
}

// The search begins after the drive given: 3 is D, so E, 4, is next. After E no letter up to Z has
// a root, and A and B have none either, so it comes round to C, 2.
TEST_F(VideoFileLocationTest, AnUpperCaseLetterContinuesAfterIt) {
    CreateWindow();
    EXPECT_EQ(m_wnd->NextValidDrive('D' - 'A'), 4);
    EXPECT_EQ(m_wnd->NextValidDrive(4), 2) << "past Z and over A and B";
}

TEST_F(VideoFileLocationTest, TheDiskPromptStandsCentredOnWhite) {
    plat::ui::TestDriver driver;
    CreateWindow();
    m_wnd->Play(-1, -1, -1, -1, -1, -1);
    ASSERT_EQ(State(), State::kScanning);
    EXPECT_EQ(m_wnd->GetDiskPrompt(), "Please insert the disk labeled \"Tape 1\".");
    m_wnd->repaintNow();
    const plat::gfx::Image picture = m_wnd->grab();
    ASSERT_EQ(picture.width(), 320);
    // Starts as an empty box, left beyond right and top beyond bottom, so that the first pixel
    // that is not white sets all four sides. If none is found, right stays -1 and the assertion
    // below stops the test.
    int left = picture.width(), right = -1, top = picture.height(), bottom = -1, white = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const plat::gfx::Color c = picture.pixel(x, y);
            if (c == plat::gfx::rgb(255, 255, 255)) {
                ++white;
            } else {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(right, 0) << "the prompt is drawn";
    // More than eight tenths must be white: in a picture of 320 by 240 pixels that is over 61440
    // of 76800. The product comes before the division, so nothing is lost to rounding.
    EXPECT_GT(white, picture.width() * picture.height() * 8 / 10);
    EXPECT_NEAR((left + right) / 2.0, 160, 6);
    EXPECT_NEAR((top + bottom) / 2.0, 120, 6);
    // The text keeps 10 pixels free on both sides: 320 - 10 gives the right limit of 310.
    EXPECT_GE(left, 10);
    EXPECT_LE(right, 310);
}

}  // namespace

namespace {

// A folder chosen in the dialog outside the drives' roots holds the first file only: the search
// for the second goes on over the drives' roots.
TEST_F(VideoFileLocationTest, AFolderOutsideTheDrivesThenTheDrivesRoots) {
    // A plain folder that no drive letter leads to, so the paths below stay in their disk form.
    const auto elsewhere = testsupport::makeTempDir("elsewhere");
    testsupport::writeFile(elsewhere / "a.mpg", "video");
    CreateWindow();
    plat::ui::TestDriver driver;
    driver.onNextDialog([&elsewhere](plat::ui::Dialog& dialog) {
        dialog.setItemText(CFindVideoFileDlg::IDC_LOCATION, elsewhere.string());
        dialog.routeCommand(plat::ui::IDOK);
        return plat::ui::IDOK;
    });
    m_wnd->Play(-1, -1, -1, -1, -1, -1);
    ASSERT_EQ(m_wnd->GetCurrentVideoPath(), (elsewhere / "a.mpg").string());
    EXPECT_EQ(m_player->file, (elsewhere / "a.mpg").string());
    m_player->duration = 4.0;
    m_wnd->DurationRead(4.0);
    // Reaching 4.0, the length of the first file, makes the window look for the second. The one
    // queued handler is used up by then, so the driver cancels this dialog.
    AdvanceTo(4.0);  // b.mpg is nowhere: the dialog is cancelled
    ASSERT_EQ(State(), State::kScanning);
    // The second file is first wanted in the folder of the first. That folder has no drive number
    // to count on from, so the next tick starts at C.
    EXPECT_EQ(m_wnd->GetVideoFilePath(), (elsewhere / "b.mpg").string());
    Tick();
    EXPECT_EQ(m_wnd->GetVideoFilePath(), "c:\\b.mpg");
    PutFile("d", "b.mpg");
    Tick();
    Tick();
    EXPECT_EQ(m_wnd->GetCurrentVideoPath(), "d:\\b.mpg");
    EXPECT_EQ(State(), State::kWaitForDuration);
}

}  // namespace
