/*
 * Tests what CTzImage does by itself: zoom, fit, rotation, paging, hilites, zoom limits and the
 * choice of providers. PagesOnly stands in for a real image, with a page count and no pixels, and
 * records the angles it is asked to rotate to. Setters are called on the image and their effect is
 * read back from the image, from the current page's properties and from the signals fired. The
 * fixture selects the settings key before an image is built, because the zoom limits come from the
 * settings.
 */
#include <gtest/gtest.h>

#include "devkit/VXLogger.h"
#include "images/engine/TzImage.h"
#include "platform/reg/Registry.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace TzImage;

namespace {

// The base with a page count and no pixels: every page switch is the base's.
class PagesOnly : public CTzImage {
public:
    // The count is set by hand as there is no file to take it from. Loading with two null
    // providers makes the base create its own, so each PagesOnly has providers from the start.
    explicit PagesOnly(int pages) : CTzImage(false) {
        m_nPageCount = pages;
        LoadBase(nullptr, nullptr);
    }
    bool CreateFromHBITMAP(const HDIB&) override { return false; }
    using CTzImage::Load;
    int Load(const std::string&, const std::string&, int, std::shared_ptr<CPageViewPropertiesProvider>,
             std::shared_ptr<CPageHilitesProvider>) override {
        return 0;
    }
    int Save(const std::string&, bool) override { return 0; }
    int AppendPage(void*) override { return 0; }
    bool IsLoaded() override { return false; }
    bool IsPdfBased(const std::string&) override { return false; }
    SizeF GetSize() override { return {}; }
    SizeF GetRes() override { return {}; }
    SizeF GetOriginalRes() override { return {}; }
    const void* GetBitmapInfoHeader() override { return nullptr; }
    const void* GetBitmapInfo() override { return nullptr; }
    const void* GetBitmapBits() override { return nullptr; }
    std::shared_ptr<const CPagePicture> GetPagePicture() override { return nullptr; }
    std::string GetOcrTextInRect(float, float, float, float) override { return {}; }
    bool CreateOcrRtfFile(const std::string&) override { return false; }
    // Keeps each angle in call order, so a test can compare the whole sequence.
    void PerformRotation(double angle) override { rotations.push_back(angle); }

    // Opens the protected properties of the current page to the tests; which page they belong to
    // depends on the last page switch.
    CPageViewProperties& props() { return CurrentPageProps(); }
    // Runs the base load a second time, after the one in the constructor, now with the caller's
    // providers.
    void LoadWith(std::shared_ptr<CPageViewPropertiesProvider> views,
                  std::shared_ptr<CPageHilitesProvider> hilites) {
        LoadBase(std::move(views), std::move(hilites));
    }
    std::vector<double> rotations;
};

class TzImageTest : public ::testing::Test {
protected:
    void SetUp() override { SetKvoSettingsKey(kOrvikZevudezirSettingsKey); }
    void TearDown() override { SetKvoSettingsKey(""); }
};

}  // namespace

TEST_F(TzImageTest, ZoomScaleClampsAndClearsTheFit) {
    PagesOnly image(3);
    image.SetPage(0);
    struct Case {
        float in, stored;
    };
    for (const Case& c : {Case{0.05f, 0.1f}, Case{25.0f, 10.0f}, Case{2.5f, 2.5f}}) {
        // Each round sets a fit first, so the zeros checked below prove that SetZoomScale cleared
        // it in the image and in the page properties. The limits are 0.1 and 10: 0.05 is raised,
        // 25 is lowered and 2.5 passes unchanged.
        image.SetFit(2);
        image.SetZoomScale(c.in);
        EXPECT_FLOAT_EQ(image.GetZoomScale(), c.stored) << c.in;
        EXPECT_FLOAT_EQ(image.props().m_fZoomScale, c.stored);
        EXPECT_EQ(image.GetFit(), 0);
        EXPECT_EQ(image.props().m_nFit, 0);
    }
    image.SetZoomScale(1.0f);
    image.ZoomIn();
    EXPECT_FLOAT_EQ(image.GetZoomScale(), 1.1f);
    // A full step from 9.95 would pass the upper limit, so ZoomIn must stop at 10.
    image.SetZoomScale(9.95f);
    image.ZoomIn();
    EXPECT_FLOAT_EQ(image.GetZoomScale(), 10.0f);
}

