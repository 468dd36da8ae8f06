/*
 * Checks how the option classes load, normalise and store their values in the registry, and which
 * change events they fire. Tests plant or read values through the fixture's registry helpers, work
 * on options held by the controller or on separate objects, and compare the event kinds gathered
 * by a recording consumer. The consumer has to exist before the change under test, since it
 * subscribes in its constructor. Destroying the controller writes the options it has created, so
 * the fixture does that before it clears the settings key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controllers/core/OptionsController.h"
#include "foundation/events/EventDispatcher.h"
#include "platform/reg/Registry.h"

namespace {

// Keeps the kinds in order of arrival, so tests can compare sequences as well as counts. In these
// tests 7 comes from the word index options, 8 from the transcript options, 2 from video and 10
// from PDF export.
class RecordingConsumer : public CEventConsumer {
public:
    RecordingConsumer() { Subscribe(COptionsControllerEvent::kCategory, COptionsControllerEvent::kCode); }
    const char* GetRegistryName() override { return "RecordingConsumer"; }
    void OnEvent(CKvoEvent* event) override {
        auto* options = dynamic_cast<COptionsControllerEvent*>(event);
        // Returns from the handler on a foreign event type, before the pointer is used below.
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->m_bFlag, 1);
        EXPECT_EQ(options->m_nValue, 0);
        kinds.push_back(options->m_nKind);
    }
    std::vector<int> kinds;
};

class OptionsControllerTest : public ::testing::Test {
protected:
    void SetUp() override { SetKvoSettingsKey(kOrvikZevudezirSettingsKey); }
    void TearDown() override {
        RqxDestroyOptionsController();
        SetKvoSettingsKey("");
    }

    static plat::reg::Key section(const std::string& name) {
        plat::reg::Key key;
        // Opened, not created, so that looking for a section does not make one. The callers test
        // the returned key before they use it, as the section may be missing.
        plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .open(std::string(kOrvikZevudezirSettingsKey) + "\\Settings\\" + name, plat::reg::kAllAccess,
                  key);
        return key;
    }
    // Creates the section when needed, so a value can be planted before any options object has
    // loaded.
    static void writeDword(const std::string& sectionName, const char* name, std::uint32_t value) {
        plat::reg::Key key;
        plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .create(std::string(kOrvikZevudezirSettingsKey) + "\\Settings\\" + sectionName,
                    plat::reg::kAllAccess, key);
        ASSERT_EQ(key.setValue(name, plat::reg::kTypeDword, &value, sizeof value), plat::reg::kSuccess);
    }
    static bool hasValue(const std::string& sectionName, const char* name) {
        plat::reg::Key key = section(sectionName);
        std::uint32_t type = 0, size = 0;
        // No buffer is passed: the query then reports whether the value exists without fetching
        // it.
        return key && key.queryValue(name, &type, nullptr, &size) == plat::reg::kSuccess;
    }
    static std::uint32_t dword(const std::string& sectionName, const char* name) {
        plat::reg::Key key = section(sectionName);
        // Starts at 0xFFFFFFFF, which is what the caller gets when the section or value is
        // missing; a real 0 or 1 cannot be mistaken for that.
        std::uint32_t value = 0xFFFFFFFF, type = 0, size = sizeof value;
        if (key) key.queryValue(name, &type, &value, &size);
        return value;
    }
};

}  // namespace

// Nothing is stored when this test starts, so the values seen are the built-in ones. The second
// request for the controller must return the same object.
TEST_F(OptionsControllerTest, DefaultsOfTheThreeOptionClasses) {
    COptionsController* controller = RqxGetOptionsController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller, RqxGetOptionsController());

    const CTranscriptDisplayOptions& tx = *controller->GetTranscriptDisplayOptions();
    EXPECT_EQ(tx.m_nBoldMode, 3);
    EXPECT_FALSE(tx.m_bShowTimeStamps);
    EXPECT_TRUE(tx.m_bUseReporterSettings);
    EXPECT_TRUE(tx.m_bIncludePageLine);
    EXPECT_TRUE(tx.m_bIncludeCitation);

    const CWordIndexDisplayOptions& wi = *controller->GetWordIndexDisplayOptions();
    EXPECT_FALSE(wi.m_bShowPreview);
    EXPECT_TRUE(wi.m_bPreviewByQA);
    EXPECT_EQ(wi.m_nNumLines, 2);
    EXPECT_TRUE(wi.m_bTranscriptWIDisplay && wi.m_bDocumentWIDisplay && wi.m_bGeneralWIDisplay);

    const CVideoDataOptions& video = *RqxGetVideoDataOpts();
    EXPECT_EQ(video.m_strDrives, "CDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(video.m_nNumLines, 0);
    EXPECT_EQ(video.m_nVolume, 75);
    EXPECT_FALSE(video.m_bMute);
    EXPECT_TRUE(video.m_bNoHttpsWarning);
    EXPECT_TRUE(video.m_bShowVideoPane);
    EXPECT_FALSE(video.m_bEnableContextMenu);
    EXPECT_EQ(video.m_strVideoURL, kDefaultVideoURL);
}

TEST_F(OptionsControllerTest, StoredValuesAreNormalisedOnLoad) {
    struct Case {
        std::uint32_t stored;
        int loaded;
    };
    // A bold mode that is not accepted falls back to the default 3, not to the nearest accepted
    // value: 7 becomes 3 while 4 stays 4.
    for (Case c : {Case{7, 3}, Case{4, 4}, Case{0, 0}, Case{2, 2}, Case{0xFFFFFFFF, 3}}) {
        writeDword("TranscriptDisplay", "BoldMode", c.stored);
        CTranscriptDisplayOptions options;
        options.Load();
        EXPECT_EQ(options.m_nBoldMode, c.loaded) << c.stored;
    }
    // The line count is clamped to 1 to 10 instead: 25 becomes 10 and 0 becomes 1. 0xFFFFFFFF ends
    // at 1, not 10, because it is taken as the signed value -1.
    for (Case c : {Case{0, 1}, Case{25, 10}, Case{10, 10}, Case{1, 1}, Case{0xFFFFFFFF, 1}}) {
        writeDword("WordIndex", "NumLines", c.stored);
        CWordIndexDisplayOptions options;
        options.Load();
        EXPECT_EQ(options.m_nNumLines, c.loaded) << c.stored;
    }
}

TEST_F(OptionsControllerTest, SavingClampsTheWordIndexLineCount) {
    CWordIndexDisplayOptions options;
    options.m_nNumLines = 12;
    options.Save(false);
    // The clamp changes the object as well as the stored value, so memory and registry agree after
    // a save.
    EXPECT_EQ(options.m_nNumLines, 10);
    EXPECT_EQ(dword("WordIndex", "NumLines"), 10u);
}

TEST_F(OptionsControllerTest, ApplyWritesAndFiresOnlyOnChange) {
    RecordingConsumer consumer;
    COptionsController* controller = RqxGetOptionsController();
    CTranscriptDisplayOptions* tx = controller->GetTranscriptDisplayOptions();
    CWordIndexDisplayOptions* wi = controller->GetWordIndexDisplayOptions();

    // Applying an equal copy must neither fire nor write. The same copies are then changed one
    // field at a time, so each later Apply differs from the live options in that field alone.
    CTranscriptDisplayOptions txCopy(*tx);
    tx->Apply(txCopy);
    CWordIndexDisplayOptions wiCopy(*wi);
    wi->Apply(wiCopy);
    EXPECT_TRUE(consumer.kinds.empty());
    // Loading creates the sections; nothing was written into them.
    EXPECT_FALSE(hasValue("TranscriptDisplay", "BoldMode"));
    EXPECT_FALSE(hasValue("WordIndex", "NumLines"));

    txCopy.m_bShowTimeStamps = true;
    tx->Apply(txCopy);
    EXPECT_EQ(consumer.kinds, std::vector<int>{8});
    EXPECT_TRUE(tx->m_bShowTimeStamps);
    // The whole class is written, not only the changed value.
    for (const char* name :
         {"BoldMode", "ShowTimeStamps", "UseReporterSettings", "IncludePageLine", "IncludeCitation2"})
        EXPECT_TRUE(hasValue("TranscriptDisplay", name)) << name;
    EXPECT_EQ(dword("TranscriptDisplay", "ShowTimeStamps"), 1u);

    wiCopy.m_nNumLines = 5;
    wi->Apply(wiCopy);
    // Each Apply that changes something adds exactly one event: 8 from the transcript options
    // above, then 7 from the word index options.
    EXPECT_EQ(consumer.kinds, (std::vector<int>{8, 7}));
    for (const char* name : {"ShowPreview", "PreviewByQA", "NumLines", "TranscriptWIDisplay",
                             "DocumentWIDisplay", "GeneralWIDisplay"})
        EXPECT_TRUE(hasValue("WordIndex", name)) << name;

    // A muted controller fires nothing.
    controller->m_bMute = 1;
    // A real change, 5 to 6, so an event would be due without the mute; the count stays at 2.
    wiCopy.m_nNumLines = 6;
    wi->Apply(wiCopy);
    EXPECT_EQ(consumer.kinds.size(), 2u);
    controller->m_bMute = 0;
}

TEST_F(OptionsControllerTest, VideoSaveLeavesTheReadOnlyValuesAlone) {
    RecordingConsumer consumer;
    CVideoDataOptions* video = RqxGetVideoDataOpts();
    ASSERT_NE(video, nullptr);
    // Both fields are changed in memory but must not reach the registry: a save leaves out
    // EnableContextMenu and VideoURL, while Drives and ShowVideoPane are written.
    video->m_bEnableContextMenu = true;
    video->m_strVideoURL = "elsewhere.example";
    video->m_nVolume = -5;
    video->Store("ignored");
    EXPECT_EQ(consumer.kinds, std::vector<int>{2});
    EXPECT_FALSE(hasValue("Video", "EnableContextMenu"));
    EXPECT_FALSE(hasValue("Video", "VideoURL"));
    EXPECT_TRUE(hasValue("Video", "Drives"));
    EXPECT_TRUE(hasValue("Video", "ShowVideoPane"));

    // A fresh object sees only what was stored. The volume returns as -5, so it is not clamped as
    // the line count is, and the URL is the default again because the changed one was not saved.
    CVideoDataOptions reread;
    reread.Load();
    EXPECT_EQ(reread.m_nVolume, -5);
    EXPECT_EQ(reread.m_strVideoURL, kDefaultVideoURL);

    // The context-menu flag is reread only when asked.
    writeDword("Video", "EnableContextMenu", 0);
    // With false the answer is the member, still true from above; with true the stored 0 is read
    // and wins.
    EXPECT_TRUE(video->GetEnableContextMenu(false));
    EXPECT_FALSE(video->GetEnableContextMenu(true));
}

TEST_F(OptionsControllerTest, PdfOptionsKeepTheirFirstFlagAndNotifyKindTen) {
    RecordingConsumer consumer;
    COptionsController* controller = RqxGetOptionsController();
    // The argument counts only on the call that creates the options. The later call with false
    // returns the same object, and its flag stays true.
    pub4compat::CPdfExportOptions* first = controller->GetPdfExportOptions(true);
    EXPECT_TRUE(first->m_bViewerKey);
    EXPECT_EQ(controller->GetPdfExportOptions(false), first);
    EXPECT_TRUE(first->m_bViewerKey);

    // The edit is made on a copy, because SetOptions compares or takes over from another object;
    // the live options change and fire once, with kind 10.
    pub4compat::CPdfExportOptions edited(*first);
    edited.m_nJpegQuality = 50;
    first->SetOptions(edited);
    EXPECT_EQ(consumer.kinds, std::vector<int>{10});
}

TEST_F(OptionsControllerTest, SaveAllFiresInItsOrder) {
    RecordingConsumer consumer;
    COptionsController* controller = RqxGetOptionsController();
    // All four option sets are requested first, in the order PDF, video, transcript, word index.
    // The events arrive as 7, 8, 2, 10, so the order belongs to SaveAll and not to creation.
    controller->GetPdfExportOptions(false);
    controller->GetVideoDataOptions();
    controller->GetTranscriptDisplayOptions();
    controller->GetWordIndexDisplayOptions();
    controller->SaveAll(true);
    EXPECT_EQ(consumer.kinds, (std::vector<int>{7, 8, 2, 10}));
}

TEST_F(OptionsControllerTest, ExitWritesOnlyWhatWasCreated) {
    RecordingConsumer consumer;
    COptionsController* controller = RqxGetOptionsController();
    // The field is set directly, without Apply, so nothing has been stored or announced yet.
    // Destroying the controller writes it, and does so without firing an event.
    controller->GetTranscriptDisplayOptions()->m_nBoldMode = 1;
    RqxDestroyOptionsController();
    EXPECT_TRUE(consumer.kinds.empty());
    EXPECT_EQ(dword("TranscriptDisplay", "BoldMode"), 1u);
    // These option sets were never requested from the controller, so it has no objects for them to
    // write on exit and their values stay absent.
    EXPECT_FALSE(hasValue("WordIndex", "NumLines"));
    EXPECT_FALSE(hasValue("Video", "Drives"));
    EXPECT_FALSE(hasValue("PdfExport", "PdfMethod"));
}
