#pragma once
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "foundation/events/KvoEvent.h"
#include "transcript/text/TranscriptRange.h"

// What the transcript windows need of the video pane before it exists: its playing state
// through a registered pane, and the events 17300/37 that the pane and the windows exchange.

// The video events share one key; the message type tells them apart, and each carries the
// content id of the transcript it is about.
class CTzHistoricalVideoMessageEvent : public CKvoEvent {
public:
    static constexpr int kCategory = 17300;
    static constexpr int kCode = 37;
    // Message 5 asks for the current video file and is sent as this plain event.
    enum Message : int { kPlay = 0, kClipSelection = 2, kClose = 3, kLocationChange = 4, kMediaChanged = 5 };

    explicit CTzHistoricalVideoMessageEvent(int message, const CContentId& id = CContentId())
        : CKvoEvent(kCategory, kCode), m_nMessage(message), m_contentId(id) {}
    std::unique_ptr<CKvoEvent> Clone() const override {
        return std::make_unique<CTzHistoricalVideoMessageEvent>(*this);
    }

    int m_nMessage;
    CContentId m_contentId;
};
using CTzVideoEvent = CTzHistoricalVideoMessageEvent;

// Message 0: play a transcript range (page indexes; -1 throughout for "no place").
class CTzHistoricalVideoPlayEvent : public CTzVideoEvent {
public:
    CTzHistoricalVideoPlayEvent(int startPage, int startLine, int startPos, int endPage, int endLine,
                                int endPos, const CContentId& id)
        : CTzVideoEvent(kPlay, id),
          m_nStartPage(startPage),
          m_nStartLine(startLine),
          m_nStartPos(startPos),
          m_nEndPage(endPage),
          m_nEndLine(endLine),
          m_nEndPos(endPos) {}
    std::unique_ptr<CKvoEvent> Clone() const override {
        return std::make_unique<CTzHistoricalVideoPlayEvent>(*this);
    }
    int m_nStartPage, m_nStartLine, m_nStartPos, m_nEndPage, m_nEndLine, m_nEndPos;
};

// Message 2: a media clip was chosen; every transcript window selects its range.
class CTzVideoClipSelectionEvent : public CTzVideoEvent {
public:
    explicit CTzVideoClipSelectionEvent(const CTranscriptRange& range)
        : CTzVideoEvent(kClipSelection), m_range(range) {}
    std::unique_ptr<CKvoEvent> Clone() const override {
        return std::make_unique<CTzVideoClipSelectionEvent>(*this);
    }
    CTranscriptRange m_range;
};

// Message 3: close the video (kind -1, empty id).
class CTzHistoricalVideoCloseEvent : public CTzVideoEvent {
public:
    CTzHistoricalVideoCloseEvent() : CTzVideoEvent(kClose) {}
    std::unique_ptr<CKvoEvent> Clone() const override {
        return std::make_unique<CTzHistoricalVideoCloseEvent>(*this);
    }
};

// Message 4: the video's current place in a transcript; the window boxes those lines. The line
// is in the transcript's own numbering; m_nContext is the number of lines to mark.
class CTzHistoricalVideoLocationChangeEvent : public CTzVideoEvent {
public:
    CTzHistoricalVideoLocationChangeEvent(int hilites, int pageIndex, int line, int offset,
                                          const CContentId& id)
        : CTzVideoEvent(kLocationChange, id),
          m_nPage(pageIndex),
          m_nLine(line),
          m_nOffset(offset),
          m_nContext(hilites) {}
    CTzHistoricalVideoLocationChangeEvent(const CContentId& id, int pageIndex, int line, int context)
        : CTzHistoricalVideoLocationChangeEvent(context, pageIndex, line, -1, id) {}
    std::unique_ptr<CKvoEvent> Clone() const override {
        return std::make_unique<CTzHistoricalVideoLocationChangeEvent>(*this);
    }
    int m_nPage, m_nLine, m_nOffset, m_nContext;
};

// The main frame's video pane as the transcript windows see it; start-up registers it.
class IHistoricalVideoPane {
public:
    virtual ~IHistoricalVideoPane() = default;
    // The pane exists and its video window is playing.
    virtual bool IsPlaying() = 0;
};

// The text shown for the video commands' state while no pane is registered.
inline constexpr const char* kVideoPaneUnavailable = "The video player is not available.";
// The text shown for them while the transcript has no synchronised video.
inline constexpr const char* kTranscriptHasNoVideo = "This transcript has no synchronized video.";

// Whether a transcript has a synchronised video to play: its record in the current bundle
// carries the media flag, or a synchronisation file lies where the player looks for it (the
// bundle's Video folder, or beside a transcript opened on its own).
bool TranscriptHasVideo(const CContentId& id);

// Registers the pane (null removes it).
void RegisterVideoPane(std::shared_ptr<IHistoricalVideoPane> pane);
IHistoricalVideoPane* GetVideoPane();
// Playing: false while no pane is registered.
bool VideoPaneIsPlaying();
