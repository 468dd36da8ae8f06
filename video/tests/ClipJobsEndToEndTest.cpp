/*
 * Cuts clips from freshly generated videos through the real long-process dialog, once for MPEG and
 * once for WMV. Each round writes a source, builds the job, lets the dialog run until it ends by
 * itself and checks the result of DoModal, where 1 is success and 0 failure. A good clip is then
 * opened in a real player and played out; a failed cut must leave the old target file untouched.
 * Waiting is done by running window events, which the dialog's timer needs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/media/Player.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "shell/kit/LongProcessDlg.h"
#include "tools/testsupport/MediaClipFile.h"
#include "tools/testsupport/QuietPlayer.h"
#include "tools/testsupport/TestEnvironment.h"
#include "video/clips/ClipJobs.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

class Client : public plat::media::PlayerClient {
public:
    void playStateChanged(int state) override { states.push_back(state); }
    void durationRead(double) override {}
    void errorDetected(long, const std::string& text) override { errors.push_back(text); }
    std::vector<int> states;
    // Also ends the wait for playback, so a clip that cannot be opened fails at once with its text
    // instead of at the hang bound.
    std::vector<std::string> errors;
};

// Runs window events until the condition holds; false only when the hang bound passed first.
bool waitFor(const std::function<bool()>& condition) {
    // Events have to run between two checks: a plain sleep would stall the dialog's timer, and the
    // job would never be polled.
    return testsupport::waitUntil(condition, [] { ui::runEventsFor(20); });
}

// A clip of a generated MPEG and of a generated WMV, each cut behind the long-process dialog
// (left to poll on its own timer) and then played to its end.
TEST(ClipJobsEndToEnd, ClipsCutBehindTheDialogPlayToTheEnd) {
    ui::ensureApplication();
    // Only this test plays the clip, so only this one is skipped without a back end.
    if (!plat::media::Player::backendAvailable()) GTEST_SKIP() << "no multimedia back end";
    ui::Window owner;
    ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, {0, 0, 320, 240}, "Owner"));
    owner.show();
    for (const auto format : {testsupport::ClipFormat::Mpeg, testsupport::ClipFormat::Wmv}) {
        const bool mpeg = format == testsupport::ClipFormat::Mpeg;
        SCOPED_TRACE(mpeg ? "mpeg" : "wmv");
        const fs::path folder = testsupport::makeTempDir(mpeg ? "mpeg" : "wmv");
        const std::string source = (folder / (mpeg ? "a.mpg" : "a.wmv")).string();
        const std::string target = (folder / (mpeg ? "clip.mpg" : "clip.wmv")).string();
        std::string error;
        ASSERT_TRUE(testsupport::writeMediaClip(source, format, 6, &error)) << error;

        std::unique_ptr<ILongProcess> job;
        // Start and length are milliseconds: 1500 and 2000 cut the range from 1500 to 3500, hence
        // the 2.0 seconds expected below. The WMV job is built directly so that it can be given
        // the folder of the clip utility.
        if (mpeg)
            job = CreateClipJob(source, target, 1500, 2000);
        else
            job = std::make_unique<CSaveWmvClip>(source, target, 1500, 2000,
                                                 fs::path(MOVREX_PROGRAM).parent_path().string());
        ui::TestDriver driver;
        // Registered before DoModal, which does not return until the dialog has ended. The
        // IDCANCEL must not decide the outcome: the dialog has ended by then, and DoModal is still
        // expected to return 1.
        driver.onNextDialog([](ui::Dialog& d) {
            EXPECT_TRUE(waitFor([&] { return d.isEnded(); })) << "the job did not end";
            return ui::IDCANCEL;
        });
        // The dialog gets a plain pointer; the job is declared earlier and so outlives it.
        CLongProcessDlg dialog(job.get(), &owner);
        ASSERT_EQ(1, dialog.DoModal());

        // Declared before the player, which holds a pointer to it, so that it is destroyed after
        // the player.
        Client client;
        plat::media::Player player(&owner, &client, testsupport::kQuietPlayer);
        player.move({0, 0, 320, 240});
        player.setFile(target);
        player.play();
        ASSERT_TRUE(waitFor([&] { return player.playState() == 2 || !client.errors.empty(); }));
        ASSERT_TRUE(client.errors.empty()) << client.errors[0];
        EXPECT_NEAR(2.0, player.duration(), 0.15);
        // Getting past 1.5 of the 2 seconds shows that the clip really plays; state 0 alone could
        // also mean that it stopped early.
        ASSERT_TRUE(waitFor([&] { return player.position() > 1.5; })) << player.position();
        ASSERT_TRUE(waitFor([&] { return player.playState() == 0; }));
        EXPECT_TRUE(client.errors.empty());
    }
}

// A range past the end of the video, behind the same dialog: the dialog ends with the failure
// (0), never the success, and the target the user chose keeps what it held.
TEST(ClipJobsEndToEnd, ClipPastTheEndFailsBehindTheDialog) {
    ui::ensureApplication();
    ui::Window owner;
    ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, {0, 0, 320, 240}, "Owner"));
    owner.show();
    for (const auto format : {testsupport::ClipFormat::Mpeg, testsupport::ClipFormat::Wmv}) {
        const bool mpeg = format == testsupport::ClipFormat::Mpeg;
        SCOPED_TRACE(mpeg ? "mpeg" : "wmv");
        const fs::path folder = testsupport::makeTempDir(mpeg ? "mpeg" : "wmv");
        const std::string source = (folder / (mpeg ? "a.mpg" : "a.wmv")).string();
        const std::string target = (folder / (mpeg ? "clip.mpg" : "clip.wmv")).string();
        std::string error;
        ASSERT_TRUE(testsupport::writeMediaClip(source, format, 2, &error)) << error;
        // Known content in the target lets the last check tell an untouched file from one
        // overwritten or emptied.
        testsupport::writeFile(target, "old clip");
        std::unique_ptr<ILongProcess> job;
        // The range starts at 5000 ms, behind the end of the short source, so there is nothing to
        // cut.
        if (mpeg)
            job = CreateClipJob(source, target, 5000, 2000);
        else
            job = std::make_unique<CSaveWmvClip>(source, target, 5000, 2000,
                                                 fs::path(MOVREX_PROGRAM).parent_path().string());
        ui::TestDriver driver;
        driver.onNextDialog([](ui::Dialog& d) {
            EXPECT_TRUE(waitFor([&] { return d.isEnded(); })) << "the job did not end";
            return ui::IDCANCEL;
        });
        CLongProcessDlg dialog(job.get(), &owner);
        // A mere expectation, so that the target is still checked after a wrong result.
        EXPECT_EQ(0, dialog.DoModal());
        EXPECT_EQ("old clip", testsupport::readFile(target));
    }
}

}  // namespace
