#pragma once
#include <functional>
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "transcript/text/TranscriptRange.h"

namespace plat::ui {
class Window;
}

// What the transcripts panel needs of the synchronised video pane and the media-clip pane of
// the video subsystem. The video subsystem registers a factory at start-up; while none is
// registered the panel opens no video area, the Video Player command of the tree is disabled
// and a double click on a video marker only opens the transcript.
class INavVideoPane {
public:
    virtual ~INavVideoPane() = default;
    // Initialises (or re-initialises) the pane for a transcript; false when its video
    // synchronisation cannot be read.
    virtual bool Init(const CContentId& id) = 0;
    virtual bool CreatePaneWindow(plat::ui::Window* parent) = 0;
    virtual plat::ui::Window* GetWindow() = 0;
    // The height the pane wants at a width; 0 when it has nothing to show.
    virtual int GetDesiredHeight(int width) = 0;
    virtual void SetSizeChangedHandler(std::function<void()> handler) = 0;
    // Whether the pane shows that transcript (its id text).
    virtual bool IsPlaying(const std::string& idText) = 0;
    virtual bool HasPlayerWindow() = 0;
    virtual void Play(int startPage, int startLine, int endPage, int endLine) = 0;
    virtual std::string GetMediaName() = 0;
};

class INavClipPane {
public:
    virtual ~INavClipPane() = default;
    virtual bool Init(const CContentId& id) = 0;
    virtual bool CreatePaneWindow(plat::ui::Window* parent) = 0;
    virtual plat::ui::Window* GetWindow() = 0;
    virtual int GetDesiredHeight(int width) = 0;
    virtual void SetSizeChangedHandler(std::function<void()> handler) = 0;
    virtual void SetMediaName(const std::string& name) = 0;
};

class INavVideoAreaFactory {
public:
    virtual ~INavVideoAreaFactory() = default;
    virtual std::unique_ptr<INavVideoPane> CreateVideoPane() = 0;
    virtual std::unique_ptr<INavClipPane> CreateClipPane(const CTranscriptRange& range) = 0;
};

// Registers the factory (null removes it).
void RegisterNavVideoAreaFactory(std::shared_ptr<INavVideoAreaFactory> factory);
INavVideoAreaFactory* GetNavVideoAreaFactory();
