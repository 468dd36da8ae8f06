/*
 * Exercises the transcript link file through CTranscriptLinkList: upgrading older files on load,
 * reading links with their points, and removing links. The helpers assemble a small XML document
 * around one transcript, each test writes it as a fixture, and the list is then opened on that
 * path. Results are checked through the returned objects, through events, and by reading the file
 * again, since both upgrade and removal must reach the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bundle/model/TranscriptLinks.h"
#include "bundle/tests/BundleTestSupport.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

using TranscriptLinksTest = BundleTest;

const std::string kTranscript = "a1111111-0000-4000-8000-000000000001";
const std::string kExhibit = "e1111111-0000-4000-8000-000000000001";
const std::string kOther = "e2222222-0000-4000-8000-000000000002";

// The start and end arguments are raw attribute text, which lets a test include or omit RawPoint
// on either point.
std::string link(const std::string& exhibit, const std::string& start, const std::string& end) {
    return "<TranscriptLink ExhibitID=\"" + exhibit + "\" ExhibitFile=\"\" Action=\"\"><StartPoint " + start +
           "/><EndPoint " + end + "/><Title></Title><Test></Test></TranscriptLink>\r\n";
}

// All links go under the single transcript kTranscript, so a lookup for another GUID finds
// nothing.
std::string linkFile(const std::string& links) {
    return ExternalDoctype("TranscriptLinkList", "transcriptlinkdata2003_07_25.dtd") +
           "<TranscriptLinkData>\r\n<Transcript GUID=\"" + kTranscript + "\">\r\n" + links +
           "</Transcript>\r\n</TranscriptLinkData>\r\n";
}

}  // namespace

TEST_F(TranscriptLinksTest, OldFilesGainRawPointsOnce) {
    const std::string path = WriteFixture(
        "old", "links.xml",
        linkFile(link(kExhibit, "Page=\"2\" Line=\"3\" Pos=\"4\"", "Page=\"2\" Line=\"5\" Pos=\"6\"") +
                 link(kOther, "Page=\"40000\" Line=\"3\" Pos=\"7\"", "Page=\"40000\" Line=\"4\" Pos=\"0\"")));
    {
        // The list goes out of scope before the file is read back, so the upgraded text is already
        // on disk.
        CTranscriptLinkList list(path);
        ASSERT_TRUE(list.IsLoaded());
    }
    const std::string migrated = testsupport::readFile(path);
    // Page, line and position are packed into one number: 2, 3 and 4 give 131072 + 768 + 4 =
    // 131844.
    EXPECT_NE(migrated.find("RawPoint=\"" + std::to_string((2 << 16) | (3 << 8) | 4) + "\""),
              std::string::npos);
    const std::int32_t negative = static_cast<std::int32_t>((40000u << 16) | (3u << 8) | 7u);
    ASSERT_LT(negative, 0);
    EXPECT_NE(migrated.find("RawPoint=\"" + std::to_string(negative) + "\""), std::string::npos);

    // One RawPoint is enough to mark the file as upgraded. The stored 0 is not corrected to
    // 131844, the end point without a value gains none, and the file must stay identical to the
    // byte.
    const std::string current = linkFile(
        link(kExhibit, "Page=\"2\" Line=\"3\" Pos=\"4\" RawPoint=\"0\"", "Page=\"2\" Line=\"5\" Pos=\"6\""));
    const std::string currentPath = WriteFixture("current", "links.xml", current);
    { CTranscriptLinkList list(currentPath); }
    EXPECT_EQ(current, testsupport::readFile(currentPath));
}

TEST_F(TranscriptLinksTest, ReadsLinksAndPoints) {
    const std::string path =
        WriteFixture("read", "links.xml",
                     linkFile(link(kExhibit, "Page=\"7\" Line=\"8\" Pos=\"9\" RawPoint=\"1\"",
                                   "Page=\"7\" Line=\"9\" Pos=\"255\"")));
    CTranscriptLinkList list(path);
    const std::unique_ptr<CTranscriptLinks> links = list.GetTranscriptLinks(kTranscript);
    ASSERT_TRUE(links);
    ASSERT_EQ(1, links->GetLinkCount());
    EXPECT_FALSE(links->GetLink(1));
    const std::unique_ptr<CTranscriptLink> first = links->GetLink(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(kExhibit, first->GetExhibitID());
    EXPECT_EQ(CTranscriptPoint(7, 8, 9), first->GetStartPoint());
    EXPECT_EQ(CTranscriptPoint(7, 9, 255), first->GetEndPoint());
    EXPECT_EQ(1, list.CountLinks(kTranscript, kExhibit));
    // Quotes and XPath characters in an ID are matched as plain text, so this finds no link
    // instead of altering the query.
    EXPECT_EQ(0, list.CountLinks(kTranscript, "\"] | //*[\""));
    EXPECT_FALSE(list.GetTranscriptLinks("nobody"));
}

TEST_F(TranscriptLinksTest, RemovingLinksSavesAndTellsWhetherAnyIsLeft) {
    const std::string path = WriteFixture(
        "remove", "links.xml",
        linkFile(link(kExhibit, "Page=\"1\" Line=\"1\" Pos=\"0\" RawPoint=\"1\"",
                      "Page=\"1\" Line=\"2\" Pos=\"0\"") +
                 link(kExhibit, "Page=\"3\" Line=\"1\" Pos=\"0\"", "Page=\"3\" Line=\"2\" Pos=\"0\"") +
                 link(kOther, "Page=\"5\" Line=\"1\" Pos=\"0\"", "Page=\"5\" Line=\"2\" Pos=\"0\"") +
                 link(kOther, "Page=\"6\" Line=\"1\" Pos=\"0\"", "Page=\"6\" Line=\"2\" Pos=\"0\"")));
    // Registers for both removal codes on construction, so it has to exist before the first
    // RemoveLink call. The three vectors grow together, one entry per event, and can be compared
    // index by index.
    struct Recorder : CEventConsumer {
        Recorder() {
            Subscribe(25200, 9);
            Subscribe(25200, 39);
        }
        void OnEvent(CKvoEvent* event) override {
            auto* linkEvent = dynamic_cast<CMultiPubLinkEvent*>(event);
            ASSERT_NE(nullptr, linkEvent);
            codes.push_back(event->GetCode());
            noLinkLeft.push_back(linkEvent->m_bNoLinkLeft);
            rangeCounts.push_back(linkEvent->m_ranges.size());
        }
        const char* GetRegistryName() override { return "Recorder"; }
        std::vector<int> codes;
        std::vector<bool> noLinkLeft;
        std::vector<std::size_t> rangeCounts;
    } recorder;

    CTranscriptLinkList list(path);
    const CContentId transcript(0, kTranscript), exhibit(1, kExhibit), other(1, kOther);
    const auto range = [](unsigned page) {
        return std::vector<CTranscriptRange>{
            CTranscriptRange(CTranscriptPoint(page, 1, 0), CTranscriptPoint(page, 2, 0))};
    };
    EXPECT_FALSE(list.RemoveLink(transcript, exhibit, range(9)));
    EXPECT_TRUE(list.RemoveLink(transcript, exhibit, range(1)));
    EXPECT_TRUE(list.RemoveLink(transcript, exhibit, range(3)));
    EXPECT_EQ(2, list.RemoveLinks(transcript, other));
    EXPECT_EQ(0, list.RemoveLinks(transcript, other));
    // Calls that remove nothing, the page 9 range and the repeated RemoveLinks, raise no event,
    // which leaves three.
    EXPECT_EQ((std::vector<int>{9, 9, 39}), recorder.codes);
    // The flag concerns the pair of transcript and exhibit: it turns true once the page 3 link
    // goes, although kOther still has two links. The bulk event 39 carries false and no ranges
    // even though none of that exhibit's links remain.
    EXPECT_EQ((std::vector<bool>{false, true, false}), recorder.noLinkLeft);
    EXPECT_EQ((std::vector<std::size_t>{1, 1, 0}), recorder.rangeCounts);
    // A second list opened on the same path proves that the removals were saved and not just made
    // in memory.
    EXPECT_EQ(0, CTranscriptLinkList(path).CountLinks(kTranscript, kExhibit));
}
