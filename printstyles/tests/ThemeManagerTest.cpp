/*
 * Runs the theme manager against a settings store and checks which themes it holds, finds, hands
 * to transcripts, copies and saves. The first GetThemeMgr call in a test builds the manager and
 * reads the store, so tests that need stored values write them through SectionStore before that
 * call. After that they change themes in memory, fire sheet events, reset or destroy the manager,
 * and then look into the store for what was or was not written. The fixture destroys the manager
 * after each test, as it is one shared object that would otherwise carry its themes and flags into
 * the next.
 */
#include <gtest/gtest.h>

#include "foundation/events/EventProducer.h"
#include "platform/reg/HiveDatabase.h"
#include "printstyles/ThemeEvent.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/tests/FakeAuxData.h"
#include "printstyles/tests/TestStore.h"

namespace {

const std::string kZeroGUID = "00000000-0000-0000-0000-000000000000";

// Fires events the way the page-setup sheets do.
class SheetNotifier : public CEventProducer {
public:
    const char* GetRegistryName() override { return "SheetNotifier"; }
};

class ThemeManagerTest : public ::testing::Test {
protected:
    // The key has to be set before a test touches the manager, whose construction already reads
    // settings below it.
    void SetUp() override { SetKvoSettingsKey(kOrvikZevudezirSettingsKey); }
    void TearDown() override {
        // Destroying without saving keeps a test's in-memory changes out of the store. It comes
        // first, while the settings key still names the program's section.
        CThemeManager::DestroyThemeMgr(false);
        SetKvoSettingsKey("");
    }
    // Asks only whether the value exists, so a stored 0 or an empty text counts as stored too.
    static bool stored(const char* section, const char* value) {
        return testsupport::SectionStore(section).value(value).has_value();
    }
};

}  // namespace

TEST_F(ThemeManagerTest, HoldsTheBuiltInThemeWithTheAllZeroGUID) {
    CThemeManager* manager = CThemeManager::GetThemeMgr(0);
    ASSERT_NE(manager, nullptr);
    // The second call passes another argument and still gets the manager that the first one made.
    EXPECT_EQ(CThemeManager::GetThemeMgr(1), manager);
    EXPECT_FALSE(manager->m_bThemeTree);

    CThemeVX* noTheme = manager->GetNoTheme();
    EXPECT_EQ(noTheme->GetName(), "[No Theme]");
    EXPECT_EQ(noTheme->GetGUID(), kZeroGUID);
    EXPECT_TRUE(noTheme->IsLoaded());
    // No theme key has been set yet, so both the current and the company theme fall back to the
    // built-in one.
    EXPECT_EQ(manager->GetCurrentTheme(), noTheme);
    EXPECT_EQ(manager->GetCompanyTheme(), noTheme);
    EXPECT_EQ(manager->GetThemeNames(), std::vector<std::string>{"[No Theme]"});
    // A fresh store gives the default setups and header and footer, and writes nothing.
    EXPECT_EQ(noTheme->GetFullSizePS().m_nLeftMargin, 1250);
    EXPECT_EQ(noTheme->GetHdrFtr().GetCenter(0), "<PAGEHDR[1]>");
    EXPECT_FALSE(stored("TranscriptPrintSetup", "LeftMargin"));
}

TEST_F(ThemeManagerTest, GetPSGivesTheBuiltInThemesSetupPerPrintType) {
    CThemeVX* noTheme = CThemeManager::GetThemeMgr(0)->GetCurrentTheme();
    // Checked by section name, which shows that each setup reads and writes its own part of the
    // store. ThemeTest compares the objects themselves and covers more print types.
    const std::pair<int, const char*> cases[] = {
        {1, "TranscriptPrintSetup"}, {2, "CondensedTranscriptPrintSetup"},
        {3, "WordIndexPrintSetup"},  {5, "DictionaryPrintSetup"},
        {6, "ErrataPrintSetup"},     {7, "FSCoverPrintSetup"},
        {25, "WitnessPrintSetup"},   {9, "CondensedPleadingPrintSetup"},
        {12, "ResearchPrintSetup"},
    };
    for (const auto& [printType, section] : cases)
        EXPECT_STREQ(noTheme->GetPS(printType)->GetSectionKey(), section) << "print type " << printType;
    // GetPS returns a pointer to the common base, so the casts check that the object behind it has
    // the class that its print type needs.
    EXPECT_NE(dynamic_cast<CTxPS*>(noTheme->GetPS(2)), nullptr);
    EXPECT_NE(dynamic_cast<CDictionaryPS*>(noTheme->GetPS(5)), nullptr);
}

