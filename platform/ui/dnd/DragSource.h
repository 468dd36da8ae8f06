#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plat::ui {

class Window;

// The effects of a drag (the system's DROPEFFECT values).
namespace dropeffect {
constexpr unsigned kNone = 0;
constexpr unsigned kCopy = 1;
constexpr unsigned kMove = 2;
constexpr unsigned kLink = 4;
}  // namespace dropeffect

// Data a window offers to a drag, in the clipboard's formats (platform/clip): Windows-1252
// text, a packed device-independent bitmap (kDib; kBitmap is taken as it), registered formats
// such as "Rich Text Format". The drop target picks the format it reads.
//
//   ui::DataSource source;
//   source.setData(plat::clip::kDib, picture.toPackedDib());
//   source.setData(plat::clip::registerFormat("Rich Text Format"), rtf);
//   const unsigned effect = source.doDragDrop(view, dropeffect::kCopy | dropeffect::kMove |
//   dropeffect::kLink);
class DataSource {
public:
    void setData(unsigned format, std::string bytes);
    void setText(const std::string& text);
    std::vector<unsigned> formats() const;  // in increasing id order
    std::optional<std::string> data(unsigned format) const;
    bool empty() const { return m_formats.empty(); }

    // Starts a drag of the data from the window, offering the allowed effects, and runs until
    // it ends (the button let go or Escape). Returns the effect the drop target chose, kNone when
    // the drag was cancelled, nobody took it, or there was nothing to drag. A window holding the
    // mouse capture loses it to the drag. With a drag driver installed, the driver answers.
    unsigned doDragDrop(Window& source, unsigned allowedEffects);

private:
    std::map<unsigned, std::string> m_formats;
};

// One drag as a driver sees it.
struct DragRequest {
    Window* source = nullptr;
    std::map<unsigned, std::string> data;  // by format
    unsigned allowedEffects = 0;
};

// Receives every drag instead of the desktop, so that nothing blocks a test: installed while it
// lives. Each drag is recorded and answered with the next queued effect (kNone when nothing is
// queued, as a drag let go over no target); an effect the source did not allow gives kNone.
class DragDriver {
public:
    DragDriver();
    ~DragDriver();
    DragDriver(const DragDriver&) = delete;
    DragDriver& operator=(const DragDriver&) = delete;

    void answerNextDrag(unsigned effect) { m_answers.push_back(effect); }
    const std::vector<DragRequest>& drags() const { return m_drags; }

    unsigned answer(const DragRequest& drag);

private:
    DragDriver* m_previous;
    std::vector<unsigned> m_answers;
    std::vector<DragRequest> m_drags;
};

}  // namespace plat::ui
