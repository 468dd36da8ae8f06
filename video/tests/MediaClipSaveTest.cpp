#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controllers/core/OptionsController.h"
#include "display/tests/TestTranscript.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/zip/ZlibEngine.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "tools/testsupport/TestEnvironment.h"
#include "tools/testsupport/VideoSyncFile.h"
#include "video/mediaclips/CreateClipDialog.h"
#include "video/mediaclips/OfficePresentation.h"
#include "video/mediaclips/ui/MediaClipPane.h"
#include "video/mediaclips/ui/SaveClipDialogs.h"
#include "video/tests/PrivateDesktop.h"
#ifdef TESSALY_HAVE_CLIP_PROBE
#include "clipcutter/tests/MediaProbe.h"
#include "tools/testsupport/MediaClipFile.h"
#endif

namespace fs = std::filesystem;
namespace ui = plat::ui;
namespace mb = plat::msgbox;

namespace {

// A pane whose transcript and synchronisation are files of the test, not of a bundle.
class TestPane : public CMediaClipPane {
public:
    using CMediaClipPane::CMediaClipPane;
    std::string transcriptPath;
    std::string syncPath;

protected:
    std::string GetTranscriptPath() override { return transcriptPath; }
    std::string GetTranscriptName() override { return "Vesey: Day 1"; }
    bool OpenDocument(const CContentId&) override { return GetDocument().Open(syncPath); }
};

// Records each job and answers with the next planned result (1 when none is left); a job that
// succeeds writes its target.
struct WritingCutter : IClipCutService {
    bool IsClipSourceSupported(const std::string& path) override {
        std::string ext = ClipPathExtension(path);
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        return ext == ".mpg" || ext == ".wmv";
    }
    bool EnsureWmvSupport(const std::string&) override { return true; }
    int RunClipJob(const std::string& source, const std::string& target, int start, int length) override {
        jobs.push_back({source, target, start, length});
        const int result = jobs.size() <= results.size() ? results[jobs.size() - 1] : 1;
        if (result == 1) testsupport::writeFile(target, "clip of " + source);
        return result;
    }
    struct Job {
        std::string source, target;
        int start, length;
    };
    std::vector<Job> jobs;
    std::vector<int> results;
};

// Answers the boxes from a script of the boxes expected, each with its answer, and keeps their
// texts. A box other than the next one scripted fails the test and is answered No, as is every
// box while nothing is scripted: no answer of a script reaches a question it was not written for.
struct Boxes : mb::Sink {
    struct Answer {
        std::string text;
        int answer;
    };
    int show(const std::string& text, const std::string&, unsigned) override {
        texts.push_back(text);
        if (script.empty()) return mb::IDNO;
        const Answer next = script.front();
        if (next.text != text) {
            ADD_FAILURE() << "The box \"" << text << "\" met the answer scripted for \"" << next.text << "\"";
            return mb::IDNO;
        }
        script.erase(script.begin());
        return next.answer;
    }
    std::vector<std::string> texts;
    std::vector<Answer> script;
};

CTranscriptRange Lines(unsigned page, unsigned first, unsigned last) {
    return CTranscriptRange(CTranscriptPoint(page, first, 0), CTranscriptPoint(page, last, 255));
}
CTranscriptRange Span(unsigned page1, unsigned line1, unsigned page2, unsigned line2) {
    return CTranscriptRange(CTranscriptPoint(page1, line1, 0), CTranscriptPoint(page2, line2, 255));
}

// Two videos: tape1.mpg for pages 1-2 (index 0-1), tape2.wmv for pages 3-4, both beside the
// player's current file.
class MediaClipSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        *RqxGetVideoDataOpts() = CVideoDataOptions();
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        m_previousSink = mb::setSink(&boxes);
        media = testsupport::makeTempDir("clipsave-media");
        out = testsupport::makeTempDir("clipsave-out");
        testsupport::writeFile(media / "tape1.mpg", "mpeg");
        testsupport::writeFile(media / "tape2.wmv", "wmv");
        testsupport::SyncDocument sync;
        testsupport::SyncSource first;
        first.source = "E:\\Depo\\tape1.mpg";
        first.lines = {{0, 1, 1000}, {0, 5, 3000}, {1, 1, 5000}, {1, 5, 7000}};
        testsupport::SyncSource second;
        second.source = "E:\\Depo\\tape2.wmv";
        second.lines = {{2, 1, 500}, {2, 5, 2500}, {3, 1, 4500}};
        sync.sources = {first, second};
        m_syncPath = media / "sync.xml";
        testsupport::writeFile(m_syncPath, testsupport::makeVideoSyncXml(sync));
        m_transcript = WriteTestTranscript("clipsave", 5, 25, 11);
        m_frame.create(ui::WindowKind::TopLevel, {0, 0, 400, 700}, "Panel");
        m_frame.show();
    }
    void TearDown() override {
        EXPECT_TRUE(boxes.script.empty())
            << "an answer was scripted for a box that never came: " << boxes.script.front().text;
        m_pane.reset();
        m_frame.destroy();
        mb::setSink(m_previousSink);
        SetKvoSettingsKey("");
    }
    void CreatePane(const std::string& id, CTranscriptRange range = {}) {
        m_pane = std::make_unique<TestPane>(range);
        m_pane->transcriptPath = m_transcript;
        m_pane->syncPath = m_syncPath.string();
        ASSERT_TRUE(m_pane->Init(CContentId(CContentId::kindTranscript, id)));
        ASSERT_TRUE(m_pane->Create(&m_frame, 0));
        m_pane->moveWindow({0, 0, 400, 600});
        m_pane->SetCutService(&cutter);
        m_pane->SetMediaName((media / "tape1.mpg").string());
        while (!m_pane->GetClips().empty()) {
            SelectRows({0});
            boxes.script = {{"Remove the selected video clip?", mb::IDYES}};
            m_pane->OnRemoveClips();
        }
        boxes.texts.clear();
    }
    void SelectRows(const std::vector<int>& rows) {
        ui::ListView* report = m_pane->GetReport();
        for (int row = 0; row < report->itemCount(); ++row)
            report->setItemState(row, 0, ui::itemstate::kSelected);
        for (int row : rows) report->setItemState(row, ui::itemstate::kSelected, ui::itemstate::kSelected);
    }
    // Clip A in the MPEG source, displayed 12:5 - 13:2; clip B in the WMV, 20:1 - 20:9.
    void AddTwoClips() {
        m_pane->AddClip(Lines(0, 1, 6), Span(12, 5, 13, 2), "first");
        m_pane->AddClip(Lines(2, 1, 6), Lines(20, 1, 9), "second");
    }
    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const auto& job : cutter.jobs) targets.push_back(job.target);
        return targets;
    }
    std::string Out(const std::string& name) const { return (out / name).string(); }

    Boxes boxes;
    WritingCutter cutter;
    fs::path media, out;
    ui::TestDriver m_driver;
    ui::Window m_frame;
    std::unique_ptr<TestPane> m_pane;