TEST_F(ThemeManagerTest, ConstructionReadsTheStoredSetupsAndHeaderFooter) {
    // Written before the first GetThemeMgr call on purpose: the built-in theme loads its values
    // while the manager is being made, and nothing below loads them again.
    testsupport::SectionStore("TranscriptPrintSetup").WriteInt("LeftMargin", 900);
    testsupport::SectionStore("HeaderFooter").WriteString("Left Top", "stored left");
    testsupport::SectionStore("").WriteString("ThemeName", "Renamed");
    CThemeVX* noTheme = CThemeManager::GetThemeMgr(0)->GetNoTheme();
    EXPECT_EQ(noTheme->GetFullSizePS().m_nLeftMargin, 900);
    EXPECT_EQ(noTheme->GetHdrFtr().GetLeft(0), "stored left");
    // The stored name is read, yet the theme stays held under "[No Theme]".
    EXPECT_EQ(noTheme->GetName(), "Renamed");
}

TEST_F(ThemeManagerTest, FindsThemesIgnoringLetterCase) {
    CThemeManager* manager = CThemeManager::GetThemeMgr(0);
    CThemeVX* noTheme = manager->GetNoTheme();
    // AddTheme can shorten the name it is given and writes the result back, so it needs a variable
    // and not a literal.
    std::string otherName = "Other";
    std::unique_ptr<CThemeVX> created = CThemeManager::CreateTheme("Other", "");
    // Read before the move below, which leaves "created" empty. The theme was made without a GUID
    // and so got a new one.
    const std::string otherGUID = created->GetGUID();
    manager->AddTheme(otherName, std::move(created));

    EXPECT_EQ(manager->FindTheme("[no theme]", kZeroGUID), noTheme);
    // A known name is not enough: a GUID that no held theme has gives no theme.
    EXPECT_EQ(manager->FindTheme("[No Theme]", "11111111-0000-0000-0000-000000000000"), nullptr);
    // Here the GUID belongs to "Other", which is held, and the theme is then chosen by its name.
    EXPECT_EQ(manager->FindTheme("[No Theme]", otherGUID), noTheme);
    EXPECT_EQ(manager->GetTheme("[No Theme]"), noTheme);
    // The brackets are part of the built-in theme's name, so a second pair around them finds
    // nothing.
    EXPECT_EQ(manager->GetTheme("[[No Theme]]"), nullptr);
    EXPECT_EQ(manager->GetTheme("OTHER")->GetGUID(), otherGUID);
    EXPECT_EQ(manager->GetThemeNames(), (std::vector<std::string>{"[No Theme]", "Other"}));

    // The company theme may be named in brackets.
    manager->SetCompanyThemeKey("Other", otherGUID.c_str());
    EXPECT_EQ(manager->GetTheme("[Other]")->GetGUID(), otherGUID);

    // The 200 letters are cut to 126 in the caller's string as well, and the theme is held under
    // the cut name. Looking it up therefore takes exactly 126 letters, in either case.
    std::string longName(200, 'n');
    manager->AddTheme(longName, CThemeManager::CreateTheme(longName.c_str(), ""));
    EXPECT_EQ(longName.size(), 126u);
    EXPECT_NE(manager->GetTheme(std::string(126, 'N').c_str()), nullptr);
}

TEST_F(ThemeManagerTest, ANewThemeWithAHeldGUIDLeavesTheHeldThemeUsable) {
    CThemeManager* manager = CThemeManager::GetThemeMgr(0);
    CThemeVX* noTheme = manager->GetNoTheme();
    // Another name with the built-in GUID is not found, so a second theme of that GUID is made.
    CThemeVX* other = manager->GetOrCreateTheme("Other", kZeroGUID);
    ASSERT_NE(other, noTheme);
    // Fresh themes of the same size would take over the memory of a freed one.
    std::vector<std::unique_ptr<CThemeVX>> fillers;
    // The vector keeps all four alive, so each takes a block of its own instead of reusing the one
    // before. Had the built-in theme been freed, its memory would now likely read "Filler" and the
    // checks below would fail.
    for (int i = 0; i < 4; ++i) fillers.push_back(CThemeManager::CreateTheme("Filler", ""));

    EXPECT_EQ(manager->GetTheme("[No Theme]"), noTheme);
    EXPECT_EQ(noTheme->GetName(), "[No Theme]");
    EXPECT_EQ(noTheme->GetGUID(), kZeroGUID);
    EXPECT_EQ(noTheme->GetFullSizePS().m_nLeftMargin, 1250);
    // The same pair that was not found before now gives the second theme. Two held themes share
    // this GUID, and the name tells them apart.
    EXPECT_EQ(manager->FindTheme("Other", kZeroGUID), other);
    EXPECT_EQ(manager->GetThemeNames(), (std::vector<std::string>{"[No Theme]", "Other"}));
}

