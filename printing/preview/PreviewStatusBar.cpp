#include "printing/preview/PreviewStatusBar.h"

#include <cstdio>

#include "platform/ui/frame/StatusBar.h"

CKvoStatusBar::CKvoStatusBar() = default;

CKvoStatusBar::~CKvoStatusBar() = default;

bool CKvoStatusBar::Create(plat::ui::Window* parent) {
    if (parent == nullptr || !parent->isCreated()) return false;
    const plat::gfx::Rect client = parent->clientRect();
    auto bar = std::make_unique<plat::ui::StatusBar>(parent);
    if (!bar->createBar(kControlId)) return false;
    bar->setSizeGrip(true);
    bar->setLeftClicksEaten(true);
    bar->show();
    m_window = std::move(bar);
    SetPartWidth(client.width());
    return true;
}

int CKvoStatusBar::GetHeight() const {
    if (!m_window || !m_window->isCreated()) return 22;
    // The control keeps its own height whatever it is moved to: the height its font needs.
    return m_window->barHeight();
}

void CKvoStatusBar::SetPartWidth(int width) {
    m_nPartWidth = width;
    if (m_window) m_window->setParts({width});
}

void CPreviewStatusBar::SetPageText(int page, int n, int total) {
    char text[64];
    // A page without a number of its own is the cover page.
    if (page == 0)
        std::snprintf(text, sizeof text, " Cover page (%d of %d)", n, total);
    else
        std::snprintf(text, sizeof text, " Page %d (%d of %d)", page, n, total);
    if (m_window) m_window->setText(0, text);
}