private:
    mb::Sink* m_previousSink = nullptr;
    fs::path m_syncPath;
    std::string m_transcript;
};

// Each clip is cut from the video its lines lie in, to a file named after it with that video's
// extension.
TEST_F(MediaClipSaveTest, SeveralClipsAreCutFromTheirOwnSourceWithItsExtension) {
    CreatePane("{S-TWO}");
    AddTwoClips();
    SelectRows({0, 1});
    m_pane->SaveClipsAsVideo(Out("depo.mpg"));
    ASSERT_EQ(cutter.jobs.size(), 2u);
    EXPECT_EQ(cutter.jobs[0].source, (media / "tape1.mpg").string());
    EXPECT_EQ(cutter.jobs[0].target, Out("depo-12_5 - 13_2.mpg"));
    EXPECT_EQ(cutter.jobs[0].start, 1000);
    EXPECT_EQ(cutter.jobs[0].length, 4000);
    EXPECT_EQ(cutter.jobs[1].source, (media / "tape2.wmv").string()) << "not the player's current file";
    EXPECT_EQ(cutter.jobs[1].target, Out("depo-20_1 - 20_9.wmv"));
    EXPECT_EQ(cutter.jobs[1].start, 500);
    EXPECT_EQ(cutter.jobs[1].length, 4000);
    EXPECT_TRUE(boxes.texts.empty());
}