TEST_F(ThemeManagerTest, AKeyThatNamesNoThemeIsRepairedOnUse) {
    CThemeManager* manager = CThemeManager::GetThemeMgr(0);
    // Null texts are accepted as a key. The key then names no theme, and the next GetCurrentTheme
    // call settles on the built-in one.
    manager->SetCurrentThemeKey(nullptr, nullptr);
    CThemeVX* current = manager->GetCurrentTheme();
    EXPECT_EQ(current, manager->GetNoTheme());
    manager->SetCurrentTheme(nullptr);
    EXPECT_EQ(manager->GetCurrentTheme(), current);
    // A theme made without a name is called "Default".
    EXPECT_EQ(CThemeManager::CreateTheme(nullptr, nullptr)->GetName(), "Default");
}

TEST_F(ThemeManagerTest, AssignThemeGivesTheTranscriptTheBuiltInTheme) {
    CThemeManager* manager = CThemeManager::GetThemeMgr(0);
    testsupport::FakeAuxData aux;
    aux.company.name = "Able Reporting";
    aux.hdrFtr[0] = "left";
    std::string name = "Some Theme";
    std::string guid = "12345678-0000-0000-0000-000000000000";
    // Starts as true so that the false expected below must have been written by AssignTheme. The
    // name and GUID are overwritten in the same way, with those of the theme really given.
    bool changed = true;
    EXPECT_FALSE(manager->AssignTheme(aux, name, guid, &changed, true));
    EXPECT_FALSE(changed);
    EXPECT_EQ(aux.theme, manager->GetNoTheme());
    EXPECT_EQ(name, "[No Theme]");
    EXPECT_EQ(guid, kZeroGUID);
    // The built-in theme takes over the transcript's company and header lines, so this one shared
    // object carries the data of the transcript it was last assigned to.
    EXPECT_EQ(manager->GetNoTheme()->GetCompanyInfo().m_strCompanyName, "Able Reporting");
    EXPECT_TRUE(manager->GetNoTheme()->m_bHasHdrFtr);
}

