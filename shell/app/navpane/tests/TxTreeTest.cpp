/*
 * Checks the tree of transcripts from its base class up to its commands: sorting, expanding and
 * deleting through item objects, filling from the bundle, following bundle and page events, and
 * opening, deleting and playing. The tests act as a user or the bundle would, through commands,
 * keys, clicks and fired events. They then read the item texts, the markup, the message boxes kept
 * by the test driver and the events kept by a recorder. Answers to boxes and menus must be queued
 * before the command that brings them up.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <string>
#include <vector>

#include "bundle/manager/PubBundleEvent.h"
#include "controllers/core/DisplayOptions.h"
#include "controllers/core/TranscriptInfo.h"
#include "display/tabs/TabPageWnd.h"
#include "foundation/events/EventProducer.h"
#include "platform/fs/File.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/window/InputDriver.h"
#include "shell/app/navpane/NavVideoArea.h"
#include "shell/app/navpane/TxNavTreeCtrl.h"
#include "shell/app/navpane/tests/NavFixture.h"
#include "shell/kit/frame/OpenPaneItemEvent.h"
#include "transcript/container/TXSessionMgr.h"
#include "video/VideoServices.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class TxTreeTest : public NavBundleTest {
protected:
    // The tree starts without transcripts, so a test that adds one afterwards checks the event
    // path. A test of FillFromBundle has to drop this tree first.
    void SetUp() override {
        NavBundleTest::SetUp();
        tree = std::make_unique<CViewerTxNavTreeCtrl>(&host);
        ASSERT_TRUE(tree->Create(59648, gfx::Rect{0, 0, 400, 500}));
    }
    void TearDown() override {
        tree.reset();
        NavBundleTest::TearDown();
    }
    // Walks the top level only, so placeholders and exhibit folders are left out.
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (ui::TreeItem item = tree->rootItem(); item != nullptr; item = tree->nextSibling(item))
            titles.push_back(tree->itemText(item));
        return titles;
    }
    ui::TreeItem ItemOf(const CContentId& id) const { return tree->FindItem(id); }
    // A second added event for a transcript, as the bundle fires it.
    void FireAdded(const CPubBundleTranscript& record) {
        struct Producer : CEventProducer {
            const char* GetRegistryName() override { return "TestProducer"; }
        } producer;
        CPubBundleEvent event(kBundleEventCategory, kBundleEventAdded);
        // The event's texts come from the record passed in, not from the bundle, so a test can
        // announce a title that the bundle does not hold.
        event.m_contentId = CContentId(CContentId::kindTranscript, record.m_strGUID);
        event.m_strName = record.m_strTitle;
        event.m_date = record.m_date;
        producer.Fire(&event);
    }
    std::unique_ptr<CViewerTxNavTreeCtrl> tree;
};

// A tree of small test items: numbers compared by value, and a type name for the question.
class NumberItem : public NavTreeItems::CTreeItem {
public:
    NumberItem(CNavTreeCtrl* tree, int value, int* deletes)
        : CTreeItem(tree), m_value(value), m_deletes(deletes) {}
    // Returns the ascending result; the tree turns it round for a descending sort unless keepOrder
    // is set. With key 2 descending, 31 against 12 compares tens 3 and 1 and is reversed, so 31
    // comes first. 31 against 35 has equal tens, so the result -1 stands and 31 stays before 35.
    // The cast needs every sibling to be a NumberItem.
    int Compare(CTreeItem* other, int key, bool* keepOrder) override {
        const int theirs = static_cast<NumberItem*>(other)->m_value;
        if (key == 2 && m_value / 10 == theirs / 10) {
            *keepOrder = true;  // same tens: ascending whatever the direction
            return m_value < theirs ? -1 : (m_value > theirs ? 1 : 0);
        }
        const int a = key == 2 ? m_value / 10 : m_value;
        const int b = key == 2 ? theirs / 10 : theirs;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    void Expand(bool expandedBefore) override {
        // Only a first expansion is counted, so a repeated one that is reported as such leaves the
        // number at 1.
        if (!expandedBefore) ++expansions;
        // Any child present at this moment would be the placeholder, as these items add no
        // children of their own.
        childrenSeenWithPlaceholder = m_pTree->childItem(m_hItem) != nullptr;
    }
    // Agrees to the test call and to the real one but counts only the real one, so asking for the
    // command's state leaves the counter alone. It does not remove the item, which is why the test
    // can send the command twice.
    bool Delete(bool testOnly) override {
        if (!testOnly) ++*m_deletes;
        return true;
    }
    // The tree puts this word into its question: "Permanently delete the selected number?".
    std::string GetTypeName() override { return "number"; }
    int m_value;
    int* m_deletes;
    int expansions = 0;
    // Starts as true so that the check fails if Expand is never called.
    bool childrenSeenWithPlaceholder = true;
};

}  // namespace

TEST_F(TxTreeTest, TreeBaseSortsThroughItemsAndExpandsOnce) {
    int deletes = 0;
    std::vector<NumberItem*> items;
    for (int value : {31, 12, 35, 10}) {
        auto* item = new NumberItem(tree.get(), value, &deletes);
        item->m_hItem = tree->insertItem(std::to_string(value));
        // From here on the tree owns the object and deletes it; the pointers in the vector are for
        // looking only.
        tree->SetItemObject(item->m_hItem, item);
        item->SetExpandable(true);
        items.push_back(item);
    }
    // The same spec without force does nothing; key 0 is stored and leaves the order.
    tree->SortChildren(nullptr, SNavSortSpec{1, true}, false);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"31", "12", "35", "10"}));
    // Even when forced, key 0 moves nothing, but it replaces the stored spec. The next call
    // therefore differs from it and sorts without force.
    tree->SortChildren(nullptr, SNavSortSpec{0, true}, true);
    EXPECT_EQ(tree->GetSortSpec().nKey, 0);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"31", "12", "35", "10"}));
    tree->SortChildren(nullptr, SNavSortSpec{1, false}, false);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"35", "31", "12", "10"}));
    // Descending by tens, ties kept ascending.
    tree->SortChildren(nullptr, SNavSortSpec{2, false}, false);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"31", "35", "10", "12"}));

    // The placeholder goes before the item fills its children, once.
    NumberItem* first = items[0];
    EXPECT_FALSE(first->IsPopulated());
    tree->expand(first->m_hItem, ui::TreeView::Expand::Expand);
    EXPECT_EQ(first->expansions, 1);
    EXPECT_FALSE(first->childrenSeenWithPlaceholder);
    // The second expansion must find the item already populated and not count as a first one.
    tree->expand(first->m_hItem, ui::TreeView::Expand::Collapse);
    tree->expand(first->m_hItem, ui::TreeView::Expand::Expand);
    EXPECT_EQ(first->expansions, 1);

    // Delete asks with No as the default button; a key while another window has the focus
    // does not reach the item.
    tree->selectItem(items[1]->m_hItem);
    tree->focusTree();
    ui::TestDriver driver;
    EXPECT_TRUE(ui::queryCommandState(*tree, 57632).enabled);
    // No answer is queued yet, so the box takes its default, No, and nothing is deleted.
    ui::sendCommand(*tree, 57632);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "Permanently delete the selected number?");
    EXPECT_EQ(deletes, 0);
    driver.answerNextMessageBox(plat::msgbox::IDYES);
    ui::sendCommand(*tree, 57632);
    EXPECT_EQ(deletes, 1);
    // With the focus on the host the command is not handled: it returns false and brings up no
    // third box.
    host.setFocus();
    EXPECT_FALSE(ui::sendCommand(*tree, 57632));
    EXPECT_EQ(driver.messageBoxes().size(), 2u);
    EXPECT_EQ(deletes, 1);
}

// At the program's end the frame's window goes first, and the trees' windows with it, before the
// trees themselves are deleted: the objects of their items are deleted all the same, the second
// level's included.
TEST_F(TxTreeTest, ItemObjectsGoWithTheTreeWhenItsWindowWentFirst) {
    struct Counted : NavTreeItems::CTreeItem {
        Counted(CNavTreeCtrl* tree, int* gone) : CTreeItem(tree), m_gone(gone) {}
        // Counts each destruction, so a leak gives too low a number and a double deletion too high
        // a one.
        ~Counted() override { ++*m_gone; }
        int* m_gone;
    };
    int gone = 0;
    // Three items with one child each make the six objects expected below.
    for (int i = 0; i < 3; ++i) {
        auto* item = new Counted(tree.get(), &gone);
        item->m_hItem = tree->insertItem("item " + std::to_string(i));
        tree->SetItemObject(item->m_hItem, item);
        auto* child = new Counted(tree.get(), &gone);
        child->m_hItem = tree->insertItem("child", item->m_hItem);
        tree->SetItemObject(child->m_hItem, child);
    }
    host.destroy();
    // Qt runs deferred deletions from its event loop, which this test does not run, so they are
    // sent by hand to finish the window's end before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tree->isCreated());
    // The window is gone but its item objects are not: the tree still holds them and deletes them
    // in its own destructor.
    EXPECT_EQ(gone, 0);
    tree.reset();
    EXPECT_EQ(gone, 6);

    // A tree destroyed while its window lives empties it as before: nothing is deleted twice.
    host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 500}, "Host");
    tree = std::make_unique<CViewerTxNavTreeCtrl>(&host);
    ASSERT_TRUE(tree->Create(59648, gfx::Rect{0, 0, 400, 500}));
    gone = 0;
    auto* item = new Counted(tree.get(), &gone);
    item->m_hItem = tree->insertItem("again");
    tree->SetItemObject(item->m_hItem, item);
    // The tree is dropped inside the test because its item points at the local counter, which no
    // longer exists in TearDown.
    tree.reset();
    EXPECT_EQ(gone, 1);
}

TEST_F(TxTreeTest, FillsInBundleOrderWithDatesMarkersAndEscapedMarkup) {
    // With no tree alive the added events find no listener, so the items below come from
    // FillFromBundle alone.
    tree.reset();
    // The flags after the date are video and signed, as the titles below show.
    const CContentId smith2 = AddTranscript("t-1", "Smith 2", Date(2004, 1, 5), true);
    const CContentId smith10 = AddTranscript("t-2", "Smith 10", NoDate());
    const CContentId ab = AddTranscript("t-3", "A & B <c>", Date(1850, 3, 1), false, true);
    const CContentId jones = AddTranscript("t-4", "Jones", Date(2004, 1, 5), true, true);
    tree = std::make_unique<CViewerTxNavTreeCtrl>(&host);
    ASSERT_TRUE(tree->Create(59648, gfx::Rect{0, 0, 400, 500}));
    tree->FillFromBundle();

    // The plain item text spells the markers out as words. "Smith 2" stands before "Smith 10",
    // which plain text order would turn round, and the date in 1850 is shown as Dec 31, 1969.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Dec 31, 1969   A & B <c> (signed)",
                                                  "Jan 05, 2004   Jones (video) (signed)",
                                                  "Jan 05, 2004   Smith 2 (video)", "Smith 10"}));
    // The colours are read from the system, as the tree does, so the test does not depend on the
    // desktop's settings.
    const std::string highlight = FormatHtmlColor(gfx::sysColor(gfx::kColorHighlightText));
    const std::string back = FormatHtmlColor(gfx::sysColor(gfx::kColorHighlight));
    // In the markup the markers are pictures, not words: index 8 for video and index 11 for
    // signed. The title's own &, < and > are escaped, so they cannot be taken for tags.
    EXPECT_EQ(tree->GetNormalStyle(ItemOf(ab)), " Dec 31, 1969   A &amp; B &lt;c&gt;<IMG INDEX=11/>");
    EXPECT_EQ(tree->GetNormalStyle(ItemOf(smith2)), " Jan 05, 2004   Smith 2<IMGA INDEX=8/>");
    EXPECT_EQ(tree->GetNormalStyle(ItemOf(smith10)), " Smith 10");
    // The colours enclose only the text; the pictures follow after the closing tag and stay
    // outside the highlight.
    EXPECT_EQ(tree->GetSelectedStyle(ItemOf(jones)),
              " <font color=" + highlight + " bgcolor=" + back +
                  ">Jan 05, 2004   Jones</font><IMGA INDEX=8/><IMG INDEX=11/>");
    EXPECT_EQ(tree->GetSelectedUnfocusedStyle(ItemOf(smith10)),
              " <font color=" + FormatHtmlColor(gfx::sysColor(gfx::kColorWindowText)) +
                  " bgcolor=" + FormatHtmlColor(gfx::sysColor(gfx::kColorBtnFace)) + ">Smith 10</font>");
    EXPECT_EQ(tree->itemState(ItemOf(smith10), ui::itemstate::kStateImageMask), ui::itemstate::stateImage(1));

    // By reverse date: the dateless last, equal dates in title order.
    tree->SortChildren(nullptr, SNavSortSpec{2, false}, false);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Jan 05, 2004   Jones (video) (signed)",
                                                  "Jan 05, 2004   Smith 2 (video)",
                                                  "Dec 31, 1969   A & B <c> (signed)", "Smith 10"}));
    // The escaped title draws as text: the item shows its two markers as pictures after it.
    tree->moveWindow(gfx::Rect{0, 0, 400, 500});
    // Painting the host makes the tree work out where the markers are; the rectangles asked for
    // below come from that.
    host.grab();
    gfx::Rect link;
    // Only the video marker counts as a link. Jones has both markers and gives a rectangle, while
    // the other item is only signed and gives none.
    EXPECT_TRUE(tree->GetItemLinkRect(ItemOf(jones), link));
    EXPECT_FALSE(tree->GetItemLinkRect(ItemOf(ab), link));
}

// Each step changes the bundle and then reads the tree, without a fill in between. The order of
// steps matters: the first transcript is removed before the second is renamed, so the last checks
// see a single item.
TEST_F(TxTreeTest, FollowsTheBundleEvents) {
    const CContentId first = AddTranscript("t-1", "Smith 2", Date(2004, 1, 5));
    ASSERT_NE(ItemOf(first), nullptr);
    EXPECT_EQ(tree->selectedItem(), ItemOf(first));
    const CContentId second = AddTranscript("t-2", "Adams", NoDate());
    // The added item is put in its sorted place, not at the end, and takes the selection from the
    // one before.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Adams", "Jan 05, 2004   Smith 2"}));
    EXPECT_EQ(tree->selectedItem(), ItemOf(second));
    // A zero-length file gives no item; a second added event for an item changes nothing.
    AddTranscript("t-3", "Empty", NoDate(), false, false, true);
    EXPECT_EQ(tree->count(), 4);  // two items and their placeholders
    CPubBundleTranscript record;
    ASSERT_TRUE(m_bundles->GetCurrentBundle()->GetTranscript(first, record));
    // Changes only the local copy. The bundle keeps "Smith 2", so "Renamed" could reach the tree
    // only through the event.
    record.SetTitle("Renamed");
    FireAdded(record);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Adams", "Jan 05, 2004   Smith 2"}));
    // Removed, then changed: the texts from the event, sorted again and selected.
    ASSERT_TRUE(m_bundles->GetCurrentBundle()->RemoveTranscript(first));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Adams"}));
    CPubBundleTranscript changed;
    ASSERT_TRUE(m_bundles->GetCurrentBundle()->GetTranscript(second, changed));
    changed.SetTitle("Zeta & Co");
    // Unlike the local change above, this one goes through the bundle, which sends the changed
    // event itself.
    ASSERT_TRUE(m_bundles->GetCurrentBundle()->UpdateTranscript(changed));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Zeta & Co"}));
    EXPECT_EQ(tree->GetNormalStyle(ItemOf(second)), " Zeta &amp; Co");
    EXPECT_EQ(tree->selectedItem(), ItemOf(second));
    // Removed.
    ASSERT_TRUE(m_bundles->GetCurrentBundle()->RemoveTranscript(second));
    // The count includes placeholders, so zero shows that they went with their items.
    EXPECT_EQ(tree->count(), 0);
}

// Deletes two transcripts in the same way, one held by an open session and one not. The refused
// one must leave the item in place and send no event, so that tree and bundle still agree.
TEST_F(TxTreeTest, DeleteKeyRemovesTheTranscriptUnlessAnotherSessionHoldsIt) {
    const CContentId held = AddTranscript("t-1", "Held", NoDate());
    const CContentId free = AddTranscript("t-2", "Free", NoDate());
    RqxGetTxCtlr();
    Recorder deleted({{25400, 9}});
    tree->focusTree();
    ui::TestDriver driver;

    CTXSessionMgr* sessions = RqxGetTranscriptManager();
    CTXFile* session = sessions->OpenSession(m_bundles->GetTranscriptPath(held).c_str(), nullptr);
    ASSERT_NE(session, nullptr);
    tree->selectItem(ItemOf(held));
    // Answers only the question; the refusal that follows is a second box and closes with its
    // default button.
    driver.answerNextMessageBox(plat::msgbox::IDYES);
    ui::sendCommand(*tree, 57632);
    // Closed before the assertion below, which leaves the test at once if it fails and would
    // otherwise keep the session open.
    sessions->CloseSession(session);
    ASSERT_EQ(driver.messageBoxes().size(), 2u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "Permanently delete the selected transcript?");
    EXPECT_EQ(driver.messageBoxes()[1].text, cui::CTxOpsUI::kAccessDenied);
    EXPECT_TRUE(deleted.events.empty());
    EXPECT_NE(ItemOf(held), nullptr);

    tree->selectItem(ItemOf(free));
    driver.answerNextMessageBox(plat::msgbox::IDYES);
    ui::sendCommand(*tree, 57632);
    EXPECT_EQ(deleted.events.size(), 1u);
    EXPECT_EQ(ItemOf(free), nullptr);
    CPubBundleTranscript record;
    // The transcript has to be gone from the bundle too, not just from the tree.
    EXPECT_FALSE(m_bundles->GetCurrentBundle()->GetTranscript(free, record));
}

TEST_F(TxTreeTest, OpenFiresTheOpenEventAndCommandsFollowTheirServices) {
    const CContentId id = AddTranscript("t-1", "Smith", Date(2004, 1, 5), true);
    Recorder opened({{25100, 21}});
    tree->focusTree();
    ui::InputDriver input;
    // The key goes to the host but is meant for the tree, which has the focus. The transcript just
    // added is already selected, so Enter opens it.
    input.keyDown(host, 13);
    ASSERT_EQ(opened.events.size(), 1u);
    auto* event = dynamic_cast<COpenPaneItemEvent*>(opened.events[0].get());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->m_contentId, id);
    EXPECT_EQ(event->m_nKind, 0);
    // Waiting for their services: printing and the video area; save as Scrivex and XML are there.
    EXPECT_FALSE(ui::queryCommandState(*tree, 32816).enabled);
    const ui::CommandUI videoPlayer = ui::queryCommandState(*tree, 33025);
    // The transcript has video, so the command is off only because no video area is registered,
    // and the prompt says so. A transcript without video gets a different prompt in the
    // double-click test.
    EXPECT_FALSE(videoPlayer.enabled);
    EXPECT_EQ(videoPlayer.prompt.value_or(""), "The video player is not available.");
    EXPECT_TRUE(ui::queryCommandState(*tree, 33017).enabled);
    EXPECT_TRUE(ui::queryCommandState(*tree, 33020).enabled);
    EXPECT_TRUE(ui::queryCommandState(*tree, 32955).enabled);
    EXPECT_FALSE(ui::queryCommandState(*tree, 32848).enabled);
}

TEST_F(TxTreeTest, ContextMenuOffersTheItemsCommandsAndRoutesTheChoiceToIt) {
    const CContentId id = AddTranscript("t-1", "Smith", NoDate());
    Recorder opened({{25100, 21}});
    ui::TestDriver driver;
    // Queued before the click, because the menu comes up and takes its choice while the click is
    // being handled.
    driver.answerNextMenu(32955);
    ui::InputDriver input;
    const gfx::Rect text = tree->itemRect(ItemOf(id), true);
    host.setFocus();  // the right click needs no focus of its own
    // Three pixels into the text and at half its height, so the click lands on the item itself.
    input.click(host, gfx::Point{text.left + 3, (text.top + text.bottom) / 2}, ui::MouseButton::Right);
    ASSERT_EQ(driver.menus().size(), 1u);
    const ui::Menu& menu = driver.menus()[0].menu;
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[0].text, "&Open");
    EXPECT_EQ(menu.items[1].text, "P&roperties...");
    ASSERT_EQ(opened.events.size(), 1u);
    EXPECT_EQ(static_cast<COpenPaneItemEvent*>(opened.events[0].get())->m_contentId, id);
    // The right-clicked item is remembered only while its menu is in use; left set, it could draw
    // later commands away from the selection.
    EXPECT_EQ(tree->GetRightClickedItem(), nullptr);
}

namespace {
// A video area that is never shown: its presence is what the items ask about.
class NoVideoArea : public INavVideoAreaFactory {
public:
    // Null is enough, as these tests have a tree but no panel that would ask for panes.
    std::unique_ptr<INavVideoPane> CreateVideoPane() override { return nullptr; }
    std::unique_ptr<INavClipPane> CreateClipPane(const CTranscriptRange&) override { return nullptr; }
};
}  // namespace

// The same double click is tried at three points of the setting: on the marker without a video
// area, on the text with one, and on the marker with one. The page opens each time, but only the
// last also sends a play event, so both the place and the registered area matter.
TEST_F(TxTreeTest, DoubleClickOnTheVideoMarkerAlsoStartsTheVideo) {
    const CContentId id = AddTranscript("t-1", "Smith", NoDate(), true);
    AddTranscript("t-2", "Plain", NoDate());
    Recorder opened({{25100, 21}});
    Recorder video({{17300, 37}});
    ui::TreeItem item = ItemOf(id);
    tree->selectItem(item);
    host.grab();  // painted: the marker's rectangle is known
    gfx::Rect marker;
    ASSERT_TRUE(tree->GetItemLinkRect(item, marker));
    const gfx::Rect text = tree->itemRect(item, true);
    ui::InputDriver input;
    // Without a video area the marker only opens the page.
    input.doubleClick(host, gfx::Point{marker.left + 4, (marker.top + marker.bottom) / 2});
    EXPECT_EQ(opened.events.size(), 1u);
    EXPECT_TRUE(video.events.empty());

    RegisterNavVideoAreaFactory(std::make_shared<NoVideoArea>());
    input.doubleClick(host, gfx::Point{text.left + 3, (text.top + text.bottom) / 2});
    EXPECT_EQ(opened.events.size(), 2u);
    EXPECT_TRUE(video.events.empty());
    input.doubleClick(host, gfx::Point{marker.left + 4, (marker.top + marker.bottom) / 2});
    EXPECT_EQ(opened.events.size(), 3u);
    ASSERT_EQ(video.events.size(), 1u);
    auto* play = dynamic_cast<CTzHistoricalVideoPlayEvent*>(video.events[0].get());
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->m_contentId, id);
    EXPECT_EQ(play->m_nStartPage, -1);
    // Starting from the marker also switches the option for the video pane on; otherwise the area
    // would stay hidden.
    EXPECT_TRUE(RqxGetVideoDataOpts()->m_bShowVideoPane);

    // Video Player: checked while the area is open, where it closes the video; disabled for a
    // transcript without video.
    bool open = true;
    // The tree asks through this function whether the area is open. There is no panel here, so the
    // test answers.
    tree->m_isVideoOpen = [&open] { return open; };
    tree->focusTree();
    ui::CommandUI state = ui::queryCommandState(*tree, 33025);
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(state.checked);
    // As the command is checked, it now works as a switch to off: it sends the close event and
    // clears the option that the marker had set.
    ui::sendCommand(*tree, 33025);
    ASSERT_EQ(video.events.size(), 2u);
    EXPECT_EQ(static_cast<CTzVideoEvent*>(video.events[1].get())->m_nMessage, CTzVideoEvent::kClose);
    EXPECT_FALSE(RqxGetVideoDataOpts()->m_bShowVideoPane);
    // The area is registered and open, so the missing video alone disables the command here.
    tree->selectItem(ItemOf(CContentId(CContentId::kindTranscript, "t-2")));
    state = ui::queryCommandState(*tree, 33025);
    EXPECT_FALSE(state.enabled);
    EXPECT_EQ(state.prompt.value_or(""), kTranscriptHasNoVideo);
    // The registration is global, so it is taken back for the tests that expect no video area.
    RegisterNavVideoAreaFactory(nullptr);
}

// The tree follows the page the user brings to the front: its transcript's item is selected,
// unless the selection is already inside that item; other kinds of page and transcripts the
// tree does not list leave the selection alone.
TEST_F(TxTreeTest, TheSelectionFollowsTheActivatedTranscriptPage) {
    const CContentId first = AddTranscript("t-1", "Adams", Date(2004, 1, 5));
    const CContentId second = AddTranscript("t-2", "Baker", Date(2004, 1, 6));
    const CContentId third = AddTranscript("t-3", "Clark", Date(2004, 1, 7));
    struct Pages : CEventProducer {
        const char* GetRegistryName() override { return "TestPages"; }
        void Activate(const CContentId& id) {
            CTabPageEvent event(CTabPageEvent::kActivated, id);
            Fire(&event);
        }
    } pages;
    tree->selectItem(ItemOf(third));  // the last one opened from the tree
    // The steps build on each other: an activation that must be ignored expects the selection left
    // by the step before. The document with the id "t-3" shares its id text with the third
    // transcript, so a match that ignored the kind would select the wrong item.
    const struct {
        CContentId page;
        CContentId selected;
    } steps[] = {
        {first, first},
        {second, second},
        {CContentId(CContentId::kindDocument, "t-3"), second},
        {CContentId(CContentId::kindTranscript, "not-listed"), second},
        {third, third},
        {first, first},
    };
    for (const auto& step : steps) {
        pages.Activate(step.page);
        EXPECT_EQ(tree->selectedItem(), ItemOf(step.selected))
            << step.page.m_strId << " " << step.page.m_nKind;
    }
    // A child of the active page's item keeps the selection.
    tree->expand(ItemOf(second), ui::TreeView::Expand::Expand);
    const ui::TreeItem child = tree->childItem(ItemOf(second));
    ASSERT_NE(child, nullptr);
    tree->selectItem(child);
    // The exhibits folder is selected and its transcript's page comes to the front. Moving the
    // selection up to the transcript would lose the user's place.
    pages.Activate(second);
    EXPECT_EQ(tree->selectedItem(), child);
}
