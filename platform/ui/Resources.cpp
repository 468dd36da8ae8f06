/*
 * Holds a program's resources in one store, created on first use, with a separate map for each
 * kind. The add functions move a resource into its map, and the find and load functions look it up
 * by id. Nothing is ever removed and there is no lock, so registration must not run alongside a
 * read on another thread.
 */
#include "platform/ui/Resources.h"

#include <map>
#include <utility>

namespace plat::ui::res {

namespace {

// Ids need to be unique only within one kind: string 100 and menu 100 do not collide. Binaries are
// keyed by type and id together.
struct Store {
    std::map<int, std::string> strings;
    std::map<int, DialogTemplate> dialogs;
    std::map<int, gfx::Image> bitmaps;
    std::map<int, CursorResource> cursors;
    std::map<int, AnimationFrames> animations;
    std::map<int, Menu> menus;
    std::map<int, std::vector<Accelerator>> accelerators;
    std::map<int, ToolBarResource> toolBars;
    std::map<std::pair<std::string, int>, std::string> binaries;
};

Store& store() {
    static Store instance;
    return instance;
}

// The pointer leads into the map's own node. Adding other ids leaves it valid, as std::map does
// not move its nodes; adding the same id again assigns a new value to the object it points to, so
// references into the old contents must not be kept.
template <typename Map>
const typename Map::mapped_type* find(const Map& map, int id) {
    const auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

void addString(int id, std::string text) {
    // operator[] creates the entry or finds the old one, so the last registration wins.
    store().strings[id] = std::move(text);
}

std::optional<std::string> loadString(int id) {
    // Returns a copy, which a later addString() for the same id does not change.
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

void addCursor(int id, CursorResource cursor) {
    store().cursors[id] = std::move(cursor);
}
const CursorResource* findCursor(int id) {
    return find(store().cursors, id);
}

void addAnimation(int id, AnimationFrames animation) {
    store().animations[id] = std::move(animation);
}
const AnimationFrames* findAnimation(int id) {
    return find(store().animations, id);
}

void addMenu(int id, Menu menu) {
    store().menus[id] = std::move(menu);
}
const Menu* findMenu(int id) {
    return find(store().menus, id);
}

void addAccelerators(int id, std::vector<Accelerator> table) {
    store().accelerators[id] = std::move(table);
}
const std::vector<Accelerator>* findAccelerators(int id) {
    return find(store().accelerators, id);
}

void addToolBar(int id, ToolBarResource toolBar) {
    store().toolBars[id] = std::move(toolBar);
}
const ToolBarResource* findToolBar(int id) {
    return find(store().toolBars, id);
}

void addBinary(const std::string& type, int id, std::string bytes) {
    store().binaries[{type, id}] = std::move(bytes);
}

std::optional<std::string> loadBinary(const std::string& type, int id) {
    // Uses find() rather than operator[], so that asking for a missing resource does not leave an
    // empty one behind.
    const auto it = store().binaries.find({type, id});
    if (it == store().binaries.end()) return std::nullopt;
    return it->second;
}

}  // namespace plat::ui::res
