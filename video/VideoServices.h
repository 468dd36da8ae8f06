#pragma once
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "foundation/events/KvoEvent.h"
#include "transcript/text/TranscriptRange.h"

// What the transcript windows need of the video pane before it exists: its playing state
// through a registered pane, and the events 17300/37 that the pane and the windows exchange.

// The video events share one key; the message tells them apart.
class CTzVideoEvent : public CKvoEvent {
public:
    static constexpr int kCategory = 17300;
    static constexpr int kCode = 37;
    enum Message : int { kPlay = 0, kClipSelection = 2, kClose = 3, kLocationChange = 4 };

    explicit CTzVideoEvent(int message) : CKvoEvent(kCategory, kCode), m_nMessage(message) {}
    std::unique_ptr<CKvoEvent> Clone() const override { return std::make_unique<CTzVideoEvent>(*this); }

    int m_nMessage;
};

// Message 0: play a transcript range (page indexes; -1 throughout for "no place").
class CTzHistoricalVideoPlayEvent : public CTzVideoEvent {
public:
    CTzHistoricalVideoPlayEvent(int startPage, int startLine, int startPos, int endPage, int endLine,
                                int endPos, const CContentId& id)
        : CTzVideoEvent(kPlay),
          m_nStartPage(startPage),
          m_nStartLine(startLine),
          m_nStartPos(startPos),
          m_nEndPage(endPage),
          m_nEndLine(endLine),
          m_nEndPos(endPos),
          m_contentId(id) {}
    std::unique_ptr<CKvoEvent> Clone() const override {
        return std::make_unique<CTzHistoricalVideoPlayEvent>(*this);
    }
    int m_nStartPage, m_nStartLine, m_nStartPos, m_nEndPage, m_nEndLine, m_nEndPos;
    CContentId m_contentId;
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
    CContentId m_contentId{CContentId::kindNone, ""};
};

// Message 4: the video's current place in a transcript; the window boxes those lines.
class CTzHistoricalVideoLocationChangeEvent : public CTzVideoEvent {
public:
    CTzHistoricalVideoLocationChangeEvent(const CContentId& id, int pageIndex, int line, int context)
        : CTzVideoEvent(kLocationChange),
          m_contentId(id),
          m_nPage(pageIndex),
          m_nLine(line),
          m_nContext(context) {}
    std::unique_ptr<CKvoEvent> Clone() const override {
        return std::make_unique<CTzHistoricalVideoLocationChangeEvent>(*this);
    }
    CContentId m_contentId;
    int m_nPage, m_nLine, m_nContext;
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

// Registers the pane (null removes it).
void RegisterVideoPane(std::shared_ptr<IHistoricalVideoPane> pane);
IHistoricalVideoPane* GetVideoPane();
// Playing: false while no pane is registered.
bool VideoPaneIsPlaying();