// A clip holds its last line whole: it ends where the next line of its video begins (a line
// without a time of its own is passed over), else at the end of that video: its length from the
// synchronisation, or where its data end when the synchronisation does not say. A clip whose end
// lies in the next video stops at the end of the one it starts in. (Transcript lines are one
// above the synchronisation's numbering.)
TEST_F(MediaClipSaveTest, AClipEndsWhereTheLineAfterItsLastBeginsOrWithItsVideo) {
    CreatePane("{S-ENDS}");
    testsupport::SyncDocument sync;
    testsupport::SyncSource first;
    first.source = "E:\\Depo\\tape1.mpg";
    first.mediaSourceDuration = "9000";
    first.lines = {{0, 1, 1000}, {0, 2, 2000}, {0, 3, 2000}, {0, 4, 3500}, {1, 1, 5000}, {1, 5, 7000}};
    testsupport::SyncSource second;
    second.source = "E:\\Depo\\tape2.wmv";
    second.lines = {{2, 1, 500}, {2, 5, 2500}, {3, 1, 4500}};
    sync.sources = {first, second};
    testsupport::writeFile(media / "ends.xml", testsupport::makeVideoSyncXml(sync));
    ASSERT_TRUE(m_pane->GetDocument().Open((media / "ends.xml").string()));
    constexpr int kToTheEnd = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        CTranscriptRange range;
        int start, end;
    } cases[] = {
        {"one line", Lines(0, 2, 2), 1000, 2000},
        {"the next line has no time of its own", Lines(0, 2, 3), 1000, 3500},
        {"the next line is on the next page", Lines(0, 5, 9), 3500, 5000},
        {"the last line of the video", Lines(1, 6, 9), 7000, 9000},
        {"over two videos", Span(1, 2, 2, 6), 5000, 9000},
        {"the second video's first line", Lines(2, 2, 2), 500, 2500},
        {"the last line of a video of unknown length", Lines(3, 2, 5), 4500, kToTheEnd},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cutter.jobs.clear();
        while (!m_pane->GetClips().empty()) {
            SelectRows({0});
            boxes.script = {{"Remove the selected video clip?", mb::IDYES}};
            m_pane->OnRemoveClips();
        }
        m_pane->AddClip(c.range, c.range, c.name);
        SelectRows({0});
        boxes.script = {{"Would you like to view the new video clip?", mb::IDNO}};
        m_pane->SaveClipsAsVideo(Out("end" + std::to_string(++made) + ".mpg"));
        ASSERT_EQ(cutter.jobs.size(), 1u);
        EXPECT_EQ(cutter.jobs[0].start, c.start);
        EXPECT_EQ(cutter.jobs[0].length, c.end - c.start);
    }
}