TEST_F(ThemeManagerTest, KeptNewThemesAreCountedApartUntilFreedOrAccepted) {
    CThemeManager* manager = CThemeManager::GetThemeMgr(0);
    // From here on AssignTheme makes a theme for an unknown name and GUID instead of falling back
    // to the built-in one.
    manager->SetKeepNewThemes(true);
    // Taken before the reads, to show later that new themes stay out of the list until they are
    // accepted.
    const std::vector<std::string> heldNames = manager->GetThemeNames();
    struct Read {
        const char* name;
        const char* guid;
        const char* company;
    };
    // The third shares the first's theme (letter case ignored); the fourth names the held one.
    const Read reads[] = {{"Alpha", "11111111-0000-0000-0000-000000000000", "Alpha Reporting"},
                          {"Beta", "22222222-0000-0000-0000-000000000000", "Beta Reporting"},
                          {"ALPHA", "11111111-0000-0000-0000-000000000000", "Other"},
                          {"[No Theme]", kZeroGUID.c_str(), "Held"}};
    std::vector<testsupport::FakeAuxData> auxes(std::size(reads));
    std::vector<bool> answers;
    for (std::size_t i = 0; i < std::size(reads); ++i) {
        auxes[i].company.name = reads[i].company;
        std::string name = reads[i].name, guid = reads[i].guid;
        bool changed = true;
        // The answer tells whether this read made a new theme. Alpha and Beta do, "ALPHA" finds
        // the pending Alpha and the last one finds the held theme, which gives true, true, false,
        // false and a count of 2.
        answers.push_back(manager->AssignTheme(auxes[i], name, guid, &changed, false));
        EXPECT_FALSE(changed);
    }
    EXPECT_EQ(answers, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(manager->GetNewThemeCount(), 2);
    // Needed before the next check, which would also pass if both pointers were null.
    ASSERT_NE(auxes[0].theme, nullptr);
    EXPECT_EQ(auxes[2].theme, auxes[0].theme);
    EXPECT_NE(auxes[1].theme, auxes[0].theme);
    EXPECT_EQ(auxes[3].theme, manager->GetNoTheme());
    EXPECT_TRUE(manager->IsNewTheme(auxes[1].theme));
    EXPECT_EQ(auxes[1].theme->GetName(), "Beta");
    EXPECT_EQ(auxes[1].themeGUID, "22222222-0000-0000-0000-000000000000");
    // Made from the transcript that brought it.
    EXPECT_EQ(auxes[1].theme->GetCompanyInfo().m_strCompanyName, "Beta Reporting");
    // Not known yet.
    EXPECT_EQ(manager->GetThemeNames(), heldNames);
    EXPECT_EQ(manager->GetTheme("Beta"), nullptr);

    // Accepting hands over the very same objects, as the pointer checks below show, so transcripts
    // that already point at Alpha and Beta keep valid themes.
    manager->CommitPendingThemes();
    EXPECT_EQ(manager->GetNewThemeCount(), 0);
    EXPECT_EQ(manager->GetTheme("beta"), auxes[1].theme);
    EXPECT_EQ(manager->GetTheme("Alpha"), auxes[0].theme);
    EXPECT_EQ(manager->GetThemeNames().size(), heldNames.size() + 2);
    // A later read of an accepted theme takes the known one; a new one is freed again.
    testsupport::FakeAuxData again, gamma;
    std::string name = "Alpha", guid = "11111111-0000-0000-0000-000000000000";
    // The "changed" pointer is optional and may be null.
    EXPECT_FALSE(manager->AssignTheme(again, name, guid, nullptr, false));
    EXPECT_EQ(again.theme, auxes[0].theme);
    name = "Gamma";
    guid = "33333333-0000-0000-0000-000000000000";
    EXPECT_TRUE(manager->AssignTheme(gamma, name, guid, nullptr, false));
    EXPECT_EQ(manager->GetNewThemeCount(), 1);
    // Frees only what is still pending, so Alpha and Beta stay and the list keeps its two extra
    // names. The pointer in "gamma" must not be followed after this.
    manager->FreeAll();
    EXPECT_EQ(manager->GetNewThemeCount(), 0);
    EXPECT_EQ(manager->GetTheme("Gamma"), nullptr);
    EXPECT_EQ(manager->GetThemeNames().size(), heldNames.size() + 2);
}

TEST_F(ThemeManagerTest, WithoutKeepingNewThemesEveryTranscriptGetsTheBuiltInTheme) {
    CThemeManager* manager = CThemeManager::GetThemeMgr(0);
    testsupport::FakeAuxData aux;
    std::string name = "Alpha", guid = "11111111-0000-0000-0000-000000000000";
    // Keeping new themes is off in a newly made manager, so an unknown theme is not made and
    // nothing is counted as new.
    EXPECT_FALSE(manager->AssignTheme(aux, name, guid, nullptr, false));
    EXPECT_EQ(aux.theme, manager->GetNoTheme());
    EXPECT_EQ(manager->GetNewThemeCount(), 0);
}

TEST_F(ThemeManagerTest, ACopyKeepsItsInMemoryStationeryAndIsDeletedOnlyAsACopy) {
    CThemeManager* manager = CThemeManager::GetThemeMgr(0);
    CThemeVX* noTheme = manager->GetNoTheme();
    // Stationery taken from a transcript: bytes in memory, no file behind them.
    testsupport::FakeAuxData aux;
    aux.stationery = {CStationery::kRawData, {'B', 'M', 1, 2, 3}, 0, 0, 4};
    std::string name, guid;
    // Puts the stationery into the built-in theme, which is what an empty name and GUID lead to
    // here.
    manager->AssignTheme(aux, name, guid, nullptr, false);

    CThemeVX* copy = manager->MakeCopy(noTheme);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsCopy());
    EXPECT_TRUE(copy->m_bHasStationery);
    ASSERT_NE(copy->GetStationery().GetRawData(), nullptr);
    EXPECT_EQ(*copy->GetStationery().GetRawData(), aux.stationery.data);
    EXPECT_EQ(copy->GetStationery().m_nPosition, 4);
    // The copy has setups of its own, so editing it, as a dialog might, leaves the held theme at
    // 1250.
    copy->GetFullSizePS().m_nLeftMargin = 111;
    EXPECT_EQ(noTheme->GetFullSizePS().m_nLeftMargin, 1250);

    // DeleteCopy takes the pointer by reference and clears it, so the caller is not left with the
    // address of a freed theme.
    manager->DeleteCopy(copy);
    EXPECT_EQ(copy, nullptr);
    CThemeVX* held = noTheme;
    // A held theme is no copy: both the theme and the caller's pointer are left alone. That is why
    // a caller may pass whichever theme it has, even null.
    manager->DeleteCopy(held);
    EXPECT_EQ(held, noTheme);
    EXPECT_EQ(manager->GetNoTheme()->GetName(), "[No Theme]");
    CThemeVX* none = nullptr;
    manager->DeleteCopy(none);
    EXPECT_EQ(manager->MakeCopy(nullptr), nullptr);
}

