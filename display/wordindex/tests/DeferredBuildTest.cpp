// A long item's word index is built on a worker once its pane has been painted, the pane saying
// so until the worker's result arrives through the event loop; a short one is built with the pane.
#include <gtest/gtest.h>

#include <memory>

#include "display/wordindex/tests/WordIndexFixture.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class DeferredBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        const auto bundle = testsupport::makeTempDir("bundle");
        request.path = (bundle / "sample.ptx").string();
        ASSERT_TRUE(sample::WriteSampleTranscript(request.path, {}, *CThemeManager::GetThemeMgr(0)));
        request.root = GetSearchFilesRoot(bundle.string());
        RqxGetWordIndexManager()->LoadNoiseWords();
        ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, gfx::Rect{40, 40, 360, 460}, "Host"));
        host.show();
    }
    void TearDown() override {
        RqxDestroyWordIndexManager();
        RqxDestroyOptionsController();
        SetKvoSettingsKey("");
    }
    // A control over the sample transcript, its index deferred above `deferAbove` bytes.
    std::unique_ptr<CSimpleWordIndexControl> makeControl(std::uintmax_t deferAbove) {
        auto control = std::make_unique<CSimpleWordIndexControl>();
        control->SetDeferredBuildBytes(deferAbove);
        EXPECT_TRUE(control->Initialize(&request, nullptr, request.id, "Sample", &host, gfx::Rect{},
                                        NDocumentsTbl::eTranscript));
        control->moveWindow(gfx::Rect{0, 0, 300, 400});
        control->Show(true);
        EXPECT_EQ(control->Update(true), 1);
        return control;
    }
    // Waits, without running the event loop, until the item's worker build has ended.
    bool waitForWorker() {
        return testsupport::waitUntil([&] {
            return RqxGetWordIndexManager()->IsSearchClientBuildFinished(request.root, request.id.m_strId);
        });
    }
    // Runs the event loop until the worker's message has been delivered and the list taken.
    static bool waitForList(CSimpleWordIndexControl& control) {
        return testsupport::waitUntil([&] { return !control.IsBuilding(); }, [] { ui::processEvents(); });
    }
    static int entries(CSimpleWordIndexControl& control) {
        return control.GetWordList() ? control.GetWordList()->GetEntryCount() : 0;
    }
    // Dark pixels in the pane's top 20 rows, where the building note stands.
    static int darkAtTop(const gfx::Image& picture) {
        int dark = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 200; ++x) dark += gfx::redOf(picture.pixel(x, y)) < 100 ? 1 : 0;
        return dark;
    }

    wordindextest::FakeRequest request;
    ui::Window host;
};

}  // namespace

TEST_F(DeferredBuildTest, ALongItemsIndexIsBuiltAfterThePaneIsFirstPainted) {
    // The sample transcript is "long" above one byte.
    std::unique_ptr<CSimpleWordIndexControl> control = makeControl(1);
    EXPECT_TRUE(control->IsBuilding());
    EXPECT_EQ(entries(*control), 0);
    // Events before the first paint build nothing.
    ui::processEvents();
    EXPECT_TRUE(control->IsBuilding());

    // The first paint shows the note and starts the build on a worker: it ends while the
    // interface thread runs no event, and the pane still shows the note until the worker's
    // message is delivered.
    const gfx::Image building = control->grab();
    EXPECT_GT(darkAtTop(building), 20);
    EXPECT_TRUE(control->IsBuilding());
    ASSERT_TRUE(waitForWorker());
    EXPECT_TRUE(control->IsBuilding());
    EXPECT_EQ(entries(*control), 0);
    EXPECT_EQ(control->grab().pixel(60, 8), building.pixel(60, 8));
    // The worker posts its message after it has marked its build finished.
    ASSERT_TRUE(waitForList(*control));
    EXPECT_GT(entries(*control), 10);
    EXPECT_NE(control->GetWordList()->GetEntry(0), nullptr);
    EXPECT_EQ(control->GetWordList()->GetEntry(0)->kind, WordListEntry::kHeading);
    // The list replaces the note.
    EXPECT_NE(control->grab().pixel(60, 8), building.pixel(60, 8));

    // The same item indexed at once by a short-item control gives the same list.
    const int deferred = entries(*control);
    control.reset();
    std::unique_ptr<CSimpleWordIndexControl> direct =
        makeControl(CSimpleWordIndexControl::kDeferredBuildBytes);
    EXPECT_FALSE(direct->IsBuilding());
    EXPECT_EQ(entries(*direct), deferred);
}

TEST_F(DeferredBuildTest, APaneClosedBeforeItsBuildLeavesNothingToRun) {
    std::unique_ptr<CSimpleWordIndexControl> control = makeControl(1);
    control->grab();  // the build starts on a worker
    control.reset();  // which ends with the pane, its folder removed
    EXPECT_FALSE(RqxGetWordIndexManager()->IsSearchClientBuildFinished(request.root, request.id.m_strId));
    EXPECT_EQ(RqxGetWordIndexManager()->GetItemCount(), 0u);
    ui::processEvents();
    // A later pane over the same item builds its index.
    control = makeControl(1);
    control->BuildNow();
    EXPECT_FALSE(control->IsBuilding());
    EXPECT_GT(entries(*control), 10);
}

TEST_F(DeferredBuildTest, BuildNowWaitsForTheWorkerAndTheLateMessageChangesNothing) {
    std::unique_ptr<CSimpleWordIndexControl> control = makeControl(1);
    control->grab();
    // Asked for at once (a search, a benchmark), the list is the worker's.
    control->BuildNow();
    EXPECT_FALSE(control->IsBuilding());
    const int built = entries(*control);
    EXPECT_GT(built, 10);
    EXPECT_EQ(RqxGetWordIndexManager()->GetItemCount(), 1u);
    ui::processEvents();
    EXPECT_EQ(entries(*control), built);
    EXPECT_EQ(RqxGetWordIndexManager()->GetItemCount(), 1u);
}
