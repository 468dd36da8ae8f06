#pragma once

// The sink that an index build reports to. Every operation does nothing here: builds of this
// program report to a plain CBuildProgress, so they show nothing and are never cancelled. A
// sink that shows progress overrides what it needs.
class CBuildProgress {
public:
    virtual ~CBuildProgress() = default;
    // The range of the overall position.
    virtual void SetRange(int /*low*/, int /*high*/) {}
    // Positions within the current file and overall; the sink sets *cancel to stop the build.
    virtual void SetProgress(int /*filePosition*/, int /*overallPosition*/, bool* /*cancel*/) {}
    // The build finished without being cancelled.
    virtual void Complete() {}
    virtual void SetStatusText(const char* /*text*/) {}
    virtual void SetDetailText(const char* /*text*/) {}
    // The build ends; `cancelled` tells how.
    virtual void End(bool /*cancelled*/) {}
};
