/*
 * Drives a page's hilite list, the providers that hand out pages by number and the view properties
 * beside them, and checks which signals come out. A typical test adds hilites to a page, which
 * stamps them with its own scale, then looks at the list, at a hit test or at what PageSpy
 * recorded. Lookups and removals take a probe object that is compared with the stored hilites, so
 * an equal one built on the spot will do. Hilites are held by shared_ptr, which lets the tests
 * check identity as well as count.
 */
#include <gtest/gtest.h>

#include "images/engine/PageHilites.h"
#include "images/engine/ViewProperties.h"

using namespace TzImage;

namespace {

// Counts one page's signals with the hilite each carried.
struct PageSpy {
    explicit PageSpy(CPageHilites& page) {
        // The slots capture this, so a spy must stay where it was built and the page must raise no
        // signal once the spy is gone.
        page.m_sigChanged.connect([this](CPageHilites&, CPageHilite& h) { changed.push_back(&h); });
        page.m_sigAdded.connect([this](CPageHilites&, CPageHilite& h) { added.push_back(&h); });
        page.m_sigRemoved.connect([this](CPageHilites&, CPageHilite& h) { removed.push_back(&h); });
    }
    // Kept for counting and comparing addresses only. A removed hilite may already be destroyed,
    // so these pointers must not be dereferenced.
    std::vector<CPageHilite*> changed, added, removed;
};

std::shared_ptr<CSearchHitHilite> hit(float x, float y, int page = 0) {
    return std::make_shared<CSearchHitHilite>(RectF{x, y, 5, 5}, page);
}

}  // namespace

// At scale 2 the rectangle {10, 10, 5, 5} covers 20 up to 30 on both axes. The point (20, 20) hits
// and (29.9, 29.9) still hits, while 30 on either axis is outside, so touching rectangles do not
// both claim their shared edge.
TEST(PageHilitesTest, HitTestUsesTheScaledRectangleWithLeftAndTopInclusive) {
    CPageHilites page;
    page.m_fScale = 2.0f;
    auto annotation = std::make_shared<CAnnotationHilite>(RectF{10, 10, 5, 5}, MakeColor(1, 2, 3), 0, 4);
    page.AddHilite(annotation);
    // The hilite carries its own copy of the scale, taken from the page when it is added, so the
    // page's scale has to be set before AddHilite.
    ASSERT_EQ(annotation->m_fScale, 2.0f);

    struct Case {
        PointF pt;
        bool hit;
    };
    for (const Case& c : {Case{{20, 20}, true}, Case{{29.9f, 29.9f}, true}, Case{{30, 20}, false},
                          Case{{20, 30}, false}, Case{{19.9f, 20}, false}}) {
        HiliteList out;
        page.HitTest(c.pt, out, false);
        EXPECT_EQ(out.size(), c.hit ? 1u : 0u) << c.pt.X << "," << c.pt.Y;
    }
}

TEST(PageHilitesTest, SearchHitsAnswerHitTestsOnlyWithIncludeAll) {
    CPageHilites page;
    auto search = hit(0, 0);
    auto annotation = std::make_shared<CAnnotationHilite>(RectF{0, 0, 5, 5}, 0, 0, 1);
    page.AddHilite(search);
    page.AddHilite(annotation);
    HiliteList out;
    page.HitTest({1, 1}, out, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], annotation);
    // The same list goes in again and comes back with two entries, not three, so HitTest starts
    // its output afresh instead of appending. The order is that of adding, with the search hit
    // first.
    page.HitTest({1, 1}, out, true);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], search);
}

TEST(PageHilitesTest, RemoveTakesTheFirstOfEqualHitsAndRemoveMatchingTakesAll) {
    CPageHilites page;
    // The probes from hit() carry page 0 by default, so the page is given the same number.
    page.m_nPage = 0;
    PageSpy spy(page);
    auto first = hit(1, 1), second = hit(1, 1), other = hit(7, 7);
    page.AddHilite(first);
    page.AddHilite(other);
    page.AddHilite(second);
    EXPECT_EQ(spy.added.size(), 3u);

    // The list is first, other, second. The probe equals both first and second, and the one nearer
    // the front goes, which moves second to index 1.
    EXPECT_TRUE(page.RemoveHilite(*hit(1, 1)));
    ASSERT_EQ(page.GetHilites().size(), 2u);
    EXPECT_EQ(page.GetHilites()[1], second);
    ASSERT_EQ(spy.removed.size(), 1u);
    EXPECT_EQ(spy.removed[0], first.get());

    page.AddHilite(hit(1, 1));
    page.RemoveMatchingHilites(*hit(1, 1));
    ASSERT_EQ(page.GetHilites().size(), 1u);
    EXPECT_EQ(page.GetHilites()[0], other);
    // One removal from RemoveHilite plus two from RemoveMatchingHilites: the signal comes once per
    // hilite taken out, not once per call.
    EXPECT_EQ(spy.removed.size(), 3u);
    EXPECT_FALSE(page.RemoveHilite(*hit(1, 1)));
}

