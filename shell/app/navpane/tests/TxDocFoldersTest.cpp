/*
 * Checks the exhibit folders under a transcript's item in the navigation tree: how links stored
 * for a transcript become a folder, one subfolder for each linked exhibit and one excerpt for each
 * link. The fixture creates the tree before it adds the transcripts, so the items arrive through
 * bundle events. Children are filled on expansion, so the tests expand level by level before they
 * read texts. The delete test also checks that the bundle's links go with the items.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle/model/TranscriptLinks.h"
#include "foundation/events/EventProducer.h"
#include "platform/ui/TestDriver.h"
#include "shell/app/navpane/TxDocFolders.h"
#include "shell/app/navpane/TxNavTreeCtrl.h"
#include "shell/app/navpane/tests/NavFixture.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/tests/support/ContainerBuilder.h"
#include "transcript/text/TranscriptRangeText.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class TxDocFoldersTest : public NavBundleTest {
protected:
    void SetUp() override {
        NavBundleTest::SetUp();
        tree = std::make_unique<CViewerTxNavTreeCtrl>(&host);
        ASSERT_TRUE(tree->Create(59648, gfx::Rect{0, 0, 400, 500}));
        AddExhibit("ex-1", "Ex 1", NoDate());
        AddExhibit("ex-2", "Ex 2", NoDate());
        WriteLinks("t-1",
                   {{"ex-1", 0, 5, 2, 0, 6, 5}, {"ex-1", 0, 3, 4, 0, 3, 10}, {"ex-2", 1, 2, 0, 1, 2, 8}});
        linked = AddTranscript("t-1", "Linked", NoDate());
        other = AddTranscript("t-2", "Other", NoDate());
    }
    void TearDown() override {
        // The tree was built on the fixture's host, so it goes before the base class tears its own
        // state down.
        tree.reset();
        NavBundleTest::TearDown();
    }
    std::vector<std::string> Children(ui::TreeItem parent) const {
        std::vector<std::string> texts;
        for (ui::TreeItem item = tree->childItem(parent); item != nullptr; item = tree->nextSibling(item))
            texts.push_back(tree->itemText(item));
        return texts;
    }
    // The first child is read only after the expansion, which replaces the placeholder under an
    // item. Chained calls step down one level each: transcript, exhibits folder, exhibit, excerpt.
    ui::TreeItem Expand(ui::TreeItem item) {
        tree->expand(item, ui::TreeView::Expand::Expand);
        return tree->childItem(item);
    }
    // The whole text of a line of the linked transcript (page index, line).
    std::string Line(unsigned page, unsigned line) {
        CTXSessionMgr* sessions = RqxGetTranscriptManager();
        // The session is closed again before returning, because a transcript held by an open
        // session cannot be deleted. If the file does not open, the text stays empty and the
        // caller's size check fails.
        CTXFile* file = sessions->OpenSession(m_bundles->GetTranscriptPath(linked).c_str(), nullptr);
        std::string text;
        if (file != nullptr) RangeToString(*file, text, page, line, 0, page, line, 255, false, false);
        sessions->CloseSession(file);
        return text;
    }
    std::unique_ptr<CViewerTxNavTreeCtrl> tree;
    CContentId linked, other;
};

}  // namespace

// The two levels count different things: the outer folder counts exhibits, the inner ones links.
// The three links of the fixture go to two exhibits, which gives 2 outside and 2 and 1 inside. A
// transcript without links still gets its folder.
TEST_F(TxDocFoldersTest, FoldersCountTheLinkedExhibitsAndTheirLinks) {
    ui::TreeItem otherFolder = Expand(tree->FindItem(other));
    EXPECT_EQ(tree->itemText(otherFolder), "Exhibits (0 items)");
    EXPECT_FALSE(tree->hasChildren(otherFolder));  // no expand button
    EXPECT_EQ(tree->itemState(otherFolder, ui::itemstate::kStateImageMask), ui::itemstate::stateImage(4));

    ui::TreeItem folder = Expand(tree->FindItem(linked));
    EXPECT_EQ(tree->itemText(folder), "Exhibits (2 items)");
    ui::TreeItem ex1 = Expand(folder);
    EXPECT_EQ(Children(folder), (std::vector<std::string>{"Ex 1 (2 items)", "Ex 2 (1 item)"}));

    // The excerpts by their start; the one over two lines is linked to the end of its line.
    Expand(ex1);
    ASSERT_EQ(Children(ex1).size(), 2u);
    auto* sameLine =
        dynamic_cast<NavTreeItems::CTxExcerptTreeItem*>(tree->GetItemObject(tree->childItem(ex1)));
    auto* twoLines = dynamic_cast<NavTreeItems::CTxExcerptTreeItem*>(
        tree->GetItemObject(tree->nextSibling(tree->childItem(ex1))));
    ASSERT_NE(sameLine, nullptr);
    ASSERT_NE(twoLines, nullptr);
    const std::string line3 = Line(0, 3);
    // Longer than 10 characters keeps the substr calls below in range and leaves some text after
    // the link.
    ASSERT_GT(line3.size(), 10u);
    EXPECT_EQ(sameLine->GetTexts().strLabel, "1:3");
    // The link covers characters 4 to 10, so the line splits into 4 characters before, 6 linked
    // and the rest from 10 on.
    EXPECT_EQ(sameLine->GetTexts().strBefore, line3.substr(0, 4));
    EXPECT_EQ(sameLine->GetTexts().strLinked, line3.substr(4, 6));
    EXPECT_EQ(sameLine->GetTexts().strAfter, line3.substr(10));
    EXPECT_EQ(tree->itemText(sameLine->m_hItem), "1:3   " + line3);
    EXPECT_NE(
        tree->GetNormalStyle(sameLine->m_hItem).find("bgcolor=\"#C0C0C0\">" + line3.substr(4, 6) + "</font>"),
        std::string::npos);
    const std::string line5 = Line(0, 5);
    EXPECT_EQ(twoLines->GetTexts().strLabel, "1:5");
    EXPECT_EQ(twoLines->GetTexts().strLinked, line5.substr(2));
    EXPECT_EQ(twoLines->GetTexts().strAfter, "");
}

// Named exhibits are listed by their names' numbers, as in the documents tree, not as text
// ("Ex 10" would come before "Ex 2").
TEST_F(TxDocFoldersTest, LinkedExhibitsAreOrderedByTheNumbersInTheirNames) {
    const auto addNamed = [&](const std::string& guid, const std::string& name, const std::string& title) {
        CPubBundleExhibit exhibit;
        exhibit.m_strGUID = guid;
        exhibit.m_strExhibitName = name;
        exhibit.m_strExhibitTitle = title;
        // The sort key is rebuilt after the name and title are set and before the exhibit is
        // stored.
        exhibit.UpdateSortKey();
        EXPECT_TRUE(m_bundles->GetCurrentBundle()->AddExhibit(exhibit, false));
    };
    // The exhibits are added as 10, 3, 12 and linked as 12, 10, 3, so neither order can pass for
    // the expected 3, 10, 12.
    addNamed("ex-10", "Ex 10", "Photograph");
    addNamed("ex-3", "Ex 3", "Notes");
    addNamed("ex-12", "Ex 12", "Report");
    WriteLinks("t-2", {{"ex-12", 0, 1, 0, 0, 1, 4}, {"ex-10", 0, 2, 0, 0, 2, 4}, {"ex-3", 0, 3, 0, 0, 3, 4}});
    ui::TreeItem folder = Expand(tree->FindItem(other));
    Expand(folder);
    EXPECT_EQ(Children(folder), (std::vector<std::string>{"Ex 3 Notes (1 item)", "Ex 10 Photograph (1 item)",
                                                          "Ex 12 Report (1 item)"}));
}

TEST_F(TxDocFoldersTest, DeleteRemovesOneLinkOrAllLinksToAnExhibit) {
    ui::TreeItem folder = Expand(tree->FindItem(linked));
    ui::TreeItem ex1 = Expand(folder);
    ui::TreeItem excerpt = Expand(ex1);
    tree->focusTree();
    // No answer is queued in this test, so a message box closes with its default button.
    ui::TestDriver driver;

    // Link events of another transcript change nothing.
    struct Producer : CEventProducer {
        const char* GetRegistryName() override { return "TestProducer"; }
    } producer;
    // The event names an exhibit that also has a folder under the linked transcript, so matching
    // by exhibit alone would wrongly touch that folder.
    CMultiPubLinkEvent foreign(39, other, CContentId(CContentId::kindDocument, "ex-1"), {});
    producer.Fire(&foreign);
    EXPECT_EQ(Children(folder), (std::vector<std::string>{"Ex 1 (2 items)", "Ex 2 (1 item)"}));

    // An excerpt goes without a question.
    tree->selectItem(excerpt);
    ui::sendCommand(*tree, 57632);
    EXPECT_TRUE(driver.messageBoxes().empty());
    EXPECT_EQ(Children(ex1).size(), 1u);
    EXPECT_EQ(tree->itemText(ex1), "Ex 1 (1 item)");

    // A folder asks, Yes being the default, and takes every link to its exhibit.
    tree->selectItem(ex1);
    ui::sendCommand(*tree, 57632);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "Permanently delete the selected links?");
    EXPECT_EQ(Children(folder), (std::vector<std::string>{"Ex 2 (1 item)"}));
    EXPECT_EQ(tree->itemText(folder), "Exhibits (1 item)");
    // Asks the bundle itself, since the folder could vanish from the tree while the links stayed
    // stored.
    std::vector<CTranscriptRange> ranges;
    m_bundles->GetTranscriptLinksForExhibit(linked, CContentId(CContentId::kindDocument, "ex-1"), ranges);
    EXPECT_TRUE(ranges.empty());

    // Removing the last link of the second exhibit through its excerpt removes its folder.
    ui::TreeItem ex2 = tree->childItem(folder);
    tree->selectItem(Expand(ex2));
    ui::sendCommand(*tree, 57632);
    EXPECT_TRUE(Children(folder).empty());
    EXPECT_EQ(tree->itemText(folder), "Exhibits (0 items)");
}

TEST(ExcerptTexts, EveryPartIsEscapedForTheMarkup) {
    const std::filesystem::path path = testsupport::makeTempDir("excerpt") / "one.ptx";
    // The space after \xE9 ends the hex escape; a following letter from a to f would be read as
    // part of it.
    testsupport::writeFile(path, txtest::buildOneLinePages({"Smith & Jones caf\xE9 here"}, {}));
    CTXFile file(0);
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    // "Smith " takes characters 0 to 5 and the linked part the twelve from 6 to 17, so the
    // exclusive end is 18.
    const CTranscriptRange range(CTranscriptPoint(0, 1, 6), CTranscriptPoint(0, 1, 18));
    const SExcerptTexts t = BuildExcerptTexts(&file, range, gfx::rgb(0, 0, 0));
    EXPECT_EQ(t.strLabel, "1:1");
    EXPECT_EQ(t.strBefore, "Smith ");
    EXPECT_EQ(t.strLinked, "& Jones caf\xE9");
    EXPECT_EQ(t.strAfter, " here");
    EXPECT_EQ(t.strPlain, "1:1   Smith & Jones caf\xE9 here");
    // Only the markup is escaped: the ampersand and the byte E9 become entities here, while the
    // parts checked above keep them as they are. The text colour is the one passed in.
    EXPECT_EQ(t.strNormal,
              " 1:1   Smith <font color=\"#000000\" bgcolor=\"#C0C0C0\">&amp; Jones caf&#xE9;</font> here");
}

TEST_F(TxDocFoldersTest, AFolderTheTreeRefusesIsNotKept) {
    // A tree without its window takes no items: the exhibits folder made on the first expansion
    // is refused and must not be left behind (the sanitizer build reports it as a leak).
    CViewerTxNavTreeCtrl unmade(&host);
    NavTreeItems::CRootTxTreeItem item(&unmade, linked);
    // False tells the item that it was not expanded before, so it tries to make its folder.
    item.Expand(false);
    EXPECT_EQ(unmade.childItem(nullptr), nullptr);
}
