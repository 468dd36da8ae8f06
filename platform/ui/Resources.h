#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/DialogTemplate.h"

// The resources of a program: string table, dialog templates, bitmaps and animations, kept by
// numeric id. Each library registers its own at start-up (a function beside its code that the
// program or the library's first window calls); a later registration of an id replaces the
// earlier one. Reads are for the user-interface thread.
namespace plat::ui::res {

void addString(int id, std::string text);
// The string, or nothing when the table has none with that id.
std::optional<std::string> loadString(int id);

void addDialog(int id, DialogTemplate dialog);
const DialogTemplate* findDialog(int id);

void addBitmap(int id, gfx::Image bitmap);
std::optional<gfx::Image> loadBitmap(int id);

// An animation kept as its sequence of frames.
struct AnimationFrames {
    std::vector<gfx::Image> frames;
    int frameMs = 100;
};
void addAnimation(int id, AnimationFrames animation);
const AnimationFrames* findAnimation(int id);

}  // namespace plat::ui::res
