#include "platform/ui/Resources.h"

#include <map>

namespace plat::ui::res {

namespace {

struct Store {
    std::map<int, std::string> strings;
    std::map<int, DialogTemplate> dialogs;
    std::map<int, gfx::Image> bitmaps;
    std::map<int, AnimationFrames> animations;
};

Store& store() {
    static Store instance;
    return instance;
}

template <typename Map>
const typename Map::mapped_type* find(const Map& map, int id) {
    const auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

void addString(int id, std::string text) {
    store().strings[id] = std::move(text);
}

std::optional<std::string> loadString(int id) {
    if (const std::string* text = find(store().strings, id)) return *text;
    return std::nullopt;
}

void addDialog(int id, DialogTemplate dialog) {
    store().dialogs[id] = std::move(dialog);
}
const DialogTemplate* findDialog(int id) {
    return find(store().dialogs, id);
}

void addBitmap(int id, gfx::Image bitmap) {
    store().bitmaps[id] = std::move(bitmap);
}

std::optional<gfx::Image> loadBitmap(int id) {
    if (const gfx::Image* image = find(store().bitmaps, id)) return *image;
    return std::nullopt;
}

void addAnimation(int id, AnimationFrames animation) {
    store().animations[id] = std::move(animation);
}
const AnimationFrames* findAnimation(int id) {
    return find(store().animations, id);
}

}  // namespace plat::ui::res
