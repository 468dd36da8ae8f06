#include "platform/ui/frame/DockPane.h"

#include <algorithm>

#include "platform/ui/Window.h"
#include "platform/ui/frame/Frame.h"

namespace plat::ui {

void DockPane::attach(Window* window) {
    m_window = window;
    m_frame.recalcLayout();
}

void DockPane::setWidth(int width) {
    m_width = std::max(width, 0);
    m_frame.recalcLayout();
}

int DockPane::place(const gfx::Rect& area) {
    // The tracking widths win over the width asked for; the width found is kept, so that
    // lifting a limit afterwards leaves the pane where the limit put it.
    m_width = std::clamp(m_width, m_minWidth, std::max(m_minWidth, m_maxWidth));
    const int width = std::min(m_width, std::max(area.width(), 0));
    m_rect = gfx::Rect{area.left, area.top, area.left + width, area.bottom};
    if (m_window != nullptr && m_window->isCreated()) {
        m_window->moveWindow(m_rect);
        m_window->show();
    }
    return width;
}

}  // namespace plat::ui