// The overwrite question names the file that would be written (the source's extension), and
// its answer decides for that clip alone or for the save.
TEST_F(MediaClipSaveTest, OverwriteQuestionsForSeveralClips) {
    struct Case {
        const char* existing;
        std::vector<int> answers;
        std::vector<std::string> cut;
        bool asked;
    };
    const Case cases[] = {
        {"depo-12_5 - 13_2.mpg", {mb::IDNO}, {"depo-20_1 - 20_9.wmv"}, true},
        {"depo-12_5 - 13_2.mpg", {mb::IDCANCEL}, {}, true},
        {"depo-12_5 - 13_2.mpg", {mb::IDYES}, {"depo-12_5 - 13_2.mpg", "depo-20_1 - 20_9.wmv"}, true},
        // The chosen extension is not the one written: no question about it.
        {"depo-20_1 - 20_9.mpg", {}, {"depo-12_5 - 13_2.mpg", "depo-20_1 - 20_9.wmv"}, false},
    };
    CreatePane("{S-OVER}");
    AddTwoClips();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing + std::string(" ") + std::to_string(c.answers.size() ? c.answers[0] : 0));
        fs::remove_all(out);
        fs::create_directories(out);
        testsupport::writeFile(out / c.existing, "old");
        cutter.jobs.clear();
        boxes.texts.clear();
        for (const int answer : c.answers)
            boxes.script.push_back(
                {"The following file already exists\n" + Out(c.existing) + "\nOverwrite the file?", answer});
        SelectRows({0, 1});
        m_pane->SaveClipsAsVideo(Out("depo.mpg"));
        std::vector<std::string> expected;
        for (const std::string& name : c.cut) expected.push_back(Out(name));
        EXPECT_EQ(Targets(), expected);
        if (c.asked) {
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0],
                      "The following file already exists\n" + Out(c.existing) + "\nOverwrite the file?");
        } else {
            EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0];
        }
    }
}

// One clip: a name typed with another extension asks about the file the source's extension
// gives, and the file offered for viewing is the one made.
TEST_F(MediaClipSaveTest, OneClipAsksAboutAndOffersTheFileItMakes) {
    struct Case {
        const char* existing;
        std::vector<int> answers;
        std::vector<std::string> texts;
        bool cut;
    };
    const std::string made = Out("one.wmv");
    const std::string question = "The following file already exists\n" + made + "\nOverwrite the file?";
    const std::string view = "Would you like to view the new video clip?";
    const Case cases[] = {
        {"one.wmv", {mb::IDNO}, {question}, false},
        {"one.wmv", {mb::IDYES, mb::IDNO}, {question, view}, true},
        {"one.mpg", {mb::IDNO}, {view}, true},
    };
    CreatePane("{S-ONE}");
    AddTwoClips();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing + std::string(" ") + std::to_string(c.answers[0]));
        fs::remove_all(out);
        fs::create_directories(out);
        testsupport::writeFile(out / c.existing, "old");
        cutter.jobs.clear();
        boxes.texts.clear();
        for (std::size_t i = 0; i < c.answers.size(); ++i) boxes.script.push_back({c.texts[i], c.answers[i]});
        SelectRows({1});
        m_pane->SaveClipsAsVideo(Out("one.mpg"));
        EXPECT_EQ(boxes.texts, c.texts);
        EXPECT_EQ(Targets(), c.cut ? std::vector<std::string>{made} : std::vector<std::string>{});
    }
}

// Without the player's file, or without the clip's video beside it, nothing is cut and the
// user is told; a presentation is then not written either.
TEST_F(MediaClipSaveTest, NoVideoFileToCutFromFailsWithTheMessage) {
    CreatePane("{S-NOFILE}");
    AddTwoClips();
    struct Case {
        const char* name;
        std::string player;
        int row;
        std::string failed;
    };
    const Case cases[] = {
        {"no player file", "", 0, Out("gone.mpg")},
        {"source missing", (media / "tape1.mpg").string(), 1, Out("gone.wmv")},
    };
    fs::remove(media / "tape2.wmv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cutter.jobs.clear();
        boxes.texts.clear();
        boxes.script = {{"Failed to create video clip file to\n" + c.failed, mb::IDOK}};
        m_pane->SetMediaName(c.player);
        SelectRows({c.row});
        m_pane->SaveClipsAsVideo(Out("gone.mpg"));
        EXPECT_TRUE(cutter.jobs.empty());
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Failed to create video clip file to\n" + c.failed})
            << "no offer to view a file that does not exist";

        boxes.texts.clear();
        m_pane->SaveAsPpt(Out("gone.pptx"));
        EXPECT_FALSE(fs::exists(Out("gone.pptx")));
        EXPECT_EQ(boxes.texts.size(), 1u);
    }

    // A cut that fails is reported once, and no file is offered for viewing.
    m_pane->SetMediaName((media / "tape1.mpg").string());
    cutter.results = {0};
    boxes.texts.clear();
    boxes.script = {{"Failed to create video clip file to\n" + Out("failed.mpg"), mb::IDOK}};
    SelectRows({0});
    m_pane->SaveClipsAsVideo(Out("failed.mpg"));
    EXPECT_EQ(cutter.jobs.size(), 1u);
    EXPECT_EQ(boxes.texts,
              std::vector<std::string>{"Failed to create video clip file to\n" + Out("failed.mpg")});
}