TEST_F(TzImageTest, SettersStoreAndNotifyGlobalThenPage) {
    PagesOnly image(2);
    image.SetPage(1);
    std::vector<std::string> order;
    image.GetGlobalViewProperties().m_sigChanged.connect(
        [&](CGlobalViewProperties&) { order.push_back("global"); });
    // Connected after SetPage(1), because the signal belongs to the properties of the page that is
    // current at this moment.
    image.props().m_sigChanged.connect([&](CPageViewProperties&) { order.push_back("page"); });
    image.SetFit(2);
    image.SetSelectMode(1);
    image.SetZoomFactor(0.25f);
    // Three setters give three pairs, the global signal ahead of the page's each time.
    EXPECT_EQ(order, (std::vector<std::string>{"global", "page", "global", "page", "global", "page"}));
    EXPECT_EQ(image.props().m_nFit, 2);
    EXPECT_EQ(image.props().m_nSelectMode, 1);
    EXPECT_FLOAT_EQ(image.props().m_fZoomFactor, 0.25f);
    EXPECT_EQ(image.GetSelectMode(), 1);

    order.clear();
    // A scale that results from a fit skips the clamping, so 25 stays although the limit is 10,
    // keeps the fit at 2 and fires no signal. The scroll position is stored quietly too.
    image.SetZoomScaleAsResultOfFit(25.0f);
    image.SetScrollPosition(3, 4);
    EXPECT_TRUE(order.empty());
    EXPECT_FLOAT_EQ(image.GetZoomScale(), 25.0f);
    EXPECT_EQ(image.GetFit(), 2);
    EXPECT_EQ(image.props().m_fScrollY, 4);
}

TEST_F(TzImageTest, RotationWrapsOnceAndNotifiesEachStep) {
    PagesOnly image(1);
    image.SetPage(0);
    int notified = 0;
    image.props().m_sigChanged.connect([&](CPageViewProperties&) { ++notified; });
    for (int i = 0; i < 4; ++i) image.RotateRight();
    EXPECT_EQ(image.GetRotation(), 0);
    EXPECT_EQ(notified, 4);
    // PerformRotation receives the resulting angle and not the step, so the fourth right turn
    // passes 0 instead of 360.
    EXPECT_EQ(image.rotations, (std::vector<double>{90, 180, 270, 0}));
    image.RotateLeft();
    EXPECT_EQ(image.GetRotation(), 270);
    // 270 plus 180 is 450, which wraps to 90.
    image.Rotate180();
    EXPECT_EQ(image.GetRotation(), 90);
}

TEST_F(TzImageTest, PagingStaysInsideTheCount) {
    PagesOnly image(3);
    std::vector<int> pages;
    EXPECT_FALSE(image.HasPrevPage());
    EXPECT_TRUE(image.HasNextPage());
    // A new image stands before its first page: there is no previous page, and the first step
    // forward lands on page 0.
    EXPECT_TRUE(image.SetNextPage());
    EXPECT_EQ(image.GetPage(), 0);
    // With three pages the valid numbers are 0 to 2, so 3 is ignored and the current page stays.
    image.SetPage(3);
    EXPECT_EQ(image.GetPage(), 0);
    image.SetPage(2);
    EXPECT_FALSE(image.SetNextPage());
    EXPECT_EQ(image.GetPage(), 2);
    EXPECT_TRUE(image.SetPrevPage());
    EXPECT_EQ(image.GetPage(), 1);
}