TEST(PageHilitesTest, RemoveOfKindLeavesOtherKinds) {
    CPageHilites page;
    PageSpy spy(page);
    auto annotation = std::make_shared<CAnnotationHilite>(RectF{}, 0, 0, 9);
    page.AddHilite(hit(1, 1));
    page.AddHilite(annotation);
    page.AddHilite(hit(2, 2));
    // The default-built search hit serves only as a sample of its kind. Its rectangle equals
    // neither stored hit, yet both go.
    page.RemoveHilitesOfKind(CSearchHitHilite());
    ASSERT_EQ(page.GetHilites().size(), 1u);
    EXPECT_EQ(page.GetHilites()[0], annotation);
    EXPECT_EQ(spy.removed.size(), 2u);
    // Annotations match by id only.
    std::shared_ptr<CPageHilite> found;
    EXPECT_TRUE(page.FindHilite(CAnnotationHilite(RectF{50, 50, 1, 1}, 7, 3, 9), found));
    EXPECT_EQ(found, annotation);
}

// A range added with the last argument true raises a single changed signal and no added signal,
// which spares listeners a call per hilite. Page number and scale are still stamped on the whole
// range: the third hilite, built for page 0, ends up on page 4 at scale 1.5.
TEST(PageHilitesTest, AddHilitesNotifiesOnceWithTheFirstAndNothingForAnEmptyRange) {
    CPageHilites page;
    page.m_nPage = 4;
    page.m_fScale = 1.5f;
    PageSpy spy(page);
    HiliteList three{hit(1, 1, 0), hit(2, 2, 0), hit(3, 3, 0)};
    EXPECT_TRUE(page.AddHilites(three.begin(), three.end(), true));
    ASSERT_EQ(spy.changed.size(), 1u);
    EXPECT_EQ(spy.changed[0], three[0].get());
    EXPECT_TRUE(spy.added.empty());
    EXPECT_EQ(three[2]->m_nPage, 4);
    EXPECT_EQ(three[2]->m_fScale, 1.5f);

    HiliteList none;
    // An empty range has no first hilite to pass along, so no signal may be raised; the count
    // stays at the one from before.
    page.AddHilites(none.begin(), none.end(), true);
    EXPECT_EQ(spy.changed.size(), 1u);
    EXPECT_EQ(page.GetHilites().size(), 3u);
}

TEST(PageHilitesTest, RectsByColourKeepListOrderAndScale) {
    CPageHilites page;
    page.m_fScale = 2.0f;
    page.AddHilite(std::make_shared<CAnnotationHilite>(RectF{1, 1, 1, 1}, 5, 0, 1));
    page.AddHilite(std::make_shared<CAnnotationHilite>(RectF{2, 2, 1, 1}, 6, 0, 2));
    page.AddHilite(std::make_shared<CAnnotationHilite>(RectF{3, 3, 1, 1}, 5, 0, 3));
    std::map<COLORREF, std::vector<RectF>> out;
    page.GetRectsByColor(out);
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(out[5].size(), 2u);
    // Colour 5 belongs to the first and third annotations. The second entry is therefore {3, 3, 1,
    // 1} times 2, so the rectangles come out already scaled.
    EXPECT_EQ(out[5][1], (RectF{6, 6, 2, 2}));
}