TEST_F(MediaClipSaveTest, CancelDuringTheSecondOfThreeKeepsTheFirst) {
    CreatePane("{S-CANCEL}");
    AddTwoClips();
    m_pane->AddClip(Lines(1, 1, 5), Span(14, 1, 14, 5), "third");
    cutter.results = {1, 2};
    SelectRows({0, 1, 2});
    m_pane->SaveClipsAsVideo(Out("depo.mpg"));
    EXPECT_EQ(Targets(),
              (std::vector<std::string>{Out("depo-12_5 - 13_2.mpg"), Out("depo-20_1 - 20_9.wmv")}));
    EXPECT_TRUE(fs::exists(Out("depo-12_5 - 13_2.mpg")));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Video clip creation canceled"});

    // The same cancel ends a presentation without writing it.
    cutter.jobs.clear();
    cutter.results = {1, 2};
    boxes.texts.clear();
    m_pane->SaveAsPpt(Out("deck.pptx"));
    EXPECT_EQ(cutter.jobs.size(), 2u);
    EXPECT_FALSE(fs::exists(Out("deck.pptx")));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Video clip creation canceled"});
}

#ifdef TESSALY_HAVE_CLIP_PROBE
// The clip jobs for real: a clip in the second video is cut from that video's file, found beside
// the player's current one (the first video is too short to hold it).
TEST_F(MediaClipSaveTest, AClipOfTheSecondVideoIsCutFromItsFile) {
    CreatePane("{S-REAL}");
    std::string error;
    ASSERT_TRUE(testsupport::writeNumberedClip((media / "a.mpg").string(), testsupport::ClipFormat::Mpeg, 2.0,
                                               {}, &error))
        << error;
    ASSERT_TRUE(testsupport::writeNumberedClip((media / "b.mpg").string(), testsupport::ClipFormat::Mpeg, 5.0,
                                               {}, &error))
        << error;
    testsupport::SyncDocument sync;
    testsupport::SyncSource first;
    first.source = "D:\\a.mpg";
    first.lines = {{0, 1, 100}, {0, 5, 1500}};
    testsupport::SyncSource second;
    second.source = "D:\\b.mpg";
    second.lines = {{1, 1, 3000}, {1, 5, 4000}};
    sync.sources = {first, second};
    testsupport::writeFile(media / "ab.xml", testsupport::makeVideoSyncXml(sync));
    ASSERT_TRUE(m_pane->GetDocument().Open((media / "ab.xml").string()));
    m_pane->SetMediaName((media / "a.mpg").string());
    m_pane->SetCutService(nullptr);
    m_pane->AddClip(Lines(1, 1, 6), Lines(2, 1, 6), "later");
    SelectRows({0});
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& progress) {
        EXPECT_TRUE(testsupport::waitUntil([&] { return progress.isEnded(); }, [] { ui::runEventsFor(20); }))
            << "the cut did not end";
        return ui::IDCANCEL;
    });
    boxes.script = {{"Would you like to view the new video clip?", mb::IDNO}};
    m_pane->SaveClipsAsVideo(Out("later.mpg"));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Would you like to view the new video clip?"});
    const cliptest::MediaProbe probe = cliptest::probeMedia(Out("later.mpg"));
    ASSERT_FALSE(probe.frameNumbers.empty());
    EXPECT_EQ(probe.frameNumbers.front(), 75);
    EXPECT_EQ(probe.frameNumbers.back(), 124) << "the clip of the video's last line runs to its end";
}
#endif

