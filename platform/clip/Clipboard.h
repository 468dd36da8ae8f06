#pragma once
#include <optional>
#include <string>

// The clipboard, reached through a provider. Until the window layer installs its own, a
// process-wide in-memory clipboard stands in (headless runs and tests).
namespace plat::clip {

// The standard formats (the system's numbers).
constexpr unsigned kText = 1;    // Windows-1252 text
constexpr unsigned kBitmap = 2;  // a picture; offered whenever kDib is, and the other way round
constexpr unsigned kDib = 8;     // a packed device-independent bitmap: info header, colours, bits

// The id of a format known by name ("Rich Text Format"): the same for the same name, compared
// without regard to case, for the life of the process; ids count up from 0xC000. 0 for an
// empty name.
unsigned registerFormat(const std::string& name);
// The name a format was registered under; "" for a standard or unknown one.
std::string formatName(unsigned format);

// The steps of one clipboard change: everything set between open() and close() goes on the
// clipboard together. A failing step returns false and leaves its reason in plat::sys's last
// error.
class Provider {
public:
    virtual ~Provider() = default;
    // Takes the clipboard for this process; fails while it is already taken.
    virtual bool open() = 0;
    virtual bool empty() = 0;
    // Puts bytes in a format on the open clipboard, beside the other formats set.
    virtual bool setData(unsigned format, const std::string& bytes) = 0;
    // What the clipboard holds in a format, if anything.
    virtual std::optional<std::string> data(unsigned format) = 0;
    virtual bool close() = 0;

    // Windows-1252 text (kText).
    bool setText(const std::string& text) { return setData(kText, text); }
    std::optional<std::string> text() { return data(kText); }
    bool isFormatAvailable(unsigned format) { return data(format).has_value(); }
};

// The installed provider, or the in-memory stand-in.
Provider& provider();
// Installs a provider (not owned; null restores the stand-in) and returns the previous one.
Provider* setProvider(Provider* provider);

}  // namespace plat::clip
