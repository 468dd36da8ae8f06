/*
 * Checks the clip records apart from the pane: the texts made from a clip's ranges and
 * description, and the archiver that keeps clip lists in the registry. The archiver tests save and
 * load through CVideoClipForUIArchiver but also read or write the keys directly, which pins the
 * layout itself: one subkey per clip, numbered from 0, under the transcript id. Ids differ between
 * those tests because the fixture does not delete what was saved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/reg/Registry.h"
#include "video/mediaclips/VideoClipForUI.h"

namespace {

CTranscriptRange R(unsigned p1, unsigned l1, unsigned p2, unsigned l2) {
    return CTranscriptRange(CTranscriptPoint(p1, l1, 0), CTranscriptPoint(p2, l2, 0));
}

TEST(VideoClipForUITest, LocationTextPrefersPrintedRangeAndFallsBackToPageIndex) {
    struct Case {
        CTranscriptRange range, displayed;
        const char* expected;
    } cases[] = {
        {R(11, 5, 12, 2), R(12, 5, 13, 2), "12:5 - 13:2"},
        {R(11, 5, 12, 2), CTranscriptRange(), "12:5 - 13:2"},  // page index + 1
        {R(0, 3, 0, 9), CTranscriptRange(), "1:3 - 1:9"},
        {CTranscriptRange(), CTranscriptRange(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVideoClipForUI(c.range, c.displayed, "d").GetLocationText(), c.expected);
}

TEST(ClipDialogTitleTest, NamesTheRangeOrSeveralClips) {
    EXPECT_EQ(MakeClipDialogTitle(R(12, 3, 14, 25), true), "Create Video Clip: 12:3 - 14:25");
    EXPECT_EQ(MakeClipDialogTitle(R(12, 3, 14, 25), false), "Edit Video Clip: 12:3 - 14:25");
    // An empty range means several clips only when editing; when creating, its zeros are printed
    // as they are.
    EXPECT_EQ(MakeClipDialogTitle(CTranscriptRange(), false), "Edit Video Clip: [Multiple Clips]");
    EXPECT_EQ(MakeClipDialogTitle(CTranscriptRange(), true), "Create Video Clip: 0:0 - 0:0");
}

TEST(ClipFileNameTest, FileTitleAndSingleClipDefaultName) {
    CVideoClipForUI clip(R(11, 5, 12, 2), R(12, 5, 13, 2), "A/B: c?");
    EXPECT_EQ(MakeClipFileTitle("depo", clip), "depo-12_5 - 13_2");
    EXPECT_EQ(MakeSingleClipFileName(clip), "A-B_ c. 12_5");
    EXPECT_EQ(MakeFileNameSafe("a\\b|c;d*e\"f<g>h"), "a-b-c_d+e`f{g}h");

    // The 5 characters of " 12_5" must survive, so the 300 x are cut to 246 and the name ends at
    // 251. Below, 247 y and the 4 characters of " 1_1" just reach the same limit.
    CVideoClipForUI longClip(R(11, 5, 12, 2), R(12, 5, 13, 2), std::string(300, 'x'));
    const std::string name = MakeSingleClipFileName(longClip);
    EXPECT_EQ(name.size(), 251u);
    EXPECT_EQ(name.substr(name.size() - 5), " 12_5");
    // A description that fits is not cut.
    EXPECT_EQ(
        MakeSingleClipFileName(CVideoClipForUI(R(0, 1, 0, 2), R(1, 1, 1, 2), std::string(247, 'y'))).size(),
        251u);
}

TEST(SaveClipFileDialogTest, TypeChangeGivesPatternAndFileName) {
    const std::string filter = "Video file (*.mpg)|*.mpg|PowerPoint File (*.pptx)|*.pptx||";
    EXPECT_EQ(ClipFilterExtension(filter, 1), "mpg");
    EXPECT_EQ(ClipFilterExtension(filter, 2), "pptx");
    // Filter entries count from 1. This filter has two, so 3 and 0 both give an empty extension,
    // which ClipFileNameForType in turn answers with an empty name.
    EXPECT_EQ(ClipFilterExtension(filter, 3), "");
    EXPECT_EQ(ClipFilterExtension(filter, 0), "");
    EXPECT_EQ(ClipFileNameForType("/home/u/clip.mpg", "pptx"), "clip.pptx");
    EXPECT_EQ(ClipFileNameForType("/home/u/clip", "mpg"), "clip.mpg");
    EXPECT_EQ(ClipFileNameForType("/home/u/clip.mpg", ""), "");
}

class ClipArchiverTest : public ::testing::Test {
protected:
    void SetUp() override { SetKvoSettingsKey(kOrvikZevudezirSettingsKey); }
    void TearDown() override { SetKvoSettingsKey(""); }

    static bool Save(const std::string& id, std::vector<CVideoClipForUI> clips) {
        CVideoClipForUIArchiver archiver;
        archiver.SetTranscriptId(id);
        archiver.SetClips(&clips);
        return archiver.Save("Registry");
    }
    // The archiver fills `clips` through the pointer it was given. A failed load is reported here,
    // yet the vector is still returned, so the caller's own checks run as well.
    static std::vector<CVideoClipForUI> Load(const std::string& id) {
        std::vector<CVideoClipForUI> clips;
        CVideoClipForUIArchiver archiver;
        archiver.SetTranscriptId(id);
        archiver.SetClips(&clips);
        EXPECT_TRUE(archiver.Load("Registry"));
        EXPECT_EQ(archiver.GetFileName(), "Registry");
        return clips;
    }
    // Builds the same path the archiver uses, so that keys can be inspected or planted without
    // going through it.
    static plat::reg::Key TranscriptKey(const std::string& id) {
        plat::reg::Key key;
        plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .create(std::string(kOrvikZevudezirSettingsKey) + "\\MediaClips\\" + id, plat::reg::kAllAccess,
                    key);
        return key;
    }
    static std::vector<std::string> SubKeys(const std::string& id) {
        std::vector<std::string> names;
        std::string name;
        plat::reg::Key key = TranscriptKey(id);
        for (std::uint32_t i = 0; key.enumKey(i, name) == plat::reg::kSuccess; ++i) names.push_back(name);
        return names;
    }
};

TEST_F(ClipArchiverTest, SaveReplacesTheTranscriptsClipsAndLoadRestoresThem) {
    const std::vector<CVideoClipForUI> three = {
        {R(1, 2, 1, 5), R(2, 2, 2, 5), "first"},
        {R(3, 1, 4, 7), R(4, 1, 5, 7), "second"},
        {R(9, 1, 9, 3), R(10, 1, 10, 3), "third"},
    };
    ASSERT_TRUE(Save("{T1}", three));
    ASSERT_TRUE(Save("{OTHER}", {three[0]}));
    EXPECT_EQ(SubKeys("{T1}"), (std::vector<std::string>{"0", "1", "2"}));
    // Two clips replace three, so subkey 2 must go as well. Were it left, Load, which reads
    // upwards until a number is missing, would bring the old third clip back.
    ASSERT_TRUE(Save("{T1}", {three[2], three[1]}));
    EXPECT_EQ(SubKeys("{T1}"), (std::vector<std::string>{"0", "1"}));

    const auto loaded = Load("{T1}");
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].GetDescription(), "third");
    EXPECT_EQ(loaded[1].GetDescription(), "second");
    EXPECT_EQ(loaded[1].GetRange().GetStart(), CTranscriptPoint(3, 1, 0));
    EXPECT_EQ(loaded[1].GetRange().GetEnd(), CTranscriptPoint(4, 7, 0));
    EXPECT_EQ(loaded[1].GetDisplayedRange().GetEnd(), CTranscriptPoint(5, 7, 0));
    EXPECT_EQ(Load("{OTHER}").size(), 1u);  // another transcript's clips untouched

    ASSERT_TRUE(Save("{T1}", {}));
    EXPECT_TRUE(Load("{T1}").empty());
}

TEST_F(ClipArchiverTest, LoadStopsAtTheFirstGapAndOrdersEachRange) {
    auto write = [](const std::string& n, std::uint32_t start, std::uint32_t end) {
        plat::reg::Key key;
        TranscriptKey("{GAP}").create(n, plat::reg::kAllAccess, key);
        key.setString("ClipComment", "clip " + n);
        key.setDword("ClipStart", start);
        key.setDword("ClipEnd", end);
        // Adding 0x10000 moves a point one page on. Start and end are crossed here: for entry 0
        // the displayed pair is thus already in order, (3, 1) to (6, 3), while the range runs
        // backwards from (5, 3) to (2, 1), so each pair has to be ordered by itself.
        key.setDword("DisplayStart", end + 0x10000);
        key.setDword("DisplayEnd", start + 0x10000);
    };
    write("0", CTranscriptPoint(5, 3, 0).GetValue(),
          CTranscriptPoint(2, 1, 0).GetValue());  // start after end
    write("1", CTranscriptPoint(7, 1, 0).GetValue(), CTranscriptPoint(7, 9, 0).GetValue());
    // Number 2 is skipped, so entry 3 is not reached and two clips come back.
    write("3", CTranscriptPoint(8, 1, 0).GetValue(), CTranscriptPoint(8, 9, 0).GetValue());
    const auto loaded = Load("{GAP}");
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].GetRange().GetStart(), CTranscriptPoint(2, 1, 0));
    EXPECT_EQ(loaded[0].GetRange().GetEnd(), CTranscriptPoint(5, 3, 0));
    EXPECT_EQ(loaded[0].GetDisplayedRange().GetStart(), CTranscriptPoint(3, 1, 0));
    EXPECT_EQ(loaded[1].GetDescription(), "clip 1");
}

TEST_F(ClipArchiverTest, NoTranscriptIdOrListIsRefused) {
    std::vector<CVideoClipForUI> clips;
    CVideoClipForUIArchiver archiver;
    archiver.SetClips(&clips);
    EXPECT_FALSE(archiver.Save("Registry"));
    EXPECT_FALSE(archiver.Load("Registry"));
    CVideoClipForUIArchiver noList;
    noList.SetTranscriptId("{T}");
    EXPECT_FALSE(noList.Save("Registry"));
    EXPECT_FALSE(noList.Load("Registry"));
}

}  // namespace
