#pragma once
#include <QPaintDevice>
#include <memory>

class QIODevice;

// The recording of laid-out pages that printing plays (RecordedPages reads it): the layout's
// drawing of each page as a list of painter calls, its text as strings in their fonts, each
// picture stored once for the whole file however often it is drawn. Internal to the layout.
namespace plat::docview {

// The layout's page: Letter at 300 dots an inch, in the units the recording is drawn in.
inline constexpr int kLayoutDpi = 300;
inline constexpr double kLayoutPageWidth = 8.5 * kLayoutDpi;
inline constexpr double kLayoutPageHeight = 11.0 * kLayoutDpi;

// The pixels the pictures of one document may hold together, kept by the layout (every picture
// counted once) and read back from a recording.
inline constexpr long long kMaxPicturePixels = 64ll << 20;

// A paint device of the layout's page that records what is painted on it into `out`: the file's
// mark at once, each picture the first time it is drawn, each page as endPage() ends it. A
// painter is begun on it for each page and ended before endPage().
class PageRecorder : public QPaintDevice {
public:
    explicit PageRecorder(QIODevice& out);
    ~PageRecorder() override;
    PageRecorder(const PageRecorder&) = delete;
    PageRecorder& operator=(const PageRecorder&) = delete;

    // Writes the page painted since the last; false when the file could not be written (then,
    // and after any failure to write, good() is false too).
    bool endPage();
    bool good() const;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<class RecordingEngine> m_engine;
};

}  // namespace plat::docview
