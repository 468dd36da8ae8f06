#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Watching an X screen while a viewer starts: the screen is grabbed every few milliseconds and
// each frame that differs from the one before is measured, so that a benchmark can tell when a
// page's text first showed and when the screen stopped changing.
namespace bench {

// What one frame shows. `pageText` counts the dark pixels inside the largest near-white area
// of the screen (a page: a viewer's white page, or the transcript's white text area), so that
// text on grey bars, menus and smaller white panes (a word list beside the page) is not the
// page's.
struct FrameFigures {
    long pageText = 0;
    // The near-white area's bounds.
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Measures a frame of `width` x `height` pixels, 0x00RRGGBB each, rows `stride` pixels apart.
FrameFigures MeasureFrame(const std::uint32_t* pixels, int width, int height, int stride);

// One frame that differed from the frame before it.
struct FrameMark {
    double ms = 0;     // since the watch's start
    long changed = 0;  // pixels that differ from the frame before
    FrameFigures figures;
};

struct WatchResult {
    std::vector<FrameMark> frames;
    bool settled = false;  // the screen stopped changing before the limit
    bool exited = false;   // the watched process ended while it was watched
    // The frame that no longer changed: the last significant change (ms since the start).
    double settledMs = -1;
    // The first frame whose page shows at least half the settled frame's page text; -1 when
    // the settled frame shows no page text.
    double pageTextMs = -1;
    long settledPageText = 0;
};

class ScreenWatch {
public:
    ScreenWatch();
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    // Connects to the X display `display` (e.g. ":22") and prepares shared-memory grabs of its
    // root window; false with `error` when it cannot.
    bool open(const std::string& display, std::string& error);

    // Grabs the screen from `start` on until it has not changed for `quietMs` (after at least
    // one change), the process `pid` has ended, or `limitMs` have passed. Frames are grabbed
    // `intervalMs` apart. Changes of fewer than `minChange` pixels (a blinking caret) neither
    // start nor end the quiet time, but are recorded. When `keepFolder` is not empty, every
    // recorded frame is written there as a PPM picture named after its time.
    WatchResult watch(std::chrono::steady_clock::time_point start, pid_t pid, int intervalMs, int quietMs,
                      int limitMs, long minChange, const std::string& keepFolder);

    // Grabs the screen now and keeps it as the empty screen that waitForEmpty waits for.
    bool keepEmptyScreen();
    // Waits until the screen looks as kept by keepEmptyScreen (the last viewer's windows gone),
    // at most `limitMs`; false when it did not.
    bool waitForEmpty(int limitMs);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace bench
