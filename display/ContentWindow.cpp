/*
 * Gives content windows their shared base: a process-wide number, the host's listener, a state
 * word, and default placing and hiding. Resize and Hide reach the real window through the derived
 * class's GetWindow and do nothing while it returns null.
 */
#include "display/ContentWindow.h"

#include <string>

#include "devkit/VXException.h"
#include "platform/ui/Window.h"

namespace ZrtAx {

namespace {
// Content windows are made on the user-interface thread only.
int g_nLastWindowNumber = 999;
}  // namespace

IZrtAxWindowBase::IZrtAxWindowBase() : m_nWindowNumber(++g_nLastWindowNumber) {}

IZrtAxWindowBase::~IZrtAxWindowBase() = default;

void IZrtAxWindowBase::SetContext(ContextPtr context) {
    m_pContext = std::move(context);
}

void IZrtAxWindowBase::Resize(const plat::gfx::Rect& rect) {
    plat::ui::Window* window = GetWindow();
    if (window == nullptr) return;
    window->moveWindow(plat::gfx::Rect{0, 0, rect.width(), rect.height()});
    window->show();
}

void IZrtAxWindowBase::Hide() {
    if (plat::ui::Window* window = GetWindow()) window->hide();
}

// The other bits keep their values: state 5 with bits 4 off becomes 1, and with bits 2 on becomes
// 7.
void IZrtAxWindowBase::SetStateBits(int bits, bool on) {
    if (on)
        m_nState |= bits;
    else
        m_nState &= ~bits;
}

void IZrtAxWindowBase::SetState(int state) {
    m_nState = state;
}

void IZrtAxWindowBase::ThrowNotImplemented(const char* operation, unsigned long line) {
    const std::string details = std::string(operation) + "()";
    ThrowVXExceptionFn(0, "This method is not implemented for this content type.", details.c_str(), "TXUI",
                       line, true);
}

}  // namespace ZrtAx
