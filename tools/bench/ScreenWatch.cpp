/*
 * Grabs an X screen through one shared-memory image and turns the differences between grabs into a
 * timeline of measured frames. ScreenWatch::open must succeed first, since every other method
 * works on the display, image and sizes it sets up. Each grab overwrites that image, so a frame
 * that has to outlive the next grab is copied out with its row padding dropped. In watch, a grab
 * is compared with the last recorded frame, measured by MeasureFrame if it differs, and the
 * settled figures are worked out from the recorded list after the loop. A screen kept by
 * keepEmptyScreen serves both as watch's first comparison frame and as waitForEmpty's target.
 */
#include "tools/bench/ScreenWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// The top byte is ignored; 0xF0F0F0 just passes, while 0xFFFFEF fails on blue (239).
bool NearWhite(std::uint32_t pixel) {
    return ((pixel >> 16) & 0xff) >= 240 && ((pixel >> 8) & 0xff) >= 240 && (pixel & 0xff) >= 240;
}

// Integer luma: the weights add up to 1000, so the limit of 128 is scaled by 1000 too. Grey
// 0x7F7F7F gives 127000 and is dark; 0x808080 gives 128000 and is not.
bool Dark(std::uint32_t pixel) {
    const unsigned r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
    return r * 299 + g * 587 + b * 114 < 128 * 1000;
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

// Flood-fills every near-white area, keeps the one with the most pixels, then counts dark pixels
// in its bounding box. The box is needed because the text itself is not near-white and so never
// belongs to the area. Pixel indexes are held as int, so width * height must fit in one.
FrameFigures MeasureFrame(const std::uint32_t* pixels, int width, int height, int stride) {
    FrameFigures best;
    if (width <= 0 || height <= 0) return best;
    // Indexed by width, while `pixels` is indexed by stride; mixing the two would shear the rows
    // when they are padded.
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(width) * height, 0);
    std::vector<int> stack;
    long bestArea = 0;
    for (int y0 = 0; y0 < height; ++y0) {
        for (int x0 = 0; x0 < width; ++x0) {
            const std::size_t at0 = static_cast<std::size_t>(y0) * width + x0;
            if (seen[at0] || !NearWhite(pixels[static_cast<std::size_t>(y0) * stride + x0])) continue;
            // One near-white area, four-connected, filled from this pixel.
            FrameFigures area{0, x0, y0, x0, y0};
            long count = 0;
            seen[at0] = 1;
            stack.assign(1, static_cast<int>(at0));
            while (!stack.empty()) {
                const int at = stack.back();
                stack.pop_back();
                const int x = at % width, y = at / width;
                ++count;
                area.left = std::min(area.left, x);
                area.right = std::max(area.right, x);
                area.top = std::min(area.top, y);
                area.bottom = std::max(area.bottom, y);
                const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& n : next) {
                    if (n[0] < 0 || n[0] >= width || n[1] < 0 || n[1] >= height) continue;
                    const std::size_t to = static_cast<std::size_t>(n[1]) * width + n[0];
                    if (seen[to] || !NearWhite(pixels[static_cast<std::size_t>(n[1]) * stride + n[0]]))
                        continue;
                    // Marked when pushed, not when popped, so that a pixel reached from several
                    // neighbours is stacked and counted once.
                    seen[to] = 1;
                    stack.push_back(static_cast<int>(to));
                }
            }
            // Strictly greater: of two areas of equal size, the first in row order stays.
            if (count > bestArea) {
                bestArea = count;
                best = area;
            }
        }
    }
    // Without a near-white pixel the bounds are still 0,0,0,0, and the loops below would count a
    // dark top-left pixel as text.
    if (bestArea == 0) return best;
    for (int y = best.top; y <= best.bottom; ++y)
        for (int x = best.left; x <= best.right; ++x)
            if (Dark(pixels[static_cast<std::size_t>(y) * stride + x])) ++best.pageText;
    return best;
}

