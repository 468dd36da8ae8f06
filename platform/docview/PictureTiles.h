#pragma once
#include <QPaintDevice>
#include <memory>

class QBrush;
class QPainter;

// Large pictures painted in tiles: an element filled with a large background picture is drawn as
// those tiles of it that the element shows on the page, each tile one picture kept for the whole
// document, so that the picture costs a page what the page shows of it, whatever the number of
// elements under it. Internal to the layout.
namespace plat::docview {

// A picture of more pixels than this is painted in tiles of kPictureTileWidth x
// kPictureTileHeight pixels. A tile is drawn whole however little of it an element shows, and the
// elements of a page are mostly lines and paragraphs, far wider than high: tiles of their shape
// draw the fewest pixels for them.
inline constexpr long long kMaxUntiledPicturePixels = 1 << 20;
inline constexpr int kPictureTileWidth = 512;
inline constexpr int kPictureTileHeight = 64;

// Whether a TilingDevice draws what the brush fills in tiles: a brush of a picture of more than
// kMaxUntiledPicturePixels.
bool drawnInTiles(const QBrush& brush);

// The tiles of the large pictures painted through a TilingDevice, each made the first time it is
// drawn and kept, with its picture, while this lives: a device that stores a picture once however
// often it is drawn (the PDF writer, the page recording) knows it by its key, which stays its own
// while it is kept. One for a document, outliving every device that draws with it.
class PictureTiles {
public:
    PictureTiles();
    ~PictureTiles();
    PictureTiles(const PictureTiles&) = delete;
    PictureTiles& operator=(const PictureTiles&) = delete;

    // The tiles made so far, and their pixels.
    long long tileCount() const;
    long long tilePixels() const;

private:
    friend class TilingEngine;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A paint device that passes what is painted on it to `target` in its order and with its state,
// of the same size and resolution as the target's device, except that an area filled with a large
// picture (a brush of it, or the picture repeated) is drawn as the tiles of the picture that
// the area shows, clipped to it. A painter begun on it paints from the target's transform at
// that moment; the target's clip gives way to the painter's, and once the painter ends the
// target is as it was before.
class TilingDevice : public QPaintDevice {
public:
    TilingDevice(QPainter& target, PictureTiles& tiles);
    ~TilingDevice() override;
    TilingDevice(const TilingDevice&) = delete;
    TilingDevice& operator=(const TilingDevice&) = delete;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QPainter& m_target;
    std::unique_ptr<class TilingEngine> m_engine;
};

}  // namespace plat::docview
