#pragma once
#include <optional>
#include <string>

// The clipboard's text, reached through a provider. Until the window layer installs its own,
// a process-wide in-memory clipboard stands in (headless runs and tests).
namespace plat::clip {

// The steps of one clipboard change. A failing step returns false and leaves its reason in
// plat::sys's last error.
class Provider {
public:
    virtual ~Provider() = default;
    // Takes the clipboard for this process; fails while it is already taken.
    virtual bool open() = 0;
    virtual bool empty() = 0;
    // Puts a Windows-1252 text on the open clipboard.
    virtual bool setText(const std::string& text) = 0;
    virtual bool close() = 0;
    // The text on the clipboard, if any.
    virtual std::optional<std::string> text() = 0;
};

// The installed provider, or the in-memory stand-in.
Provider& provider();
// Installs a provider (not owned; null restores the stand-in) and returns the previous one.
Provider* setProvider(Provider* provider);

}  // namespace plat::clip