struct ScreenWatch::Impl {
    Display* display = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool attached = false;
    int width = 0, height = 0, stride = 0;
    std::vector<std::uint32_t> empty;

    // Also cleans up after an open that failed halfway, hence the test on each part. The server
    // lets go of the segment before it is unmapped here, and the display closes last because the
    // detach still needs it.
    ~Impl() {
        if (attached) XShmDetach(display, &shm);
        if (image) XDestroyImage(image);
        if (shm.shmaddr && shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm.shmaddr);
        if (display) XCloseDisplay(display);
    }

    bool grab() { return XShmGetImage(display, DefaultRootWindow(display), image, 0, 0, AllPlanes) != 0; }
    const std::uint32_t* pixels() const { return reinterpret_cast<const std::uint32_t*>(image->data); }

    // The pixels (colour only) that differ between the grab and `other`.
    long differences(const std::vector<std::uint32_t>& other) const {
        const std::uint32_t* now = pixels();
        long count = 0;
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* a = now + static_cast<std::size_t>(y) * stride;
            const std::uint32_t* b = other.data() + static_cast<std::size_t>(y) * width;
            // Most of the cost is saved here: identical rows are skipped whole. Rows differing
            // only in the unused top byte get past this and are sorted out by the mask below.
            if (std::memcmp(a, b, static_cast<std::size_t>(width) * 4) == 0) continue;
            for (int x = 0; x < width; ++x) count += ((a[x] ^ b[x]) & 0xffffff) != 0;
        }
        return count;
    }
    void copyTo(std::vector<std::uint32_t>& target) const {
        target.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            std::memcpy(target.data() + static_cast<std::size_t>(y) * width,
                        pixels() + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(width) * 4);
    }
    // A file that cannot be opened is skipped silently, so the folder must already exist. Pixel
    // 0x00123456 is written as the bytes 12 34 56.
    void writePpm(const std::string& path) const {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return;
        std::fprintf(file, "P6\n%d %d\n255\n", width, height);
        std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* line = pixels() + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < width; ++x) {
                row[x * 3] = static_cast<unsigned char>(line[x] >> 16);
                row[x * 3 + 1] = static_cast<unsigned char>(line[x] >> 8);
                row[x * 3 + 2] = static_cast<unsigned char>(line[x]);
            }
            std::fwrite(row.data(), 1, row.size(), file);
        }
        std::fclose(file);
    }
};

ScreenWatch::ScreenWatch() : m_impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because the unique_ptr's deleter needs the full type.
ScreenWatch::~ScreenWatch() = default;

bool ScreenWatch::open(const std::string& displayName, std::string& error) {
    Impl& d = *m_impl;
    d.display = XOpenDisplay(displayName.c_str());
    if (!d.display) return error = "cannot open the X display " + displayName, false;
    if (!XShmQueryExtension(d.display)) return error = "the X display has no shared-memory extension", false;
    const int screen = DefaultScreen(d.display);
    d.width = DisplayWidth(d.display, screen);
    d.height = DisplayHeight(d.display, screen);
    d.image = XShmCreateImage(d.display, DefaultVisual(d.display, screen), DefaultDepth(d.display, screen),
                              ZPixmap, nullptr, &d.shm, d.width, d.height);
    // pixels() reads the image as 32-bit values, so any other layout is refused.
    if (!d.image || d.image->bits_per_pixel != 32)
        return error = "the X display's pixels are not 32-bit (start it with depth 24)", false;
    d.stride = d.image->bytes_per_line / 4;
    d.shm.shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(d.image->bytes_per_line) * d.height, IPC_CREAT | 0600);
    if (d.shm.shmid < 0) return error = "no shared memory for the screen's grabs", false;
    // Both pointers must name the mapping: the image's is the one read, the segment's the one
    // attached and later unmapped.
    d.shm.shmaddr = d.image->data = static_cast<char*>(shmat(d.shm.shmid, nullptr, 0));
    // Marked for removal at once: it goes when both sides detach, whatever ends the program.
    shmctl(d.shm.shmid, IPC_RMID, nullptr);
    if (d.shm.shmaddr == reinterpret_cast<char*>(-1))
        return error = "the screen's shared memory cannot be mapped", false;
    d.shm.readOnly = False;
    if (!XShmAttach(d.display, &d.shm)) return error = "the X server cannot attach the shared memory", false;
    d.attached = true;
    // XShmAttach only queues its request; this waits until the server has processed it, before the
    // first grab relies on it.
    XSync(d.display, False);
    if (!d.grab()) return error = "the screen cannot be grabbed", false;
    return true;
}