TEST_F(ThemeManagerTest, AcceptedPageSetupsAreWrittenBack) {
    CThemeManager* manager = CThemeManager::GetThemeMgr(0);
    CThemeVX* noTheme = manager->GetNoTheme();
    noTheme->GetFullSizePS().m_nLeftMargin = 1000;
    SheetNotifier sheet;
    // Each pair of event and code is registered before it is fired. With 14100, code 13 stands for
    // the accepted sheet and 22 for the cancelled one.
    sheet.RegisterProducer(14100, 13);
    sheet.RegisterProducer(14100, 22);

    sheet.Fire(14100, 22);  // a cancelled sheet writes nothing
    EXPECT_FALSE(stored("TranscriptPrintSetup", "LeftMargin"));

    // This event names the theme but leaves its header and footer flag unset, so only page setups
    // are saved.
    CThemeEvent withoutHdrFtr(14100, 13, noTheme);
    sheet.Fire(&withoutHdrFtr);
    EXPECT_EQ(testsupport::decode(*testsupport::SectionStore("TranscriptPrintSetup").value("LeftMargin")),
              testsupport::StoredValue(1000));
    // One accepted sheet saves every setup of the theme and not just its own: these twelve and the
    // transcript's make thirteen.
    for (const char* section :
         {"CondensedTranscriptPrintSetup", "WordIndexPrintSetup", "DictionaryPrintSetup", "FSCoverPrintSetup",
          "ErrataPrintSetup", "WitnessPrintSetup", "PleadingPrintSetup", "CondensedPleadingPrintSetup",
          "DocumentPrintSetup", "CondensedDocumentPrintSetup", "ResearchPrintSetup",
          "CondensedResearchPrintSetup"})
        EXPECT_TRUE(stored(section, "LeftMargin")) << section;
    EXPECT_FALSE(stored("HeaderFooter", "Left Top"));

    CThemeEvent withHdrFtr(14100, 13, noTheme);
    withHdrFtr.m_aFlags[CThemeEvent::kSaveHdrFtrFlag] = 1;
    sheet.Fire(&withHdrFtr);
    EXPECT_TRUE(stored("HeaderFooter", "Left Top"));
    EXPECT_FALSE(stored("CompanyInfo", "CompanyName"));  // company information is never written
}

TEST_F(ThemeManagerTest, APlainAcceptEventSavesTheHeaderAndFooterToo) {
    // The result is not needed, but the manager must exist to receive the event.
    CThemeManager::GetThemeMgr(0);
    SheetNotifier sheet;
    sheet.RegisterProducer(14600, 13);
    // Fired with bare numbers, the event has no theme and no flags to consult, and the header and
    // footer are then saved as well. An event object has to ask for that.
    sheet.Fire(14600, 13);
    EXPECT_TRUE(stored("FSCoverPrintSetup", "LeftMargin"));
    EXPECT_TRUE(stored("HeaderFooter", "Center Top"));
}

