/*
 * Checks the video events that pass between the transcript and the video side: their shared key,
 * their message numbers, the place of constructor arguments and their delivery. The first two
 * tests look at events directly. The last one sends them from a producer to a consumer registered
 * for the same category and code, then examines the copies once the originals are gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "video/VideoServices.h"

namespace {

// A real id shared by the tests, so that an event which loses it differs visibly: without a
// transcript the id is CContentId(-1, "").
const CContentId kTranscript(CContentId::kindTranscript, "{6F1C0A52-2B1E-4B7D-9D0A-5C3E2A1B4C7D}");

// Registers the same category and code that VideoRecorder subscribes to; the delivery test rests
// on that match.
class VideoSender : public CEventProducer {
public:
    VideoSender() { RegisterProducer(CTzVideoEvent::kCategory, CTzVideoEvent::kCode); }
    const char* GetRegistryName() override { return "VideoSender"; }
};

// Keeps a copy of every video event it receives.
class VideoRecorder : public CEventConsumer {
public:
    VideoRecorder() { Subscribe(CTzVideoEvent::kCategory, CTzVideoEvent::kCode); }
    const char* GetRegistryName() override { return "VideoRecorder"; }
    // The event belongs to the sender, here as a local variable, and a kept pointer would dangle
    // once it goes. Clone gives a copy that the vector owns.
    void OnEvent(CKvoEvent* event) override { events.push_back(event->Clone()); }
    std::vector<std::unique_ptr<CKvoEvent>> events;
};

// Play, close, location change and media change are messages 0, 3, 4 and 5 under one key, so a
// receiver tells them apart by m_nMessage. The rows read them through the common base class. Close
// is the one here without a transcript.
TEST(VideoEvents, EveryMessageSharesTheKeyAndCarriesItsTranscript) {
    CTzHistoricalVideoPlayEvent play(1, 2, 3, 4, 5, 6, kTranscript);
    CTzHistoricalVideoCloseEvent close;
    CTzHistoricalVideoLocationChangeEvent place(2, 12, 6, -1, kTranscript);
    CTzHistoricalVideoMessageEvent media(CTzVideoEvent::kMediaChanged, kTranscript);
    struct Row {
        CTzHistoricalVideoMessageEvent* event;
        int message;
        CContentId id;
    } rows[] = {{&play, 0, kTranscript},
                {&close, 3, CContentId(-1, "")},
                {&place, 4, kTranscript},
                {&media, 5, kTranscript}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(row.event->GetCategory(), 17300);
        EXPECT_EQ(row.event->GetCode(), 37);
        EXPECT_EQ(row.event->m_bFlag, 1);
        EXPECT_STREQ(row.event->GetText(), "");
        EXPECT_EQ(row.event->m_nMessage, row.message);
        EXPECT_EQ(row.event->m_contentId, row.id);
    }
}

// Nearly all values within a call differ, so that two swapped arguments or fields show up.
TEST(VideoEvents, ConstructorArgumentsLandInTheirFields) {
    const CTzHistoricalVideoPlayEvent play(1, 2, 3, 4, 5, 6, kTranscript);
    EXPECT_EQ((std::vector<int>{play.m_nStartPage, play.m_nStartLine, play.m_nStartPos, play.m_nEndPage,
                                play.m_nEndLine, play.m_nEndPos}),
              (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Built as (hilites, page, line, offset, id); kept as page, line, offset, hilites.
    const CTzHistoricalVideoLocationChangeEvent place(7, 12, 6, 9, kTranscript);
    EXPECT_EQ((std::vector<int>{place.m_nPage, place.m_nLine, place.m_nOffset, place.m_nContext}),
              (std::vector<int>{12, 6, 9, 7}));
    // The short form the transcript side uses has no offset.
    const CTzHistoricalVideoLocationChangeEvent shortForm(kTranscript, 12, 6, 7);
    // The id comes first here and the hilites last: 12, 6, 7 are kept as 12, 6, -1, 7, with -1
    // standing for the absent offset.
    EXPECT_EQ(
        (std::vector<int>{shortForm.m_nPage, shortForm.m_nLine, shortForm.m_nOffset, shortForm.m_nContext}),
        (std::vector<int>{12, 6, -1, 7}));
    EXPECT_EQ(shortForm.m_contentId, kTranscript);
}

TEST(VideoEvents, ReceiversKeepCopiesOfTheRightClassAfterTheSenderDropsTheEvent) {
    VideoSender sender;
    VideoRecorder recorder;
    {
        // The events live in this inner block alone, so the checks below it can pass only on
        // copies that stand on their own.
        CTzHistoricalVideoLocationChangeEvent place(3, 12, 6, -1, kTranscript);
        sender.Fire(&place);
        CTzHistoricalVideoMessageEvent media(CTzVideoEvent::kMediaChanged, kTranscript);
        sender.Fire(&media);
        CTzHistoricalVideoCloseEvent close;
        sender.Fire(&close);
    }
    ASSERT_EQ(recorder.events.size(), 3u);
    // Finding the subclass shows that Clone copied the whole object and not just its base part.
    // The assertion stops the test before a null pointer is used.
    auto* place = dynamic_cast<CTzHistoricalVideoLocationChangeEvent*>(recorder.events[0].get());
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->m_contentId, kTranscript);
    EXPECT_EQ(place->m_nPage, 12);
    EXPECT_EQ(place->m_nContext, 3);
    // Message 5 is a plain message event: no subclass, its transcript kept.
    auto* media = recorder.events[1].get();
    // typeid compares the exact class, whereas a dynamic_cast would accept a subclass as well. It
    // also backs the two static casts that follow.
    EXPECT_EQ(typeid(*media), typeid(CTzHistoricalVideoMessageEvent));
    EXPECT_EQ(static_cast<CTzHistoricalVideoMessageEvent*>(media)->m_nMessage, 5);
    EXPECT_EQ(static_cast<CTzHistoricalVideoMessageEvent*>(media)->m_contentId, kTranscript);
    EXPECT_NE(dynamic_cast<CTzHistoricalVideoCloseEvent*>(recorder.events[2].get()), nullptr);
}

}  // namespace