TEST_F(TzImageTest, HiliteOperationsGoThroughTheProvider) {
    PagesOnly image(3);
    auto provider = image.GetHilitesProvider();
    int providerChanged = 0;
    provider->m_sigChanged.connect([&](CPageHilites&, CPageHilite&) { ++providerChanged; });

    auto onTwo = std::make_shared<CSearchHitHilite>(RectF{1, 1, 2, 2}, 2);
    EXPECT_TRUE(image.AddHilite(onTwo));
    std::shared_ptr<CPageHilite> found;
    // The sample is a separate object with the same rectangle and page, so hilites are matched by
    // content, and the stored object itself is handed back.
    EXPECT_TRUE(image.FindHilite(CSearchHitHilite(RectF{1, 1, 2, 2}, 2), found));
    EXPECT_EQ(found, onTwo);
    // A sample on page -1 searches the pages in order and stops at the first match; the
    // pages searched get their entries.
    auto onOne = std::make_shared<CAnnotationHilite>(RectF{}, 0, 1, 5);
    auto alsoOnTwo = std::make_shared<CAnnotationHilite>(RectF{}, 0, 2, 5);
    // Added before the one on page 1, so finding onOne below shows that page order decides and not
    // the order of adding.
    image.AddHilite(alsoOnTwo);
    image.AddHilite(onOne);
    EXPECT_TRUE(image.FindHilite(CAnnotationHilite(RectF{}, 0, -1, 5), found));
    EXPECT_EQ(found, onOne);
    EXPECT_TRUE(provider->HasPage(0));

    // The hilite's own signal reaches the provider through its page.
    onTwo->NotifyChanged();
    // Exactly one, so the three calls to AddHilite did not fire this signal.
    EXPECT_EQ(providerChanged, 1);

    // Removing a kind visits only pages with hilites; removing matches creates entries.
    PagesOnly other(3);
    other.RemoveHilitesOfKind(CSearchHitHilite());
    EXPECT_EQ(other.GetHilitesProvider()->GetPageCount(), 0);
    other.RemoveMatchingHilites(CSearchHitHilite());
    EXPECT_EQ(other.GetHilitesProvider()->GetPageCount(), 3);

    image.RemoveHilitesOfKind(CSearchHitHilite());
    // The search hit has gone from page 2 while the annotation beside it stays, and so does the
    // one on page 1.
    ASSERT_EQ(provider->GetPageHilites(2).GetHilites().size(), 1u);
    EXPECT_EQ(provider->GetPageHilites(2).GetHilites()[0], alsoOnTwo);
    EXPECT_TRUE(provider->HasHilites(1));
    image.ClearHilites();
    EXPECT_EQ(provider->GetPageCount(), 0);
    // A hilite that outlived its page entry notifies nobody and touches nothing freed.
    onTwo->NotifyChanged();
    EXPECT_EQ(providerChanged, 1);
}

TEST_F(TzImageTest, ZoomLimitsComeFromTheSettingsAndAreWrittenBack) {
    plat::reg::Key section;
    ASSERT_EQ(plat::reg::Key::root(plat::reg::Hive::CurrentUser)
                  .create(std::string(kOrvikZevudezirSettingsKey) + "\\Settings\\Image",
                          plat::reg::kAllAccess, section),
              plat::reg::kSuccess);
    {
        // This image runs without stored limits, so it falls back to 10 and 1000 percent; the
        // lookup after the block shows that MaxZoom has been written to the key.
        PagesOnly defaults(1);
        EXPECT_EQ(defaults.GetMinZoom(), 10u);
        EXPECT_EQ(defaults.GetMaxZoom(), 1000u);
    }
    plat::reg::Value written;
    EXPECT_EQ(section.getValue("MaxZoom", written), plat::reg::kSuccess);
    // Stored before the next image is built. The values are percentages: 50 and 400 become scales
    // of 0.5 and 4.0, so 0.2 is raised to 0.5 and 7.0 lowered to 4.0.
    section.setDword("MinZoom", 50);
    section.setDword("MaxZoom", 400);
    PagesOnly image(1);
    image.SetZoomScale(0.2f);
    EXPECT_FLOAT_EQ(image.GetZoomScale(), 0.5f);
    image.SetZoomScale(7.0f);
    EXPECT_FLOAT_EQ(image.GetZoomScale(), 4.0f);
}

TEST_F(TzImageTest, TheBaseLoadKeepsGivenProvidersOrMakesMapOnesAndSaysSo) {
    const auto log = testsupport::testRoot() / "engine.log";
    CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
    CVXLogger::InitLoggerWithLogFileName(log.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(0);
    PagesOnly image(2);  // loads with no providers
    auto hilites = std::make_shared<CMultiPageHilitesProvider>(1.0f);
    auto views = std::make_shared<CMultiPageViewPropertiesProvider>();
    PagesOnly given(2);
    given.LoadWith(views, hilites);
    EXPECT_EQ(given.GetHilitesProvider(), hilites);
    EXPECT_EQ(given.GetViewPropertiesProvider(), views);
    // The logger is shut down before its file is read, so the text is complete.
    CVXLogger::Destroy();
    const std::string text = testsupport::readFile(log);
    auto count = [&](const std::string& needle) {
        int n = 0;
        for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    };
    // Two constructors loaded with null providers, one for each image, and each made a pair.
    // LoadWith was given both providers and must add no line, or the counts would be 3.
    EXPECT_EQ(count("Allocating CMultiPageViewPropertiesProvider\tTzImage "), 2) << text;
    EXPECT_EQ(count("Allocating CMultiPageHilitesProvider\tTzImage "), 2);
}
