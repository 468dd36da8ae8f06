#include "images/engine/filters/ImgFilterEngine.h"

#include <algorithm>
#include <cstring>

#include "images/engine/EngineLog.h"
#include "images/engine/filters/ArgbBitmap.h"
#include "images/engine/filters/ImgFilter.h"

using TzImage::ArgbBitmap;

std::shared_ptr<ArgbBitmap> CImgFilterEngine::Filter(std::shared_ptr<const ArgbBitmap> source,
                                                     std::shared_ptr<IImgFilter> filter,
                                                     const TzImage::Rect* rect) {
    if (!source) {
        TzImage::log::at(3, "ImgFilter", __LINE__, __func__, "No source provided.");
        return nullptr;
    }
    const int width = source->Width();
    const int height = source->Height();
    TzImage::Rect area = rect ? *rect : TzImage::Rect{0, 0, width, height};
    // A rectangle starting left of or above the source is cut there too, so no row or column
    // outside the source is ever read.
    if (area.X < 0) {
        area.Width += area.X;
        area.X = 0;
    }
    if (area.Y < 0) {
        area.Height += area.Y;
        area.Y = 0;
    }
    if (area.X + area.Width > width) area.Width = width - area.X;
    if (area.Y + area.Height > height) area.Height = height - area.Y;
    if (area.Width < 1 || area.Height < 1) return nullptr;

    // Every row is cleared below, just before it is filtered.
    std::shared_ptr<ArgbBitmap> destination = ArgbBitmap::CreateForOverwrite(area.Width, area.Height);
    if (!destination) {
        // A blank picture must not pass as a filtered one.
        TzImage::log::atF(3, "ImgFilter", __LINE__, __func__,
                          "Unable to create a %d x %d destination bitmap.", area.Width, area.Height);
        return nullptr;
    }
    if (!filter) {
        destination->Fill(0);
        return destination;
    }

    SImgFilterContext ctx;
    ctx.Source = source.get();
    ctx.Destination = destination.get();
    ctx.X = area.X;
    ctx.Y = area.Y;
    ctx.Width = area.Width;
    ctx.Height = area.Height;
    if (!filter->Prepare(ctx)) {
        destination->Fill(0);
    } else {
        for (int y = area.Y; y < area.Y + area.Height; ++y) {
            ARGB* out = destination->Row(y - area.Y);
            std::memset(out, 0, std::size_t(destination->Stride()));
            const ARGB* in = source->Row(y) + area.X;
            filter->Apply(out, in, in, y, ctx);
        }
    }
    return destination;
}