// Copying duplicates the list of pointers but not the connections. Both pages then refer to the
// same hilite objects, so a change to a shared hilite shows in both, while adding to the copy
// neither reaches the original's listeners nor alters its list.
TEST(PageHilitesTest, ACopyHasFreshSignalsAndSharesTheHilites) {
    CPageHilites page;
    page.m_nPage = 3;
    int fired = 0;
    page.m_sigAdded.connect([&](CPageHilites&, CPageHilite&) { ++fired; });
    page.AddHilite(hit(1, 1));
    CPageHilites copy(page);
    EXPECT_EQ(copy.m_nPage, 3);
    EXPECT_EQ(copy.GetHilites()[0], page.GetHilites()[0]);
    EXPECT_EQ(copy.m_sigAdded.num_slots(), 0u);
    copy.AddHilite(hit(2, 2));
    EXPECT_EQ(fired, 1);

    CAnnotationHilite a(RectF{1, 2, 3, 4}, 7, 2, 11);
    a.m_sigChanged.connect([](CPageHilite&) {});
    CAnnotationHilite b(a);
    EXPECT_EQ(b.m_sigChanged.num_slots(), 0u);
    EXPECT_EQ(b.m_nAnnotationId, 11);
    EXPECT_TRUE(b.Matches(&a));
}

// Asking for a page creates it, even at -1, so GetPageHilites is no test of existence; HasPage is.
// Listeners that need to know about removals have to connect to the page itself, because the
// provider does not pass those on.
TEST(PageHilitesTest, MapProviderCreatesAnyPageAndForwardsChangedAndAddedButNotRemoved) {
    CMultiPageHilitesProvider provider(1.0f);
    int changed = 0, added = 0, removed = 0;
    provider.m_sigChanged.connect([&](CPageHilites&, CPageHilite&) { ++changed; });
    provider.m_sigAdded.connect([&](CPageHilites&, CPageHilite&) { ++added; });
    provider.m_sigRemoved.connect([&](CPageHilites&, CPageHilite&) { ++removed; });

    CPageHilites& seven = provider.GetPageHilites(7);
    EXPECT_EQ(seven.m_nPage, 7);
    EXPECT_TRUE(provider.HasPage(7));
    EXPECT_FALSE(provider.HasHilites(7));
    EXPECT_EQ(provider.GetPageCount(), 1);
    provider.GetPageHilites(-1);
    EXPECT_TRUE(provider.HasPage(-1));
    EXPECT_EQ(provider.GetPageCount(), 2);
    // Adding page -1 in between must not move page 7, since callers hold on to the reference.
    EXPECT_EQ(&provider.GetPageHilites(7), &seven);

    seven.AddHilite(hit(1, 1));
    seven.AddHilite(hit(2, 2));
    // The test wires this hilite to its page by hand. The count of one change below shows that
    // AddHilite does not make that connection too, or the change would be reported twice.
    seven.GetHilites()[1]->m_sigChanged.connect([&](CPageHilite& h) { seven.OnHiliteChanged(h); });
    seven.GetHilites()[1]->NotifyChanged();
    seven.RemoveMatchingHilites(*hit(1, 1, 7));
    EXPECT_EQ(added, 2);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(removed, 0);
    EXPECT_TRUE(provider.HasHilites(7));

    provider.ClearAll();
    EXPECT_EQ(provider.GetPageCount(), 0);
    EXPECT_FALSE(provider.HasPage(7));
}

// Pins the starting values of per-page and global view properties, then checks that changes on two
// separate pages both arrive at the one provider signal. As with hilites, a copied object keeps
// its values but starts without listeners.
TEST(PageHilitesTest, ViewPropertiesDefaultsAndProviderForwarding) {
    CMultiPageViewPropertiesProvider provider;
    int changes = 0;
    provider.m_sigChanged.connect([&](CPageViewProperties&) { ++changes; });
    CPageViewProperties& page = provider.GetPageViewProperties(2);
    EXPECT_EQ(page.m_nPage, 2);
    EXPECT_EQ(page.m_fScrollX, 0);
    EXPECT_EQ(page.m_fScrollY, 0);
    EXPECT_EQ(page.m_dRotation, 0.0);
    EXPECT_EQ(page.m_fZoomScale, 1.0f);
    EXPECT_EQ(page.m_fZoomFactor, 0.1f);
    EXPECT_EQ(page.m_nFit, 1);
    EXPECT_EQ(page.m_nSelectMode, 0);
    page.NotifyChanged();
    provider.GetPageViewProperties(3).NotifyChanged();
    EXPECT_EQ(changes, 2);

    CPageViewProperties copy(page);
    EXPECT_EQ(copy.m_sigChanged.num_slots(), 0u);
    EXPECT_EQ(copy.m_nPage, 2);

    CGlobalViewProperties global;
    EXPECT_EQ(global.m_nSelectMode, 0);
    EXPECT_EQ(global.m_nFit, 1);
    EXPECT_EQ(global.m_fZoomScale, 1.0f);
    EXPECT_EQ(global.m_fZoomFactor, 0.1f);
}