std::map<std::string, std::string> ReadPackage(const std::string& path) {
    std::map<std::string, std::string> parts;
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
    if (!archive) return parts;
    for (int i = 0; i < engine.GetEntryCount(archive); ++i) {
        std::vector<std::uint8_t> bytes;
        engine.ReadWholeEntry(archive, i, bytes);
        parts[engine.GetEntryName(archive, i)].assign(bytes.begin(), bytes.end());
    }
    engine.CloseArchive(archive);
    return parts;
}

int SlideCount(const std::string& path) {
    std::string error;
    const auto deck = office::Presentation::Open(path, error);
    return deck ? deck->SlideCount() : -1;
}

// Save As through its dialog: a presentation of the two clips, in selection order, each slide
// with the clip's lines and a link to the clip file made beside the deck; then the existing
// deck is appended to or overwritten as the exists dialog says.
TEST_F(MediaClipSaveTest, SaveAsPresentationThroughTheDialog) {
    CreatePane("{S-DECK}");
    AddTwoClips();
    SelectRows({1, 0});
    const std::string deck = Out("deck.pptx");
    std::string proposed, afterTypeChange;
    m_driver.onNextDialog([&](ui::Dialog& dialog) {
        auto& file = dynamic_cast<ui::FileDialog&>(dialog);
        proposed = file.typedName();
        file.setTypedName("clip.mpg");
        file.pickType(2);
        afterTypeChange = file.typedName();
        file.setTypedName(deck);
        file.accept();
        return ui::IDOK;
    });
    // The desktop has a program for presentations: the written deck is offered for opening.
    PrivateDesktop::installProgram("slides", PrivateDesktop::kPptx);
    boxes.script = {{"Open new slide in PowerPoint?", mb::IDNO}};  // not opened afterwards
    m_pane->OnSaveClips();
    EXPECT_EQ(proposed, "Vesey_ Day 1") << "the transcript's name for several clips";
    EXPECT_EQ(afterTypeChange, "clip.pptx");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Open new slide in PowerPoint?"});
    EXPECT_EQ(Targets(), (std::vector<std::string>{Out("deck-12_5 - 13_2.mpg"), Out("deck-20_1 - 20_9.wmv")}))
        << "in the list's order";
    const auto parts = ReadPackage(deck);
    ASSERT_EQ(SlideCount(deck), 2);
    const std::string slide1 = parts.at("ppt/slides/slide1.xml");
    EXPECT_NE(slide1.find("first"), std::string::npos);
    EXPECT_NE(slide1.find("11:01  Page 1 line 1"), std::string::npos) << slide1;
    EXPECT_NE(slide1.find("11:05  Page 1 line 5"), std::string::npos);
    EXPECT_NE(parts.at("ppt/slides/_rels/slide1.xml.rels").find("deck-12_5%20-%2013_2.mpg"),
              std::string::npos)
        << parts.at("ppt/slides/_rels/slide1.xml.rels");
    EXPECT_NE(parts.at("ppt/slides/slide2.xml").find("13:01  Page 3 line 1"), std::string::npos);
    EXPECT_NE(parts.at("ppt/slides/_rels/slide2.xml.rels").find("deck-20_1%20-%2020_9.wmv"),
              std::string::npos);

    // The deck exists: Cancel leaves it, Append adds a slide, Overwrite keeps only the new one.
    struct Case {
        int button;
        int choice;
        int slides;
    };
    const Case cases[] = {{ui::IDCANCEL, 0, 2}, {ui::IDOK, 0, 3}, {ui::IDOK, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        SelectRows({0});
        std::string text;
        m_driver.onNextDialog([&](ui::Dialog& dialog) {
            text = dialog.itemText(CPresentationExistsDlg::IDC_FILE_TEXT);
            if (c.choice == 1) {
                dialog.item<ui::Button>(CPresentationExistsDlg::IDC_APPEND).setCheck(0);
                dialog.item<ui::Button>(CPresentationExistsDlg::IDC_OVERWRITE).setCheck(1);
            }
            if (c.button == ui::IDOK) dialog.routeCommand(ui::IDOK);
            return c.button;
        });
        // A deck written is offered for opening: not opened here. The clip files beside it are
        // written again without a question.
        if (c.button == ui::IDOK) boxes.script = {{"Open new slide in PowerPoint?", mb::IDNO}};
        m_pane->SaveAsPpt(deck);
        EXPECT_EQ(text, "The file deck.pptx already exists.");
        EXPECT_EQ(SlideCount(deck), c.slides);
    }
}

TEST_F(MediaClipSaveTest, SaveAsOffersTheSourcesTypeOrRefusesAnotherSource) {
    CreatePane("{S-TYPE}");
    m_pane->AddClip(Lines(0, 1, 5), Span(12, 5, 13, 2), "A/B: c?");
    SelectRows({0});
    std::string proposed;
    m_driver.onNextDialog([&](ui::Dialog& dialog) {
        proposed = dynamic_cast<ui::FileDialog&>(dialog).typedName();
        return ui::IDCANCEL;
    });
    m_pane->OnSaveClips();
    EXPECT_EQ(proposed, "A-B_ c. 12_5");
    EXPECT_TRUE(cutter.jobs.empty());

    // A source that is neither MPEG nor Windows Media.
    struct AviCutter : WritingCutter {
        bool IsClipSourceSupported(const std::string&) override { return false; }
    } avi;
    m_pane->SetCutService(&avi);
    m_pane->OnSaveClips();
    EXPECT_EQ(boxes.texts,
              std::vector<std::string>{"Video clips can only be saved from MPEG and WMV video files."});
    EXPECT_EQ(m_driver.dialogCaptions().size(), 1u) << "no save dialog";
}

// New clips: the selection must lie within the synchronised lines, and a selection over two
// videos is made only after the question.
TEST_F(MediaClipSaveTest, NewClipRefusalsAndTheTwoVideosQuestion) {
    struct Case {
        const char* name;
        CTranscriptRange range;
        std::vector<int> answers;
        std::vector<std::string> texts;
        bool dialog;
    };
    const std::string twoVideos =
        "The selected text spans more than one video file.  The clip will stop at the end of the first "
        "video.  "
        "Would you like to continue?";
    const Case cases[] = {
        {"before the first line",
         Lines(0, 0, 3),
         {},
         {"The begining of the selection does not have corresponding video sync information."},
         false},
        {"after the last line",
         Span(3, 0, 3, 2),
         {},
         {"The end of the selection does not have corresponding video sync information."},
         false},
        {"two videos, No", Span(1, 2, 2, 3), {mb::IDNO}, {twoVideos}, false},
        {"two videos, Yes", Span(1, 2, 2, 3), {mb::IDYES}, {twoVideos}, true},
        {"one video", Lines(1, 2, 4), {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreatePane("{S-NEW}", c.range);
        for (const int answer : c.answers) boxes.script.push_back({c.texts[0], answer});
        std::string title;
        ui::TestDriver driver;
        driver.onNextDialog([&](ui::Dialog& dialog) {
            title = dialog.text();
            dialog.routeCommand(ui::IDOK);
            return ui::IDOK;
        });
        m_pane->OnNewClip();
        EXPECT_EQ(boxes.texts, c.texts);
        EXPECT_EQ(m_pane->GetClips().size(), c.dialog ? 1u : 0u);
        EXPECT_EQ(m_pane->GetRange().GetStart() == m_pane->GetRange().GetEnd(), !c.dialog)
            << "a refused range is emptied";
        if (c.dialog) {
            // The title names the printed lines (first page number 11).
            const CTranscriptRange& r = c.range;
            EXPECT_EQ(title, "Create Video Clip: " + std::to_string(r.GetStart().GetPage() + 11) + ":" +
                                 std::to_string(r.GetStart().GetLine()) + " - " +
                                 std::to_string(r.GetEnd().GetPage() + 11) + ":" +
                                 std::to_string(r.GetEnd().GetLine()));
        }
        m_pane.reset();
    }
}

#ifdef TESSALY_HAVE_CLIP_PROBE
// The names typed are the names written: a deck named with accented letters and curly quotes, and
// its clip file named after it, lie on disk with exactly those characters (in UTF-8), the slide
// links that clip file, and the clip's description with the same characters is on the slide.
TEST_F(MediaClipSaveTest, ADeckAndItsClipKeepTheAccentsAndCurlyQuotesTyped) {
    CreatePane("{S-NAMES}");
    std::string error;
    ASSERT_TRUE(testsupport::writeNumberedClip((media / "a.mpg").string(), testsupport::ClipFormat::Mpeg, 3.0,
                                               {}, &error))
        << error;
    testsupport::SyncDocument sync;
    testsupport::SyncSource only;
    only.source = "D:\\a.mpg";
    only.lines = {{0, 1, 400}, {0, 2, 1200}, {0, 3, 2000}};
    sync.sources = {only};
    testsupport::writeFile(media / "names.xml", testsupport::makeVideoSyncXml(sync));
    ASSERT_TRUE(m_pane->GetDocument().Open((media / "names.xml").string()));
    m_pane->SetMediaName((media / "a.mpg").string());
    m_pane->SetCutService(nullptr);
    m_pane->AddClip(Lines(0, 2, 3), Lines(3, 3, 4), "T\xe9moin \x93Vesey\x94 \x96 bay four");
    SelectRows({0});
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& progress) {
        EXPECT_TRUE(testsupport::waitUntil([&] { return progress.isEnded(); }, [] { ui::runEventsFor(20); }))
            << "the cut did not end";
        return ui::IDCANCEL;
    });
    PrivateDesktop::installProgram("slides", PrivateDesktop::kPptx);
    boxes.script = {{"Open new slide in PowerPoint?", mb::IDNO}};
    m_pane->SaveAsPpt(Out("Pr\xe9sentation \x93Vesey\x94.pptx"));
    const fs::path deck = out / "Pr\xc3\xa9sentation \xe2\x80\x9cVesey\xe2\x80\x9d.pptx";
    const fs::path clip = out / "Pr\xc3\xa9sentation \xe2\x80\x9cVesey\xe2\x80\x9d-3_3 - 3_4.mpg";
    ASSERT_TRUE(fs::exists(deck));
    EXPECT_TRUE(fs::exists(clip));
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2) << "no other name";
    const auto parts = ReadPackage(Out("Pr\xe9sentation \x93Vesey\x94.pptx"));  // the program's name for it
    EXPECT_NE(parts.at("ppt/slides/slide1.xml")
                  .find("T\xc3\xa9moin \xe2\x80\x9cVesey\xe2\x80\x9d \xe2\x80\x93 bay four"),
              std::string::npos);
    EXPECT_NE(parts.at("ppt/slides/_rels/slide1.xml.rels")
                  .find("Pr%C3%A9sentation%20%E2%80%9CVesey%E2%80%9D-3_3%20-%203_4.mpg"),
              std::string::npos)
        << parts.at("ppt/slides/_rels/slide1.xml.rels");
}
#endif

}  // namespace
