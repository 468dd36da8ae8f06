/*
 * Drives a viewer navigation pane, created through its factory function, over the fixture's
 * bundle, with a recording client in the frame's place. The tests act by firing pane-action and
 * bundle events from a producer, and the pane has reacted by the time Fire returns, so the checks
 * follow at once. They look at which panel is visible and active, what the document tree lists,
 * and which commands are enabled. The exhibit-file services are registered outside the pane and
 * have to be cleared again after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle/manager/PubBundleEvent.h"
#include "foundation/events/EventProducer.h"
#include "images/exhibits/ExhibitFiles.h"
#include "shell/app/NavigationPaneClient.h"
#include "shell/app/navpane/DocNavPanel.h"
#include "shell/app/navpane/NavigationPaneFactory.h"
#include "shell/app/navpane/TxNavigationPanel.h"
#include "shell/app/navpane/ViewerNavigationPane.h"
#include "shell/app/navpane/tests/NavFixture.h"
#include "shell/kit/frame/ShellEvents.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

struct Producer : CEventProducer {
    const char* GetRegistryName() override { return "TestProducer"; }
};

// The frame's part: collapse requests are recorded, activations told to every listener.
struct FrameClient : INavigationPaneClient {
    std::vector<int> collapses;
    Producer producer;
    void CollapsePane(int width) override { collapses.push_back(width); }
    void RestorePane() override {}
    void OnPanelActivated(void* panel) override {
        // The event lives on the stack and is passed by address, so a listener must not keep the
        // pointer after Fire returns.
        CNavPanelActivatedEvent event(panel);
        producer.Fire(&event);
    }
};

// Exhibit-file services that do nothing: their presence is what the commands ask about.
class NullExhibitFiles : public IExhibitFiles {
public:
    // Failure results are enough throughout this class, because the tests query the state of the
    // commands and do not run them.
    bool ReadMetadata(const std::string&, SExhibitMetadata&) override { return false; }
    bool ExtractNativeFile(const std::string&, const std::string&) override { return false; }
    std::unique_ptr<IExtractedExhibitFile> ExtractOcrFile(const std::string&) override { return nullptr; }
    bool CopyWithMetadata(const std::string&, const std::string&, const SExhibitMetadata&) override {
        return false;
    }
    bool SavePagesAs(const std::string&, const std::string&, const std::string&,
                     const std::string&) override {
        return false;
    }
    std::string BuildSaveAsFilter(const std::vector<std::string>&, std::vector<std::string>&) override {
        return {};
    }
};

class ViewerPaneTest : public NavBundleTest {
protected:
    void SetUp() override {
        NavBundleTest::SetUp();
        window = CreateViewerNavigationPane(&host, &client);
        // A fatal failure here ends SetUp and GoogleTest skips the test body, but TearDown still
        // runs; resetting an empty window pointer there does nothing.
        ASSERT_NE(window, nullptr);
        pane = dynamic_cast<CViewerNavigationPane*>(window.get());
        ASSERT_NE(pane, nullptr);
        pane->moveWindow(gfx::Rect{0, 0, 250, 480});
        pane->show();
    }
    void TearDown() override {
        // The registration is made through a free function and outlives the fixture's members.
        // Left in place, it would enable commands that a later test expects to find disabled.
        RegisterExhibitFiles(nullptr);
        // The pane goes while the host, the client and the base fixture's bundle still exist,
        // since it was built with pointers to the first two. The raw pointer held in pane dangles
        // from here on.
        window.reset();
        NavBundleTest::TearDown();
    }
    // Plays the part of whoever asks the pane for something. The panel is the index FindPanel
    // takes, and the tests below use four actions: 0 selects, 1 hides, 2 collapses and 3 shows
    // without activating.
    void Act(int panel, int action) {
        CNavPaneActionEvent event(panel, action);
        producer.Fire(&event);
    }
    // Reads the titles in tree order by walking the root item's siblings, so nested items would
    // not be listed. An empty tree has a null root item and gives an empty vector.
    std::vector<std::string> Documents() const {
        std::vector<std::string> titles;
        CDocNavTreeCtrl* tree = pane->GetDocumentsPanel()->GetTree();
        for (ui::TreeItem item = tree->rootItem(); item != nullptr; item = tree->nextSibling(item))
            titles.push_back(tree->itemText(item));
        return titles;
    }
    FrameClient client;
    Producer producer;
    std::unique_ptr<ui::Window> window;
    CViewerNavigationPane* pane = nullptr;
};

}  // namespace

TEST_F(ViewerPaneTest, PaneActionsSelectHideShowAndCollapse) {
    // Fatal, because the two panels looked up next are dereferenced without a null check.
    ASSERT_EQ(pane->GetPanels().size(), 2u);
    CNavigationPanePanel* transcripts = pane->FindPanel(0);
    CNavigationPanePanel* documents = pane->FindPanel(1);
    EXPECT_EQ(transcripts->strCaption, "Transcripts");
    EXPECT_EQ(documents->strCaption, "Documents");
    EXPECT_EQ(pane->GetActivePanel(), transcripts);
    EXPECT_EQ(pane->GetTranscriptsPanel()->GetTree()->GetPanel(), transcripts);

    Act(1, 1);  // hide
    EXPECT_FALSE(documents->bVisible);
    Act(1, 0);  // select a hidden panel: shown and active
    EXPECT_TRUE(documents->bVisible);
    EXPECT_EQ(pane->GetActivePanel(), documents);
    EXPECT_TRUE(pane->GetDocumentsPanel()->isVisible());
    EXPECT_FALSE(pane->GetTranscriptsPanel()->isVisible());
    Act(1, 1);  // hiding the active one goes back to the transcripts
    EXPECT_EQ(pane->GetActivePanel(), transcripts);
    Act(1, 3);  // shown, not activated
    EXPECT_TRUE(documents->bVisible);
    EXPECT_EQ(pane->GetActivePanel(), transcripts);
    // The panels have indexes 0 and 1, so 7 must be ignored and leave the active panel alone.
    Act(7, 0);  // no such panel
    EXPECT_EQ(pane->GetActivePanel(), transcripts);
    Act(0, 2);
    // Comparing the whole vector also proves that none of the earlier select, hide and show
    // actions asked the client to collapse.
    EXPECT_EQ(client.collapses, std::vector<int>{30});

    // Message 3030 reaches the transcripts panel.
    AddTranscript("t-1", "Smith", NoDate(), true);
    CTxNavTreeCtrl* tree = pane->GetTranscriptsPanel()->GetTree();
    tree->selectItem(tree->rootItem());
    // The tree inside the panel draws its markup: the video marker's rectangle is known.
    host.grab();
    gfx::Rect marker;
    EXPECT_TRUE(tree->GetItemLinkRect(tree->rootItem(), marker));
    CContentId answer;
    // The address of answer travels as an integer argument and the receiver writes the id through
    // it, so the object must stay alive until sendMessage returns. The result 1 reports that the
    // message was answered.
    EXPECT_EQ(pane->sendMessage(3030, reinterpret_cast<std::uintptr_t>(&answer)), 1);
    EXPECT_EQ(answer.m_strId, "t-1");
}

TEST_F(ViewerPaneTest, DocumentTreeIsFilledOnceWhenItsPanelIsFirstShown) {
    // Exhibit 10 is added first but expected last, so the order checked below cannot come from the
    // order of adding.
    AddExhibit("ex-10", "Exhibit 10", Date(2004, 1, 5), true);
    AddExhibit("ex-2", "Exhibit 2", NoDate(), false);
    CPubBundleEvent opened(kBundleEventCategory, kBundleEventOpened);
    producer.Fire(&opened);
    EXPECT_TRUE(Documents().empty());  // the transcripts panel is the active one
    EXPECT_FALSE(pane->GetDocumentsPanel()->IsFilled());

    Act(1, 0);
    EXPECT_TRUE(pane->GetDocumentsPanel()->IsFilled());
    // The undated exhibit comes first and shows its bare title; the dated one carries its date in
    // front.
    EXPECT_EQ(Documents(), (std::vector<std::string>{"Exhibit 2", "Jan 05, 2004   Exhibit 10"}));
    CDocNavTreeCtrl* tree = pane->GetDocumentsPanel()->GetTree();
    // The mask singles out the state image, so other state bits of the item cannot disturb the
    // comparison.
    EXPECT_EQ(tree->itemState(tree->rootItem(), ui::itemstate::kStateImageMask),
              ui::itemstate::stateImage(2));

    // Back and forth: no second fill.
    AddExhibit("ex-3", "Exhibit 3", NoDate());
    // The exhibit just added is in the bundle but not in the tree. A second fill on the way back
    // would list three titles instead of two.
    Act(0, 0);
    Act(1, 0);
    EXPECT_EQ(Documents().size(), 2u);

    // The document commands wait for the exhibit-file services; Image File needs an image exhibit.
    tree->focusTree();
    tree->selectItem(tree->rootItem());  // Exhibit 2, no pages
    for (const int id : {33021, 33022, 33023, 57632, 33052, 32845, 33081})
        EXPECT_FALSE(ui::queryCommandState(*pane, id).enabled) << id;
    // This command is enabled with no services registered, so the disabled ones above are not
    // simply the effect of a missing selection.
    EXPECT_TRUE(ui::queryCommandState(*pane, 32912).enabled);
    // No event is fired after registering, so the command states have to be worked out at the
    // moment they are queried.
    RegisterExhibitFiles(std::make_shared<NullExhibitFiles>());
    EXPECT_TRUE(ui::queryCommandState(*pane, 33022).enabled);
    EXPECT_TRUE(ui::queryCommandState(*pane, 57632).enabled);
    EXPECT_FALSE(ui::queryCommandState(*pane, 33023).enabled);
    tree->selectItem(tree->nextSibling(tree->rootItem()));  // Exhibit 10, an image exhibit
    EXPECT_TRUE(ui::queryCommandState(*pane, 33023).enabled);

    // The bundle closing empties the tree and the next opening fills it again when shown.
    CPubBundleEvent closing(kBundleEventCategory, kBundleEventClosing);
    producer.Fire(&closing);
    EXPECT_TRUE(Documents().empty());
    // This time the documents panel is the active one, so the opening fills the tree without
    // another selection. The count is three because ex-3, missed by the first fill, is read now.
    producer.Fire(&opened);
    EXPECT_EQ(Documents().size(), 3u);
}

// Exhibits named "Ex N" sort by their numbers, whatever their titles; by date, the undated ones
// first and the names as numbers among equal dates.
TEST_F(ViewerPaneTest, DocumentsSortByTheNumbersOfTheirExhibitNames) {
    // Sorted as plain text, by name or by title, these rows would come out as Ex 1, Ex 10, Ex 12,
    // Ex 2. Sorted by number, Ex 2 moves to second place, so either mistake shows.
    const struct {
        const char* name;
        const char* title;
    } exhibits[] = {{"Ex 12", "Transcript of call"},
                    {"Ex 2", "Zoning map"},
                    {"Ex 10", "Photograph"},
                    {"Ex 1", "Incident report"}};
    for (const auto& e : exhibits) {
        CPubBundleExhibit exhibit;
        exhibit.m_strGUID = std::string("guid-") + e.name;
        exhibit.m_strExhibitName = e.name;
        exhibit.m_strExhibitTitle = e.title;
        exhibit.m_date = NoDate();
        // The call takes no arguments and works from the exhibit's own fields, so it has to follow
        // the assignments above.
        exhibit.UpdateSortKey();
        ASSERT_TRUE(m_bundles->GetCurrentBundle()->AddExhibit(exhibit, false));
    }
    CPubBundleEvent opened(kBundleEventCategory, kBundleEventOpened);
    producer.Fire(&opened);
    Act(1, 0);
    const std::vector<std::string> byNumber = {"Ex 1 Incident report", "Ex 2 Zoning map", "Ex 10 Photograph",
                                               "Ex 12 Transcript of call"};
    EXPECT_EQ(Documents(), byNumber);
    // All four exhibits are undated, so a sort by date finds them equal and falls back on the
    // numbers. Both commands must therefore leave the list as it was.
    for (const int command : {32910, 32909}) {
        ui::sendCommand(*pane->GetDocumentsPanel(), command);
        EXPECT_EQ(Documents(), byNumber) << command;
    }
}