WatchResult ScreenWatch::watch(Clock::time_point start, pid_t pid, int intervalMs, int quietMs, int limitMs,
                               long minChange, const std::string& keepFolder) {
    Impl& d = *m_impl;
    WatchResult result;
    std::vector<std::uint32_t> previous;
    // Starting from the kept empty screen makes anything drawn before the first grab show up as a
    // change.
    if (!d.empty.empty())
        previous = d.empty;
    else if (d.grab())
        d.copyTo(previous);
    double lastChange = -1;
    auto tick = start;
    for (;;) {
        const double now = MsSince(start);
        if (!d.grab()) break;
        const long changed = d.differences(previous);
        if (changed > 0) {
            FrameMark mark{now, changed, MeasureFrame(d.pixels(), d.width, d.height, d.stride)};
            result.frames.push_back(mark);
            // Updated for small changes too, so they do not add up: with minChange 100, three
            // steps of 40 pixels never restart the quiet time.
            d.copyTo(previous);
            if (changed >= minChange) lastChange = now;
            if (!keepFolder.empty()) {
                char name[64];
                // Zero-padded so that names sort by time: 1234 ms gives "/frame-001234.ppm".
                std::snprintf(name, sizeof name, "/frame-%06.0f.ppm", now);
                d.writePpm(keepFolder + name);
            }
        }
        // With quietMs 500 and the last significant change at 820, the first grab at 1320 or later
        // settles the watch.
        if (lastChange >= 0 && now - lastChange >= quietMs) {
            result.settled = true;
            break;
        }
        if (pid > 0) {
            int status = 0;
            // This reaps the child and drops its status, so the caller cannot wait for the same
            // pid again. It works only for a child of this process.
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                result.exited = true;
                break;
            }
        }
        if (now >= limitMs) break;
        // Ticks lie on a fixed grid from `start`, so the time a grab takes does not add to the
        // interval. When the loop is behind, it grabs without sleeping until it has caught up.
        tick += std::chrono::milliseconds(intervalMs);
        std::this_thread::sleep_until(std::max(tick, Clock::now()));
    }
    // The settled frame: the screen as the watch left it (a caret may have blinked since the last
    // significant change).
    if (lastChange >= 0) {
        // Filled in even when the limit or the process's end stopped the watch; `settled` tells
        // these cases apart.
        result.settledMs = lastChange;
        result.settledPageText = result.frames.back().figures.pageText;
        for (const FrameMark& mark : result.frames) {
            // Doubling avoids rounding a half: for 1001 settled text pixels, a frame with 500
            // falls short and one with 501 counts.
            if (result.settledPageText > 0 && mark.figures.pageText * 2 >= result.settledPageText) {
                result.pageTextMs = mark.ms;
                break;
            }
        }
    }
    return result;
}

// A failed grab leaves the screen kept earlier unchanged.
bool ScreenWatch::keepEmptyScreen() {
    if (!m_impl->grab()) return false;
    m_impl->copyTo(m_impl->empty);
    return true;
}

// Needs a successful keepEmptyScreen first. The match is exact in colour, so a single differing
// pixel keeps it waiting; a failed grab counts as not empty yet and is tried again.
bool ScreenWatch::waitForEmpty(int limitMs) {
    const auto start = Clock::now();
    while (MsSince(start) < limitMs) {
        if (m_impl->grab() && m_impl->differences(m_impl->empty) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace bench
