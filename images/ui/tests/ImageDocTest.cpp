/*
 * Checks how an image document passes changes on to its views and manages the hilites on its
 * pages. Most tests open a freshly written three-page TIFF through the fixture, act on the
 * document or the image it shares, then read the result back from the page's hilite list, a
 * recording view or a scripted message box. Pages are numbered from 0 here, and rectangles are
 * given as left, top, width and height. Notifications start blocked, so a test that expects hints
 * must unblock them first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "images/engine/tests/EngineTestSupport.h"
#include "images/engine/tests/support/ImageFixtures.h"
#include "images/ui/ImageDoc.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/pdf/tests/support/PdfFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"

using imgtest::file;
using TzImage::RectF;

namespace {

class RecordingView : public IImageDocView {
public:
    void OnUpdate(IImageDocView*, long hint, const void* object) override {
        hints.push_back(hint);
        // The hint object arrives untyped, so this cast holds only while each non-null object is a
        // CUpdateHintHilite. The stored address does not keep the hilite alive; the test's own
        // shared pointer must.
        if (object != nullptr) hilites.push_back(&static_cast<const CUpdateHintHilite*>(object)->m_hilite);
    }
    std::vector<long> hints;
    std::vector<TzImage::CPageHilite*> hilites;
};

class ImageDocTest : public imgtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        plat::ui::ensureApplication();
        start();
    }
    // A document over a three-page TIFF.
    std::unique_ptr<CPubImageDoc> openThreePages() {
        const std::string path = file("three.tif");
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void. After a failure here the helper carries on and still returns a document.
        EXPECT_TRUE(imgtest::writeGreyTiff(path, 3));
        auto doc = std::make_unique<CPubImageDoc>();
        EXPECT_TRUE(doc->OnOpenDocument(path));
        return doc;
    }
    static std::shared_ptr<CAnnotationHilite> annotation(int id, int page, RectF rect) {
        // The constructor takes the page before the id, the reverse of this helper's order; both
        // are ints, so swapping them would compile.
        return std::make_shared<CAnnotationHilite>(rect, TzImage::MakeColor(255, 0, 0), page, id);
    }
};

}  // namespace

TEST_F(ImageDocTest, ViewsHearNothingBeforeTheInitialUpdateThenEveryHint) {
    auto doc = openThreePages();
    RecordingView view;
    doc->AddView(&view);
    auto image = doc->GetImage();
    image->SetPage(1);
    image->SetZoomScale(2.0f);
    EXPECT_TRUE(view.hints.empty());

    doc->UnblockImageNotifications();
    image->SetPage(2);
    image->SetZoomScale(1.5f);
    auto hilite = annotation(7, 2, {1, 2, 3, 4});
    doc->AddHilite(hilite);
    doc->SetHiliteRect(*hilite, {5, 6, 7, 8});
    doc->ShowHilite(*hilite);
    doc->RemoveMatchingHilites(*hilite);
    // A zoom changes the image's view properties and the page's: hint 2 for each.
    EXPECT_EQ(view.hints, (std::vector<long>{1, 2, 2, 4, 3, 6, 5}));
    // Only the four hilite calls pass an object; the page change and the two zoom hints pass null,
    // which leaves four pointers for seven hints.
    ASSERT_EQ(view.hilites.size(), 4u);
    for (TzImage::CPageHilite* h : view.hilites) EXPECT_EQ(h, hilite.get());
    EXPECT_EQ(hilite->m_rect, (RectF{5, 6, 7, 8}));

    // Blocking again silences the document until the matching unblock.
    view.hints.clear();
    doc->BlockImageNotifications();
    image->SetPage(0);
    EXPECT_TRUE(view.hints.empty());
    doc->UnblockImageNotifications();
    image->SetPage(1);
    // The move to page 0 was dropped, not queued: a single hint 1 arrives, for the move to page 1.
    EXPECT_EQ(view.hints, (std::vector<long>{1}));
}

TEST_F(ImageDocTest, HitsTakeLeftAndTopEdgesAndOnlySelectableHilites) {
    auto doc = openThreePages();
    doc->AddHilite(annotation(1, 0, {10, 20, 30, 40}));
    auto searchHit = std::make_shared<CSearchHitHilite>(RectF{0, 0, 100, 100}, 0);
    searchHit->m_bInteractive = false;
    doc->AddHilite(searchHit);
    auto scaled = annotation(2, 0, {50, 50, 10, 10});
    doc->AddHilite(scaled);
    scaled->m_fScale = 2.0f;  // covers 100..120

    struct Case {
        float x, y;
        std::size_t hits;
    };
    // The first hilite covers 10 to 40 across and 20 to 60 down, with the right and bottom edges
    // outside: 39.9 hits, 40 misses. Point (5, 5) lies only in the non-interactive search hit, so
    // it finds nothing. The scaled one starts at 50 × 2 = 100 and ends before 120.
    for (const Case& c :
         {Case{10, 20, 1}, Case{39.9f, 59.9f, 1}, Case{40, 30, 0}, Case{20, 60, 0}, Case{9.9f, 30, 0},
          Case{5, 5, 0}, Case{100, 100, 1}, Case{119, 119, 1}, Case{120, 110, 0}}) {
        TzImage::HiliteList out;
        EXPECT_EQ(doc->GetHilitesAt(out, c.x, c.y), c.hits > 0) << c.x << "," << c.y;
        EXPECT_EQ(out.size(), c.hits) << c.x << "," << c.y;
    }
}

TEST_F(ImageDocTest, HiliteScaleZeroHasInverseZero) {
    CPubImageDoc doc;
    doc.SetHiliteScale(4.0f);
    EXPECT_FLOAT_EQ(doc.GetInverseHiliteScale(), 0.25f);
    // The plain reciprocal would divide by zero here, so zero is expected to map to zero.
    doc.SetHiliteScale(0.0f);
    EXPECT_EQ(doc.GetInverseHiliteScale(), 0.0f);
}

TEST_F(ImageDocTest, RemovingByKindLeavesUnloadedPagesWhileMatchingVisitsEvery) {
    auto doc = openThreePages();
    auto image = doc->GetImage();
    doc->AddHilite(std::make_shared<CSearchHitHilite>(RectF{1, 1, 5, 5}, 0));
    doc->AddHilite(annotation(3, 0, {1, 1, 5, 5}));
    EXPECT_FALSE(image->ArePageHilitesLoaded(2));
    // The argument serves as a sample of the kind to remove; the annotation on the same page
    // stays.
    doc->RemoveHilitesOfKind(CSearchHitHilite());
    EXPECT_EQ(image->GetPageHilites(0).GetHilites().size(), 1u);
    // Asking page 0 again is fine; page 2 was never loaded by the removal of a kind.
    EXPECT_FALSE(image->ArePageHilitesLoaded(2));
    CAnnotationHilite sample;
    // Only the id is filled in, and that is enough to find the stored annotation despite its
    // different rectangle.
    sample.m_nAnnotationId = 3;
    doc->RemoveMatchingHilites(sample);
    EXPECT_TRUE(image->GetPageHilites(0).GetHilites().empty());
    EXPECT_TRUE(image->ArePageHilitesLoaded(2));
}

TEST_F(ImageDocTest, DeleteAsksAndRemovesOnlyOnYes) {
    auto doc = openThreePages();
    auto hilite = annotation(4, 0, {1, 1, 5, 5});
    doc->AddHilite(hilite);
    plat::ui::TestDriver driver;
    // The answer must be queued before the call, since DeleteHilite asks while it runs.
    driver.answerNextMessageBox(plat::msgbox::IDNO);
    EXPECT_FALSE(doc->DeleteHilite(*hilite));
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "Delete hilite?");
    EXPECT_EQ(doc->GetImage()->GetPageHilites(0).GetHilites().size(), 1u);
    driver.answerNextMessageBox(plat::msgbox::IDYES);
    EXPECT_TRUE(doc->DeleteHilite(*hilite));
    EXPECT_TRUE(doc->GetImage()->GetPageHilites(0).GetHilites().empty());
}

TEST_F(ImageDocTest, OpenSetsTheHiliteScaleFromTheResolutions) {
    // A TIFF without "OriginalRes": 1.0.
    auto tiff = openThreePages();
    EXPECT_EQ(tiff->GetHiliteScale(), 1.0f);

    // A PDF rendered at print resolution with its original resolution recorded: R / O, not 0.32.
    const std::string pdf = file("letter.pdf");
    testsupport::writeFile(pdf, pdftest::makePdf({{612, 792}}));
    CPubImageDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(pdf));
    // Both resolutions are read back from the image, so the expected ratio follows whatever the
    // renderer chose.
    const float r = doc.GetImage()->GetRes().Width;
    const float o = doc.GetImage()->GetOriginalRes().Width;
    EXPECT_FLOAT_EQ(doc.GetHiliteScale(), r / o);
    EXPECT_NE(doc.GetHiliteScale(), 0.32f);
    // Pages created afterwards carry the scale.
    EXPECT_FLOAT_EQ(doc.GetImage()->GetPageHilites(0).m_fScale, r / o);
}

TEST_F(ImageDocTest, MissingFileGivesTheSharedErrorText) {
    CPubImageDoc doc;
    // Failure is reported by the return value, with the text kept for the caller to fetch and the
    // content id left null.
    EXPECT_FALSE(doc.OnOpenDocument(file("missing.tif")));
    EXPECT_EQ(doc.GetLastErrorText(), "Unable to open document");
    EXPECT_EQ(doc.GetContentId(), nullptr);
}
