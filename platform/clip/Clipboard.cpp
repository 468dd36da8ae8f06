#include "platform/clip/Clipboard.h"

#include <mutex>

#include "platform/sys/LastError.h"

namespace plat::clip {
namespace {

constexpr unsigned long kAccessDenied = 5;
constexpr unsigned long kClipboardNotOpen = 1418;

class MemoryClipboard : public Provider {
public:
    bool open() override {
        std::lock_guard lock(m_mutex);
        if (m_open) return fail(kAccessDenied);
        m_open = true;
        return true;
    }
    bool empty() override {
        std::lock_guard lock(m_mutex);
        if (!m_open) return fail(kClipboardNotOpen);
        m_text.reset();
        return true;
    }
    bool setText(const std::string& text) override {
        std::lock_guard lock(m_mutex);
        if (!m_open) return fail(kClipboardNotOpen);
        m_text = text;
        return true;
    }
    bool close() override {
        std::lock_guard lock(m_mutex);
        if (!m_open) return fail(kClipboardNotOpen);
        m_open = false;
        return true;
    }
    std::optional<std::string> text() override {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    static bool fail(unsigned long code) {
        plat::sys::setLastError(code);
        return false;
    }
    std::mutex m_mutex;
    bool m_open = false;
    std::optional<std::string> m_text;
};

MemoryClipboard& standIn() {
    static MemoryClipboard clipboard;
    return clipboard;
}

Provider*& installed() {
    static Provider* current = nullptr;
    return current;
}

}  // namespace

Provider& provider() {
    Provider* current = installed();
    return current ? *current : standIn();
}

Provider* setProvider(Provider* provider) {
    Provider* previous = installed();
    installed() = provider;
    return previous;
}

}  // namespace plat::clip
