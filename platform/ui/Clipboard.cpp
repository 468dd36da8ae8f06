#include "platform/clip/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <optional>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/Application.h"

namespace plat::ui {

namespace {

// The desktop clipboard through Qt. A change is collected between open() and close() and put on
// the clipboard in one step at close().
class QtClipboardProvider : public plat::clip::Provider {
public:
    bool open() override {
        if (m_open) return false;
        m_open = true;
        m_pending.reset();
        m_emptied = false;
        return true;
    }
    bool empty() override {
        if (!m_open) return false;
        m_emptied = true;
        m_pending.reset();
        return true;
    }
    bool setText(const std::string& text) override {
        if (!m_open) return false;
        m_pending = text;
        return true;
    }
    bool close() override {
        if (!m_open) return false;
        m_open = false;
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (m_pending) {
            clipboard->setText(gfx::qt::toQString(*m_pending));
        } else if (m_emptied) {
            clipboard->clear();
        }
        return true;
    }
    std::optional<std::string> text() override {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (data == nullptr || !data->hasText()) return std::nullopt;
        return gfx::qt::fromQString(data->text());
    }

private:
    bool m_open = false;
    bool m_emptied = false;
    std::optional<std::string> m_pending;
};

}  // namespace

void installClipboardProvider() {
    static QtClipboardProvider provider;
    plat::clip::setProvider(&provider);
}

}  // namespace plat::ui
