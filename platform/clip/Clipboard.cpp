/*
 * Holds clipboard contents in a map in memory and gives callers whichever provider is installed,
 * or that map's owner when none is. A change runs open, empty, setData for each format, then
 * close; reading needs no open. Registered format names sit in a separate table for the life of
 * the process, so emptying the clipboard leaves their ids valid.
 */
#include "platform/clip/Clipboard.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <vector>

#include "platform/sys/LastError.h"

namespace plat::clip {
namespace {

constexpr unsigned long kAccessDenied = 5;
constexpr unsigned long kClipboardNotOpen = 1418;

class MemoryClipboard : public Provider {
public:
    // The flag, not the mutex, spans the steps of a change: each call locks only for itself, so a
    // second open between steps fails at once instead of waiting.
    bool open() override {
        std::lock_guard lock(m_mutex);
        if (m_open) return fail(kAccessDenied);
        m_open = true;
        return true;
    }
    bool empty() override {
        std::lock_guard lock(m_mutex);
        if (!m_open) return fail(kClipboardNotOpen);
        m_formats.clear();
        return true;
    }
    bool setData(unsigned format, const std::string& bytes) override {
        std::lock_guard lock(m_mutex);
        if (!m_open) return fail(kClipboardNotOpen);
        // A picture is kept once, under the device-independent format.
        m_formats[format == kBitmap ? kDib : format] = bytes;
        return true;
    }
    std::optional<std::string> data(unsigned format) override {
        std::lock_guard lock(m_mutex);
        const auto it = m_formats.find(format == kBitmap ? kDib : format);
        if (it == m_formats.end()) return std::nullopt;
        return it->second;
    }
    bool close() override {
        std::lock_guard lock(m_mutex);
        if (!m_open) return fail(kClipboardNotOpen);
        m_open = false;
        return true;
    }

private:
    static bool fail(unsigned long code) {
        plat::sys::setLastError(code);
        return false;
    }
    std::mutex m_mutex;
    bool m_open = false;
    std::map<unsigned, std::string> m_formats;
};

struct FormatNames {
    std::mutex mutex;
    std::vector<std::string> names;  // index i is format 0xC000 + i
};

FormatNames& formatNames() {
    static FormatNames table;
    return table;
}

// Sizes are compared first because std::equal reads as many characters of b as a has. The casts
// matter since std::tolower is undefined for a negative char.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

constexpr unsigned kFirstRegistered = 0xC000;

MemoryClipboard& standIn() {
    static MemoryClipboard clipboard;
    return clipboard;
}

Provider*& installed() {
    static Provider* current = nullptr;
    return current;
}

}  // namespace

unsigned registerFormat(const std::string& name) {
    if (name.empty()) return 0;
    FormatNames& table = formatNames();
    std::lock_guard lock(table.mutex);
    // Names are only ever appended, so an index, and the id made from it, never shifts. The first
    // name gets 0xC000, the second 0xC001.
    for (std::size_t i = 0; i < table.names.size(); ++i) {
        if (sameName(table.names[i], name)) return kFirstRegistered + static_cast<unsigned>(i);
    }
    table.names.push_back(name);
    return kFirstRegistered + static_cast<unsigned>(table.names.size() - 1);
}

std::string formatName(unsigned format) {
    FormatNames& table = formatNames();
    std::lock_guard lock(table.mutex);
    // With two names registered, 0xC001 is index 1 and 0xC002 is past the end, which gives an
    // empty string.
    if (format < kFirstRegistered || format - kFirstRegistered >= table.names.size()) return {};
    return table.names[format - kFirstRegistered];
}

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
