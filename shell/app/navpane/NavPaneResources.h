#pragma once
#include "platform/gfx/Image.h"

// The navigation pane's resources: the trees' state pictures (bitmap 8140, 25 pictures of
// 16 x 16 with pure green as the key colour), the context menus 8154, 8159, 8160 and 8161 and
// string 132. Safe to call more than once.
void RegisterNavPaneResources();

// The state pictures cut from bitmap 8140, the key colour left transparent.
plat::gfx::ImageList NavStateImages();

// The pane's arrow glyphs by their bitmap numbers 8133-8136 (8 x 7 and 7 x 8 pixels, pure
// green as the key colour). They are kept by the pane rather than in the resource table,
// whose numbers 8133-8136 hold the tab pictures of the frame.
plat::gfx::Image NavPaneArrow(int id);

constexpr int IDR_TRANSCRIPT_CONTEXT_MENU = 8161;
constexpr int IDR_LINK_DOC_CONTEXT = 8154;
constexpr int IDR_EXHIBIT_LINK_CONTEXT = 8159;
constexpr int IDR_DOCUMENT_CONTEXT_MENU = 8160;
constexpr int IDS_VIDEO_SYNC_INVALID = 132;