TEST_F(ThemeManagerTest, DestroyingWithSaveWritesTheHeaderAndFooterOnlyWhenAsked) {
    CThemeManager* manager = CThemeManager::GetThemeMgr(0);
    // Switches off only the header and footer. The page setups are still saved by the next line.
    manager->m_bSaveHdrFtr = false;  // as the viewer's start-up does
    CThemeManager::DestroyThemeMgr(true);
    EXPECT_TRUE(stored("TranscriptPrintSetup", "LeftMargin"));
    EXPECT_FALSE(stored("HeaderFooter", "Center Top"));

    CThemeManager::GetThemeMgr(0);  // as the import library keeps it: set
    CThemeManager::DestroyThemeMgr(true);
    EXPECT_TRUE(stored("HeaderFooter", "Center Top"));

    CThemeManager::GetThemeMgr(0)->GetNoTheme()->GetFullSizePS().m_nLeftMargin = 4321;
    // The 4321 is dropped with the manager, and the store keeps the 1250 that the saves above
    // wrote.
    CThemeManager::DestroyThemeMgr(false);
    EXPECT_EQ(testsupport::decode(*testsupport::SectionStore("TranscriptPrintSetup").value("LeftMargin")),
              testsupport::StoredValue(1250));
}

TEST_F(ThemeManagerTest, ResetToDefaultsRereadsTheStoredSetupsAndTheHeaderOnlyWhileFlagged) {
    testsupport::SectionStore("TranscriptPrintSetup").WriteInt("LeftMargin", 900);
    testsupport::SectionStore("HeaderFooter").WriteString("Left Top", "stored left");
    CThemeManager* manager = CThemeManager::GetThemeMgr(0);
    CThemeVX* noTheme = manager->GetNoTheme();
    // The unflagged pass comes first and must leave the reporter's header alone, the flagged one
    // must replace it with the stored text. The values in memory are spoiled again in each pass.
    for (bool flag : {false, true}) {
        // What a transcript's reporter theme leaves in memory.
        noTheme->GetFullSizePS().m_nLeftMargin = 4321;
        noTheme->GetCondensedPS().m_nTopMargin = 77;
        noTheme->GetHdrFtr().SetLeft(0, "reporter's left");
        // No theme of this name is held. After the reset the built-in theme has to be the current
        // one again.
        manager->SetCurrentThemeKey("Reporter", "11111111-2222-3333-4444-555555555555");
        manager->m_bSaveHdrFtr = flag;

        manager->ResetToDefaultPrintSetups();
        EXPECT_EQ(noTheme->GetFullSizePS().m_nLeftMargin, 900);
        // Nothing is stored for this margin, so the check only asks that the spoiled 77 is gone.
        EXPECT_NE(noTheme->GetCondensedPS().m_nTopMargin, 77);
        EXPECT_EQ(noTheme->GetHdrFtr().GetLeft(0), flag ? "stored left" : "reporter's left") << flag;
        EXPECT_EQ(manager->GetCurrentTheme(), noTheme);
    }
}

// Made on a stored profile, the manager reads the built-in theme's setups once, in a few
// transactions, and so does a reset to the defaults.
TEST_F(ThemeManagerTest, SetupsAreReadOnceAndInFewTransactions) {
    using plat::reg::HiveDatabase;
    CThemeManager::GetThemeMgr(0);
    // Saves a full profile first, so that the counted runs below read stored values.
    CThemeManager::DestroyThemeMgr(true);

    HiveDatabase::Counts before = HiveDatabase::counts();
    CThemeManager* manager = CThemeManager::GetThemeMgr(0);
    const HiveDatabase::Counts made = HiveDatabase::counts();
    manager->m_bSaveHdrFtr = false;
    manager->ResetToDefaultPrintSetups();
    const HiveDatabase::Counts reset = HiveDatabase::counts();
    // The reset reads the thirteen setups alone; the construction reads them with the
    // theme's own values, its company information and the header and footer.
    const auto madeStatements = made.statements - before.statements;
    const auto resetStatements = reset.statements - made.statements;
    // Shows that the reset really goes to the store, which gives the comparison below a meaningful
    // base.
    EXPECT_GT(resetStatements, 1000u);
    // Reading the setups twice would cost at least double. If the reset took 1200 statements,
    // construction must stay below 1500, while a second reading would bring it to 2400 or more.
    EXPECT_LT(madeStatements, resetStatements * 5 / 4);
    EXPECT_LE(made.transactions - before.transactions, 2u);
    EXPECT_LE(reset.transactions - made.transactions, 2u);
    // Compared with the count from before construction, so neither making the manager nor the
    // reset may write.
    EXPECT_EQ(reset.writes, before.writes);
}
